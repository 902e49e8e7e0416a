// SPDX-License-Identifier: GPL-3.0-or-later
// The program's frame through the real main window: start-up, the file
// commands, the recent files, the status line and what closing stores.
#include "MainFormTest.h"
#include "register/RegisterModel.h"
#include "shell/MRU.h"
#include "shell/ui/MainUnit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusTipEvent>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace {
// Drives the real main window against register files and settings that the tests prepare, then
// checks the window, the store and the bytes on disk. A test writes its file, stores the path as
// the last file and starts the window, which loads it. Edits go straight into the document,
// commands run by triggering menu actions, and queued answers take the place of a user at dialogs
// and questions, so an answer has to be queued before its action. The usual register holds a
// deposit of 1,000.00 and a payment of 12.00, leaving a balance of 988.00.
const QByteArray kTwoEntries("2026-03-01,\" \",\" \",Pay,\" \",\" \",\"1,000.00\",\"1,000.00\"\r\n"
                             "2026-03-02,\" \",Food,Market,\" \",12.00,\" \",988.00\r\n");
} // namespace

class TestMainFormFile : public TMainFormTest {
    Q_OBJECT

    TMainForm &StartOn(const QString &lastFile)
    {
        // The path has to be in the store before the window exists, because start-up takes the
        // register to load from there.
        StoreLastFile(lastFile);
        return Start();
    }

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void menusHaveTheirCaptionsShortcutsAndHints_data()
    {
        // The name column holds the action's object name, by which the test looks it up. An empty
        // shortcut or hint is an expectation too: the action must have none.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("hint");
        QTest::newRow("new") << "mmFileNew" << "&New" << "" << "";
        QTest::newRow("open") << "mmFileOpen" << "&Open" << "" << "";
        QTest::newRow("reload") << "mmFileReload" << "&Reload" << "Ctrl+Z"
                                << "Reload the current file from the most recent save";
        QTest::newRow("split") << "mmFileSplit" << "&Split..." << "" << "";
        QTest::newRow("prefs") << "mmFilePrefs" << "&Preferences..." << "" << "";
        QTest::newRow("exit") << "mmFileExit" << "E&xit" << "" << "";
        QTest::newRow("find") << "mmDataFind" << "Find" << "Ctrl+F" << "";
        QTest::newRow("find next") << "mmDataFindNext" << "Find &Next" << "F3" << "";
        QTest::newRow("recalc") << "mmDataRecalc" << "&Recalculate" << "Ctrl+R"
                                << "Recalculates the running balances.";
        QTest::newRow("sort") << "mmDataSortDate" << "Sort by &Date" << "Ctrl+D"
                              << "Sorts all entries by date and recaculates the balance.";
        QTest::newRow("auto sort") << "mmDataAutoSort" << "&Auto Sort by Date" << "Ctrl+A"
                                   << "Puts new entries in their proper position by date";
        QTest::newRow("recon") << "mmDataReconMode" << "Reconciliation &Mode" << "Ctrl+M"
                               << "Disables editing, double-click or spacebar to toggle reconciled.";
        QTest::newRow("summary") << "mmReportCatSummary" << "&Category Summary Report" << "" << "";
        QTest::newRow("detail") << "mmReportCatDetail" << "Category &Detail Report" << "" << "";
        QTest::newRow("text") << "mmReportText" << "Ledgerbox to &Text" << "" << "";
    }

    void menusHaveTheirCaptionsShortcutsAndHints()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        QFETCH(QString, hint);
        TMainForm form;  // not shown: creation alone builds the menus
        // A wrong name gives null here, and QVERIFY leaves the function before the pointer is
        // used.
        auto *a = form.findChild<QAction *>(name);
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        // PortableText keeps the comparison independent of platform and language, so Ctrl+Z reads
        // the same everywhere.
        QCOMPARE(a->shortcut().toString(QKeySequence::PortableText), shortcut);
        QCOMPARE(a->statusTip(), hint);
    }

    void firstRunOffersTheWelcome()
    {
        QString title;
        // Set up before Start(), since a modal dialog runs its own event loop and the test could
        // not reach it from the outside. The callback stores the title and then presses Escape, so
        // the dialog ends without a choice.
        WhenModal([&](QWidget *dlg) {
            title = dlg->windowTitle();
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        TMainForm &f = Start();
        // Retries while events are processed, because the welcome may come up after Start() has
        // returned.
        QTRY_COMPARE(title, QStringLiteral("Welcome!"));
        // [*] is Qt's placeholder for the modified mark; windowTitle() returns it unreplaced.
        QCOMPARE(f.windowTitle(), QStringLiteral("Ledgerbox Register 4.5[*]"));
        QCOMPARE(f.Settings().LastFile(), QString());
        // An empty register still counts two rows: the heading row 0 and one blank entry row.
        QCOMPARE(f.Doc().Table().RowCount(), 2);
        Close();
        // Nothing was opened: the next start is a first run again.
        QVERIFY(!ProgramStore().contains(QStringLiteral("LastFile")));
    }

    void startUpLoadsTheLastFile()
    {
        const QString file = MakeFile(QStringLiteral("Home.lb"), kTwoEntries);
        TMainForm &f = StartOn(file);
        // Heading row plus two entries. The document then stands on the last entry, row 2, in the
        // balance column.
        QCOMPARE(f.Doc().Table().RowCount(), 3);
        QCOMPARE(f.Doc().Row(), 2);
        QCOMPARE(f.Doc().Col(), int(colBalance));
        QCOMPARE(f.StatusText(), file);
        QCOMPARE(f.ApplicationTitle(), QStringLiteral("Ledgerbox Home"));
        QCOMPARE(f.MRU().Items(0), file);
        // The grid's selection has to agree with the document's own row and column, which are kept
        // separately from it.
        QCOMPARE(f.Grid()->currentIndex(), f.Model()->IndexOf(2, colBalance));
        // The model leaves the heading row out: 3 table rows become 2 model rows. IndexOf() still
        // takes the table's numbering, so row 1 is the first entry.
        QCOMPARE(f.Model()->rowCount(), 2);
        // The first entry is a deposit, so its payment field is the single blank from the file,
        // not an empty string.
        QCOMPARE(f.Model()->data(f.Model()->IndexOf(1, colPayment)).toString(), QStringLiteral(" "));
    }

    void statusLineShowsHints()
    {
        const QString file = MakeFile(QStringLiteral("Home.lb"), kTwoEntries);
        TMainForm &f = StartOn(file);
        // Highlighting a menu item shows its hint.
        f.menuBar()->setActiveAction(f.mmData->menuAction());
        // The menu has to be on screen before an item is highlighted, as the hint follows the
        // highlight in the open menu.
        QTRY_VERIFY(f.mmData->isVisible());
        f.mmData->setActiveAction(f.mmDataRecalc);
        QCOMPARE(f.StatusLabel->text(), QStringLiteral("Recalculates the running balances."));
        f.mmData->setActiveAction(f.mmDataFind);  // an item without a hint
        // Without a hint the line returns to the file path instead of keeping the previous item's
        // text.
        QCOMPARE(f.StatusLabel->text(), file);
        // Closes the popup so that it does not stay open past the end of the test.
        f.mmData->close();
    }

    void openWhileDirtySavesFirst()
    {
        const QString a = MakeFile(QStringLiteral("A.lb"), kTwoEntries);
        const QString b = MakeFile(QStringLiteral("B.lb"), QByteArray());
        TMainForm &f = StartOn(a);
        f.Doc().CellEdited(colDesc, 1, QStringLiteral("Salary"));
        QVERIFY(f.Doc().Dirty());
        FDialogs->answers << b;
        f.mmFileOpen->trigger();
        QCOMPARE(FDialogs->asked.last(), QStringLiteral("open:") + FDir->path() + QLatin1Char('/'));
        QVERIFY(ReadBytes(a).contains(",Salary,"));
        QCOMPARE(f.Settings().LastFile(), b);
        QVERIFY(!f.Doc().Dirty());
        QCOMPARE(f.MRU().Items(0), b);
        QCOMPARE(f.MRU().Items(1), a);
        // A cancelled dialog changes nothing.
        FDialogs->answers << QString();
        f.mmFileOpen->trigger();
        QCOMPARE(f.Settings().LastFile(), b);
    }

    void newSavesUnsavedChangesFirst()
    {
        const QString a = MakeFile(QStringLiteral("A.lb"), kTwoEntries);
        TMainForm &f = StartOn(a);
        f.Doc().CellEdited(colDesc, 1, QStringLiteral("Salary"));
        const QString c = Path(QStringLiteral("2026.lb"));
        FDialogs->answers << c;
        f.mmFileNew->trigger();
        // The request already contains the full path 2026.lb, so the program itself proposes this
        // name.
        QCOMPARE(FDialogs->asked.last(), QStringLiteral("save:") + c);
        QCOMPARE(FDialogs->titles.last(), QStringLiteral("New Ledgerbox Register"));
        QVERIFY(ReadBytes(a).contains(",Salary,"));
        // The new register exists on disk at once, before an entry is made, and shows as two rows:
        // heading and blank entry.
        QVERIFY(QFile::exists(c));
        QCOMPARE(f.Settings().LastFile(), c);
        QCOMPARE(f.Doc().Table().RowCount(), 2);
        QCOMPARE(f.ApplicationTitle(), QStringLiteral("Ledgerbox 2026"));
    }

    void reload_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes discards the edit") << true;
        QTest::newRow("no keeps it") << false;
    }

    void reload()
    {
        QFETCH(bool, yes);
        const QString a = MakeFile(QStringLiteral("A.lb"), kTwoEntries);
        TMainForm &f = StartOn(a);
        f.Doc().CellEdited(colDesc, 1, QStringLiteral("Salary"));
        FPrompts->answer(yes ? TModalResult::mrYes : TModalResult::mrNo);
        f.mmFileReload->trigger();
        QCOMPARE(FPrompts->last().text, QStringLiteral("Reload the current file from the last save?"));
        QCOMPARE(FPrompts->last().caption, QStringLiteral("Reload File"));
        QCOMPARE(f.Doc().Table().Cell(colDesc, 1), yes ? QStringLiteral("Pay") : QStringLiteral("Salary"));
        QCOMPARE(f.Doc().Dirty(), !yes);
        QCOMPARE(ReadBytes(a), kTwoEntries);
    }

    void missingRecentFileIsOfferedForRemoval()
    {
        const QString a = MakeFile(QStringLiteral("A.lb"), kTwoEntries);
        const QString b = MakeFile(QStringLiteral("B.lb"), kTwoEntries);
        {
            // The block ends the life of the settings object, which writes the keys out before the
            // window starts and reads them.
            QSettings s = ProgramStore();
            s.setValue(QStringLiteral("MRUCount"), 2);
            s.setValue(QStringLiteral("MRUMax"), 10);
            s.setValue(QStringLiteral("MRU0"), a);
            s.setValue(QStringLiteral("MRU1"), b);
        }
        TMainForm &f = StartOn(a);
        // Loading A.lb, already first in the list, must not add it a second time.
        QCOMPARE(f.MRU().Count(), 2);
        // Removed after start-up, so the menu still offers the file that is now gone.
        QVERIFY(QFile::remove(b));
        // Action 0 is A.lb and action 1 is B.lb, in list order. The pointers are not used again
        // after the trigger, which changes the list.
        QList<QAction *> actions = f.mmFileRecent->actions();
        QCOMPARE(actions.size(), 2);
        FPrompts->answer(TModalResult::mrYes);
        actions.at(1)->trigger();
        QCOMPARE(FPrompts->last().caption, QStringLiteral("File not Found"));
        QCOMPARE(FPrompts->last().text, QStringLiteral("The recent file \"") + b
                                            + QStringLiteral("\" does not exist.\r\nDelete it from the list?"));
        QCOMPARE(f.MRU().Count(), 1);
        QCOMPARE(f.MRU().Items(0), a);
        // Dropping the entry leaves the open register alone.
        QCOMPARE(f.Settings().LastFile(), a);
    }

    void recentFileOpensAfterSaving()
    {
        const QString a = MakeFile(QStringLiteral("A.lb"), kTwoEntries);
        const QString b = MakeFile(QStringLiteral("B.lb"), QByteArray());
        {
            // Both paths are stored up front so that the menu has a second item to trigger; the
            // start itself loads A.lb.
            QSettings s = ProgramStore();
            s.setValue(QStringLiteral("MRUCount"), 2);
            s.setValue(QStringLiteral("MRUMax"), 10);
            s.setValue(QStringLiteral("MRU0"), a);
            s.setValue(QStringLiteral("MRU1"), b);
        }
        TMainForm &f = StartOn(a);
        f.Doc().CellEdited(colDesc, 1, QStringLiteral("Salary"));
        // Works without a file dialog, yet must save the open register first, as Open does.
        f.mmFileRecent->actions().at(1)->trigger();
        QVERIFY(ReadBytes(a).contains(",Salary,"));
        QCOMPARE(f.Settings().LastFile(), b);
        QCOMPARE(f.MRU().Items(0), b);
    }

    void closingStoresEverythingAndTheNextStartRestoresIt()
    {
        const QString a = MakeFile(QStringLiteral("A.lb"), kTwoEntries);
        {
            // The block keeps the first window's reference from being used after Close(); from
            // there on the test reads the file, the store and the second window.
            TMainForm &f = StartOn(a);
            f.resize(900, 640);
            f.Grid()->setColumnWidth(colDesc, f.Grid()->columnWidth(colDesc) + 100);
            const int shown = f.Grid()->columnWidth(colDesc);
            // The trigger flips the setting, which is on by default, so it is off afterwards and
            // must be stored as 0.
            f.mmDataAutoSort->trigger();
            QVERIFY(!f.Settings().AutoSort());
            f.cbClearFields->setChecked(false);
            f.Doc().CellEdited(colDesc, 1, QStringLiteral("Salary"));
            Close();
            QVERIFY(ReadBytes(a).contains(",Salary,"));
            QSettings s = ProgramStore();
            QCOMPARE(s.value(QStringLiteral("LastFile")).toString(), a);
            QCOMPARE(s.value(QStringLiteral("AutoSort")).toString(), QStringLiteral("0"));
            QCOMPARE(s.value(QStringLiteral("ClearFields")).toString(), QStringLiteral("0"));
            QCOMPARE(s.value(QStringLiteral("Maximized")).toInt(), 0);
            QCOMPARE(s.value(QStringLiteral("Width")).toInt() > 0, true);
            QCOMPARE(s.value(QStringLiteral("MRU0")).toString(), a);
            // The key's number is the column index; 3 is the description, the column widened by
            // 100 above.
            QVERIFY(s.value(QStringLiteral("ColWidth3")).toInt() > 300);
            Q_UNUSED(shown)
        }
        TMainForm &g = Start();
        QCOMPARE(g.Settings().LastFile(), a);
        QVERIFY(!g.mmDataAutoSort->isChecked());
        QVERIFY(!g.cbClearFields->isChecked());
        QCOMPARE(g.Doc().Table().Cell(colDesc, 1), QStringLiteral("Salary"));
        // Compares two columns of the same window: with a date column of 70 pixels the description
        // has to be wider than 280.
        QVERIFY(g.Grid()->columnWidth(colDesc) > g.Grid()->columnWidth(colDate) * 4);
        QCOMPARE(g.Settings().GetColWidth(colDesc), ProgramStore().value(QStringLiteral("ColWidth3")).toInt());
    }

    void failingSaveAtCloseKeepsTheWindowOpen()
    {
        QDir sub(FDir->path());
        QVERIFY(sub.mkdir(QStringLiteral("money")));
        const QString a = MakeFile(QStringLiteral("money/A.lb"), kTwoEntries);
        TMainForm &f = StartOn(a);
        f.Doc().CellEdited(colDesc, 1, QStringLiteral("Salary"));
        QVERIFY(QDir(sub.filePath(QStringLiteral("money"))).removeRecursively());
        FPrompts->answer(TModalResult::mrYes);  // the register is gone: save it there again
        FPrompts->answer(TModalResult::mrNo);   // do not close without the changes
        QVERIFY(!f.close());
        QVERIFY(f.isVisible());
        QCOMPARE(FPrompts->count(), 3);
        QCOMPARE(FPrompts->messages.at(0).caption, QStringLiteral("Register Moved"));
        QCOMPARE(FPrompts->messages.at(1).type, TMsgDlgType::mtError);
        QVERIFY(FPrompts->messages.at(1).text.startsWith(QStringLiteral("Cannot write ")));
        QCOMPARE(FPrompts->messages.at(2).caption, QStringLiteral("Close"));
        QVERIFY(!ProgramStore().contains(QStringLiteral("Maximized")));  // nothing stored
        QVERIFY(f.Doc().Dirty());
        // Choosing to leave without the changes closes the window.
        FPrompts->answer(TModalResult::mrYes);
        FPrompts->answer(TModalResult::mrYes);
        QVERIFY(f.close());
    }

    void columnWidthsReturnOnLoad()
    {
        const QString a = MakeFile(QStringLiteral("A.lb"), kTwoEntries);
        TMainForm &f = StartOn(a);
        const int w = f.Grid()->columnWidth(colCat);
        f.Grid()->setColumnWidth(colCat, w + 50);
        // Confirms the reload. The 50 extra pixels were not stored by a close, so loading puts the
        // former width back.
        FPrompts->answer(TModalResult::mrYes);
        f.mmFileReload->trigger();
        QCOMPARE(f.Grid()->columnWidth(colCat), w);
    }
};

// Supplies main() with a QApplication. The moc file is included below because the class with
// Q_OBJECT is declared in this source file rather than in a header.
QTEST_MAIN(TestMainFormFile)
#include "tst_mainform_file.moc"
