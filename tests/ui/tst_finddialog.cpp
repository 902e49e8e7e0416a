// SPDX-License-Identifier: GPL-3.0-or-later
// The find dialog and the Find / Find Next commands, driven with keys and clicks.
#include "find/ui/FindUnit.h"
#include "register/Amounts.h"
#include "register/RegisterTable.h"
#include "shell/Settings.h"
#include "support/ui/DatePicker.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// Fills four entries into rows 1 to 4; row 0 is left alone, which is why the row count is one more
// than the list. Blank cells come both as "" and as a single space (see the reconciled column of
// Lunch and Fuel), so searches meet both forms. The balances add up: -45.10 - 12.00 = -57.10, then
// + 1,500.00 = 1,442.90.
void FillTable(TRegisterTable &t)
{
    const QList<QStringList> rows = {
        {"2024-01-05", "101", "FOOD", "Grocery Store", "*", "45.10", " ", "-45.10"},
        {"2024-02-29", " ", "Food", "Lunch", "", "12.00", " ", "-57.10"},
        {"2024-03-01", " ", "Salary", "Pay day", "*", " ", "1,500.00", "1,442.90"},
        {"2024-03-02", "102", "Gas", "Fuel", " ", "30.00", " ", "1,412.90"},
    };
    t.SetRowCount(int(rows.size()) + 1);
    for (int r = 1; r <= rows.size(); ++r)
        t.SetRowCells(r, rows.at(r - 1));
    // With five rows this selects row 4, column 7, the last entry. The stored default direction is
    // up, so a search that starts here has the other entries ahead of it.
    t.SetCurrent(t.RowCount() - 1, 7);
}

// Types text into the search box (replacing it) and presses the button.
void TypeAndPress(QWidget *dlg, const QString &text, const char *button)
{
    // The child is found by object name, so renaming a widget in the form breaks these tests at
    // run time and not when compiling.
    auto *edit = Child<QLineEdit>(dlg, "FindEdit");
    // Selecting everything before Backspace empties the box whatever the dialog had put there;
    // otherwise the typed text would be joined to the stored search text.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::mouseClick(Child<QPushButton>(dlg, button), Qt::LeftButton);
}

} // namespace

// Qt Test calls init() before and cleanup() after each test slot, so no test sees the table,
// settings or prompts of another. Tests that open the dialog hand WhenModal a handler first and
// then call RunFindCommand or RunFindNextCommand, because that call does not return until the
// dialog is closed. The results are then read from the TFindState, the settings, the table
// position and the recorded prompts.
class TestFindDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formCreateDefaults();
    void properties();
    void layoutAndScreenshot();
    void dialogShowsStoredOptions();
    void okStoresOptionsAndSearches();
    void enterConfirmsAndTextIsTrimmed();
    void blankTextKeepsDialogOpen();
    void cancelChangesNothing();
    void findNextBeforeAnySearchOpensDialog();
    void findNextRepeatsWithoutDialog();
    void notFoundMessageOverOwner();

private:
    std::unique_ptr<FakeClock> FClock;
    std::unique_ptr<FakePrompts> FPrompts;
    std::unique_ptr<QWidget> FOwner;
    TSettings FSettings;
    TRegisterTable FTable;
};

void TestFindDialog::init()
{
    // A fixed clock makes the date a new form starts with predictable: formCreateDefaults expects
    // exactly this day, 2026-03-15.
    FClock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 15), QTime(10, 30)));
    FPrompts = std::make_unique<FakePrompts>();
    FOwner = std::make_unique<QWidget>();
    FOwner->resize(600, 400);
    FOwner->show();
    // The settings are members held by value and outlive a single test, so they are replaced and
    // then given their defaults again. For the search these are up, with wrap on, which several
    // tests rely on without setting them.
    FSettings = TSettings();
    FSettings.AssignDefaults();
    FTable = TRegisterTable();
    FillTable(FTable);
}

void TestFindDialog::cleanup()
{
    // The reverse of the order in init(): the window goes first, while the fake prompts and clock
    // still exist.
    FOwner.reset();
    FPrompts.reset();
    FClock.reset();
}

// Checks a form that nobody has filled in. Its direction here is down, whereas the stored default
// that RunFindCommand puts into the dialog is up.
void TestFindDialog::formCreateDefaults()
{
    TFindForm f;
    QCOMPARE(f.windowTitle(), QStringLiteral("Find"));
    QCOMPARE(DateText(f.FindDate()), QStringLiteral("2026-03-15"));
    QCOMPARE(f.FindReconOpt(), frAny);
    QCOMPARE(f.FindDateOpt(), fdAny);
    QCOMPARE(f.FindDirection(), fdDown);
    QVERIFY(f.btnOK->isDefault());
}

void TestFindDialog::properties()
{
    TFindForm f;
    f.SetFindText(QStringLiteral("\t food \n"));
    // The setter leaves the text as given and the getter trims it, so the box can show blanks that
    // never reach the search.
    QCOMPARE(f.FindEdit->text(), QStringLiteral("\t food \n"));
    QCOMPARE(f.FindText(), QStringLiteral("food"));

    f.SetFindDate(FromQDate(QDate(2024, 3, 1)));
    QCOMPARE(f.dtpFindDate->qdate(), QDate(2024, 3, 1));
    QCOMPARE(DateText(f.FindDate()), QStringLiteral("2024-03-01"));

    // The default, fdAny, comes last. Every step therefore has to change the selection, and a
    // setter that did nothing would fail at the first one.
    const struct { TFindDateOpt opt; QRadioButton *rb; } dates[] = {
        {fdLess, f.rbDateLT}, {fdGreater, f.rbDateGT}, {fdAny, f.rbDateAny}};
    for (const auto &d : dates) {
        f.SetFindDateOpt(d.opt);
        QVERIFY(d.rb->isChecked());
        QCOMPARE(f.FindDateOpt(), d.opt);
    }
    for (TFindReconOpt o : {frRec, frUnrec, frAny}) {
        f.SetFindReconOpt(o);
        QCOMPARE(f.FindReconOpt(), o);
        // The button name is built from the enum's number, which ties the enum order to the button
        // order: frUnrec must be 2 to match rgReconciled2. The temporary byte array lives until
        // the end of the full expression, so the pointer stays valid during the call.
        QVERIFY(Child<QRadioButton>(&f, ("rgReconciled" + QByteArray::number(int(o))).constData())->isChecked());
    }
    // Up is tried first because a new form already points down.
    for (TFindDir d : {fdUp, fdDown}) {
        f.SetFindDirection(d);
        QCOMPARE(f.FindDirection(), d);
    }
    f.SetFindWrap(true);
    QVERIFY(f.cbWrap->isChecked());
    f.SetFindWrap(false);
    QVERIFY(!f.FindWrap());
}

void TestFindDialog::layoutAndScreenshot()
{
    TFindForm f(FOwner.get());
    f.SetFindText(QStringLiteral("Grocery"));
    f.SetFindDirection(fdUp);
    f.SetFindWrap(true);
    f.show();
    // The positions below are only meaningful once the window is on screen and its layout has been
    // applied.
    QVERIFY(QTest::qWaitForWindowExposed(&f));

    // Captions as the user sees them.
    QCOMPARE(f.Label1->text(), QStringLiteral("Search For"));
    QCOMPARE(f.gbDate->title(), QStringLiteral("Date"));
    QCOMPARE(f.rgReconciled->title(), QStringLiteral("Reconciled"));
    QCOMPARE(f.rgDirection->title(), QStringLiteral("Direction"));
    QStringList recon, dir;
    // The captions are read in button number order, so this also fixes which number means what:
    // rgReconciled1 is "Reconciled" and rgDirection1 is "Down". Other tests click the buttons by
    // these numbers.
    for (int i = 0; i < 3; ++i)
        recon << Child<QRadioButton>(&f, ("rgReconciled" + QByteArray::number(i)).constData())->text();
    for (int i = 0; i < 2; ++i)
        dir << Child<QRadioButton>(&f, ("rgDirection" + QByteArray::number(i)).constData())->text();
    QCOMPARE(recon, QStringList({"Any", "Reconciled", "Unreconciled"}));
    QCOMPARE(dir, QStringList({"Up", "Down"}));
    QCOMPARE(f.rbDateLT->text(), QStringLiteral("Less Than"));
    QCOMPARE(f.rbDateGT->text(), QStringLiteral("Greater Than"));
    QCOMPARE(f.cbWrap->text(), QStringLiteral("Wrap"));
    QCOMPARE(f.cbWrap->parentWidget(), f.rgDirection);

    // Fixed size; search box on top; date group, then reconciled over
    // direction, then the buttons on the right.
    QCOMPARE(f.minimumSize(), f.maximumSize());
    // Maps a widget's rectangle to form coordinates, since widgets inside different parents cannot
    // be compared by their own geometry. QRect::bottom() and right() name the last pixel inside,
    // so "<" also allows widgets that touch: top 10 and height 20 give bottom 29, and a neighbour
    // starting at 30 passes.
    const auto g = [&f](QWidget *w) { return QRect(w->mapTo(&f, QPoint(0, 0)), w->size()); };
    QVERIFY(g(f.FindEdit).bottom() < g(f.gbDate).top());
    QVERIFY(g(f.gbDate).right() < g(f.rgReconciled).left());
    QVERIFY(g(f.rgReconciled).bottom() < g(f.rgDirection).top());
    QVERIFY(g(f.rgReconciled).right() < g(f.btnOK).left());
    QVERIFY(g(f.btnOK).bottom() < g(f.btnCancel).top());
    QVERIFY(QRect(QPoint(0, 0), f.size()).contains(g(f.btnCancel)));
    SaveShot(&f, QStringLiteral("find"));
}

// The text, date, date option and reconciled option come from the TFindState, the direction and
// wrap from the settings. Both sources must show up in the dialog.
void TestFindDialog::dialogShowsStoredOptions()
{
    TFindState state;
    state.FFindText = QStringLiteral("fuel");
    state.FFindDate = FromQDate(QDate(2024, 3, 1));
    state.FFindDateOpt = fdGreater;
    state.FFindReconOpt = frUnrec;
    // Down and no wrap are the opposite of the defaults, so a dialog that ignored the settings
    // would be noticed.
    FSettings.SetFindDir(fdDown);
    FSettings.SetFindWrap(false);

    // Proves that the handler ran. A command that returned false without opening the dialog would
    // otherwise pass.
    bool seen = false;
    WhenModal([&](QWidget *dlg) {
        seen = true;
        auto *f = qobject_cast<TFindForm *>(dlg);
        QVERIFY(f);
        QCOMPARE(f->FindEdit->text(), QStringLiteral("fuel"));
        QCOMPARE(f->dtpFindDate->qdate(), QDate(2024, 3, 1));
        QVERIFY(f->rbDateGT->isChecked());
        QVERIFY(Child<QRadioButton>(f, "rgReconciled2")->isChecked());
        QVERIFY(Child<QRadioButton>(f, "rgDirection1")->isChecked());
        QVERIFY(!f->cbWrap->isChecked());
        QCOMPARE(f->parentWidget(), FOwner.get());
        QTest::mouseClick(f->btnCancel, Qt::LeftButton);
    });
    QVERIFY(!RunFindCommand(FOwner.get(), FTable, FSettings, state));
    QVERIFY(seen);
}

void TestFindDialog::okStoresOptionsAndSearches()
{
    TFindState state;
    // Starts on the first entry, as the search goes down. "food" also matches "FOOD" there, but
    // that entry is reconciled and dated 2024-01-05, so the filters rule it out too.
    FTable.SetCurrent(1, 0);
    WhenModal([](QWidget *dlg) {
        // Down, no wrap, unreconciled, dated after 2024-02-01: the Lunch entry.
        QTest::mouseClick(Child<QRadioButton>(dlg, "rgDirection1"), Qt::LeftButton);
        // A click toggles the box; wrap is on by default, so one click turns it off.
        QTest::mouseClick(Child<QCheckBox>(dlg, "cbWrap"), Qt::LeftButton);
        QTest::mouseClick(Child<QRadioButton>(dlg, "rgReconciled2"), Qt::LeftButton);
        QTest::mouseClick(Child<QRadioButton>(dlg, "rbDateGT"), Qt::LeftButton);
        Child<TDatePicker>(dlg, "dtpFindDate")->edit()->setDate(QDate(2024, 2, 1));
        TypeAndPress(dlg, QStringLiteral("food"), "btnOK");
    });
    QVERIFY(RunFindCommand(FOwner.get(), FTable, FSettings, state));
    QCOMPARE(FTable.Row(), 2);
    QCOMPARE(FTable.Col(), 2);
    QCOMPARE(state.FFindText, QStringLiteral("food"));
    QCOMPARE(DateText(state.FFindDate), QStringLiteral("2024-02-01"));
    QCOMPARE(state.FFindDateOpt, fdGreater);
    QCOMPARE(state.FFindReconOpt, frUnrec);
    // Direction and wrap are kept in the settings as text, here "1" for down and "0" for no wrap,
    // while the other options stay in the state object.
    QCOMPARE(FSettings.List().Value(QStringLiteral("FindDirection")), QStringLiteral("1"));
    QCOMPARE(FSettings.List().Value(QStringLiteral("FindWrap")), QStringLiteral("0"));
    QCOMPARE(FPrompts->count(), 0);
}

void TestFindDialog::enterConfirmsAndTextIsTrimmed()
{
    // Searching for " food" finds what "food" finds: the nearest row above.
    TFindState state;
    WhenModal([](QWidget *dlg) {
        auto *edit = Child<QLineEdit>(dlg, "FindEdit");
        QTest::keyClicks(edit, QStringLiteral("  food "));
        // Return reaches the OK button because it is the form's default button.
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QVERIFY(RunFindCommand(FOwner.get(), FTable, FSettings, state));
    QCOMPARE(state.FFindText, QStringLiteral("food"));
    QCOMPARE(FTable.Row(), 2);
    QCOMPARE(FTable.Col(), 2);
}

// OK with only white space neither closes the dialog nor shows a message. The visibility is noted
// inside the handler, before Escape closes the dialog and lets the command return false.
void TestFindDialog::blankTextKeepsDialogOpen()
{
    TFindState state;
    bool stillOpen = false;
    WhenModal([&](QWidget *dlg) {
        TypeAndPress(dlg, QStringLiteral("  \t "), "btnOK");
        stillOpen = dlg->isVisible();
        QTest::keyClick(Child<QLineEdit>(dlg, "FindEdit"), Qt::Key_Escape);
    });
    QVERIFY(!RunFindCommand(FOwner.get(), FTable, FSettings, state));
    QVERIFY(stillOpen);
    QCOMPARE(FPrompts->count(), 0);
    QVERIFY(state.FFindText.isEmpty());
}

void TestFindDialog::cancelChangesNothing()
{
    TFindState state;
    state.FFindText = QStringLiteral("fuel");
    // A copy of all stored lines, so that a change to any setting is caught and not just one to
    // direction or wrap.
    const QStringList before = FSettings.List().Lines();
    WhenModal([](QWidget *dlg) {
        QTest::mouseClick(Child<QRadioButton>(dlg, "rgDirection1"), Qt::LeftButton);
        QTest::mouseClick(Child<QCheckBox>(dlg, "cbWrap"), Qt::LeftButton);
        QTest::mouseClick(Child<QRadioButton>(dlg, "rbDateLT"), Qt::LeftButton);
        TypeAndPress(dlg, QStringLiteral("salary"), "btnCancel");
    });
    QVERIFY(!RunFindCommand(FOwner.get(), FTable, FSettings, state));
    QCOMPARE(state.FFindText, QStringLiteral("fuel"));
    QCOMPARE(state.FFindDateOpt, fdAny);
    QCOMPARE(FSettings.List().Lines(), before);
    // Still the position FillTable set.
    QCOMPARE(FTable.Row(), 4);
    QCOMPARE(FTable.Col(), 7);
}

// An empty FFindText is what marks that there is no search yet. Find Next then behaves like Find,
// including its result: false after Cancel, true once "grocery" is found in row 1, column 3.
void TestFindDialog::findNextBeforeAnySearchOpensDialog()
{
    TFindState state;
    int opened = 0;
    // A cancelled first dialog leaves no search, so Find Next asks again.
    WhenModal([&](QWidget *dlg) {
        ++opened;
        QVERIFY(qobject_cast<TFindForm *>(dlg));
        QTest::mouseClick(Child<QPushButton>(dlg, "btnCancel"), Qt::LeftButton);
    });
    QVERIFY(!RunFindNextCommand(FOwner.get(), FTable, FSettings, state));
    WhenModal([&](QWidget *dlg) {
        ++opened;
        TypeAndPress(dlg, QStringLiteral("grocery"), "btnOK");
    });
    QVERIFY(RunFindNextCommand(FOwner.get(), FTable, FSettings, state));
    QCOMPARE(opened, 2);
    QCOMPARE(FTable.Row(), 1);
    QCOMPARE(FTable.Col(), 3);
}

void TestFindDialog::findNextRepeatsWithoutDialog()
{
    TFindState state;
    state.FFindText = QStringLiteral("a");
    int opened = 0;
    // Any dialog would be counted and closed.
    WhenModal([&](QWidget *dlg) { ++opened; static_cast<QDialog *>(dlg)->reject(); }, 300);
    // Up with wrap from the last entry ("Gas"): "Salary" above it, then
    // past the two rows without an a round to "Gas" again.
    QVERIFY(RunFindNextCommand(FOwner.get(), FTable, FSettings, state));
    // The current row itself is skipped, or "Gas" in row 4 would be found first. Row 3 matches in
    // both "Salary" (column 2) and "Pay day" (column 3), and the category is the one selected.
    QCOMPARE(FTable.Row(), 3);
    QCOMPARE(FTable.Col(), 2);
    QVERIFY(RunFindNextCommand(FOwner.get(), FTable, FSettings, state));
    QCOMPARE(FTable.Row(), 4);
    // Keeps the event loop running for longer than the 300 passed to WhenModal, so a dialog that
    // opens late is still counted.
    QTest::qWait(350);
    QCOMPARE(opened, 0);
}

void TestFindDialog::notFoundMessageOverOwner()
{
    TFindState state;
    FSettings.SetFindWrap(false);
    // From the first entry with wrap off there is nothing left above, so the search ends at once
    // with the "Reached top" message.
    FTable.SetCurrent(1, 3);
    WhenModal([](QWidget *dlg) { TypeAndPress(dlg, QStringLiteral("nothing"), "btnOK"); });
    // False covers both a cancelled dialog and a search without a match; only the prompt tells
    // them apart.
    QVERIFY(!RunFindCommand(FOwner.get(), FTable, FSettings, state));
    QCOMPARE(FPrompts->count(), 1);
    QCOMPARE(FPrompts->last().text, QStringLiteral("Reached top - No matching entries found."));
    QCOMPARE(FPrompts->last().caption, QStringLiteral("Find"));
    QCOMPARE(FPrompts->last().owner, FOwner.get());
    // A failed search leaves the selection where it was.
    QCOMPARE(FTable.Row(), 1);
    QCOMPARE(FTable.Col(), 3);
    // The options of the search are kept for Find Next.
    QCOMPARE(state.FFindText, QStringLiteral("nothing"));
}

// Supplies main() with a QApplication. The moc output is included below because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestFindDialog)
#include "tst_finddialog.moc"
