// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Follows a register table for a window beside the main one: each narrow
// change is handed on as it comes (so that figures kept row by row can
// follow it), and the changes of one turn of the event loop end in one
// Settled call, where the window redraws. When guard goes (the grid's
// model, which goes before the table), the follower stops and calls Gone.
#include "register/RegisterTable.h"

#include <QObject>
#include <functional>

class QTimer;

class TTableFollower : public QObject, private TTableObserver {
    Q_OBJECT
public:
    TTableFollower(TRegisterTable &table, QObject *guard, QObject *parent);
    ~TTableFollower() override;

    // Each optional. Changed is told only of changes to the columns from
    // first to last of interest (all by default).
    std::function<void()> OnReset;
    std::function<void(int first, int last)> OnInserted;
    std::function<void(int first, int last)> OnRemoving;   // before the rows go
    std::function<void(int first, int last, int firstCol, int lastCol)> OnChanged;
    std::function<void()> Settled;
    std::function<void()> Gone;
    int FirstCol = 0, LastCol = kRegisterCols - 1;

    // The table, or nullptr once it is no longer followed.
    TRegisterTable *Table() const { return FTable; }
    // Asks for a Settled call at the next turn of the event loop.
    void Schedule();
    // Settled now, when one is due.
    void SettleNow();
    void Detach();

private:
    void EndResetTable() override;
    void BeginInsertRows(int first, int last) override;
    void EndInsertRows() override;
    void BeginRemoveRows(int first, int last) override;
    void RowsChanged(int first, int last, int firstCol, int lastCol) override;

    TRegisterTable *FTable;
    QTimer *FTimer;
    int FInsertFirst = 0, FInsertLast = 0;
};
