// SPDX-License-Identifier: GPL-3.0-or-later
// The Budget window over the real main window: opened from the Reports
// menu, budgets typed into it and kept in the file beside the register,
// following an edit, Copy, Fill from Last 12 Months, a broken budget file,
// and a rename of categories that the budget follows.
#include "MainFormTest.h"
#include "budget/ui/BudgetModel.h"
#include "budget/ui/BudgetWindow.h"
#include "categories/ui/CategoriesWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

class TestBudgetWindow : public TMainFormTest {
    Q_OBJECT

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void typedBudgetsAreKeptBesideTheRegister();
    void followsTheRegisterAndCopies();
    void fillsFromTheLastTwelveMonths();
    void brokenFileIsShownAndKept();
    void followsARenameOfCategories();

private:
    TBudgetWindow *Open(TMainForm &f);
    QStringList Rows(const TBudgetWindow *w) const;
    QString Budget() const { return Path(QStringLiteral("Home.budget")); }
};

namespace {

// The clock stands at 2026-03-15.
QByteArray Entries()
{
    return RegisterLine("2026-01-10", "Market", "120.00", "\" \"", "-120.00", "Food")
           + RegisterLine("2026-02-10", "Market", "80.00", "\" \"", "-200.00", "Food")
           + RegisterLine("2026-03-02", "Market", "50.00", "\" \"", "-250.00", "Food")
           + RegisterLine("2026-03-03", "Fuel", "45.00", "\" \"", "-295.00", "Food=20;Gas")
           + RegisterLine("2026-03-04", "Back", "\" \"", "5.00", "-290.00", "Food")
           + RegisterLine("2026-03-05", "Pay", "\" \"", "\"2,000.00\"", "\"1,710.00\"", "Salary");
}

} // namespace

TBudgetWindow *TestBudgetWindow::Open(TMainForm &f)
{
    if (!f.mmReport->actions().contains(f.mmReportBudget))
        return nullptr;
    f.mmReportBudget->trigger();
    auto *w = f.findChild<TBudgetWindow *>();
    if (w)
        (void)QTest::qWaitForWindowExposed(w);
    return w;
}

QStringList TestBudgetWindow::Rows(const TBudgetWindow *w) const
{
    const QAbstractItemModel *m = w->MonthTable->model();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

void TestBudgetWindow::typedBudgetsAreKeptBesideTheRegister()
{
    TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Entries());
    QCOMPARE(f.mmReportBudget->text(), QStringLiteral("&Budget..."));
    TBudgetWindow *w = Open(f);
    QVERIFY(w);
    QVERIFY(!w->isModal());
    QCOMPARE(w->Month(), MonthIndexOf(2026, 3));
    QCOMPARE(w->windowTitle(), QStringLiteral("Budget, March 2026"));
    // Spent: payments less refunds, Food=20;Gas split; the salary is no spending.
    QCOMPARE(Rows(w), (QStringList{"Food||65.00||", "Gas||25.00||", "Total||90.00||"}));
    QVERIFY(!QFile::exists(Budget()));

    // Typed in the table: every month.
    QAbstractItemModel *m = w->MonthTable->model();
    QVERIFY(m->flags(m->index(0, TBudgetModel::colBudget)) & Qt::ItemIsEditable);
    QVERIFY(!(m->flags(m->index(2, TBudgetModel::colBudget)) & Qt::ItemIsEditable));
    QVERIFY(m->setData(m->index(0, TBudgetModel::colBudget), QStringLiteral("70")));
    QVERIFY(m->setData(m->index(1, TBudgetModel::colBudget), QStringLiteral("1,000.00")));
    QCOMPARE(Rows(w), (QStringList{"Food|70.00|65.00|5.00|93%", "Gas|1,000.00|25.00|975.00|3%",
                                   "Total|1,070.00|90.00|980.00|8%"}));
    // For this month alone, on top of every month's.
    w->cbMonthOnly->setChecked(true);
    QVERIFY(m->setData(m->index(0, TBudgetModel::colBudget), QStringLiteral("60.00")));
    QCOMPARE(Rows(w).first(), QStringLiteral("Food|60.00|65.00|-5.00|108%"));
    QCOMPARE(m->index(0, TBudgetModel::colBudget).data(Qt::ToolTipRole).toString(),
             QStringLiteral("For March 2026 alone; every other month: 70.00"));
    const QByteArray kept("# Budget of Home.lb: a category and its amount for every month, or a\n"
                          "# category, a month (yyyy-mm) and its amount for that month alone.\n"
                          "Food\t70.00\nFood\t2026-03\t60.00\nGas\t1000.00\n");
    QCOMPARE(ReadBytes(Budget()), kept);
    // An amount that does not read is refused and nothing changes.
    QVERIFY(m->setData(m->index(1, TBudgetModel::colBudget), QStringLiteral("lots")));
    QCOMPARE(FPrompts->count(), 1);
    QVERIFY(FPrompts->last().text.startsWith(QStringLiteral("\"lots\" is not an amount of money")));
    QCOMPARE(ReadBytes(Budget()), kept);
    // Emptied: no budget for March alone any more.
    QVERIFY(m->setData(m->index(0, TBudgetModel::colBudget), QString()));
    QCOMPARE(Rows(w).first(), QStringLiteral("Food|70.00|65.00|5.00|93%"));
    // The register is not touched.
    QCOMPARE(ReadBytes(Path(QStringLiteral("Home.lb"))), Entries());
}

void TestBudgetWindow::followsTheRegisterAndCopies()
{
    WriteBytes(Budget(), "Food 100\nGas 2026-03 30\n");
    TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Entries());
    TBudgetWindow *w = Open(f);
    QVERIFY(w);
    QCOMPARE(Rows(w).first(), QStringLiteral("Food|100.00|65.00|35.00|65%"));
    // An edit in the grid shows at once.
    f.Doc().CellEdited(colPayment, 3, QStringLiteral("80.00"));
    QTRY_COMPARE(Rows(w).first(), QStringLiteral("Food|100.00|95.00|5.00|95%"));
    // Copy: the table as shown.
    QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Category\tBudget\tSpent\tLeft\nFood\t100.00\t95.00\t5.00\nGas\t30.00\t25.00\t5.00\n"
                            "Total\t130.00\t120.00\t10.00\n"));
    // The year: the twelve months and their totals.
    w->Tabs->setCurrentWidget(w->YearTable);
    QCOMPARE(w->Tabs->tabText(1), QStringLiteral("&Year 2026"));
    w->CopyClick();
    const QStringList year = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    QCOMPARE(year.size(), 15);   // header, twelve months, totals, the last line's end
    QCOMPARE(year.at(1), QStringLiteral("2026-01\t100.00\t120.00\t-20.00"));
    QCOMPARE(year.at(3), QStringLiteral("2026-03\t130.00\t120.00\t10.00"));
    QCOMPARE(year.at(13), QStringLiteral("Total\t1,230.00\t320.00\t910.00"));
    // Another month.
    w->SetMonth(MonthIndexOf(2026, 1));
    QCOMPARE(Rows(w), (QStringList{"Food|100.00|120.00|-20.00|120%", "Total|100.00|120.00|-20.00|120%"}));
}

void TestBudgetWindow::fillsFromTheLastTwelveMonths()
{
    WriteBytes(Budget(), "Gas 10\n");
    TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Entries());
    TBudgetWindow *w = Open(f);
    QVERIFY(w);
    // Before March: 200.00 in Food over twelve months; Gas keeps its own.
    w->FillClick();
    QCOMPARE(ReadBytes(Budget()).split('\n').mid(2), (QList<QByteArray>{"Food\t16.67", "Gas\t10.00", ""}));
    QCOMPARE(Rows(w).first(), QStringLiteral("Food|16.67|65.00|-48.33|390%"));
    // Nothing more to fill: said so.
    w->FillClick();
    QCOMPARE(FPrompts->count(), 1);
    QCOMPARE(FPrompts->last().text,
             QStringLiteral("Every category spent in the twelve months before March 2026 has a budget already."));
}

void TestBudgetWindow::brokenFileIsShownAndKept()
{
    WriteBytes(Budget(), "Food lots\n");
    TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Entries());
    TBudgetWindow *w = Open(f);
    QVERIFY(w);
    QCOMPARE(w->NoteLabel->text(), QStringLiteral("Cannot read %1, line 1: \"lots\" is not an amount of money").arg(Budget()));
    QAbstractItemModel *m = w->MonthTable->model();
    QVERIFY(m->setData(m->index(0, TBudgetModel::colBudget), QStringLiteral("5")));
    QCOMPARE(FPrompts->count(), 1);
    QVERIFY(FPrompts->last().text.startsWith(QStringLiteral("The budget cannot be kept while its file cannot be read")));
    QCOMPARE(ReadBytes(Budget()), QByteArray("Food lots\n"));
    QCOMPARE(Rows(w).first(), QStringLiteral("Food||65.00||"));
    // Mended by hand: read when the window is next activated.
    WriteBytes(Budget(), "Food 50\n");
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(w, &activate);
    QTRY_COMPARE(Rows(w).first(), QStringLiteral("Food|50.00|65.00|-15.00|130%"));
    QCOMPARE(w->NoteLabel->text(), QString());
}

void TestBudgetWindow::followsARenameOfCategories()
{
    WriteBytes(Budget(), "Food 100\nGas 30\n");
    TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Entries());
    // With the window closed: the file follows.
    f.mmDataCategories->trigger();
    auto *categories = f.findChild<TCategoriesWindow *>();
    QVERIFY(categories);
    categories->SelectNames({QStringLiteral("Food")});
    categories->RenameTo(QStringLiteral("Groceries"));
    QCOMPARE(ReadBytes(Budget()).split('\n').mid(2), (QList<QByteArray>{"Gas\t30.00", "Groceries\t100.00", ""}));
    // With it open: a merge adds the budgets up, and the window shows it.
    TBudgetWindow *w = Open(f);
    QVERIFY(w);
    categories->SelectNames({QStringLiteral("Gas")});
    categories->MergeInto(QStringLiteral("Groceries"));
    QCOMPARE(ReadBytes(Budget()).split('\n').mid(2), (QList<QByteArray>{"Groceries\t130.00", ""}));
    QTRY_COMPARE(Rows(w), (QStringList{"Groceries|130.00|90.00|40.00|69%", "Total|130.00|90.00|40.00|69%"}));
    QCOMPARE(FPrompts->count(), 0);
}

QTEST_MAIN(TestBudgetWindow)
#include "tst_budgetwindow.moc"
