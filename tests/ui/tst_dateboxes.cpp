// SPDX-License-Identifier: GPL-3.0-or-later
// Every date box of the program takes a date as it is typed: with dashes,
// digits alone, one-digit parts, one part changed with the arrow keys; a
// text that is no date is refused and the box keeps its date; Tab and
// Shift+Tab leave the box in one press.
#include "MainFormTest.h"
#include "find/ui/FindUnit.h"
#include "register/ui/SplitUnit.h"
#include "reports/ui/ChartsWindow.h"
#include "shell/ui/PrefsUnit.h"
#include "shell/ui/Welcome.h"
#include "support/ui/DatePicker.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {

const QDate kStart(2027, 1, 31);

QWidget *Focused() { return QApplication::focusWidget(); }

// The box's window made the active one first: focus and keys reach a
// widget only there, and a dialog just shown on a busy machine may not be
// active yet.
void ActivateWindowOf(QWidget *w)
{
    QWidget *window = w->window();
    if (QApplication::activeWindow() == window)
        return;
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        qWarning("the window of the date box did not become active");
}

// Types text into a date box entered with Tab from the widget before it,
// then presses the finishing key; the date the box shows afterwards.
QDate TypeInto(QDateEdit *box, const QString &text, Qt::Key finish = Qt::Key_Tab)
{
    ActivateWindowOf(box);
    box->setDate(kStart);
    QWidget *before = box->previousInFocusChain();
    while (before && !(before->focusPolicy() & Qt::TabFocus))
        before = before->previousInFocusChain();
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    if (Focused() != box)
        qWarning("Tab did not reach the date box");
    QTest::keyClicks(box, text);
    QTest::keyClick(box, finish);
    return box->date();
}

// The common cases, checked in one box of a dialog.
void CheckTyping(QDateEdit *box)
{
    const auto *db = qobject_cast<TDateBox *>(box);
    QVERIFY(db);
    QCOMPARE(TypeInto(box, QStringLiteral("2026-12-01")), QDate(2026, 12, 1));
    QVERIFY(Focused() != box);
    QCOMPARE(TypeInto(box, QStringLiteral("20261201")), QDate(2026, 12, 1));
    QCOMPARE(TypeInto(box, QStringLiteral("2026-1-5")), QDate(2026, 1, 5));
    QCOMPARE(TypeInto(box, QStringLiteral("2026-04-31")), kStart);
    QVERIFY(db->Problem().contains(QStringLiteral("April 2026 has 30 days")));
}

// Tab and Shift+Tab leave the box in one press each.
void CheckLeavesInOnePress(QDateEdit *box)
{
    ActivateWindowOf(box);
    for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier),
                                       Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        box->setFocus(Qt::TabFocusReason);
        QVERIFY(box->hasFocus());
        QTest::keyClick(box, mods ? Qt::Key_Backtab : Qt::Key_Tab, mods);
        QVERIFY2(!box->hasFocus(), qPrintable(box->objectName()));
        QVERIFY(!box->isAncestorOf(Focused()));
    }
}

} // namespace

class TestDateBoxes : public TMainFormTest {
    Q_OBJECT

    TMainForm &StartPanel()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")),
                                 RegisterLine("2026-01-02", "Market", "10.00", "\" \"", "-10.00", "Food"), false);
        f.activateWindow();
        f.DescEdit->setFocus();
        if (!QTest::qWaitFor([&] { return f.DescEdit->hasFocus(); }))
            qWarning("the description box has no focus");
        return f;
    }

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void panelTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");  // invalid: refused, the box keeps its date
        QTest::addColumn<QString>("why");
        QTest::newRow("as shown") << "2026-12-01" << QDate(2026, 12, 1) << "";
        QTest::newRow("digits alone") << "20261201" << QDate(2026, 12, 1) << "";
        QTest::newRow("one-digit parts") << "2026-1-5" << QDate(2026, 1, 5) << "";
        QTest::newRow("one-digit month, two-digit day") << "2026-3-15" << QDate(2026, 3, 15) << "";
        QTest::newRow("slashes") << "2026/7/4" << QDate(2026, 7, 4) << "";
        QTest::newRow("year alone keeps month and day") << "2025" << QDate(2025, 1, 31) << "";
        QTest::newRow("year and month, the day kept within it") << "2026-2" << QDate(2026, 2, 28) << "";
        QTest::newRow("leap day") << "2028-02-29" << QDate(2028, 2, 29) << "";
        QTest::newRow("day past the month's end") << "2026-04-31" << QDate() << "April 2026 has 30 days";
        QTest::newRow("no leap day") << "2026-02-29" << QDate() << "February 2026 has 28 days";
        QTest::newRow("month 13") << "2026-13-01" << QDate() << "There is no month 13";
        QTest::newRow("day 0") << "2026-12-00" << QDate() << "December 2026 has 31 days";
        QTest::newRow("two-digit year") << "26-12-01" << QDate() << "four digits";
        QTest::newRow("digits read two ways") << "2026115" << QDate() << "all its digits";
        QTest::newRow("too many parts") << "2026-12-01-5" << QDate() << "more parts";
        QTest::newRow("letters") << "abc" << QDate() << "is not a date";
        QTest::newRow("before the first year") << "1850-01-01" << QDate() << "from 1900-01-01";
    }

    void panelTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(QString, why);
        TMainForm &f = StartPanel();
        QDateEdit *box = f.DateEdit->edit();
        // Left with Tab: the date typed, or the old one kept with the reason shown.
        QCOMPARE(TypeInto(box, typed), date.isValid() ? date : kStart);
        QCOMPARE(Focused(), static_cast<QWidget *>(f.AmountEdit));
        const QString problem = static_cast<TDateBox *>(box)->Problem();
        QVERIFY2(problem.contains(why), qPrintable(problem));
        QCOMPARE(problem.isEmpty(), date.isValid());
        QCOMPARE(box->toolTip(), problem);
        QCOMPARE(box->text(), (date.isValid() ? date : kStart).toString(QStringLiteral("yyyy-MM-dd")));

        // Entered with Enter while still in the box: the entry takes the
        // typed date, or nothing is entered and the box keeps the focus.
        const int rows = f.Doc().Table().RowCount();
        Retype(f.DescEdit, QStringLiteral("Rent"));
        Retype(f.AmountEdit, QStringLiteral("5.00"));
        QCOMPARE(TypeInto(box, typed, Qt::Key_Return), date.isValid() ? date : kStart);
        if (date.isValid()) {
            QCOMPARE(f.Doc().Table().RowCount(), rows + 1);
            const int row = f.Doc().Table().RowCount() - 1;
            QCOMPARE(Cell(3, row).isEmpty() ? QString() : Cell(0, row), date.toString(Qt::ISODate));
        } else {
            QCOMPARE(f.Doc().Table().RowCount(), rows);
            QCOMPARE(Focused(), static_cast<QWidget *>(box));
        }
    }

    void panelParts()
    {
        TMainForm &f = StartPanel();
        QDateEdit *box = f.DateEdit->edit();
        box->setDate(QDate(2026, 5, 15));
        f.DescEdit->setFocus();
        QTest::keyClick(f.DescEdit, Qt::Key_Tab);
        // The parts are reached with Left and Right; Up and Down change one.
        QTest::keyClick(box, Qt::Key_Left);
        QCOMPARE(box->currentSection(), QDateTimeEdit::YearSection);
        QTest::keyClick(box, Qt::Key_Right);
        QCOMPARE(box->currentSection(), QDateTimeEdit::MonthSection);
        QCOMPARE(box->findChild<QLineEdit *>()->selectedText(), QStringLiteral("05"));
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->date(), QDate(2026, 4, 15));
        QTest::keyClick(box, Qt::Key_Right);
        QCOMPARE(box->currentSection(), QDateTimeEdit::DaySection);
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->date(), QDate(2026, 4, 16));
        // Typing into the part chosen changes that part alone.
        QTest::keyClick(box, Qt::Key_Left);
        QTest::keyClicks(box, QStringLiteral("7"));
        QCOMPARE(box->text(), QStringLiteral("2026-7"));
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->date(), QDate(2026, 7, 16));
        // Backspace takes a typed character back, Escape the typed text.
        QTest::keyClick(f.AmountEdit, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Focused(), static_cast<QWidget *>(box));
        QTest::keyClicks(box, QStringLiteral("2026-08-1"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QStringLiteral("2"));
        QCOMPARE(box->text(), QStringLiteral("2026-08-2"));
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(box->text(), QStringLiteral("2026-07-16"));
        QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Focused(), static_cast<QWidget *>(f.DescEdit));
        QCOMPARE(box->date(), QDate(2026, 7, 16));
        // The day chosen when month and day read the same: typed over in its place.
        box->setDate(QDate(2026, 5, 5));
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Right);
        QCOMPARE(box->currentSection(), QDateTimeEdit::DaySection);
        QTest::keyClicks(box, QStringLiteral("7"));
        QCOMPARE(box->text(), QStringLiteral("2026-05-7"));
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->date(), QDate(2026, 5, 7));
        QTest::keyClick(f.AmountEdit, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
        // A date set while typing wins over the typed text.
        QTest::keyClick(f.DescEdit, Qt::Key_Tab);
        QTest::keyClicks(box, QStringLiteral("2030"));
        f.DateEdit->setQDate(QDate(2026, 9, 9));
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->date(), QDate(2026, 9, 9));
        QCOMPARE(box->text(), QStringLiteral("2026-09-09"));
    }

    void panelLeavesInOnePress()
    {
        TMainForm &f = StartPanel();
        CheckLeavesInOnePress(f.DateEdit->edit());
        f.DescEdit->setFocus();
        QTest::keyClick(f.DescEdit, Qt::Key_Tab);
        QTest::keyClick(Focused(), Qt::Key_Tab);
        QCOMPARE(Focused(), static_cast<QWidget *>(f.AmountEdit));
        // Reached with Tab, the amount is replaced by what is typed.
        QCOMPARE(f.AmountEdit->selectedText(), f.AmountEdit->text());
        QTest::keyClicks(f.AmountEdit, QStringLiteral("4.5"));
        QCOMPARE(f.AmountEdit->text(), QStringLiteral("4.5"));
        QTest::keyClick(f.AmountEdit, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Focused(), static_cast<QWidget *>(f.DescEdit));
    }

    void welcome()
    {
        bool seen = false;
        WhenModal([&](QWidget *dlg) {
            QDateEdit *box = Child<TDatePicker>(dlg, "DateEdit")->edit();
            CheckTyping(box);
            CheckLeavesInOnePress(box);
            // Typed on after the date, the balance goes into the balance box.
            TypeInto(box, QStringLiteral("2026-12-01"));
            QTest::keyClicks(Focused(), QStringLiteral("250"));
            QCOMPARE(Child<QLineEdit>(dlg, "BalanceEdit")->text().left(3), QStringLiteral("250"));
            QCOMPARE(box->date(), QDate(2026, 12, 1));
            // Enter on a text that is no date keeps the dialog open.
            TypeInto(box, QStringLiteral("2026-02-30"), Qt::Key_Return);
            QVERIFY(dlg->isVisible());
            QCOMPARE(box->date(), kStart);
            QCOMPARE(Focused(), static_cast<QWidget *>(box));
            seen = true;
            QTest::mouseClick(Child<QPushButton>(dlg, "btnCancel"), Qt::LeftButton);
        });
        Start();  // a first run: the welcome opens
        QTRY_VERIFY(seen);
    }

    // The date box of each dialog the main window opens.
    void dialogs_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("picker");
        QTest::newRow("Find") << "mmDataFind" << "dtpFindDate";
        QTest::newRow("Preferences") << "mmFilePrefs" << "dtpBackupDate";
        QTest::newRow("Split") << "mmFileSplit" << "DateEdit";
    }

    void dialogs()
    {
        QFETCH(QString, item);
        QFETCH(QString, picker);
        TMainForm &f = StartPanel();
        bool seen = false;
        WhenModal([&](QWidget *dlg) {
            auto *p = dlg->findChild<TDatePicker *>(picker);
            QVERIFY(p);
            p->SetChecked(true);  // a picker with a tick box: ticked
            p->setEnabled(true);
            CheckTyping(p->edit());
            CheckLeavesInOnePress(p->edit());
            seen = true;
            dlg->close();
        });
        f.findChild<QAction *>(item)->trigger();
        QVERIFY(seen);
    }

    void charts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("as shown") << "Mar 2026" << QDate(2026, 3, 1);
        QTest::newRow("month number") << "3 2026" << QDate(2026, 3, 1);
        QTest::newRow("digits alone") << "032026" << QDate(2026, 3, 1);
        QTest::newRow("no month") << "Foo 2026" << QDate();
        QTest::newRow("month 13") << "13 2026" << QDate();
    }

    void charts()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        TMainForm &f = StartPanel();
        f.mmReportCharts->trigger();
        auto *w = f.findChild<TChartsWindow *>();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());
        for (QDateEdit *box : {w->dtpFrom, w->dtpTo}) {
            box->setDate(QDate(2025, 1, 1));
            const QDate before = box->date();  // the range may have moved the other end
            box->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(box, typed);
            QTest::keyClick(box, Qt::Key_Tab);
            QCOMPARE(box->date(), date.isValid() ? date : before);
            QCOMPARE(qobject_cast<TDateBox *>(box)->Problem().isEmpty(), date.isValid());
            CheckLeavesInOnePress(box);
        }
    }
};

QTEST_MAIN(TestDateBoxes)
#include "tst_dateboxes.moc"
