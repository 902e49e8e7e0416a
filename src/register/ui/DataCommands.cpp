// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/ui/DataCommands.h"
#include "register/RegisterDoc.h"
#include "support/ui/MenuItem.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

TDataCommands::TDataCommands(QWidget *window, QMenu *dataMenu, TRegisterDoc &doc, TCommandRunner run)
    : QObject(window), FDoc(doc)
{
    mmDataRecalc = AddMenuItem(dataMenu, window, "mmDataRecalc", QStringLiteral("&Recalculate"),
                               QKeySequence(Qt::CTRL | Qt::Key_R), QStringLiteral("Recalculates the running balances."));
    mmDataSortDate = AddMenuItem(dataMenu, window, "mmDataSortDate", QStringLiteral("Sort by &Date"),
                                 QKeySequence(Qt::CTRL | Qt::Key_D),
                                 QStringLiteral("Sorts all entries by date and recaculates the balance."));
    dataMenu->addSeparator()->setObjectName(QStringLiteral("mmDataSep0"));
    mmDataAutoSort = AddMenuItem(dataMenu, window, "mmDataAutoSort", QStringLiteral("&Auto Sort by Date"),
                                 QKeySequence(Qt::CTRL | Qt::Key_A),
                                 QStringLiteral("Puts new entries in their proper position by date"));
    mmDataAutoSort->setCheckable(true);
    run.Connect(mmDataRecalc, &QAction::triggered, this, &TDataCommands::mmDataRecalcClick);
    run.Connect(mmDataSortDate, &QAction::triggered, this, &TDataCommands::mmDataSortDateClick);
    run.Connect(mmDataAutoSort, &QAction::triggered, this, &TDataCommands::mmDataAutoSortClick);
    // Storing the setting sets the check mark.
    FDoc.Settings().OnAutoSortChanged = [this](bool on) { mmDataAutoSort->setChecked(on); };
}

void TDataCommands::mmDataRecalcClick() { FDoc.RecalcBalances(); }

void TDataCommands::mmDataSortDateClick()
{
    FDoc.RequireOpen();
    FDoc.SortByDate(false);
}

void TDataCommands::mmDataAutoSortClick()
{
    TSettings &settings = FDoc.Settings();
    settings.SetAutoSort(!settings.AutoSort());
}
