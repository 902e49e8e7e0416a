// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TChartTable, the Charts window's figures as a table: the text alternative
// of the chart on the visible tab — the balance at each step (date and
// balance), income, spending and net per month, or spending per category —
// for the range shown. It is reached with the keyboard, read by a screen
// reader cell by cell, and Ctrl+C copies it as tab-separated text.
#include "reports/ChartData.h"

#include <QTableView>

class QBoxLayout;
class QPushButton;
class QStandardItemModel;
class TChartsWindow;

class TChartTable : public QTableView {
    Q_OBJECT
public:
    TChartTable(TChartData &data, QWidget *parent);

    enum class TChart { Balance = 0, Months = 1, Categories = 2 };
    // Fills the table with the figures of the chart over range.
    void ShowFigures(TChart chart, const TMonthRange &range);
    // The whole table as tab-separated lines, its header first.
    QString FiguresText() const;
    void CopyFigures() const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TChartData &FData;
    QStandardItemModel *FModel;
};

// Adds the figures' table under the window's tabs, hidden, and the button
// "S&how as Table" that shows it beside the window's other buttons; the
// table follows the tab and the window's redraws.
TChartTable *AddChartTable(TChartsWindow *window, TChartData &data, QBoxLayout *layout, QBoxLayout *buttons);
