// SPDX-License-Identifier: GPL-3.0-or-later
#include "budget/BudgetReport.h"

#include "budget/BudgetFigures.h"
#include "budget/BudgetFile.h"
#include "shell/Settings.h"

QByteArray BudgetReportBytes(const TRegisterTable &table, const TSettings &settings, const QString &registerPath,
                             TMonthIndex month)
{
    TBudgetFile file(registerPath);
    const TBudget budget = file.Load();
    TChartData data(table, settings.CategoryRefunds());
    data.SetOpeningTexts({settings.InitialEntry()});
    return BudgetMonthText(BudgetMonth(data, budget, month)).toUtf8();
}
