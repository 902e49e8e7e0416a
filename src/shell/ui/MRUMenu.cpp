// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/MRUMenu.h"
#include "shell/MRU.h"

#include <QAction>
#include <QMenu>

TMRUMenu::TMRUMenu(TMRU &mru, QMenu *menu, QObject *parent)
    : QObject(parent), FMRU(&mru), FMenu(menu)
{
    // Both hooks capture this object, so the destructor has to clear them if the list is still
    // there.
    FMRU->OnMenuChanged = [this] { Rebuild(); };
    FMRU->OnMenuReleased = [this] { Release(); };
    Rebuild();
}

TMRUMenu::~TMRUMenu()
{
    // FMRU is already null when the list went first and called Release; its hooks must not be
    // touched then.
    if (FMRU) {
        FMRU->OnMenuChanged = nullptr;
        FMRU->OnMenuReleased = nullptr;
        FMRU = nullptr;
    }
    Release();
}

QString TMRUMenu::MenuText(const QString &caption)
{
    QString text = caption;
    // "Home & Car.lb" becomes "Home && Car.lb", which a menu shows with a single "&".
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

void TMRUMenu::Rebuild()
{
    if (!FMRU || !FMenu)
        return;
    const QList<TMRUEntry> &entries = FMRU->Entries();
    // The actions are kept and relabelled: a click that moves its entry to
    // the top rebuilds the menu while the clicked action is still signalling.
    while (FActions.size() < entries.size()) {
        auto *action = new QAction(this);
        connect(action, &QAction::triggered, this, [this, action] { Triggered(action); });
        FMenu->addAction(action);
        FActions.append(action);
    }
    while (FActions.size() > entries.size()) {
        QAction *action = FActions.takeLast();
        FMenu->removeAction(action);
        action->deleteLater();
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QAction *action = FActions.at(i);
        action->setText(MenuText(entries.at(i).caption));
        action->setEnabled(entries.at(i).enabled && entries.at(i).tag != TMRU::kPlaceholderTag);
        action->setData(entries.at(i).tag);
    }
}

void TMRUMenu::Triggered(QAction *action)
{
    // Rebuild keeps FActions in the order of the entries, so the position is the entry's index. An
    // action already taken out gives -1 and is ignored.
    const int index = int(FActions.indexOf(action));
    if (FMRU && index >= 0)
        FMRU->MenuItemClick(index);
}

void TMRUMenu::Release()
{
    FMRU = nullptr;
    for (QAction *action : std::as_const(FActions)) {
        if (FMenu)
            FMenu->removeAction(action);
        // Deleted later, since the action may be the one that is signalling. FMenu is a QPointer
        // and reads null once the menu is gone.
        action->deleteLater();
    }
    FActions.clear();
}
