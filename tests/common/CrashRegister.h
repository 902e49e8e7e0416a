// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The large register that the crash test's child process saves over and
// over: `entries` entries, the first and the last of which name the version;
// and the test of what a killed sort may never leave.
#include "register/RegisterFile.h"
#include "register/RegisterTable.h"
#include "register/UndoRecord.h"

#include <QString>

inline void FillCrashRegister(TRegisterTable &t, int entries)
{
    t.ResetEmpty();
    t.SetRowCount(entries + 1);
    for (int r = 1; r <= entries; ++r)
        t.SetRowCommaText(r, QStringLiteral("2024-%1-%2,%3,Food:Groceries,\"Corner Store, aisle %4\",*,12.00,\" \",-12.00")
                                 .arg(1 + r % 12, 2, 10, QLatin1Char('0'))
                                 .arg(1 + r % 28, 2, 10, QLatin1Char('0'))
                                 .arg(r)
                                 .arg(r % 97));
}

inline void SetCrashVersion(TRegisterTable &t, int version)
{
    const QString v = QStringLiteral("version %1").arg(version);
    t.SetCell(colDesc, 1, v);
    t.SetCell(colDesc, t.RowCount() - 1, v);
}

// True for register bytes whose entries are in date order but whose
// balances are not those of that order: what a sort killed at any moment
// must never leave.
inline bool StaleSortedRegister(const QByteArray &bytes)
{
    TRegisterTable t;
    bool upgraded = false;
    if (!TRegisterFileReader::ReadBytes(QString(), bytes, t, upgraded, [](const QString &) { return false; }))
        return true;
    for (int r = 2; r < t.RowCount(); ++r)
        if (t.Cell(colDate, r) < t.Cell(colDate, r - 1))
            return false;   // not in date order: the file as it was before the sort
    QStringList balances;
    for (int r = 1; r < t.RowCount(); ++r)
        balances.append(t.Cell(colBalance, r));
    TUndoRecord::RecomputeBalances(t, 1, nullptr);
    for (int r = 1; r < t.RowCount(); ++r)
        if (t.Cell(colBalance, r) != balances[r - 1])
            return true;
    return false;
}
