// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/ui/ReconcileMode.h"
#include "register/ui/EntryPanel.h"
#include "register/ui/RegisterGrid.h"
#include "support/ui/MenuItem.h"

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QTableView>

TReconcileMode::TReconcileMode(QWidget *window, QMenu *dataMenu, TRegisterGrid *grid, TEntryPanel *panel,
                               TCommandRunner run)
    : QObject(window), FGrid(grid), FPanel(panel)
{
    mmDataReconMode = AddMenuItem(dataMenu, window, "mmDataReconMode", QStringLiteral("Reconciliation &Mode"),
                                  QKeySequence(Qt::CTRL | Qt::Key_M),
                                  QStringLiteral("Disables editing, double-click or spacebar to toggle reconciled."));
    mmDataReconMode->setCheckable(true);
    run.Connect(mmDataReconMode, &QAction::triggered, this, &TReconcileMode::mmDataReconModeClick);
}

bool TReconcileMode::ReconMode() const { return FGrid->TickOff(); }

void TReconcileMode::SetReconMode(bool value)
{
    if (ReconMode() == value) {
        mmDataReconMode->setChecked(value);
        return;
    }
    mmDataReconMode->setChecked(value);
    FGrid->SetTickOff(value);
    FPanel->SetControlsEnabled(!value);
    if (value)
        FGrid->MainGrid->setFocus();
    else
        FPanel->DescEdit->setFocus();
    emit Changed(value);
}

void TReconcileMode::mmDataReconModeClick() { SetReconMode(!ReconMode()); }
