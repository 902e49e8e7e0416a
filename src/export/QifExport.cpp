// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/QifExport.h"
#include "export/ExportParts.h"

#include <QDate>

namespace {

struct TSplitItem {
    QString category;
    TAmount amount = 0;  // in the direction of the entry (a part of a payment is above zero)
};

// The parts of a multi-category cell: name=amount items and a bare
// remainder last. False when the cell is no such list.
bool SplitItems(const QString &cell, TAmount total, std::vector<TSplitItem> &out)
{
    out.clear();
    if (!cell.contains(QLatin1Char(';')))
        return false;
    const QStringList items = cell.split(QLatin1Char(';'));
    TAmount remainder = total;
    for (qsizetype i = 0; i + 1 < items.size(); ++i) {
        const QString &item = items[i];
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        TAmount value = 0;
        if (eq <= 0 || !ParseAmount(QString(item.mid(eq + 1)).remove(QLatin1Char(',')), value))
            return false;
        out.push_back({item.left(eq), value});
        remainder = SubAmounts(remainder, value);
    }
    const QString &last = items.back();
    if (last.trimmed().isEmpty() || last.contains(QLatin1Char('=')))
        return false;
    out.push_back({last, remainder});
    return true;
}

} // namespace

std::vector<QByteArray> QifExportParts(const TRegisterTable &table, const std::vector<int> &rows,
                                       const TExportProgress &progress)
{
    auto head = [](TExportText &out) { out.AddLine(u"!Type:Bank"); };
    return ExportEntriesInParts(table, rows, progress, "\r\n", head, [](TExportText &out, const TExportEntry &e) {
        std::vector<TSplitItem> splits;   // (no room taken unless the cell is a list)
        char16_t buffer[kAmountTextMax];
        const QDate day = ExportDate(e);
        auto line = [&](char code, QStringView value) {
            QString &l = out.Line();
            l += QLatin1Char(code);
            l += value;
            out.EndLine();
        };
        QString &date = out.Line();
        date += QLatin1Char('D');
        AppendDigits(date, day.month(), 2);
        date += QLatin1Char('/');
        AppendDigits(date, day.day(), 2);
        date += QLatin1Char('/');
        AppendDigits(date, day.year(), 4);
        out.EndLine();
        line('T', AmountTextInto(e.Signed(), buffer, false));
        if (e.reconciled)
            out.AddLine(u"CX");
        if (!e.checkNo.isEmpty())
            line('N', e.checkNo);
        if (!e.description.isEmpty())
            line('P', e.description);
        if (SplitItems(e.category, e.amount, splits)) {
            for (const TSplitItem &s : splits) {
                line('S', s.category);
                line('$', AmountTextInto(e.payment ? NegateAmount(s.amount) : s.amount, buffer, false));
            }
        } else if (!e.category.isEmpty()) {
            line('L', e.category);
        }
        out.AddLine(u"^");
    });
}

QByteArray QifExportBytes(const TRegisterTable &table, const std::vector<int> &rows, const TExportProgress &progress)
{
    return JoinExportParts(QifExportParts(table, rows, progress));
}
