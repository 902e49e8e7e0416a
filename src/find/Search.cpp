// SPDX-License-Identifier: GPL-3.0-or-later
#include "find/Search.h"
#include "find/FoldedText.h"
#include "register/Amounts.h"
#include "support/Clock.h"
#include "support/MsgDlg.h"

#include <algorithm>

TFindState::TFindState() : FFindDate(Today()) {}

TFindOptions TFindState::Options(const TSettings &settings) const
{
    TFindOptions o;
    o.text = FFindText;
    o.date = FFindDate;
    o.dateOpt = FFindDateOpt;
    o.reconOpt = FFindReconOpt;
    o.dir = settings.FindDir();
    o.wrap = settings.FindWrap();
    o.rows = FRows ? FRows() : nullptr;
    return o;
}

void FindUpperInPlace(QString &text)
{
    // Only plain ASCII letters are folded: accented letters keep their case.
    const qsizetype n = text.size();
    QChar *p = nullptr;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'a' && c <= u'z') {
            if (!p)
                p = text.data();  // detaches once, only when something changes
            p[i] = QChar(char16_t(c - (u'a' - u'A')));
        }
    }
}

QString FindUpper(const QString &text)
{
    QString s = text;
    FindUpperInPlace(s);
    return s;
}

namespace {

bool PassesFilters(const TRegisterTable &table, int row, const TFindOptions &o, QStringView dateText)
{
    if (o.reconOpt != frAny) {
        const bool reconciled = table.CellView(colRecon, row) == u"*";
        if (o.reconOpt == frRec && !reconciled)
            return false;
        if (o.reconOpt == frUnrec && reconciled)
            return false;
    }
    if (o.dateOpt != fdAny) {
        // Ordinal text order: "yyyy-mm-dd" compares as dates, a blank cell
        // is below every date, and equal dates never pass.
        const int cmp = table.CellView(colDate, row).compare(dateText, Qt::CaseSensitive);
        if (o.dateOpt == fdLess && cmp >= 0)
            return false;
        if (o.dateOpt == fdGreater && cmp <= 0)
            return false;
    }
    return true;
}

} // namespace

bool FindEntry(TRegisterTable &table, const TFindOptions &options, QObject *owner)
{
    if (options.text.isEmpty())
        return false;

    // The walk goes over positions p of the rows searched, row rowAt(p).
    const std::vector<int> *rows = options.rows;
    const int count = rows ? int(rows->size()) : table.RowCount() - 1;  // the table always has an entry row
    auto rowAt = [rows](int p) { return rows ? (*rows)[size_t(p)] : p + 1; };
    const int last = count - 1;
    // The walk must come back to its start, so it starts on a row searched.
    const int at = rows ? int(std::lower_bound(rows->begin(), rows->end(), table.Row()) - rows->begin())
                        : table.Row() - 1;
    const int start = count > 0 ? qBound(0, at, last) : 0;
    const QString dateText = DateText(options.date);
    const QString needle = FindUpper(options.text);
    const bool down = options.dir == fdDown;

    // A needle with a comma or a quote may stand across cells in the comma
    // text, which is then made for every row.
    const bool byCells = !needle.contains(u',') && !needle.contains(u'"');
    const QByteArray narrowNeedle = NarrowNeedle(needle);
    QString line;  // one row's comma text at a time, its buffer reused
    int p = start;
    int r = 0;
    bool found = false;
    for (;;) {
        if (count == 0)
            break;
        if (down) {
            if (p < last)
                ++p;
            else if (options.wrap)
                p = 0;
            else
                break;
        } else {
            if (p > 0)
                --p;
            else if (options.wrap)
                p = last;
            else
                break;
        }
        r = rowAt(p);
        if (byCells) {
            if (PassesFilters(table, r, options, dateText) && CellsHold(table, r, needle, narrowNeedle)) {
                found = true;
                break;
            }
        } else if (PassesFilters(table, r, options, dateText)) {
            line.truncate(0);
            table.AppendRowCommaText(r, line);
            FindUpperInPlace(line);
            if (line.contains(needle, Qt::CaseSensitive)) {
                found = true;
                break;
            }
        }
        if (p == start)
            break;
    }

    if (!found) {
        QString msg;
        if (!options.wrap)
            msg = down ? QStringLiteral("Reached bottom - ") : QStringLiteral("Reached top - ");
        msg += QStringLiteral("No matching entries found.");
        InfoMsg(msg, QStringLiteral("Find"), owner);
        return false;
    }

    int col = table.Col();
    for (int c = 0; c < kRegisterCols; ++c) {
        QString cell = table.Cell(c, r);
        FindUpperInPlace(cell);
        if (cell.contains(needle, Qt::CaseSensitive)) {
            col = c;
            break;
        }
    }
    table.SetCurrent(r, col);
    return true;
}
