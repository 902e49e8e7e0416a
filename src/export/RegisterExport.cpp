// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/RegisterExport.h"
#include "export/ExportParts.h"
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

QString ExportRequestText(const TExportRequest &request)
{
    const QChar d = request.csv.delimiter;
    return QStringLiteral("format=%1|delimiter=%2|decimal=%3|balance=%4")
        .arg(ExportFormatName(request.format), d == u'\t' ? QStringLiteral("tab") : QString(d),
             QString(request.csv.decimal), request.csv.balance ? QStringLiteral("1") : QStringLiteral("0"));
}

void ReadExportRequestText(const QString &text, TExportRequest &request)
{
    for (const QString &item : text.split(QLatin1Char('|'))) {
        const QString key = item.section(QLatin1Char('='), 0, 0);
        const QString value = item.section(QLatin1Char('='), 1);
        if (key == QLatin1String("format")) {
            if (const std::optional<TExportFormat> f = ExportFormatFromName(value))
                request.format = *f;
        } else if (key == QLatin1String("delimiter")) {
            if (value == QLatin1String("tab"))
                request.csv.delimiter = QLatin1Char('\t');
            else if (value == QLatin1String(",") || value == QLatin1String(";"))
                request.csv.delimiter = value.front();
        } else if (key == QLatin1String("decimal")) {
            if (value == QLatin1String(".") || value == QLatin1String(","))
                request.csv.decimal = value.front();
        } else if (key == QLatin1String("balance")) {
            if (value == QLatin1String("1") || value == QLatin1String("0"))
                request.csv.balance = value == QLatin1String("1");
        }
    }
}

std::vector<QByteArray> ExportParts(const TRegisterTable &table, const std::vector<int> &rows,
                                    const TExportRequest &request, const QString &registerPath,
                                    const TExportProgress &progress)
{
    if (rows.empty())
        throw AppError(QStringLiteral("No entries lie in the chosen range, so there is nothing to export."));
    switch (request.format) {
    case TExportFormat::Qif: return QifExportParts(table, rows, progress);
    case TExportFormat::Ofx: return OfxExportParts(table, rows, OfxAccountFor(registerPath), progress);
    case TExportFormat::Csv: break;
    }
    return CsvExportParts(table, rows, request.csv, progress);
}

QByteArray ExportBytes(const TRegisterTable &table, const std::vector<int> &rows, const TExportRequest &request,
                       const QString &registerPath, const TExportProgress &progress)
{
    return JoinExportParts(ExportParts(table, rows, request, registerPath, progress));
}

QString DefaultExportPath(const QString &registerPath, TExportFormat format)
{
    return StripExt(registerPath) + ExportExtension(format);
}

namespace {

void RefuseTheRegister(const QString &path, const QString &registerPath)
{
    const QFileInfo target(path);
    if (target.exists() && target.canonicalFilePath() == QFileInfo(registerPath).canonicalFilePath())
        throw AppError(QStringLiteral("Cannot export to %1: it is the register itself.").arg(target.absoluteFilePath()));
}

} // namespace

void WriteExportFile(const QString &path, const QByteArray &bytes, const QString &registerPath)
{
    RefuseTheRegister(path, registerPath);
    SaveFileSafely(path, bytes, registerPath);
}

void WriteExportFile(const QString &path, const std::vector<QByteArray> &parts, const QString &registerPath)
{
    RefuseTheRegister(path, registerPath);
    size_t next = 0;
    SaveFileSafely(
        path,
        [&]() -> QByteArrayView {
            while (next < parts.size() && parts[next].isEmpty())
                ++next;   // an empty view ends the file
            return next < parts.size() ? QByteArrayView(parts[next++]) : QByteArrayView();
        },
        registerPath);
}
