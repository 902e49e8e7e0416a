// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The large register that the crash test's child process saves over and
// over: `entries` entries, the first and the last of which name the version.
#include "register/RegisterTable.h"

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
