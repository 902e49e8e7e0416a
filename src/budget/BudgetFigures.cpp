// SPDX-License-Identifier: GPL-3.0-or-later
#include "budget/BudgetFigures.h"

#include "reports/Categories.h"

#include <QDate>
#include <QLocale>

namespace {

QString OptionalAmount(const std::optional<TAmount> &a) { return a ? AmountText(*a) : QString(); }

QString Row(const QStringList &fields) { return fields.join(QLatin1Char('\t')) + QLatin1Char('\n'); }

} // namespace

QString BudgetName(const QString &name)
{
    return name == kUnknownCategory ? QStringLiteral("Other (no category)") : name;
}

TBudgetMonthView BudgetMonth(TChartData &data, const TBudget &budget, TMonthIndex month)
{
    TBudgetMonthView view;
    view.month = month;
    // The categories in use: the summary's lines of the month and the year
    // before it, but for those where money came in (a salary), which have no
    // spending to budget.
    TCategoryTable names;
    const TCategoryTable used = data.SummaryLines({month - 12, month});
    for (int k = 0; k < used.Count(); ++k)
        if (used.At(k).total >= 0)
            names.Add(used.At(k).name, 0);
    for (const TBudget::TLine &line : budget.Lines())
        if (budget.For(line.name, month))
            names.Add(line.name, 0);
    const TCategoryTable spent = data.SummaryLines({month, month});
    names.Sort();
    for (int k = 0; k < names.Count(); ++k) {
        TBudgetRow row;
        row.name = names.At(k).name;
        const int s = spent.IndexOf(row.name);
        row.spent = s >= 0 ? spent.At(s).total : 0;
        row.budget = budget.For(row.name, month);
        if (row.budget) {
            view.totals.budget = AddAmounts(view.totals.budget, *row.budget);
            view.totals.budgeted = true;
        }
        view.totals.spent = AddAmounts(view.totals.spent, row.spent);
        view.rows.push_back(std::move(row));
    }
    return view;
}

TBudgetYearView BudgetYear(TChartData &data, const TBudget &budget, int year)
{
    TBudgetYearView view;
    view.year = year;
    for (int m = 1; m <= 12; ++m) {
        const TMonthIndex month = MonthIndexOf(year, m);
        const TBudgetTotals t = BudgetMonth(data, budget, month).totals;
        view.totals.budget = AddAmounts(view.totals.budget, t.budget);
        view.totals.spent = AddAmounts(view.totals.spent, t.spent);
        view.totals.budgeted = view.totals.budgeted || t.budgeted;
        view.months.push_back({month, t});
    }
    return view;
}

std::vector<std::pair<QString, TAmount>> AveragesOfLast12(TChartData &data, TMonthIndex month)
{
    std::vector<std::pair<QString, TAmount>> out;
    const TCategoryTable lines = data.SummaryLines({month - 12, month - 1});
    for (int k = 0; k < lines.Count(); ++k) {
        const TAmount average = RoundToCent(lines.At(k).total / 12);
        if (average > 0)
            out.push_back({lines.At(k).name, average});
    }
    return out;
}

QString BudgetMonthText(const TBudgetMonthView &view)
{
    QString text = Row({QStringLiteral("Category"), QStringLiteral("Budget"), QStringLiteral("Spent"),
                        QStringLiteral("Left")});
    for (const TBudgetRow &r : view.rows)
        text += Row({BudgetName(r.name), OptionalAmount(r.budget), AmountText(r.spent), OptionalAmount(r.Left())});
    text += Row({QStringLiteral("Total"), OptionalAmount(view.totals.Budget()), AmountText(view.totals.spent),
                 OptionalAmount(view.totals.Left())});
    return text;
}

QString BudgetYearText(const TBudgetYearView &view)
{
    QString text = Row({QStringLiteral("Month"), QStringLiteral("Budget"), QStringLiteral("Spent"),
                        QStringLiteral("Left")});
    for (const auto &[month, t] : view.months)
        text += Row({QStringLiteral("%1-%2").arg(YearOfMonth(month), 4, 10, QLatin1Char('0'))
                         .arg(MonthOfYear(month), 2, 10, QLatin1Char('0')),
                     OptionalAmount(t.Budget()), AmountText(t.spent), OptionalAmount(t.Left())});
    text += Row({QStringLiteral("Total"), OptionalAmount(view.totals.Budget()), AmountText(view.totals.spent),
                 OptionalAmount(view.totals.Left())});
    return text;
}
