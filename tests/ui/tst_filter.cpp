// SPDX-License-Identifier: GPL-3.0-or-later
// The register filter through the real main window: the bar's parts alone
// and together, the shown rows and their totals, and working in the
// filtered grid (edits, marks, delete, undo, new entries, Find, the commands
// that are held while the filter is on).
#include "MainFormTest.h"
#include "filter/ui/FilterBar.h"
#include "filter/ui/RegisterFilter.h"
#include "find/Search.h"
#include "register/RegisterModel.h"
#include "register/ui/BalanceStatus.h"
#include "register/ui/EditMenu.h"
#include "register/ui/ReconcileStatus.h"
#include "support/ui/DatePicker.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QRadioButton>
#include <QtTest>

namespace {

// Five entries: rows 1 and 2 reconciled; categories alone, with amounts and
// in lists.
const QByteArray kRegister =
    "2025-01-05,101,Medical,\"Dentist Smith\",*,120.00,\" \",-120.00\r\n"
    "2025-01-20,\" \",\" \",Paycheck,*,\" \",\"1,000.00\",880.00\r\n"
    "2025-02-03,102,Food;Household,Grocer,\" \",45.50,\" \",834.50\r\n"
    "2025-03-15,\" \",Medical=20;Insurance,\"Dentist follow-up\",\" \",80.00,\" \",754.50\r\n"
    "2025-04-01,\" \",Food,\"Refund from grocer\",\" \",\" \",20.00,774.50\r\n";

QList<QByteArray> Lines(const QByteArray &bytes) { return bytes.split('\n'); }

} // namespace

class TestFilter : public TMainFormTest {
    Q_OBJECT

    QString FFile;

    TMainForm &Start()
    {
        FFile = Path(QStringLiteral("Home.lb"));
        return StartWith(FFile, kRegister, false);
    }
    TFilterBar &Bar() { return *FForm->Filter->Bar(); }
    void ShowFilter()
    {
        FForm->Filter->mmDataFilter->trigger();
        QVERIFY(Bar().isVisible());
    }
    void Type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, text);
    }
    // The register rows the grid shows.
    QList<int> Shown() const
    {
        QList<int> rows;
        const TRegisterModel *m = FForm->Model();
        for (int i = 0; i < m->rowCount(); ++i)
            rows << m->TableRow(m->index(i, 0));
        return rows;
    }
    QString RightStatus() const { return FForm->BalanceStatus->Label()->text(); }
    void MakeCurrent(int tableRow, int col)
    {
        FForm->MainGrid->setFocus();
        FForm->MainGrid->setCurrentIndex(FForm->Model()->IndexOf(tableRow, col));
    }

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void parts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("cleared");
        QTest::addColumn<int>("amountOp");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("totals");
        const QString none;
        QTest::newRow("word, either case") << "dENTist" << none << none << none << 0 << 0 << none << QList<int>{1, 4}
                                           << "Payments: 200.00   Deposits: 0.00   Net: -200.00";
        QTest::newRow("every word") << "follow dent" << none << none << none << 0 << 0 << none << QList<int>{4}
                                    << "Payments: 80.00   Deposits: 0.00   Net: -80.00";
        QTest::newRow("word in the date") << "2025-03" << none << none << none << 0 << 0 << none << QList<int>{4}
                                          << "Payments: 80.00   Deposits: 0.00   Net: -80.00";
        QTest::newRow("word in the check #") << "102" << none << none << none << 0 << 0 << none << QList<int>{3}
                                             << "Payments: 45.50   Deposits: 0.00   Net: -45.50";
        QTest::newRow("word in the category") << "house" << none << none << none << 0 << 0 << none
                                              << QList<int>{3} << "Payments: 45.50   Deposits: 0.00   Net: -45.50";
        QTest::newRow("not in the amounts") << "120" << none << none << none << 0 << 0 << none << QList<int>{}
                                            << "Payments: 0.00   Deposits: 0.00   Net: 0.00";
        QTest::newRow("not across cells") << "smith*" << none << none << none << 0 << 0 << none << QList<int>{}
                                          << "Payments: 0.00   Deposits: 0.00   Net: 0.00";
        QTest::newRow("since") << none << "2025-02-03" << none << none << 0 << 0 << none << QList<int>{3, 4, 5}
                               << "Payments: 125.50   Deposits: 20.00   Net: -105.50";
        QTest::newRow("until") << none << none << "2025-01-20" << none << 0 << 0 << none << QList<int>{1, 2}
                               << "Payments: 120.00   Deposits: 1,000.00   Net: 880.00";
        QTest::newRow("since and until") << none << "2025-01-06" << "2025-03-15" << none << 0 << 0 << none
                                         << QList<int>{2, 3, 4} << "Payments: 125.50   Deposits: 1,000.00   Net: 874.50";
        QTest::newRow("category alone or first") << none << none << none << "medical" << 0 << 0 << none
                                                 << QList<int>{1, 4} << "Payments: 200.00   Deposits: 0.00   Net: -200.00";
        QTest::newRow("category last in a list") << none << none << none << "Insurance" << 0 << 0 << none
                                                 << QList<int>{4} << "Payments: 80.00   Deposits: 0.00   Net: -80.00";
        QTest::newRow("category whole names only") << none << none << none << "Foo" << 0 << 0 << none
                                                   << QList<int>{} << "Payments: 0.00   Deposits: 0.00   Net: 0.00";
        QTest::newRow("category food") << none << none << none << "Food" << 0 << 0 << none << QList<int>{3, 5}
                                       << "Payments: 45.50   Deposits: 20.00   Net: -25.50";
        QTest::newRow("reconciled") << none << none << none << none << 1 << 0 << none << QList<int>{1, 2}
                                    << "Payments: 120.00   Deposits: 1,000.00   Net: 880.00";
        QTest::newRow("not reconciled") << none << none << none << none << 2 << 0 << none << QList<int>{3, 4, 5}
                                        << "Payments: 125.50   Deposits: 20.00   Net: -105.50";
        QTest::newRow("at least") << none << none << none << none << 0 << 1 << "80" << QList<int>{1, 2, 4}
                                  << "Payments: 200.00   Deposits: 1,000.00   Net: 800.00";
        QTest::newRow("at most") << none << none << none << none << 0 << 2 << "45.50" << QList<int>{3, 5}
                                 << "Payments: 45.50   Deposits: 20.00   Net: -25.50";
        QTest::newRow("exactly, with a comma") << none << none << none << none << 0 << 3 << "1,000" << QList<int>{2}
                                               << "Payments: 0.00   Deposits: 1,000.00   Net: 1,000.00";
        QTest::newRow("text and cleared") << "dentist" << none << none << none << 2 << 0 << none << QList<int>{4}
                                          << "Payments: 80.00   Deposits: 0.00   Net: -80.00";
        QTest::newRow("category, amount and date") << none << "2025-01-01" << none << "food" << 0 << 1 << "30"
                                                   << QList<int>{3} << "Payments: 45.50   Deposits: 0.00   Net: -45.50";
    }

    void parts()
    {
        QFETCH(QString, text);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, category);
        QFETCH(int, cleared);
        QFETCH(int, amountOp);
        QFETCH(QString, amount);
        QFETCH(QList<int>, rows);
        QFETCH(QString, totals);
        TMainForm &f = Start();
        QTRY_COMPARE(RightStatus(), QStringLiteral("Balance: 774.50   Cleared: 880.00"));
        ShowFilter();
        QVERIFY(f.Filter->mmDataFilter->isChecked());
        QVERIFY(!f.Filter->Active());
        Type(Bar().TextEdit, text);
        if (!from.isEmpty()) {
            Bar().FromEdit->SetChecked(true);
            Bar().FromEdit->setQDate(QDate::fromString(from, Qt::ISODate));
        }
        if (!to.isEmpty()) {
            Bar().ToEdit->SetChecked(true);
            Bar().ToEdit->setQDate(QDate::fromString(to, Qt::ISODate));
        }
        Type(Bar().CatEdit, category);
        Bar().ClearedBox->setCurrentIndex(cleared);
        Bar().AmountOpBox->setCurrentIndex(amountOp);
        Type(Bar().AmountEdit, amount);
        QVERIFY(f.Filter->Active());
        QCOMPARE(Shown(), rows);
        QCOMPARE(f.Filter->ShownRows(), std::vector<int>(rows.begin(), rows.end()));
        QTRY_COMPARE(RightStatus(),
                     QStringLiteral("Showing %1 of 5 entries   ").arg(rows.size()) + totals);
        QCOMPARE(Bar().StateLabel->text(), QStringLiteral("Filter on"));
        // The balances of the shown rows are those of the whole register.
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(f.Model()->data(f.Model()->index(i, colBalance)).toString(), Cell(colBalance, rows[i]));

        // Empty shows everything again, and so does hiding the bar, which
        // keeps its contents.
        Bar().btnClear->click();
        QVERIFY(!f.Filter->Active());
        QCOMPARE(f.Model()->rowCount(), 5);
        QCOMPARE(Bar().TextEdit->text(), QString());
        QTRY_COMPARE(RightStatus(), QStringLiteral("Balance: 774.50   Cleared: 880.00"));
        Type(Bar().TextEdit, QStringLiteral("grocer"));
        QCOMPARE(Shown(), (QList<int>{3, 5}));
        QTest::keyClick(Bar().TextEdit, Qt::Key_Escape);
        QVERIFY(!Bar().isVisible());
        QVERIFY(!f.Filter->mmDataFilter->isChecked());
        QCOMPARE(f.Model()->rowCount(), 5);
        f.Filter->mmDataFilter->trigger();
        QCOMPARE(Bar().TextEdit->text(), QStringLiteral("grocer"));
        QCOMPARE(Shown(), (QList<int>{3, 5}));
    }

    void unreadableAmountIsLeftOut()
    {
        TMainForm &f = Start();
        ShowFilter();
        Bar().AmountOpBox->setCurrentIndex(1);
        Type(Bar().AmountEdit, QStringLiteral("lots"));
        QVERIFY(!f.Filter->Active());
        QCOMPARE(f.Model()->rowCount(), 5);
        QCOMPARE(Bar().StateLabel->text(), QStringLiteral("The amount is not a number: it is left out"));
    }

    void workInTheFilteredGrid()
    {
        TMainForm &f = Start();
        MakeCurrent(2, colDesc);
        ShowFilter();
        Type(Bar().TextEdit, QStringLiteral("dentist"));
        QCOMPARE(Shown(), (QList<int>{1, 4}));
        // The current entry is hidden: the last shown row becomes current.
        QCOMPARE(f.Doc().Row(), 4);
        QCOMPARE(f.MainGrid->currentIndex().row(), 1);

        // A cell edit on the second shown row changes register row 4 alone;
        // the row stays although it no longer matches.
        QVERIFY(f.Model()->setData(f.Model()->index(1, colDesc), QStringLiteral("Checkup")));
        QCOMPARE(Cell(colDesc, 4), QStringLiteral("Checkup"));
        QCOMPARE(Shown(), (QList<int>{1, 4}));
        f.mmDataRecalc->trigger();
        QList<QByteArray> expected = Lines(kRegister);
        expected[3].replace("\"Dentist follow-up\"", "Checkup");
        QCOMPARE(Lines(ReadBytes(FFile)), expected);

        // F8 on the first shown row clears the mark of register row 1.
        MakeCurrent(1, colDesc);
        QTest::keyClick(f.MainGrid, Qt::Key_F8);
        QCOMPARE(Cell(colRecon, 1), QStringLiteral(" "));
        QTRY_COMPARE(RightStatus(), QStringLiteral("Showing 2 of 5 entries   Payments: 200.00   Deposits: 0.00   "
                                                   "Net: -200.00"));
        f.mmDataRecalc->trigger();
        expected[0] = "2025-01-05,101,Medical,\"Dentist Smith\",\" \",120.00,\" \",-120.00\r";
        QCOMPARE(Lines(ReadBytes(FFile)), expected);

        // Delete on the second shown row removes register row 4; undo brings
        // it back into the filtered grid.
        MakeCurrent(4, colDesc);
        FPrompts->answer(TModalResult::mrYes);
        f.pmgDelete->trigger();
        QCOMPARE(FPrompts->last().text, QStringLiteral("Are you sure you want to delete the \"Checkup\" entry?"));
        QCOMPARE(f.Doc().Table().RowCount(), 5);
        QCOMPARE(Shown(), (QList<int>{1}));
        QList<QByteArray> deleted = expected;
        deleted.removeAt(3);
        deleted[3] = "2025-04-01,\" \",Food,\"Refund from grocer\",\" \",\" \",20.00,854.50\r";
        QCOMPARE(Lines(ReadBytes(FFile)), deleted);
        QTRY_COMPARE(f.Doc().Row(), 1);   // the hidden row that took its place gives way
        f.EditMenu->mmEditUndo->trigger();
        QCOMPARE(Cell(colDesc, 4), QStringLiteral("Checkup"));
        QCOMPARE(Lines(ReadBytes(FFile)), expected);
        f.EditMenu->mmEditRedo->trigger();
        QCOMPARE(Lines(ReadBytes(FFile)), deleted);
        f.EditMenu->mmEditUndo->trigger();
        QCOMPARE(Shown(), (QList<int>{1}));   // "Checkup" no longer matches "dentist"
        Type(Bar().TextEdit, QStringLiteral("checkup"));
        QCOMPARE(Shown(), (QList<int>{4}));
    }

    void typedKeysNarrowTheShownRows()
    {
        // A key typed at the end of the text looks again only at the rows
        // shown, among them one edited so that it no longer matches and one
        // that came into sight by an edit; a key taken back, or another
        // part changed, looks at every entry again.
        TMainForm &f = Start();
        ShowFilter();
        Type(Bar().TextEdit, QStringLiteral("dent"));
        QCOMPARE(Shown(), (QList<int>{1, 4}));
        QVERIFY(f.Model()->setData(f.Model()->index(1, colDesc), QStringLiteral("Checkup")));
        f.Doc().CellEdited(colDesc, 2, QStringLiteral("Dentist again"));
        QCOMPARE(Shown(), (QList<int>{1, 2, 4}));
        QTest::keyClicks(Bar().TextEdit, QStringLiteral("i"));
        QCOMPARE(Shown(), (QList<int>{1, 2}));
        QTest::keyClicks(Bar().TextEdit, QStringLiteral(" sm"));
        QCOMPARE(Shown(), (QList<int>{1}));
        QTest::keyClick(Bar().TextEdit, Qt::Key_Backspace);
        QTest::keyClick(Bar().TextEdit, Qt::Key_Backspace);
        QCOMPARE(Bar().TextEdit->text(), QStringLiteral("denti "));
        QCOMPARE(Shown(), (QList<int>{1, 2}));
        f.Doc().CellEdited(colDesc, 4, QStringLiteral("Dentist checkup"));
        QCOMPARE(Shown(), (QList<int>{1, 2, 4}));
        Type(Bar().CatEdit, QStringLiteral("Medical"));
        QCOMPARE(Shown(), (QList<int>{1, 4}));
    }

    void heldCommands()
    {
        TMainForm &f = Start();
        QList<QAction *> held = {f.pmgMoveUp, f.pmgMoveDown, f.EditMenu->mmEditMoveUp, f.EditMenu->mmEditMoveDown,
                                 f.mmDataSortDate, f.mmFileSplit};
        QStringList tips;
        for (QAction *a : held)
            tips << a->statusTip();
        ShowFilter();
        for (QAction *a : held)
            QVERIFY(a->isEnabled());   // an empty filter holds nothing
        Type(Bar().TextEdit, QStringLiteral("grocer"));
        for (QAction *a : held) {
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
            QVERIFY2(a->statusTip().contains(QStringLiteral("acts on the whole register")), qPrintable(a->objectName()));
            QCOMPARE(a->toolTip(), a->statusTip());   // menus show no hint of a disabled item
        }
        QCOMPARE(f.mmDataSortDate->statusTip(),
                 QStringLiteral("Not while the filter is on: Sort by Date acts on the whole register. "
                                "Hide the filter (Ctrl+Shift+F) to use it."));
        QVERIFY(f.mmDataRecalc->isEnabled());
        MakeCurrent(5, colDesc);
        QTest::keyClick(f.MainGrid, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(Cell(colDesc, 5), QStringLiteral("Refund from grocer"));
        f.Filter->mmDataFilter->trigger();
        for (int i = 0; i < held.size(); ++i) {
            QVERIFY(held[i]->isEnabled());
            QCOMPARE(held[i]->statusTip(), tips[i]);
        }
    }

    void undoOfAMoveFindsTheRowsAfresh()
    {
        TMainForm &f = Start();
        MakeCurrent(1, colDesc);
        f.pmgMoveDown->trigger();
        QCOMPARE(Cell(colDesc, 2), QStringLiteral("Dentist Smith"));
        ShowFilter();
        Type(Bar().TextEdit, QStringLiteral("dentist"));
        QCOMPARE(Shown(), (QList<int>{2, 4}));
        f.EditMenu->mmEditUndo->trigger();
        QCOMPARE(Cell(colDesc, 1), QStringLiteral("Dentist Smith"));
        QCOMPARE(Shown(), (QList<int>{1, 4}));
        QCOMPARE(Lines(ReadBytes(FFile)), Lines(kRegister));
    }

    void reconcileAndReload()
    {
        TMainForm &f = Start();
        ShowFilter();
        Bar().ClearedBox->setCurrentIndex(2);   // not reconciled: rows 3, 4, 5
        f.mmDataReconMode->trigger();
        MakeCurrent(3, colDesc);
        // Space marks the entry and moves to the next shown row.
        QTest::keyClick(f.MainGrid, Qt::Key_Space);
        QCOMPARE(Cell(colRecon, 3), QStringLiteral("*"));
        QCOMPARE(f.Doc().Row(), 4);
        QCOMPARE(Shown(), (QList<int>{3, 4, 5}));   // row 3 stays though it no longer matches
        // The reconcile status counts the whole register.
        QTRY_VERIFY(f.ReconStatus->Label()->text().startsWith(QStringLiteral("Cleared: 834.50")));
        QVERIFY(f.BalanceStatus->Label()->isVisible());   // the filter's totals beside it
        f.mmDataReconMode->trigger();
        f.mmDataRecalc->trigger();
        // A reload applies the rules afresh.
        FPrompts->answer(TModalResult::mrYes);
        f.mmFileReload->trigger();
        QCOMPARE(Shown(), (QList<int>{4, 5}));
        QCOMPARE(f.Doc().Row(), 5);
        // Esc hides the bar and gives the grid the focus.
        Bar().TextEdit->setFocus();
        QTest::keyClick(Bar().TextEdit, Qt::Key_Escape);
        QVERIFY(f.MainGrid->hasFocus());
        QCOMPARE(f.Model()->rowCount(), 5);
    }

    void newEntries()
    {
        TMainForm &f = Start();
        ShowFilter();
        Type(Bar().TextEdit, QStringLiteral("dentist"));
        MakeCurrent(1, colDesc);
        f.DateEdit->setQDate(QDate(2025, 5, 1));
        // One that does not match goes into the register, hidden.
        Type(f.DescEdit, QStringLiteral("Coffee"));
        Type(f.AmountEdit, QStringLiteral("3.00"));
        QTest::keyClick(f.AmountEdit, Qt::Key_Return);
        QCOMPARE(Cell(colDesc, 6), QStringLiteral("Coffee"));
        QVERIFY(ReadBytes(FFile).contains("Coffee"));
        QCOMPARE(Shown(), (QList<int>{1, 4}));
        QTRY_COMPARE(f.StatusLabel->text(), QStringLiteral("The new entry is in the register, but the filter hides it."));
        QTRY_COMPARE(f.Doc().Row(), 4);   // a shown row is current again
        QTRY_COMPARE(RightStatus(), QStringLiteral("Showing 2 of 6 entries   Payments: 200.00   Deposits: 0.00   "
                                                   "Net: -200.00"));
        // One that matches is shown.
        Type(f.DescEdit, QStringLiteral("Dentist again"));
        Type(f.AmountEdit, QStringLiteral("10.00"));
        QTest::keyClick(f.AmountEdit, Qt::Key_Return);
        QCOMPARE(Shown(), (QList<int>{1, 4, 7}));
        QCOMPARE(f.Doc().Row(), 7);
        QTRY_COMPARE(f.StatusLabel->text(), FFile);
    }

    void findSearchesTheShownRows()
    {
        TMainForm &f = Start();
        ShowFilter();
        Type(Bar().TextEdit, QStringLiteral("grocer"));
        MakeCurrent(3, colDesc);
        f.FindState().FFindText = QStringLiteral("paycheck");
        f.mmDataFindNext->trigger();
        QCOMPARE(FPrompts->last().caption, QStringLiteral("Find"));
        QCOMPARE(f.Doc().Row(), 3);
        f.FindState().FFindText = QStringLiteral("refund");
        f.mmDataFindNext->trigger();
        QCOMPARE(f.Doc().Row(), 5);
    }

    void reportOfShownEntries()
    {
        TMainForm &f = Start();
        QVERIFY(!f.mmReportShown->isEnabled());   // nothing filtered yet
        ShowFilter();
        Type(Bar().TextEdit, QStringLiteral("dentist"));
        QVERIFY(f.mmReportShown->isEnabled());
        WhenModal([](QWidget *dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Ledgerbox to Text"));
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        f.mmReportShown->trigger();
        const QString report = Path(QStringLiteral("Home (filtered).txt"));
        QTRY_COMPARE(FShell->openedFiles.last(), report);
        // Only the shown entries, the columns fitted to them.
        QCOMPARE(ReadBytes(report), FFile.toUtf8() + "\r\n\r\n"
                 "Date       Check # Cat        Description       * Payment Deposit Balance\r\n"
                 "2025-01-05 101     Medical    Dentist Smith     *  120.00         -120.00\r\n"
                 "2025-03-15         Medical=20 Dentist follow-up     80.00          754.50\r\n"
                 "                   Insurance\r\n");
        QVERIFY(!QFile::exists(Path(QStringLiteral("Home.txt"))));
    }

    void exportOffersTheShownEntries()
    {
        TMainForm &f = Start();
        QAction *exportItem = f.findChild<QAction *>(QStringLiteral("mmFileExport"));
        QVERIFY(exportItem);
        bool offered = true;
        WhenModal([&](QWidget *dlg) {
            offered = dlg->findChild<QRadioButton *>(QStringLiteral("rbShown"))->isEnabled();
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        });
        exportItem->trigger();
        QVERIFY(!offered);  // nothing filtered yet
        ShowFilter();
        Type(Bar().TextEdit, QStringLiteral("dentist"));
        WhenModal([&](QWidget *dlg) {
            auto *shown = dlg->findChild<QRadioButton *>(QStringLiteral("rbShown"));
            offered = shown->isEnabled();
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        });
        exportItem->trigger();
        QVERIFY(offered);
        Bar().TextEdit->clear();
        f.Filter->mmDataFilter->trigger();  // hidden: the whole register again
        WhenModal([&](QWidget *dlg) {
            offered = dlg->findChild<QRadioButton *>(QStringLiteral("rbShown"))->isEnabled();
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        });
        exportItem->trigger();
        QVERIFY(!offered);
    }

    void balanceStatus()
    {
        TMainForm &f = Start();
        QTRY_COMPARE(RightStatus(), QStringLiteral("Balance: 774.50   Cleared: 880.00"));
        MakeCurrent(3, colDesc);
        QTest::keyClick(f.MainGrid, Qt::Key_F8);
        QTRY_COMPARE(RightStatus(), QStringLiteral("Balance: 774.50   Cleared: 834.50"));
        Type(f.DescEdit, QStringLiteral("Rent"));
        Type(f.AmountEdit, QStringLiteral("500.00"));
        QTest::keyClick(f.AmountEdit, Qt::Key_Return);
        QTRY_COMPARE(RightStatus(), QStringLiteral("Balance: 274.50   Cleared: 834.50"));
        // Reconciliation Mode has the section of its own.
        f.mmDataReconMode->trigger();
        QVERIFY(!f.BalanceStatus->Label()->isVisible());
        f.mmDataReconMode->trigger();
        QVERIFY(f.BalanceStatus->Label()->isVisible());
    }
};

QTEST_MAIN(TestFilter)
#include "tst_filter.moc"
