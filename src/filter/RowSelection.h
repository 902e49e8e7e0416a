// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows a filter shows, found over the table in parts on a few threads,
// and the sums of what they show.
#include "filter/FilterRules.h"
#include <vector>

// The rows of first..last (table rows) that match, in rising order.
std::vector<int> SelectRows(const TRegisterTable &table, const TRowMatcher &matcher, int first, int last);
// The rows of rows (table rows, rising) that match, in rising order.
std::vector<int> SelectRows(const TRegisterTable &table, const TRowMatcher &matcher, const std::vector<int> &rows);

// What the rows add up to: the payments of the payment entries and the
// deposits of the others, each read as the running balance reads it.
struct TRowTotals {
    TAmount payments = 0;
    TAmount deposits = 0;
    TAmount Net() const { return SubAmounts(deposits, payments); }
};
TRowTotals TotalsOf(const TRegisterTable &table, const std::vector<int> &rows);
