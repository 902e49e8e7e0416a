// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What is due: the occurrences of the recurring entries up to a day that
// were neither entered nor skipped, and which of them the register holds
// already (an entry of the same date, description and amount counts as
// entered, so that nothing is entered twice after a failure between the
// register's write and the recurring file's).
#include "recurring/RecurringEntry.h"

#include <vector>

class TRegisterTable;

struct TOccurrence {
    int entry = 0;          // the recurring entry's place in its list
    QDate date;
    TAmount amount = 0;     // above zero; may differ from the entry's (a bill that varies)
};

// The occurrences from..to not dealt with, oldest first (of one day in the
// list's order); from invalid: from the first of each.
std::vector<TOccurrence> OpenOccurrences(const std::vector<TRecurringEntry> &entries, const QDate &from,
                                         const QDate &to);
// Due on today: every open occurrence up to today.
inline std::vector<TOccurrence> DueOccurrences(const std::vector<TRecurringEntry> &entries, const QDate &today)
{
    return OpenOccurrences(entries, QDate(), today);
}
// For each occurrence whether the register holds it: an entry with the same
// date, the same amount and sign and the same description (case and blanks
// ignored), one entry for one occurrence. One pass over the register.
std::vector<bool> OccurrencesInRegister(const TRegisterTable &table, const std::vector<TRecurringEntry> &entries,
                                        const std::vector<TOccurrence> &occurrences);

// "due", "overdue by 3 days", "upcoming", or "ended" for no next date.
QString DueStatusText(const QDate &next, const QDate &today);
// One line of `ledgerbox --due`: "2027-01-01  Rent  payment 1,200.00  (overdue by 1 day)".
QString DueLine(const TRecurringEntry &entry, const TOccurrence &occurrence, const QDate &today);
