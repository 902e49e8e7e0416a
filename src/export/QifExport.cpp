// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/QifExport.h"
#include "export/ExportText.h"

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

QByteArray QifExportBytes(const TRegisterTable &table, const std::vector<int> &rows, const TExportProgress &progress)
{
    TExportText out("\r\n");
    out.AddLine(u"!Type:Bank");
    std::vector<TSplitItem> splits;
    size_t done = 0;
    for (const int r : rows) {
        ReportExportProgress(progress, done++);
        const TExportEntry e = ReadExportEntry(table, r);
        const QDate day = ExportDate(e);
        out.AddLine(QString(QLatin1Char('D') + day.toString(QStringLiteral("MM/dd/yyyy"))));
        out.AddLine(QString(QLatin1Char('T') + AmountTextPlain(e.Signed())));
        if (e.reconciled)
            out.AddLine(u"CX");
        if (!e.checkNo.isEmpty())
            out.AddLine(QString(QLatin1Char('N') + e.checkNo));
        if (!e.description.isEmpty())
            out.AddLine(QString(QLatin1Char('P') + e.description));
        if (SplitItems(e.category, e.amount, splits)) {
            for (const TSplitItem &s : splits) {
                out.AddLine(QString(QLatin1Char('S') + s.category));
                out.AddLine(QString(QLatin1Char('$') + AmountTextPlain(e.payment ? NegateAmount(s.amount) : s.amount)));
            }
        } else if (!e.category.isEmpty()) {
            out.AddLine(QString(QLatin1Char('L') + e.category));
        }
        out.AddLine(u"^");
    }
    return out.Take();
}
