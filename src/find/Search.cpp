// SPDX-License-Identifier: GPL-3.0-or-later
#include "find/Search.h"
#include "register/Amounts.h"
#include "support/Clock.h"
#include "support/MsgDlg.h"
#include "support/Simd.h"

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

inline char16_t FoldAZ(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c; }

// Where the folded needle stands in text (folding a to z as it goes), from
// from on; -1 when nowhere. The first character is looked for eight at a
// time.
qsizetype FindFolded(QStringView text, QStringView needle, qsizetype from)
{
    const char16_t *s = text.utf16();
    const char16_t *p = needle.utf16();
    const qsizetype n = text.size(), m = needle.size();
    const char16_t first = p[0];
    const bool letter = first >= u'A' && first <= u'Z';
    const char16_t lower = letter ? char16_t(first | 0x20) : first;
    auto matchesAt = [&](qsizetype i) {
        for (qsizetype k = 1; k < m; ++k)
            if (FoldAZ(s[i + k]) != p[k])
                return false;
        return true;
    };
    qsizetype i = from;
    const quint16 bit = letter ? 0x20 : 0;
    for (; i + 8 <= n - m + 1; i += 8) {
        unsigned hits = Simd::Bits(Simd::EqualOr(Simd::LoadChars8(s + i), bit, lower));
        while (hits) {
            const qsizetype k = i + __builtin_ctz(hits) / 2;
            if (matchesAt(k))
                return k;
            hits &= hits - 1;
            hits &= hits - 1;   // two mask bits a character
        }
    }
    for (; i + m <= n; ++i)
        if (FoldAZ(s[i]) == first && matchesAt(i))
            return i;
    return -1;
}

// The same over one-byte text, for a needle of one-byte characters; sixteen
// at a time.
qsizetype FindFolded(QLatin1StringView text, QByteArrayView needle, qsizetype from)
{
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    const auto *p = reinterpret_cast<const unsigned char *>(needle.data());
    const qsizetype n = text.size(), m = needle.size();
    auto fold = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? (unsigned char)(c - 32) : c; };
    const unsigned char first = p[0];
    const bool letter = first >= 'A' && first <= 'Z';
    const unsigned char lower = letter ? (unsigned char)(first | 0x20) : first;
    auto matchesAt = [&](qsizetype i) {
        for (qsizetype k = 1; k < m; ++k)
            if (fold(s[i + k]) != p[k])
                return false;
        return true;
    };
    qsizetype i = from;
    const unsigned char bit = letter ? 0x20 : 0;
    for (; i + 16 <= n - m + 1; i += 16) {
        unsigned hits = Simd::Bits(Simd::EqualOr(Simd::LoadBytes16(s + i), bit, lower));
        while (hits) {
            const qsizetype k = i + __builtin_ctz(hits);
            if (matchesAt(k))
                return k;
            hits &= hits - 1;
        }
    }
    for (; i + m <= n; ++i)
        if (fold(s[i]) == first && matchesAt(i))
            return i;
    return -1;
}

// The folded needle for one-byte rows: its bytes, or empty when a character
// of it is beyond them (such a row cannot hold it).
QByteArray NarrowNeedle(QStringView needle)
{
    QByteArray out;
    out.reserve(needle.size());
    for (const QChar c : needle) {
        if (c.unicode() > 0xFF)
            return QByteArray();
        out.append(char(c.unicode()));
    }
    return out;
}

// Whether the row's comma text holds the folded needle, for a needle with no
// comma and no quote: the comma text adds only commas and quotes to the
// cells, so such a needle is found there exactly when it is found within one
// cell. The row's cells are searched as one text and a match across two
// cells does not count.
bool RowHolds(const TRegisterTable &table, int row, QStringView needle, QByteArrayView narrow)
{
    const TCellText text = table.RowText(row);
    if (text.isLatin1() && narrow.isEmpty())
        return false;
    auto find = [&](qsizetype from) {
        return text.isLatin1() ? FindFolded(text.latin1(), narrow, from) : FindFolded(text.utf16(), needle, from);
    };
    for (qsizetype at = find(0); at >= 0; at = find(at + 1)) {
        qsizetype b = 0;
        for (int c = 0; c < kRegisterCols; ++c) {
            const qsizetype e = b + table.CellView(c, row).size();
            if (at < e) {
                if (at + needle.size() <= e)
                    return true;
                break;
            }
            b = e;
        }
    }
    return false;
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

    // A needle with a comma or a quote may stand across cells in the comma
    // text, which is then made for every row.
    const bool byCells = !needle.contains(u',') && !needle.contains(u'"');
    const QByteArray narrowNeedle = NarrowNeedle(needle);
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
        if (byCells) {
            if (PassesFilters(table, r, options, dateText) && RowHolds(table, r, needle, narrowNeedle)) {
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
