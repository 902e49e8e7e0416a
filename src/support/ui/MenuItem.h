// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An item of the main window's menus.
#include <QKeySequence>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// Adds to menu an action of window under the object name the program's
// forms give it, with its shortcut (for the whole window) and the hint the
// status line shows while it is highlighted.
QAction *AddMenuItem(QMenu *menu, QWidget *window, const char *name, const QString &caption,
                     const QKeySequence &shortcut = {}, const QString &hint = {});
