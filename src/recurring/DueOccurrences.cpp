// SPDX-License-Identifier: GPL-3.0-or-later
#include "recurring/DueOccurrences.h"
#include "import/ImportEntries.h"

#include <algorithm>

std::vector<TOccurrence> OpenOccurrences(const std::vector<TRecurringEntry> &entries, const QDate &from,
                                         const QDate &to)
{
    std::vector<TOccurrence> out;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TRecurringEntry &e = entries[i];
        QDate start = from;
        // Everything up to the mark is dealt with.
        if (e.doneThrough.isValid() && (!start.isValid() || start <= e.doneThrough))
            start = e.doneThrough.addDays(1);
        if (!start.isValid())
            start = e.first;
        for (const QDate &d : e.OccurrencesBetween(start, to))
            if (!e.IsDone(d))
                out.push_back({int(i), d, e.amount});
    }
    std::stable_sort(out.begin(), out.end(), [](const TOccurrence &a, const TOccurrence &b) { return a.date < b.date; });
    return out;
}

std::vector<bool> OccurrencesInRegister(const TRegisterTable &table, const std::vector<TRecurringEntry> &entries,
                                        const std::vector<TOccurrence> &occurrences)
{
    std::vector<TBankTxn> txns;
    txns.reserve(occurrences.size());
    for (const TOccurrence &o : occurrences) {
        const TRecurringEntry &e = entries[size_t(o.entry)];
        TBankTxn t;
        t.date = o.date;
        t.amount = e.deposit ? o.amount : NegateAmount(o.amount);
        t.payee = e.description;
        txns.push_back(std::move(t));
    }
    const std::vector<TDuplicateKind> kinds = FindDuplicates(table, txns, {});
    std::vector<bool> held(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        held[i] = kinds[i] != TDuplicateKind::None;
    return held;
}

QString DueStatusText(const QDate &next, const QDate &today)
{
    if (!next.isValid())
        return QStringLiteral("ended");
    const qint64 late = next.daysTo(today);
    if (late == 0)
        return QStringLiteral("due");
    if (late < 0)
        return QStringLiteral("upcoming");
    return late == 1 ? QStringLiteral("overdue by 1 day") : QStringLiteral("overdue by %1 days").arg(late);
}

QString DueLine(const TRecurringEntry &entry, const TOccurrence &occurrence, const QDate &today)
{
    return QStringLiteral("%1  %2  %3 %4  (%5)")
        .arg(occurrence.date.toString(Qt::ISODate), entry.description,
             entry.deposit ? QStringLiteral("deposit") : QStringLiteral("payment"), AmountText(occurrence.amount),
             DueStatusText(occurrence.date, today));
}
