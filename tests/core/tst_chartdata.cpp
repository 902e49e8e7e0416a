// SPDX-License-Identifier: GPL-3.0-or-later
// The figures behind the charts: month figures, categories, the balance line
// and its steps, the range rules, and following changes of the register.
#include "reports/ChartData.h"
#include "reports/Reports.h"
#include "ReportTables.h"
#include "TestSupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <map>

namespace {

// Amounts are counted in ten-thousandths, so 12.5 units become 1,250 cents and then 125,000.
// Rounding to whole cents first takes out the inexactness of the double.
TAmount A(double units) { return TAmount(qRound64(units * 100)) * 100; }
TMonthIndex M(int year, int month) { return MonthIndexOf(year, month); }
qint64 Day(int y, int m, int d) { return QDate(y, m, d).toJulianDay(); }

// A refund, a multi-category entry, a month with income only, a blank and a
// malformed date.
QList<QStringList> SmallEntries()
{
    // The first six entries have a usable date, the last two do not. The dated ones end at 1,000 -
    // 50 + 30 - 45 - 12.50 + 500 = 1,422.50, the last balance expected in
    // balanceOfTheSmallRegister.
    return {Deposit("2024-01-01", " ", "1,000.00"),    Payment("2024-01-05", "Food", "50.00"),
            Deposit("2024-01-20", "Food", "30.00"),    Payment("2024-02-03", "Food=20;Gas", "45.00"),
            Payment("2024-02-10", " ", "12.50"),       Deposit("2024-03-01", " ", "500.00"),
            Payment(" ", "Food", "7.00"),              Payment("2024-13-01", "Gas", "3.00")};
}

// A register of a few years with refunds, split categories, odd dates and
// entries out of date order.
QList<QStringList> RandomEntries(int n, quint32 seed)
{
    // A fixed seed draws the same register on each run, so a failure can be reproduced.
    QRandomGenerator rng(seed);
    const QStringList cats{"Food", "food", "Gas", "Rent", "Food=10;Gas", "A=5;B=7.5;Car", "Home Repair",
                           " ", "Fun;Travel", "Kids"};
    QList<QStringList> rows;
    for (int i = 0; i < n; ++i) {
        // The first term spreads the entries evenly over 1,100 days, about three years, and the
        // second adds 0 to 4 days. With thousands of entries several share a day, so neighbours
        // are often out of date order.
        const QDate d = QDate(2021, 1, 1).addDays(i * 1100 / n + int(rng.bounded(5)));
        QString date = d.toString(Qt::ISODate);
        // About one entry in a hundred gets a blank instead of a date, or eight digits without
        // dashes that name 30 February.
        if (rng.bounded(100) == 0)
            date = rng.bounded(2) ? QStringLiteral(" ") : QStringLiteral("20230230");
        const QString cat = cats[int(rng.bounded(cats.size()))];
        const QString amount = AmountText(TAmount(rng.bounded(1, 400000)) * 100);
        if (rng.bounded(4) == 0)
            rows << Deposit(date, cat, amount);
        else
            rows << Payment(date, cat, amount);
    }
    return rows;
}

// Follows a table as the chart window does.
class TFollower : public TTableObserver {
public:
    // Registers itself with the table and keeps references to both objects, so it must be
    // destroyed before them. Declaring it after them in the same block ensures that.
    TFollower(TRegisterTable &t, TChartData &d) : FTable(t), FData(d) { FTable.AddObserver(this); }
    ~TFollower() override { FTable.RemoveObserver(this); }
    void EndResetTable() override { FData.Rebuild(); }
    // The new rows are read once they are in place, so this step just keeps the range for
    // EndInsertRows.
    void BeginInsertRows(int first, int last) override { FFirst = first, FLast = last; }
    void EndInsertRows() override { FData.RowsInserted(FFirst, FLast); }
    // Passed on before the rows go, while their cells can still tell which figures to take back.
    void BeginRemoveRows(int first, int last) override { FData.RowsRemoving(first, last); }
    void RowsChanged(int first, int last, int fc, int lc) override { FData.RowsChanged(first, last, fc, lc); }

private:
    TRegisterTable &FTable;
    TChartData &FData;
    int FFirst = 0, FLast = 0;
};

// Every figure of two chart data over a range, as text, for comparing.
QString Figures(TChartData &d, const TMonthRange &r)
{
    // Amounts go in as raw numbers and not through AmountText, so differences below a cent show up
    // as well.
    QString s = QStringLiteral("undated %1\n").arg(d.UndatedCount());
    for (const TMonthFigures &f : d.Months(r))
        s += QStringLiteral("%1 %2 %3 %4\n").arg(f.month).arg(f.income).arg(f.spending).arg(f.net);
    for (const TCategoryFigure &c : d.Categories(r, 4))
        s += QStringLiteral("%1=%2/%3\n").arg(c.name).arg(c.amount).arg(c.categories);
    for (const TBalanceStep step : {TBalanceStep::Day, TBalanceStep::Week})
        for (const TBalancePoint &p : d.Balance(r, step))
            s += QStringLiteral("%1 %2 %3 %4 %5 %6\n").arg(p.day).arg(p.first).arg(p.low).arg(p.high).arg(p.last).arg(p.lowFirst);
    return s;
}

} // namespace

class TestChartData : public QObject {
    Q_OBJECT

private slots:
    void monthFigures_data();
    void monthFigures();
    void categoriesLargestFirstWithOther();
    void agreesWithAWalk_data();
    void agreesWithAWalk();
    void equalsTheCategorySummary();
    void openingBalanceIsNoIncome();
    void balanceOfTheSmallRegister();
    void balanceStepsKeepFirstLastAndExtremes();
    void balanceStepsMatchEveryEntry();
    void entryDays_data();
    void entryDays();
    void quickRanges_data();
    void quickRanges();
    void axisMarks_data();
    void axisMarks();
    void followsChanges();
    void emptyRowIsNoEntry();
};

void TestChartData::monthFigures_data()
{
    QTest::addColumn<bool>("refunds");
    QTest::addColumn<int>("month");
    QTest::addColumn<double>("income");
    QTest::addColumn<double>("spending");
    QTest::addColumn<double>("refunded");
    QTest::addColumn<double>("net");
    // January: a payment of 50.00 and a refund of 30.00 in Food: the refund
    // is neither income nor spending.
    QTest::newRow("refund on, January") << true << 1 << 1000.0 << 50.0 << 30.0 << 980.0;
    QTest::newRow("refund off, January") << false << 1 << 1030.0 << 50.0 << 0.0 << 980.0;
    // February: Food=20;Gas on 45.00 and a payment without a category.
    QTest::newRow("split and UNK") << true << 2 << 0.0 << 57.5 << 0.0 << -57.5;
    QTest::newRow("income only") << true << 3 << 500.0 << 0.0 << 0.0 << 500.0;
    QTest::newRow("no entries") << true << 4 << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestChartData::monthFigures()
{
    QFETCH(bool, refunds);
    QFETCH(int, month);
    QFETCH(double, income);
    QFETCH(double, spending);
    QFETCH(double, refunded);
    QFETCH(double, net);
    const TRegisterTable t = MakeRegister(SmallEntries());
    TChartData d(t, refunds);
    QCOMPARE(d.UndatedCount(), 2);   // the blank date and 2024-13-01
    QCOMPARE(d.EntryMonths(), (TMonthRange{M(2024, 1), M(2024, 3)}));
    const std::vector<TMonthFigures> months = d.Months({M(2024, 1), M(2024, 4)});
    QCOMPARE(int(months.size()), 4);
    const TMonthFigures &f = months[size_t(month - 1)];
    QCOMPARE(f.month, M(2024, month));
    QCOMPARE(f.income, A(income));
    QCOMPARE(f.spending, A(spending));
    QCOMPARE(f.refunds, A(refunded));
    QCOMPARE(f.net, A(net));
}

void TestChartData::categoriesLargestFirstWithOther()
{
    const TRegisterTable t = MakeRegister(SmallEntries());
    TChartData d(t);
    auto names = [](const std::vector<TCategoryFigure> &v) {
        QStringList out;
        for (const TCategoryFigure &c : v)
            out << QStringLiteral("%1 %2").arg(c.name, AmountText(c.amount));
        return out;
    };
    // Food: 50.00 - 30.00 + 20.00; the undated entries are left out.
    QCOMPARE(names(d.Categories({M(2024, 1), M(2024, 3)})),
             (QStringList{"Food 40.00", "Gas 25.00", "UNK 12.50"}));
    QCOMPARE(names(d.Categories({M(2024, 1), M(2024, 1)})), (QStringList{"Food 20.00"}));
    QVERIFY(d.Categories({M(2024, 3), M(2024, 3)}).empty());   // income only

    // Beyond top + 1 categories the rest become "Other"; a category named
    // Other keeps its name; money in to a category is no negative spending.
    QList<QStringList> rows;
    for (int i = 1; i <= 5; ++i)
        rows << Payment("2024-05-01", QStringLiteral("C%1").arg(i), AmountText(A(i * 10)));
    rows << Deposit("2024-05-02", "Back", "4.00") << Payment("2024-05-03", "Other", "100.00");
    const TRegisterTable t2 = MakeRegister(rows);
    TChartData d2(t2);
    QCOMPARE(names(d2.Categories({M(2024, 5), M(2024, 5)}, 10)),
             (QStringList{"Other 100.00", "C5 50.00", "C4 40.00", "C3 30.00", "C2 20.00", "C1 10.00"}));
    QCOMPARE(names(d2.MoneyIn({M(2024, 5), M(2024, 5)})), (QStringList{"Back 4.00"}));
    const std::vector<TCategoryFigure> top3 = d2.Categories({M(2024, 5), M(2024, 5)}, 3);
    QCOMPARE(names(top3), (QStringList{"Other 100.00", "C5 50.00", "C4 40.00", "Other categories 60.00"}));
    QCOMPARE(top3.back().categories, 3);
}

void TestChartData::agreesWithAWalk_data()
{
    QTest::addColumn<bool>("refunds");
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : {7u, 11u, 12u})
        for (const bool refunds : {true, false})
            QTest::newRow(qPrintable(QStringLiteral("seed %1, refunds %2").arg(seed).arg(refunds ? "on" : "off")))
                << refunds << seed;
}

// Random registers with refunds, multi-category cells, salaries, odd dates
// and an opening balance, against a plain walk over every entry for each of
// a few ranges: a month's income, spending, refunds and net, the categories
// on both sides, the category summary's lines and the balance line.
void TestChartData::agreesWithAWalk()
{
    QFETCH(bool, refunds);
    QFETCH(quint32, seed);
    QList<QStringList> rows = RandomEntries(2500, seed);
    QRandomGenerator rng(seed);
    for (int i = 0; i < 60; ++i)
        rows.insert(int(rng.bounded(rows.size())),
                    Deposit(QDate(2021, 1, 1).addDays(int(rng.bounded(1100))).toString(Qt::ISODate), "Salary",
                            "2,775.00"));
    rows.prepend(Deposit("2020-11-17", " ", "2,450.00", "Opening balance"));
    const TRegisterTable t = MakeRegister(rows);
    TChartData d(t, refunds);
    QVERIFY(d.HasOpeningEntry());
    const TMonthRange all = d.EntryMonths();
    QCOMPARE(all.first, M(2020, 11));

    for (const TMonthRange range : {all, TMonthRange{M(2021, 3), M(2021, 3)}, TMonthRange{M(2022, 1), M(2022, 12)},
                                    TMonthRange{M(2020, 10), M(2021, 1)}}) {
        // The summary's lines over the range, per folded name (the opening balance left out).
        std::map<QString, TAmount> lines;
        std::vector<TAllocation> parts;
        auto inRange = [&](int row) {
            const qint64 day = EntryDay(t.CellView(colDate, row));
            return day != kNoDay && range.Contains(MonthOfDay(day)) && row != 1;
        };
        for (int row = 1; row < t.RowCount(); ++row) {
            if (!inRange(row))
                continue;
            AllocateEntry(t, row, TAllocMode::Summary, refunds, parts);
            for (const TAllocation &a : parts)
                lines[CategoryKey(a.name)] += a.amount;
        }
        // The walk: each entry by its direction, a refund by its category's
        // net over the range; deposits by category for the money in.
        std::map<TMonthIndex, TMonthFigures> months;
        std::map<QString, TAmount> depositsByCategory;
        for (int row = 1; row < t.RowCount(); ++row) {
            if (!inRange(row))
                continue;
            TMonthFigures &f = months[MonthOfDay(EntryDay(t.CellView(colDate, row)))];
            ++f.entries;
            f.net += BalanceChange(t, row);
            if (IsPaymentText(t.CellView(colPayment, row))) {
                f.spending += ReadAmountText(t.CellView(colPayment, row));
                continue;
            }
            AllocateEntry(t, row, TAllocMode::Summary, true, parts);
            for (const TAllocation &a : parts) {
                const QString key = CategoryKey(a.name);
                const bool refund = a.name != kIncomeCategory;
                depositsByCategory[key] += refund ? -a.amount : a.amount;
                if (refunds && refund && lines[key] >= 0)
                    f.refunds -= a.amount;
                else
                    f.income += refund ? -a.amount : a.amount;
            }
        }
        for (const TMonthFigures &f : d.Months(range)) {
            const TMonthFigures w = months.count(f.month) ? months.at(f.month) : TMonthFigures{};
            QCOMPARE(f.entries, w.entries);
            QCOMPARE(f.income, w.income);
            QCOMPARE(f.spending, w.spending);
            QCOMPARE(f.refunds, w.refunds);
            QCOMPARE(f.net, w.net);
            QCOMPARE(f.net, f.income + f.refunds - f.spending);
            // The net is the month's change of balance on the balance line,
            // which starts from the opening balance.
            const TMonthRange one{f.month, f.month};
            const std::vector<TBalancePoint> steps = d.Balance(one, TBalanceStep::Month);
            const TAmount start = f.month == M(2020, 11) ? A(2450) : d.OpeningBalance(one);
            QCOMPARE(steps.empty() ? 0 : steps.back().last - start, f.net);
        }
        // Spending by category is the summary's line where that is spending,
        // and never below zero; money in the rest.
        std::map<QString, TAmount> spendingWanted, moneyInWanted;
        for (const auto &[key, amount] : lines) {
            if (key == kIncomeCategory)
                continue;
            if (amount > 0)
                spendingWanted[key] = amount;
            else if (refunds && amount < 0)
                moneyInWanted[key] = -amount;
        }
        for (const auto &[key, amount] : depositsByCategory)
            if (key == kIncomeCategory || !refunds)
                moneyInWanted[key] += amount;
        std::map<QString, TAmount> spendingGot, moneyInGot;
        for (const TCategoryFigure &c : d.Categories(range, 1000)) {
            QVERIFY2(c.amount > 0, qPrintable(c.name));
            spendingGot[CategoryKey(c.name)] = c.amount;
        }
        for (const TCategoryFigure &c : d.MoneyIn(range, 1000)) {
            QVERIFY2(c.amount > 0, qPrintable(c.name));
            moneyInGot[CategoryKey(c.name)] = c.amount;
        }
        QCOMPARE(spendingGot, spendingWanted);
        QCOMPARE(moneyInGot, moneyInWanted);
        const TCategoryTable summary = d.SummaryLines(range);
        for (int k = 0; k < summary.Count(); ++k)
            QCOMPARE(summary.At(k).total, lines.at(summary.Key(k)));
        // Salary is money in, never negative spending.
        if (range == all)
            QVERIFY(moneyInGot.count(QStringLiteral("salary")) && !spendingGot.count(QStringLiteral("salary")));
    }
}

void TestChartData::equalsTheCategorySummary()
{
    // The summary report's lines for each month, as written, are the chart's
    // summary lines: the same allocation, the same refunds.
    QTemporaryDir dir;
    FakeShell shell;
    const TRegisterTable t = MakeRegister(RandomEntries(3000, 7));
    const TSettings settings = ReportSettings(dir.filePath(QStringLiteral("Home.lb")), true);
    const QString path = CategorySummaryReport(t, settings, nullptr);
    std::map<QString, std::map<QString, TAmount>> report;
    QString month;
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    for (const QString &line : QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QStringLiteral("Totals:")))
            break;
        if (!line.startsWith(QStringLiteral("  "))) {
            month = line;
            continue;
        }
        const QStringList parts = line.simplified().split(QLatin1Char(' '));
        report[month][parts.first()] = ReadAmountText(parts.last());
    }
    TChartData d(t, true);
    int compared = 0;
    for (const TMonthFigures &m : d.Months(d.EntryMonths())) {
        const QString key = QStringLiteral("%1-%2").arg(YearOfMonth(m.month)).arg(MonthOfYear(m.month), 2, 10, QLatin1Char('0'));
        if (!m.entries)
            continue;
        const auto &lines = report.at(key);
        QCOMPARE(m.net, lines.at(QStringLiteral("===")));
        const TCategoryTable summary = d.SummaryLines({m.month, m.month});
        for (int k = 0; k < summary.Count(); ++k) {
            const auto it = std::find_if(lines.begin(), lines.end(), [&](const auto &l) {
                return CompareCategoryNames(l.first, summary.At(k).name) == 0;
            });
            QVERIFY2(it != lines.end(), qPrintable(summary.At(k).name));
            QCOMPARE(summary.At(k).total, it->second);
        }
        QCOMPARE(qsizetype(summary.Count()), qsizetype(lines.size() - 2));   // less "+++" and "==="
        ++compared;
    }
    QVERIFY(compared >= 30);
}

void TestChartData::balanceOfTheSmallRegister()
{
    const TRegisterTable t = MakeRegister(SmallEntries());
    TChartData d(t);
    const std::vector<TBalancePoint> days = d.Balance({M(2024, 1), M(2024, 3)}, TBalanceStep::Day);
    QStringList got;
    for (const TBalancePoint &p : days)
        got << QStringLiteral("%1 %2").arg(QDate::fromJulianDay(p.day).toString(Qt::ISODate), AmountText(p.last));
    QCOMPARE(got, (QStringList{"2024-01-01 1,000.00", "2024-01-05 950.00", "2024-01-20 980.00",
                               "2024-02-03 935.00", "2024-02-10 922.50", "2024-03-01 1,422.50"}));
    // A later range starts from the balance before it.
    QCOMPARE(d.OpeningBalance({M(2024, 2), M(2024, 3)}), A(980));
    // The first value of a point is the balance after its first entry, not the opening balance:
    // 980.00 - 45.00 = 935.00.
    QCOMPARE(d.Balance({M(2024, 2), M(2024, 2)}, TBalanceStep::Month).front().first, A(935));
    QCOMPARE(d.OpeningBalance({M(2023, 1), M(2023, 1)}), 0);
}

void TestChartData::balanceStepsKeepFirstLastAndExtremes()
{
    // Monday 2024-03-04 to Sunday 2024-03-10, then Monday 2024-03-11.
    const TRegisterTable t = MakeRegister(
        {Deposit("2024-03-04", " ", "100.00"), Payment("2024-03-04", "A", "300.00"),
         Deposit("2024-03-04", " ", "500.00"), Payment("2024-03-04", "A", "50.00"),
         Payment("2024-03-06", "A", "1,000.00"), Deposit("2024-03-10", " ", "2,000.00"),
         Payment("2024-03-10", "A", "100.00"), Payment("2024-03-11", "A", "1.00")});
    // The balance runs 100, -200, 300, 250 on 4 March, -750 on the 6th, 1,250 and 1,150 on the
    // 10th, and 1,149 on the 11th.
    TChartData d(t);
    const TMonthRange march{M(2024, 3), M(2024, 3)};
    auto text = [](const std::vector<TBalancePoint> &v) {
        QStringList out;
        for (const TBalancePoint &p : v)
            out << QStringLiteral("%1 first %2 low %3 high %4 last %5 %6")
                       .arg(QDate::fromJulianDay(p.day).toString(Qt::ISODate), AmountText(p.first),
                            AmountText(p.low), AmountText(p.high), AmountText(p.last),
                            p.lowFirst ? QStringLiteral("low first") : QStringLiteral("high first"));
        return out;
    };
    QCOMPARE(text(d.Balance(march, TBalanceStep::Day)),
             (QStringList{"2024-03-04 first 100.00 low -200.00 high 300.00 last 250.00 low first",
                          "2024-03-06 first -750.00 low -750.00 high -750.00 last -750.00 low first",
                          "2024-03-10 first 1,250.00 low 1,150.00 high 1,250.00 last 1,150.00 high first",
                          "2024-03-11 first 1,149.00 low 1,149.00 high 1,149.00 last 1,149.00 low first"}));
    // A week is dated by its Monday, and its extremes come from single entries: the low of -750.00
    // on the 6th, the high of 1,250.00 on the 10th.
    QCOMPARE(text(d.Balance(march, TBalanceStep::Week)),
             (QStringList{"2024-03-04 first 100.00 low -750.00 high 1,250.00 last 1,150.00 low first",
                          "2024-03-11 first 1,149.00 low 1,149.00 high 1,149.00 last 1,149.00 low first"}));
    QCOMPARE(text(d.Balance(march, TBalanceStep::Month)),
             (QStringList{"2024-03-01 first 100.00 low -750.00 high 1,250.00 last 1,149.00 low first"}));
    // Both end months count: 36 months still give daily points, and a 37th changes the step to
    // weeks.
    QCOMPARE(BalanceStepFor({M(2020, 1), M(2022, 12)}), TBalanceStep::Day);
    QCOMPARE(BalanceStepFor({M(2020, 1), M(2023, 1)}), TBalanceStep::Week);
    QCOMPARE(BalanceStepFor({M(2000, 1), M(2020, 1)}), TBalanceStep::Month);
}

void TestChartData::balanceStepsMatchEveryEntry()
{
    // Against the balance of every entry taken in date order (stable).
    const QList<QStringList> rows = RandomEntries(4000, 11);
    const TRegisterTable t = MakeRegister(rows);
    TChartData d(t);
    std::vector<std::pair<qint64, int>> order;
    for (int r = 1; r < t.RowCount(); ++r)
        if (EntryDay(t.CellView(colDate, r)) != kNoDay)
            order.push_back({EntryDay(t.CellView(colDate, r)), r});
    // Comparing the day alone in a stable sort keeps the row order within a day. That order
    // decides the balances in between, and so the low and high of the day.
    std::stable_sort(order.begin(), order.end(), [](auto &a, auto &b) { return a.first < b.first; });
    QCOMPARE(d.UndatedCount(), t.RowCount() - 1 - int(order.size()));
    // Starts half a year into the register, so that the opening balance has entries behind it.
    const TMonthRange range{M(2021, 7), M(2022, 9)};
    for (const TBalanceStep step : {TBalanceStep::Day, TBalanceStep::Week, TBalanceStep::Month}) {
        // Julian day numbers divisible by 7 are Mondays, so taking off the remainder leads back to
        // the Monday of the week: 2,460,377, which is 7 March 2024, gives 2,460,374, which is 4
        // March.
        auto keyOf = [&](qint64 day) {
            return step == TBalanceStep::Day ? day : step == TBalanceStep::Week ? day - day % 7
                                                                                : FirstDayOfMonth(MonthOfDay(day));
        };
        std::vector<TBalancePoint> expected;
        TAmount balance = 0, opening = 0;
        for (const auto &[day, row] : order) {
            balance += BalanceChange(t, row);
            if (day < FirstDayOfMonth(range.first)) {
                opening = balance;
                continue;
            }
            // The entries are in day order, so nothing later can fall within the range.
            if (day > LastDayOfMonth(range.last))
                break;
            if (expected.empty() || expected.back().day != keyOf(day)) {
                // The first entry of a step sets first, low, high and last alike; later entries of
                // the step can move the others but not first. Which extreme came first is not
                // compared in this test.
                expected.push_back({keyOf(day), balance, balance, balance, balance, true, 0});
                continue;
            }
            TBalancePoint &p = expected.back();
            p.low = std::min(p.low, balance);
            p.high = std::max(p.high, balance);
            p.last = balance;
        }
        QCOMPARE(d.OpeningBalance(range), opening);
        const std::vector<TBalancePoint> got = d.Balance(range, step);
        // The sizes are compared before the elements because a failed QCOMPARE leaves the test,
        // which keeps the loop from reading past the end of expected.
        QCOMPARE(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].day, expected[i].day);
            QCOMPARE(got[i].first, expected[i].first);
            QCOMPARE(got[i].low, expected[i].low);
            QCOMPARE(got[i].high, expected[i].high);
            QCOMPARE(got[i].last, expected[i].last);
        }
    }
}

// A cell has to be written as yyyy-mm-dd in full and name a real calendar day, with no blanks
// trimmed and no zeros filled in; the other rows expect kNoDay.
void TestChartData::entryDays_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<qint64>("day");
    QTest::newRow("date") << "2024-02-29" << Day(2024, 2, 29);
    QTest::newRow("not a leap year") << "2023-02-29" << kNoDay;
    QTest::newRow("month 13") << "2024-13-01" << kNoDay;
    QTest::newRow("blank") << " " << kNoDay;
    QTest::newRow("empty") << "" << kNoDay;
    QTest::newRow("short") << "2024-2-1" << kNoDay;
    QTest::newRow("leading blank") << " 2024-02-01" << kNoDay;
    QTest::newRow("letters") << "2024-0a-01" << kNoDay;
    QTest::newRow("year 0") << "0000-01-01" << kNoDay;
}

void TestChartData::entryDays()
{
    QFETCH(QString, cell);
    QFETCH(qint64, day);
    QCOMPARE(EntryDay(QStringView(cell)), day);
}

// Months are given as index numbers. An entry range of 0 to -1, its first above its last, is that
// of a register without dated entries. The test passes March 2026 as the current month.
void TestChartData::quickRanges_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("entryFirst");
    QTest::addColumn<int>("entryLast");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    const int today = M(2026, 3);
    Q_UNUSED(today)
    const int L12 = int(TQuickRange::Last12), TY = int(TQuickRange::ThisYear), LY = int(TQuickRange::LastYear),
              ALL = int(TQuickRange::All);
    // Counted back from the last entry and not from the current month: August 2025 and the eleven
    // months before it.
    QTest::newRow("last 12 of a long register") << L12 << M(2019, 5) << M(2025, 8) << M(2024, 9) << M(2025, 8);
    QTest::newRow("last 12, fewer months") << L12 << M(2025, 11) << M(2026, 2) << M(2025, 11) << M(2026, 2);
    QTest::newRow("last 12, no entries") << L12 << 0 << -1 << M(2025, 4) << M(2026, 3);
    QTest::newRow("this year") << TY << M(2019, 5) << M(2026, 1) << M(2026, 1) << M(2026, 3);
    QTest::newRow("this year, later entries") << TY << M(2019, 5) << M(2026, 7) << M(2026, 1) << M(2026, 7);
    // Entries of the following year do not stretch the range, which ends with the current month;
    // the entries of July 2026 in the row above do stretch it.
    QTest::newRow("this year, entries next year") << TY << M(2019, 5) << M(2027, 2) << M(2026, 1) << M(2026, 3);
    QTest::newRow("last year") << LY << M(2019, 5) << M(2026, 1) << M(2025, 1) << M(2025, 12);
    QTest::newRow("all") << ALL << M(2019, 5) << M(2026, 1) << M(2019, 5) << M(2026, 1);
    QTest::newRow("all, no entries") << ALL << 0 << -1 << M(2026, 3) << M(2026, 3);
}

void TestChartData::quickRanges()
{
    QFETCH(int, kind);
    QFETCH(int, entryFirst);
    QFETCH(int, entryLast);
    QFETCH(int, first);
    QFETCH(int, last);
    const TMonthRange r = QuickRange(TQuickRange(kind), {entryFirst, entryLast}, M(2026, 3));
    QCOMPARE(r.first, first);
    QCOMPARE(r.last, last);
}

void TestChartData::axisMarks_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("marks");
    QTest::newRow("thousands") << 0.0 << 4321.0 << 6 << "0.00 1,000.00 2,000.00 3,000.00 4,000.00 5,000.00";
    // Steps of 50 would need ten marks, from -150 to 300, more than the 8 allowed. Steps of 100
    // need six, with both ends moved outward to multiples of the step.
    QTest::newRow("crossing zero") << -130.0 << 260.0 << 8 << "-200.00 -100.00 0.00 100.00 200.00 300.00";
    QTest::newRow("cents") << 0.01 << 0.04 << 5 << "0.01 0.02 0.03 0.04";
    QTest::newRow("all zero") << 0.0 << 0.0 << 3 << "0.00 50.00 100.00";
    // A single value leaves no span to divide, so the axis is expected to start at zero.
    QTest::newRow("one value") << 500.0 << 500.0 << 6 << "0.00 100.00 200.00 300.00 400.00 500.00";
}

void TestChartData::axisMarks()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, count);
    QFETCH(QString, marks);
    QStringList got;
    for (const TAmount m : AxisMarks(A(low), A(high), count))
        got << AmountText(m);
    QCOMPARE(got.join(QLatin1Char(' ')), marks);
    // Huge spans do not overflow.
    QVERIFY(AxisMarks(kAmountMin / 2, kAmountMax / 2, 10).size() <= 10);
}

void TestChartData::followsChanges()
{
    // Edits, new entries, deletions and swaps, each followed narrowly, give
    // the same figures as reading the whole table afresh.
    TRegisterTable t = MakeRegister(RandomEntries(1500, 3));
    TChartData d(t);
    TFollower follower(t, d);
    QRandomGenerator rng(5);
    // Wider than the dates drawn by RandomEntries, which run from January 2021 into January 2024,
    // so changes at either end are compared too.
    const TMonthRange all{M(2020, 12), M(2024, 2)};
    for (int step = 0; step < 60; ++step) {
        const int row = 1 + int(rng.bounded(t.RowCount() - 1));
        switch (step % 5) {
        case 0:
            t.SetCell(colPayment, row, AmountText(TAmount(rng.bounded(1, 90000)) * 100));
            break;
        case 1:
            // This case comes up at steps 1, 6, 11 and so on, odd and even in turn, so a row
            // alternately moves to June 2022 and loses its date.
            t.SetCell(colDate, row, step % 2 ? QStringLiteral("2022-06-15") : QStringLiteral("bad"));
            break;
        case 2:
            t.SetCell(colCat, row, QStringLiteral("Gifts=5;Food"));
            break;
        case 3: {
            // The row is added first and filled by a second call, so the chart data has to follow
            // an insertion and then a change to the same row.
            t.SetRowCount(t.RowCount() + 1);
            t.SetRowCells(t.RowCount() - 1, Deposit("2023-01-09", "Food", "12.00"));
            break;
        }
        case 4:
            if (step % 2)
                t.RemoveRow(row);
            else
                t.SwapRows(row, 1 + int(rng.bounded(t.RowCount() - 1)));
            break;
        }
        TChartData fresh(t);
        QCOMPARE(Figures(d, all), Figures(fresh, all));
    }
    // A recalculation changes only balances: nothing to follow.
    t.SetCell(colBalance, 1, QStringLiteral("5.00"));
    // A load resets the table.
    t.Assign(MakeRegister(SmallEntries()));
    TChartData fresh(t);
    QCOMPARE(Figures(d, all), Figures(fresh, all));
    // The refunds setting recomputes the months.
    d.SetCategoryRefunds(false);
    TChartData noRefunds(t, false);
    QCOMPARE(Figures(d, all), Figures(noRefunds, all));
}

// The blank row of an empty register is no entry without a date; once it
// holds an entry it counts like any other.
void TestChartData::emptyRowIsNoEntry()
{
    TRegisterTable t;
    t.ResetEmpty();
    TChartData d(t, false);
    TFollower follower(t, d);
    QCOMPARE(d.UndatedCount(), 0);
    // An amount makes the blank row an entry, as yet without a date; the date set next takes it
    // off the undated count again.
    t.SetCell(colPayment, 1, QStringLiteral("5.00"));
    QCOMPARE(d.UndatedCount(), 1);
    t.SetCell(colDate, 1, QStringLiteral("2024-05-01"));
    QCOMPARE(d.UndatedCount(), 0);
}

// The welcome's first entry starts the balance line and is no income; it
// follows edits of the first entry's description and the rows above it.
void TestChartData::openingBalanceIsNoIncome()
{
    TRegisterTable t = MakeRegister({Deposit("2026-11-20", " ", "2,450.00", "Beginning Balance"),
                                     Payment("2026-11-25", "Food", "50.00"), Deposit("2026-12-01", "Salary", "2,775.00"),
                                     Deposit("2026-12-15", "Salary", "2,775.00")});
    TChartData d(t, true);
    TFollower follower(t, d);
    const TMonthRange range{M(2026, 11), M(2026, 12)};
    auto figures = [&] {
        QStringList out;
        for (const TMonthFigures &f : d.Months(range))
            out << QStringLiteral("%1/%2/%3/%4").arg(AmountText(f.income), AmountText(f.spending),
                                                    AmountText(f.refunds), AmountText(f.net));
        return out;
    };
    // Not described as the welcome's setting says: income like any other.
    QVERIFY(!d.HasOpeningEntry());
    QCOMPARE(figures(), (QStringList{"2,450.00/50.00/0.00/2,400.00", "5,550.00/0.00/0.00/5,550.00"}));
    d.SetOpeningTexts({QStringLiteral("Beginning Balance")});
    QVERIFY(d.HasOpeningEntry());
    QCOMPARE(figures(), (QStringList{"0.00/50.00/0.00/-50.00", "5,550.00/0.00/0.00/5,550.00"}));
    QCOMPARE(d.FirstDay(), Day(2026, 11, 20));
    QCOMPARE(d.Balance(range, TBalanceStep::Day).front().first, A(2450));
    // The salary is money in, not negative spending.
    QCOMPARE(d.Categories(range).size(), size_t(1));
    QCOMPARE(d.MoneyIn(range).front().name, QStringLiteral("Salary"));
    // Renamed: no longer the opening balance; an entry put above it neither.
    t.SetCell(colDesc, 1, QStringLiteral("Gift"));
    QVERIFY(!d.HasOpeningEntry());
    QCOMPARE(figures().front(), QStringLiteral("2,450.00/50.00/0.00/2,400.00"));
    t.SetCell(colDesc, 1, QStringLiteral("opening balance "));
    QCOMPARE(figures().front(), QStringLiteral("0.00/50.00/0.00/-50.00"));
    t.SetRowCount(t.RowCount() + 1);
    t.SetRowCells(t.RowCount() - 1, Payment("2026-11-01", "Rent", "700.00"));
    t.SwapRows(1, t.RowCount() - 1);
    QVERIFY(!d.HasOpeningEntry());
    QCOMPARE(figures().front(), QStringLiteral("2,450.00/750.00/0.00/1,700.00"));
    t.SwapRows(1, t.RowCount() - 1);
    QVERIFY(d.HasOpeningEntry());
    QCOMPARE(figures().front(), QStringLiteral("0.00/750.00/0.00/-750.00"));
    t.RemoveRow(1);
    QVERIFY(!d.HasOpeningEntry());
    QCOMPARE(figures().front(), QStringLiteral("0.00/750.00/0.00/-750.00"));
    TChartData fresh(t, true);
    fresh.SetOpeningTexts({QStringLiteral("Beginning Balance")});
    QCOMPARE(Figures(d, range), Figures(fresh, range));
}

QTEST_GUILESS_MAIN(TestChartData)
#include "tst_chartdata.moc"
