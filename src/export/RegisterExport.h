// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An export of the register as a whole: the format, the range, the bytes
// and the file they are written to. The Export Register dialog and the
// command line both go through here, so they write the same bytes.
#include "export/CsvExport.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

enum class TExportFormat { Csv, Qif, Ofx };

// "csv", "qif", "ofx" and back (case ignored).
QString ExportFormatName(TExportFormat format);
std::optional<TExportFormat> ExportFormatFromName(const QString &name);
// The file name's extension, with its dot.
QString ExportExtension(TExportFormat format);

struct TExportRequest {
    TExportFormat format = TExportFormat::Csv;
    TCsvExportOptions csv;   // CSV only
};

// The choices as "key=value" items joined by "|" (the dialog's remembered
// choices, ExportStore), and back: items that do not read leave their choice as it is.
QString ExportRequestText(const TExportRequest &request);
void ReadExportRequestText(const QString &text, TExportRequest &request);

// The bytes of the rows (register rows, in the order given) in the format.
// The register's path names the account of an OFX statement. Throws
// AppError when there are no rows ("nothing to export") or an entry cannot
// be written in the format; ECancelled when progress says stop.
QByteArray ExportBytes(const TRegisterTable &table, const std::vector<int> &rows, const TExportRequest &request,
                       const QString &registerPath, const TExportProgress &progress = {});
// The same bytes in parts, one after the other (made side by side).
std::vector<QByteArray> ExportParts(const TRegisterTable &table, const std::vector<int> &rows,
                                    const TExportRequest &request, const QString &registerPath,
                                    const TExportProgress &progress = {});

// The file beside the register: its path less the extension, and the format's.
QString DefaultExportPath(const QString &registerPath, TExportFormat format);

// Writes the bytes safely (temporary file, rename) with the register's
// permission bits and group. Refuses the register itself as the target.
void WriteExportFile(const QString &path, const QByteArray &bytes, const QString &registerPath);
// The same with the bytes in parts, written one after the other.
void WriteExportFile(const QString &path, const std::vector<QByteArray> &parts, const QString &registerPath);
