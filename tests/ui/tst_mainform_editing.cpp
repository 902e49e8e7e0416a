// SPDX-License-Identifier: GPL-3.0-or-later
// Working in the register through the real main window: the entry panel,
// in-place editing, reconciliation and the grid's popup commands.
#include "MainFormTest.h"
#include "register/RegisterModel.h"
#include "shell/ui/MainUnit.h"
#include "support/ui/DatePicker.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>
#include <memory>

class TestMainFormEditing : public TMainFormTest {
    Q_OBJECT

    QString FFile;

    // Starts the window on a register file holding these bytes.
    TMainForm &Start(const QByteArray &bytes, bool autoSort = true)
    {
        // Kept in a member so that a test can read the register's bytes back after the window has
        // saved it.
        FFile = Path(QStringLiteral("Home.lb"));
        return StartWith(FFile, bytes, autoSort);
    }

    // Types an entry as a user would and presses Return in the amount box. No Tab is sent, so the
    // amount is read as typed, without the formatting that leaving the box brings.
    void TypeEntry(const QString &desc, const QString &amount, bool deposit = false,
                   const QString &cat = QString())
    {
        TMainForm &f = *FForm;
        f.DescEdit->setFocus();
        // Selecting first makes the typed keys replace what an earlier entry left in the box.
        f.DescEdit->selectAll();
        QTest::keyClicks(f.DescEdit, desc);
        f.AmountEdit->selectAll();
        QTest::keyClicks(f.AmountEdit, amount);
        f.cbDeposit->setChecked(deposit);
        f.CatEdit->selectAll();
        // Typing an empty string sends no keys and would leave the old category in place, so that
        // case clears the box.
        if (!cat.isEmpty())
            QTest::keyClicks(f.CatEdit, cat);
        else
            f.CatEdit->clear();
        QTest::keyClick(f.AmountEdit, Qt::Key_Return);
    }

    void SetPanelDate(const QDate &d) { FForm->DateEdit->setQDate(d); }

    // Takes the row first, unlike Cell(), which takes the column first. The numbers are those of
    // the document, with entries from row 1, and IndexOf() turns them into a model index.
    void MakeCurrent(int row, int col)
    {
        QTableView *g = FForm->MainGrid;
        const QModelIndex idx = FForm->Model()->IndexOf(row, col);
        g->setFocus();
        g->setCurrentIndex(idx);
    }

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void enterIntoEmptyRegister_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("deposit");
        // Counts row 0 as well, so a register with one entry has 2 rows and the new entry is at
        // rows - 1.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("balance");
        // An empty file: the new entry fills the blank row 1.
        QTest::newRow("empty file, payment") << QByteArray() << false << 2 << QStringLiteral("-12.50");
        QTest::newRow("empty file, deposit") << QByteArray() << true << 2 << QStringLiteral("12.50");
        // A blank line read from a file holds single spaces, so it counts as an entry.
        QTest::newRow("blank line read from file") << QByteArray(",,,,,,,\r\n") << true << 3
                                                   << QStringLiteral("11.50");
    }

    void enterIntoEmptyRegister()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, deposit);
        QFETCH(int, rows);
        QFETCH(QString, balance);
        TMainForm &f = Start(bytes);
        SetPanelDate(QDate(2026, 3, 2));
        TypeEntry(QStringLiteral("Coffee beans"), QStringLiteral("12.5"), deposit, QStringLiteral("Food"));
        QCOMPARE(f.Doc().Table().RowCount(), rows);
        const int r = rows - 1;
        QCOMPARE(Cell(colDate, r), QStringLiteral("2026-03-02"));
        QCOMPARE(Cell(colDesc, r), QStringLiteral("Coffee beans"));
        QCOMPARE(Cell(deposit ? colDeposit : colPayment, r), QStringLiteral("12.50"));
        QCOMPARE(Cell(colBalance, r), balance);
        QCOMPARE(f.Doc().Row(), r);
        QCOMPARE(f.Doc().Col(), int(colBalance));
        QVERIFY(!f.Doc().Dirty());
        // Saved at once; the panel is reset, keeping the date, and the focus is back in the description.
        const QByteArray saved = ReadBytes(FFile);
        QVERIFY(saved.contains("2026-03-02,,Food,\"Coffee beans\","));
        QCOMPARE(f.DescEdit->text(), QString());
        QCOMPARE(f.AmountEdit->text(), QStringLiteral("0.00"));
        QCOMPARE(f.DateEdit->qdate(), QDate(2026, 3, 2));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.DescEdit));
    }

    void enterRefusals_data()
    {
        QTest::addColumn<QString>("desc");
        QTest::addColumn<QString>("amount");
        QTest::newRow("blank description") << QStringLiteral("   ") << QStringLiteral("5.00");
        QTest::newRow("zero") << QStringLiteral("Rent") << QStringLiteral("0");
        QTest::newRow("negative") << QStringLiteral("Rent") << QStringLiteral("-5");
        QTest::newRow("not a number") << QStringLiteral("Rent") << QStringLiteral("abc");
        QTest::newRow("empty") << QStringLiteral("Rent") << QString();
    }

    void enterRefusals()
    {
        QFETCH(QString, desc);
        QFETCH(QString, amount);
        const QByteArray bytes("2026-03-01,,,Pay,,,\"1,000.00\",\"1,000.00\"\r\n");
        TMainForm &f = Start(bytes);
        TypeEntry(desc, amount);
        QCOMPARE(f.Doc().Table().RowCount(), 2);
        QCOMPARE(ReadBytes(FFile), bytes);
        QCOMPARE(FPrompts->count(), 0);
        QVERIFY(!f.Doc().Dirty());
    }

    void requiredCategory()
    {
        TMainForm &f = Start(QByteArray());
        f.Settings().SetRequireCategory(true);
        TypeEntry(QStringLiteral("Groceries"), QStringLiteral("20"));
        // An empty register already has its blank row 1, so a refused entry shows as an empty
        // description there, not as a missing row.
        QCOMPARE(Cell(colDesc, 1), QString());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.CatEdit));
        // A deposit never needs a category.
        TypeEntry(QStringLiteral("Refund"), QStringLiteral("20"), true);
        QCOMPARE(Cell(colDesc, 1), QStringLiteral("Refund"));
    }

    void clearFieldsOff()
    {
        TMainForm &f = Start(QByteArray());
        f.cbClearFields->setChecked(false);
        TypeEntry(QStringLiteral("Gas"), QStringLiteral("30"), true, QStringLiteral("Car"));
        QCOMPARE(f.DescEdit->text(), QStringLiteral("Gas"));
        // Still "30", not "30.00": entering reads the box but does not rewrite it when the fields
        // are kept.
        QCOMPARE(f.AmountEdit->text(), QStringLiteral("30"));
        QVERIFY(f.cbDeposit->isChecked());
        QCOMPARE(f.CatEdit->text(), QStringLiteral("Car"));
    }

    void autoSortPlacesEntryFirst()
    {
        TMainForm &f = Start(QByteArray("2026-03-05,,,A,,10.00,,-10.00\r\n"
                                        "2026-03-06,,,B,,10.00,,-20.00\r\n"));
        // Earlier than both entries in the file, so sorting has to move the new one from the end
        // to the front.
        SetPanelDate(QDate(2026, 3, 1));
        TypeEntry(QStringLiteral("Early"), QStringLiteral("100"), true);
        QCOMPARE(Cell(colDesc, 1), QStringLiteral("Early"));
        // All balances after the new row are worked out again: 100.00, then 100.00 - 10.00 =
        // 90.00, then 90.00 - 10.00 = 80.00.
        QCOMPARE(Cell(colBalance, 1), QStringLiteral("100.00"));
        QCOMPARE(Cell(colBalance, 2), QStringLiteral("90.00"));
        QCOMPARE(Cell(colBalance, 3), QStringLiteral("80.00"));
        // The current row follows the entry to its sorted place.
        QCOMPARE(f.Doc().Row(), 1);
    }

    void menuShortcutsWinOverTextBoxes()
    {
        // Ctrl+A is Auto Sort, also while typing a description.
        TMainForm &f = Start(QByteArray());
        QVERIFY(f.Settings().AutoSort());
        // Qt matches menu shortcuts only in the active window.
        f.activateWindow();
        f.DescEdit->setFocus();
        QTest::keyClicks(f.DescEdit, QStringLiteral("Rent"));
        // A QLineEdit by itself claims Ctrl+A for Select All, so the window has to let the menu
        // have it first.
        QTest::keyClick(f.DescEdit, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(!f.Settings().AutoSort());
        QVERIFY(!f.mmDataAutoSort->isChecked());
        QCOMPARE(f.DescEdit->text(), QStringLiteral("Rent"));
    }

    void amountEditExit_data()
    {
        // Leaving the box rewrites its text with two decimals, and what cannot be read as a number
        // becomes 0.00.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one decimal") << QStringLiteral("12.5") << QStringLiteral("12.50");
        QTest::newRow("grouped digits do not read") << QStringLiteral("1,234.50") << QStringLiteral("0.00");
        QTest::newRow("junk") << QStringLiteral("x") << QStringLiteral("0.00");
    }

    void amountEditExit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TMainForm &f = Start(QByteArray());
        // The box must really have the focus, or Tab would not make it lose it and the text would
        // stay as typed.
        f.AmountEdit->setFocus();
        f.AmountEdit->selectAll();
        QTest::keyClicks(f.AmountEdit, typed);
        QTest::keyClick(f.AmountEdit, Qt::Key_Tab);
        QCOMPARE(f.AmountEdit->text(), shown);
    }

    void enterWithGroupedAmountInBox()
    {
        // Enter pressed while the focus is still in the box reads 1,234.50.
        TMainForm &f = Start(QByteArray());
        TypeEntry(QStringLiteral("Laptop"), QStringLiteral("1,234.50"));
        QCOMPARE(Cell(colPayment, 1), QStringLiteral("1,234.50"));
        QVERIFY(!f.Doc().Dirty());
    }

    void editorRefusesBalanceAndHeader()
    {
        TMainForm &f = Start(QByteArray("2026-03-01,,,Pay,,,\"1,000.00\",\"1,000.00\"\r\n"));
        QVERIFY(!(f.Model()->flags(f.Model()->IndexOf(1, colBalance)) & Qt::ItemIsEditable));
        MakeCurrent(1, colBalance);
        QTest::keyClick(f.MainGrid, Qt::Key_9);
        QCOMPARE(Cell(colBalance, 1), QStringLiteral("1,000.00"));
        QVERIFY(!f.Doc().Dirty());
        // The header is the view's header: it has no editor at all.
        QVERIFY(f.MainGrid->horizontalHeader()->isVisible());
        QCOMPARE(f.Model()->headerData(colBalance, Qt::Horizontal).toString(), QStringLiteral("Balance"));
    }

    void editReachesFileAtNextSave()
    {
        const QByteArray bytes("2026-03-01,,,Pay,,,\"1,000.00\",\"1,000.00\"\r\n");
        TMainForm &f = Start(bytes);
        MakeCurrent(1, colPayment);
        // Typing into the current cell opens its editor with the key typed.
        QTest::keyClick(f.MainGrid, Qt::Key_A);
        auto *editor = f.MainGrid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor && editor->isVisible());
        QTest::keyClicks(editor, QStringLiteral("bc"));
        // Enter in the cell editor commits the cell; it does not enter what the panel holds.
        f.DescEdit->setText(QStringLiteral("Not this"));
        f.AmountEdit->setText(QStringLiteral("5.00"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(Cell(colPayment, 1), QStringLiteral("abc"));
        QCOMPARE(f.Doc().Table().RowCount(), 2);
        QVERIFY(f.Doc().Dirty());
        QCOMPARE(ReadBytes(FFile), bytes);  // only set dirty, not saved
        f.mmDataRecalc->trigger();
        QVERIFY(!f.Doc().Dirty());
        // "abc" is shorter than four characters, so the entry still counts as a deposit.
        QCOMPARE(ReadBytes(FFile),
                 QByteArray("2026-03-01,\" \",\" \",Pay,\" \",abc,\"1,000.00\",\"1,000.00\"\r\n"));
    }

    void reconciledToggle_data()
    {
        // The bytes of the mark as they stand in the file, with their quotes where needed.
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("blank") << QByteArray("\" \"") << QStringLiteral("*") << QStringLiteral(" ");
        QTest::newRow("reconciled") << QByteArray("*") << QStringLiteral(" ") << QStringLiteral("*");
        // Anything but "*" counts as not reconciled. The first toggle overwrites "x" with "*" and
        // the second leaves a space, so the old text does not come back.
        QTest::newRow("other text") << QByteArray("x") << QStringLiteral("*") << QStringLiteral(" ");
    }

    void reconciledToggle()
    {
        QFETCH(QByteArray, mark);
        QFETCH(QString, first);
        QFETCH(QString, second);
        TMainForm &f = Start("2026-03-01,,,Pay," + mark + ",,\"1,000.00\",\"1,000.00\"\r\n");
        MakeCurrent(1, colDesc);
        QTest::keyClick(f.MainGrid, Qt::Key_F8);
        QCOMPARE(Cell(colRecon, 1), first);
        QVERIFY(f.Doc().Dirty());
        QTest::keyClick(f.MainGrid, Qt::Key_F8);
        QCOMPARE(Cell(colRecon, 1), second);
    }

    void reconModeGestures()
    {
        TMainForm &f = Start(QByteArray("2026-03-01,,,A,,,1.00,1.00\r\n2026-03-02,,,B,,,1.00,2.00\r\n"));
        f.mmDataReconMode->trigger();
        QVERIFY(f.ReconMode());
        // The panel is switched off in this mode, so no entry can be typed while marks are being
        // set.
        QVERIFY(!f.DescEdit->isEnabled());
        QVERIFY(!f.btnEnter->isEnabled());
        QVERIFY(f.StatusText().endsWith(QStringLiteral(" - Reconciliation Mode")));
        MakeCurrent(1, colDesc);
        QTest::keyClick(f.MainGrid, Qt::Key_Space);
        QCOMPARE(Cell(colRecon, 1), QStringLiteral("*"));
        // Space marks the entry and steps down, so a list can be ticked off by pressing it again
        // and again.
        QCOMPARE(f.Doc().Row(), 2);
        // Space on the last row toggles it and stays there.
        QTest::keyClick(f.MainGrid, Qt::Key_Space);
        QCOMPARE(Cell(colRecon, 2), QStringLiteral("*"));
        QCOMPARE(f.Doc().Row(), 2);
        // A double click toggles too, and no editor opens.
        const QRect r = f.MainGrid->visualRect(f.Model()->IndexOf(1, colDesc));
        // One click only makes row 1 current and leaves its mark alone. The rectangle is in
        // viewport coordinates, so the events go to the viewport.
        QTest::mouseClick(f.MainGrid->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(f.Doc().Row(), 1);
        QCOMPARE(Cell(colRecon, 1), QStringLiteral("*"));
        QTest::mouseDClick(f.MainGrid->viewport(), Qt::LeftButton, {}, r.center());
        // The whole double click counts as one toggle, from "*" to a space; two toggles would end
        // at "*" again.
        QCOMPARE(Cell(colRecon, 1), QStringLiteral(" "));
        QCOMPARE(Cell(colDesc, 1), QStringLiteral("A"));
    }

    void reconModeTwiceLeavesPanelEnabled()
    {
        TMainForm &f = Start(QByteArray());
        // Four triggers go in and out of the mode twice, so it ends switched off.
        for (int i = 0; i < 4; ++i)
            f.mmDataReconMode->trigger();
        QVERIFY(!f.ReconMode());
        QVERIFY(f.DescEdit->isEnabled());
        QVERIFY(f.btnEnter->isEnabled());
        // Leaving the mode has to give back cell editing as well as the panel.
        QVERIFY(f.Model()->flags(f.Model()->IndexOf(1, colDesc)) & Qt::ItemIsEditable);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.DescEdit));
        // The status text is the path alone again, without the ending the mode adds.
        QCOMPARE(f.StatusText(), FFile);
    }

    void rightClickMakesCurrentAndChecks()
    {
        TMainForm &f = Start(QByteArray("2026-03-01,,,A,*,,1.00,1.00\r\n2026-03-02,,,B,,,1.00,2.00\r\n"));
        MakeCurrent(2, colDesc);
        const QRect r = f.MainGrid->visualRect(f.Model()->IndexOf(1, colDesc));
        QTest::mousePress(f.MainGrid->viewport(), Qt::RightButton, {}, r.center());
        QCOMPARE(f.Doc().Row(), 1);
        QTRY_VERIFY(f.pmMainGrid->isVisible());
        QVERIFY(f.pmgRecon->isChecked());
        f.pmMainGrid->close();
        // The register's four items first, in their order; the items of
        // other features (Make Recurring) after them.
        const QList<QAction *> items = f.pmMainGrid->actions();
        QVERIFY(items.size() >= 4);
        QCOMPARE(items.mid(0, 4), (QList<QAction *>{f.pmgRecon, f.pmgDelete, f.pmgMoveUp, f.pmgMoveDown}));
    }

    void deleteEntries()
    {
        TMainForm &f = Start(QByteArray("2026-03-01,\" \",\" \",A,\" \",\" \",1.00,1.00\r\n"
                                          "2026-03-02,\" \",\" \",B,\" \",\" \",2.00,3.00\r\n"));
        MakeCurrent(2, colDesc);
        // The answer is set beforehand because the question is asked inside trigger().
        FPrompts->answer(TModalResult::mrYes);
        f.pmgDelete->trigger();
        QCOMPARE(FPrompts->last().caption, QStringLiteral("Delete Entry"));
        QCOMPARE(FPrompts->last().text, QStringLiteral("Are you sure you want to delete the \"B\" entry?"));
        QCOMPARE(f.Doc().Table().RowCount(), 2);
        // Row 2 was the last one, so the current row steps back to the entry above.
        QCOMPARE(f.Doc().Row(), 1);
        QCOMPARE(ReadBytes(FFile), QByteArray("2026-03-01,\" \",\" \",A,\" \",\" \",1.00,1.00\r\n"));
        // The only entry: the blank row stays and the recalculation writes -1.00.
        FPrompts->answer(TModalResult::mrYes);
        f.pmgDelete->trigger();
        // Row 1 is blanked, not removed: the table does not go below 2 rows.
        QCOMPARE(f.Doc().Table().RowCount(), 2);
        QCOMPARE(ReadBytes(FFile), QByteArray(",,,,,,,-1.00\r\n"));
        // No keeps it.
        FPrompts->answer(TModalResult::mrNo);
        f.pmgDelete->trigger();
        QCOMPARE(ReadBytes(FFile), QByteArray(",,,,,,,-1.00\r\n"));
    }

    void moveUpOnFirstStillSaves()
    {
        // The first balance is wrong on purpose. Moving the top entry up changes no order, so 9.99
        // turning into 1.00 shows that the command still recalculated and saved.
        TMainForm &f = Start(QByteArray("2026-03-01,,,A,,,1.00,9.99\r\n2026-03-02,,,B,,,2.00,3.00\r\n"));
        MakeCurrent(1, colDesc);
        f.pmgMoveUp->trigger();
        QCOMPARE(Cell(colDesc, 1), QStringLiteral("A"));
        QCOMPARE(ReadBytes(FFile), QByteArray("2026-03-01,\" \",\" \",A,\" \",\" \",1.00,1.00\r\n"
                                          "2026-03-02,\" \",\" \",B,\" \",\" \",2.00,3.00\r\n"));
        f.pmgMoveDown->trigger();
        QCOMPARE(Cell(colDesc, 2), QStringLiteral("A"));
        QCOMPARE(f.Doc().Row(), 2);
        // The rows change places and the balances are worked out in the new order: 2.00, then 2.00
        // + 1.00 = 3.00. The current row went along with A.
        QCOMPARE(ReadBytes(FFile), QByteArray("2026-03-02,\" \",\" \",B,\" \",\" \",2.00,2.00\r\n"
                                              "2026-03-01,\" \",\" \",A,\" \",\" \",1.00,3.00\r\n"));
    }

    void failedSaveAfterEnterKeepsEntry()
    {
        TMainForm &f = Start(QByteArray());
        // The register's folder disappears: the save after Enter fails.
        QDir sub(FDir->path());
        QVERIFY(QFile::remove(FFile));
        QVERIFY(QDir(FDir->path()).removeRecursively());
        FPrompts->answer(TModalResult::mrYes);  // the register is gone: save it there again
        TypeEntry(QStringLiteral("Lunch"), QStringLiteral("8"));
        QCOMPARE(Cell(colDesc, 1), QStringLiteral("Lunch"));
        QVERIFY(f.Doc().Dirty());
        QCOMPARE(FPrompts->count(), 2);
        QCOMPARE(FPrompts->messages.at(0).caption, QStringLiteral("Register Moved"));
        QCOMPARE(FPrompts->last().type, TMsgDlgType::mtError);
        QVERIFY2(FPrompts->last().text.startsWith(QStringLiteral("Cannot write ")), qPrintable(FPrompts->last().text));
        // Steps after the save did not run: the panel keeps its text.
        QCOMPARE(f.DescEdit->text(), QStringLiteral("Lunch"));
        QVERIFY(QDir().mkpath(FDir->path()));
    }
};

QTEST_MAIN(TestMainFormEditing)
#include "tst_mainform_editing.moc"
