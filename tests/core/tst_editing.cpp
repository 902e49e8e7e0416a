// SPDX-License-Identifier: GPL-3.0-or-later
// Changing existing entries: in-place edits, the reconciled mark, delete,
// move up and down; what reaches the file and when; what the view is told.
#include "RegisterFixture.h"
#include "register/RegisterDoc.h"
#include "support/AppError.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

// Blank fields as the program writes them, so that a save without changes
// gives the same bytes. The balances of the last two lines are stale, so that
// a recalculation shows in the file.
const QStringList kThree = {
    QStringLiteral(R"(2026-01-02," ",Income,Pay," "," ",1000.00,1000.00)"),
    QStringLiteral(R"(2026-01-05,101,Food,Groceries,*,45.50," ",0.00)"),
    QStringLiteral(R"(2026-01-09," ",Gas,Fuel," ",30.00," ",0.00)"),
};
// The descriptions of kThree in file order. The expected column lists are built from them, so a
// changed order of rows shows as a changed order of names.
const QString kPay = QStringLiteral("Pay"), kGroceries = QStringLiteral("Groceries"),
              kFuel = QStringLiteral("Fuel");

} // namespace

// Each test builds its own Register from kThree or a similar list, makes a row current, runs one
// command on reg.doc and then compares four things: the table cells, FDirty, the file and what
// reg.recorder was told. Row 0 is the header, so entry r stands at index r - 1 in kThree and in
// fileLines(). Toggle, cell edit and move leave the file alone until a save or RecalcBalances,
// while DeleteEntry recalculates and saves by itself.
class TestEditing : public QObject {
    Q_OBJECT

private slots:
    void toggleRecon_data();
    void toggleRecon();
    void toggleOnHeaderDoesNothing();

    void cellEdit_data();
    void cellEdit();
    void cellEditLineBreaks();

    void deleteDeclined();
    void deleteEntry_data();
    void deleteEntry();
    void deleteOnlyEntry();
    void deleteOnHeaderDoesNothing();

    void move_data();
    void move();

    void failedSaveKeepsChanges_data();
    void failedSaveKeepsChanges();

    void largeRegister();

private:
    FakeClock FClock{QDateTime(QDate(2026, 3, 15), QTime(10, 30))};
    // Qt Test runs the slots on one object, so scripted answers and recorded prompts outlive a
    // test. Tests that count prompts or read the last one call clear() first.
    FakePrompts FPrompts;
};

// Only a cell that is exactly "*" counts as reconciled. "**" begins with the mark but is treated
// like any other text and becomes "*".
void TestEditing::toggleRecon_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("toggled");
    QTest::newRow("reconciled") << "*" << " ";
    QTest::newRow("space") << " " << "*";
    QTest::newRow("empty") << "" << "*";
    QTest::newRow("other text") << "x" << "*";
    QTest::newRow("star with more") << "**" << "*";
}

void TestEditing::toggleRecon()
{
    QFETCH(QString, mark);
    QFETCH(QString, toggled);
    Register reg(kThree);
    reg.doc.Table().SetCell(colRecon, 3, mark);
    reg.recorder.clear();
    reg.current(3);
    const QByteArray before = reg.bytes();

    reg.doc.ToggleRecon();
    QCOMPARE(reg.cell(colRecon, 3), toggled);
    QVERIFY(reg.doc.Dirty());
    // Only the mark changed: no balance, no save, one cell reported.
    QCOMPARE(reg.column(colBalance), (QStringList{"1000.00", "0.00", "0.00"}));
    QCOMPARE(reg.bytes(), before);
    QCOMPARE(reg.doc.Row(), 3);
    QCOMPARE(reg.recorder.resets, 0);
    QCOMPARE(reg.recorder.changes, (QList<QList<int>>{{3, 3, colRecon, colRecon}}));

    // And back: a reconciled entry goes to one space, anything else to "*".
    reg.doc.ToggleRecon();
    QCOMPARE(reg.cell(colRecon, 3), toggled == u"*" ? QStringLiteral(" ") : QStringLiteral("*"));
}

void TestEditing::toggleOnHeaderDoesNothing()
{
    Register reg(kThree);
    reg.current(0, colRecon);
    reg.doc.ToggleRecon();
    QCOMPARE(reg.cell(colRecon, 0), QStringLiteral("*"));
    QCOMPARE(reg.column(colRecon), (QStringList{" ", "*", " "}));
    QVERIFY(!reg.doc.Dirty());
    QVERIFY(reg.recorder.changes.isEmpty());
}

// Entry cells take any text, even the date 2026-13-45 or the payment abc, because an edit does not
// validate. Refused are the Balance column, which is computed, the header row, and row 4, which
// lies one past the three entries.
void TestEditing::cellEdit_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("date") << int(colDate) << 1 << "2026-13-45" << true;
    QTest::newRow("check number") << int(colCheckNo) << 2 << "A-7" << true;
    QTest::newRow("category") << int(colCat) << 2 << "Food=10;" << true;
    QTest::newRow("description") << int(colDesc) << 3 << "Fuel, \"super\"" << true;
    QTest::newRow("reconciled") << int(colRecon) << 3 << "yes" << true;
    QTest::newRow("payment abc") << int(colPayment) << 2 << "abc" << true;
    QTest::newRow("deposit emptied") << int(colDeposit) << 1 << "" << true;
    QTest::newRow("balance") << int(colBalance) << 2 << "5.00" << false;
    QTest::newRow("header") << int(colDesc) << 0 << "Text" << false;
    QTest::newRow("header balance") << int(colBalance) << 0 << "Text" << false;
    QTest::newRow("beyond the last row") << int(colDesc) << 4 << "Text" << false;
}

void TestEditing::cellEditLineBreaks()
{
    // A pasted line break would split the entry in two at the next load.
    Register reg(kThree);
    // The text holds each kind of break once. CR LF has to count as one break: replaced character
    // by character it would leave two spaces between "Fuel" and "stop".
    reg.doc.CellEdited(colDesc, 2, QStringLiteral("Fuel\r\nstop\nnow\rthen"));
    QCOMPARE(reg.cell(colDesc, 2), QStringLiteral("Fuel stop now then"));
    // The trip through the file proves the point: four rows after loading are the header and three
    // entries, so no line was split.
    reg.doc.SaveRegister();
    reg.doc.LoadRegister();
    QCOMPARE(reg.doc.Table().RowCount(), 4);
    QCOMPARE(reg.cell(colDesc, 2), QStringLiteral("Fuel stop now then"));
}

void TestEditing::cellEdit()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    Register reg(kThree);
    const QString old = reg.cell(col, row);
    const QByteArray before = reg.bytes();
    QCOMPARE(TRegisterDoc::CellEditable(col, row), accepted || row == 4);

    reg.doc.CellEdited(col, row, text);
    QCOMPARE(reg.cell(col, row), accepted ? text : old);
    QCOMPARE(reg.doc.Dirty(), accepted);
    QCOMPARE(reg.doc.Table().RowCount(), 4);
    // Nothing is recomputed or saved by an edit.
    QCOMPARE(reg.column(colBalance), (QStringList{"1000.00", "0.00", "0.00"}));
    QCOMPARE(reg.bytes(), before);
    QCOMPARE(reg.recorder.resets, 0);
    if (accepted)
        QCOMPARE(reg.recorder.changes, (QList<QList<int>>{{row, row, col, col}}));
    else
        QVERIFY(reg.recorder.changes.isEmpty());

    // The edit reaches the file with the next save, as typed.
    reg.doc.SaveRegister();
    QVERIFY(!reg.doc.Dirty());
    QStringList expected = kThree;
    if (accepted)
        expected[row - 1] = reg.doc.Table().RowCommaText(row);
    QCOMPARE(reg.fileLines(), expected);
}

void TestEditing::deleteDeclined()
{
    Register reg(kThree);
    reg.current(2);
    const QByteArray before = reg.bytes();
    FPrompts.clear();
    FPrompts.answer(TModalResult::mrNo);

    QVERIFY(!reg.doc.DeleteEntry());
    QCOMPARE(FPrompts.count(), 1);
    QCOMPARE(FPrompts.last().text, QStringLiteral("Are you sure you want to delete the \"Groceries\" entry?"));
    QCOMPARE(FPrompts.last().caption, QStringLiteral("Delete Entry"));
    QCOMPARE(FPrompts.last().buttons, TMsgDlgButtons(mbYes | mbNo));
    QCOMPARE(FPrompts.last().owner, &reg.view.window);
    QCOMPARE(reg.column(colDesc), (QStringList{kPay, kGroceries, kFuel}));
    QVERIFY(!reg.doc.Dirty());
    QCOMPARE(reg.bytes(), before);
}

// Balances are worked out afresh from zero. Without Pay, Groceries gives -45.50 and Fuel -45.50 -
// 30.00 = -75.50. Recalculated text has a thousands comma, so "1,000.00" in place of the file's
// "1000.00" proves that row 1 was rewritten although its value is the same.
void TestEditing::deleteEntry_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QStringList>("balances");
    QTest::addColumn<int>("current");
    QTest::newRow("first") << 1 << QStringList{kGroceries, kFuel} << QStringList{"-45.50", "-75.50"} << 1;
    QTest::newRow("middle") << 2 << QStringList{kPay, kFuel} << QStringList{"1,000.00", "970.00"} << 2;
    // The new last row becomes current.
    QTest::newRow("last") << 3 << QStringList{kPay, kGroceries} << QStringList{"1,000.00", "954.50"} << 2;
}

void TestEditing::deleteEntry()
{
    QFETCH(int, row);
    QFETCH(QStringList, descriptions);
    QFETCH(QStringList, balances);
    QFETCH(int, current);
    Register reg(kThree);
    reg.current(row, colCat);
    FPrompts.clear();
    FPrompts.answer(TModalResult::mrYes);

    QVERIFY(reg.doc.DeleteEntry());
    QCOMPARE(reg.column(colDesc), descriptions);
    QCOMPARE(reg.column(colBalance), balances);
    QCOMPARE(reg.doc.Row(), current);
    QCOMPARE(reg.doc.Col(), int(colCat));
    // Recalculated and saved.
    QVERIFY(!reg.doc.Dirty());
    QCOMPARE(reg.fileLines().size(), 2);
    QCOMPARE(reg.fileLines().last(), reg.doc.Table().RowCommaText(2));
    QCOMPARE(reg.recorder.resets, 0);
    QCOMPARE(reg.recorder.removes, (QList<QPair<int, int>>{{row, row}}));
}

void TestEditing::deleteOnlyEntry()
{
    Register reg(QStringList{QStringLiteral("2026-01-02,,Income,Pay,*,,1000.00,1000.00")});
    reg.current(1);
    FPrompts.clear();
    FPrompts.answer(TModalResult::mrYes);

    QVERIFY(reg.doc.DeleteEntry());
    QCOMPARE(FPrompts.last().text, QStringLiteral("Are you sure you want to delete the \"Pay\" entry?"));
    // The empty register remains; the recalculation reads its blank Deposit cell as -1.00.
    QCOMPARE(reg.doc.Table().RowCount(), 2);
    QCOMPARE(reg.doc.Table().RowCells(1),
             (QStringList{"", "", "", "", "", "", "", "-1.00"}));
    QCOMPARE(reg.doc.Row(), 1);
    QVERIFY(!reg.doc.Dirty());
    QCOMPARE(reg.bytes(), QByteArray(",,,,,,,-1.00\r\n"));
    QCOMPARE(reg.recorder.resets, 0);
    QVERIFY(reg.recorder.removes.isEmpty());
}

// With the header current there is nothing to delete: the result is false and the user is not even
// asked.
void TestEditing::deleteOnHeaderDoesNothing()
{
    Register reg(kThree);
    reg.current(0);
    FPrompts.clear();
    QVERIFY(!reg.doc.DeleteEntry());
    QCOMPARE(FPrompts.count(), 0);
    QCOMPARE(reg.doc.Table().RowCount(), 4);
}

// A move swaps neighbours, so the last balance is 924.50 in any order while those before it
// change. With Fuel above Groceries the middle one is 1000.00 - 30.00 = 970.00 instead of 954.50.
void TestEditing::move_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("balances");
    const QStringList unmoved{kPay, kGroceries, kFuel};
    const QStringList unmovedBalances{"1,000.00", "954.50", "924.50"};
    QTest::newRow("up from last") << true << 3 << QStringList{kPay, kFuel, kGroceries} << 2
                                  << QStringList{"1,000.00", "970.00", "924.50"};
    QTest::newRow("up from middle") << true << 2 << QStringList{kGroceries, kPay, kFuel} << 1
                                    << QStringList{"-45.50", "954.50", "924.50"};
    QTest::newRow("down from first") << false << 1 << QStringList{kGroceries, kPay, kFuel} << 2
                                     << QStringList{"-45.50", "954.50", "924.50"};
    QTest::newRow("down from middle") << false << 2 << QStringList{kPay, kFuel, kGroceries} << 3
                                      << QStringList{"1,000.00", "970.00", "924.50"};
    // No move possible: the rows stay, and the command still recalculates and saves.
    QTest::newRow("up from first") << true << 1 << unmoved << 1 << unmovedBalances;
    QTest::newRow("down from last") << false << 3 << unmoved << 3 << unmovedBalances;
    QTest::newRow("up from header") << true << 0 << unmoved << 0 << unmovedBalances;
    // Row 0 has the first entry below it, so without a check this would swap the captions with an
    // entry.
    QTest::newRow("down from header") << false << 0 << unmoved << 0 << unmovedBalances;
}

void TestEditing::move()
{
    QFETCH(bool, up);
    QFETCH(int, row);
    QFETCH(QStringList, descriptions);
    QFETCH(int, current);
    QFETCH(QStringList, balances);
    Register reg(kThree);
    reg.current(row, colDate);
    const bool moves = current != row;

    if (up)
        reg.doc.MoveEntryUp();
    else
        reg.doc.MoveEntryDown();
    QCOMPARE(reg.column(colDesc), descriptions);
    QCOMPARE(reg.doc.Row(), current);
    QCOMPARE(reg.doc.Col(), int(colDate));
    QCOMPARE(reg.doc.Dirty(), moves);
    QCOMPARE(reg.recorder.resets, 0);
    if (moves) {
        const int a = qMin(row, current), b = qMax(row, current);
        QCOMPARE(reg.recorder.changes, (QList<QList<int>>{{a, b, 0, kRegisterCols - 1}}));
    } else {
        QVERIFY(reg.recorder.changes.isEmpty());
    }

    // The menu command recalculates after the move, also when nothing moved.
    reg.doc.RecalcBalances();
    QCOMPARE(reg.column(colBalance), balances);
    QVERIFY(!reg.doc.Dirty());
    QCOMPARE(reg.fileLines().size(), 3);
    for (int r = 1; r <= 3; ++r)
        QCOMPARE(reg.fileLines().at(r - 1), reg.doc.Table().RowCommaText(r));
    QCOMPARE(reg.recorder.resets, 0);
}

void TestEditing::failedSaveKeepsChanges_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("descriptions");
    QTest::newRow("delete") << "delete" << QStringList{kPay, kFuel};
    QTest::newRow("move up") << "up" << QStringList{kGroceries, kPay, kFuel};
    QTest::newRow("move down") << "down" << QStringList{kPay, kFuel, kGroceries};
}

void TestEditing::failedSaveKeepsChanges()
{
    QFETCH(QString, command);
    QFETCH(QStringList, descriptions);
    Register reg(kThree);
    reg.current(2);
    reg.breakSaving();
    QVERIFY(!reg.doc.Dirty());
    FPrompts.clear();
    FPrompts.answer(TModalResult::mrYes);

    if (command == u"delete") {
        QVERIFY_THROWS_EXCEPTION(EFileError, reg.doc.DeleteEntry());
    } else {
        command == u"up" ? reg.doc.MoveEntryUp() : reg.doc.MoveEntryDown();
        QVERIFY_THROWS_EXCEPTION(EFileError, reg.doc.RecalcBalances());
    }
    // The change stays in the table and is still to be saved.
    QCOMPARE(reg.column(colDesc), descriptions);
    QVERIFY(reg.doc.Dirty());
    QCOMPARE(reg.fileLines(), kThree);
}

// Runs the commands on the middle one of 100,000 entries, where work that grows with the table
// would show in the times.
void TestEditing::largeRegister()
{
    const int n = 100000;
    Register reg(PaymentLines(n));
    QCOMPARE(reg.doc.Table().RowCount(), n + 1);
    const int middle = n / 2;
    QElapsedTimer timer;

    reg.current(middle);
    timer.start();
    reg.doc.ToggleRecon();
    reg.doc.CellEdited(colDesc, middle, QStringLiteral("Edited"));
    reg.doc.MoveEntryUp();
    // Up and then down brings the entry back to the middle row, which the two cell checks below
    // and the delete rely on.
    reg.doc.MoveEntryDown();
    const qint64 quick = timer.elapsed();
    QCOMPARE(reg.cell(colRecon, middle), QStringLiteral("*"));
    QCOMPARE(reg.cell(colDesc, middle), QStringLiteral("Edited"));

    FPrompts.answer(TModalResult::mrYes);
    timer.restart();
    QVERIFY(reg.doc.DeleteEntry());  // recalculates and saves
    const qint64 deleting = timer.elapsed();
    QCOMPARE(reg.doc.Table().RowCount(), n);
    // Each remaining entry is a payment of 1.00, so the last balance after the delete is minus
    // 99,999.00. It sits in row n - 1, as one entry is gone.
    QCOMPARE(reg.cell(colBalance, n - 1), AmountText(-TAmount(n - 1) * kAmountUnit));

    qInfo("100,000 entries: toggle + edit + move up + move down %lld ms; delete with recalculation "
          "and save %lld ms",
          quick, deleting);
    QCOMPARE(reg.recorder.resets, 0);
    QCOMPARE(reg.recorder.removes, (QList<QPair<int, int>>{{middle, middle}}));
    SPEED_GUARD(quick < 1000 && deleting < 10000,
                qPrintable(QStringLiteral("%1 ms, %2 ms").arg(quick).arg(deleting)));
}

// Runs the slots with a core application and no GUI, so no display is needed. The moc include
// after it is required because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestEditing)
#include "tst_editing.moc"
