// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the balance is heading: from a balance on a day, the entries of the
// register dated after it and the recurring entries' open occurrences up to
// a later day, in date order. Occurrences that are due but not entered yet
// (and not in the register) count on the first day, as still to come.
#include "recurring/DueOccurrences.h"
#include "recurring/RecurringEntry.h"

#include <vector>

class TRegisterTable;

struct TForecastPoint {
    QDate date;
    TAmount balance = 0;
};

struct TForecast {
    // The start, then the balance after each day that changes it.
    std::vector<TForecastPoint> points;
    TForecastPoint lowest;   // the first day of the lowest balance (the start when nothing falls below it)
    int occurrences = 0;     // recurring occurrences counted
    bool IsEmpty() const { return points.empty(); }
};

// The balance after every entry dated on or before day (entries without a
// calendar date left out), in one pass over the register.
TAmount BalanceOn(const TRegisterTable &table, const QDate &day);

// The forecast from start (the balance on from) to until, both included.
TForecast ForecastBalance(const TRegisterTable &table, const std::vector<TRecurringEntry> &entries,
                          const QDate &from, TAmount start, const QDate &until);
