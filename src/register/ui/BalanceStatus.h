// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The balances at a glance: a section at the right of the status bar with
// "Balance: X   Cleared: Y" (the last running balance, and what the entries
// marked reconciled add up to), following every change of the register.
// Another part of the window may own the section for a while (the filter
// gives its totals there); while Reconciliation Mode is on and no one owns
// it, the section gives way to the reconcile status.
#include "register/Amounts.h"
#include "register/RegisterTable.h"

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QLabel;
class QStatusBar;
class QWidget;
class TRegisterDoc;

class TBalanceStatus : public QObject, public TTableObserver {
    Q_OBJECT
public:
    TBalanceStatus(QWidget *window, QStatusBar *bar, QAction *reconMode, TRegisterDoc &doc);
    ~TBalanceStatus() override;

    QLabel *Label() const { return FLabel; }
    // The text of the part that owns the section now; empty when none does.
    void SetOwner(std::function<QString()> owner) { FOwner = std::move(owner); }
    // "Balance: X   Cleared: Y" for the register now.
    QString BalanceText();
    // Shows what the section says now.
    void Update();

private:
    void EndResetTable() override { Schedule(true); }
    void EndInsertRows() override { Schedule(true); }
    void EndRemoveRows() override { Schedule(true); }
    void RowsChanged(int first, int last, int firstCol, int lastCol) override;
    // clearedToo: the cleared balance may have changed as well.
    void Schedule(bool clearedToo);

    TRegisterDoc &FDoc;
    QAction *FReconMode;
    QLabel *FLabel;
    std::function<QString()> FOwner;
    TAmount FCleared = 0;
    bool FClearedStale = true;
    bool FScheduled = false;
};
