// SPDX-License-Identifier: GPL-3.0-or-later
// The Charts window, opened from the real main window's Reports menu: its
// range, following the register, saving and copying the chart shown, and
// closing with the main window.
#include "MainFormTest.h"
#include "reports/ui/ChartsWindow.h"

#include <QAction>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QBarCategoryAxis>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QtTest>

class TestCharts : public TMainFormTest {
    Q_OBJECT

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void opensFromTheReportsMenu();
    void rangeButtonsAndPickers();
    void followsTheRegister();
    void savesAndCopiesTheChartShown_data();
    void savesAndCopiesTheChartShown();
    void closesWithTheMainWindow();
    void fitsTheScreen();
    void readsMoneyByItsDirection();
    void largeRegisterFiguresBeside();

private:
    TChartsWindow *Open();
    // A month's income bar in the month chart.
    double IncomeBar(TChartsWindow *w, int index);
};

namespace {

// A few months of a register (the clock stands at 2026-03-15).
QByteArray Entries()
{
    return RegisterLine("2025-01-01", "Opening", "\" \"", "\"1,000.00\"", "\"1,000.00\"")
           + RegisterLine("2025-11-05", "Market", "50.00", "\" \"", "950.00", "Food")
           + RegisterLine("2025-12-01", "Salary", "\" \"", "\"2,000.00\"", "\"2,950.00\"")
           + RegisterLine("2026-02-03", "Fuel", "45.00", "\" \"", "\"2,905.00\"", "Food=20;Gas")
           + RegisterLine("\" \"", "\"No date\"", "7.00", "\" \"", "\"2,898.00\"", "Food");
}

} // namespace

TChartsWindow *TestCharts::Open()
{
    TMainForm &f = *FForm;
    QAction *charts = f.findChild<QAction *>(QStringLiteral("mmReportCharts"));
    if (!charts || !f.mmReport->actions().contains(charts))
        return nullptr;
    charts->trigger();
    auto *w = f.findChild<TChartsWindow *>();
    if (w)
        (void)QTest::qWaitForWindowExposed(w);
    return w;
}

double TestCharts::IncomeBar(TChartsWindow *w, int index)
{
    w->Tabs->setCurrentWidget(w->MonthView);   // drawn when first shown, then as the register changes
    for (QAbstractSeries *s : w->MonthView->chart()->series())
        if (auto *bars = qobject_cast<QBarSeries *>(s))
            return bars->barSets().at(0)->at(index);
    return -1;
}

void TestCharts::opensFromTheReportsMenu()
{
    TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Entries());
    QAction *charts = f.findChild<QAction *>(QStringLiteral("mmReportCharts"));
    QVERIFY(charts);
    QCOMPARE(charts->text(), QStringLiteral("C&harts..."));
    // Alt+R, H.
    QTest::keyClick(&f, Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(f.mmReport));
    QTest::keyClick(f.mmReport, Qt::Key_H);
    QTRY_VERIFY(f.findChild<TChartsWindow *>());
    TChartsWindow *w = f.findChild<TChartsWindow *>();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(w->isVisible());
    QVERIFY(!w->isModal());
    QCOMPARE(w->windowTitle(), QStringLiteral("Charts"));
    // The last twelve months that hold entries: March 2025 to February 2026.
    QCOMPARE(w->dtpFrom->date(), QDate(2025, 3, 1));
    QCOMPARE(w->dtpTo->date(), QDate(2026, 2, 1));
    QCOMPARE(w->NoteLabel->text(), QStringLiteral("1 entry without a date is not shown"));
    QCOMPARE(w->BalanceView->chart()->title(), QStringLiteral("Balance, March 2025 to February 2026"));
    // The menu again brings the same window to the front.
    charts->trigger();
    QCOMPARE(f.findChildren<TChartsWindow *>().size(), 1);
    // The main window stays usable meanwhile.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // Closed and opened again at once: the new window stays.
    QTest::mouseClick(w->btnClose, Qt::LeftButton);
    charts->trigger();
    QTest::qWait(20);
    QTRY_COMPARE(f.findChildren<TChartsWindow *>().size(), 1);
    QVERIFY(f.findChild<TChartsWindow *>()->isVisible());
}

void TestCharts::rangeButtonsAndPickers()
{
    StartWith(Path(QStringLiteral("Home.lb")), Entries());
    TChartsWindow *w = Open();
    QVERIFY(w);
    QTest::mouseClick(w->btnAll, Qt::LeftButton);
    QCOMPARE(w->Range(), (TMonthRange{MonthIndexOf(2025, 1), MonthIndexOf(2026, 2)}));
    QCOMPARE(w->dtpFrom->date(), QDate(2025, 1, 1));
    QTest::mouseClick(w->btnLastYear, Qt::LeftButton);
    QCOMPARE(w->Range(), (TMonthRange{MonthIndexOf(2025, 1), MonthIndexOf(2025, 12)}));
    QTest::mouseClick(w->btnThisYear, Qt::LeftButton);
    QCOMPARE(w->Range(), (TMonthRange{MonthIndexOf(2026, 1), MonthIndexOf(2026, 3)}));
    QTest::mouseClick(w->btnLast12, Qt::LeftButton);
    QCOMPARE(w->Range(), (TMonthRange{MonthIndexOf(2025, 3), MonthIndexOf(2026, 2)}));
    // A start after the end takes the end along, and the other way round.
    w->dtpFrom->setDate(QDate(2026, 5, 1));
    QCOMPARE(w->Range(), (TMonthRange{MonthIndexOf(2026, 5), MonthIndexOf(2026, 5)}));
    QCOMPARE(w->dtpTo->date(), QDate(2026, 5, 1));
    w->dtpTo->setDate(QDate(2024, 7, 1));
    QCOMPARE(w->Range(), (TMonthRange{MonthIndexOf(2024, 7), MonthIndexOf(2024, 7)}));
    // Keyboard: the month pickers step by month.
    w->dtpTo->setFocus();
    w->dtpTo->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(w->dtpTo, Qt::Key_Up);
    QCOMPARE(w->Range(), (TMonthRange{MonthIndexOf(2024, 7), MonthIndexOf(2024, 8)}));
    w->Refresh();
    QCOMPARE(w->BalanceView->chart()->title(),
             QStringLiteral("Balance, July 2024 to August 2024 (no entries in this range)"));
}

void TestCharts::followsTheRegister()
{
    TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Entries());
    TChartsWindow *w = Open();
    QVERIFY(w);
    // December 2025 is the tenth month of the range.
    QCOMPARE(IncomeBar(w, 9), 2000.0);
    // An edit in the grid.
    f.Doc().CellEdited(colDeposit, 3, QStringLiteral("2,500.00"));
    QTRY_COMPARE(IncomeBar(w, 9), 2500.0);
    // A new entry through the entry panel.
    TNewEntry e;
    e.description = QStringLiteral("Bonus");
    e.amountText = QStringLiteral("100.00");
    e.deposit = true;
    e.date = EncodeDate(2025, 12, 24);
    QCOMPARE(f.Doc().EnterEntry(e), TEnterResult::Entered);
    QTRY_COMPARE(IncomeBar(w, 9), 2600.0);
    // A deletion.
    f.Doc().Table().SetCurrent(3, colDesc);
    FPrompts->answer(TModalResult::mrYes);
    QVERIFY(f.Doc().DeleteEntry());
    QTRY_COMPARE(IncomeBar(w, 9), 100.0);
    // A load of another register: its own last twelve months.
    const QString other = MakeFile(QStringLiteral("Other.lb"),
                                   RegisterLine("2019-06-01", "Pay", "\" \"", "300.00", "300.00"));
    f.Doc().LoadRegister(other);
    QTRY_COMPARE(w->Range(), (TMonthRange{MonthIndexOf(2019, 6), MonthIndexOf(2019, 6)}));
    QTRY_COMPARE(IncomeBar(w, 0), 300.0);
    QCOMPARE(w->NoteLabel->text(), QString());
}

void TestCharts::savesAndCopiesTheChartShown_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("balance as PNG") << 0 << "Balance.png" << "Home Balance.png";
    QTest::newRow("months as SVG") << 1 << "Months.svg" << "Home Income and Spending.png";
    QTest::newRow("categories as PNG") << 2 << "Categories.PNG" << "Home Categories.png";
}

void TestCharts::savesAndCopiesTheChartShown()
{
    QFETCH(int, tab);
    QFETCH(QString, name);
    QFETCH(QString, proposed);
    StartWith(Path(QStringLiteral("Home.lb")), Entries());
    TChartsWindow *w = Open();
    QVERIFY(w);
    w->Tabs->setCurrentIndex(tab);
    QWidget *view = w->Tabs->currentWidget();   // the chart, or the Categories page with its two

    FDialogs->answers << Path(name);
    QTest::mouseClick(w->btnSave, Qt::LeftButton);
    QCOMPARE(FDialogs->asked, QStringList{QStringLiteral("save:") + Path(proposed)});
    const QByteArray bytes = ReadBytes(Path(name));
    if (name.endsWith(QStringLiteral(".svg"))) {
        QVERIFY(bytes.contains("<svg"));
        QVERIFY(bytes.contains("Income and spending per month"));
        // Drawn as vector text and lines, axes and legend included.
        QVERIFY(bytes.contains(">2,000.00</text>"));
        QVERIFY(bytes.contains(">Spending</text>"));
        QVERIFY(bytes.contains("<polyline"));
    } else {
        QImage image;
        QVERIFY(image.loadFromData(bytes, "PNG"));
        QCOMPARE(image.size(), view->size() * view->devicePixelRatio());
    }
    QCOMPARE(FPrompts->count(), 0);

    // Cancelling writes nothing.
    FDialogs->answers << QString();
    QTest::mouseClick(w->btnSave, Qt::LeftButton);
    QCOMPARE(QDir(FDir->path()).entryList(QDir::Files).size(), 2);   // the register and the image

    // A file that cannot be written is reported, and nothing else happens.
    FDialogs->answers << Path(QStringLiteral("missing/") + name);
    QTest::mouseClick(w->btnSave, Qt::LeftButton);
    QCOMPARE(FPrompts->count(), 1);
    QCOMPARE(FPrompts->last().caption, QStringLiteral("Save Image"));
    QVERIFY(FPrompts->last().text.contains(QStringLiteral("missing")));

    // Copy puts the same image on the clipboard.
    QApplication::clipboard()->clear();
    QTest::mouseClick(w->btnCopy, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->image().size(), view->size() * view->devicePixelRatio());
}

void TestCharts::closesWithTheMainWindow()
{
    StartWith(Path(QStringLiteral("Home.lb")), Entries());
    QPointer<TChartsWindow> w = Open();
    QVERIFY(w);
    FForm->close();
    QTRY_VERIFY(!w || !w->isVisible());
    // The window goes before the register it follows.
    FForm.reset();
    QVERIFY(!w);
}

void TestCharts::fitsTheScreen()
{
    // The window's first size is larger than a small screen (or a screen at a
    // large scale factor): it is shrunk and moved onto the available area.
    TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Entries());
    TChartsWindow *w = Open();
    QVERIFY(w);
    const QRect area = w->screen()->availableGeometry();
    QVERIFY2(area.width() < 960 || area.height() < 640, "the test screen is smaller than the window's first size");
    QTRY_VERIFY2(area.contains(w->frameGeometry()),
                 qPrintable(QStringLiteral("window %1,%2 %3x%4 outside %5x%6")
                                .arg(w->frameGeometry().x()).arg(w->frameGeometry().y())
                                .arg(w->frameGeometry().width()).arg(w->frameGeometry().height())
                                .arg(area.width()).arg(area.height())));
    QVERIFY(area.contains(w->btnClose->mapToGlobal(w->btnClose->rect().bottomRight())));
    (void)f;
}

// The welcome's opening balance, two paychecks in a category and a refund:
// the paychecks are income, the opening balance is none, the refund a series
// of its own, and the salary money in rather than negative spending.
void TestCharts::readsMoneyByItsDirection()
{
    const QByteArray entries = RegisterLine("2025-11-20", "\"Beginning Balance\"", "\" \"", "\"2,450.00\"", "\"2,450.00\"")
                               + RegisterLine("2025-11-25", "Market", "80.00", "\" \"", "\"2,370.00\"", "Food")
                               + RegisterLine("2025-12-01", "Pay", "\" \"", "\"2,775.00\"", "\"5,145.00\"", "Salary")
                               + RegisterLine("2025-12-05", "Returned", "\" \"", "20.00", "\"5,165.00\"", "Food")
                               + RegisterLine("2025-12-15", "Pay", "\" \"", "\"2,775.00\"", "\"7,940.00\"", "Salary");
    StartWith(Path(QStringLiteral("Home.lb")), entries);
    TChartsWindow *w = Open();
    QVERIFY(w);
    QCOMPARE(w->Range(), (TMonthRange{MonthIndexOf(2025, 11), MonthIndexOf(2025, 12)}));
    QCOMPARE(IncomeBar(w, 0), 0.0);
    QStringList sets;
    for (QAbstractSeries *s : w->MonthView->chart()->series())
        if (auto *bars = qobject_cast<QBarSeries *>(s))
            for (QBarSet *set : bars->barSets())
                sets << QStringLiteral("%1 %2 %3").arg(set->label()).arg(set->at(0)).arg(set->at(1));
    QCOMPARE(sets, (QStringList{"Income 0 5550", "Spending 80 0", "Refunds 0 20"}));
    // The balance line starts at the first entry, at the opening balance.
    w->Tabs->setCurrentWidget(w->BalanceView);
    auto *line = qobject_cast<QLineSeries *>(w->BalanceView->chart()->series().value(0));
    QVERIFY(line);
    QCOMPARE(line->at(0), QPointF(double(QDate(2025, 11, 20).startOfDay().toMSecsSinceEpoch()), 2450.0));
    // Categories: spending above, money in below; no bar below zero.
    w->Tabs->setCurrentWidget(w->CategoryPage);
    auto labels = [](QChartView *view) {
        QStringList out;
        for (QAbstractSeries *s : view->chart()->series())
            if (auto *bars = qobject_cast<QHorizontalBarSeries *>(s))
                for (int i = 0; i < bars->barSets().at(0)->count(); ++i)
                    if (bars->barSets().at(0)->at(i) < 0)
                        out << QStringLiteral("negative");
        for (QAbstractAxis *a : view->chart()->axes(Qt::Vertical))
            if (auto *axis = qobject_cast<QBarCategoryAxis *>(a))
                out << axis->categories();
        return out;
    };
    QCOMPARE(labels(w->CategoryView), (QStringList{"Food  60.00"}));
    QVERIFY(w->MoneyInView->isVisible());
    QCOMPARE(labels(w->MoneyInView), (QStringList{"Salary  5,550.00"}));
    QCOMPARE(w->MoneyInView->chart()->title(), QStringLiteral("Money in by category, November 2025 to December 2025"));
}

// Over a large register the monthly and category figures are worked out
// beside the window: they come out as over a small one.
void TestCharts::largeRegisterFiguresBeside()
{
    QByteArray entries;
    const int perMonth = 2500;
    for (int m = 0; m < 24; ++m) {
        const QByteArray date = QDate(2024, 1, 1).addMonths(m).toString(Qt::ISODate).toLatin1();
        for (int i = 0; i < perMonth; ++i)
            entries += RegisterLine(date.constData(), "Pay", "\" \"", "1.00", "0.00", "Salary");
    }
    StartWith(Path(QStringLiteral("Home.lb")), entries);
    TChartsWindow *w = Open();
    QVERIFY(w);
    w->btnAll->click();
    QCOMPARE(w->Range(), (TMonthRange{MonthIndexOf(2024, 1), MonthIndexOf(2025, 12)}));
    QCOMPARE(IncomeBar(w, 0), double(perMonth));
    QCOMPARE(IncomeBar(w, 23), double(perMonth));
    w->Tabs->setCurrentWidget(w->CategoryPage);
    QStringList names;
    for (QAbstractAxis *a : w->MoneyInView->chart()->axes(Qt::Vertical))
        if (auto *axis = qobject_cast<QBarCategoryAxis *>(a))
            names << axis->categories();
    QCOMPARE(names, (QStringList{"Salary  60,000.00"}));
}

QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
