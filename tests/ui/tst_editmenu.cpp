// SPDX-License-Identifier: GPL-3.0-or-later
// The Edit menu through the real main window: undo and redo of every command
// that changes the register (with the file after each), the keys of the
// menu and where they act, and when the history is cleared.
#include "MainFormTest.h"
#include "register/RegisterModel.h"
#include "register/ui/EditMenu.h"
#include "shell/ui/MainUnit.h"
#include "support/ui/DatePicker.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QUndoStack>
#include <QtTest>
#include <functional>

namespace {

// Drives the main window with keys, menu actions and scripted answers, then compares the table,
// the file bytes, the menu texts and the undo stack. The cases start from the same three entries,
// whose dates are deliberately checked out of order (5, 2 and 9 January), so a sort by date has
// something to change. The undoRedo case is driven by a table of gestures; the others cover key
// routing, open cell editors, loads, a failing save and the length of the history.
QByteArray Register()
{
    return RegisterLine("2026-01-05", "Groceries", "45.50", "\" \"", "-45.50", "Food")
           + RegisterLine("2026-01-02", "Pay", "\" \"", "1000.00", "954.50", "Income")
           + RegisterLine("2026-01-09", "Fuel", "30.00", "\" \"", "924.50", "Car");
}

using TGesture = std::function<void(TMainForm &)>;

} // namespace
// Lets a gesture travel through the test data as a QVariant. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(TGesture)

class TestEditMenu : public TMainFormTest {
    Q_OBJECT

    QString FFile;

    // Hides the inherited Start. StartWith still calls the base version, since neither is virtual,
    // so there is no recursion. Automatic sorting is off, which keeps Groceries, Pay and Fuel in
    // rows 1, 2 and 3 as the cases expect.
    TMainForm &Start()
    {
        FFile = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(FFile, Register(), false);
        // Keyboard focus goes to a widget in the active window, and the cases depend on focus.
        f.activateWindow();
        return f;
    }
    // Takes table rows, where entries begin at 1; IndexOf turns them into an index of the model.
    // The grid also gets the focus, so the next key click finds it ready.
    void MakeCurrent(int row, int col = colDesc)
    {
        FForm->MainGrid->setFocus();
        FForm->MainGrid->setCurrentIndex(FForm->Model()->IndexOf(row, col));
    }
    // A snapshot of the entries as comma text, for comparing whole tables at once. Row 0 is left
    // out because entries begin at row 1.
    QStringList Rows() const
    {
        QStringList out;
        const TRegisterTable &t = FForm->Doc().Table();
        for (int r = 1; r < t.RowCount(); ++r)
            out << t.RowCommaText(r);
        return out;
    }

private slots:
    void initTestCase()
    {
        InitProgram();
        qRegisterMetaType<TGesture>();
    }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void menuLayout()
    {
        TMainForm &f = Start();
        QStringList titles;
        for (QAction *a : f.menuBar()->actions())
            titles << a->text();
        // Compares the first four menus, so further ones may follow without breaking the test.
        QCOMPARE(titles.mid(0, 4), QStringList({"&File", "Ed&it", "&Data", "&Reports"}));
        TEditMenu *m = f.EditMenu;
        QCOMPARE(m->mmEditUndo->text(), QStringLiteral("&Undo"));
        QVERIFY(!m->mmEditUndo->isEnabled());
        QCOMPARE(m->mmEditUndo->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Backspace));
        QCOMPARE(m->mmEditRedo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));
        QCOMPARE(m->mmEditDelete->text(), QStringLiteral("&Delete Entry"));
        QCOMPARE(m->mmEditMoveUp->text(), QStringLiteral("Move U&p"));
        QCOMPARE(m->mmEditMoveDown->text(), QStringLiteral("Move Do&wn"));
        // With this context the key acts while the grid itself has the focus, not a child such as
        // a cell editor. That is also why the action must be among the grid's own actions, as
        // checked next.
        QCOMPARE(m->mmEditDelete->shortcutContext(), Qt::WidgetShortcut);
        QVERIFY(f.MainGrid->actions().contains(m->mmEditDelete));
        // Ctrl+Z stays Reload.
        QCOMPARE(f.mmFileReload->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    }

    // The saves column tells whether the command writes the file at once. A cell edit and a mark
    // stay in memory until a later save; the other commands here write immediately.
    void undoRedo_data()
    {
        QTest::addColumn<TGesture>("gesture");
        QTest::addColumn<QString>("undoText");
        QTest::addColumn<bool>("saves");
        QTest::newRow("new entry") << TGesture([](TMainForm &f) {
            f.DescEdit->setFocus();
            f.DateEdit->setQDate(QDate(2026, 1, 3));
            f.DescEdit->setText(QStringLiteral("Books"));
            f.AmountEdit->setText(QStringLiteral("12.00"));
            f.CatEdit->setText(QStringLiteral("Fun"));
            QTest::keyClick(f.DescEdit, Qt::Key_Return);
        }) << QStringLiteral("&Undo New Entry") << true;
        QTest::newRow("cell edit") << TGesture([](TMainForm &f) {
            QTableView *g = f.MainGrid;
            g->setFocus();
            g->setCurrentIndex(f.Model()->IndexOf(2, colDesc));
            // The first key opens the editor and lands in it; the rest goes to the line edit,
            // which is a child of the viewport.
            QTest::keyClicks(g, QStringLiteral("S"));
            QLineEdit *ed = g->viewport()->findChild<QLineEdit *>();
            // On failure this returns from the lambda alone, so the checks in undoRedo still run
            // afterwards.
            QVERIFY(ed);
            QTest::keyClicks(ed, QStringLiteral("alary"));
            QTest::keyClick(ed, Qt::Key_Return);
            // The delegate commits on Return through the event loop, so the new text has to be
            // waited for.
            QTRY_COMPARE(f.Doc().Table().Cell(colDesc, 2), QStringLiteral("Salary"));
        }) << QStringLiteral("&Undo Cell Edit") << false;
        QTest::newRow("mark") << TGesture([](TMainForm &f) {
            f.MainGrid->setFocus();
            f.MainGrid->setCurrentIndex(f.Model()->IndexOf(1, colDesc));
            QTest::keyClick(f.MainGrid, Qt::Key_F8);
        }) << QStringLiteral("&Undo Reconciled Mark") << false;
        QTest::newRow("delete key") << TGesture([](TMainForm &f) {
            f.MainGrid->setFocus();
            f.MainGrid->setCurrentIndex(f.Model()->IndexOf(2, colDesc));
            QTest::keyClick(f.MainGrid, Qt::Key_Delete);
        }) << QStringLiteral("&Undo Delete Entry") << true;
        QTest::newRow("alt+up") << TGesture([](TMainForm &f) {
            f.MainGrid->setFocus();
            f.MainGrid->setCurrentIndex(f.Model()->IndexOf(2, colDesc));
            QTest::keyClick(f.MainGrid, Qt::Key_Up, Qt::AltModifier);
            // The current row follows the entry that moved, here from row 2 to row 1.
            QCOMPARE(f.Doc().Row(), 1);
        }) << QStringLiteral("&Undo Move Up") << true;
        QTest::newRow("alt+down") << TGesture([](TMainForm &f) {
            f.MainGrid->setFocus();
            f.MainGrid->setCurrentIndex(f.Model()->IndexOf(1, colDesc));
            QTest::keyClick(f.MainGrid, Qt::Key_Down, Qt::AltModifier);
            QCOMPARE(f.Doc().Row(), 2);
        }) << QStringLiteral("&Undo Move Down") << true;
        QTest::newRow("popup move up") << TGesture([](TMainForm &f) {
            f.MainGrid->setCurrentIndex(f.Model()->IndexOf(3, colDesc));
            f.pmgMoveUp->trigger();
        }) << QStringLiteral("&Undo Move Up") << true;
        // Puts 2 January before 5 January, so rows 1 and 2 change places and row 3 stays.
        QTest::newRow("sort") << TGesture([](TMainForm &f) { f.mmDataSortDate->trigger(); })
                              << QStringLiteral("&Undo Sort by Date") << true;
    }

    void undoRedo()
    {
        QFETCH(TGesture, gesture);
        QFETCH(QString, undoText);
        QFETCH(bool, saves);
        TMainForm &f = Start();
        FPrompts->answer(TModalResult::mrYes);
        const QStringList before = Rows();
        const QByteArray bytesBefore = ReadBytes(FFile);

        gesture(f);
        const QStringList after = Rows();
        const QByteArray bytesAfter = ReadBytes(FFile);
        QVERIFY(after != before);
        QCOMPARE(bytesAfter != bytesBefore, saves);
        QCOMPARE(f.EditMenu->mmEditUndo->text(), undoText);
        QCOMPARE(f.EditMenu->Stack()->count(), 1);

        f.EditMenu->mmEditUndo->trigger();
        QCOMPARE(Rows(), before);
        QCOMPARE(ReadBytes(FFile), bytesBefore);
        QCOMPARE(f.Doc().Dirty(), !saves);
        QCOMPARE(f.EditMenu->mmEditRedo->text(), QString(undoText).replace(QStringLiteral("&Undo"), QStringLiteral("&Redo")));

        f.EditMenu->mmEditRedo->trigger();
        QCOMPARE(Rows(), after);
        QCOMPARE(ReadBytes(FFile), bytesAfter);
        QCOMPARE(f.Doc().Dirty(), !saves);
        QCOMPARE(FPrompts->count(), undoText.contains(QLatin1String("Delete")) ? 1 : 0);
    }

    // Alt+Backspace and Ctrl+Y act on the register in the grid, and keep
    // a text box's own undo inside the box.
    void undoKeysWhere()
    {
        TMainForm &f = Start();
        MakeCurrent(1);
        QTest::keyClick(f.MainGrid, Qt::Key_F8);
        // This mark is the register step that a wrongly routed key would take back while the text
        // box has the focus.
        QCOMPARE(Cell(colRecon, 1), QStringLiteral("*"));

        f.DescEdit->setFocus();
        QTRY_VERIFY(f.DescEdit->hasFocus());
        QTest::keyClicks(f.DescEdit, QStringLiteral("abc"));
        QTest::keyClick(f.DescEdit, Qt::Key_Backspace, Qt::AltModifier);
        // The three typed letters form one step in the box, so a single undo empties it.
        QCOMPARE(f.DescEdit->text(), QString());  // the box's own undo
        QCOMPARE(Cell(colRecon, 1), QStringLiteral("*"));
        QTest::keyClick(f.DescEdit, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(f.DescEdit->text(), QStringLiteral("abc"));

        // The current row is 2 while the mark is in row 1: undo follows the history, not the
        // selection.
        MakeCurrent(2);
        QTest::keyClick(f.MainGrid, Qt::Key_Backspace, Qt::AltModifier);
        QCOMPARE(Cell(colRecon, 1), QStringLiteral(" "));
        QTest::keyClick(f.MainGrid, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Cell(colRecon, 1), QStringLiteral("*"));
    }

    // Delete in a cell editor edits the text; the entry stays.
    void deleteInCellEditor()
    {
        TMainForm &f = Start();
        MakeCurrent(2);
        QTest::keyClick(f.MainGrid, Qt::Key_F2);
        QLineEdit *ed = f.MainGrid->viewport()->findChild<QLineEdit *>();
        QVERIFY(ed);
        // Also drops the selection made when the editor opens; otherwise Delete would remove the
        // whole word instead of the "P".
        ed->setCursorPosition(0);
        QTest::keyClick(ed, Qt::Key_Delete);
        QCOMPARE(ed->text(), QStringLiteral("ay"));
        QCOMPARE(FPrompts->count(), 0);
        // Row 0 and the three entries.
        QCOMPARE(f.Doc().Table().RowCount(), 4);
    }

    // Undo from the menu while a cell editor is open: the typed text is
    // committed first, and that edit is the step taken back.
    void undoWithOpenEditor()
    {
        TMainForm &f = Start();
        MakeCurrent(1);
        // Puts an older step on the stack. Were the editor's text not committed first, the undo
        // would remove this mark instead of the "X".
        QTest::keyClick(f.MainGrid, Qt::Key_F8);
        MakeCurrent(2);
        QTest::keyClicks(f.MainGrid, QStringLiteral("X"));
        QLineEdit *ed = f.MainGrid->viewport()->findChild<QLineEdit *>();
        QVERIFY(ed && ed->isVisible());
        f.EditMenu->mmEditUndo->trigger();
        QCOMPARE(Cell(colDesc, 2), QStringLiteral("Pay"));
        QCOMPARE(Cell(colRecon, 1), QStringLiteral("*"));
        QCOMPARE(f.EditMenu->mmEditRedo->text(), QStringLiteral("&Redo Cell Edit"));
    }

    void historyClearedByLoads()
    {
        TMainForm &f = Start();
        MakeCurrent(1);
        QTest::keyClick(f.MainGrid, Qt::Key_F8);
        QTest::keyClick(f.MainGrid, Qt::Key_F8);
        QCOMPARE(f.EditMenu->Stack()->count(), 2);
        FPrompts->answer(TModalResult::mrNo);
        f.mmFileReload->trigger();  // declined: kept
        QCOMPARE(f.EditMenu->Stack()->count(), 2);
        // A reload is a step of its own: the history before it stays.
        FPrompts->answer(TModalResult::mrYes);
        f.mmFileReload->trigger();
        QCOMPARE(f.EditMenu->Stack()->count(), 3);
        QCOMPARE(f.EditMenu->mmEditUndo->text(), QStringLiteral("&Undo Reload"));

        MakeCurrent(1);
        QTest::keyClick(f.MainGrid, Qt::Key_F8);
        const QString other = MakeFile(QStringLiteral("Other.lb"), Register());
        FDialogs->answers << other;
        f.mmFileOpen->trigger();
        QCOMPARE(f.Doc().Settings().LastFile(), other);
        QCOMPARE(f.EditMenu->Stack()->count(), 0);
    }

    // Redo leaves the file as the command left it: enter, edit a cell,
    // recalculate; three undos and three redos give the file the edit.
    void redoSavesWhenTheCommandSaved()
    {
        TMainForm &f = Start();
        f.DescEdit->setText(QStringLiteral("Tea"));
        f.AmountEdit->setText(QStringLiteral("2.00"));
        f.btnEnterClick();
        QVERIFY(ReadBytes(FFile).contains("Tea"));
        f.Model()->setData(f.Model()->IndexOf(1, colDesc), QStringLiteral("Market"), Qt::EditRole);
        f.mmDataRecalc->trigger();
        const QByteArray done = ReadBytes(FFile);
        QVERIFY(done.contains("Market"));
        for (int i = 0; i < 3; ++i)
            f.EditMenu->mmEditUndo->trigger();
        QCOMPARE(ReadBytes(FFile), Register());   // the entry's undo saved the file as it was
        for (int i = 0; i < 3; ++i)
            f.EditMenu->mmEditRedo->trigger();
        QCOMPARE(FPrompts->count(), 0);
        QVERIFY(!f.Doc().Dirty());
        QCOMPARE(ReadBytes(FFile), done);
    }

    // Ctrl+Z reloads after its question; Undo Reload brings back the table
    // and its unsaved changes as they were, and the steps before it.
    void reloadUndone()
    {
        TMainForm &f = Start();
        MakeCurrent(2);
        QTest::keyClick(f.MainGrid, Qt::Key_F8);         // a reconcile mark, unsaved
        MakeCurrent(3);
        QTest::keyClicks(f.MainGrid, QStringLiteral("G"));
        QLineEdit *ed = f.MainGrid->viewport()->findChild<QLineEdit *>();
        QVERIFY(ed);
        QTest::keyClicks(ed, QStringLiteral("as"));
        QTest::keyClick(ed, Qt::Key_Return);
        QTRY_COMPARE(Cell(colDesc, 3), QStringLiteral("Gas"));
        QCOMPARE(Cell(colRecon, 2), QStringLiteral("*"));
        const QStringList edited = Rows();
        QVERIFY(f.Doc().Dirty());
        const QByteArray file = ReadBytes(FFile);

        FPrompts->answer(TModalResult::mrYes);
        QTest::keyClick(f.MainGrid, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(FPrompts->last().caption, QStringLiteral("Reload File"));
        QCOMPARE(Cell(colRecon, 2), QStringLiteral(" "));
        QCOMPARE(Cell(colDesc, 3), QStringLiteral("Fuel"));
        QVERIFY(!f.Doc().Dirty());
        QVERIFY(!f.isWindowModified());

        f.EditMenu->mmEditUndo->trigger();
        QCOMPARE(Rows(), edited);
        QVERIFY(f.Doc().Dirty());
        QVERIFY(f.isWindowModified());
        QCOMPARE(ReadBytes(FFile), file);  // undoing saves nothing
        QCOMPARE(f.EditMenu->mmEditUndo->text(), QStringLiteral("&Undo Cell Edit"));
        QCOMPARE(f.EditMenu->mmEditRedo->text(), QStringLiteral("&Redo Reload"));
        // The steps before the reload are reachable.
        f.EditMenu->mmEditUndo->trigger();
        QCOMPARE(Cell(colDesc, 3), QStringLiteral("Fuel"));
        f.EditMenu->mmEditUndo->trigger();
        QCOMPARE(Cell(colRecon, 2), QStringLiteral(" "));
        // And done again, up to the reload.
        f.EditMenu->mmEditRedo->trigger();
        f.EditMenu->mmEditRedo->trigger();
        QCOMPARE(Rows(), edited);
        f.EditMenu->mmEditRedo->trigger();
        QCOMPARE(Cell(colDesc, 3), QStringLiteral("Fuel"));
        QVERIFY(!f.Doc().Dirty());
        // A change after the reload undoes on top of it.
        MakeCurrent(1);
        QTest::keyClick(f.MainGrid, Qt::Key_F8);
        f.EditMenu->mmEditUndo->trigger();
        f.EditMenu->mmEditUndo->trigger();
        QCOMPARE(Rows(), edited);
    }

    // The file changed by another program, then reloaded: the table brought
    // back by Undo Reload is unsaved, so a save asks before it overwrites.
    void reloadOfChangedFileUndone()
    {
        TMainForm &f = Start();
        const QStringList before = Rows();
        QTest::qWait(20);
        WriteBytes(FFile, Register() + RegisterLine("2026-01-10", "Theirs", "1.00", "\" \"", "923.50"));
        FPrompts->answer(TModalResult::mrYes);
        f.mmFileReload->trigger();
        QCOMPARE(Rows().size(), before.size() + 1);
        f.EditMenu->mmEditUndo->trigger();
        QCOMPARE(Rows(), before);
        QVERIFY(f.Doc().Dirty());
    }

    // A failed save while undoing is reported; the table is undone and unsaved.
    void undoSaveFails()
    {
        TMainForm &f = Start();
        FPrompts->answer(TModalResult::mrYes);
        MakeCurrent(2);
        QTest::keyClick(f.MainGrid, Qt::Key_Delete);
        QCOMPARE(f.Doc().Table().RowCount(), 3);
        f.Doc().Settings().SetLastFile(Path(QStringLiteral("gone/Home.lb")));
        f.EditMenu->mmEditUndo->trigger();
        QCOMPARE(f.Doc().Table().RowCount(), 4);
        QVERIFY(f.Doc().Dirty());
        QCOMPARE(FPrompts->count(), 2);
        QVERIFY(FPrompts->last().text.contains(QLatin1String("gone")));
        f.Doc().Settings().SetLastFile(FFile);
    }

    // The 120 key presses toggle one mark, and each is a step of its own; the oldest 20 fall off
    // the stack.
    void keepsAHundredSteps()
    {
        TMainForm &f = Start();
        MakeCurrent(1);
        for (int i = 0; i < 120; ++i)
            QTest::keyClick(f.MainGrid, Qt::Key_F8);
        QCOMPARE(f.EditMenu->Stack()->count(), 100);
    }
};

// The test class is declared in this source file, so the moc output is included after it.
QTEST_MAIN(TestEditMenu)
#include "tst_editmenu.moc"
