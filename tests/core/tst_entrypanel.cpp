// SPDX-License-Identifier: GPL-3.0-or-later
// New entries from the entry panel: the checks, the row they go into, their
// balance, Auto Sort placement, the save, and the Amount box's reformatting.
#include "RegisterFixture.h"
#include "register/AmountBoxText.h"
#include "register/RegisterDoc.h"
#include "support/AppError.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QtTest>
#include <optional>

namespace {

// Fills the entry as the panel would hand it over: the amount stays as typed text and is read by
// EnterEntry. Unless a test says otherwise, it is a payment dated 2026-03-15 without category or
// check number.
TNewEntry Entry(const QString &desc, const QString &amount, bool deposit = false,
                const QDate &date = QDate(2026, 3, 15), const QString &cat = QString(),
                const QString &checkNo = QString())
{
    TNewEntry e;
    e.description = desc;
    e.amountText = amount;
    e.deposit = deposit;
    e.date = FromQDate(date);
    e.category = cat;
    e.checkNo = checkNo;
    return e;
}

// Three entries in January, blank fields as the program writes them; the
// balances are right.
const QStringList kJanuary = {
    QStringLiteral(R"(2026-01-02," ",Income,Pay," "," ",1000.00,1000.00)"),
    QStringLiteral(R"(2026-01-05,101,Food,Groceries,*,45.50," ",954.50)"),
    QStringLiteral(R"(2026-01-09," ",Gas,Fuel," ",30.00," ",924.50)"),
};

} // namespace

// Nearly all tests send an Entry through reg.doc.EnterEntry, which checks it, puts it in a row,
// places it by date if Auto Sort is on, works out balances from that row down and saves. They then
// compare the cells, the current row, the file lines and the recorder, whose firstChanged and
// lastChanged bound the rows reported as changed. Stale balances in the starting lines show which
// rows were recomputed.
class TestEntryPanel : public QObject {
    Q_OBJECT

private slots:
    void amountBoxText_data();
    void amountBoxText();

    void firstEntryFillsEmptyRegister_data();
    void firstEntryFillsEmptyRegister();
    void blankRowReadFromFileStays();
    void emptyDateRowIsOverwritten();
    void paymentsAndDeposits();
    void refusals_data();
    void refusals();

    void autoSortBeforeAll();
    void autoSortRecomputesFromItsRowOnly();
    void staysLast_data();
    void staysLast();
    void moreThanTwoDecimals();
    void editsReachFileWithEntrySave();

    void lineBreaksBecomeSpaces_data();
    void lineBreaksBecomeSpaces();
    void failedSaveKeepsEntry_data();
    void failedSaveKeepsEntry();
    void largeRegister();

private:
    FakeClock FClock{QDateTime(QDate(2026, 3, 15), QTime(10, 30))};
    FakePrompts FPrompts;
};

// The text is read as a plain number and shown with two decimals and no grouping. Text that is not
// a number as a whole gives 0.00, and that includes a comma: "1,234.50" is refused here although
// EnterEntry accepts it.
void TestEntryPanel::amountBoxText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one decimal") << "12.5" << "12.50";
    QTest::newRow("grouped with commas") << "1,234.50" << "0.00";
    QTest::newRow("large, no grouping") << "1234567.891" << "1234567.89";
    QTest::newRow("whole") << "7" << "7.00";
    QTest::newRow("blanks around") << "  7  " << "7.00";
    // Exact halves go to the even cent: 10.005 lies between 10.00 and 10.01 and goes down, 10.015
    // lies between 10.01 and 10.02 and goes up.
    QTest::newRow("half to even down") << "10.005" << "10.00";
    QTest::newRow("half to even up") << "10.015" << "10.02";
    QTest::newRow("negative") << "-5" << "-5.00";
    QTest::newRow("exponent") << "1.5e3" << "1500.00";
    QTest::newRow("letters") << "abc" << "0.00";
    QTest::newRow("currency sign") << "$12" << "0.00";
    QTest::newRow("empty") << "" << "0.00";
}

void TestEntryPanel::amountBoxText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(FormatAmountBoxText(text), shown);
}

// Crosses both ways of having no entries with both kinds of amount. The balance starts from zero,
// so it is the amount itself with its sign.
void TestEntryPanel::firstEntryFillsEmptyRegister_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("deposit");
    QTest::addColumn<QString>("balance");
    // A missing file and a file of zero bytes both load as the empty register.
    QTest::newRow("no file, payment") << false << false << "-25.00";
    QTest::newRow("no file, deposit") << false << true << "25.00";
    QTest::newRow("empty file, payment") << true << false << "-25.00";
    QTest::newRow("empty file, deposit") << true << true << "25.00";
}

void TestEntryPanel::firstEntryFillsEmptyRegister()
{
    QFETCH(bool, fileExists);
    QFETCH(bool, deposit);
    QFETCH(QString, balance);
    Register reg(fileExists ? std::optional<QStringList>(QStringList()) : std::nullopt);
    QCOMPARE(reg.doc.Table().RowCount(), 2);

    QCOMPARE(reg.doc.EnterEntry(Entry(QStringLiteral("Books"), QStringLiteral("25"), deposit)),
             TEnterResult::Entered);
    QCOMPARE(reg.doc.Table().RowCount(), 2);
    QCOMPARE(reg.cell(colPayment, 1), deposit ? QString() : QStringLiteral("25.00"));
    QCOMPARE(reg.cell(colDeposit, 1), deposit ? QStringLiteral("25.00") : QString());
    QCOMPARE(reg.cell(colBalance, 1), balance);
    QCOMPARE(reg.doc.Row(), 1);
    QCOMPARE(reg.doc.Col(), int(colBalance));
    QVERIFY(!reg.doc.Dirty());
    QCOMPARE(reg.fileLines(),
             QStringList(deposit ? QStringLiteral("2026-03-15,,,Books,,,25.00,25.00")
                                 : QStringLiteral("2026-03-15,,,Books,,25.00,,-25.00")));
    // The blank row was filled, not replaced.
    QCOMPARE(reg.recorder.resets, 0);
    QVERIFY(reg.recorder.inserts.isEmpty());
    QCOMPARE(reg.recorder.firstChanged, 1);
    QCOMPARE(reg.recorder.lastChanged, 1);
}

// What decides whether a lone row can be filled is that its Date cell is an empty string. A cell
// holding one space does not qualify.
void TestEntryPanel::blankRowReadFromFileStays()
{
    // A blank line written by the program reads back with " " in every cell:
    // its Date cell is not empty, so the new entry goes below it. Its blank
    // Balance cell reads as -1.00, the value a recalculation gives it too.
    Register reg(QStringList{QStringLiteral(",,,,,,,")});
    QCOMPARE(reg.cell(colDate, 1), QStringLiteral(" "));
    QCOMPARE(reg.doc.EnterEntry(Entry(QStringLiteral("Pay"), QStringLiteral("100"), true)),
             TEnterResult::Entered);
    QCOMPARE(reg.doc.Table().RowCount(), 3);
    QCOMPARE(reg.cell(colDate, 1), QStringLiteral(" "));
    QCOMPARE(reg.cell(colDesc, 2), QStringLiteral("Pay"));
    // The new balance continues from the row above: -1.00 + 100.00 = 99.00.
    QCOMPARE(reg.cell(colBalance, 2), QStringLiteral("99.00"));
    QCOMPARE(reg.doc.Row(), 2);
    QCOMPARE(reg.recorder.inserts, (QList<QPair<int, int>>{{2, 2}}));
    QCOMPARE(reg.recorder.firstChanged, 2);
    // The first line keeps eight blanks, also in the Balance field. The -1.00 was used for the sum
    // but not stored, since row 1 lies above the new entry.
    QCOMPARE(reg.fileLines(), (QStringList{QStringLiteral("\" \",\" \",\" \",\" \",\" \",\" \",\" \",\" \""),
                                           QStringLiteral("2026-03-15,,,Pay,,,100.00,99.00")}));
}

void TestEntryPanel::emptyDateRowIsOverwritten()
{
    // The only row has an empty Date cell but a typed Payment cell: the entry
    // takes the row and the amount cell it does not use keeps its text.
    Register reg(std::nullopt);
    // CellEdited leaves the Date cell empty, so the row still counts as free although two of its
    // cells hold text.
    reg.doc.CellEdited(colPayment, 1, QStringLiteral("7.00"));
    reg.doc.CellEdited(colDesc, 1, QStringLiteral("typed"));
    QCOMPARE(reg.doc.EnterEntry(Entry(QStringLiteral("Gift"), QStringLiteral("40"), true)),
             TEnterResult::Entered);
    QCOMPARE(reg.doc.Table().RowCount(), 2);
    // The balance is 40.00, from the new amount alone. The 7.00 left in the Payment cell is not
    // subtracted, and the typed description is replaced.
    QCOMPARE(reg.doc.Table().RowCells(1),
             (QStringList{QStringLiteral("2026-03-15"), QString(), QString(), QStringLiteral("Gift"),
                          QString(), QStringLiteral("7.00"), QStringLiteral("40.00"),
                          QStringLiteral("40.00")}));
}

void TestEntryPanel::paymentsAndDeposits()
{
    Register reg(std::nullopt, false);
    // Blanks around the description, check number and category go; the
    // commas of the amount are dropped before it is read.
    QCOMPARE(reg.doc.EnterEntry(Entry(QStringLiteral("  Pay day \t"), QStringLiteral("1,234.50"), true,
                                      QDate(2026, 3, 1), QStringLiteral(" Income "),
                                      QStringLiteral(" 12 "))),
             TEnterResult::Entered);
    QCOMPARE(reg.doc.EnterEntry(Entry(QStringLiteral("Rent"), QStringLiteral("1200"), false,
                                      QDate(2026, 3, 2), QStringLiteral("Home=1000;Utilities"),
                                      QStringLiteral("102"))),
             TEnterResult::Entered);
    QCOMPARE(reg.doc.EnterEntry(Entry(QStringLiteral("Coffee"), QStringLiteral("3.5"), false,
                                      QDate(2026, 3, 3), QStringLiteral("Food"))),
             TEnterResult::Entered);

    QCOMPARE(reg.doc.Table().RowCount(), 4);
    QCOMPARE(reg.doc.Table().RowCells(1),
             (QStringList{QStringLiteral("2026-03-01"), QStringLiteral("12"), QStringLiteral("Income"),
                          QStringLiteral("Pay day"), QString(), QString(), QStringLiteral("1,234.50"),
                          QStringLiteral("1,234.50")}));
    QCOMPARE(reg.column(colBalance),
             (QStringList{QStringLiteral("1,234.50"), QStringLiteral("34.50"), QStringLiteral("31.00")}));
    QCOMPARE(reg.doc.Row(), 3);
    QCOMPARE(reg.doc.Col(), int(colBalance));
    QVERIFY(!reg.doc.Dirty());
    QCOMPARE(reg.fileLines(),
             (QStringList{QStringLiteral("2026-03-01,12,Income,\"Pay day\",,,\"1,234.50\",\"1,234.50\""),
                          QStringLiteral("2026-03-02,102,Home=1000;Utilities,Rent,,\"1,200.00\",,34.50"),
                          QStringLiteral("2026-03-03,,Food,Coffee,,3.50,,31.00")}));
    // One inserted row for each entry after the first; nothing reset.
    QCOMPARE(reg.recorder.resets, 0);
    QCOMPARE(reg.recorder.inserts, (QList<QPair<int, int>>{{2, 2}, {3, 3}}));
}

// Ignored covers a description or an amount that cannot be used, and the category check applies to
// payments alone. A refused entry must leave no trace in the table or the file.
void TestEntryPanel::refusals_data()
{
    QTest::addColumn<QString>("desc");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("deposit");
    QTest::addColumn<bool>("requireCategory");
    QTest::addColumn<int>("result");
    // The results travel through the data table as plain integers and are compared as such.
    const int ignored = int(TEnterResult::Ignored), needsCat = int(TEnterResult::CategoryRequired),
              entered = int(TEnterResult::Entered);
    QTest::newRow("blank description") << " \t " << "10" << "Food" << false << false << ignored;
    QTest::newRow("empty description") << "" << "10" << "Food" << true << false << ignored;
    QTest::newRow("amount 0") << "Bread" << "0" << "Food" << false << false << ignored;
    QTest::newRow("amount 0.00") << "Bread" << "0.00" << "Food" << true << false << ignored;
    QTest::newRow("amount -5") << "Bread" << "-5" << "Food" << false << false << ignored;
    QTest::newRow("amount abc") << "Bread" << "abc" << "Food" << false << false << ignored;
    QTest::newRow("amount empty") << "Bread" << "" << "Food" << false << false << ignored;
    // This is above zero as typed but smaller than one TAmount step of a ten-thousandth, so it
    // reads as nothing.
    QTest::newRow("amount below a cent") << "Bread" << "0.00001" << "Food" << false << false << ignored;
    // Two spaces are no category: the text is trimmed before it is checked.
    QTest::newRow("payment needs category") << "Bread" << "10" << "  " << false << true << needsCat;
    QTest::newRow("deposit needs none") << "Refund" << "10" << "" << true << true << entered;
    QTest::newRow("not required") << "Bread" << "10" << "" << false << false << entered;
    QTest::newRow("required and given") << "Bread" << "10" << "Food" << false << true << entered;
}

void TestEntryPanel::refusals()
{
    QFETCH(QString, desc);
    QFETCH(QString, amount);
    QFETCH(QString, category);
    QFETCH(bool, deposit);
    QFETCH(bool, requireCategory);
    QFETCH(int, result);
    Register reg(kJanuary);
    reg.settings.SetRequireCategory(requireCategory);
    const QByteArray before = reg.bytes();

    QCOMPARE(int(reg.doc.EnterEntry(Entry(desc, amount, deposit, QDate(2026, 3, 15), category))),
             result);
    if (result == int(TEnterResult::Entered)) {
        QCOMPARE(reg.doc.Table().RowCount(), 5);
        QCOMPARE(reg.cell(colCat, 4), category.trimmed());
        QCOMPARE(reg.fileLines().size(), 4);
    } else {
        QCOMPARE(reg.doc.Table().RowCount(), 4);
        QCOMPARE(reg.bytes(), before);
        QVERIFY(!reg.doc.Dirty());
        QVERIFY(reg.recorder.changes.isEmpty());
        QVERIFY(reg.recorder.inserts.isEmpty());
    }
    QCOMPARE(FPrompts.count(), 0);
}

void TestEntryPanel::autoSortBeforeAll()
{
    Register reg(kJanuary);
    QCOMPARE(reg.doc.EnterEntry(Entry(QStringLiteral("Carried"), QStringLiteral("50"), true,
                                      QDate(2025, 12, 31))),
             TEnterResult::Entered);
    QCOMPARE(reg.column(colDesc), (QStringList{QStringLiteral("Carried"), QStringLiteral("Pay"),
                                              QStringLiteral("Groceries"), QStringLiteral("Fuel")}));
    QCOMPARE(reg.column(colBalance), (QStringList{QStringLiteral("50.00"), QStringLiteral("1,050.00"),
                                          QStringLiteral("1,004.50"), QStringLiteral("974.50")}));
    QCOMPARE(reg.doc.Row(), 1);
    QCOMPARE(reg.doc.Col(), int(colBalance));
    QVERIFY(!reg.doc.Dirty());
    QCOMPARE(reg.fileLines().first(), QStringLiteral("2025-12-31,,,Carried,,,50.00,50.00"));
    QCOMPARE(reg.fileLines().last(), QStringLiteral(R"(2026-01-09," ",Gas,Fuel," ",30.00," ",974.50)"));
    QCOMPARE(reg.recorder.resets, 0);
    QCOMPARE(reg.recorder.inserts, (QList<QPair<int, int>>{{4, 4}}));
}

void TestEntryPanel::autoSortRecomputesFromItsRowOnly()
{
    // The balances above the new entry's place are stale on purpose: they
    // stay as they are, and the recomputation starts from the one just above.
    Register reg(QStringList{QStringLiteral("2026-01-02,,Income,Pay,,,1000.00,1.00"),
                             QStringLiteral("2026-01-05,101,Food,Groceries,,45.50,,900.00"),
                             QStringLiteral("2026-01-09,,Gas,Fuel,,30.00,,924.50"),
                             QStringLiteral("2026-01-12,,Gas,Fuel2,,20.00,,904.50")});
    QCOMPARE(reg.doc.EnterEntry(Entry(QStringLiteral("Lunch"), QStringLiteral("10"), false,
                                      QDate(2026, 1, 5))),
             TEnterResult::Entered);
    // Same date as Groceries: it goes after it.
    QCOMPARE(reg.column(colDesc), (QStringList{QStringLiteral("Pay"), QStringLiteral("Groceries"),
                                              QStringLiteral("Lunch"), QStringLiteral("Fuel"),
                                              QStringLiteral("Fuel2")}));
    // 900.00 - 10.00 = 890.00, then 860.00 and 840.00. A recalculation from the top would have put
    // 1,000.00 in row 1, so the 1.00 shows that rows 1 and 2 were left alone.
    QCOMPARE(reg.column(colBalance), (QStringList{QStringLiteral("1.00"), QStringLiteral("900.00"),
                                          QStringLiteral("890.00"), QStringLiteral("860.00"),
                                          QStringLiteral("840.00")}));
    QCOMPARE(reg.doc.Row(), 3);
    QCOMPARE(reg.recorder.firstChanged, 3);
    // The report runs from the new row to the last one, the range whose content or balance
    // differs.
    QCOMPARE(reg.recorder.lastChanged, 5);
}

// Placement moves an entry above later dates only, so one of the same day as the last stays below
// it. With Auto Sort off the date has no effect, even a year back.
void TestEntryPanel::staysLast_data()
{
    QTest::addColumn<bool>("autoSort");
    QTest::addColumn<QDate>("date");
    QTest::newRow("same day as the last") << true << QDate(2026, 1, 9);
    QTest::newRow("later") << true << QDate(2026, 2, 1);
    QTest::newRow("auto sort off, earlier") << false << QDate(2025, 1, 1);
}

void TestEntryPanel::staysLast()
{
    QFETCH(bool, autoSort);
    QFETCH(QDate, date);
    // Stale balances show that no other balance is touched.
    Register reg(QStringList{QStringLiteral("2026-01-02,,Income,Pay,,,1000.00,1.00"),
                             QStringLiteral("2026-01-09,,Gas,Fuel,,30.00,,2.00")},
                 autoSort);
    QCOMPARE(reg.doc.EnterEntry(Entry(QStringLiteral("Late"), QStringLiteral("0.5"), false, date)),
             TEnterResult::Entered);
    QCOMPARE(reg.column(colDesc),
             (QStringList{QStringLiteral("Pay"), QStringLiteral("Fuel"), QStringLiteral("Late")}));
    // The entry takes the stale 2.00 above it as given: 2.00 - 0.50 = 1.50.
    QCOMPARE(reg.column(colBalance),
             (QStringList{QStringLiteral("1.00"), QStringLiteral("2.00"), QStringLiteral("1.50")}));
    QCOMPARE(reg.doc.Row(), 3);
    QCOMPARE(reg.recorder.firstChanged, 3);
    QCOMPARE(reg.recorder.lastChanged, 3);
}

void TestEntryPanel::moreThanTwoDecimals()
{
    // The cell gets the amount rounded to cents; the new balance is worked
    // out from the full value; a later recalculation reads the cell text.
    Register reg(std::nullopt, false);
    reg.doc.EnterEntry(Entry(QStringLiteral("Start"), QStringLiteral("0.01"), true));
    QCOMPARE(reg.doc.EnterEntry(Entry(QStringLiteral("Interest"), QStringLiteral("10.005"), true)),
             TEnterResult::Entered);
    // Only the text of the cell is rounded here, half to even, so 10.005 shows as 10.00.
    QCOMPARE(reg.cell(colDeposit, 2), QStringLiteral("10.00"));
    QCOMPARE(reg.cell(colBalance, 2), QStringLiteral("10.02"));  // 0.01 + 10.005, halves to even
    QCOMPARE(reg.fileLines().last(), QStringLiteral("2026-03-15,,,Interest,,,10.00,10.02"));
    // Recalculating starts from the rounded texts, 0.01 + 10.00 = 10.01, so the balance drops by a
    // cent against the one worked out on entry.
    reg.doc.RecalcBalances();
    QCOMPARE(reg.cell(colBalance, 2), QStringLiteral("10.01"));
}

void TestEntryPanel::editsReachFileWithEntrySave()
{
    // The save after a new entry writes the table as it stands: an edited
    // amount goes to the file without its balances being recomputed.
    Register reg(kJanuary, false);
    reg.doc.CellEdited(colPayment, 2, QStringLiteral("abc"));
    QVERIFY(reg.doc.Dirty());
    QCOMPARE(reg.doc.EnterEntry(Entry(QStringLiteral("Tea"), QStringLiteral("2"))),
             TEnterResult::Entered);
    QVERIFY(!reg.doc.Dirty());
    const QStringList lines = reg.fileLines();
    QCOMPARE(lines.at(1), QStringLiteral(R"(2026-01-05,101,Food,Groceries,*,abc," ",954.50)"));
    QCOMPARE(lines.at(2), kJanuary.at(2));
    QCOMPARE(lines.at(3), QStringLiteral("2026-03-15,,,Tea,,2.00,,922.50"));
}

void TestEntryPanel::lineBreaksBecomeSpaces_data()
{
    QTest::addColumn<QString>("desc");
    QTest::addColumn<QString>("checkNo");
    QTest::addColumn<QString>("cat");
    QTest::addColumn<QString>("line");
    QTest::newRow("description, LF") << "Line one\nline two" << "" << "" << "2026-03-15,,,\"Line one line two\",,2.00,,922.50";
    QTest::newRow("description, CR LF") << "a\r\nb" << "" << "" << "2026-03-15,,,\"a b\",,2.00,,922.50";
    // Each lone CR becomes a space of its own, so two of them leave two spaces. The break at the
    // end does not survive as a trailing blank.
    QTest::newRow("description, lone CRs") << "a\r\rb\n" << "" << "" << "2026-03-15,,,\"a  b\",,2.00,,922.50";
    // A field with a space in it is written in quotes, which is why the cleaned text appears
    // quoted in the expected lines.
    QTest::newRow("check number") << "Tea" << "10\n1" << "" << "2026-03-15,\"10 1\",,Tea,,2.00,,922.50";
    QTest::newRow("category") << "Tea" << "" << "Food;\r\nHome" << "2026-03-15,,\"Food; Home\",Tea,,2.00,,922.50";
}

void TestEntryPanel::lineBreaksBecomeSpaces()
{
    // A pasted line break would split the entry in two when the file is read back.
    QFETCH(QString, desc);
    QFETCH(QString, checkNo);
    QFETCH(QString, cat);
    QFETCH(QString, line);
    Register reg(kJanuary, false);
    QCOMPARE(reg.doc.EnterEntry(Entry(desc, QStringLiteral("2"), false, QDate(2026, 3, 15), cat, checkNo)),
             TEnterResult::Entered);
    const QStringList lines = reg.fileLines();
    // Three old lines and one new one. A break left in any field would make the count larger.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(3), line);
}

void TestEntryPanel::failedSaveKeepsEntry_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QStringList>("balances");
    QTest::addColumn<int>("row");
    // The date falls between Pay and Groceries: 1000.00 + 5.00 = 1,005.00, then 959.50 and 929.50.
    // Pay lies above the new row and keeps its text without the comma.
    QTest::newRow("placed by date") << QDate(2026, 1, 3)
                                    << QStringList{"Pay", "Late", "Groceries", "Fuel"}
                                    << QStringList{"1000.00", "1,005.00", "959.50", "929.50"} << 2;
    // The entry stays where it was added, and the balances above it are the ones from the file.
    QTest::newRow("last, nothing moved") << QDate(2026, 2, 1)
                                         << QStringList{"Pay", "Groceries", "Fuel", "Late"}
                                         << QStringList{"1000.00", "954.50", "924.50", "929.50"} << 4;
}

void TestEntryPanel::failedSaveKeepsEntry()
{
    QFETCH(QDate, date);
    QFETCH(QStringList, descriptions);
    QFETCH(QStringList, balances);
    QFETCH(int, row);
    Register reg(kJanuary);
    reg.breakSaving();
    QVERIFY(!reg.doc.Dirty());
    QVERIFY_THROWS_EXCEPTION(EFileError, reg.doc.EnterEntry(Entry(QStringLiteral("Late"),
                                                                  QStringLiteral("5"), true, date)));
    // Placed and balanced, still in the table, and still counted as unsaved.
    QCOMPARE(reg.column(colDesc), descriptions);
    QCOMPARE(reg.column(colBalance), balances);
    QVERIFY(reg.doc.Dirty());

    // Once the file can be written again, the next save takes the entry along.
    reg.settings.SetLastFile(reg.path);
    reg.doc.SaveRegister();
    QVERIFY(!reg.doc.Dirty());
    QCOMPARE(reg.fileLines().at(row - 1), reg.doc.Table().RowCommaText(row));
    QVERIFY(reg.fileLines().at(row - 1).startsWith(date.toString(Qt::ISODate) + QStringLiteral(",,,Late,")));
}

void TestEntryPanel::largeRegister()
{
    const int n = 100000;
    Register reg(PaymentLines(n));
    QCOMPARE(reg.doc.Table().RowCount(), n + 1);

    // Before every entry: walks to the top and recomputes every balance.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(reg.doc.EnterEntry(Entry(QStringLiteral("Opening"), QStringLiteral("100000"), true,
                                      QDate(2025, 12, 31))),
             TEnterResult::Entered);
    const qint64 enterFirst = timer.elapsed();
    QCOMPARE(reg.cell(colDesc, 1), QStringLiteral("Opening"));
    // The entries are payments of 1.00 each, so 100,000.00 is 99,999.00 after the first and
    // exactly 0.00 after the last one in row n + 1.
    QCOMPARE(reg.cell(colBalance, 2), QStringLiteral("99,999.00"));
    QCOMPARE(reg.cell(colBalance, n + 1), QStringLiteral("0.00"));

    // After every entry: no move.
    timer.restart();
    reg.doc.EnterEntry(Entry(QStringLiteral("Closing"), QStringLiteral("1"), true, QDate(2026, 2, 1)));
    const qint64 enterLast = timer.elapsed();
    // The last balance was 0.00, so the deposit of 1.00 is the new one.
    QCOMPARE(reg.cell(colBalance, n + 2), QStringLiteral("1.00"));

    // The file writing alone, for comparison.
    timer.restart();
    // Timed apart because both calls above include a save. The difference is what placing and
    // balancing cost.
    reg.doc.SaveRegister();
    const qint64 saveOnly = timer.elapsed();

    qInfo("100,000 entries: Enter placed first %lld ms, Enter placed last %lld ms, save alone %lld ms",
          enterFirst, enterLast, saveOnly);
    QCOMPARE(reg.recorder.resets, 0);
    // Both rows were added at the end, although the first one then went up to row 1.
    QCOMPARE(reg.recorder.inserts, (QList<QPair<int, int>>{{n + 1, n + 1}, {n + 2, n + 2}}));
    // Anything quadratic would take minutes here.
    SPEED_GUARD(enterFirst < 10000, qPrintable(QString::number(enterFirst)));
}

// Runs without a GUI: the panel's logic is tested through the document and FormatAmountBoxText,
// without any window of the panel.
QTEST_GUILESS_MAIN(TestEntryPanel)
#include "tst_entrypanel.moc"
