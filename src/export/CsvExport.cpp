// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/CsvExport.h"
#include "export/ExportParts.h"

namespace {

void AppendField(QString &line, QStringView field, QChar delimiter)
{
    bool quote = false;
    for (const QChar c : field)
        if (c == delimiter || c == u'"' || c == u'\r' || c == u'\n') {
            quote = true;
            break;
        }
    if (!quote) {
        line += field;
        return;
    }
    line += QLatin1Char('"');
    for (const QChar c : field) {
        if (c == u'"')
            line += QLatin1Char('"');
        line += c;
    }
    line += QLatin1Char('"');
}

QString PlainAmount(TAmount value, QChar decimal)
{
    QString text = AmountTextPlain(value);
    if (decimal != u'.')
        text.replace(QLatin1Char('.'), decimal);
    return text;
}

} // namespace

std::vector<QByteArray> CsvExportParts(const TRegisterTable &table, const std::vector<int> &rows,
                                       const TCsvExportOptions &options, const TExportProgress &progress)
{
    const QChar d = options.delimiter;
    const int columns = options.balance ? 8 : 7;
    auto header = [&](TExportText &out) {
        static const char *const kHeader[] = {"Date",       "Check",   "Category", "Description",
                                              "Reconciled", "Payment", "Deposit",  "Balance"};
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                out.Line() += d;
            AppendField(out.Line(), QString::fromLatin1(kHeader[c]), d);
        }
        out.EndLine();
    };
    return ExportEntriesInParts(table, rows, progress, "\r\n", header, [&](TExportText &out, const TExportEntry &e) {
        QString &line = out.Line();
        const QString amount = PlainAmount(e.amount, options.decimal);
        const QString fields[] = {e.date,
                                  e.checkNo,
                                  e.category,
                                  e.description,
                                  e.reconciled ? QStringLiteral("*") : QString(),
                                  e.payment ? amount : QString(),
                                  e.payment ? QString() : amount,
                                  e.balance.isEmpty() ? QString()
                                                      : PlainAmount(ReadAmountText(e.balance), options.decimal)};
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                line += d;
            AppendField(line, fields[c], d);
        }
        out.EndLine();
    });
}

QByteArray CsvExportBytes(const TRegisterTable &table, const std::vector<int> &rows,
                          const TCsvExportOptions &options, const TExportProgress &progress)
{
    return JoinExportParts(CsvExportParts(table, rows, options, progress));
}
