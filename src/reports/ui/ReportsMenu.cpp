// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ui/ReportsMenu.h"
#include "register/RegisterTable.h"
#include "reports/Reports.h"
#include "reports/ui/ChartsWindow.h"
#include "reports/ui/TextUnit.h"
#include "support/ui/BackgroundWork.h"
#include "support/ui/MenuItem.h"
#include "support/ui/Named.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QTableView>

TReportsMenu::TReportsMenu(QMainWindow *window, TRegisterTable &table, TSettings &settings, QTableView *grid,
                           QObject *guard, TCommandRunner run)
    : QObject(window), FWindow(window), FTable(table), FSettings(settings), FGrid(grid), FGuard(guard)
{
    mmReport = Named(window->menuBar()->addMenu(QStringLiteral("&Reports")), "mmReport");
    mmReportCatSummary =
        AddMenuItem(mmReport, window, "mmReportCatSummary", QStringLiteral("&Category Summary Report"));
    mmReportCatDetail = AddMenuItem(mmReport, window, "mmReportCatDetail", QStringLiteral("Category &Detail Report"));
    mmReportText = AddMenuItem(mmReport, window, "mmReportText", QStringLiteral("Ledgerbox to &Text"));
    mmReportCharts = AddMenuItem(
        mmReport, window, "mmReportCharts", QStringLiteral("C&harts..."), {},
        QStringLiteral("Charts of the balance, of income and spending, and of spending by category"));
    run.Connect(mmReportCatSummary, &QAction::triggered, this, &TReportsMenu::mmReportCatSummaryClick);
    run.Connect(mmReportCatDetail, &QAction::triggered, this, &TReportsMenu::mmReportCatDetailClick);
    run.Connect(mmReportText, &QAction::triggered, this, &TReportsMenu::mmReportTextClick);
    run.Connect(mmReportCharts, &QAction::triggered, this, &TReportsMenu::mmReportChartsClick);
}

namespace {

// A report's figures are worked out beside the window, which keeps painting.
TReportWork InBackground(QWidget *window, const QString &what)
{
    return [window, what](const std::function<void()> &work) { RunInBackground(window, what, work); };
}

} // namespace

void TReportsMenu::mmReportCatSummaryClick()
{
    CategorySummaryReport(FTable, FSettings, FWindow,
                          InBackground(FWindow, QStringLiteral("Writing the Category Summary Report")));
}

void TReportsMenu::mmReportCatDetailClick()
{
    RunCategoryDetailCommand(FTable, FSettings, FWindow,
                             InBackground(FWindow, QStringLiteral("Writing the Category Detail Report")));
}

void TReportsMenu::mmReportTextClick() { WriteTextReport(nullptr); }

void TReportsMenu::WriteTextReport(const std::vector<int> *rows)
{
    // The report scales its columns from the widths on screen.
    QVector<int> widths;
    for (int c = 0; c < kRegisterCols; ++c)
        widths.append(FGrid->columnWidth(c));
    RunTextReportCommand(FWindow, FTable, FSettings, widths, FGrid->width(), rows,
                         InBackground(FWindow, rows ? QStringLiteral("Writing the shown entries as text")
                                                    : QStringLiteral("Writing the register as text")));
}

void TReportsMenu::AddShownEntriesReport(std::function<const std::vector<int> *()> shownRows, TCommandRunner run)
{
    FShownRows = std::move(shownRows);
    mmReportShown = AddMenuItem(mmReport, FWindow, "mmReportShown", QStringLiteral("Report of &Shown Entries..."));
    run.Connect(mmReportShown, &QAction::triggered, this, &TReportsMenu::mmReportShownClick);
    SetShownEnabled(false);
}

void TReportsMenu::SetShownEnabled(bool on)
{
    mmReportShown->setEnabled(on);
    mmReportShown->setStatusTip(on ? QStringLiteral("Writes the entries the filter shows as text")
                                   : QStringLiteral("Writes the entries the filter shows as text: "
                                                    "turn the filter on (Ctrl+Shift+F) first"));
}

void TReportsMenu::mmReportShownClick()
{
    if (const std::vector<int> *rows = FShownRows ? FShownRows() : nullptr)
        WriteTextReport(rows);
}

void TReportsMenu::mmReportChartsClick() { ShowChartsWindow(FWindow, FTable, FSettings, FGuard); }
