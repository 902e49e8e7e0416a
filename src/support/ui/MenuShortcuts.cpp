// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ui/MenuShortcuts.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>

TMenuShortcuts::TMenuShortcuts(QObject *parent) : QObject(parent) {}

void TMenuShortcuts::Add(std::initializer_list<QAction *> actions)
{
    for (QAction *a : actions)
        if (a)
            FActions.append(a);
}

bool TMenuShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        for (QAction *a : std::as_const(FActions))
            if (a->shortcut() == pressed)
                return true;  // not taken by the box: the shortcut runs
    }
    return QObject::eventFilter(watched, event);
}
