// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's Reports menu ("&Reports"): "&Category Summary Report",
// "Category &Detail Report", "Ledgerbox to &Text" and "C&harts...".
#include "support/ui/CommandRunner.h"

#include <QObject>

class QAction;
class QMainWindow;
class QMenu;
class QTableView;
class TRegisterTable;
class TSettings;

class TReportsMenu : public QObject {
    Q_OBJECT
public:
    // Appends the menu to the window's menu bar. The reports read table; the
    // text report scales its columns from the widths in grid; the Charts
    // window follows the table until guard (the grid's model) goes.
    TReportsMenu(QMainWindow *window, TRegisterTable &table, TSettings &settings, QTableView *grid, QObject *guard,
                 TCommandRunner run);

    QMenu *mmReport = nullptr;
    QAction *mmReportCatSummary = nullptr, *mmReportCatDetail = nullptr, *mmReportText = nullptr,
            *mmReportCharts = nullptr;

    void mmReportCatSummaryClick();
    void mmReportCatDetailClick();
    void mmReportTextClick();
    void mmReportChartsClick();

private:
    QMainWindow *FWindow;
    TRegisterTable &FTable;
    TSettings &FSettings;
    QTableView *FGrid;
    QObject *FGuard;
};
