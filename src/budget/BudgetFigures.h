// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a register stands against its budget: per category for a month, or
// per month for a year. What was spent is the category summary's line for
// the category (payments less refunds, multi-category cells split by the
// summary's allocation), taken from the chart figures that follow the
// register.
#include "budget/Budget.h"
#include "reports/ChartData.h"

#include <optional>
#include <vector>

struct TBudgetRow {
    QString name;                    // as the register spells it ("UNK": no category)
    std::optional<TAmount> budget;   // none when the category has no budget
    TAmount spent = 0;
    // Budget less spent; none without a budget.
    std::optional<TAmount> Left() const
    {
        return budget ? std::optional<TAmount>(SubAmounts(*budget, spent)) : std::nullopt;
    }
};

struct TBudgetTotals {
    TAmount budget = 0, spent = 0;
    bool budgeted = false;   // a budget is set for any of it
    std::optional<TAmount> Budget() const { return budgeted ? std::optional<TAmount>(budget) : std::nullopt; }
    std::optional<TAmount> Left() const
    {
        return budgeted ? std::optional<TAmount>(SubAmounts(budget, spent)) : std::nullopt;
    }
};

// One row per category in use in the month or the twelve before it (but for
// those where money came in), and per category with a budget for the month,
// in the reports' order of names.
struct TBudgetMonthView {
    TMonthIndex month = 0;
    std::vector<TBudgetRow> rows;
    TBudgetTotals totals;
};
TBudgetMonthView BudgetMonth(TChartData &data, const TBudget &budget, TMonthIndex month);

// The twelve months of a year: each month's totals as its month view has them.
struct TBudgetYearView {
    int year = 0;
    std::vector<std::pair<TMonthIndex, TBudgetTotals>> months;
    TBudgetTotals totals;
};
TBudgetYearView BudgetYear(TChartData &data, const TBudget &budget, int year);

// Each category's average monthly spending over the twelve months before
// month, rounded to the cent; categories whose average is not above zero
// are left out.
std::vector<std::pair<QString, TAmount>> AveragesOfLast12(TChartData &data, TMonthIndex month);

// The name a budget shows for a category ("Other (no category)" for "UNK").
QString BudgetName(const QString &name);

// The views as tab-separated text: a header row, a row per category (or
// month), a row of totals; amounts in the program's amount format, an empty
// field where there is no budget.
QString BudgetMonthText(const TBudgetMonthView &view);
QString BudgetYearText(const TBudgetYearView &view);
