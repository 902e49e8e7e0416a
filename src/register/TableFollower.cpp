// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/TableFollower.h"

#include <QTimer>

TTableFollower::TTableFollower(TRegisterTable &table, QObject *guard, QObject *parent)
    : QObject(parent), FTable(&table), FTimer(new QTimer(this))
{
    FTimer->setSingleShot(true);
    FTimer->setInterval(0);
    connect(FTimer, &QTimer::timeout, this, [this] {
        if (Settled)
            Settled();
    });
    FTable->AddObserver(this);
    if (guard)
        connect(guard, &QObject::destroyed, this, [this] {
            Detach();
            if (Gone)
                Gone();
        });
}

TTableFollower::~TTableFollower() { Detach(); }

void TTableFollower::Detach()
{
    if (FTable)
        FTable->RemoveObserver(this);
    FTable = nullptr;
    FTimer->stop();
}

void TTableFollower::Schedule()
{
    if (FTable)
        FTimer->start();
}

void TTableFollower::SettleNow()
{
    if (FTimer->isActive()) {
        FTimer->stop();
        if (Settled)
            Settled();
    }
}

void TTableFollower::EndResetTable()
{
    if (OnReset)
        OnReset();
    Schedule();
}

void TTableFollower::BeginInsertRows(int first, int last)
{
    FInsertFirst = first;
    FInsertLast = last;
}

void TTableFollower::EndInsertRows()
{
    if (OnInserted)
        OnInserted(FInsertFirst, FInsertLast);
    Schedule();
}

void TTableFollower::BeginRemoveRows(int first, int last)
{
    if (OnRemoving)
        OnRemoving(first, last);
    Schedule();
}

void TTableFollower::RowsChanged(int first, int last, int firstCol, int lastCol)
{
    if (OnChanged)
        OnChanged(first, last, firstCol, lastCol);
    if (firstCol <= LastCol && lastCol >= FirstCol)
        Schedule();
}
