// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is given: through QAccessible, every control of the
// main window, Preferences, Find, the import preview and Charts has a name
// and a role; the grid and tables are named, blank cells read "blank", the
// reconciled column's header "Reconciled"; each chart has a table of its
// figures that the keyboard reaches and that can be copied.
#include "MainFormTest.h"
#include "register/RegisterModel.h"
#include "reports/ui/ChartTable.h"
#include "reports/ui/ChartsWindow.h"
#include "support/ui/DatePicker.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QChartView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {

// Roles a person acts on or reads; each must have a name.
bool NeedsName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::ComboBox:
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::PageTab:
    case QAccessible::Graphic:
    case QAccessible::Chart:
    case QAccessible::Window:
    case QAccessible::Dialog:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonMenu:
        return true;
    default:
        return false;
    }
}

QString Describe(QAccessibleInterface *a)
{
    QObject *o = a->object();
    return QStringLiteral("%1 role %2 (%3)")
        .arg(o ? QString::fromLatin1(o->metaObject()->className()) + QLatin1Char(' ') + o->objectName() : QString(),
             QString::number(int(a->role())), a->text(QAccessible::Name));
}

// Every visible item under the widget's interface that wants a name and
// has none, or that has no role a reader knows; table cells are not walked.
void Unnamed(QAccessibleInterface *a, QStringList &out, int depth = 0)
{
    if (!a || depth > 30 || a->state().invisible)
        return;
    const QAccessible::Role role = a->role();
    const QString name = a->text(QAccessible::Name).trimmed();
    if ((NeedsName(role) && (name.isEmpty() || name == QLatin1String("...")))
        || role == QAccessible::NoRole)
        out << Describe(a);
    if (role == QAccessible::Table || role == QAccessible::List || role == QAccessible::MenuBar
        || role == QAccessible::ScrollBar)
        return;
    for (int i = 0; i < a->childCount(); ++i)
        Unnamed(a->child(i), out, depth + 1);
}

QStringList UnnamedIn(QWidget *w)
{
    QStringList out;
    Unnamed(QAccessible::queryAccessibleInterface(w), out);
    return out;
}

} // namespace

class TestAccessibility : public TMainFormTest {
    Q_OBJECT

    TMainForm &StartRegister()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")),
                                 RegisterLine("2026-01-02", "Pay", "\" \"", "100.00", "100.00", "Income")
                                     + RegisterLine("2026-02-03", "Rent", "250.00", "\" \"", "-150.00", "Home"));
        f.activateWindow();
        return f;
    }

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void mainWindow()
    {
        TMainForm &f = StartRegister();
        {
            const QStringList u = UnnamedIn(&f);
            QVERIFY2(u.isEmpty(), qPrintable(u.join(QStringLiteral("; "))));
        }
        // Every part of the status bar shown has a name, its size grip too.
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(f.statusBar());
        for (int i = 0; i < bar->childCount(); ++i)
            if (!bar->child(i)->state().invisible)
                QVERIFY2(!bar->child(i)->text(QAccessible::Name).isEmpty(), qPrintable(Describe(bar->child(i))));
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(f.MainGrid);
        QCOMPARE(grid->role(), QAccessible::Table);
        QCOMPARE(grid->text(QAccessible::Name), QStringLiteral("Register"));
        QAccessibleTableInterface *table = grid->tableInterface();
        QVERIFY(table);
        // The blank check number of the first entry, and the reconciled header.
        QCOMPARE(table->cellAt(0, colCheckNo)->text(QAccessible::Name), QStringLiteral("blank"));
        QCOMPARE(table->cellAt(0, colDesc)->text(QAccessible::Name), QStringLiteral("Pay"));
        QStringList headers;
        for (int i = 0; i < grid->childCount(); ++i)
            if (grid->child(i)->role() == QAccessible::ColumnHeader)
                headers << grid->child(i)->text(QAccessible::Name);
        QCOMPARE(headers.value(colRecon), QStringLiteral("Reconciled"));
        QCOMPARE(headers.value(colDesc), QStringLiteral("Description"));
        QCOMPARE(f.Model()->headerData(colRecon, Qt::Horizontal).toString(), QStringLiteral("*"));  // as shown
        // The panel's date box is named by its label.
        QAccessibleInterface *date = QAccessible::queryAccessibleInterface(f.DateEdit->findChild<QAbstractSpinBox *>());
        QCOMPARE(date->text(QAccessible::Name), QStringLiteral("Date"));
    }

    void dialogs_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("Preferences") << "mmFilePrefs";
        QTest::newRow("Find") << "mmDataFind";
    }

    void dialogs()
    {
        QFETCH(QString, item);
        TMainForm &f = StartRegister();
        QStringList unnamed{QStringLiteral("not shown")};
        WhenModal([&](QWidget *dlg) {
            unnamed = UnnamedIn(dlg);
            dlg->close();
        });
        f.findChild<QAction *>(item)->trigger();
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    }

    void importPreview()
    {
        TMainForm &f = StartRegister();
        FDialogs->answers << Fixture(QStringLiteral("import/european-bank.csv"));
        QStringList unnamed{QStringLiteral("not shown")};
        QString tableName;
        WhenModal([&](QWidget *dlg) {
            unnamed = UnnamedIn(dlg);
            if (auto *t = dlg->findChild<QTableView *>())
                tableName = QAccessible::queryAccessibleInterface(t)->text(QAccessible::Name);
            dlg->close();
        });
        f.findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
        QCOMPARE(tableName, QStringLiteral("Transactions"));
    }

    void chartsAndTheirTable()
    {
        TMainForm &f = StartRegister();
        f.mmReportCharts->trigger();
        auto *w = f.findChild<TChartsWindow *>();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());
        w->SetRange({MonthIndexOf(2026, 1), MonthIndexOf(2026, 2)});
        w->Refresh();
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(w);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Charts"));
        {
            const QStringList u = UnnamedIn(w);
            QVERIFY2(u.isEmpty(), qPrintable(u.join(QStringLiteral("; "))));
        }
        QAccessibleInterface *chart = QAccessible::queryAccessibleInterface(w->BalanceView);
        QCOMPARE(chart->text(QAccessible::Name), QStringLiteral("Balance chart"));
        QVERIFY(chart->text(QAccessible::Description).contains(QStringLiteral("Balance, January 2026")));

        // The table: from the keyboard, read by the reader, copied as text.
        QTest::keyClick(w, Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(w->FigureTable->isVisible());
        QVERIFY(w->FigureTable->hasFocus());
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(w->FigureTable);
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name),
                 QStringLiteral("Balance, January 2026 to February 2026, as a table"));
        QAccessibleTableInterface *cells = table->tableInterface();
        QCOMPARE(cells->columnDescription(1), QStringLiteral("Balance"));
        // Two days: as the chart, the table starts at the register's first
        // entry, with no balance before the register began.
        QCOMPARE(cells->rowCount(), 2);
        QCOMPARE(cells->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("2026-02-03"));
        QCOMPARE(cells->cellAt(1, 1)->text(QAccessible::Name), QStringLiteral("-150.00"));
        QTest::keyClick(w->FigureTable, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("Date\tBalance\n2026-01-02\t100.00\n2026-02-03\t-150.00\n"));
        // Another tab: its figures (what each counts is the chart's rule).
        w->Tabs->setCurrentIndex(1);
        const QStringList months = w->FigureTable->FiguresText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(months.size(), 3);
        QCOMPARE(months[0], QStringLiteral("Month\tIncome\tSpending\tNet"));
        QVERIFY(months[1].startsWith(QStringLiteral("January 2026\t")) && months[1].endsWith(QStringLiteral("\t100.00")));
        QVERIFY(months[2].startsWith(QStringLiteral("February 2026\t")) && months[2].endsWith(QStringLiteral("\t-250.00")));
        w->Tabs->setCurrentIndex(2);
        QVERIFY(w->FigureTable->FiguresText().startsWith(QStringLiteral("Category\tSpending\n")));
        QVERIFY(w->FigureTable->FiguresText().contains(QStringLiteral("Home\t250.00\n")));
        // The tab's second chart too: the pay booked to "Income" came in.
        QVERIFY(w->FigureTable->FiguresText().contains(QStringLiteral("Money in by category\t\nIncome\t100.00\n")));
        w->Refresh();
        QCoreApplication::sendPostedEvents();
        QTest::qWait(50);
        SaveShot(w, QStringLiteral("charts-table"));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
