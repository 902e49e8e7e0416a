// SPDX-License-Identifier: GPL-3.0-or-later
// The budget: its file beside the register (bytes, hand-edited, broken),
// merging and renaming, and its figures against the category summary's
// allocation of the same month.
#include "budget/BudgetFigures.h"
#include "budget/BudgetFile.h"
#include "reports/Categories.h"
#include "ReportTables.h"
#include "TestSupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

namespace {

TAmount A(double units) { return TAmount(qRound64(units * 100)) * 100; }
TMonthIndex M(int year, int month) { return MonthIndexOf(year, month); }

QString Lines(const TBudget &b, TMonthIndex month)
{
    QStringList out;
    for (const TBudget::TLine &l : b.Lines())
        out << QStringLiteral("%1 %2").arg(l.name, b.For(l.name, month) ? AmountText(*b.For(l.name, month)) : "-");
    return out.join(QLatin1String(", "));
}

} // namespace

class TestBudget : public QObject {
    Q_OBJECT

private slots:
    void fileBytesAndHandEdits();
    void brokenFiles_data();
    void brokenFiles();
    void renameAndMerge();
    void spentIsTheSummarysAllocation_data();
    void spentIsTheSummarysAllocation();
    void averagesOfTheLastYear();
};

void TestBudget::fileBytesAndHandEdits()
{
    QTemporaryDir dir;
    const QString reg = dir.filePath(QStringLiteral("Home.lb"));
    WriteBytes(reg, "");
    TBudget b;
    b.SetMonthly(QStringLiteral("Food"), A(300));
    b.SetMonth(QStringLiteral("Insurance"), M(2027, 3), A(640));
    b.SetMonthly(QStringLiteral("Café"), A(25.5));
    b.SetMonth(QStringLiteral("food"), M(2026, 12), A(450));
    TBudgetFile file(reg);
    QVERIFY_THROWS_EXCEPTION(EFileError, file.Save(b, false));   // not without the register's lock
    QVERIFY(!QFile::exists(file.Path()));
    file.Save(b, true);
    QCOMPARE(file.Path(), dir.filePath(QStringLiteral("Home.budget")));
    QCOMPARE(ReadBytes(file.Path()),
             QByteArray("# Budget of Home.lb: a category and its amount for every month, or a\n"
                        "# category, a month (yyyy-mm) and its amount for that month alone.\n"
                        "Caf\xC3\xA9\t25.50\n"
                        "Food\t300.00\n"
                        "Food\t2026-12\t450.00\n"
                        "Insurance\t2027-03\t640.00\n"));
    TBudgetFile again(reg);
    QCOMPARE(again.Load().ToText(QStringLiteral("Home.lb")), b.ToText(QStringLiteral("Home.lb")));

    // By hand: blanks between fields, CR LF, a byte-order mark, a later line
    // for the same name wins, letter case does not matter.
    WriteBytes(file.Path(), "\xEF\xBB\xBF# mine\r\n\r\nFood   310\r\nGAS\t40.00\r\nfood 2026-12 1,000.00\r\n  Gas 45 \r\n");
    QVERIFY(file.ChangedOnDisk());
    QVERIFY_THROWS_EXCEPTION(ESideFileChanged, file.Save(b, true));   // another version is never overwritten
    const TBudget read = again.Load();
    QCOMPARE(Lines(read, M(2026, 12)), QStringLiteral("Food 1,000.00, GAS 45.00"));
    QCOMPARE(Lines(read, M(2027, 1)), QStringLiteral("Food 310.00, GAS 45.00"));
    // An empty budget removes the file.
    again.Save(TBudget(), true);
    QVERIFY(!QFile::exists(file.Path()));
}

void TestBudget::brokenFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("name alone") << QByteArray("Food 1\nGas\n") << "line 2: a line holds a category and an amount, "
                                                                    "or a category, a month (yyyy-mm) and an amount";
    QTest::newRow("not an amount") << QByteArray("Food lots\n") << "line 1: \"lots\" is not an amount of money";
    QTest::newRow("negative") << QByteArray("Food -5\n") << "line 1: \"-5\" is not an amount of money";
    QTest::newRow("bad month") << QByteArray("# x\nFood 2026-13 5\n") << "line 2: \"2026-13\" is not a month written yyyy-mm";
    QTest::newRow("four fields") << QByteArray("Food 2026-12 5 6\n") << "line 1: a line holds a category and an "
                                                                        "amount, or a category, a month (yyyy-mm) and an amount";
    QTest::newRow("not UTF-8") << QByteArray("Caf\xE9 5\n") << "";
}

void TestBudget::brokenFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString reg = dir.filePath(QStringLiteral("Home.lb"));
    TBudgetFile file(reg);
    WriteBytes(file.Path(), bytes);
    try {
        file.Load();
        QFAIL("read a broken file");
    } catch (const EFileError &e) {
        QVERIFY2(e.message().contains(file.Path()), qPrintable(e.message()));
        if (!message.isEmpty())
            QCOMPARE(e.message(), QStringLiteral("Cannot read %1, %2").arg(file.Path(), message));
    }
    // The broken file is left as it was.
    QCOMPARE(ReadBytes(file.Path()), bytes);
}

void TestBudget::renameAndMerge()
{
    TBudget b;
    b.SetMonthly(QStringLiteral("Grocries"), A(300));
    b.SetMonth(QStringLiteral("Grocries"), M(2026, 12), A(400));
    b.SetMonthly(QStringLiteral("Snacks"), A(20));
    b.SetMonth(QStringLiteral("Snacks"), M(2027, 1), A(50));
    b.SetMonthly(QStringLiteral("Gas"), A(80));
    QVERIFY(b.Rename({QStringLiteral("grocries")}, QStringLiteral("Food")));
    QCOMPARE(Lines(b, M(2026, 12)), QStringLiteral("Food 400.00, Gas 80.00, Snacks 20.00"));
    // A merge adds up what each gave every month.
    QVERIFY(b.Rename({QStringLiteral("Snacks")}, QStringLiteral("FOOD")));
    QCOMPARE(Lines(b, M(2026, 12)), QStringLiteral("FOOD 420.00, Gas 80.00"));
    QCOMPARE(Lines(b, M(2027, 1)), QStringLiteral("FOOD 350.00, Gas 80.00"));
    QCOMPARE(Lines(b, M(2027, 2)), QStringLiteral("FOOD 320.00, Gas 80.00"));
    QVERIFY(!b.Rename({QStringLiteral("Rent")}, QStringLiteral("Home")));
    b.SetMonthly(QStringLiteral("Gas"), std::nullopt);
    QCOMPARE(Lines(b, M(2027, 2)), QStringLiteral("FOOD 320.00"));
}

void TestBudget::spentIsTheSummarysAllocation_data()
{
    QTest::addColumn<bool>("refunds");
    QTest::newRow("refunds on") << true;
    QTest::newRow("refunds off") << false;
}

// Random months of multi-category cells and refunds: each row's spent is the
// category's line of the summary's allocation for that month.
void TestBudget::spentIsTheSummarysAllocation()
{
    QFETCH(bool, refunds);
    QRandomGenerator rng(21);
    const QStringList cats{"Food", "food", "Gas", "Food=10;Gas", "A=5;B=7.5;Car", " ", "Fun;Travel", "Salary"};
    QList<QStringList> rows;
    for (int i = 0; i < 1500; ++i) {
        const QString date = QDate(2025, 1, 1).addDays(int(rng.bounded(730))).toString(Qt::ISODate);
        const QString cat = cats[int(rng.bounded(cats.size()))];
        const QString amount = AmountText(TAmount(rng.bounded(1, 200000)) * 100);
        // A salary only ever comes in.
        rows << (rng.bounded(4) == 0 || cat == QLatin1String("Salary") ? Deposit(date, cat, amount)
                                                                       : Payment(date, cat, amount));
    }
    const TRegisterTable t = MakeRegister(rows);
    TChartData data(t, refunds);
    TBudget budget;
    budget.SetMonthly(QStringLiteral("Gas"), A(100));
    budget.SetMonthly(QStringLiteral("Rent"), A(700));
    for (const TMonthIndex month : {M(2025, 6), M(2026, 1), M(2026, 12)}) {
        std::map<QString, TAmount> summary;
        std::vector<TAllocation> parts;
        for (int row = 1; row < t.RowCount(); ++row) {
            if (MonthOfDay(EntryDay(t.CellView(colDate, row))) != month)
                continue;
            AllocateEntry(t, row, TAllocMode::Summary, refunds, parts);
            for (const TAllocation &a : parts)
                summary[CategoryKey(a.name)] += a.amount;
        }
        const TBudgetMonthView view = BudgetMonth(data, budget, month);
        TAmount spent = 0, budgeted = 0;
        for (const TBudgetRow &r : view.rows) {
            const QString key = CategoryKey(r.name);
            QCOMPARE(r.spent, summary.count(key) ? summary.at(key) : 0);
            QVERIFY(key != kIncomeCategory && key != QStringLiteral("salary"));
            spent += r.spent;
            budgeted += r.budget.value_or(0);
            if (key == QStringLiteral("gas"))
                QCOMPARE(*r.Left(), A(100) - r.spent);
        }
        QVERIFY(std::any_of(view.rows.begin(), view.rows.end(), [](const TBudgetRow &r) { return r.name == "Rent"; }));
        QCOMPARE(view.totals.spent, spent);
        QCOMPARE(view.totals.budget, budgeted);
        QCOMPARE(budgeted, A(800));
        // The year's month is the same total.
        const TBudgetYearView year = BudgetYear(data, budget, YearOfMonth(month));
        QCOMPARE(year.months[size_t(MonthOfYear(month) - 1)].second.budget, A(800));
    }
}

void TestBudget::averagesOfTheLastYear()
{
    // 100.00 a month for a year, one odd payment, all before March 2026;
    // March itself does not count.
    QList<QStringList> rows;
    for (int m = 0; m < 12; ++m)
        rows << Payment(QDate(2025, 3, 10).addMonths(m).toString(Qt::ISODate), "Food", "100.00");
    rows << Payment("2025-07-01", "Gift", "10.01") << Payment("2026-03-02", "Food", "999.00")
         << Deposit("2025-08-01", "Salary", "900.00") << Payment("2025-02-28", "Gift", "500.00");
    const TRegisterTable t = MakeRegister(rows);
    TChartData data(t, true);
    QStringList got;
    for (const auto &[name, amount] : AveragesOfLast12(data, M(2026, 3)))
        got << QStringLiteral("%1 %2").arg(name, AmountText(amount));
    QCOMPARE(got, (QStringList{"Food 100.00", "Gift 0.83"}));
    QCOMPARE(RoundToCent(8350), TAmount(8400));   // 0.835 to 0.84
    QCOMPARE(RoundToCent(-8350), TAmount(-8400));
    QCOMPARE(RoundToCent(8349), TAmount(8300));
}

QTEST_GUILESS_MAIN(TestBudget)
#include "tst_budget.moc"
