// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The register as CSV: UTF-8, a header row, one record per entry, fields
// quoted as RFC 4180 says, CR LF after every record.
#include "export/ExportEntry.h"

#include <QByteArray>
#include <QChar>

struct TCsvExportOptions {
    QChar delimiter = QLatin1Char(',');  // ',', ';' or a tab
    QChar decimal = QLatin1Char('.');    // '.' or ','
    bool balance = true;                 // the Balance column
};

// Date,Check,Category,Description,Reconciled,Payment,Deposit[,Balance]:
// the date and the texts as in the register, "*" for a reconciled entry,
// the amounts as plain decimals (no grouping) with the chosen separator.
QByteArray CsvExportBytes(const TRegisterTable &table, const std::vector<int> &rows,
                          const TCsvExportOptions &options, const TExportProgress &progress = {});
// The same bytes in parts, one after the other (made side by side).
std::vector<QByteArray> CsvExportParts(const TRegisterTable &table, const std::vector<int> &rows,
                                       const TCsvExportOptions &options, const TExportProgress &progress = {});
