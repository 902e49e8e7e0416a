// SPDX-License-Identifier: GPL-3.0-or-later
// The category names in use and their renaming in cells of every shape,
// checked against the reports' own allocation.
#include "categories/CategoryNames.h"
#include "reports/Categories.h"
#include "ReportTables.h"

#include <QtTest>

namespace {

// The reports' names and amounts of one cell on an amount of 100.00.
QStringList Allocation(const QString &cell)
{
    TEntryClass e;
    e.category = cell.trimmed();
    e.amount = 100 * kAmountUnit;
    std::vector<TAllocation> parts;
    AllocateClassified(e, TAllocMode::Summary, parts);
    QStringList out;
    for (const TAllocation &a : parts)
        out << QStringLiteral("%1 %2").arg(a.name, AmountText(a.amount));
    return out;
}

} // namespace

class TestCategoryNames : public QObject {
    Q_OBJECT

private slots:
    void renamesInCells_data();
    void renamesInCells();
    void namesInUse();
    void nameProblems();
};

void TestCategoryNames::renamesInCells_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("renamed");
    // "Grocries" and "Snacks" become "Food".
    QTest::newRow("single") << "Grocries" << "Food";
    QTest::newRow("other case") << "grocries" << "Food";
    QTest::newRow("untouched") << "Gas" << "Gas";
    QTest::newRow("a longer name") << "Grocries2" << "Grocries2";
    QTest::newRow("first of a list") << "Grocries=20;Gas" << "Food=20;Gas";
    QTest::newRow("last of a list") << "Gas=5.50;Grocries" << "Gas=5.50;Food";
    QTest::newRow("two merged") << "Snacks=1;Grocries=2;Gas" << "Food=1;Food=2;Gas";
    QTest::newRow("blanks kept") << "Gas=5 ; Grocries" << "Gas=5 ; Food";
    QTest::newRow("a blank splits") << "Grocries Gas" << "Food Gas";
    QTest::newRow("single with amount") << "Grocries=20" << "Food=20";
    QTest::newRow("amount bad") << "Grocries=x;Gas" << "Food=x;Gas";
    QTest::newRow("quoted") << "\"Grocries=1\";\"Home Repair\"" << "Food=1;\"Home Repair\"";
    QTest::newRow("quoted untouched") << "\"Home Repair\";Gas" << "\"Home Repair\";Gas";
    QTest::newRow("trailing delimiter") << "Grocries;" << "Food;";
}

void TestCategoryNames::renamesInCells()
{
    QFETCH(QString, cell);
    QFETCH(QString, renamed);
    const QStringList from{QStringLiteral("Grocries"), QStringLiteral("Snacks")};
    bool changed = false;
    QCOMPARE(RenameInCategoryCell(cell, from, QStringLiteral("Food"), changed), renamed);
    QCOMPARE(changed, cell != renamed);
    // The reports read the same amounts, the old names as the new one.
    QStringList wanted = Allocation(cell);
    for (QString &line : wanted)
        for (const QString &f : from)
            if (line.startsWith(f + QLatin1Char(' '), Qt::CaseInsensitive))
                line = QStringLiteral("Food") + line.mid(f.size());
    QCOMPARE(Allocation(renamed), wanted);
}

void TestCategoryNames::namesInUse()
{
    const TRegisterTable t = MakeRegister({Payment("2024-01-05", "Food", "50.00"),
                                           Payment("2024-01-06", "food=20;Gas", "45.00"),
                                           Deposit("2024-01-07", "Salary", "1,000.00"),
                                           Payment("2024-01-08", " ", "9.00"),
                                           Payment("2024-01-09", "Gas=1;Gas", "10.00")});
    QStringList got;
    for (const TCategoryUse &c : CategoriesInUse(t))
        got << QStringLiteral("%1 %2 %3").arg(c.name).arg(c.entries).arg(AmountText(c.total));
    // The latest spelling; an entry naming Gas twice counts once; no UNK.
    QCOMPARE(got, (QStringList{"food 2 -70.00", "Gas 2 -35.00", "Salary 1 1,000.00"}));
}

void TestCategoryNames::nameProblems()
{
    QVERIFY(CategoryNameProblem(QStringLiteral("Food")).isEmpty());
    QVERIFY(CategoryNameProblem(QStringLiteral("Café")).isEmpty());
    for (const char *bad : {"", "Home Repair", "A;B", "A=5", "Say \"hi\""})
        QVERIFY2(!CategoryNameProblem(QString::fromUtf8(bad)).isEmpty(), bad);
}

QTEST_GUILESS_MAIN(TestCategoryNames)
#include "tst_categorynames.moc"
