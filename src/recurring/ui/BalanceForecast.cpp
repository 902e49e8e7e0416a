// SPDX-License-Identifier: GPL-3.0-or-later
#include "recurring/ui/BalanceForecast.h"
#include "recurring/RecurringBook.h"
#include "recurring/ui/RecurringMenu.h"
#include "support/Clock.h"

#include <QAbstractAxis>
#include <QBoxLayout>
#include <QChart>
#include <QComboBox>
#include <QCursor>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPen>
#include <QScatterSeries>
#include <QToolTip>
#include <algorithm>

namespace {

double DayStartX(const QDate &d) { return double(d.startOfDay().toMSecsSinceEpoch()); }
double Units(TAmount a) { return double(a) / double(kAmountUnit); }

} // namespace

TBalanceForecast::TBalanceForecast(QWidget *window, QWidget *owner, QBoxLayout *row, int at,
                                   std::function<void()> changed)
    : QObject(window), FOwner(owner)
{
    auto *label = new QLabel(QStringLiteral("Fo&recast:"), window);
    cbHorizon = new QComboBox(window);
    cbHorizon->setObjectName(QStringLiteral("cbHorizon"));
    for (int months : {1, 3, 6, 12})
        cbHorizon->addItem(months == 1 ? QStringLiteral("1 month") : QStringLiteral("%1 months").arg(months), months);
    cbHorizon->setCurrentIndex(1);
    cbHorizon->setAccessibleName(QStringLiteral("Forecast horizon"));
    cbHorizon->setToolTip(QStringLiteral("How far the balance chart goes on past today, from the recurring entries"));
    label->setBuddy(cbHorizon);
    row->insertWidget(at, label);
    row->insertWidget(at + 1, cbHorizon);
    row->insertSpacing(at + 2, 16);
    auto redraw = [changed] {
        if (changed)
            changed();
    };
    connect(cbHorizon, &QComboBox::currentIndexChanged, this, redraw);
    // A change of the recurring entries draws the forecast again.
    if (TRecurringMenu *menu = TRecurringMenu::Of(owner))
        connect(menu, &TRecurringMenu::Changed, this, redraw);
}

int TBalanceForecast::HorizonMonths() const { return cbHorizon->currentData().toInt(); }

TBalanceForecast::TLine TBalanceForecast::Plan(const TRegisterTable &table, const TMonthRange &range, qint64 lastDay,
                                               TAmount balance) const
{
    TLine line;
    TRecurringBook *book = TRecurringMenu::BookOf(FOwner);
    const QDate today = ToQDate(Today());
    const TMonthIndex month = MonthIndexOf(today.year(), today.month());
    if (!book || range.IsEmpty() || range.first > month || range.last < month)
        return line;
    try {
        book->Sync();
    } catch (const std::exception &) {
        return line;   // the Recurring Entries window says why
    }
    if (book->Entries().empty())
        return line;
    const QDate from = std::max(today, QDate::fromJulianDay(lastDay));
    const QDate until = today.addMonths(HorizonMonths());
    if (until <= from)
        return line;
    line.forecast = ForecastBalance(table, book->Entries(), from, balance, until);
    if (line.forecast.IsEmpty())
        return line;
    line.shown = true;
    line.startX = DayStartX(from);
    line.endX = DayStartX(until.addDays(1));
    line.lastMonth = MonthIndexOf(until.year(), until.month());
    line.low = line.high = balance;
    for (const TForecastPoint &p : line.forecast.points) {
        line.low = std::min(line.low, p.balance);
        line.high = std::max(line.high, p.balance);
    }
    return line;
}

void TBalanceForecast::Draw(QChart *chart, const TLine &line, QAbstractAxis *x, QAbstractAxis *y,
                            const QColor &color, const QColor &text) const
{
    if (!line.shown)
        return;
    chart->setTitle(chart->title() + QStringLiteral(", forecast to %1")
                                         .arg(QLocale().toString(QDateTime::fromMSecsSinceEpoch(qint64(line.endX)).date().addDays(-1),
                                                                 QStringLiteral("d MMM yyyy"))));
    // A step line as the balance is: each day's change at the day's start.
    auto *series = new QLineSeries;
    series->setName(QStringLiteral("Forecast"));
    QPen pen(color);
    pen.setWidthF(1.6);
    pen.setStyle(Qt::DashLine);
    series->setPen(pen);
    QList<QPointF> points;
    const std::vector<TForecastPoint> &steps = line.forecast.points;
    TAmount current = steps.front().balance;
    points.append(QPointF(line.startX, Units(current)));
    for (size_t i = 1; i < steps.size(); ++i) {
        const double at = DayStartX(steps[i].date);
        points.append(QPointF(at, Units(current)));
        points.append(QPointF(at, Units(steps[i].balance)));
        current = steps[i].balance;
    }
    points.append(QPointF(line.endX, Units(current)));
    series->replace(points);
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);

    // The lowest point: a mark, and its label kept inside the plot area
    // (beside the mark, on the left when the mark is near the right edge).
    const TForecastPoint low = line.forecast.lowest;
    const QPointF at(low.date == steps.front().date ? line.startX : DayStartX(low.date), Units(low.balance));
    auto *mark = new QScatterSeries;
    mark->setName(QStringLiteral("Lowest"));
    mark->setMarkerSize(7);
    mark->setColor(color);
    mark->setBorderColor(color);
    mark->append(at);
    chart->addSeries(mark);
    mark->attachAxis(x);
    mark->attachAxis(y);
    auto *label = new QGraphicsSimpleTextItem(
        QStringLiteral("Lowest: %1 on %2").arg(AmountText(low.balance), low.date.toString(Qt::ISODate)), chart);
    label->setBrush(text);
    label->setFont(chart->font());
    auto place = [chart, mark, label, at] {
        const QRectF area = chart->plotArea();
        const QPointF p = chart->mapToPosition(at, mark);
        const QRectF box = label->boundingRect();
        double left = p.x() + 6;
        if (left + box.width() > area.right())
            left = p.x() - 6 - box.width();
        double top = p.y() + 6;
        if (top + box.height() > area.bottom())
            top = p.y() - 6 - box.height();
        label->setPos(std::max(left, area.left()), std::max(top, area.top()));
    };
    connect(chart, &QChart::plotAreaChanged, mark, place);
    place();

    connect(series, &QLineSeries::hovered, series, [steps](const QPointF &point, bool state) {
        if (!state) {
            QToolTip::hideText();
            return;
        }
        const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(point.x())).date();
        auto it = std::upper_bound(steps.begin(), steps.end(), day,
                                   [](const QDate &d, const TForecastPoint &p) { return d < p.date; });
        const TForecastPoint &p = it == steps.begin() ? steps.front() : *(it - 1);
        QToolTip::showText(QCursor::pos(), QStringLiteral("Forecast\n%1\nBalance: %2")
                                               .arg(QLocale().toString(day, QStringLiteral("d MMM yyyy")),
                                                    AmountText(p.balance)));
    });
}
