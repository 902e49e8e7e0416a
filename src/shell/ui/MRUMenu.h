// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows a recent-files list as the actions of a submenu ("Recent &Files").
// The actions follow every change of the list; choosing one passes it to
// TMRU::MenuItemClick. Captions are shown as stored (an "&" in a path makes
// no accelerator); the placeholder "(no items)" is disabled.
//
// Either object may be destroyed first: the list removes the actions it
// shows when it goes, and the binding lets go of the list when it goes.
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>

class QAction;
class TMRU;

class TMRUMenu : public QObject {
    Q_OBJECT

public:
    TMRUMenu(TMRU &mru, QMenu *menu, QObject *parent = nullptr);
    ~TMRUMenu() override;

    QMenu *Menu() const { return FMenu; }
    // The actions shown, in list order.
    const QList<QAction *> &Actions() const { return FActions; }
    // Rebuilds the actions from the list (run by every change of the list).
    void Rebuild();

    // The text shown for a caption: "&" doubled so that it shows as itself.
    static QString MenuText(const QString &caption);

private:
    void Triggered(QAction *action);
    void Release();

    TMRU *FMRU;
    QPointer<QMenu> FMenu;
    QList<QAction *> FActions;
};
