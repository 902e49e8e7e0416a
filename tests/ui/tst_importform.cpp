// SPDX-License-Identifier: GPL-3.0-or-later
// File > Import... through the real main window: the preview dialog, its
// CSV layout controls, the duplicates, the category rule and the file that
// results.
#include "MainFormTest.h"
#include "import/ui/ImportForm.h"
#include "import/ui/ImportRulesForm.h"
#include "register/ui/EditMenu.h"
#include "shell/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

namespace {

QString ImportFixture(const QString &name) { return Fixture(QStringLiteral("import/") + name); }

// The register before the imports: a deposit and the first purchase of the
// European statement, already typed by hand.
const QByteArray kRegister = QByteArray("2024-01-10,\" \",\" \",Pay,\" \",\" \",1000.00,1000.00\r\n")
                             + "2024-01-15,\" \",Food,\"B\xe4" "ckerei Schmidt\",\" \",3.80,\" \",996.20\r\n";

// Returns null when another dialog is open. The warning alone does not fail a test; a QVERIFY on
// the result does that, and it leaves only the handler it stands in, not the test function.
TImportForm *Form(QWidget *dlg)
{
    auto *f = qobject_cast<TImportForm *>(dlg);
    if (!f)
        qWarning("the open dialog is no import preview");
    return f;
}

} // namespace

class TestImportForm : public TMainFormTest {
    Q_OBJECT
private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void menuItem()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), kRegister);
        auto *item = f.findChild<QAction *>(QStringLiteral("mmFileImport"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("&Import..."));
        // findChild searches the whole window, so finding the action does not yet show that it
        // sits in the File menu.
        QVERIFY(f.mmFile->actions().contains(item));
        // No other item of the File menu answers to I.
        for (QAction *a : f.mmFile->actions())
            if (a != item)
                QVERIFY2(!a->text().contains(QStringLiteral("&I"), Qt::CaseInsensitive), qPrintable(a->text()));
    }

    void europeanCsv()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kRegister);
        FDialogs->answers << ImportFixture(QStringLiteral("european-bank.csv"));
        bool shown = false;
        WhenModal([&](QWidget *dlg) {
            shown = true;
            TImportForm *form = Form(dlg);
            QVERIFY(form);
            QCOMPARE(form->windowTitle(), QStringLiteral("Import Bank Statement"));
            QVERIFY(form->gbLayout && form->gbLayout->isVisibleTo(form));
            QCOMPARE(form->cbDelimiter->currentText(), QStringLiteral("Semicolon"));
            QVERIFY(form->cbHeader->isChecked());
            QCOMPARE(form->cbDateFormat->currentText(), QStringLiteral("dd.MM.yyyy"));
            QCOMPARE(form->cbDecimal->currentIndex(), 1);
            QCOMPARE(form->RowCount(), 4);
            QCOMPARE(form->Duplicate(0), TDuplicateKind::InRegister);
            QVERIFY(!form->IsTicked(0));
            QCOMPARE(form->lblCount->text(), QStringLiteral("3 of 4 transactions will be added; 1 is already in the register."));
            QVERIFY(form->btnImport->isDefault());
            SaveShot(form, QStringLiteral("import-european-csv"));

            // A wrong decimal separator is shown as the line that fails.
            form->cbDecimal->setCurrentIndex(0);
            QVERIFY(form->lblError->isVisibleTo(form));
            QVERIFY(form->lblError->text().contains(QStringLiteral(": line 5: \"-3,80\" is not an amount")));
            QVERIFY(!form->btnImport->isEnabled());
            form->cbDecimal->setCurrentIndex(1);
            QVERIFY(!form->lblError->isVisibleTo(form));
            QCOMPARE(form->TickedCount(), 3);
            QTest::keyClick(form->tvTransactions, Qt::Key_Return);  // the default button
        });
        f.findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
        QTRY_VERIFY(shown);
        QVERIFY(FPrompts->messages.isEmpty());
        QCOMPARE(ReadBytes(file),
                 kRegister + "2024-01-16,,,Stadtwerke,,\"1,234.56\",,-238.36\r\n"
                             "2024-01-31,,,\"Arbeitgeber GmbH\",,,\"2,500.00\",\"2,261.64\"\r\n"
                             "2024-02-02,,Food,\"B\xe4" "ckerei Schmidt\",,4.10,,\"2,257.54\"\r\n");
        QVERIFY(!f.Doc().Dirty());
        QCOMPARE(f.Doc().Row(), 5);

        // The layout chosen is remembered for this header line.
        FDialogs->answers << ImportFixture(QStringLiteral("european-bank.csv"));
        WhenModal([&](QWidget *dlg) {
            TImportForm *form = Form(dlg);
            QVERIFY(form);
            QCOMPARE(form->TickedCount(), 0);  // everything is in the register now
            QVERIFY(!form->btnImport->isEnabled());
            form->cbDescCol->setCurrentIndex(form->cbDescCol->findData(3));
            QTest::mouseClick(form->btnCancel, Qt::LeftButton);
        });
        f.findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
        const QByteArray after = ReadBytes(file);
        FDialogs->answers << ImportFixture(QStringLiteral("european-bank.csv"));
        WhenModal([&](QWidget *dlg) {
            TImportForm *form = Form(dlg);
            QVERIFY(form);
            QCOMPARE(form->cbDescCol->currentData().toInt(), 2);  // a cancelled choice is not kept
            form->reject();
        });
        f.findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
        QCOMPARE(ReadBytes(file), after);
    }

    // Uses the preview by keyboard, switches the delimiter to a wrong one and back, and leaves
    // with Escape, after which the register must be unchanged.
    void keyboardAndDelimiter()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kRegister);
        FDialogs->answers << ImportFixture(QStringLiteral("debit-credit.csv"));
        WhenModal([&](QWidget *dlg) {
            TImportForm *form = Form(dlg);
            QVERIFY(form);
            QCOMPARE(form->cbAmounts->currentIndex(), 1);  // debit and credit columns
            // With separate debit and credit columns there is no single amount column to choose.
            QVERIFY(!form->cbAmountCol->isEnabled());
            QCOMPARE(form->TickedCount(), 3);
            QTRY_VERIFY(form->tvTransactions->hasFocus());  // once the dialog is active
            // Row 0 is current when the table gets the focus, so Down and Space untick row 1. The
            // count line then has no part about duplicates, as there are none.
            QTest::keyClick(form->tvTransactions, Qt::Key_Down);
            QTest::keyClick(form->tvTransactions, Qt::Key_Space);
            QVERIFY(!form->IsTicked(1));
            QCOMPARE(form->lblCount->text(), QStringLiteral("2 of 3 transactions will be added."));
            // Another delimiter splits the lines afresh.
            form->cbDelimiter->setCurrentIndex(form->cbDelimiter->findData(QStringLiteral(";")));
            // The file is separated by commas, so splitting at semicolons yields no date column,
            // hence no rows and nothing to import. Choosing the comma again brings all three rows
            // back.
            QCOMPARE(form->RowCount(), 0);
            QVERIFY(form->lblError->text().endsWith(QStringLiteral("debit-credit.csv: line 1: no column holds dates.")));
            QVERIFY(!form->btnImport->isEnabled());
            form->cbDelimiter->setCurrentIndex(form->cbDelimiter->findData(QStringLiteral(",")));
            QCOMPARE(form->RowCount(), 3);
            QVERIFY(!form->lblError->isVisibleTo(form));
            QTest::keyClick(form, Qt::Key_Escape);
        });
        f.findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
        QCOMPARE(ReadBytes(file), kRegister);
    }

    // Unticks one of three transactions, imports the rest and offers the same file again.
    void ofxImportedOnce()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kRegister, false);
        FDialogs->answers << ImportFixture(QStringLiteral("statement-sgml.ofx"));
        WhenModal([&](QWidget *dlg) {
            TImportForm *form = Form(dlg);
            QVERIFY(form);
            // An OFX file names its own fields, so the preview has no group for a CSV layout and
            // the pointer is null.
            QVERIFY(!form->gbLayout);
            QCOMPARE(form->RowCount(), 3);
            form->SetTicked(2, false);  // the payroll stays out
            QTest::mouseClick(form->btnImport, Qt::LeftButton);
        });
        f.findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
        // 996.20 - 42.17 = 954.03, and 954.03 - 1,250.00 = -295.97. The check number 1043 goes
        // into the second column.
        QCOMPARE(ReadBytes(file), kRegister + "2024-01-15,,,\"CORNER GROCERY\",,42.17,,954.03\r\n"
                                              "2024-01-18,1043,,\"CHECK 1043\",,\"1,250.00\",,-295.97\r\n");
        // Its bank ids are remembered for this register: the same file again
        // offers the two as imported before, and the third as new.
        FDialogs->answers << ImportFixture(QStringLiteral("statement-sgml.ofx"));
        WhenModal([&](QWidget *dlg) {
            TImportForm *form = Form(dlg);
            QVERIFY(form);
            // Both rows are in the register by now too, but the remembered bank id decides the
            // kind: ImportedBefore and not InRegister. The payroll was left out, so its id was not
            // remembered.
            QCOMPARE(form->Duplicate(0), TDuplicateKind::ImportedBefore);
            QCOMPARE(form->Duplicate(1), TDuplicateKind::ImportedBefore);
            QCOMPARE(form->Duplicate(2), TDuplicateKind::None);
            QVERIFY(form->IsTicked(2));
            form->reject();
        });
        f.findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
    }

    // With the setting on, ticked payments without a category stop the import. Deposits do not:
    // the gift of 100.00 is imported with an empty category.
    void categoryRequired()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kRegister);
        f.Settings().SetRequireCategory(true);
        FDialogs->answers << ImportFixture(QStringLiteral("no-header.csv"));
        int asked = 0;
        WhenModal([&](QWidget *dlg) {
            TImportForm *form = Form(dlg);
            QVERIFY(form);
            QVERIFY(!form->cbHeader->isChecked());
            QTest::mouseClick(form->btnImport, Qt::LeftButton);
            // Counted while the preview is still open. The total is still 1 after the import, so
            // the second click raised no further message.
            asked = FPrompts->count();
            QVERIFY(form->isVisible());  // still open
            QCOMPARE(FPrompts->last().text,
                     QStringLiteral("2 ticked payments have no category. Give each a category or untick it."));
            // The category is typed into the preview.
            QCOMPARE(form->tvTransactions->currentIndex().row(), 0);
            form->tvTransactions->model()->setData(form->tvTransactions->currentIndex(), QStringLiteral("Travel"));
            // The other payment is dealt with in the second way the message offers. That leaves
            // the bus ticket, 996.20 - 12.00 = 984.20, and the gift, 984.20 + 100.00 = 1,084.20.
            form->SetTicked(1, false);
            QTest::mouseClick(form->btnImport, Qt::LeftButton);
        });
        f.findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
        QCOMPARE(asked, 1);
        QCOMPARE(FPrompts->count(), 1);
        QCOMPARE(ReadBytes(file), kRegister + "2024-03-01,,Travel,\"Bus ticket\",,12.00,,984.20\r\n"
                                              "2024-03-05,,,Gift,,,100.00,\"1,084.20\"\r\n");
    }

    void unreadableFile()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kRegister);
        const QString bad = MakeFile(QStringLiteral("bad.qif"), "!Type:Bank\nDyesterday\nT-1\n^\n");
        FDialogs->answers << bad;
        f.findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
        QCOMPARE(FPrompts->count(), 1);
        QCOMPARE(FPrompts->last().text, QStringLiteral("Cannot read ") + bad + QStringLiteral(": line 2: \"yesterday\" is not a date."));
        QCOMPARE(ReadBytes(file), kRegister);

        // Without an open register nothing is asked.
        f.Settings().SetLastFile(QString());
        const int asked = int(FDialogs->asked.size());
        f.findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
        QCOMPARE(int(FDialogs->asked.size()), asked);
        QCOMPARE(FPrompts->last().text,
                 QStringLiteral("No register is open. Use File > Open or File > New."));
    }

    // The detection cannot read the file: the preview opens anyway, with the
    // file's first lines, the reason and the layout to set by hand.
    void layoutSetByHand()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kRegister);
        // Commas inside the texts split the records as evenly as the semicolons.
        const QString csv = MakeFile(QStringLiteral("commas.csv"), "Datum;Text, Art, Ort;Betrag\n05.03.2024;Miete, Haus, Nord;-850\n"
                                                                   "06.03.2024;Brot, hell, Laden;-4\n");
        FDialogs->answers << csv;
        bool shown = false;
        WhenModal([&](QWidget *dlg) {
            shown = true;
            TImportForm *form = Form(dlg);
            QVERIFY(form);
            QCOMPARE(form->cbDelimiter->currentText(), QStringLiteral("Comma"));
            QVERIFY(form->lblError->isVisibleTo(form));
            QCOMPARE(form->lblError->text(), QStringLiteral("Cannot read ") + csv + QStringLiteral(": line 1: no column holds dates."));
            QVERIFY(form->pteRaw->isVisibleTo(form));
            QVERIFY(form->pteRaw->toPlainText().startsWith(QStringLiteral("Datum;Text, Art, Ort;Betrag\n05.03.2024;")));
            QVERIFY(!form->btnImport->isEnabled());
            QTRY_VERIFY(form->cbDelimiter->hasFocus());
            SaveShot(form, QStringLiteral("import-layout-by-hand"));
            form->cbDelimiter->setCurrentIndex(1);  // Semicolon
            QVERIFY(!form->lblError->isVisibleTo(form));
            QVERIFY(!form->pteRaw->isVisibleTo(form));
            QCOMPARE(form->TickedCount(), 2);
            QVERIFY(form->btnImport->isEnabled());
            QTest::mouseClick(form->btnImport, Qt::LeftButton);
        });
        f.findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
        QTRY_VERIFY(shown);
        QVERIFY(FPrompts->messages.isEmpty());
        QCOMPARE(ReadBytes(file), kRegister + "2024-03-05,,,\"Miete, Haus, Nord\",,850.00,,146.20\r\n"
                                              "2024-03-06,,,\"Brot, hell, Laden\",,4.00,,142.20\r\n");
    }

    // No date tells day from month: the preview says which order it took,
    // with the date format in focus.
    void dateOrderAssumed()
    {
        StartWith(Path(QStringLiteral("Home.lb")), kRegister);
        FDialogs->answers << ImportFixture(QStringLiteral("day-undecided.csv"));
        bool shown = false;
        WhenModal([&](QWidget *dlg) {
            shown = true;
            TImportForm *form = Form(dlg);
            QVERIFY(form);
            const QString format = form->cbDateFormat->currentText();
            QVERIFY(format == QLatin1String("dd/MM/yyyy") || format == QLatin1String("MM/dd/yyyy"));
            QVERIFY(form->lblDateOrder->isVisibleTo(form));
            QVERIFY(form->lblDateOrder->text().contains(QStringLiteral("(%1)").arg(format)));
            QTRY_VERIFY(form->cbDateFormat->hasFocus());
            // Once a format is chosen the order is the user's own.
            form->cbDateFormat->setCurrentIndex(form->cbDateFormat->findText(
                format == QLatin1String("dd/MM/yyyy") ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy")));
            QVERIFY(!form->lblDateOrder->isVisibleTo(form));
            form->reject();
        });
        FForm->findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
        QTRY_VERIFY(shown);
    }

    // A file of two accounts: the preview offers each, one at a time.
    void accountChosen()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kRegister);
        FDialogs->answers << ImportFixture(QStringLiteral("two-statements.ofx"));
        bool shown = false;
        WhenModal([&](QWidget *dlg) {
            shown = true;
            TImportForm *form = Form(dlg);
            QVERIFY(form);
            QVERIFY(form->cbAccount && form->cbAccount->isVisibleTo(form));
            QCOMPARE(form->cbAccount->count(), 2);
            QCOMPARE(form->cbAccount->itemText(0), QStringLiteral("Checking 12345678 (3 transactions)"));
            QCOMPARE(form->cbAccount->itemText(1), QStringLiteral("Credit card 4000111122223333 (1 transaction)"));
            QCOMPARE(form->RowCount(), 3);
            form->cbAccount->setCurrentIndex(1);
            QCOMPARE(form->RowCount(), 1);
            QTest::mouseClick(form->btnImport, Qt::LeftButton);
        });
        f.findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
        QTRY_VERIFY(shown);
        QCOMPARE(ReadBytes(file), kRegister + "2024-01-22,,,\"BOOK NOOK\",,64.00,,932.20\r\n");
    }

    // A long split category is cut in its cell, whole in its tooltip, and
    // the amounts stay in view.
    void longCategoryCut()
    {
        StartWith(Path(QStringLiteral("Home.lb")), kRegister);
        QByteArray qif = "!Type:Bank\nD01/05/2024\nT-90.00\nPWarehouse\n";
        for (int i = 0; i < 8; ++i)
            qif += "SHousehold supplies and cleaning things " + QByteArray::number(i) + "\n$-10.00\n";
        qif += "SGroceries\n$-10.00\n^\n";
        FDialogs->answers << MakeFile(QStringLiteral("long.qif"), qif);
        bool shown = false;
        WhenModal([&](QWidget *dlg) {
            shown = true;
            TImportForm *form = Form(dlg);
            QVERIFY(form);
            QTableView *tv = form->tvTransactions;
            const QModelIndex cat = tv->model()->index(0, 4);
            QVERIFY(tv->model()->data(cat).toString().size() > 300);
            QCOMPARE(tv->model()->data(cat, Qt::ToolTipRole), tv->model()->data(cat));
            QTRY_VERIFY(tv->isVisible());
            const int paymentRight = tv->columnViewportPosition(5) + tv->columnWidth(5);
            QVERIFY2(paymentRight <= tv->viewport()->width(), qPrintable(QString::number(paymentRight)));
            form->reject();
        });
        FForm->findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
        QTRY_VERIFY(shown);
    }

    // A changed category offers a rule; the rule is kept beside the
    // register, shown in the preview, and managed in the Rules dialog.
    void rulesOfferedAndKept()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kRegister);
        const QString rulesPath = Path(QStringLiteral("Home.rules"));
        FDialogs->answers << ImportFixture(QStringLiteral("statement-sgml.ofx"));
        bool shown = false, rulesShown = false;
        WhenModal([&](QWidget *dlg) {
            shown = true;
            TImportForm *form = Form(dlg);
            QVERIFY(form);
            QVERIFY(form->btnRules->isEnabled());
            QCOMPARE(form->btnRules->text(), QStringLiteral("Rul&es..."));
            // Row 2 is ACME PAYROLL.
            FPrompts->answer(TModalResult::mrYes);
            QAbstractItemModel *m = form->tvTransactions->model();
            m->setData(m->index(2, 4), QStringLiteral("Income"));
            QTRY_COMPARE(FPrompts->count(), 1);
            QCOMPARE(FPrompts->last().text, QStringLiteral("Always use Income for descriptions containing ACME PAYROLL?"));
            QTRY_VERIFY(QFile::exists(rulesPath));
            QCOMPARE(ReadBytes(rulesPath), QByteArray("ledgerbox import rules 1\ncontains ACME PAYROLL => Income\n"));
            QCOMPARE(form->RuleOf(2), 0);
            QCOMPARE(m->data(m->index(2, 7)).toString(), QStringLiteral("Category by the rule \"contains ACME PAYROLL\""));
            // A change answered No adds nothing.
            FPrompts->answer(TModalResult::mrNo);
            m->setData(m->index(0, 4), QStringLiteral("Food"));
            QTRY_COMPARE(FPrompts->count(), 2);
            QCOMPARE(ReadBytes(rulesPath), QByteArray("ledgerbox import rules 1\ncontains ACME PAYROLL => Income\n"));

            // The dialog: a rule added for the check.
            WhenModal([&](QWidget *rdlg) {
                rulesShown = true;
                auto *rf = qobject_cast<TImportRulesForm *>(rdlg);
                QVERIFY(rf);
                QCOMPARE(rf->twRules->rowCount(), 1);
                QCOMPARE(rf->twRules->item(0, 1)->text(), QStringLiteral("ACME PAYROLL"));
                QTest::mouseClick(rf->btnAdd, Qt::LeftButton);
                QCOMPARE(rf->twRules->rowCount(), 2);
                rf->twRules->item(1, 1)->setText(QStringLiteral("check 10"));
                // A rule without a category is refused.
                QTest::mouseClick(rf->btnOk, Qt::LeftButton);
                QVERIFY(rf->isVisible());
                QCOMPARE(FPrompts->last().text, QStringLiteral("A rule needs a category."));
                rf->twRules->item(1, 2)->setText(QStringLiteral("Bills"));
                rf->twRules->item(1, 3)->setText(QStringLiteral("Landlord"));
                SaveShot(rf, QStringLiteral("import-rules"));
                QTest::mouseClick(rf->btnOk, Qt::LeftButton);
            });
            QTest::mouseClick(form->btnRules, Qt::LeftButton);
            QVERIFY(rulesShown);
            QCOMPARE(form->RuleOf(1), 1);
            SaveShot(form, QStringLiteral("import-with-rules"));
            QCOMPARE(m->data(m->index(1, 3)).toString(), QStringLiteral("Landlord"));
            QCOMPARE(m->data(m->index(0, 4)).toString(), QStringLiteral("Food"));  // typed: kept
            QTest::mouseClick(form->btnImport, Qt::LeftButton);
        });
        f.findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
        QTRY_VERIFY(shown);
        QCOMPARE(ReadBytes(rulesPath), QByteArray("ledgerbox import rules 1\ncontains ACME PAYROLL => Income\n"
                                                  "contains check 10 => Bills => Landlord\n"));
        QCOMPARE(ReadBytes(file), kRegister + "2024-01-15,,Food,\"CORNER GROCERY\",,42.17,,954.03\r\n"
                                              "2024-01-18,1043,Bills,Landlord,,\"1,250.00\",,-295.97\r\n"
                                              "2024-01-31,,Income,\"ACME PAYROLL\",,,\"2,500.00\",\"2,204.03\"\r\n");
    }

    void oneUndoStep()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kRegister);
        FDialogs->answers << ImportFixture(QStringLiteral("statement-xml.qfx"));
        WhenModal([&](QWidget *dlg) { QTest::mouseClick(Form(dlg)->btnImport, Qt::LeftButton); });
        f.findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
        const QByteArray imported = ReadBytes(file);
        // Without this the undo check below would also pass if nothing had been imported.
        QVERIFY(imported != kRegister);
        QCOMPARE(f.EditMenu->mmEditUndo->text(), QStringLiteral("&Undo Import"));
        f.EditMenu->mmEditUndo->trigger();
        // Undo and redo write the file too, so both are checked on disk and not just in the table.
        QCOMPARE(ReadBytes(file), kRegister);
        // Two entries plus row 0, which holds no entry.
        QCOMPARE(f.Doc().Table().RowCount(), 3);
        f.EditMenu->mmEditRedo->trigger();
        QCOMPARE(ReadBytes(file), imported);
    }

    void fitsTheScreen()
    {
        // The preview's first size is wider than a small screen (or a screen
        // at a large scale factor): it is shown wholly within the available area.
        StartWith(Path(QStringLiteral("Home.lb")), kRegister);
        FDialogs->answers << ImportFixture(QStringLiteral("european-bank.csv"));
        QRect shown, area;
        bool importReachable = false;
        WhenModal([&](QWidget *dlg) {
            TImportForm *form = Form(dlg);
            QVERIFY(form);
            // The geometry is copied out here because the form is closed before the checks run.
            // frameGeometry() includes the title bar and borders, which must fit as well.
            shown = form->frameGeometry();
            area = form->screen()->availableGeometry();
            // The button's lower right corner in screen coordinates; if it is in the available
            // area, the button can be clicked.
            importReachable = area.contains(form->btnImport->mapToGlobal(form->btnImport->rect().bottomRight()));
            form->reject();
        });
        FForm->findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
        // Guards the test itself: on a wider screen the preview would fit without being shrunk,
        // and the next check would prove nothing.
        QVERIFY2(area.width() < 900, "the test screen is narrower than the preview's first size");
        QVERIFY2(area.contains(shown), qPrintable(QStringLiteral("preview %1,%2 %3x%4 outside %5x%6")
                                                      .arg(shown.x()).arg(shown.y()).arg(shown.width())
                                                      .arg(shown.height()).arg(area.width()).arg(area.height())));
        QVERIFY(importReachable);
    }
};

QTEST_MAIN(TestImportForm)
#include "tst_importform.moc"
