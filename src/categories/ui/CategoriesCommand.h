// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Data > "&Categories...": opens the Categories window.
#include "categories/ui/CategoriesWindow.h"
#include "support/ui/CommandRunner.h"

#include <QObject>

class QAction;
class QMenu;
class QWidget;
class TRegisterDoc;

class TCategoriesCommand : public QObject {
    Q_OBJECT
public:
    // Adds the item to the Data menu. guard: as for ShowCategoriesWindow.
    TCategoriesCommand(QWidget *window, QMenu *dataMenu, TRegisterDoc &doc, QObject *guard, TCommandRunner run);

    QAction *mmDataCategories = nullptr;
    // Told after every rename or merge (the budget follows it).
    TCategoryRenamed OnRenamed;

    void mmDataCategoriesClick();

private:
    QWidget *FWindow;
    TRegisterDoc &FDoc;
    QObject *FGuard;
    TCommandRunner FRun;
};
