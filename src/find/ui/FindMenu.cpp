// SPDX-License-Identifier: GPL-3.0-or-later
#include "find/ui/FindMenu.h"
#include "find/ui/FindUnit.h"
#include "support/ui/MenuItem.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

TFindMenu::TFindMenu(QWidget *window, QMenu *dataMenu, TRegisterTable &table, TSettings &settings, QWidget *grid,
                     TCommandRunner run)
    : QObject(window), FWindow(window), FTable(table), FSettings(settings), FGrid(grid)
{
    mmDataFind = AddMenuItem(dataMenu, window, "mmDataFind", QStringLiteral("Find"), QKeySequence(Qt::CTRL | Qt::Key_F));
    mmDataFindNext =
        AddMenuItem(dataMenu, window, "mmDataFindNext", QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3));
    run.Connect(mmDataFind, &QAction::triggered, this, &TFindMenu::mmDataFindClick);
    run.Connect(mmDataFindNext, &QAction::triggered, this, &TFindMenu::mmDataFindNextClick);
}

void TFindMenu::mmDataFindClick()
{
    if (RunFindCommand(FWindow, FTable, FSettings, FState))
        FGrid->setFocus();
}

void TFindMenu::mmDataFindNextClick()
{
    if (RunFindNextCommand(FWindow, FTable, FSettings, FState))
        FGrid->setFocus();
}
