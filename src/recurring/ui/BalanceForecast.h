// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TBalanceForecast: the forecast on the Charts window's Balance tab. When
// the chart's months reach today, the balance line goes on past its last
// step as a dashed line from the register's recurring entries over the
// horizon chosen under the chart ("Forecast: 1, 3, 6 or 12 months"), its
// lowest point labelled ("Lowest: 212.40 on 2027-03-01").
#include "recurring/Forecast.h"
#include "reports/ChartData.h"

#include <QColor>
#include <QObject>
#include <functional>

class QAbstractAxis;
class QBoxLayout;
class QChart;
class QComboBox;
class QWidget;
class TRegisterTable;

class TBalanceForecast : public QObject {
    Q_OBJECT
public:
    // Puts the horizon picker into row at index at; owner is the main
    // window whose recurring entries are used; changed redraws the chart.
    TBalanceForecast(QWidget *window, QWidget *owner, QBoxLayout *row, int at, std::function<void()> changed);

    struct TLine {
        bool shown = false;
        TForecast forecast;
        double startX = 0, endX = 0;   // the chart's x (milliseconds of the days' starts)
        TMonthIndex lastMonth = 0;
        TAmount low = 0, high = 0;
    };
    // The forecast for a chart of range whose line ends on lastDay (a Julian
    // day) at balance; not shown when the range does not reach today or
    // there are no recurring entries.
    TLine Plan(const TRegisterTable &table, const TMonthRange &range, qint64 lastDay, TAmount balance) const;
    // Adds the dashed line and the label of its lowest point to the chart.
    void Draw(QChart *chart, const TLine &line, QAbstractAxis *x, QAbstractAxis *y, const QColor &color,
              const QColor &text) const;

    int HorizonMonths() const;
    QComboBox *cbHorizon = nullptr;

private:
    QWidget *FOwner;
};
