// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportEntry.h"
#include "support/AppError.h"
#include "support/Strings.h"

#include <QDate>

TExportEntry ReadExportEntry(const TRegisterTable &table, int row)
{
    TExportEntry e;
    auto text = [&](int col) { return TrimBlanks(table.CellView(col, row)).toString(); };
    e.date = text(colDate);
    e.checkNo = text(colCheckNo);
    e.category = text(colCat);
    e.description = text(colDesc);
    e.reconciled = table.CellView(colRecon, row).compare(QStringView(u"*")) == 0;
    const TCellText payment = table.CellView(colPayment, row);
    e.payment = IsPaymentText(payment);
    e.amount = ReadAmountText(e.payment ? payment : table.CellView(colDeposit, row));
    e.balance = text(colBalance);
    return e;
}

bool IsBlankEntry(const TRegisterTable &table, int row)
{
    for (int c = 0; c < kRegisterCols; ++c)
        if (!IsBlank(table.CellView(c, row)))
            return false;
    return true;
}

std::vector<int> EntriesInRange(const TRegisterTable &table, const QString &from, const QString &to)
{
    const bool hasFrom = !from.isEmpty() && from != QLatin1String("-");
    const bool hasTo = !to.isEmpty() && to != QLatin1String("-");
    std::vector<int> rows;
    const int count = table.RowCount();
    rows.reserve(size_t(count > 1 ? count - 1 : 0));
    for (int r = 1; r < count; ++r) {
        if (hasFrom || hasTo) {
            const TCellText date = table.CellView(colDate, r);
            if ((hasFrom && date.compare(from) < 0) || (hasTo && date.compare(to) > 0))
                continue;
        }
        if (!IsBlankEntry(table, r))
            rows.push_back(r);
    }
    return rows;
}

TExportTotals ExportTotals(const TRegisterTable &table, const std::vector<int> &rows)
{
    TExportTotals t;
    for (const int r : rows) {
        const TCellText payment = table.CellView(colPayment, r);
        if (IsPaymentText(payment))
            t.payments = AddAmounts(t.payments, ReadAmountText(payment));
        else
            t.deposits = AddAmounts(t.deposits, ReadAmountText(table.CellView(colDeposit, r)));
    }
    return t;
}

void ReportExportProgress(const TExportProgress &progress, size_t done)
{
    if (progress && done % 4096 == 0 && !progress(done))
        throw ECancelled();
}

QDate ExportDate(const TExportEntry &entry)
{
    // "yyyy-mm-dd" read digit by digit (a million entries go through here).
    const QString &t = entry.date;
    auto number = [&](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = t[i].unicode();
            if (c < '0' || c > '9')
                return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    QDate d;
    if (t.size() == 10 && t[4] == u'-' && t[7] == u'-') {
        const int y = number(0, 4), m = number(5, 2), day = number(8, 2);
        if (y >= 0 && m >= 0 && day >= 0)
            d = QDate(y, m, day);
    }
    if (!d.isValid())
        throw EConvertError(QStringLiteral("Cannot export the entry \"%1\": its date \"%2\" is not a date in the form "
                                           "yyyy-mm-dd.")
                                .arg(entry.description, entry.date));
    return d;
}

void AppendDigits(QString &out, int value, int width)
{
    char16_t buf[12];
    int n = 0;
    do {
        buf[n++] = char16_t('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 12);
    for (int i = n; i < width; ++i)
        out += QLatin1Char('0');
    while (n > 0)
        out += QChar(buf[--n]);
}
