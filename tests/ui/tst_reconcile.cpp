// SPDX-License-Identifier: GPL-3.0-or-later
// Reconciling against a statement through the real main window: the
// statement balance dialog, the status bar section as marks are toggled,
// and the balance kept for each file across a restart.
#include "MainFormTest.h"
#include "register/RegisterModel.h"
#include "register/ui/ReconcileStatus.h"
#include "register/ui/EditMenu.h"
#include "shell/StatementStore.h"
#include "shell/ui/MainUnit.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

namespace {

// Enters statement balances, marks entries and reopens files in a running main window, comparing
// the status bar section with exact text. Register supplies three entries, and Start writes them
// only when the file is absent, then stores it as the last file before the window opens. That lets
// one test call Start twice with the same file. SetStatement and notAnAmount arm their dialog
// handler first and trigger the command afterwards, because a modal dialog holds control until it
// closes.
QByteArray Register()
{
    return RegisterLine("2026-01-02", "Pay", "\" \"", "\"1,000.00\"", "\"1,000.00\"", "Income")
           + RegisterLine("2026-01-05", "Groceries", "45.50", "\" \"", "954.50", "Food")
           + RegisterLine("2026-01-09", "Fuel", "30.00", "\" \"", "924.50", "Car");
}

} // namespace

class TestReconcile : public TMainFormTest {
    Q_OBJECT

    QString FFile;

    TMainForm &Start()
    {
        FFile = Path(QStringLiteral("Home.lb"));
        // A second Start in the same test must find the file as the first run left it, so existing
        // contents are not overwritten.
        if (!QFile::exists(FFile))
            WriteBytes(FFile, Register());
        StoreLastFile(FFile);
        return TMainFormTest::Start();
    }
    QString Section() const { return FForm->ReconStatus->Label()->text(); }
    // Rows count from 1, the first entry. F8 acts on the grid's current row, so the focus and the
    // index have to be set before the key is sent.
    void Toggle(int row)
    {
        FForm->MainGrid->setFocus();
        FForm->MainGrid->setCurrentIndex(FForm->Model()->IndexOf(row, colDesc));
        QTest::keyClick(FForm->MainGrid, Qt::Key_F8);
    }
    // Opens the dialog, types the text and presses OK.
    void SetStatement(const QString &text)
    {
        WhenModal([text](QWidget *dlg) {
            QLineEdit *edit = Child<QLineEdit>(dlg, "BalanceEdit");
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Statement Balance"));
            Retype(edit, text);
            SaveShot(dlg, QStringLiteral("statement-dialog"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        FForm->ReconStatus->mmDataStatement->trigger();
    }

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void sectionFollowsMarks()
    {
        TMainForm &f = Start();
        QLabel *label = f.ReconStatus->Label();
        QVERIFY(!label->isVisible());
        QCOMPARE(f.ReconStatus->mmDataStatement->text(), QStringLiteral("Statement &Balance..."));
        f.mmDataReconMode->trigger();
        QVERIFY(label->isVisible());
        // Without a statement balance there is nothing to subtract from, so the section leaves out
        // the difference.
        QCOMPARE(Section(), QStringLiteral("Cleared: 0.00   Statement: not set"));
        // The left-hand status text stays as it was.
        QCOMPARE(f.StatusText(), FFile + QStringLiteral(" - Reconciliation Mode"));

        SetStatement(QStringLiteral("954.50"));
        QCOMPARE(Section(), QStringLiteral("Cleared: 0.00   Statement: 954.50   Difference: 954.50"));
        // Marks the deposit of 1,000.00. The difference is statement less cleared: 954.50 -
        // 1,000.00 = -45.50.
        Toggle(1);
        QTRY_COMPARE(Section(), QStringLiteral("Cleared: 1,000.00   Statement: 954.50   Difference: -45.50"));
        // Adds the payment of 45.50 to the marks: 1,000.00 - 45.50 = 954.50, which matches the
        // statement and brings up the reconciled note.
        Toggle(2);
        QTRY_COMPARE(Section(),
                     QStringLiteral("Cleared: 954.50   Statement: 954.50   Difference: 0.00 (reconciled)"));
        SaveShot(f.statusBar(), QStringLiteral("reconcile-statusbar"));
        // Space in the mode toggles and moves on; undo takes the toggle back.
        QTest::keyClick(f.MainGrid, Qt::Key_Space);
        QTRY_COMPARE(Section(), QStringLiteral("Cleared: 1,000.00   Statement: 954.50   Difference: -45.50"));
        // Space was pressed on row 2, which unmarked the payment and moved the current row to 3.
        QCOMPARE(f.Doc().Row(), 3);
        f.EditMenu->mmEditUndo->trigger();
        QTRY_COMPARE(Section(),
                     QStringLiteral("Cleared: 954.50   Statement: 954.50   Difference: 0.00 (reconciled)"));

        f.mmDataReconMode->trigger();
        QVERIFY(!label->isVisible());
    }

    void keptAcrossRestart()
    {
        Start();
        SetStatement(QStringLiteral("-1,234.5"));
        // Ends the first run, so the balance seen after the next Start has to come from what was
        // stored.
        Close();
        TMainForm &f = Start();
        f.mmDataReconMode->trigger();
        // The typed -1,234.5 comes back with two decimals. Nothing is marked, so the difference
        // equals the statement balance.
        QCOMPARE(Section(), QStringLiteral("Cleared: 0.00   Statement: -1,234.50   Difference: -1,234.50"));
        // Another file has its own.
        const QString other = MakeFile(QStringLiteral("Other.lb"), Register());
        // The answer is queued before the command is triggered, since the command asks for the
        // file name straight away.
        FDialogs->answers << other;
        f.mmFileOpen->trigger();
        QTRY_COMPARE(Section(), QStringLiteral("Cleared: 0.00   Statement: not set"));
        // An empty box removes the balance.
        SetStatement(QStringLiteral("5"));
        QCOMPARE(Section(), QStringLiteral("Cleared: 0.00   Statement: 5.00   Difference: 5.00"));
        SetStatement(QString());
        QCOMPARE(Section(), QStringLiteral("Cleared: 0.00   Statement: not set"));
        TAmount v;
        // Setting and clearing the balance of the other file has left the first file's value
        // alone.
        QVERIFY(ReadStatementBalance(FFile, v));
        // The amount holds ten-thousandths: -1,234.50 x 10,000 = -12,345,000.
        QCOMPARE(v, TAmount(-12345000));
        QVERIFY(!ReadStatementBalance(other, v));
        QVERIFY(!StatementBalanceKey(FFile).contains(u'/'));
        // Paths that differ only in letter case get separate keys.
        QVERIFY(StatementBalanceKey(FFile) != StatementBalanceKey(FFile.toLower()));
    }

    void notAnAmount()
    {
        TMainForm &f = Start();
        bool warned = false;
        // The handler overwrites the flag at each message, so the last message shown decides the
        // result.
        FPrompts->onMessage = [&](const FakePrompts::Message &m) {
            warned = m.text == QStringLiteral("\"abc\" is not an amount.") && m.caption == "Statement Balance";
        };
        WhenModal([](QWidget *dlg) {
            QLineEdit *edit = Child<QLineEdit>(dlg, "BalanceEdit");
            Retype(edit, QStringLiteral("abc"));
            QTest::keyClick(edit, Qt::Key_Return);
            // The dialog stays open for a correction.
            QVERIFY(dlg->isVisible());
            // The refused text leaves the dialog open, so it has to be closed here for the trigger
            // below to return.
            static_cast<QDialog *>(dlg)->reject();
        });
        f.ReconStatus->mmDataStatement->trigger();
        QVERIFY(warned);
        TAmount v;
        QVERIFY(!ReadStatementBalance(FFile, v));
    }
};

QTEST_MAIN(TestReconcile)
#include "tst_reconcile.moc"
