// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reports > "&Budget...": opens the Budget window.
#include "support/ui/CommandRunner.h"

#include <QObject>
#include <QStringList>

class QAction;
class QMenu;
class QWidget;
class TRegisterDoc;

class TBudgetCommand : public QObject {
    Q_OBJECT
public:
    // Adds the item to the Reports menu. guard: as for ShowBudgetWindow.
    TBudgetCommand(QWidget *window, QMenu *reportsMenu, TRegisterDoc &doc, QObject *guard, TCommandRunner run);

    QAction *mmReportBudget = nullptr;

    void mmReportBudgetClick();
    // Categories renamed or merged: the budget follows, whether its window
    // is open or not.
    void CategoriesRenamed(const QStringList &from, const QString &to);

private:
    QWidget *FWindow;
    TRegisterDoc &FDoc;
    QObject *FGuard;
};
