// SPDX-License-Identifier: GPL-3.0-or-later
#include "budget/BudgetFile.h"

#include <QFileInfo>

TBudgetFile::TBudgetFile(const QString &registerPath) : FFile(registerPath, QStringLiteral("budget")) {}

TBudget TBudgetFile::Load()
{
    const QString text = FFile.Read();
    return TBudget::FromText(text, [this](int line, const QString &why) { return FFile.LineError(line, why); });
}

void TBudgetFile::Save(const TBudget &budget, bool holdsLock)
{
    if (!holdsLock)
        throw EFileError(QStringLiteral("Cannot write %1: the register is not open for changes here (another "
                                        "program holds it, or it has not been saved yet).")
                             .arg(FFile.Path()));
    if (budget.IsEmpty() && FFile.Exists()) {
        FFile.Remove();
        return;
    }
    if (budget.IsEmpty())
        return;
    FFile.Write(budget.ToText(QFileInfo(FFile.RegisterPath()).fileName()));
}
