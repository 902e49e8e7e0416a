// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that open their own dialogs, reached through the real main
// window's menus and keys: first run, find, sort, split, preferences and the
// reports.
#include "MainFormTest.h"
#include "register/RegisterModel.h"
#include "shell/MRU.h"
#include "shell/ui/MainUnit.h"
#include "support/ui/DatePicker.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QtTest>
#include <memory>

class TestMainFormCommands : public TMainFormTest {
    Q_OBJECT

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    // Starts without a register, so the program asks for an opening balance and creates the file
    // itself. The handler is set before Start() because the dialog appears as part of the start.
    void firstRunCreatesTheFirstRegister()
    {
        WhenModal([](QWidget *dlg) {
            auto *balance = dlg->findChild<QLineEdit *>(QStringLiteral("BalanceEdit"));
            QVERIFY(balance);
            balance->setFocus();
            // The typed amount must replace what the box holds, not be added to it.
            balance->selectAll();
            QTest::keyClicks(balance, QStringLiteral("1500"));
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        Start();
        const QString file = Path(QStringLiteral("2026.lb"));
        QTRY_COMPARE(FForm->Settings().LastFile(), file);
        // The typed 1500 is stored as a deposit with a thousands separator; that comma is why the
        // amounts are quoted in the file.
        QCOMPARE(ReadBytes(file),
                 QByteArray("2026-02-28,\" \",\" \",\"Beginning Balance\",\" \",\" \",\"1,500.00\",\"1,500.00\"\r\n"));
        QCOMPARE(Cell(colDeposit, 1), QStringLiteral("1,500.00"));
        QCOMPARE(FForm->ApplicationTitle(), QStringLiteral("Ledgerbox 2026"));
    }

    // The search ignores case: "GROCER" finds both "Groceries" and "groceries". It starts above
    // the selected last entry, so row 3 is passed over at first and only reached by wrapping from
    // row 1.
    void findAndFindNext()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, RegisterLine("2026-03-01", "Groceries", "10.00", "\" \"", "-10.00")
                                           + RegisterLine("2026-03-02", "Rent", "500.00", "\" \"", "-510.00")
                                           + RegisterLine("2026-03-03", "groceries", "5.00", "\" \"", "-515.00"));
        WhenModal([](QWidget *dlg) {
            auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("FindEdit"));
            QVERIFY(edit);
            QTest::keyClicks(edit, QStringLiteral("GROCER"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QTest::keyClick(&f, Qt::Key_F, Qt::ControlModifier);
        // Upward from the last entry: row 1 is the first match.
        QTRY_COMPARE(f.Doc().Row(), 1);
        // Col() is compared as an int, and QCOMPARE needs both sides to have the same type, hence
        // the cast of the enum value.
        QCOMPARE(f.Doc().Col(), int(colDesc));
        // After the dialog closes, the keyboard must be back in the grid.
        QCOMPARE(f.focusWidget(), static_cast<QWidget *>(f.Grid()));
        // Find Next repeats without the dialog and wraps to the last entry.
        f.mmDataFindNext->trigger();
        QCOMPARE(f.Doc().Row(), 3);
        QCOMPARE(FPrompts->count(), 0);
    }

    void sortByDateThroughTheMenu()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, RegisterLine("2026-03-05", "B", "1.00", "\" \"", "-1.00")
                                           + RegisterLine("2026-03-01", "A", "\" \"", "5.00", "4.00"));
        QTest::keyClick(&f, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(Cell(colDesc, 1), QStringLiteral("A"));
        QCOMPARE(Cell(colBalance, 2), QStringLiteral("4.00"));
        // Sorting also recomputes the running balances and saves. A now comes first with 5.00, and
        // B follows with 5.00 - 1.00 = 4.00; the old balances would have been 4.00 and -1.00.
        QCOMPARE(ReadBytes(file), RegisterLine("2026-03-01", "A", "\" \"", "5.00", "5.00")
                                      + RegisterLine("2026-03-05", "B", "1.00", "\" \"", "4.00"));
        // The wait cursor must be gone, or it would stay on for the whole application.
        QVERIFY(!QApplication::overrideCursor());
    }

    // The two entries of 2025 stay in the old file and the one of 2026 moves to the new file. The
    // new file opens with the balance reached before the split, 100.00 - 10.00 = 90.00, so its own
    // balances carry on from there.
    void splitShowsTheNewFile()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, RegisterLine("2025-12-01", "A", "\" \"", "100.00", "100.00")
                                           + RegisterLine("2025-12-20", "B", "10.00", "\" \"", "90.00")
                                           + RegisterLine("2026-01-05", "C", "5.00", "\" \"", "85.00"));
        WhenModal([](QWidget *dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Split Ledgerbox Register"));
            auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("NameEdit"));
            QVERIFY(name);
            QCOMPARE(name->text(), QStringLiteral("2026"));
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        f.mmFileSplit->trigger();
        const QString newFile = Path(QStringLiteral("2026.lb"));
        QTRY_COMPARE(f.Settings().LastFile(), newFile);
        QCOMPARE(Cell(colDesc, 1), QStringLiteral("Beginning Balance"));
        QCOMPARE(Cell(colDeposit, 1), QStringLiteral("90.00"));
        QCOMPARE(Cell(colDesc, 2), QStringLiteral("C"));
        QCOMPARE(f.Doc().Row(), 2);
        // The most recent file comes first: the new one, then the one that was split.
        QCOMPARE(f.MRU().Items(0), newFile);
        QCOMPARE(f.MRU().Items(1), file);
        QCOMPARE(ReadBytes(file), RegisterLine("2025-12-01", "A", "\" \"", "100.00", "100.00")
                                      + RegisterLine("2025-12-20", "B", "10.00", "\" \"", "90.00"));
    }

    void preferencesResetColumnWidths()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, QByteArray());
        const int w = f.Grid()->columnWidth(colDesc);
        f.Grid()->setColumnWidth(colDesc, w + 80);
        // The stored width and the width on screen are set to different wrong values, so each has
        // to be reset on its own.
        f.Settings().SetColWidth(colDesc, 999);
        WhenModal([](QWidget *dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Preferences"));
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnResetCols")), Qt::LeftButton);
            // Reset takes effect at once; leaving the dialog with Cancel does not bring the old
            // widths back.
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        });
        f.mmFilePrefs->trigger();
        QTRY_COMPARE(f.Settings().GetColWidth(colDesc), 300);
        QCOMPARE(f.Grid()->columnWidth(colDesc), w);
    }

    void reportsAreWrittenAndHandedToTheDesktop()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, RegisterLine("2024-01-01", "Pay", "\" \"", "\"1,000.00\"", "\"1,000.00\"")
                                           + RegisterLine("2024-01-05", "Market", "50.00", "\" \"", "950.00", "Food"));
        // An edit that is not saved yet shows in the report.
        f.Doc().CellEdited(colCat, 2, QStringLiteral("Groceries"));
        f.mmReportCatSummary->trigger();
        const QString summary = Path(QStringLiteral("Home Category Summary.txt"));
        QCOMPARE(FShell->openedFiles, QStringList{summary});
        QVERIFY(ReadBytes(summary).contains("  Groceries      50.00\r\n"));

        FPrompts->answer(TModalResult::mrYes);
        FPrompts->answer(TModalResult::mrNo);
        f.mmReportCatDetail->trigger();
        QCOMPARE(FShell->openedFiles.last(), Path(QStringLiteral("Home Category Detail by Month.txt")));

        WhenModal([](QWidget *dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Ledgerbox to Text"));
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        f.mmReportText->trigger();
        QTRY_COMPARE(FShell->openedFiles.last(), Path(QStringLiteral("Home.txt")));
        QVERIFY(ReadBytes(Path(QStringLiteral("Home.txt"))).startsWith(file.toUtf8() + "\r\n\r\nDate "));
        QVERIFY(f.Doc().Dirty());  // the reports change nothing
    }

    void failingReportShowsTheError()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        // The category field assigns 45 to Food while the payment is 50.00, so the parts do not
        // add up to the amount.
        TMainForm &f = StartWith(file, RegisterLine("2024-01-05", "Market", "50.00", "\" \"", "-50.00", "Food=45"));
        FPrompts->answer(TModalResult::mrNo);
        FPrompts->answer(TModalResult::mrNo);
        f.mmReportCatDetail->trigger();
        QCOMPARE(FPrompts->last().type, TMsgDlgType::mtError);
        // A failed report is neither opened nor left behind as a file; the error message is its
        // only result.
        QVERIFY(FShell->openedFiles.isEmpty());
        QVERIFY(!QFile::exists(Path(QStringLiteral("Home Category Detail.txt"))));
    }
};

QTEST_MAIN(TestMainFormCommands)
#include "tst_mainform_commands.moc"
