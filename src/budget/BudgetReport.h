// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The budget of a register for a month as text, for the command line: the
// same tab-separated table the Budget window copies.
#include "reports/ChartData.h"

#include <QByteArray>

class TRegisterTable;
class TSettings;

// The budget file beside registerPath against the table for month, as UTF-8
// text. Throws EFileError when the budget file cannot be read.
QByteArray BudgetReportBytes(const TRegisterTable &table, const TSettings &settings, const QString &registerPath,
                             TMonthIndex month);
