// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Data menu's "Find" (Ctrl+F) and "Find &Next" (F3), and the find
// options they keep for the whole run (the direction and the wrap switch
// are settings).
#include "find/Search.h"
#include "support/ui/CommandRunner.h"

#include <QObject>

class QAction;
class QMenu;
class QWidget;
class TRegisterTable;
class TSettings;

class TFindMenu : public QObject {
    Q_OBJECT
public:
    // Adds the items to the Data menu. They search table; when an entry is
    // found it becomes current and grid gets the focus.
    TFindMenu(QWidget *window, QMenu *dataMenu, TRegisterTable &table, TSettings &settings, QWidget *grid,
              TCommandRunner run);

    TFindState &State() { return FState; }

    QAction *mmDataFind = nullptr, *mmDataFindNext = nullptr;

    void mmDataFindClick();
    void mmDataFindNextClick();

private:
    QWidget *FWindow;
    TRegisterTable &FTable;
    TSettings &FSettings;
    QWidget *FGrid;
    TFindState FState;
};
