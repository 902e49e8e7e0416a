// SPDX-License-Identifier: GPL-3.0-or-later
// The category summary, the category detail and the register-as-text reports.
#include "reports/Reports.h"
#include "reports/Categories.h"
#include "ReportTables.h"
#include "TestSupport.h"
#include "support/AppError.h"
#include "support/TextEncoding.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

class TestReports : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Category summary
    void summaryWorkedExample();
    void summaryIncomeBookedAsIncome();
    void reportNobodyCanShow();
    void summaryIncomeOnlyFirstMonth();
    void summaryOnlyIncomeInSingleMonth();
    void summaryLetterCaseAndOddMonths();
    void summaryEmptyRegister();
    void summaryWideAmountsAreNeverCut();
    void incomeLeadsEveryList();

    // Category detail
    void detailWorkedExamples_data();
    void detailWorkedExamples();
    void detailEntryLines();
    void detailSortByName();
    void detailSortByNameCharacterCodes_data();
    void detailSortByNameCharacterCodes();
    void detailWideAmountsAreNeverCut();
    void detailCommand_data();
    void detailCommand();
    void detailMultiCategoryError();
    void detailSameInAnyNumberOfParts_data();
    void detailSameInAnyNumberOfParts();
    void summarySameInAnyNumberOfParts_data();
    void summarySameInAnyNumberOfParts();

    // Both category reports
    void equalsInCategoryNameWritesNoFile_data();
    void equalsInCategoryNameWritesNoFile();
    void unwritableReportThrows();
    void noCurrentFile();

    // Register as text
    void textWorkedExample();
    void textFixedWidth();
    void textHugeStoredWidth();
    void textWidthsRoundHalfToEven();
    void textDescriptionWidthZeroOrNegative_data();
    void textDescriptionWidthZeroOrNegative();
    void textDateRange_data();
    void textDateRange();
    void textStackingAndLongCells();
    void textFileExists();
    void textCutKeepsSurrogatePairsWhole_data();
    void textCutKeepsSurrogatePairsWhole();

    void millionEntries();

private:
    QString path(const QString &name) const { return FDir->filePath(name); }
    // The reports take their folder and base name from this path: "Home.lb" leads to "Home
    // Category Summary.txt" and "Home.txt". The register file itself is not created; the tests
    // that list the directory expect to find reports alone.
    QString registerPath() const { return path(QStringLiteral("Home.lb")); }
    // The lines of a report file; every line must end with CR LF.
    QStringList fileLines(const QString &file) const;

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<FakePrompts> FPrompts;
    std::unique_ptr<FakeShell> FShell;
    FakeClock FClock;
};

namespace {

// Screen widths of the eight register columns, in the order Date, Check #, Cat, Description, the
// mark, Payment, Deposit, Balance. They add up to 673, the total passed with them to the text
// report, so change both together.
const QVector<int> kScreenWidths{70, 60, 45, 300, 18, 60, 60, 60};

// Income is 1,500.00; Food is 50.00 + 20.00, Gas gets the remaining 25.00 of the split payment,
// and the payment with a blank category is counted as UNK. Other tests replace entries 0 and 4 or
// change the date of entry 1 by index, so the order must stay as it is.
QList<QStringList> SummaryEntries()
{
    return {Deposit("2024-01-01", " ", "1,000.00"), Payment("2024-01-05", "Food", "50.00"),
            Payment("2024-02-03", "Food=20;Gas", "45.00"), Payment("2024-02-10", " ", "12.50"),
            Deposit("2024-02-15", " ", "500.00")};
}

// The summary entries with descriptions, plus one more Food payment, so Food comes to 50.00 +
// 20.00 + 8.75 = 78.75. The split payment has to show up under both Food and Gas.
QList<QStringList> DetailEntries()
{
    return {Deposit("2024-01-01", " ", "1,000.00", "Opening balance"),
            Payment("2024-01-05", "Food", "50.00", "Market"),
            Payment("2024-02-03", "Food=20;Gas", "45.00", "Fuel stop"),
            Payment("2024-02-10", " ", "12.50", "Parking"),
            Deposit("2024-02-15", " ", "500.00", "Paycheck"),
            Payment("2024-02-20", "Food", "8.75", "Bakery")};
}

// The balances are written out by hand and run 1,000.00, 950.00, 905.00, 896.25. The last
// description, with 35 characters, is the longest one and sets the width of the Description column
// when columns are fitted to their text.
QList<QStringList> TextEntries()
{
    return {Entry("2024-01-01", " ", " ", "Opening balance", " ", " ", "1,000.00", "1,000.00"),
            Entry("2024-01-05", "101", "Food", "Market", "*", "50.00", " ", "950.00"),
            Entry("2024-02-03", "102", "Food=20;Gas", "Fuel stop", " ", "45.00", " ", "905.00"),
            Entry("2024-02-20", "103", "Food", "Bakery on the corner of Main Street", " ", "8.75", " ",
                  "896.25")};
}

// Returns raw bytes, so a comparison with a fixture also covers line endings and trailing blanks,
// which a comparison by lines could miss.
QByteArray FixtureBytes(const QString &name) { return ReadBytes(Fixture(QStringLiteral("reports/") + name)); }

} // namespace

// Qt Test calls this before each test function and each data row. If the directory cannot be made,
// QVERIFY fails here and the test function is not run.
void TestReports::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FPrompts = std::make_unique<FakePrompts>();
    FShell = std::make_unique<FakeShell>();
}

// The directory goes last, and its removal deletes the reports the test wrote.
void TestReports::cleanup()
{
    FShell.reset();
    FPrompts.reset();
    FDir.reset();
}

// Reads one byte as one character, which suits reports without a byte-order mark. A file that is
// empty or lacks the final CR LF gives an empty list and a warning, so the caller's comparison
// with expected lines fails.
QStringList TestReports::fileLines(const QString &file) const
{
    const QByteArray bytes = ReadBytes(file);
    if (!bytes.endsWith("\r\n")) {
        qWarning("report does not end with CR LF");
        return {};
    }
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    // Splitting "a\r\nb\r\n" gives "a", "b" and an empty text after the last separator; only that
    // last item is dropped, so a real blank line at the end of a report is kept.
    lines.removeLast();
    return lines;
}

// --- Category summary ---------------------------------------------------------

void TestReports::summaryWorkedExample()
{
    const TRegisterTable table = MakeRegister(SummaryEntries());
    const TSettings settings = ReportSettings(registerPath());
    const QString written = CategorySummaryReport(table, settings, this);
    const QString expected = path("Home Category Summary.txt");
    QCOMPARE(written, expected);
    QCOMPARE(ReadBytes(expected), FixtureBytes("summary_example.txt"));
    // The report is opened exactly once, under the same path that the function returned.
    QCOMPARE(FShell->openedFiles, QStringList{expected});
    QCOMPARE(FPrompts->count(), 0);
}

// A report the desktop cannot show is still written, and the message says
// where it is.
// A deposit whose category is "+++" is income, as one without a category:
// both registers give the same summary.
void TestReports::summaryIncomeBookedAsIncome()
{
    const TSettings settings = ReportSettings(registerPath());
    const QList<QStringList> plain = SummaryEntries();
    QList<QStringList> booked = plain;
    booked[0] = Deposit("2024-01-01", "+++", "1,000.00");
    // The leading blank is deliberate: " +++" must count as income just as "+++" does.
    booked[4] = Deposit("2024-02-15", " +++", "500.00");
    CategorySummaryReport(MakeRegister(plain), settings, this);
    // Both runs write to the same file name, so the first result has to be read before the second
    // report replaces it.
    const QByteArray expected = ReadBytes(path("Home Category Summary.txt"));
    CategorySummaryReport(MakeRegister(booked), settings, this);
    QCOMPARE(ReadBytes(path("Home Category Summary.txt")), expected);
}

void TestReports::reportNobodyCanShow()
{
    const TRegisterTable table = MakeRegister(SummaryEntries());
    const TSettings settings = ReportSettings(registerPath());
    // Makes the fake shell refuse to open files. The report must still match the fixture byte for
    // byte, and the refusal must lead to a single information message, not to an exception.
    FShell->opens = false;
    const QString written = CategorySummaryReport(table, settings, this);
    QCOMPARE(ReadBytes(written), FixtureBytes("summary_example.txt"));
    QCOMPARE(FPrompts->count(), 1);
    QCOMPARE(FPrompts->last().type, TMsgDlgType::mtInformation);
    QCOMPARE(FPrompts->last().caption, QStringLiteral("Report Written"));
    QVERIFY(FPrompts->last().text.contains(written));
}

void TestReports::summaryIncomeOnlyFirstMonth()
{
    QList<QStringList> entries = SummaryEntries();
    // With Food moved out of January, that month has no expense at all. The month still counts for
    // income, 1,500.00 / 2 = 750.00, but not for the expense categories, so Food is 70.00 / 1.
    entries[1][0] = "2024-02-05";   // January now holds only income
    const TRegisterTable table = MakeRegister(entries);
    const QString file = CategorySummaryReport(table, ReportSettings(registerPath()), nullptr);
    const QStringList lines = fileLines(file);
    // The gap inside the heading depends on the column widths. If these change, indexOf gives -1
    // and the check below stops the test before the line positions are used.
    const int totals = int(lines.indexOf("Totals:              Average:"));
    QVERIFY(totals > 0);
    // January lists no Food, Gas or UNK line with 0.00: a month shows its own categories only. The
    // average in the last line is the sum of the averages above it, 750.00 - 70.00 - 25.00 - 12.50
    // = 642.50, and not 1,392.50 / 2.
    QCOMPARE(lines.mid(0, 4), (QStringList{"2024-01", "  +++    1,000.00", "  ===    1,000.00", ""}));
    // Food, Gas and UNK averaged over one month, income over two.
    QCOMPARE(lines.mid(totals + 1), (QStringList{"  +++    1,500.00      750.00",
                                                 "  Food      70.00       70.00",
                                                 "  Gas       25.00       25.00",
                                                 "  UNK       12.50       12.50",
                                                 "  ===    1,392.50      642.50"}));
}

void TestReports::summaryOnlyIncomeInSingleMonth()
{
    const TRegisterTable table =
        MakeRegister({Deposit("2024-03-01", " ", "100.00"), Deposit("2024-03-02", " ", "0.05")});
    // The name column is as wide as the longest name, here three characters. Two blanks, the name,
    // one blank and an amount column of ten make 16 characters, and the average column adds
    // twelve, so the heading line is 28 long, one less than with "Food".
    const QString file = CategorySummaryReport(table, ReportSettings(registerPath()), nullptr);
    // The totals section shows "+++" alone.
    QCOMPARE(fileLines(file), (QStringList{"2024-03", "  +++     100.05", "  ===     100.05", "",
                                           "Totals:             Average:",
                                           "  +++     100.05      100.05",
                                           "  ===     100.05      100.05"}));
}

void TestReports::summaryLetterCaseAndOddMonths()
{
    // The entries fall into four months: " ", "2024", "2024-01" and "2024-02", sorted as text.
    // Each month begins with an income line, even at 0.00. The deposit with a named category is no
    // income: February's Food is 1.00 - 2.50 = -1.50, which makes that month's result positive.
    const TRegisterTable table = MakeRegister({
        Payment("2024-01-05", "food", "10.00"),
        Payment("2024-01-06", "Food", "5.00"),      // January shows "Food"
        Deposit("2024-02-01", "Food", "2.50"),      // a refund lowers the total
        Payment("2024-02-02", "FOOD", "1.00"),      // the latest month names the total
        Payment(" ", "Misc", "3.00"),               // a blank date: listed first
        Payment("2024", "Misc", "4.00"),            // a short date is its own month
    });
    const QString file = CategorySummaryReport(table, ReportSettings(registerPath()), nullptr);
    // The averages divide by all four months: Food is 13.50 / 4 = 3.375 and Misc is 7.00 / 4 =
    // 1.75. Their exact sum 5.125 prints as 5.12 and 3.375 prints as 3.38, both rounded to the
    // even cent. Adding the printed averages would give 5.13 instead.
    QCOMPARE(fileLines(file), (QStringList{
        " ",          "  +++        0.00", "  Misc       3.00", "  ===       -3.00", "",
        "2024",       "  +++        0.00", "  Misc       4.00", "  ===       -4.00", "",
        "2024-01",    "  +++        0.00", "  Food      15.00", "  ===      -15.00", "",
        "2024-02",    "  +++        0.00", "  FOOD      -1.50", "  ===        1.50", "",
        "Totals:              Average:",
        "  +++        0.00        0.00",
        "  FOOD      13.50        3.38",
        "  Misc       7.00        1.75",
        "  ===      -20.50       -5.12"}));   // the sum of the exact averages
}

void TestReports::summaryEmptyRegister()
{
    // The empty register: one row of empty cells, a deposit whose blank cell reads as -1.00.
    const TRegisterTable table;
    const QString file = CategorySummaryReport(table, ReportSettings(registerPath()), nullptr);
    // The empty Date cell gives a month with an empty name, so the file begins with a blank line.
    // With one month in the register, totals and averages are equal.
    QCOMPARE(fileLines(file), (QStringList{"", "  +++      -1.00", "  ===      -1.00", "",
                                           "Totals:             Average:",
                                           "  +++      -1.00       -1.00",
                                           "  ===      -1.00       -1.00"}));
}

void TestReports::summaryWideAmountsAreNeverCut()
{
    // The grand total, 100.00 - 1,234,567.89 - 20,000,000.00, is longer than any single amount, so
    // the column width cannot be taken from the entries alone. Gas occurs only in February but is
    // averaged over both months. Food's average of 617,283.945 ends in half a cent and goes to the
    // even cent, 617,283.94.
    const TRegisterTable table = MakeRegister({
        Deposit("2024-01-01", " ", "100.00"),
        Payment("2024-01-05", "Food", "1,234,567.89"),
        Payment("2024-02-05", "Gas", "20,000,000.00"),
    });
    const QString file = CategorySummaryReport(table, ReportSettings(registerPath()), nullptr);
    // The total column is as wide as "-21,234,467.89" (14 characters), the
    // average column two wider; the headings move with them.
    QCOMPARE(fileLines(file), (QStringList{
        "2024-01",
        "  +++          100.00",
        "  Food   1,234,567.89",
        "  ===   -1,234,467.89",
        "",
        "2024-02",
        "  +++            0.00",
        "  Gas   20,000,000.00",
        "  ===  -20,000,000.00",
        "",
        "Totals:                      Average:",
        "  +++          100.00           50.00",
        "  Food   1,234,567.89      617,283.94",
        "  Gas   20,000,000.00   10,000,000.00",
        "  ===  -21,234,467.89  -10,617,233.94"}));
}

void TestReports::incomeLeadsEveryList()
{
    // Names that begin with a character below "+" and the empty name (the
    // last item of "Gas;") still come after "+++", in each month, in the
    // totals and in the detail report.
    const TRegisterTable table = MakeRegister({
        Deposit("2024-01-01", " ", "100.00"),
        Payment("2024-01-02", "!Tip", "5.00"),
        Payment("2024-01-03", "(Misc)", "3.00"),
        Payment("2024-01-04", "Gas;", "10.00"),
        Payment("2024-02-01", "$Cash", "20.00"),
        Payment("2024-02-02", "*Tax", "1.00"),
    });
    // "Gas;" with 10.00 is split into "Gas", which has no amount of its own and gets 0.01, and the
    // empty last name, which takes the remaining 9.99. The halves of these, 4.995 and 0.005, print
    // as 5.00 and 0.00, again rounded to the even cent.
    const QString file = CategorySummaryReport(table, ReportSettings(registerPath()), nullptr);
    QCOMPARE(fileLines(file), (QStringList{
        "2024-01", "  +++        100.00", "               9.99", "  !Tip         5.00", "  (Misc)       3.00",
        "  Gas          0.01", "  ===         82.00", "",
        "2024-02", "  +++          0.00", "  $Cash       20.00", "  *Tax         1.00", "  ===        -21.00", "",
        "Totals:                Average:",
        "  +++        100.00       50.00",
        "               9.99        5.00",
        "  !Tip         5.00        2.50",
        "  $Cash       20.00       10.00",
        "  (Misc)       3.00        1.50",
        "  *Tax         1.00        0.50",
        "  Gas          0.01        0.00",
        "  ===         61.00       30.50"}));

    // In the detail report "Food;Gas" gives the empty name ("Gas;" would lack its remainder).
    const TRegisterTable detail = MakeRegister({
        Deposit("2024-01-01", " ", "100.00"),
        Payment("2024-01-02", "!Tip", "5.00"),
        Payment("2024-01-03", "(Misc)", "3.00"),
        Payment("2024-01-04", "Food;Gas", "10.00"),
        Payment("2024-02-01", "$Cash", "20.00"),
        Payment("2024-02-02", "*Tax", "1.00"),
    });
    QVERIFY(CategoryDetailReport(detail, ReportSettings(registerPath()), false, false, nullptr));
    QStringList headings;
    // A heading has " = " between its name and its sum, while the entry lines of this register do
    // not, so the filter leaves just the order of the categories to compare.
    for (const QString &line : fileLines(path("Home Category Detail.txt")))
        if (line.contains(QLatin1String(" = ")))
            headings.append(line);
    QCOMPARE(headings, (QStringList{"+++ = 100.00", " = 0.01", "!Tip = 5.00", "$Cash = 20.00", "(Misc) = 3.00",
                                    "*Tax = 1.00", "Gas = 9.99"}));
}

// --- Category detail ------------------------------------------------------------

void TestReports::detailWorkedExamples_data()
{
    // Each flag is set once on its own. Only byMonth changes the file name; byName changes the
    // order of the lines within a category, so it needs its own fixture to be seen.
    QTest::addColumn<bool>("byMonth");
    QTest::addColumn<bool>("byName");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("fixture");
    QTest::newRow("by month") << true << false << "Home Category Detail by Month.txt" << "detail_by_month.txt";
    QTest::newRow("by name") << false << true << "Home Category Detail.txt" << "detail_by_name.txt";
}

void TestReports::detailWorkedExamples()
{
    QFETCH(bool, byMonth);
    QFETCH(bool, byName);
    QFETCH(QString, fileName);
    QFETCH(QString, fixture);
    const TRegisterTable table = MakeRegister(DetailEntries());
    QVERIFY(CategoryDetailReport(table, ReportSettings(registerPath()), byMonth, byName, this));
    QCOMPARE(ReadBytes(path(fileName)), FixtureBytes(fixture));
    QCOMPARE(FShell->openedFiles, QStringList{path(fileName)});
}

void TestReports::detailEntryLines()
{
    // "Home Repair" alone stays one category, because there is no ";" to make the cell a list;
    // inside a list the blank separates items too. For the split payment that leaves 30.00 - 10.00
    // - 0.01 = 19.99 for the last item, "Repair". The refund counts against Food: 40.00 - 25.00 +
    // 10.00 = 25.00.
    const TRegisterTable table = MakeRegister({
        Payment("2024-03-01", "Food", "40.00", "Market"),
        Deposit("2024-03-02", "Food", "25.00", "Returned"),          // a refund
        Payment("2024-03-03", "Food=10;Home Repair", "30.00", "Split"),
        Payment("2024-03-04", "Home Repair", "1,234,567.89", "Roof"),  // one category with a blank
        Payment("1999-01-01", "Old", "1.00", " two  blanks "),
    });
    QVERIFY(CategoryDetailReport(table, ReportSettings(registerPath()), false, false, nullptr));
    // "Food=10;Home Repair" has three items: the blank splits "Home Repair",
    // and in detail mode "Home" has an empty name. The 12-character amount
    // widens the column for every line. "+++" leads, even before the empty name.
    QCOMPARE(fileLines(path("Home Category Detail.txt")), (QStringList{
        "+++ = 0.00",
        "",
        " = 0.01",
        "        0.01  2024-03-03  Split",
        "",
        "Food = 25.00",
        "       40.00  2024-03-01  Market",
        "      -25.00  2024-03-02  Returned",
        "       10.00  2024-03-03  Split",
        "",
        "Home Repair = 1,234,567.89",
        "1,234,567.89  2024-03-04  Roof",
        "",
        "Old = 1.00",
        "        1.00  1999-01-01   two  blanks ",
        "",
        "Repair = 19.99",
        "       19.99  2024-03-03  Split",
        ""}));
}

void TestReports::detailSortByName()
{
    // The sort key is the rest of the entry line from a fixed position: ten characters of amount,
    // two blanks, a ten-character date and two blanks, so it starts after 24 characters. An
    // eight-character date moves the description two places left and the key loses "Ba"; an
    // eleven-character date adds a blank in front.
    const TRegisterTable table = MakeRegister({
        Payment("2024-03-01", "Food", "1.00", "apple"),
        Payment("2024-03-02", "Food", "2.00", "Zebra"),
        Payment("2024-03-03", "Food", "3.00", "apple"),
        Payment("2024-3-4", "Food", "4.00", "Bakery"),     // a short date: the key is "kery"
        Payment("2024-03-05", "Food", "5.00", "Zebra"),
        Payment("2024-03-006", "Food", "6.00", "zoo"),     // a long date: the key is " zoo"
    });
    QVERIFY(CategoryDetailReport(table, ReportSettings(registerPath()), false, true, nullptr));
    // Keys compare by character code, so the blank comes first, capitals come before small
    // letters, and "kery" follows "apple". Entries with equal keys keep their register order: 2.00
    // before 5.00 for "Zebra", 1.00 before 3.00 for "apple".
    QCOMPARE(fileLines(path("Home Category Detail.txt")), (QStringList{
        "+++ = 0.00", "",
        "Food = 21.00",
        "      6.00  2024-03-006  zoo",
        "      2.00  2024-03-02  Zebra",
        "      5.00  2024-03-05  Zebra",
        "      1.00  2024-03-01  apple",
        "      3.00  2024-03-03  apple",
        "      4.00  2024-3-4  Bakery",
        ""}));
}

void TestReports::detailSortByNameCharacterCodes_data()
{
    // Descriptions above 127 sort by their character codes, after every
    // ASCII letter, and keys alike in their first eight characters by the
    // rest; with one cell outside Windows-1252 in the category, and without.
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("one byte a character") << QStringList();
    QTest::newRow("with a wide cell") << QStringList{QStringLiteral("\u03a9mega"), QStringLiteral("\U0001F600 fun")};
}

void TestReports::detailSortByNameCharacterCodes()
{
    QFETCH(QStringList, extra);
    QStringList descriptions{QStringLiteral("\u00e9clair"), QStringLiteral("zoo"), QStringLiteral("Zebra"),
                             QStringLiteral("apple pie b"), QStringLiteral("apple pie a"), QStringLiteral("apple"),
                             QStringLiteral("\u00ff"), QStringLiteral("Apple")};
    descriptions += extra;
    QList<QStringList> entries;
    for (const QString &d : descriptions)
        entries.append(Payment("2024-03-01", "Food", "1.00", d));
    const TRegisterTable table = MakeRegister(entries);
    QVERIFY(CategoryDetailReport(table, ReportSettings(registerPath()), false, true, nullptr));
    QStringList expected{QStringLiteral("Apple"), QStringLiteral("Zebra"), QStringLiteral("apple"),
                         QStringLiteral("apple pie a"), QStringLiteral("apple pie b"), QStringLiteral("zoo"),
                         QStringLiteral("\u00e9clair"), QStringLiteral("\u00ff")};
    expected += extra;
    QStringList lines = DecodeText(ReadBytes(path("Home Category Detail.txt")))
                            .split(QStringLiteral("\r\n"))
                            .mid(3, expected.size());
    for (QString &l : lines)
        l = l.mid(24);   // after the amount and the date
    QCOMPARE(lines, expected);
}

void TestReports::detailWideAmountsAreNeverCut()
{
    // The comma makes "100,000.00" unreadable as the amount of a list item, so Rent falls back to
    // 0.01 and Gas takes 5.00 - 0.01 = 4.99. Food adds up to 1,234,567.89 + 9.00 = 1,234,576.89.
    const TRegisterTable table = MakeRegister({
        Payment("2024-01-05", "Food", "9.00", "b"),
        Payment("2024-01-06", "Food", "1,234,567.89", "a"),
        Payment("2024-01-07", "Rent=100,000.00;Gas", "5.00", "c"),   // unreadable part: 0.01
    });
    QVERIFY(CategoryDetailReport(table, ReportSettings(registerPath()), true, true, nullptr));
    // The amount column is 12 wide for every line; the name key still starts at the description.
    QCOMPARE(fileLines(path("Home Category Detail by Month.txt")), (QStringList{
        "2024-01 +++ = 0.00", "",
        "2024-01 Food = 1,234,576.89",
        "1,234,567.89  2024-01-06  a",
        "        9.00  2024-01-05  b",
        "",
        "2024-01 Gas = 4.99",
        "        4.99  2024-01-07  c",
        "",
        "2024-01 Rent = 0.01",
        "        0.01  2024-01-07  c",
        ""}));
}

void TestReports::detailCommand_data()
{
    QTest::addColumn<QList<TModalResult>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("fileName");   // empty: no report
    using R = TModalResult;
    // The answers are given in the order of the questions, first the grouping and then the
    // sorting. Cancelling the first question must keep the second from being asked, hence the
    // count of 1.
    QTest::newRow("cancel first") << QList<R>{R::mrCancel} << 1 << "";
    QTest::newRow("cancel second") << QList<R>{R::mrYes, R::mrCancel} << 2 << "";
    QTest::newRow("by month") << QList<R>{R::mrYes, R::mrNo} << 2 << "Home Category Detail by Month.txt";
    QTest::newRow("whole register") << QList<R>{R::mrNo, R::mrNo} << 2 << "Home Category Detail.txt";
}

void TestReports::detailCommand()
{
    QFETCH(QList<TModalResult>, answers);
    QFETCH(int, questions);
    QFETCH(QString, fileName);
    // The fake prompts reply from this queue while the command runs, so all answers must be in
    // place before the call.
    for (const TModalResult r : answers)
        FPrompts->answer(r);
    const TRegisterTable table = MakeRegister(DetailEntries());
    const bool ran = RunCategoryDetailCommand(table, ReportSettings(registerPath()), this);
    // The command returns true exactly in the rows that name a report file.
    QCOMPARE(ran, !fileName.isEmpty());
    QCOMPARE(FPrompts->count(), questions);
    const QStringList texts{"Group expenses by month?", "Sort entries by name?"};
    // Only the questions that were asked are checked, so the row cancelled at the first question
    // does not read past the end of the messages.
    for (int i = 0; i < questions; ++i) {
        const FakePrompts::Message &m = FPrompts->messages.at(i);
        QCOMPARE(m.text, texts.at(i));
        QCOMPARE(m.caption, QString("Category Detail Report"));
        QCOMPARE(m.buttons, TMsgDlgButtons(mbYes | mbNo | mbCancel));
        QCOMPARE(m.owner, this);
    }
    // Hidden files are listed as well, so a leftover with a name that begins with a dot would be
    // noticed too.
    const QStringList files = QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden);
    if (fileName.isEmpty()) {
        QVERIFY(files.isEmpty());
        QVERIFY(FShell->openedFiles.isEmpty());
    } else {
        QCOMPARE(files, QStringList{fileName});
        QCOMPARE(FShell->openedFiles, QStringList{path(fileName)});
    }
}

void TestReports::detailMultiCategoryError()
{
    const QString old = path("Home Category Detail.txt");
    // An older report is already in place, to show that a run that stops on a bad entry leaves the
    // previous file as it was.
    WriteBytes(old, "old\r\n");
    const TRegisterTable table = MakeRegister({
        Payment("2024-01-05", "Food", "9.00", "fine"),
        Payment("2024-01-06", " Food=10; ", "20.00", "Lunch out"),
        Payment("2024-01-07", "A=1;B=2", "5.00", "second fault"),
    });
    // This fault is reported by a warning and a false result, not by an exception. The first bad
    // entry ends the run, so "second fault" must not lead to a second message.
    QVERIFY(!CategoryDetailReport(table, ReportSettings(registerPath()), false, false, this));
    QCOMPARE(FPrompts->count(), 1);
    const FakePrompts::Message &m = FPrompts->last();
    QCOMPARE(m.caption, QString("Multi-Category Error"));
    QCOMPARE(m.type, TMsgDlgType::mtWarning);
    // The text joins date, description and category with single blanks and keeps the category cell
    // as stored. The double blank before "Food" is the separator followed by the cell's own
    // leading blank.
    QCOMPARE(m.text, QString("Missing remainder category on the following entry:\r\n"
                             "2024-01-06 Lunch out  Food=10; "));
    QCOMPARE(ReadBytes(old), QByteArray("old\r\n"));
    QVERIFY(!QFileInfo::exists(path("Home Category Detail by Month.txt")));
    QVERIFY(FShell->openedFiles.isEmpty());
}

// --- Both category reports ----------------------------------------------------------

void TestReports::equalsInCategoryNameWritesNoFile_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("cat");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("summary, item beginning with =") << "summary" << "=20;Food" << "Home Category Summary.txt";
    QTest::newRow("summary, Food = 20;Gas") << "summary" << "Food = 20;Gas" << "Home Category Summary.txt";
    // Without a ";" the cell is not a list, so "=45" is not read as an amount and the whole text
    // "Food=45" would become the category name.
    QTest::newRow("detail, no ;") << "detail" << "Food=45" << "Home Category Detail.txt";
    QTest::newRow("detail by month, no ;") << "month" << "Food=45" << "Home Category Detail by Month.txt";
}

void TestReports::equalsInCategoryNameWritesNoFile()
{
    QFETCH(QString, report);
    QFETCH(QString, cat);
    QFETCH(QString, fileName);
    const QString file = path(fileName);
    WriteBytes(file, "old\r\n");
    QList<QStringList> entries = DetailEntries();
    // Two faulty entries follow the good ones. The error must name this first one; if the later
    // entry were dealt with first, the detail report would show its warning and the prompt count
    // at the end would not be 0.
    entries.append(Payment("2024-03-01", cat, "45.00", "Groceries"));
    entries.append(Payment("2024-03-02", "A=1;B=2", "5.00", "a later multi-category fault"));
    const TRegisterTable table = MakeRegister(entries);
    const TSettings settings = ReportSettings(registerPath());
    try {
        if (report == "summary")
            CategorySummaryReport(table, settings, nullptr);
        else
            CategoryDetailReport(table, settings, report == "month", false, nullptr);
        // Reached only if the report returns normally; the expected way out of the try block is
        // the exception.
        QFAIL("the report did not stop");
    } catch (const EConvertError &e) {
        QVERIFY2(e.message().contains("2024-03-01 Groceries"), qPrintable(e.message()));
        QVERIFY(e.message().contains("\"=\""));
    }
    QCOMPARE(ReadBytes(file), QByteArray("old\r\n"));
    // The old file must be the only one in the directory, so a stopped report may not leave a
    // partly written file under another name either.
    QCOMPARE(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{fileName});
    QVERIFY(FShell->openedFiles.isEmpty());
    QCOMPARE(FPrompts->count(), 0);
}

void TestReports::unwritableReportThrows()
{
    const TRegisterTable table = MakeRegister(DetailEntries());
    // The folder in this path does not exist, so none of the three reports can create its file.
    // Each one has to pass the failure on as EFileError, and nothing may be opened afterwards.
    const TSettings settings = ReportSettings(path("no such folder/Home.lb"));
    QVERIFY_THROWS_EXCEPTION(EFileError, CategorySummaryReport(table, settings, nullptr));
    QVERIFY_THROWS_EXCEPTION(EFileError, CategoryDetailReport(table, settings, true, true, nullptr));
    QVERIFY_THROWS_EXCEPTION(EFileError, TextReport(table, settings, kScreenWidths, 673, nullptr));
    QVERIFY(FShell->openedFiles.isEmpty());
}

void TestReports::noCurrentFile()
{
    const QString previous = QDir::currentPath();
    // With no register path the report names have no folder and resolve against the current
    // directory, so this is pointed at the temporary one while the reports run.
    QVERIFY(QDir::setCurrent(FDir->path()));
    const TRegisterTable table = MakeRegister(TextEntries());
    const TSettings settings = ReportSettings(QString());
    QCOMPARE(settings.LastFile(), QString());
    CategorySummaryReport(table, settings, nullptr);
    QVERIFY(CategoryDetailReport(table, settings, false, false, nullptr));
    QVERIFY(TextReport(table, settings, kScreenWidths, 673, nullptr));
    QDir::setCurrent(previous);
    // The base name is empty too, which leaves just the endings: " Category Summary.txt" keeps its
    // leading blank, and the text report is simply ".txt".
    QCOMPARE(FShell->openedFiles,
             (QStringList{" Category Summary.txt", " Category Detail.txt", ".txt"}));
    // On Unix ".txt" counts as a hidden file, so without QDir::Hidden it would be missing from the
    // list.
    QStringList files = QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    QCOMPARE(files, (QStringList{" Category Detail.txt", " Category Summary.txt", ".txt"}));
    const QStringList text = fileLines(path(".txt"));
    // The first line, normally the register's path, is empty here; the second is the usual blank
    // line, and the column headings follow in the third.
    QCOMPARE(text.value(0), QString());
    QCOMPARE(text.value(1), QString());
    QVERIFY(text.value(2).startsWith("Date       Check #"));
}

// --- Register as text ----------------------------------------------------------------

void TestReports::textWorkedExample()
{
    const TRegisterTable table = MakeRegister(TextEntries());
    const TSettings settings = ReportSettings(registerPath());   // auto fit, stacking, no range
    // Each fitted column is one wider than its longest text: "Food=20" gives 8 because stacked
    // items are measured one by one, the 35-character description gives 36, and "1,000.00" gives
    // 9. The mark column is 1 wide. Headings count as well: "Payment" is longer than "50.00" and
    // gives 8.
    QCOMPARE(TextReportColumnWidths(table, settings, kScreenWidths, 673),
             (QVector<int>{11, 8, 8, 36, 1, 8, 9, 9}));
    QVERIFY(TextReport(table, settings, kScreenWidths, 673, this));
    QByteArray expected = FixtureBytes("text_example.txt");
    // The fixture holds a sample register path in its first line. It is replaced by this run's
    // temporary path before the bytes are compared.
    expected.replace("/data/Money/Home.lb", registerPath().toLocal8Bit());
    QCOMPARE(ReadBytes(path("Home.txt")), expected);
    QCOMPARE(FShell->openedFiles, QStringList{path("Home.txt")});
    QCOMPARE(FPrompts->count(), 0);
}

void TestReports::textFixedWidth()
{
    const TRegisterTable table = MakeRegister(TextEntries());
    TSettings settings = ReportSettings(registerPath());
    settings.SetTextWidth(80);
    // On screen: Check # and Cat 60 of 800 units, so 6 of 80 characters.
    const QVector<int> screen{70, 60, 60, 300, 18, 80, 80, 80};
    // Ten screen units make one character. Date is held at 11 and the mark at 1, and the amount
    // columns come to 8, 9 and 9. Description takes what is left: 80 - 11 - 6 - 6 - 1 - 8 - 9 - 9
    // = 30.
    QCOMPARE(TextReportColumnWidths(table, settings, screen, 800), (QVector<int>{11, 6, 6, 30, 1, 8, 9, 9}));
    QVERIFY(TextReport(table, settings, screen, 800, nullptr));
    const QStringList lines = fileLines(path("Home.txt"));
    // A text longer than its column is cut to the width less three and ends in dots: "Check #" in
    // 6 becomes "Che...", and the last description keeps 27 characters. In a stacked cell each
    // item is cut by itself, so "Gas" stays whole on its own line.
    QCOMPARE(lines, (QStringList{
        registerPath(), "",
        "Date       Che...Cat   Description                   * Payment  Deposit  Balance",
        "2024-01-01             Opening balance                         1,000.00 1,000.00",
        "2024-01-05 101   Food  Market                        *   50.00            950.00",
        "2024-02-03 102   Foo...Fuel stop                         45.00            905.00",
        "                 Gas",
        "2024-02-20 103   Food  Bakery on the corner of Mai...     8.75            896.25"}));
}

void TestReports::textHugeStoredWidth()
{
    // A stored width far beyond the dialog's range (the dialog is not shown
    // when the report is made from elsewhere) reads as the widest line the
    // dialog allows, instead of asking for gigabytes.
    const TRegisterTable table = MakeRegister(TextEntries());
    TSettings settings = ReportSettings(registerPath());
    // Put straight into the stored list, without going through SetTextWidth, so the limit has to
    // be applied when the value is read.
    settings.List().SetValue(QStringLiteral("TextWidth"), QStringLiteral("2000000000"));
    QCOMPARE(settings.TextWidth(), TSettings::kMaxTextWidth);
    QVERIFY(TextReport(table, settings, kScreenWidths, 673, nullptr));
    const QStringList lines = fileLines(path("Home.txt"));
    // Path, blank line, headings, four entries and one extra line for the stacked "Gas". The
    // heading line is measured below because its last heading is right-aligned and so reaches the
    // full width.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines.at(2).size(), TSettings::kMaxTextWidth);
}

void TestReports::textWidthsRoundHalfToEven()
{
    const TRegisterTable table = MakeRegister(TextEntries());
    TSettings settings = ReportSettings(registerPath());
    settings.SetTextWidth(80);
    // 65 and 75 of 800 give 6.5 and 7.5 characters: 6 and 8. Amount columns
    // narrower than their longest text plus one are widened.
    const QVector<int> w = TextReportColumnWidths(table, settings, {70, 65, 75, 300, 18, 10, 10, 10}, 800);
    // Rounding halves up would give 7 and 8 for the two columns and leave 27 for Description. The
    // amount columns ask for a single character each and are widened to 8, 9 and 9.
    QCOMPARE(w, (QVector<int>{11, 6, 8, 28, 1, 8, 9, 9}));   // Description: 30 + 80 - 82
    int sum = 0;
    for (const int x : w)
        sum += x;
    // Whatever the rounding and widening do, Description absorbs the difference, so the columns
    // still fill the requested line exactly.
    QCOMPARE(sum, 80);
}

void TestReports::textDescriptionWidthZeroOrNegative_data()
{
    // A line of 60 from 600 screen units: Check # gets a tenth of its screen
    // width, the Description column what the other columns leave.
    QTest::addColumn<int>("checkWidth");
    QTest::addColumn<int>("descWidth");
    QTest::addColumn<QStringList>("lines");
    // Ten units make one character, so Check # and Cat are 11 each. With Date 11, the mark 1 and
    // the amounts 8, 9 and 9 that is already 60, and Description gets 0. A Check # of 13 or 16
    // characters leaves -2 or -5 in the rows below.
    QTest::newRow("zero: the column vanishes") << 110 << 0 << QStringList{
        "Date       Check #    Cat        * Payment  Deposit  Balance",
        "2024-01-01                                 1,000.00 1,000.00",
        "2024-01-05 101        Food       *   50.00            950.00",
        "2024-02-03 102        Food=20        45.00            905.00",
        "                      Gas",
        "2024-02-20 103        Food            8.75            896.25"};
    QTest::newRow("minus two: dots only") << 130 << -2 << QStringList{
        "Date       Check #      Cat        ...* Payment  Deposit  Balance",
        "2024-01-01                         ...          1,000.00 1,000.00",
        "2024-01-05 101          Food       ...*   50.00            950.00",
        "2024-02-03 102          Food=20    ...    45.00            905.00",
        "                        Gas",
        "2024-02-20 103          Food       ...     8.75            896.25"};
    // A negative width prints dots filled up to its size without the sign: -5 gives three dots and
    // two blanks, while -2 is shorter than the dots and shows just these. The line then grows
    // beyond 60, here to 65 + 5 = 70 characters.
    QTest::newRow("minus five: dots and blanks") << 160 << -5 << QStringList{
        "Date       Check #         Cat        ...  * Payment  Deposit  Balance",
        "2024-01-01                            ...            1,000.00 1,000.00",
        "2024-01-05 101             Food       ...  *   50.00            950.00",
        "2024-02-03 102             Food=20    ...      45.00            905.00",
        "                           Gas",
        "2024-02-20 103             Food       ...       8.75            896.25"};
}

void TestReports::textDescriptionWidthZeroOrNegative()
{
    QFETCH(int, checkWidth);
    QFETCH(int, descWidth);
    QFETCH(QStringList, lines);
    const TRegisterTable table = MakeRegister(TextEntries());
    TSettings settings = ReportSettings(registerPath());
    settings.SetTextWidth(60);
    // The zeros are enough for the other columns, because Date, the mark and the amounts have
    // widths they do not fall below. Only Check # varies between the rows, and Description is
    // whatever remains.
    const QVector<int> screen{0, checkWidth, 110, 0, 0, 0, 0, 0};
    QCOMPARE(TextReportColumnWidths(table, settings, screen, 600)[colDesc], descWidth);
    QVERIFY(TextReport(table, settings, screen, 600, nullptr));
    QCOMPARE(fileLines(path("Home.txt")), QStringList({registerPath(), ""}) + lines);
}

void TestReports::textDateRange_data()
{
    QTest::addColumn<QString>("start");   // "" = open
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("rangeLine");  // "" = none
    QTest::addColumn<QStringList>("descriptions");
    // Dates are compared as text. The entry dated "abc" sorts above "9999-99-99" and is left out
    // even when both ends are open. The blank date sorts below all digits, so it appears only
    // while the start is open.
    QTest::newRow("open") << "" << "" << "" << QStringList{"a2023", "b0101", "c0203", "d0204", "blank"};
    QTest::newRow("start only") << "2024-01-01" << "" << "Date Range: 2024-01-01 to -"
                                << QStringList{"b0101", "c0203", "d0204"};
    QTest::newRow("end only, inclusive") << "" << "2024-02-03" << "Date Range: - to 2024-02-03"
                                         << QStringList{"a2023", "b0101", "c0203", "blank"};
    QTest::newRow("both, inclusive") << "2024-01-01" << "2024-02-03" << "Date Range: 2024-01-01 to 2024-02-03"
                                     << QStringList{"b0101", "c0203"};
    // A reversed range is no error: the report is still written, with its range line and headings
    // but no entries.
    QTest::newRow("start after end") << "2024-02-04" << "2024-02-03" << "Date Range: 2024-02-04 to 2024-02-03"
                                     << QStringList{};
}

void TestReports::textDateRange()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, rangeLine);
    QFETCH(QStringList, descriptions);
    const TRegisterTable table = MakeRegister({
        Payment("2023-12-31", "Food", "1.00", "a2023"),
        Payment("2024-01-01", "Food", "1.00", "b0101"),
        Payment("abc", "Food", "1.00", "a letter date, above 9999-99-99, and a very long description"),
        Payment("2024-02-03", "Food", "1.00", "c0203"),
        Payment("2024-02-04", "Food", "1.00", "d0204"),
        Payment(" ", "Food", "1.00", "blank"),
    });
    TSettings settings = ReportSettings(registerPath());
    // An empty text leaves the date unset, which is what keeps that end of the range open.
    if (!start.isEmpty())
        settings.SetTextDate1(FromQDate(QDate::fromString(start, Qt::ISODate)));
    if (!end.isEmpty())
        settings.SetTextDate2(FromQDate(QDate::fromString(end, Qt::ISODate)));
    QVERIFY(TextReport(table, settings, kScreenWidths, 673, nullptr));
    QStringList lines = fileLines(path("Home.txt"));
    // The header lines are taken off in file order: path, range line if there is one, blank line,
    // headings. What remains are the entry lines.
    QCOMPARE(lines.takeFirst(), registerPath());
    if (!rangeLine.isEmpty())
        QCOMPARE(lines.takeFirst(), rangeLine);
    QCOMPARE(lines.takeFirst(), QString());
    QVERIFY(lines.takeFirst().startsWith("Date       Check # Cat  Description"));
    QStringList shown;
    // Date 11, Check # 8 and Cat 5 put the description at position 24. Its first word is enough to
    // tell the entries apart, since each description in the table begins differently or, like the
    // letter date, must not appear.
    for (const QString &l : lines)
        shown.append(l.mid(11 + 8 + 5).section(QLatin1Char(' '), 0, 0));
    QCOMPARE(shown, descriptions);
    // Column widths do not depend on the range: the long description out of range still counts.
    for (const QString &l : lines)
        QCOMPARE(l.size(), 11 + 8 + 5 + 61 + 1 + 8 + 8 + 8);
}

void TestReports::textStackingAndLongCells()
{
    const TRegisterTable table = MakeRegister({
        Entry("2024-01-01", "1", "Home Repair", "Roof", " ", "5.00", " ", "-5.00"),
        Entry("2024-01-02", "2", " ", "No category", " ", "5.00", " ", "-10.00"),
        Entry("2024-01-03 extra", "3", "A=1;B=2;C", "Long date", "*", "6.00", " ", "-16.00"),
    });
    TSettings settings = ReportSettings(registerPath());
    // Stacking splits the Cat cell at blanks even without a ";", unlike the category detail
    // report, where "Home Repair" alone is one category. The column is therefore fitted to
    // "Repair", 6 + 1 = 7 characters.
    QVERIFY(TextReport(table, settings, kScreenWidths, 673, nullptr));
    // A blank splits "Home Repair"; an empty Cat cell adds no line; a Date
    // cell longer than 11 fills its column and runs into the next one.
    QCOMPARE(fileLines(path("Home.txt")), (QStringList{
        registerPath(), "",
        "Date       Check # Cat    Description * Payment Deposit Balance",
        "2024-01-01 1       Home   Roof             5.00           -5.00",
        "                   Repair",
        "2024-01-02 2              No category      5.00          -10.00",
        "2024-01-...3       A=1    Long date   *    6.00          -16.00",
        "                   B=2",
        "                   C"}));
    // Without stacking the Cat cell is one text.
    settings.SetTextStack(false);
    FPrompts->answer(TModalResult::mrOk);   // replace the first report
    QVERIFY(TextReport(table, settings, kScreenWidths, 673, nullptr));
    // The first two lines, path and blank, are skipped. Cat is now fitted to the whole text "Home
    // Repair", 11 + 1 = 12 characters, which moves the columns after it by five.
    QCOMPARE(fileLines(path("Home.txt")).mid(2), (QStringList{
        "Date       Check # Cat         Description * Payment Deposit Balance",
        "2024-01-01 1       Home Repair Roof             5.00           -5.00",
        "2024-01-02 2                   No category      5.00          -10.00",
        "2024-01-...3       A=1;B=2;C   Long date   *    6.00          -16.00"}));
}

void TestReports::textCutKeepsSurrogatePairsWhole_data()
{
    // The Date column is 11 characters: a longer cell keeps 8 and adds "...".
    // U+1F600 is the surrogate pair \xD83D \xDE00.
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("shown");
    // The pair takes the eighth and ninth places, so keeping 8 characters would split it. The cut
    // drops back to 7, and a blank fills the column up to 11.
    QTest::newRow("pair across the cut") << QString::fromUtf8("2024-01\U0001F600 extra")
                                         << QStringLiteral("2024-01... ");
    // Six characters and the two halves of the pair make exactly 8, so the emoji is kept whole and
    // no filling is needed.
    QTest::newRow("pair before the cut") << QString::fromUtf8("2024-0\U0001F600 extra")
                                         << QString::fromUtf8("2024-0\U0001F600...");
    // The eight kept characters end just before the pair, so the ordinary cut applies.
    QTest::newRow("pair after the cut") << QString::fromUtf8("2024-01-\U0001F600 extra")
                                        << QStringLiteral("2024-01-...");
}

void TestReports::textCutKeepsSurrogatePairsWhole()
{
    QFETCH(QString, date);
    QFETCH(QString, shown);
    // The date is the only cell that varies, so any character outside Latin-1 that reaches the
    // entry line comes from it.
    const TRegisterTable table = MakeRegister({Entry(date, "1", "Food", "Market", " ", "5.00", " ", "-5.00")});
    QVERIFY(TextReport(table, ReportSettings(registerPath()), kScreenWidths, 673, nullptr));
    // Written as UTF-8 with a byte-order mark only when the emoji is kept.
    const QByteArray bytes = ReadBytes(path("Home.txt"));
    // fileLines reads Latin-1 only, so the text is decoded here by hand, skipping the three bytes
    // of the mark when it is present.
    const bool utf8 = bytes.startsWith("\xEF\xBB\xBF");
    QCOMPARE(utf8, shown.contains(QChar(0xD83D)));
    const QString text = utf8 ? QString::fromUtf8(bytes.mid(3)) : QString::fromLatin1(bytes);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Path, blank line, headings, one entry and the empty text after the final CR LF, so the entry
    // is at index 3.
    QCOMPARE(lines.size(), 5);
    // Half a surrogate pair cannot be written as UTF-8 and would come back as the replacement
    // character.
    QVERIFY(!lines.at(3).contains(QChar(QChar::ReplacementCharacter)));
    QCOMPARE(lines.at(3).left(11), shown);
    QVERIFY(lines.at(3).mid(11).startsWith(QLatin1String("1 ")));   // the columns stay aligned
}

void TestReports::textFileExists()
{
    const QString file = path("Home.txt");
    WriteBytes(file, "old\r\n");
    const TRegisterTable table = MakeRegister(TextEntries());
    const TSettings settings = ReportSettings(registerPath());
    // Cancel must give a false result, keep the old bytes and open nothing. The second half
    // repeats the call with OK, which replaces the file.
    FPrompts->answer(TModalResult::mrCancel);
    QVERIFY(!TextReport(table, settings, kScreenWidths, 673, this));
    QCOMPARE(FPrompts->count(), 1);
    QCOMPARE(FPrompts->last().caption, QString("File Exists"));
    QCOMPARE(FPrompts->last().text, file + " exists.\r\nOverwrite?");
    QCOMPARE(FPrompts->last().buttons, TMsgDlgButtons(mbOK | mbCancel));
    QCOMPARE(ReadBytes(file), QByteArray("old\r\n"));
    QVERIFY(FShell->openedFiles.isEmpty());

    FPrompts->answer(TModalResult::mrOk);
    QVERIFY(TextReport(table, settings, kScreenWidths, 673, this));
    QCOMPARE(fileLines(file).value(0), registerPath());
    // Only one path is listed although the report was asked for twice, because the cancelled run
    // did not open the file.
    QCOMPARE(FShell->openedFiles, QStringList{file});
}

// --- Speed --------------------------------------------------------------------------

void TestReports::detailSameInAnyNumberOfParts_data()
{
    QTest::addColumn<QString>("problem");
    QTest::newRow("plain") << QString();
    QTest::newRow("missing remainder late") << QStringLiteral("missing");
    QTest::newRow("name with equals, then missing remainder") << QStringLiteral("both");
    QTest::newRow("amounts near the bounds") << QStringLiteral("huge");
}

// The report's first pass runs in parts side by side on a large register;
// names in several letter cases (the last spelling wins), months, refunds,
// multi-category entries and the first problem in row order must come out
// as from one pass.
void TestReports::detailSameInAnyNumberOfParts()
{
    QFETCH(QString, problem);
    const QStringList cats = {QStringLiteral("Food"), QStringLiteral("food"), QStringLiteral("Car"),
                              QStringLiteral("FOOD"), QStringLiteral("Rent;Food=12.50;Car"), QStringLiteral(" "),
                              QStringLiteral("Gift"), QStringLiteral("car")};
    QList<QStringList> rows;
    quint32 seed = 7;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };   // the high bits: the low ones repeat soon
    const int count = 700;
    for (int r = 0; r < count; ++r) {
        const QString date = QStringLiteral("2024-%1-%2").arg(1 + int(next() % 12), 2, 10, QLatin1Char('0'))
                                 .arg(1 + int(next() % 28), 2, 10, QLatin1Char('0'));
        const QString cat = cats[int(next() % quint32(cats.size()))];
        const QString amount = QStringLiteral("%1.%2").arg(1 + next() % 500).arg(next() % 100, 2, 10, QLatin1Char('0'));
        const QString desc = QStringLiteral("Shop %1").arg(QChar(char16_t('A' + next() % 5)));
        rows.append(next() % 4 == 0 ? Deposit(date, cat, amount, desc) : Payment(date, cat, amount, desc));
    }
    if (problem == QLatin1String("missing") || problem == QLatin1String("both"))
        rows[600][2] = QStringLiteral("Food=1.00;Car=2.00");
    if (problem == QLatin1String("both"))
        rows[450][2] = QStringLiteral("Bad=name");
    if (problem == QLatin1String("huge")) {
        rows[100][5] = QStringLiteral("900000000000000.00");
        rows[650][6] = QStringLiteral("900000000000000.00");
        rows[650][2] = QStringLiteral("Food");
    }
    const TRegisterTable table = MakeRegister(rows);
    const TSettings settings = ReportSettings(registerPath());
    for (const bool byMonth : {false, true}) {
        for (const bool byName : {false, true}) {
            std::optional<QByteArray> one;
            int oneMissing = 0;
            QString oneFailure;
            for (const int parts : {1, 2, 3, 8, 700}) {
                std::optional<QByteArray> bytes;
                int missing = 0;
                QString failure;
                try {
                    bytes = CategoryDetailBytesInParts(table, settings, byMonth, byName, parts, &missing);
                } catch (const EConvertError &e) {
                    failure = e.message();
                }
                if (parts == 1) {
                    one = bytes;
                    oneMissing = missing;
                    oneFailure = failure;
                    QCOMPARE(bool(one), problem.isEmpty() || problem == QLatin1String("huge"));
                    continue;
                }
                QCOMPARE(failure, oneFailure);
                QCOMPARE(missing, oneMissing);
                QCOMPARE(bool(bytes), bool(one));
                if (one)
                    QVERIFY2(*bytes == *one, qPrintable(QStringLiteral("%1 parts").arg(parts)));
            }
            if (problem == QLatin1String("both"))
                QVERIFY(oneFailure.contains(QStringLiteral("Bad=name")));
            if (problem == QLatin1String("missing"))
                QCOMPARE(oneMissing, 601);
        }
    }
}

void TestReports::summarySameInAnyNumberOfParts_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("refunds");
    QTest::newRow("plain") << QString() << true;
    QTest::newRow("refunds off") << QString() << false;
    QTest::newRow("names with equals in two parts") << QStringLiteral("equals") << true;
    QTest::newRow("amounts near the bounds") << QStringLiteral("huge") << true;
}

// The summary's pass runs in parts side by side on a large register: a
// month and a name met in several parts in several spellings (the month
// keeps the first, a category shows the last), multi-category entries,
// refunds, the first failure in row order and sums that saturate must come
// out as from one pass.
void TestReports::summarySameInAnyNumberOfParts()
{
    QFETCH(QString, problem);
    QFETCH(bool, refunds);
    const QStringList cats = {QStringLiteral("Food"), QStringLiteral("food"), QStringLiteral("Car"),
                              QStringLiteral("FOOD"), QStringLiteral("Rent;Food=12.50;Car"), QStringLiteral(" "),
                              QStringLiteral("Gift"), QStringLiteral("car"), QStringLiteral("Caf\u00e9 au lait"),
                              QStringLiteral("Rent=3;gift")};
    const QStringList odd = {QStringLiteral("abcd-EF-01"), QStringLiteral("ABCD-ef-02"),
                             QStringLiteral("Abcd-eF-03")};
    QList<QStringList> rows;
    quint32 seed = 11;
    // The high bits: the low ones of this generator repeat soon.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    const int count = 700;
    for (int r = 0; r < count; ++r) {
        const QString date = r % 97 == 5 ? odd[(r / 97) % 3]
                                         : QStringLiteral("2024-%1-%2")
                                               .arg(1 + int(next() % 12), 2, 10, QLatin1Char('0'))
                                               .arg(1 + int(next() % 28), 2, 10, QLatin1Char('0'));
        const QString cat = cats[int(next() % quint32(cats.size()))];
        const QString amount = QStringLiteral("%1.%2").arg(1 + next() % 500).arg(next() % 100, 2, 10, QLatin1Char('0'));
        rows.append(next() % 4 == 0 ? Deposit(date, cat, amount) : Payment(date, cat, amount));
    }
    rows[690] = Payment("2024-06-30", "Late", "1.00");   // a category only the last part holds
    if (problem == QLatin1String("equals")) {
        rows[450] = Payment("2024-03-01", "=20;Food", "45.00", "Groceries");
        rows[600] = Payment("2024-03-02", "Food = 20;Gas", "5.00", "Later");
    }
    if (problem == QLatin1String("huge")) {
        // Held at the bound after the second, back below it after the
        // refund: in one order of the rows only.
        rows[50] = Payment("2024-05-01", "Boat", "900,000,000,000,000.00");
        rows[100] = Payment("2024-05-02", "Boat", "900,000,000,000,000.00");
        rows[150] = Deposit("2024-05-03", "boat", "900,000,000,000,000.00");
    }
    const TRegisterTable table = MakeRegister(rows);
    const TSettings settings = ReportSettings(registerPath(), refunds);
    QByteArray one;
    QString oneFailure;
    for (const int parts : {1, 2, 3, 8, 700}) {
        QByteArray bytes;
        QString failure;
        try {
            bytes = CategorySummaryBytesInParts(table, settings, parts);
        } catch (const EConvertError &e) {
            failure = e.message();
        }
        if (parts == 1) {
            one = bytes;
            oneFailure = failure;
            continue;
        }
        QCOMPARE(failure, oneFailure);
        QVERIFY2(bytes == one, qPrintable(QStringLiteral("%1 parts").arg(parts)));
    }
    const QString text = QString::fromLatin1(one);
    if (problem == QLatin1String("equals")) {
        QVERIFY2(oneFailure.contains(QStringLiteral("2024-03-01 Groceries")), qPrintable(oneFailure));
        return;
    }
    QVERIFY2(oneFailure.isEmpty(), qPrintable(oneFailure));
    QVERIFY(text.startsWith(QStringLiteral("2024-01\r\n")));
    QVERIFY(text.contains(QStringLiteral("\r\nabcd-EF\r\n")));
    QVERIFY(!text.contains(QStringLiteral("ABCD-ef")));
    QVERIFY(text.contains(QStringLiteral("  Late ")));
    if (problem == QLatin1String("huge")) {
        const qsizetype at = text.indexOf(QStringLiteral("  boat "));
        QVERIFY(at > 0);
        QCOMPARE(text.mid(at, text.indexOf(QStringLiteral("\r\n"), at) - at).split(QLatin1Char(' '),
                                                                                 Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("boat"), QStringLiteral("22,337,203,685,477.58")}));
    }
}

void TestReports::millionEntries()
{
    const int n = 1000000;
    TRegisterTable table;
    // Row 0 is not used for an entry, so n entries need n + 1 rows and entry i goes to row i + 1.
    table.SetRowCount(n + 1);
    // Both lists end in an item without an amount. The detail report stops at an entry that lacks
    // this remainder, and would then not be timed over the whole table.
    const QStringList cats{"Food", "Gas", "Rent", "Food=12.50;Gas", "Home Repair", " ", "food", "A=1;B=2;C"};
    for (int i = 0; i < n; ++i) {
        const int month = 1 + i % 12;
        // The years run from 2010 to 2018 (999999 / 120000 = 8), and days stop at 28 so that they
        // exist in every month. The month changes with each entry, so the entries are not in date
        // order.
        const QString date = QStringLiteral("20%1-%2-%3")
                                 .arg(10 + i / 120000)
                                 .arg(month, 2, 10, QLatin1Char('0'))
                                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        const QString cat = cats.at(i % cats.size());
        const QString amount = AmountText(TAmount(10000 + (i % 5000) * 137));
        // Each tenth entry is income without a category, 100,000 in all; the others walk through
        // the category list.
        if (i % 10 == 9)
            table.SetRowCells(i + 1, Deposit(date, " ", amount, QStringLiteral("Pay %1").arg(i % 997)));
        else
            table.SetRowCells(i + 1, Payment(date, cat, amount, QStringLiteral("Shop %1").arg(i % 1009)));
    }
    TSettings settings = ReportSettings(registerPath());
    settings.SetTextWidth(120);

    QElapsedTimer timer;
    // Started after the table is filled. restart returns the elapsed time and begins again at
    // zero, so each figure covers one report only.
    timer.start();
    CategorySummaryReport(table, settings, nullptr);
    const qint64 summary = timer.restart();
    QVERIFY(CategoryDetailReport(table, settings, true, true, nullptr));
    const qint64 detail = timer.restart();
    QVERIFY(TextReport(table, settings, kScreenWidths, 673, nullptr));
    const qint64 text = timer.elapsed();
    qInfo("a million entries: summary %lld ms, detail %lld ms, text %lld ms", summary, detail, text);
    QCOMPARE(FShell->openedFiles.size(), 3);
    // Each entry fills at least one line of 120 characters before its CR LF, so a smaller file
    // would mean that entries were lost.
    QVERIFY(QFileInfo(path("Home.txt")).size() > qint64(n) * 120);
    // A guard against anything quadratic, with room for slow or busy machines.
    SPEED_GUARD(summary < 30000 && detail < 30000 && text < 30000, "a report took longer than thirty seconds");
}

QTEST_GUILESS_MAIN(TestReports)
#include "tst_reports.moc"
