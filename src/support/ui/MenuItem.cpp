// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ui/MenuItem.h"
#include "support/ui/Named.h"

#include <QAction>
#include <QMenu>

QAction *AddMenuItem(QMenu *menu, QWidget *window, const char *name, const QString &caption,
                     const QKeySequence &shortcut, const QString &hint)
{
    QAction *a = Named(new QAction(caption, window), name);
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    a->setStatusTip(hint);
    menu->addAction(a);
    return a;
}
