// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small register tables and settings for the report tests.
#include "register/RegisterTable.h"
#include "shell/Settings.h"
#include <QList>
#include <QStringList>

// Cells of one entry: date, check #, category, description, reconciled mark,
// payment, deposit, balance.
inline QStringList Entry(const QString &date, const QString &check, const QString &cat,
                         const QString &desc, const QString &recon, const QString &payment,
                         const QString &deposit, const QString &balance = QStringLiteral(" "))
{
    return {date, check, cat, desc, recon, payment, deposit, balance};
}
inline QStringList Payment(const QString &date, const QString &cat, const QString &amount,
                           const QString &desc = QStringLiteral("x"))
{
    return Entry(date, QStringLiteral(" "), cat, desc, QStringLiteral(" "), amount, QStringLiteral(" "));
}
inline QStringList Deposit(const QString &date, const QString &cat, const QString &amount,
                           const QString &desc = QStringLiteral("x"))
{
    return Entry(date, QStringLiteral(" "), cat, desc, QStringLiteral(" "), QStringLiteral(" "), amount);
}

inline TRegisterTable MakeRegister(const QList<QStringList> &rows)
{
    TRegisterTable t;
    t.SetRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i)
        t.SetRowCells(i + 1, rows.at(i));
    return t;
}

// The program's default settings with the given register file.
inline TSettings ReportSettings(const QString &lastFile, bool refunds = true)
{
    TSettings s;
    s.AssignDefaults();
    s.SetLastFile(lastFile);
    s.SetCategoryRefunds(refunds);
    return s;
}
