// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recurring entries' file beside a register ("Home.recurring" for
// "Home.lb"): UTF-8 text, a version line, then one block a recurring entry,
// each a line "[entry]" and lines "key=value":
//
//   # Ledgerbox recurring entries
//   version=1
//
//   [entry]
//   description=Rent
//   category=Housing
//   amount=1200.00
//   type=payment            payment or deposit
//   check=none              none or next (the number after the register's highest)
//   first=2027-02-01
//   repeat=1 months         a number and days, weeks, months or years
//   day=31                  months only: 1 to 31 or last
//   end=never               never, on yyyy-mm-dd, or after N
//   enter=ask               ask or without asking
//   done=2027-03-31         every occurrence up to this date entered or skipped
//   also=2027-05-31         occurrences after it dealt with out of turn
//
// Blank lines and lines starting with "#" are passed over; keys may come in
// any order; day, done and also may be left out. Anything else is an error
// that names its line.
#include "recurring/RecurringEntry.h"

#include <vector>

class TSideFile;

constexpr int kRecurringFileVersion = 1;

// The file's text for the entries.
QString RecurringFileText(const std::vector<TRecurringEntry> &entries);
// The entries of the file's text. Throws the file's LineError (EFileError:
// "Cannot read <path>, line <n>: <why>") for a line it cannot read.
std::vector<TRecurringEntry> ParseRecurringFile(const QString &text, const TSideFile &file);
