// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ui/ChartTable.h"

#include <algorithm>
#include "register/Amounts.h"
#include "reports/Categories.h"
#include "reports/ui/ChartsWindow.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QBoxLayout>
#include <QClipboard>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>

namespace {

QString MonthText(TMonthIndex m)
{
    return QLocale().toString(QDate(YearOfMonth(m), MonthOfYear(m), 1), QStringLiteral("MMMM yyyy"));
}

QString DayText(qint64 day) { return QDate::fromJulianDay(day).toString(Qt::ISODate); }

QList<QStandardItem *> Row(const QStringList &cells)
{
    QList<QStandardItem *> row;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        auto *item = new QStandardItem(cells[i]);
        item->setEditable(false);
        if (i > 0)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row << item;
    }
    return row;
}

} // namespace

TChartTable::TChartTable(TChartData &data, QWidget *parent)
    : QTableView(parent), FData(data), FModel(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("ChartTable"));
    setModel(FModel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setStretchLastSection(false);
    setToolTip(QStringLiteral("The figures of the chart shown. Ctrl+C copies them as text."));
}

void TChartTable::ShowFigures(TChart chart, const TMonthRange &range)
{
    FModel->clear();
    QString name;
    switch (chart) {
    case TChart::Balance: {
        name = QStringLiteral("Balance");
        FModel->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Balance")});
        // As the chart draws it: from the register's first entry when that
        // lies in the range, else from the balance the range opens with.
        const qint64 firstDay = FData.FirstDay();
        const bool startsInRange = firstDay != kNoDay && firstDay >= FirstDayOfMonth(range.first)
                                   && firstDay <= LastDayOfMonth(range.last);
        if (!startsInRange)
            FModel->appendRow(Row({DayText(FirstDayOfMonth(range.first)), AmountText(FData.OpeningBalance(range))}));
        for (const TBalancePoint &p : FData.Balance(range, BalanceStepFor(range)))
            FModel->appendRow(Row({DayText(p.day), AmountText(p.last)}));
        break;
    }
    case TChart::Months: {
        name = QStringLiteral("Income and spending per month");
        const std::vector<TMonthFigures> months = FData.Months(range);
        // Refunds have a column of their own when there are any, as the
        // chart has a series of its own for them.
        const bool refunds = std::any_of(months.begin(), months.end(), [](const TMonthFigures &f) { return f.refunds != 0; });
        QStringList labels{QStringLiteral("Month"), QStringLiteral("Income"), QStringLiteral("Spending")};
        if (refunds)
            labels << QStringLiteral("Refunds");
        labels << QStringLiteral("Net");
        FModel->setHorizontalHeaderLabels(labels);
        for (const TMonthFigures &f : months) {
            QStringList cells{MonthText(f.month), AmountText(f.income), AmountText(f.spending)};
            if (refunds)
                cells << AmountText(f.refunds);
            cells << AmountText(f.net);
            FModel->appendRow(Row(cells));
        }
        break;
    }
    case TChart::Categories:
        name = QStringLiteral("Spending by category");
        FModel->setHorizontalHeaderLabels({QStringLiteral("Category"), QStringLiteral("Spending")});
        // Every category: the table has the room the chart has not.
        for (const TCategoryFigure &c : FData.Categories(range, std::numeric_limits<int>::max() - 1))
            FModel->appendRow(Row({c.name == kUnknownCategory ? QStringLiteral("UNK (no category)") : c.name,
                                   AmountText(c.amount)}));
        // The tab's second chart, money in by category, below a heading row.
        if (const std::vector<TCategoryFigure> in = FData.MoneyIn(range, std::numeric_limits<int>::max() - 1);
            !in.empty()) {
            FModel->appendRow(Row({QStringLiteral("Money in by category"), QString()}));
            for (const TCategoryFigure &c : in)
                FModel->appendRow(Row({c.name == kIncomeCategory ? QStringLiteral("+++ (no category)") : c.name,
                                       AmountText(c.amount)}));
        }
        break;
    }
    const QString range_ = range.first == range.last
                               ? MonthText(range.first)
                               : QStringLiteral("%1 to %2").arg(MonthText(range.first), MonthText(range.last));
    setAccessibleName(QStringLiteral("%1, %2, as a table").arg(name, range_));
    resizeColumnsToContents();
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);  // the figures stay together at the right
}

QString TChartTable::FiguresText() const
{
    QStringList lines;
    QStringList header;
    for (int c = 0; c < FModel->columnCount(); ++c)
        header << FModel->headerData(c, Qt::Horizontal).toString();
    lines << header.join(QLatin1Char('\t'));
    for (int r = 0; r < FModel->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < FModel->columnCount(); ++c)
            cells << FModel->item(r, c)->text();
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void TChartTable::CopyFigures() const { QApplication::clipboard()->setText(FiguresText()); }

bool TChartTable::event(QEvent *event)
{
    // Ctrl+C here copies the figures, not the window's chart image.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

void TChartTable::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopyFigures();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

namespace {

// The Charts window is a window to a screen reader, not a filler.
QAccessibleInterface *ChartsWindowAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("TChartsWindow") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

// Each chart named after its tab, its title as its description.
void DescribeCharts(TChartsWindow *window)
{
    for (int i = 0; i < window->Tabs->count(); ++i) {
        auto *view = qobject_cast<QChartView *>(window->Tabs->widget(i));
        if (!view)
            continue;
        const QString tab = window->Tabs->tabText(i).remove(QLatin1Char('&'));
        view->setAccessibleName(tab + QStringLiteral(" chart"));
        if (view->chart())
            view->setAccessibleDescription(view->chart()->title()
                                           + QStringLiteral(". Alt+H shows its figures as a table."));
    }
}

} // namespace

TChartTable *AddChartTable(TChartsWindow *window, TChartData &data, QBoxLayout *layout, QBoxLayout *buttons)
{
    static const bool installed = [] {
        QAccessible::installFactory(ChartsWindowAccessible);
        return true;
    }();
    Q_UNUSED(installed)
    window->setAccessibleName(window->windowTitle());
    auto *table = new TChartTable(data, window);
    table->hide();
    layout->insertWidget(layout->indexOf(window->Tabs) + 1, table, 1);
    auto *toggle = new QPushButton(QStringLiteral("S&how as Table"), window);
    toggle->setObjectName(QStringLiteral("btnTable"));
    toggle->setCheckable(true);
    toggle->setAutoDefault(false);
    toggle->setToolTip(QStringLiteral("Shows the figures of the chart as a table, to read or copy"));
    buttons->insertWidget(buttons->indexOf(window->btnSave), toggle);
    auto fill = [window, table] {
        DescribeCharts(window);
        const int tab = window->Tabs->currentIndex();
        if (table->isVisible() && tab >= 0 && tab <= 2)
            table->ShowFigures(TChartTable::TChart(tab), window->Range());
    };
    QObject::connect(toggle, &QPushButton::toggled, table, [window, table](bool on) {
        table->setVisible(on);
        window->Refresh();  // the chart drawn for its new room, the table filled
        if (on)
            table->setFocus(Qt::OtherFocusReason);
    });
    QObject::connect(window->Tabs, &QTabWidget::currentChanged, table, fill);
    QObject::connect(window, &TChartsWindow::Redrawn, table, fill);
    return table;
}
