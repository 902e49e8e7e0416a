// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The register as QIF: "!Type:Bank" and one record per entry (D MM/DD/YYYY,
// T signed, CX when reconciled, N, P, and L or the S/$ lines of a
// multi-category cell, its remainder included), so that reading the file
// back gives the same entries.
#include "export/ExportEntry.h"

#include <QByteArray>

QByteArray QifExportBytes(const TRegisterTable &table, const std::vector<int> &rows,
                          const TExportProgress &progress = {});
// The same bytes in parts, one after the other (made side by side).
std::vector<QByteArray> QifExportParts(const TRegisterTable &table, const std::vector<int> &rows,
                                       const TExportProgress &progress = {});
