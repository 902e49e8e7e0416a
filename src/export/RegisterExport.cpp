// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/RegisterExport.h"
#include "export/OfxExport.h"
#include "export/QifExport.h"
#include "support/AppError.h"
#include "support/Files.h"
#include "support/SafeSave.h"

#include <QFileInfo>

QString ExportFormatName(TExportFormat format)
{
    switch (format) {
    case TExportFormat::Qif: return QStringLiteral("qif");
    case TExportFormat::Ofx: return QStringLiteral("ofx");
    case TExportFormat::Csv: break;
    }
    return QStringLiteral("csv");
}

std::optional<TExportFormat> ExportFormatFromName(const QString &name)
{
    for (const TExportFormat f : {TExportFormat::Csv, TExportFormat::Qif, TExportFormat::Ofx})
        if (name.compare(ExportFormatName(f), Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

QString ExportExtension(TExportFormat format) { return QLatin1Char('.') + ExportFormatName(format); }

QByteArray ExportBytes(const TRegisterTable &table, const std::vector<int> &rows, const TExportRequest &request,
                       const QString &registerPath, const TExportProgress &progress)
{
    if (rows.empty())
        throw AppError(QStringLiteral("No entries lie in the chosen range, so there is nothing to export."));
    switch (request.format) {
    case TExportFormat::Qif: return QifExportBytes(table, rows, progress);
    case TExportFormat::Ofx: return OfxExportBytes(table, rows, OfxAccountFor(registerPath), progress);
    case TExportFormat::Csv: break;
    }
    return CsvExportBytes(table, rows, request.csv, progress);
}

QString DefaultExportPath(const QString &registerPath, TExportFormat format)
{
    return StripExt(registerPath) + ExportExtension(format);
}

void WriteExportFile(const QString &path, const QByteArray &bytes, const QString &registerPath)
{
    const QFileInfo target(path);
    if (target.exists() && target.canonicalFilePath() == QFileInfo(registerPath).canonicalFilePath())
        throw AppError(QStringLiteral("Cannot export to %1: it is the register itself.").arg(target.absoluteFilePath()));
    SaveFileSafely(path, bytes, registerPath);
}
