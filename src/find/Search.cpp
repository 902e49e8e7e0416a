#include "find/Search.h"
#include "register/Amounts.h"
#include "support/Clock.h"
#include "support/MsgDlg.h"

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

    const int lastRow = table.RowCount() - 1;  // the table always has an entry row
    // The walk must come back to its start, so it starts on an entry row.
    const int start = qBound(1, table.Row(), lastRow);
    const QString dateText = DateText(options.date);
    const QString needle = FindUpper(options.text);
    const bool down = options.dir == fdDown;

    QString line;  // one row's comma text at a time, its buffer reused
    int r = start;
    bool found = false;
    for (;;) {
        if (down) {
            if (r < lastRow)
                ++r;
            else if (options.wrap)
                r = 1;
            else
                break;
        } else {
            if (r > 1)
                --r;
            else if (options.wrap)
                r = lastRow;
            else
                break;
        }
        if (PassesFilters(table, r, options, dateText)) {
            line.truncate(0);
            table.AppendRowCommaText(r, line);
            FindUpperInPlace(line);
            if (line.contains(needle, Qt::CaseSensitive)) {
                found = true;
                break;
            }
        }
        if (r == start)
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
