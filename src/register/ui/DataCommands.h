// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The register's commands in the Data menu: "&Recalculate" (Ctrl+R),
// "Sort by &Date" (Ctrl+D) and, after a separator, "&Auto Sort by Date"
// (Ctrl+A), whose check mark follows the AutoSort setting.
#include "support/ui/CommandRunner.h"

#include <QObject>

class QAction;
class QMenu;
class QWidget;
class TRegisterDoc;

class TDataCommands : public QObject {
    Q_OBJECT
public:
    // Adds the items to the Data menu.
    TDataCommands(QWidget *window, QMenu *dataMenu, TRegisterDoc &doc, TCommandRunner run);

    QAction *mmDataRecalc = nullptr, *mmDataSortDate = nullptr, *mmDataAutoSort = nullptr;

    void mmDataRecalcClick();
    void mmDataSortDateClick();
    void mmDataAutoSortClick();

private:
    TRegisterDoc &FDoc;
};
