// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One register entry as every export and the printed register read it: its
// texts trimmed, its amount by the register's own payment test, and which
// entries a range takes.
#include "register/Amounts.h"
#include "register/RegisterTable.h"

#include <QString>
#include <functional>
#include <vector>

struct TExportEntry {
    QString date;         // the Date cell ("yyyy-mm-dd" when the program wrote it)
    QString checkNo;
    QString category;     // a single category or a multi-category list
    QString description;
    bool reconciled = false;   // the mark is "*"
    bool payment = false;      // the payment test
    TAmount amount = 0;        // the Payment cell for a payment, else the Deposit cell, as the register reads them
    QString balance;           // the Balance cell, trimmed

    // Below zero for a payment.
    TAmount Signed() const { return payment ? NegateAmount(amount) : amount; }
};

TExportEntry ReadExportEntry(const TRegisterTable &table, int row);
// Every cell of the row is blank (the one row of an empty register).
bool IsBlankEntry(const TRegisterTable &table, int row);

// The entries whose Date text lies within from and to (texts compared as
// the register compares dates; an empty bound or "-" sets no limit), in
// register order, blank rows left out.
std::vector<int> EntriesInRange(const TRegisterTable &table, const QString &from, const QString &to);

// What the rows add up to.
struct TExportTotals {
    TAmount payments = 0;
    TAmount deposits = 0;
};
TExportTotals ExportTotals(const TRegisterTable &table, const std::vector<int> &rows);

// Told how many rows are done; false cancels the export (ECancelled).
using TExportProgress = std::function<bool(size_t done)>;
// Calls progress every few thousand rows, and throws ECancelled when it
// answers false.
void ReportExportProgress(const TExportProgress &progress, size_t done);
class QDate;
// The entry's day; throws EConvertError naming the entry when its Date cell
// is not a date in the form yyyy-mm-dd (a QIF or OFX file needs one).
QDate ExportDate(const TExportEntry &entry);
// Appends a number of at least width digits (zeros in front); value >= 0.
void AppendDigits(QString &out, int value, int width);
