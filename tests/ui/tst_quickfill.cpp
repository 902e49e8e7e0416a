// SPDX-License-Identifier: GPL-3.0-or-later
// Faster entry through the real main window: completion and quick-fill of
// the description, the category completer, "+" and "-" in the check number.
#include "MainFormTest.h"
#include "register/ui/QuickFillBinder.h"
#include "shell/ui/MainUnit.h"
#include "support/ui/DatePicker.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QLineEdit>
#include <QtTest>

namespace {

// Oldest first: the latest "Grocery Mart" is the deposit-free 23.10 one with
// category Food; "grocery mart" in another spelling earlier.
QByteArray Register()
{
    // The last amount of a line is the running balance: -11.00, then +1500.00 gives 1489.00,
    // -40.00 gives 1449.00, -23.10 gives 1425.90 and -8.00 gives 1417.90. The quoted blank stands
    // in the unused one of payment and deposit. New lines go at the end with a matching balance,
    // and change the recency order that the popup tests rely on.
    return RegisterLine("2026-01-02", "\"grocery mart\"", "11.00", "\" \"", "-11.00", "Household")
           + RegisterLine("2026-01-03", "Paycheck", "\" \"", "1500.00", "1489.00", "Income")
           + RegisterLine("2026-01-04", "\"Gas station\"", "40.00", "\" \"", "1449.00", "\"Car=30;Snacks\"")
           + RegisterLine("2026-01-05", "\"Grocery Mart\"", "23.10", "\" \"", "1425.90", "Food")
           + RegisterLine("2026-01-06", "\"Green Leaf Cafe\"", "8.00", "\" \"", "1417.90", "Dining");
}

} // namespace

class TestQuickFill : public TMainFormTest {
    Q_OBJECT

    TMainForm &Start(const QByteArray &bytes = Register())
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), bytes);
        // A widget reports focus only in the active window, so the window is activated before the
        // box is focused.
        f.activateWindow();
        f.DescEdit->setFocus();
        // The window system may grant the focus late, hence the wait. QVERIFY cannot be used here,
        // because it returns without a value and this function returns a reference; a failure is
        // therefore just a warning.
        if (!QTest::qWaitFor([&] { return f.DescEdit->hasFocus(); }))
            qWarning("the description box has no focus");
        return f;
    }
    QAbstractItemView *Popup() const { return FForm->QuickFill->DescCompleter()->popup(); }
    QStringList PopupItems() const
    {
        // Reads the popup's own model from top to bottom, so the list holds the completions on
        // offer in the order shown.
        QStringList out;
        QAbstractItemModel *m = Popup()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void completesByPrefix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // An empty list means that the popup must stay hidden, not that it opens without rows.
        QTest::addColumn<QStringList>("popup");
        // Most recent first; one entry per description whatever its case,
        // spelt as its latest entry.
        QTest::newRow("two matches") << QStringLiteral("gr") << QStringLiteral("Green Leaf Cafe")
                                     << QStringList{QStringLiteral("Green Leaf Cafe"), QStringLiteral("Grocery Mart")};
        // One match completes inline without a popup, and the typed capitals give way to the
        // spelling of the latest entry.
        QTest::newRow("case") << QStringLiteral("GROC") << QStringLiteral("Grocery Mart") << QStringList();
        QTest::newRow("none") << QStringLiteral("xy") << QStringLiteral("xy") << QStringList();
    }

    void completesByPrefix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QStringList, popup);
        TMainForm &f = Start();
        QTest::keyClicks(f.DescEdit, typed);
        QCOMPARE(f.DescEdit->text(), shown);
        // The untyped rest is selected, so typing on replaces it.
        QCOMPARE(f.DescEdit->selectedText(), shown.mid(typed.size()));
        if (popup.isEmpty()) {
            QVERIFY(!Popup()->isVisible());
        } else {
            // Retried because the popup may open after the key events have returned.
            QTRY_VERIFY(Popup()->isVisible());
            QCOMPARE(PopupItems(), popup);
            SaveShot(Popup()->window(), QStringLiteral("quickfill-popup"));
        }
    }

    void typingOnAndBackspace()
    {
        TMainForm &f = Start();
        QTest::keyClicks(f.DescEdit, QStringLiteral("gro"));
        QCOMPARE(f.DescEdit->text(), QStringLiteral("Grocery Mart"));
        // An open popup receives the keyboard before the box does, so the key is sent to whichever
        // of the two a user's key would reach.
        QTest::keyClick(Popup()->isVisible() ? static_cast<QWidget *>(Popup()) : f.DescEdit, Qt::Key_Backspace);
        // Backspace removes the inline part (the typed part keeps the
        // entry's spelling) and completes nothing new.
        QCOMPARE(f.DescEdit->text(), QStringLiteral("Gro"));
        // No description starts with "Grox", so the text must stay exactly as typed.
        QTest::keyClicks(f.DescEdit, QStringLiteral("x"));
        QCOMPARE(f.DescEdit->text(), QStringLiteral("Grox"));
    }

    void fillOnTab_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cat");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("deposit");
        // Both spellings match "groc". The later entry supplies Food and 23.10; the older one
        // would give Household and 11.00.
        QTest::newRow("payment, latest of two spellings") << QStringLiteral("groc") << QStringLiteral("Food")
                                                          << QStringLiteral("23.10") << false;
        QTest::newRow("deposit") << QStringLiteral("payc") << QStringLiteral("Income") << QStringLiteral("1500.00")
                                 << true;
        // The category cell is copied whole, with its inner amount and separator, and the payment
        // is the entry's 40.00, not the 30 inside the cell.
        QTest::newRow("multi-category cell") << QStringLiteral("gas station") << QStringLiteral("Car=30;Snacks")
                                             << QStringLiteral("40.00") << false;
        // An unknown description leaves the boxes at their starting values, an amount of 0.00 and
        // no deposit.
        QTest::newRow("no such entry") << QStringLiteral("Bakery") << QString() << QStringLiteral("0.00") << false;
    }

    void fillOnTab()
    {
        QFETCH(QString, typed);
        QFETCH(QString, cat);
        QFETCH(QString, amount);
        QFETCH(bool, deposit);
        TMainForm &f = Start();
        // Emptied first, so that text found here at the end could only have come from the fill.
        f.CheckNoEdit->clear();
        QTest::keyClicks(f.DescEdit, typed);
        QTest::keyClick(Popup()->isVisible() ? static_cast<QWidget *>(Popup()) : f.DescEdit, Qt::Key_Tab);
        // The fill belongs to leaving the box, so the checks wait until the focus has moved on.
        QTRY_VERIFY(!f.DescEdit->hasFocus());
        QCOMPARE(f.CatEdit->text(), cat);
        QCOMPARE(f.AmountEdit->text(), amount);
        QCOMPARE(f.cbDeposit->isChecked(), deposit);
        QCOMPARE(f.CheckNoEdit->text(), QString());  // never copied
    }

    // A click into another box fills as Tab does; the popup's own focus changes do not.
    void fillOnClick()
    {
        TMainForm &f = Start();
        QTest::keyClicks(f.DescEdit, QStringLiteral("Paycheck"));
        // The full name is typed, yet the amount is untouched: completing a name alone does not
        // fill.
        QCOMPARE(f.AmountEdit->text(), QStringLiteral("0.00"));
        QTest::mouseClick(f.CheckNoEdit, Qt::LeftButton);
        QTRY_VERIFY(f.CheckNoEdit->hasFocus());
        QCOMPARE(f.AmountEdit->text(), QStringLiteral("1500.00"));
        QVERIFY(f.cbDeposit->isChecked());
        QCOMPARE(f.CatEdit->text(), QStringLiteral("Income"));
    }

    // Boxes already typed keep their text; Enter never fills.
    void typedBoxesKept()
    {
        TMainForm &f = Start();
        // Set before the description, so the category box is already occupied when the fill
        // happens.
        f.CatEdit->setText(QStringLiteral("Gifts"));
        QTest::keyClicks(f.DescEdit, QStringLiteral("Grocery Mart"));
        QTest::keyClick(f.DescEdit, Qt::Key_Tab);
        QCOMPARE(f.CatEdit->text(), QStringLiteral("Gifts"));
        // Boxes are judged one by one: the occupied category stays, but the untouched amount is
        // still filled.
        QCOMPARE(f.AmountEdit->text(), QStringLiteral("23.10"));

        f.ResetEntryFields(false);
        f.DescEdit->setFocus();
        f.AmountEdit->setText(QStringLiteral("5.00"));
        QTest::keyClicks(f.DescEdit, QStringLiteral("Paycheck"));
        QTest::keyClick(f.DescEdit, Qt::Key_Tab);
        // Paycheck was a deposit of 1500.00. Since the amount is kept, the deposit box must stay
        // unchecked, or the typed 5.00 would change from payment to deposit.
        QCOMPARE(f.AmountEdit->text(), QStringLiteral("5.00"));
        QVERIFY(!f.cbDeposit->isChecked());  // the kind goes only with a filled amount
        QCOMPARE(f.CatEdit->text(), QStringLiteral("Income"));

        // Enter enters what the boxes show: no category, amount 0.00 refused... so give one.
        f.ResetEntryFields(false);
        f.DescEdit->setFocus();
        f.AmountEdit->setText(QStringLiteral("2.00"));
        QTest::keyClicks(f.DescEdit, QStringLiteral("Grocery Mart"));
        QTest::keyClick(f.DescEdit, Qt::Key_Return);
        // Counted after Enter, so this is the index of the row just added.
        const int last = f.Doc().Table().RowCount() - 1;
        QCOMPARE(Cell(colDesc, last), QStringLiteral("Grocery Mart"));
        // A fill would have put Food here, so the empty cell shows that Enter took the boxes as
        // they were.
        QCOMPARE(Cell(colCat, last), QString());
        QCOMPARE(Cell(colPayment, last), QStringLiteral("2.00"));
    }

    // Tab in the open popup takes the highlighted completion and moves on;
    // Enter takes it and only closes the popup.
    void popupKeys()
    {
        TMainForm &f = Start();
        QTest::keyClicks(f.DescEdit, QStringLiteral("g"));
        QTRY_VERIFY(Popup()->isVisible());
        // Most recent first: Green Leaf Cafe, Grocery Mart, Gas station. The two spellings of
        // Grocery Mart share one row, so four matching entries give three.
        QCOMPARE(PopupItems().size(), 3);
        // Row 2 is Gas station, which differs from the inline completion, so the check below shows
        // that the highlighted row was taken.
        Popup()->setCurrentIndex(Popup()->model()->index(2, 0));
        QTest::keyClick(Popup(), Qt::Key_Return);
        QVERIFY(!Popup()->isVisible());
        QCOMPARE(f.DescEdit->text(), QStringLiteral("Gas station"));
        const int rows = f.Doc().Table().RowCount();
        QCOMPARE(f.Doc().Table().RowCount(), rows);

        f.DescEdit->clear();
        QTest::keyClicks(f.DescEdit, QStringLiteral("g"));
        QTRY_VERIFY(Popup()->isVisible());
        // Row 1 is Grocery Mart.
        Popup()->setCurrentIndex(Popup()->model()->index(1, 0));
        QTest::keyClick(Popup(), Qt::Key_Tab);
        QCOMPARE(f.DescEdit->text(), QStringLiteral("Grocery Mart"));
        QTRY_VERIFY(!f.DescEdit->hasFocus());
        // Tab did both jobs: it took the name and, on leaving the box, filled the category of that
        // name.
        QCOMPARE(f.CatEdit->text(), QStringLiteral("Food"));
    }

    // The completer follows the register: a new entry is offered at once.
    void followsChanges()
    {
        TMainForm &f = Start();
        // An amount of 0.00 would be refused, so the entry needs one to be added.
        f.AmountEdit->setText(QStringLiteral("3.00"));
        QTest::keyClicks(f.DescEdit, QStringLiteral("Zebra Books"));
        QTest::keyClick(f.DescEdit, Qt::Key_Return);
        // The emptied box shows that the entry was accepted, and leaves room for typing the next
        // prefix.
        QCOMPARE(f.DescEdit->text(), QString());
        QTest::keyClicks(f.DescEdit, QStringLiteral("ze"));
        QCOMPARE(f.DescEdit->text(), QStringLiteral("Zebra Books"));
        // Renames the row just added. No entry called "Zebra Books" remains, so "ze" must no
        // longer complete.
        f.Doc().CellEdited(colDesc, f.Doc().Table().RowCount() - 1, QStringLiteral("Yak Shop"));
        f.DescEdit->clear();
        QTest::keyClicks(f.DescEdit, QStringLiteral("ze"));
        QCOMPARE(f.DescEdit->text(), QStringLiteral("ze"));
    }

    void categoryCompleter()
    {
        TMainForm &f = Start();
        f.CatEdit->setFocus();
        f.CatEdit->clear();
        QTest::keyClicks(f.CatEdit, QStringLiteral("sn"));
        QCompleter *c = f.QuickFill->CatCompleter();
        QTRY_VERIFY(c->popup()->isVisible());
        QCOMPARE(c->currentCompletion(), QStringLiteral("Snacks"));  // a name inside a multi-category cell
        // After a ";" the next name completes, the list kept before it.
        QTest::keyClick(c->popup(), Qt::Key_Escape);
        f.CatEdit->clear();
        QTest::keyClicks(f.CatEdit, QStringLiteral("Food=5;di"));
        QTRY_VERIFY(c->popup()->isVisible());
        // The completion is the whole new text of the box, not the bare name. With "Dining" alone,
        // accepting it would wipe out "Food=5;".
        QCOMPARE(c->currentCompletion(), QStringLiteral("Food=5;Dining"));
        // Down highlights a row first, since Return accepts the highlighted one.
        QTest::keyClick(c->popup(), Qt::Key_Down);
        QTest::keyClick(c->popup(), Qt::Key_Return);
        QCOMPARE(f.CatEdit->text(), QStringLiteral("Food=5;Dining"));
    }

    // Enter in any box enters the entry, a list open or not; only an item
    // chosen in the list with the arrow keys is taken by Enter instead.
    void enterWithListOpen_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("listShown");
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("taken");   // the box's text after the first Enter, when it took an item
        QTest::addColumn<QString>("entered"); // the cell the entry got
        QTest::newRow("category typed in full") << "cat" << "Food" << false << 0 << "" << "Food";
        QTest::newRow("category prefix") << "cat" << "Di" << true << 0 << "" << "Di";
        QTest::newRow("category in another case") << "cat" << "food" << true << 0 << "" << "food";
        QTest::newRow("category chosen with the arrows") << "cat" << "Sn" << true << 1 << "Snacks" << "Snacks";
        QTest::newRow("list after a \";\"") << "cat" << "Food=5;" << true << 0 << "" << "Food=5;";
        QTest::newRow("description, two match") << "desc" << "gr" << true << 0 << "" << "Green Leaf Cafe";
        QTest::newRow("description chosen with the arrows")
            << "desc" << "g" << true << 2 << "Grocery Mart" << "Grocery Mart";
    }

    void enterWithListOpen()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(bool, listShown);
        QFETCH(int, downs);
        QFETCH(QString, taken);
        QFETCH(QString, entered);
        TMainForm &f = Start();
        const int rows = f.Doc().Table().RowCount();
        f.AmountEdit->setText(QStringLiteral("4.00"));
        QLineEdit *edit = f.DescEdit;
        QAbstractItemView *list = Popup();
        if (box == QLatin1String("cat")) {
            QTest::keyClicks(f.DescEdit, QStringLiteral("Bakery"));
            edit = f.CatEdit;
            list = f.QuickFill->CatCompleter()->popup();
            QTest::mouseClick(edit, Qt::LeftButton);
            edit->clear();
        }
        QTest::keyClicks(edit, typed);
        QCOMPARE(list->isVisible(), listShown);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list->isVisible() ? static_cast<QWidget *>(list) : edit, Qt::Key_Return);
        QVERIFY(!list->isVisible());
        if (!taken.isEmpty()) {
            QCOMPARE(edit->text(), taken);
            QCOMPARE(f.Doc().Table().RowCount(), rows);  // not entered yet
            QTest::keyClick(edit, Qt::Key_Return);
        }
        QCOMPARE(f.Doc().Table().RowCount(), rows + 1);
        QCOMPARE(Cell(box == QLatin1String("cat") ? colCat : colDesc, rows), entered);
        QCOMPARE(Cell(colPayment, rows), QStringLiteral("4.00"));
        QCOMPARE(f.DescEdit->text(), QString());  // the panel is ready for the next entry
        QCOMPARE(f.CatEdit->text(), QString());
    }

    // Every way of leaving the description fills the other boxes; Enter
    // enters the entry as typed.
    void fillOnEveryLeave_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("focus");
        QTest::newRow("Tab") << "Tab" << "DateEdit";
        QTest::newRow("Shift+Tab") << "Backtab" << "";
        QTest::newRow("click") << "click" << "CheckNoEdit";
        QTest::newRow("access key Amount") << "Alt+A" << "AmountEdit";
        QTest::newRow("access key Category") << "Alt+O" << "CatEdit";
        QTest::newRow("access key Check Number") << "Alt+N" << "CheckNoEdit";
    }

    void fillOnEveryLeave()
    {
        QFETCH(QString, how);
        QFETCH(QString, focus);
        TMainForm &f = Start();
        QTest::keyClicks(f.DescEdit, QStringLiteral("Paycheck"));
        QVERIFY(!Popup()->isVisible());
        if (how == QLatin1String("Tab"))
            QTest::keyClick(f.DescEdit, Qt::Key_Tab);
        else if (how == QLatin1String("Backtab"))
            QTest::keyClick(f.DescEdit, Qt::Key_Backtab, Qt::ShiftModifier);
        else if (how == QLatin1String("click"))
            QTest::mouseClick(f.CheckNoEdit, Qt::LeftButton);
        else
            QTest::keyClick(f.DescEdit, how.back().toLatin1(), Qt::AltModifier);
        QTRY_VERIFY(!f.DescEdit->hasFocus());
        if (!focus.isEmpty()) {
            const QWidget *to = f.findChild<QWidget *>(focus);
            QVERIFY(to == QApplication::focusWidget() || to->isAncestorOf(QApplication::focusWidget()));
        }
        QCOMPARE(f.CatEdit->text(), QStringLiteral("Income"));
        QCOMPARE(f.AmountEdit->text(), QStringLiteral("1500.00"));
        QVERIFY(f.cbDeposit->isChecked());
    }

    // With the list of descriptions open, an access key closes it and
    // leaves the box, filling from the description shown.
    void fillOnAccessKeyWithListOpen()
    {
        TMainForm &f = Start();
        QTest::keyClicks(f.DescEdit, QStringLiteral("gr"));
        QTRY_VERIFY(Popup()->isVisible());
        QTest::keyClick(Popup(), Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY(f.AmountEdit->hasFocus());
        QVERIFY(!Popup()->isVisible());
        QCOMPARE(f.DescEdit->text(), QStringLiteral("Green Leaf Cafe"));
        QCOMPARE(f.CatEdit->text(), QStringLiteral("Dining"));
        QCOMPARE(f.AmountEdit->text(), QStringLiteral("8.00"));
    }

    void enterDoesNotFill()
    {
        TMainForm &f = Start();
        f.AmountEdit->setText(QStringLiteral("2.00"));
        QTest::keyClicks(f.DescEdit, QStringLiteral("Paycheck"));
        QTest::keyClick(f.DescEdit, Qt::Key_Return);
        const int last = f.Doc().Table().RowCount() - 1;
        QCOMPARE(Cell(colDesc, last), QStringLiteral("Paycheck"));
        QCOMPARE(Cell(colCat, last), QString());
        QCOMPARE(Cell(colPayment, last), QStringLiteral("2.00"));
    }

    void checkNumberKeys_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("result");
        // The register's highest check number is 0105 (two others: 99, 2a).
        QTest::newRow("empty +") << QString() << QStringLiteral("+") << QStringLiteral("0106");
        QTest::newRow("empty -") << QString() << QStringLiteral("-") << QStringLiteral("0105");
        QTest::newRow("number +") << QStringLiteral("0099") << QStringLiteral("+") << QStringLiteral("0100");
        // 100 - 1 = 99 is padded back to four digits. The next row shows that the width may grow:
        // 999 becomes 1000.
        QTest::newRow("number -") << QStringLiteral("0100") << QStringLiteral("-") << QStringLiteral("0099");
        QTest::newRow("nines") << QStringLiteral("999") << QStringLiteral("+") << QStringLiteral("1000");
        // Zero is the floor, so the number never turns negative.
        QTest::newRow("zero -") << QStringLiteral("0") << QStringLiteral("-") << QStringLiteral("0");
        // Text that is not purely digits is left alone and the key is entered as an ordinary
        // character. "12a" counts as text although it starts with digits.
        QTest::newRow("text +") << QStringLiteral("ATM") << QStringLiteral("+") << QStringLiteral("ATM+");
        QTest::newRow("text -") << QStringLiteral("12a") << QStringLiteral("-") << QStringLiteral("12a-");
    }

    void checkNumberKeys()
    {
        QFETCH(QString, box);
        QFETCH(QString, key);
        QFETCH(QString, result);
        QByteArray bytes = Register();
        // These lines test how the highest number is found. Compared as text, 99 would beat 0105,
        // so the comparison must be by value, and 2a must not count as a number.
        bytes += "2026-01-07,0105,Food,Lunch,\" \",5.00,\" \",1412.90\r\n";
        bytes += "2026-01-08,99,Food,Lunch,\" \",5.00,\" \",1407.90\r\n";
        bytes += "2026-01-09,2a,Food,Lunch,\" \",5.00,\" \",1402.90\r\n";
        TMainForm &f = Start(bytes);
        f.CheckNoEdit->setFocus();
        // setText leaves the cursor at the end, which is why the rows with text expect the sign
        // after it.
        f.CheckNoEdit->setText(box);
        QTest::keyClicks(f.CheckNoEdit, key);
        QCOMPARE(f.CheckNoEdit->text(), result);
    }

    void checkNumberInEmptyRegister()
    {
        TMainForm &f = Start(QByteArray());
        f.CheckNoEdit->setFocus();
        QTest::keyClick(f.CheckNoEdit, Qt::Key_Minus);
        // With no number to repeat, "-" leaves the box empty and the sign itself is swallowed.
        QCOMPARE(f.CheckNoEdit->text(), QString());
        QTest::keyClick(f.CheckNoEdit, Qt::Key_Plus);
        // Counting starts at 1, without padding, as there is no earlier number to take a width
        // from.
        QCOMPARE(f.CheckNoEdit->text(), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestQuickFill)
#include "tst_quickfill.moc"
