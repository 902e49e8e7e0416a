// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/ui/BalanceStatus.h"
#include "register/Reconcile.h"
#include "register/RegisterDoc.h"

#include <QAction>
#include "register/ui/FiguresLabel.h"
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

TBalanceStatus::TBalanceStatus(QWidget *window, QStatusBar *bar, QAction *reconMode, TRegisterDoc &doc)
    : QObject(window), FDoc(doc), FReconMode(reconMode)
{
    FLabel = new TFiguresLabel(window);
    FLabel->setObjectName(QStringLiteral("BalanceStatus"));
    FLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    FLabel->setContentsMargins(8, 0, 8, 0);
    bar->addPermanentWidget(FLabel);
    connect(reconMode, &QAction::toggled, this, &TBalanceStatus::Update);
    FDoc.Table().AddObserver(this);
    Update();
}

TBalanceStatus::~TBalanceStatus() { FDoc.Table().RemoveObserver(this); }

void TBalanceStatus::RowsChanged(int, int, int firstCol, int lastCol)
{
    if (lastCol >= colRecon && firstCol <= colBalance)
        Schedule(lastCol >= colRecon && firstCol <= colDeposit);
}

void TBalanceStatus::Schedule(bool clearedToo)
{
    FClearedStale = FClearedStale || clearedToo;
    if (FScheduled)
        return;
    FScheduled = true;
    QTimer::singleShot(0, this, [this] {
        FScheduled = false;
        Update();
    });
}

QString TBalanceStatus::BalanceText()
{
    const TRegisterTable &table = FDoc.Table();
    if (FClearedStale) {
        FCleared = ClearedBalance(table);
        FClearedStale = false;
    }
    // The last running balance as the Balance column gives it; a register
    // whose only row is blank has none yet.
    const TCellText last = table.CellView(colBalance, table.RowCount() - 1).trimmed();
    const TAmount balance = last.isEmpty() ? 0 : ReadAmountText(last);
    return QStringLiteral("Balance: ") + AmountText(balance) + QStringLiteral("   Cleared: ") + AmountText(FCleared);
}

void TBalanceStatus::Update()
{
    const QString owned = FOwner ? FOwner() : QString();
    if (!owned.isEmpty()) {
        FLabel->setText(owned);
        FLabel->setVisible(true);
        return;
    }
    // No register open: nothing to sum. In Reconciliation Mode the
    // reconcile status gives the cleared balance.
    const bool show = !FReconMode->isChecked() && !FDoc.Settings().LastFile().isEmpty();
    if (show)
        FLabel->setText(BalanceText());
    FLabel->setVisible(show);
}
