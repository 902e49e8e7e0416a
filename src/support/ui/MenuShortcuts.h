// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lets menu shortcuts win over a box's own use of the same keys (Ctrl+Z
// reloads, Ctrl+A switches Auto Sort, also while a text box has the focus).
// Each box that should give the keys up installs it as an event filter.
#include <QList>
#include <QObject>
#include <initializer_list>

class QAction;

class TMenuShortcuts : public QObject {
    Q_OBJECT
public:
    explicit TMenuShortcuts(QObject *parent);

    // The items whose shortcuts win.
    void Add(std::initializer_list<QAction *> actions);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QAction *> FActions;
};
