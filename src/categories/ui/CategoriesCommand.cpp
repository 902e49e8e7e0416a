// SPDX-License-Identifier: GPL-3.0-or-later
#include "categories/ui/CategoriesCommand.h"
#include "register/RegisterDoc.h"
#include "support/ui/MenuItem.h"

#include <QAction>
#include <QMenu>

TCategoriesCommand::TCategoriesCommand(QWidget *window, QMenu *dataMenu, TRegisterDoc &doc, QObject *guard,
                                       TCommandRunner run)
    : QObject(window), FWindow(window), FDoc(doc), FGuard(guard), FRun(run)
{
    mmDataCategories = AddMenuItem(dataMenu, window, "mmDataCategories", QStringLiteral("&Categories..."), {},
                                   QStringLiteral("Lists the categories in use, to rename or merge them"));
    run.Connect(mmDataCategories, &QAction::triggered, this, &TCategoriesCommand::mmDataCategoriesClick);
}

void TCategoriesCommand::mmDataCategoriesClick()
{
    FDoc.RequireOpen();
    ShowCategoriesWindow(FWindow, FDoc, FGuard, FRun, [this](const QStringList &from, const QString &to) {
        if (OnRenamed)
            OnRenamed(from, to);
    });
}
