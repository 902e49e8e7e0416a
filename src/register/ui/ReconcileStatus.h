// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reconciling against a bank statement: the Data menu's "Statement
// Balance..." and, while Reconciliation Mode is on, a section at the right
// of the status bar with the cleared balance, the statement's balance and
// the difference, kept up to date as entries are marked.
#include "register/Amounts.h"
#include "register/RegisterTable.h"
#include "support/ui/CommandRunner.h"

#include <QObject>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QWidget;
class TRegisterDoc;

class TReconcileStatus : public QObject, public TTableObserver {
    Q_OBJECT
public:
    TReconcileStatus(QWidget *window, QStatusBar *bar, QMenu *dataMenu, QAction *reconMode, TRegisterDoc &doc,
                     TCommandRunner run);
    ~TReconcileStatus() override;

    QLabel *Label() const { return FLabel; }
    QAction *mmDataStatement = nullptr;
    // The section's text now (also while hidden).
    QString Text();
    void Update();
    // Asks for the statement's ending balance of the current register.
    void mmDataStatementClick();

private:
    void BeginResetTable() override {}
    void EndResetTable() override { Schedule(); }
    void EndInsertRows() override { Schedule(); }
    void EndRemoveRows() override { Schedule(); }
    void RowsChanged(int first, int last, int firstCol, int lastCol) override;
    void Schedule();
    void ReadStatement();

    QWidget *FWindow;
    TRegisterDoc &FDoc;
    QAction *FReconMode;
    QLabel *FLabel;
    QString FStatementPath;  // the file the statement balance below belongs to
    bool FHaveStatement = false;
    TAmount FStatement = 0;
    bool FScheduled = false;
};
