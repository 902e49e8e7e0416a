// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window shows is true: amounts whole or marked as not
// fitting at any font and column width, columns that follow the grid's
// font, a title that names the open register and shows unsaved changes, a
// window that stays on the screen, and the grid's popup from the keyboard.
#include "MainFormTest.h"
#include "register/RegisterModel.h"
#include "register/ui/RegisterColumns.h"
#include "register/ui/RegisterDelegate.h"
#include "shell/Settings.h"
#include "shell/ui/MainUnit.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QToolTip>
#include <QWindow>
#include <QtTest>

namespace {

// The third balance of WideRegister(), in model row 2 and table row 3. Keep it equal to that
// line's last field, because tests compare the cell's text with it.
const char kWide[] = "-63,553,960.46";

// A register whose balance turns negative by tens of millions.
QByteArray WideRegister()
{
    // Each balance is the one before plus the deposit less the payment: 1,450.00 - 4,234.87 =
    // -2,784.87, then less 63,551,175.59 gives -63,553,960.46. The amounts carry their own quotes
    // because their thousands commas would otherwise end the field.
    return RegisterLine("2024-01-02", "Beginning", "\" \"", "\"1,450.00\"", "\"1,450.00\"")
           + RegisterLine("2024-01-03", "Rent", "\"4,234.87\"", "\" \"", "\"-2,784.87\"")
           + RegisterLine("2024-03-18", "Equipment", "\"63,551,175.59\"", "\" \"", "\"-63,553,960.46\"")
           + RegisterLine("2024-03-19", "Paycheck", "\" \"", "\"3,120.55\"", "\"-63,550,839.91\"");
}

// The cast is unchecked, so it holds only while the grid's own delegate is a TRegisterDelegate.
TRegisterDelegate *Delegate(TMainForm &f) { return static_cast<TRegisterDelegate *>(f.Grid()->itemDelegate()); }

// Every amount cell of the register shows its whole text.
bool AllAmountsWhole(TMainForm &f)
{
    // Walks every column number from colPayment to colBalance, so only amount columns may lie
    // between the two. A register with no rows counts as whole.
    for (int r = 0; r < f.Model()->rowCount(); ++r)
        for (int c = colPayment; c <= colBalance; ++c)
            if (!Delegate(f)->ShowsWhole(f.Grid(), f.Model()->index(r, c))) {
                // The caller only sees false in a QVERIFY, so the cell is named here. Both numbers
                // count from 0.
                qWarning("row %d column %d is not whole", r, c);
                return false;
            }
    return true;
}

} // namespace

class TestMainFormScreen : public TMainFormTest {
    Q_OBJECT

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup()
    {
        // The style sheet belongs to the application and outlives the window. Without this, the
        // large font of one test would carry over into the next, also after a failed check.
        qApp->setStyleSheet(QString());
        CleanupCase();
    }

    // --- Amount cells ------------------------------------------------------------

    void amountTextDecision_data()
    {
        // The width of the text area, relative to the width of the text.
        QTest::addColumn<QString>("text");
        // Pixels added to the measured width of the text; a negative number leaves the text area
        // too narrow.
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("whole");
        QTest::newRow("room to spare") << "1,450.00" << 20 << true;
        QTest::newRow("exactly") << "1,450.00" << 0 << true;
        // Together with the "exactly" row this pins the limit: equal width still fits, one pixel
        // less does not.
        QTest::newRow("one pixel short") << "1,450.00" << -1 << false;
        QTest::newRow("negative, one pixel short") << kWide << -1 << false;
        QTest::newRow("negative, half the room") << kWide << -40 << false;
        // A single space is how the register writes an empty amount. It must count as whole, or
        // empty cells would show the mark.
        QTest::newRow("blank") << " " << 0 << true;
    }

    // Measures the text itself at several font sizes, so the expected result does not depend on
    // which font the machine has.
    void amountTextDecision()
    {
        QFETCH(QString, text);
        QFETCH(int, extra);
        QFETCH(bool, whole);
        for (const int points : {9, 15, 24}) {
            QFont font = QApplication::font();
            font.setPointSize(points);
            // Rounding up makes both edge rows hold for fractional widths. A text 52.3 pixels wide
            // gives 53, which fits, and with -1 gives 52, which does not.
            const int width = qCeil(QFontMetricsF(font).horizontalAdvance(text)) + extra;
            bool shownWhole = false;
            const QString shown = TRegisterDelegate::AmountDisplayText(text, width, font, &shownWhole);
            QCOMPARE(shownWhole, whole);
            if (whole) {
                QCOMPARE(shown, text);
            } else {
                // Only the mark, as much of it as fits, never a part of the amount.
                QVERIFY(TRegisterDelegate::NoFitMark().startsWith(shown));
                // The prefix check above also accepts an empty text, so a cell too narrow for the
                // whole mark may show less of it. This check keeps the mark itself from running
                // over the edge.
                QVERIFY(QFontMetrics(font).horizontalAdvance(shown) <= width);
            }
        }
        QFont font = QApplication::font();
        // With no width at all nothing is left of the mark either. The call also shows that the
        // flag argument can be left out.
        QCOMPARE(TRegisterDelegate::AmountDisplayText(QStringLiteral("1.00"), 0, font), QString());
    }

    // Judges the painting by comparing two pictures of the same cell, one with the amount cut off
    // and one with the mark as its real text.
    void narrowAmountCellShowsTheMark()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), WideRegister());
        QTableView *grid = f.Grid();
        grid->setColumnWidth(colBalance, 40);  // dragged narrow by the user
        // The model counts rows from 0 and the table from 1, so this is the cell that SetCell()
        // below reaches as row 3.
        const QModelIndex wide = f.Model()->index(2, colBalance);
        QCOMPARE(wide.data().toString(), QString::fromLatin1(kWide));
        QVERIFY(!Delegate(f)->ShowsWhole(grid, wide));
        // Puts the current cell in another row, so that no current-cell painting gets into the
        // pictures.
        grid->setCurrentIndex(f.Model()->index(0, colDesc));
        QCoreApplication::processEvents();

        // The cell looks exactly as a cell holding the mark itself.
        const QRect cell = grid->visualRect(wide);
        const QImage cut = grid->viewport()->grab(cell).toImage();
        // The column width stays the same between the two grabs, so the pictures have the same
        // size and can differ only in what is painted.
        f.Doc().Table().SetCell(colBalance, 3, TRegisterDelegate::NoFitMark());
        QCoreApplication::processEvents();
        const QImage mark = grid->viewport()->grab(cell).toImage();
        QCOMPARE(cut, mark);
        // The amount has to be back before the tooltip is asked for, as the tooltip shows the
        // cell's real text.
        f.Doc().Table().SetCell(colBalance, 3, QString::fromLatin1(kWide));

        // Its tooltip shows the whole amount; a cell that fits has none.
        QHelpEvent tip(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
        // Sending the help event straight to the viewport avoids waiting for the mouse to rest
        // over the cell.
        QCoreApplication::sendEvent(grid->viewport(), &tip);
        QTRY_COMPARE(QToolTip::text(), QString::fromLatin1(kWide));
        QToolTip::hideText();
        grid->setColumnWidth(colBalance, 300);
        QHelpEvent none(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(grid->viewport(), &none);
        // The earlier tip may stay up for a moment after hideText(), hence the wait.
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // A column has two widths: the user's, which is stored, and the one on the screen, which may
    // be larger to fit an amount. ScreenWidth() turns the first into the second's pixels.
    void loadAndEntryWidenAmountColumnsButCloseStoresTheUserWidth()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), WideRegister());
        TRegisterColumns *cols = f.Columns();
        // 60 is this column's factory width, so being wider than its screen size shows that
        // loading alone widened the column.
        QVERIFY(f.Grid()->columnWidth(colBalance) > cols->ScreenWidth(60));
        QVERIFY(AllAmountsWhole(f));
        const int paymentBefore = f.Grid()->columnWidth(colPayment);

        // A new entry wider than any before widens its column.
        f.DescEdit->setText(QStringLiteral("Factory"));
        Retype(f.AmountEdit, QStringLiteral("933712450.18"));
        f.btnEnter->click();
        // Four lines were loaded, so the new entry is table row 5, and its amount has gained the
        // thousands commas.
        QCOMPARE(f.Doc().Table().Cell(colPayment, 5), QStringLiteral("933,712,450.18"));
        QVERIFY(f.Grid()->columnWidth(colPayment) > paymentBefore);
        QVERIFY(AllAmountsWhole(f));

        // A user's drag of another column is stored; the widening is not.
        f.Grid()->setColumnWidth(colDesc, cols->ScreenWidth(300) + cols->ScreenWidth(40));
        Close();
        QSettings s = ProgramStore();
        // Columns 5 and 7 were widened by the program only, so their stored widths are still 60.
        // Column 3 was set to the screen size of 300 + 40, which comes back as 340.
        QCOMPARE(s.value(QStringLiteral("ColWidth5")).toInt(), 60);
        QCOMPARE(s.value(QStringLiteral("ColWidth7")).toInt(), 60);
        QCOMPARE(s.value(QStringLiteral("ColWidth3")).toInt(), 340);
    }

    void largeStyleSheetFontKeepsEverythingWhole()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), WideRegister());
        // Taken before the font changes. The style sheet reaches a window that is already open, so
        // the columns must follow without a restart.
        const double scale = f.Columns()->Scale();
        qApp->setStyleSheet(QStringLiteral("* { font-size: 15pt; }"));
        QCoreApplication::processEvents();
        QTableView *grid = f.Grid();
        // A font set by a style sheet may report its size in points or in pixels, so either is
        // accepted.
        QVERIFY(grid->font().pointSize() == 15 || grid->font().pixelSize() > 0);
        QVERIFY(f.Columns()->Scale() > scale);
        QVERIFY(AllAmountsWhole(f));
        // The dates and every header text fit; rows are tall enough.
        for (int r = 0; r < f.Model()->rowCount(); ++r)
            QVERIFY(Delegate(f)->ShowsWhole(grid, f.Model()->index(r, colDate)));
        // The date column must have room for any full date, not just the loaded ones, so a text of
        // ten characters is measured.
        QVERIFY(grid->columnWidth(colDate) >= Delegate(f)->ColumnWidthFor(grid, colDate,
                    grid->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00"))));
        for (int c = 0; c < kRegisterCols; ++c)
            QVERIFY(grid->columnWidth(c) >= grid->horizontalHeader()->sectionSizeHint(c));
        QVERIFY(grid->verticalHeader()->defaultSectionSize() > grid->fontMetrics().height());
        // What is stored is still the user's width, not the scaled one.
        Close();
        // The stored widths carry no font scale. If they did, they would grow again at every start
        // with a large font.
        QCOMPARE(ProgramStore().value(QStringLiteral("ColWidth0")).toInt(), 70);
        QCOMPARE(ProgramStore().value(QStringLiteral("ColWidth7")).toInt(), 60);
    }

    void unusableStoredWidthReadsAsTheFactoryWidth_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        // The rows place the smallest accepted width above 3 and no higher than 8. Anything
        // refused becomes the factory 60.
        QTest::newRow("vanishing") << "3" << 60;
        QTest::newRow("zero") << "0" << 60;
        QTest::newRow("negative") << "-40" << 60;
        QTest::newRow("wider than the screen") << "99999" << 60;
        QTest::newRow("usable") << "8" << 8;
    }

    void unusableStoredWidthReadsAsTheFactoryWidth()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        {
            // The block ends the QSettings object before the window starts, so the value has been
            // handed over by the time the window reads it.
            QSettings s = ProgramStore();
            s.setValue(QStringLiteral("ColWidth1"), stored);
        }
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), WideRegister());
        QCOMPARE(f.Columns()->UserWidth(colCheckNo), expected);
        // The width on the screen has its own floor: a stored 8 is kept as the user's width, yet
        // the column still shows its whole header.
        QVERIFY(f.Grid()->columnWidth(colCheckNo) >= f.Grid()->horizontalHeader()->sectionSizeHint(colCheckNo));
        QVERIFY(f.Grid()->columnWidth(colCheckNo) < f.screen()->geometry().width());
        Close();
        // Closing writes the width in use, so a refused value such as 99999 is replaced by 60 in
        // the store.
        QCOMPARE(ProgramStore().value(QStringLiteral("ColWidth1")).toInt(), expected);
    }

    // --- The title ---------------------------------------------------------------

    void titleNamesTheRegisterAndShowsUnsavedChanges()
    {
        const QString home = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(home, WideRegister());
        auto shown = [&] { return f.windowHandle()->title() + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName(); };
        QCOMPARE(f.windowTitle(), QStringLiteral("Ledgerbox Register 4.5[*]"));
        QCOMPARE(shown(), QStringLiteral("Ledgerbox Register 4.5 \u2014 Ledgerbox Home"));
        QVERIFY(!f.isWindowModified());

        f.Doc().CellEdited(colDesc, 1, QStringLiteral("Opening"));  // an edit
        QVERIFY(f.isWindowModified());
        QCOMPARE(shown(), QStringLiteral("Ledgerbox Register 4.5* \u2014 Ledgerbox Home"));
        f.mmDataRecalc->trigger();  // saves
        QVERIFY(!f.isWindowModified());
        QCOMPARE(shown(), QStringLiteral("Ledgerbox Register 4.5 \u2014 Ledgerbox Home"));

        // New.
        f.Doc().CellEdited(colDesc, 1, QStringLiteral("Opening balance"));
        FDialogs->answers << Path(QStringLiteral("Budget.lb"));
        f.mmFileNew->trigger();
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Ledgerbox Budget"));
        QVERIFY(!f.isWindowModified());
        QCOMPARE(shown(), QStringLiteral("Ledgerbox Register 4.5 \u2014 Ledgerbox Budget"));

        // A failed load: the current file can no longer be read as a register
        // (a seven-field file whose upgrade is declined).
        WriteBytes(Path(QStringLiteral("Budget.lb")), "2023-12-01,\" \",\"Opening\",*,\" \",500.00,500.00\r\n");
        FPrompts->answer(TModalResult::mrYes);     // reload
        FPrompts->answer(TModalResult::mrCancel);  // no upgrade
        f.mmFileReload->trigger();
        QCOMPARE(f.Settings().LastFile(), QString());
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Ledgerbox - No Register Open"));
        QCOMPARE(f.windowTitle(), QStringLiteral("Ledgerbox Register 4.5[*]"));
        QVERIFY(!f.isWindowModified());
    }

    void titleAfterSplit()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, RegisterLine("2025-12-01", "A", "\" \"", "100.00", "100.00")
                                           + RegisterLine("2025-12-20", "B", "10.00", "\" \"", "90.00")
                                           + RegisterLine("2026-01-05", "C", "5.00", "\" \"", "85.00"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Ledgerbox Home"));
        // Set up before the command, because the dialog runs inside trigger() and nothing after
        // that line is reached until it closes.
        WhenModal([](QWidget *dlg) {
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        f.mmFileSplit->trigger();
        // The register holds lines of 2025 and 2026. After the split the later year is the open
        // file, and the title takes its name from 2026.lb.
        QTRY_COMPARE(f.Settings().LastFile(), Path(QStringLiteral("2026.lb")));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Ledgerbox 2026"));
        QCOMPARE(f.windowHandle()->title(), QStringLiteral("Ledgerbox Register 4.5"));
        QVERIFY(!f.isWindowModified());
    }

    // --- Placement -----------------------------------------------------------------

    void storedPlacementStaysReachable_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("width");
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The size has to grow to the minimum, and from a corner only 100 pixels away most windows
        // would then run off the area. So the place must be corrected after the size.
        QTest::newRow("tiny, near the far corner")
            << area.bottom() - 100 << area.right() - 100 << 10 << 10;
        QTest::newRow("tiny, far off the screen") << -5000 << 99999 << 10 << 10;
        QTest::newRow("larger than the screen") << 0 << 0 << 5000 << 5000;
    }

    void storedPlacementStaysReachable()
    {
        QFETCH(int, top);
        QFETCH(int, left);
        QFETCH(int, height);
        QFETCH(int, width);
        {
            QSettings s = ProgramStore();
            s.setValue(QStringLiteral("Top"), top);
            s.setValue(QStringLiteral("Left"), left);
            s.setValue(QStringLiteral("Height"), height);
            s.setValue(QStringLiteral("Width"), width);
            s.setValue(QStringLiteral("Maximized"), 0);
        }
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), WideRegister());
        const QRect area = f.screen()->availableGeometry();
        // The frame is tested, not just the contents, so the title bar can be reached too. A
        // window manager may settle it a little later, hence the wait.
        QTRY_VERIFY(area.contains(f.frameGeometry()));
        QVERIFY(f.width() >= f.minimumWidth() && f.height() >= f.minimumHeight());
        // Closing stores the reachable placement.
        const QRect placed = f.geometry();
        Close();
        QSettings s = ProgramStore();
        // The stored numbers are those of geometry(), without the frame. Mixing the two would
        // shift the window at each start.
        QCOMPARE(QRect(s.value(QStringLiteral("Left")).toInt(), s.value(QStringLiteral("Top")).toInt(),
                       s.value(QStringLiteral("Width")).toInt(), s.value(QStringLiteral("Height")).toInt()),
                 placed);
    }

    // --- The grid's popup from the keyboard ---------------------------------------

    void keyboardOpensTheGridPopup_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }

    void keyboardOpensTheGridPopup()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), WideRegister());
        QTableView *grid = f.Grid();
        grid->setFocus();
        const QModelIndex cell = f.Model()->index(1, colDesc);
        grid->setCurrentIndex(cell);
        QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(f.pmMainGrid->isVisible());
        // The cell's rectangle in screen coordinates. A popup opened by a key must appear at the
        // current cell, wherever the mouse is.
        const QRect at(grid->viewport()->mapToGlobal(grid->visualRect(cell).topLeft()), grid->visualRect(cell).size());
        QVERIFY(at.contains(f.pmMainGrid->pos()));
        QCOMPARE(f.Doc().Row(), 2);
        // An open popup grabs the input, so it is closed before the case is cleaned up.
        f.pmMainGrid->hide();
    }
};

QTEST_MAIN(TestMainFormScreen)
#include "tst_mainform_screen.moc"
