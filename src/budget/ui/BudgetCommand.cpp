// SPDX-License-Identifier: GPL-3.0-or-later
#include "budget/ui/BudgetCommand.h"

#include "budget/BudgetFile.h"
#include "budget/ui/BudgetWindow.h"
#include "register/RegisterDoc.h"
#include "shell/Settings.h"
#include "support/ui/MenuItem.h"

#include <QAction>
#include <QMenu>

TBudgetCommand::TBudgetCommand(QWidget *window, QMenu *reportsMenu, TRegisterDoc &doc, QObject *guard,
                               TCommandRunner run)
    : QObject(window), FWindow(window), FDoc(doc), FGuard(guard)
{
    mmReportBudget = AddMenuItem(reportsMenu, window, "mmReportBudget", QStringLiteral("&Budget..."), {},
                                 QStringLiteral("The budget of each category against what was spent"));
    run.Connect(mmReportBudget, &QAction::triggered, this, &TBudgetCommand::mmReportBudgetClick);
}

void TBudgetCommand::mmReportBudgetClick()
{
    FDoc.RequireOpen();  // a budget belongs to a register
    ShowBudgetWindow(FWindow, FDoc, FGuard);
}

void TBudgetCommand::CategoriesRenamed(const QStringList &from, const QString &to)
{
    if (TBudgetWindow *w = OpenBudgetWindow(FWindow)) {
        w->CategoriesRenamed(from, to);
        return;
    }
    const QString path = FDoc.Settings().LastFile();
    if (path.isEmpty())
        return;
    TBudgetFile file(path);
    TBudget budget = file.Load();
    if (budget.Rename(from, to))
        file.Save(budget, FDoc.HoldsLock());
}
