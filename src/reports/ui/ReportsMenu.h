// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's Reports menu ("&Reports"): "&Category Summary Report",
// "Category &Detail Report", "Ledgerbox to &Text" and "C&harts...".
#include "support/ui/CommandRunner.h"

#include <QObject>
#include <functional>
#include <vector>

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

    // Reports > "Report of &Shown Entries...": Ledgerbox to Text of the rows
    // that shownRows gives (null: no filter is on, and the item is disabled;
    // SetShownEnabled keeps it so).
    QAction *mmReportShown = nullptr;
    void AddShownEntriesReport(std::function<const std::vector<int> *()> shownRows, TCommandRunner run);
    void SetShownEnabled(bool on);
    void mmReportShownClick();

    void mmReportCatSummaryClick();
    void mmReportCatDetailClick();
    void mmReportTextClick();
    void mmReportChartsClick();

private:
    void WriteTextReport(const std::vector<int> *rows);

    QMainWindow *FWindow;
    TRegisterTable &FTable;
    TSettings &FSettings;
    QTableView *FGrid;
    QObject *FGuard;
    std::function<const std::vector<int> *()> FShownRows;
};
