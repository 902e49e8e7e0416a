// SPDX-License-Identifier: GPL-3.0-or-later
// The category model shared by the reports: classifying and allocating
// entries, the category table, the order of names, report paths and output.
#include "reports/Categories.h"
#include "ReportTables.h"
#include "TestSupport.h"
#include "support/AppError.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

// Checks the category functions of the reports against written-out results. Where a slot has a
// partner ending in _data, Qt Test runs the partner first to fill a table, then calls the slot
// once for each row; QFETCH picks the columns by name, so names and types must agree in both.
// Entries pass through MakeRegister, which puts the first one in row 1, and on to ClassifyEntry or
// AllocateEntry. The table tests instead take one TCategoryTable through a sequence of calls, so
// there the order of the lines matters.
class TestCategories : public QObject {
    Q_OBJECT

private slots:
    void classifyEntry_data();
    void classifyEntry();
    void splitCategoryItems_data();
    void splitCategoryItems();
    void allocateEntry_data();
    void allocateEntry();

    void tableMergesLetterCase();
    void compareNames_data();
    void compareNames();
    void sortTable();
    void manyCategoriesStayFast();

    void equalsInNameIsRefused();
    void monthKey_data();
    void monthKey();
    void reportPath_data();
    void reportPath();
    void saveReportLines();
    void openWithDefaultApp();

private:
    FakeClock FClock;
};

// Allocations written as "name amount display | ...", or "error".
static QString Describe(bool ok, const std::vector<TAllocation> &allocations)
{
    if (!ok)
        return QStringLiteral("error");
    QStringList parts;
    for (const TAllocation &a : allocations)
        parts.append(QStringLiteral("%1 %2 %3").arg(a.name, AmountText(a.amount), a.display));
    return parts.join(QStringLiteral(" | "));
}

// The amount column is compared through AmountText, while display is compared as it stands and may
// be the raw cell text. The refunds column decides whether a deposit in a named category counts
// against that category.
void TestCategories::classifyEntry_data()
{
    QTest::addColumn<QStringList>("entry");
    QTest::addColumn<bool>("refunds");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("display");

    QTest::newRow("payment") << Payment("2024-01-05", "  Food ", "50.00") << true << "Food" << "50.00" << "50.00";
    QTest::newRow("payment without category") << Payment("2024-01-05", " ", "1,250.00") << true << "UNK"
                                              << "1,250.00" << "1,250.00";
    QTest::newRow("deposit without category is income") << Deposit("2024-01-01", "", "1,000.00") << true
                                                         << "+++" << "1,000.00" << "1,000.00";
    // With refunds on, a deposit in a named category lowers that category: 30.00 received becomes
    // -30.00 under Food, and the displayed text carries the sign too.
    QTest::newRow("refund") << Deposit("2024-01-09", "Food", "30.00") << true << "Food" << "-30.00" << "-30.00";
    QTest::newRow("refunds off: income") << Deposit("2024-01-09", "Food", "30.00") << false << "+++" << "30.00"
                                         << "30.00";
    QTest::newRow("deposit booked as +++ is income") << Deposit("2024-01-09", " +++ ", "900.00") << true << "+++"
                                                     << "900.00" << "900.00";
    // The payment test is on the raw text: three characters are no payment.
    QTest::newRow("short payment text, no deposit") << Entry("2024-01-09", "", "", "d", "", "5.0", " ") << true
                                                    << "+++" << "-1.00" << " ";
    QTest::newRow("payment ignores deposit cell") << Entry("2024-01-09", "", "Gas", "d", "", "12.00", "99.00")
                                                  << true << "Gas" << "12.00" << "12.00";
    // An amount that cannot be read becomes -1.00, while display keeps the cell's own text, so the
    // bad value stays visible.
    QTest::newRow("unreadable payment") << Payment("2024-01-09", "Gas", "$12.00") << true << "Gas" << "-1.00"
                                        << "$12.00";
}

void TestCategories::classifyEntry()
{
    QFETCH(QStringList, entry);
    QFETCH(bool, refunds);
    QFETCH(QString, category);
    QFETCH(QString, amount);
    QFETCH(QString, display);
    const TRegisterTable table = MakeRegister({entry});
    const TEntryClass e = ClassifyEntry(table, 1, refunds);
    QCOMPARE(e.category, category);
    QCOMPARE(AmountText(e.amount), amount);
    QCOMPARE(e.display, display);
}

// Semicolons and blanks both separate items, but semicolons can leave empty items between them and
// blanks cannot.
void TestCategories::splitCategoryItems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("one") << "Food" << QStringList{"Food"};
    QTest::newRow("blank splits") << "Home Repair" << QStringList{"Home", "Repair"};
    QTest::newRow("blanks around items") << " Food=20; Gas " << QStringList{"Food=20", "Gas"};
    QTest::newRow("trailing delimiter") << "Food;" << QStringList{"Food", ""};
    QTest::newRow("only delimiters") << ";;" << QStringList{"", "", ""};
    // Blanks alone give no item at all, unlike a lone delimiter, so a caller cannot count on a
    // first item.
    QTest::newRow("blanks only") << "   " << QStringList{};
    // A quoted part keeps its blank and loses the quotes. The closing quote also ends the item, so
    // =5 becomes an item of its own and is not joined to Home Repair.
    QTest::newRow("quoted") << "\"Home Repair\"=5;Gas" << QStringList{"Home Repair", "=5", "Gas"};
    QTest::newRow("equals with blanks") << "Food = 20;Gas" << QStringList{"Food", "=", "20", "Gas"};
}

void TestCategories::splitCategoryItems()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(SplitCategoryItems(text), items);
}

// Summary and Detail can read the same category text differently, so each row states both results.
// Where there are several items, those before the last take their own amount and the last takes
// the remainder. An amount is booked with the sign of the remainder before it: for A=60;B=50;C=5;D
// on 100.00 the remainder runs 40.00, -10.00, -5.00, so C becomes -5.00 and D gets the final
// -5.00.
void TestCategories::allocateEntry_data()
{
    QTest::addColumn<QStringList>("entry");
    QTest::addColumn<bool>("refunds");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("detail");

    QTest::newRow("single category")
        << Payment("d", "Food", "50.00") << true << "Food 50.00 50.00" << "Food 50.00 50.00";
    QTest::newRow("refund on") << Deposit("d", "Food", "30.00") << true << "Food -30.00 -30.00"
                               << "Food -30.00 -30.00";
    QTest::newRow("refund off") << Deposit("d", "Food", "30.00") << false << "+++ 30.00 30.00"
                                << "+++ 30.00 30.00";
    QTest::newRow("Food=20;Gas") << Payment("d", "Food=20;Gas", "45.00") << true
                                 << "Food 20.00 20.00 | Gas 25.00 25.00" << "Food 20.00 20.00 | Gas 25.00 25.00";
    QTest::newRow("refund Food=10;Gas") << Deposit("d", "Food=10;Gas", "30.00") << true
                                        << "Food -10.00 -10.00 | Gas -20.00 -20.00"
                                        << "Food -10.00 -10.00 | Gas -20.00 -20.00";
    QTest::newRow("refunds off Food=10;Gas") << Deposit("d", "Food=10;Gas", "30.00") << false
                                             << "+++ 30.00 30.00" << "+++ 30.00 30.00";
    // An item without an amount ahead of the last gets 0.01, which leaves 50.00 - 0.01 = 49.99 for
    // Gas. Detail also gives that item an empty name.
    QTest::newRow("Food;Gas") << Payment("d", "Food;Gas", "50.00") << true << "Food 0.01 0.01 | Gas 49.99 49.99"
                              << " 0.01 0.01 | Gas 49.99 49.99";
    // The sign follows the remainder before each item.
    QTest::newRow("A=60;B=50;C=5;D") << Payment("d", "A=60;B=50;C=5;D", "100.00") << true
                                     << "A 60.00 60.00 | B 50.00 50.00 | C -5.00 -5.00 | D -5.00 -5.00"
                                     << "A 60.00 60.00 | B 50.00 50.00 | C -5.00 -5.00 | D -5.00 -5.00";
    // The thousands separator keeps 1,000 from being read as an item amount, so Food gets 0.01 as
    // if it had none.
    QTest::newRow("Food=1,000;Rent") << Payment("d", "Food=1,000;Rent", "1,500.00") << true
                                     << "Food 0.01 0.01 | Rent 1,499.99 1,499.99"
                                     << "Food 0.01 0.01 | Rent 1,499.99 1,499.99";
    QTest::newRow("Food = 20;Gas") << Payment("d", "Food = 20;Gas", "45.00") << true
                                   << "Food 0.01 0.01 | = 0.01 0.01 | 20 0.01 0.01 | Gas 44.97 44.97"
                                   << " 0.01 0.01 |  0.01 0.01 |  0.01 0.01 | Gas 44.97 44.97";
    // Summary splits the name at its blank into two items, while Detail keeps it whole as one
    // category with the full 80.00.
    QTest::newRow("Home Repair") << Payment("d", "Home Repair", "80.00") << true
                                 << "Home 0.01 0.01 | Repair 79.99 79.99" << "Home Repair 80.00 80.00";
    // The last item takes the remainder, so an amount written on it has no place. Summary passes
    // over the 5 and gives Gas 25.00; Detail refuses the entry.
    QTest::newRow("last amount ignored / error") << Payment("d", "Food=20;Gas=5", "45.00") << true
                                                 << "Food 20.00 20.00 | Gas 25.00 25.00" << "error";
    QTest::newRow("empty last item") << Payment("d", "Food=10;", "45.00") << true
                                     << "Food 10.00 10.00 |  35.00 35.00" << "error";
    // Summary cuts the name off at the equals sign. Detail keeps the whole text of a single
    // category as its name, the kind of name CheckCategoryName refuses below.
    QTest::newRow("amount in a single category") << Payment("d", "Food=45", "45.00") << true
                                                 << "Food 45.00 45.00" << "Food=45 45.00 45.00";
    QTest::newRow("name beginning with =") << Payment("d", "=20;Food", "45.00") << true
                                           << "=20 20.00 20.00 | Food 25.00 25.00"
                                           << " 20.00 20.00 | Food 25.00 25.00";
    QTest::newRow("decimal parts") << Payment("d", "Food=10.125;Gas", "20.00") << true
                                   << "Food 10.12 10.12 | Gas 9.88 9.88" << "Food 10.12 10.12 | Gas 9.88 9.88";
}

void TestCategories::allocateEntry()
{
    QFETCH(QStringList, entry);
    QFETCH(bool, refunds);
    QFETCH(QString, summary);
    QFETCH(QString, detail);
    const TRegisterTable table = MakeRegister({entry});
    std::vector<TAllocation> out;
    bool ok = AllocateEntry(table, 1, TAllocMode::Summary, refunds, out);
    QCOMPARE(Describe(ok, out), summary);
    // The vector goes in again with the Summary parts still in it, so rows that expect success
    // also need the call to replace what it finds.
    ok = AllocateEntry(table, 1, TAllocMode::Detail, refunds, out);
    QCOMPARE(Describe(ok, out), detail);
    if (ok) {
        // The parts add up to the entry's amount.
        TAmount sum = 0;
        for (const TAllocation &a : out)
            sum += a.amount;
        // The amounts themselves are compared, not their text, so a difference below a cent,
        // possible in the 10.125 row, would fail too.
        QCOMPARE(sum, ClassifyEntry(table, 1, refunds).amount);
    }
}

void TestCategories::tableMergesLetterCase()
{
    TCategoryTable t;
    QCOMPARE(t.Add("Food", 5000), 0);
    QCOMPARE(t.Add("Gas", 100), 1);
    QCOMPARE(t.Add("food", 2500), 0);
    QCOMPARE(t.Count(), 2);
    QCOMPARE(t.At(0).name, QString("food"));   // the letter case added last
    QCOMPARE(t.At(0).total, TAmount(7500));
    QCOMPARE(t.IndexOf(u"FOOD"), 0);
    QCOMPARE(t.IndexOf(u"Rent"), -1);
    // A total that falls to zero does not remove the category: it stays at index 0 and still takes
    // the new spelling.
    t.Add("FOOD", -7500);
    QCOMPARE(t.At(0).name, QString("FOOD"));
    QCOMPARE(t.At(0).total, TAmount(0));
    // Non-ASCII letters match without regard to case too.
    t.Add(QString::fromUtf8("\u00c4pfel"), 1);
    QCOMPARE(t.Add(QString::fromUtf8("\u00e4PFEL"), 1), 2);
}

// The rows agree with comparing the texts character by character without letter case: a blank,
// then # and +, then digits, then letters. A text comes before any longer one that begins with it.
void TestCategories::compareNames_data()
{
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("higher");
    QTest::newRow("income before letters") << "+++" << "Apple";
    QTest::newRow("income before digits") << "+++" << "1st";
    QTest::newRow("income before lower-case") << "+++" << "apple";
    QTest::newRow("digits before letters") << "9a" << "Apple";
    QTest::newRow("case ignored") << "apple" << "Banana";
    QTest::newRow("case ignored 2") << "Apple" << "banana";
    QTest::newRow("prefix first") << "Food" << "Foods";
    QTest::newRow("prefix first, other case") << "food" << "FOODS";
    QTest::newRow("blank before letter") << "Food stuff" << "Foods";
    QTest::newRow("empty first") << "" << "+++";
    QTest::newRow("empty before blank") << "" << " ";
    QTest::newRow("month keys") << "2024-01" << "2024-02";
    QTest::newRow("months by year") << "2023-12" << "2024-01";
    QTest::newRow("blank key before months") << " " << "2024-01";
    QTest::newRow("UNK after other letters") << "Gas" << "UNK";
    QTest::newRow("punctuation before digits") << "#1" << "10";
}

void TestCategories::compareNames()
{
    QFETCH(QString, lower);
    QFETCH(QString, higher);
    QVERIFY(CompareCategoryNames(lower, higher) < 0);
    QVERIFY(CompareCategoryNames(higher, lower) > 0);
    QCOMPARE(CompareCategoryNames(lower, lower.toUpper()), 0);
}

void TestCategories::sortTable()
{
    TCategoryTable t;
    for (const char *name : {"UNK", "gas", "+++", "Food", "Foods", "auto", "10 Misc", "Food stuff"})
        t.Add(QString::fromLatin1(name), 1);
    // Sorting moves the rows, so indexes that Add returned before this call no longer hold.
    t.Sort();
    QStringList names;
    for (int i = 0; i < t.Count(); ++i)
        names.append(t.At(i).name);
    QCOMPARE(names, (QStringList{"+++", "10 Misc", "auto", "Food", "Food stuff", "Foods", "gas", "UNK"}));
    // Lookups still work after sorting.
    QCOMPARE(t.IndexOf(u"GAS"), 6);
    // Gas was added second, so a lookup still using the old order would answer 1, and one that
    // missed it would append a ninth row.
    QCOMPARE(t.Add("Gas", 1), 6);
    QCOMPARE(t.At(6).total, TAmount(2));
}

void TestCategories::manyCategoriesStayFast()
{
    const int n = 1000000;
    QStringList names, lowerNames;
    names.reserve(n);
    // 7919 shares no factor with a million, so the remainders take each value from 0 to 999,999
    // once, in scattered order. The product reaches about 7.9 billion, too much for 32 bits, hence
    // qint64.
    for (int i = 0; i < n; ++i)
        names.append(QStringLiteral("Cat%1").arg((qint64(i) * 7919) % n));   // every number once
    for (const QString &name : names)
        lowerNames.append(name.toLower());
    QElapsedTimer timer;
    timer.start();
    TCategoryTable t;
    for (const QString &name : names)
        t.Add(name, 1);
    // This pass must add no rows: each name finds its category in the other letter case, which
    // gives the totals of 2 and the lower-case names checked below.
    for (const QString &name : lowerNames)
        t.Add(name, 1);
    const qint64 adding = timer.restart();
    t.Sort();
    const qint64 sorting = timer.elapsed();
    qInfo("a million categories: added twice in %lld ms, sorted in %lld ms", adding, sorting);
    QCOMPARE(t.Count(), n);
    QCOMPARE(t.At(0).name, QString("cat0"));
    QCOMPARE(t.At(0).total, TAmount(2));
    QCOMPARE(t.At(1).name, QString("cat1"));
    QCOMPARE(t.At(2).name, QString("cat10"));
    QCOMPARE(t.IndexOf(u"CAT10"), 2);
    SPEED_GUARD(adding + sorting < 30000, "anything quadratic would take hours");
}

void TestCategories::equalsInNameIsRefused()
{
    const TRegisterTable table = MakeRegister({Payment("2024-02-03", "Food=45", "45.00", "Fuel stop")});
    CheckCategoryName("Food", table, 1);   // fine
    try {
        CheckCategoryName("Food=45", table, 1);
        // Reached if the call returns normally. A refusal goes to the handler, which wants the
        // quoted name and the entry's date and text in the message, so that the user can find the
        // entry.
        QFAIL("no error");
    } catch (const EConvertError &e) {
        QVERIFY2(e.message().contains("\"Food=45\""), qPrintable(e.message()));
        QVERIFY(e.message().contains("2024-02-03 Fuel stop"));
    }
}

// The key is the first seven characters, without a check that they form a date, so shorter texts
// come back whole.
void TestCategories::monthKey_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("key");
    QTest::newRow("date") << "2024-03-17" << "2024-03";
    QTest::newRow("short") << "2024" << "2024";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blank") << " " << " ";
}

void TestCategories::monthKey()
{
    QFETCH(QString, date);
    QFETCH(QString, key);
    QCOMPARE(MonthKey(date), key);
}

void TestCategories::reportPath_data()
{
    QTest::addColumn<QString>("registerPath");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("path");
    QTest::newRow("summary") << "Money/Home.lb" << " Category Summary.txt" << "Money/Home Category Summary.txt";
    QTest::newRow("text") << "Money/Home.lb" << ".txt" << "Money/Home.txt";
    QTest::newRow("no extension") << "/data/Home" << ".txt" << "/data/Home.txt";
    // A dot counts as the start of an extension in the file name alone; cutting at the last dot of
    // the path would give /data.txt.
    QTest::newRow("dot in folder") << "/data.old/Home" << ".txt" << "/data.old/Home.txt";
    QTest::newRow("no register") << "" << " Category Detail.txt" << " Category Detail.txt";
}

void TestCategories::reportPath()
{
    QFETCH(QString, registerPath);
    QFETCH(QString, suffix);
    QFETCH(QString, path);
    QCOMPARE(ReportPath(registerPath, suffix), path);
}

void TestCategories::saveReportLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.txt");
    TReportLines lines;
    lines.Add(u"a");
    lines.Add(QStringView());
    lines.Text() += QStringLiteral("b");
    lines.Text() += QString::fromUtf8("\u00e9");
    lines.EndLine();
    QCOMPARE(lines.ToList(), (QStringList{"a", "", QString::fromUtf8("b\u00e9")}));
    SaveReportLines(lines, path);
    QCOMPARE(ReadBytes(path), QByteArray("a\r\n\r\nb\xe9\r\n"));   // Windows-1252, CR LF after every line
    // A character outside the code page: UTF-8 with a mark, nothing lost.
    SaveReportLines(QStringList{QString::fromUtf8("\u20ac1 \u0141")}, path);
    // The euro sign exists in Windows-1252; the letter U+0141 is what calls for UTF-8. The bytes
    // also show that the earlier content of the file is replaced. The literal is broken before the
    // 1 because the hex escape would otherwise take in that digit.
    QCOMPARE(ReadBytes(path), QByteArray("\xef\xbb\xbf\xe2\x82\xac" "1 \xc5\x81\r\n"));
    // A file that cannot be written is an error.
    QVERIFY_THROWS_EXCEPTION(EFileError, SaveReportLines(lines, dir.filePath("missing/r.txt")));
}

void TestCategories::openWithDefaultApp()
{
    FakeShell shell;
    OpenWithDefaultApp("/tmp/Home.txt", nullptr);
    QCOMPARE(shell.openedFiles, QStringList{"/tmp/Home.txt"});
}

QTEST_GUILESS_MAIN(TestCategories)
#include "tst_categories.moc"
