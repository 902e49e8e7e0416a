// SPDX-License-Identifier: GPL-3.0-or-later
#include "recurring/Forecast.h"
#include "register/RegisterTable.h"
#include "reports/ChartData.h"

#include <map>

TAmount BalanceOn(const TRegisterTable &table, const QDate &day)
{
    const qint64 last = day.toJulianDay();
    TAmount balance = 0;
    const int rows = table.RowCount();
    for (int r = 1; r < rows; ++r) {
        const qint64 d = EntryDay(table.CellView(colDate, r));
        if (d != kNoDay && d <= last)
            balance = AddAmounts(balance, BalanceChange(table, r));
    }
    return balance;
}

TForecast ForecastBalance(const TRegisterTable &table, const std::vector<TRecurringEntry> &entries,
                          const QDate &from, TAmount start, const QDate &until)
{
    TForecast f;
    if (!from.isValid() || !until.isValid() || until < from)
        return f;
    // The change of each day after from.
    std::map<qint64, TAmount> changes;
    const qint64 first = from.toJulianDay(), last = until.toJulianDay();
    const int rows = table.RowCount();
    for (int r = 1; r < rows; ++r) {
        const qint64 d = EntryDay(table.CellView(colDate, r));
        if (d != kNoDay && d > first && d <= last)
            changes[d] = AddAmounts(changes[d], BalanceChange(table, r));
    }
    const std::vector<TOccurrence> open = OpenOccurrences(entries, QDate(), until);
    const std::vector<bool> held = OccurrencesInRegister(table, entries, open);
    for (size_t i = 0; i < open.size(); ++i) {
        if (held[i])
            continue;
        const TRecurringEntry &e = entries[size_t(open[i].entry)];
        const qint64 d = std::max(open[i].date.toJulianDay(), first);
        const TAmount change = e.deposit ? open[i].amount : NegateAmount(open[i].amount);
        changes[d] = AddAmounts(changes[d], change);
        ++f.occurrences;
    }
    TAmount balance = start;
    if (auto it = changes.find(first); it != changes.end()) {
        balance = AddAmounts(balance, it->second);
        changes.erase(it);
    }
    f.points.push_back({from, balance});
    f.lowest = f.points.back();
    for (const auto &[day, change] : changes) {
        balance = AddAmounts(balance, change);
        f.points.push_back({QDate::fromJulianDay(day), balance});
        if (balance < f.lowest.balance)
            f.lowest = f.points.back();
    }
    return f;
}
