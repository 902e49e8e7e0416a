// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reconciliation Mode, the Data menu's "Reconciliation &Mode" (Ctrl+M): the
// grid becomes a tick-off list (TRegisterGrid::SetTickOff) and the entry
// panel is disabled until the mode is turned off again. Off at start and
// not stored. The status bar section beside it is TReconcileStatus.
#include "support/ui/CommandRunner.h"

#include <QObject>

class QAction;
class QMenu;
class QWidget;
class TEntryPanel;
class TRegisterGrid;

class TReconcileMode : public QObject {
    Q_OBJECT
public:
    // Adds the item to the Data menu.
    TReconcileMode(QWidget *window, QMenu *dataMenu, TRegisterGrid *grid, TEntryPanel *panel, TCommandRunner run);

    QAction *mmDataReconMode = nullptr;

    bool ReconMode() const;
    // Switches the mode; the focus goes to the grid when it is on and to the
    // description box when it is off.
    void SetReconMode(bool value);
    void mmDataReconModeClick();

signals:
    // The mode was switched (the status line names it).
    void Changed(bool on);

private:
    TRegisterGrid *FGrid;
    TEntryPanel *FPanel;
};
