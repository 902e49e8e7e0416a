// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/RegisterTable.h"
#include "register/CommaText.h"
#include "support/TextFile.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <utility>

const QStringList &TRegisterTable::HeaderTexts()
{
    static const QStringList headers = {
        QStringLiteral("Date"), QStringLiteral("Check #"), QStringLiteral("Cat"),
        QStringLiteral("Description"), QStringLiteral("*"), QStringLiteral("Payment"),
        QStringLiteral("Deposit"), QStringLiteral("Balance")};
    return headers;
}

TRegisterTable::TRegisterTable()
{
    FRows.push_back(MakeRow(HeaderTexts()));
    FRows.emplace_back();
}

TRegisterTable::TRow TRegisterTable::MakeRow(const QStringList &cells)
{
    TRow r;
    qsizetype total = 0;
    for (int c = 0; c < kRegisterCols && c < cells.size(); ++c)
        total += cells.at(c).size();
    if (total > 0)
        r.text.reserve(total);
    for (int c = 0; c < kRegisterCols; ++c) {
        if (c < cells.size())
            r.text.append(cells.at(c));
        r.end[size_t(c)] = quint32(r.text.size());
    }
    return r;
}

qsizetype TRegisterTable::ParseCells(QStringView line, TRow &row, char16_t *base)
{
    // Every cell empty first; the fields fill the cells from column 0 on, an
    // empty field stored as a single space; fields beyond the eighth dropped.
    char16_t *d = base;
    int col = 0;
    ForEachDelimitedField(line, QLatin1Char(','), [&](QStringView f) {
        if (col >= kRegisterCols)
            return;
        const qsizetype n = f.size();
        if (n == 0) {
            *d++ = u' ';
        } else if (n <= 16) {  // most cells are short; a call to memcpy costs more
            const char16_t *src = f.utf16();
            for (qsizetype k = 0; k < n; ++k)
                d[k] = src[k];
            d += n;
        } else {
            std::memcpy(d, f.utf16(), size_t(n) * sizeof(char16_t));
            d += n;
        }
        row.end[size_t(col)] = quint32(d - base);
        ++col;
    });
    for (; col < kRegisterCols; ++col)
        row.end[size_t(col)] = quint32(d - base);
    return d - base;
}

namespace {

inline bool IsBlankByte(unsigned char c) { return c >= 1 && c <= 32; }

// Copies the bytes of s from i on as characters to d until a byte stop()
// accepts, and returns where it stopped. Sixteen bytes at a time while
// they are plain ASCII with no stop among them: d must have room for 16
// characters more than are kept.
template <typename Stop>
inline qsizetype CopyAnsiUntil(const unsigned char *s, qsizetype i, qsizetype n, char16_t *&d, Stop stop,
                               unsigned (*mask16)(const unsigned char *))
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const unsigned hit = mask16(s + i);
        if (_mm_movemask_epi8(v))  // a byte above 127: one at a time
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 8), _mm_unpackhi_epi8(v, zero));
        if (hit) {
            const int k = __builtin_ctz(hit);
            d += k;
            return i + k;
        }
        d += 16;
        i += 16;
    }
#else
    Q_UNUSED(mask16)
#endif
    for (; i < n && !stop(s[i]); ++i)
        *d++ = AnsiToChar(s[i]);
    return i;
}

#if defined(__SSE2__)
// Bits of the bytes that end an unquoted field: a comma or a blank (or NUL).
unsigned PlainStops(const unsigned char *s)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    const __m128i blank = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(32)), v);
    return unsigned(_mm_movemask_epi8(_mm_or_si128(blank, _mm_cmpeq_epi8(v, _mm_set1_epi8(',')))));
}
unsigned QuoteStops(const unsigned char *s)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
}
#else
unsigned PlainStops(const unsigned char *) { return 0; }
unsigned QuoteStops(const unsigned char *) { return 0; }
#endif

} // namespace

qsizetype TRegisterTable::ParseAnsiCells(const unsigned char *s, qsizetype n, TRow &row, char16_t *base)
{
    // The rules of ForEachDelimitedField and ParseCells, on the bytes: every
    // byte that matters (blanks, quote, comma) is ASCII, and so the same
    // character in Windows-1252.
    char16_t *d = base;
    int col = 0;
    qsizetype i = 0;
    auto endCell = [&](char16_t *start) {
        if (d == start)
            *d++ = u' ';
        row.end[size_t(col++)] = quint32(d - base);
    };
    while (i < n && IsBlankByte(s[i]))
        ++i;
    while (i < n && col < kRegisterCols) {
        char16_t *const start = d;
        if (s[i] == '"') {
            ++i;
            for (;;) {
                i = CopyAnsiUntil(s, i, n, d, [](unsigned char c) { return c == '"'; }, QuoteStops);
                if (i + 1 < n && s[i + 1] == '"') {
                    *d++ = u'"';
                    i += 2;
                    continue;
                }
                break;
            }
            if (i < n)
                ++i;  // the closing quote
        } else {
            // A NUL byte is no blank; the fast scan stops at it all the same.
            for (;;) {
                i = CopyAnsiUntil(s, i, n, d, [](unsigned char c) { return c == ',' || c <= 32; }, PlainStops);
                if (i < n && s[i] == 0) {
                    *d++ = 0;
                    ++i;
                    continue;
                }
                break;
            }
        }
        endCell(start);
        while (i < n && IsBlankByte(s[i]))
            ++i;
        if (i < n && s[i] == ',') {
            ++i;
            if (i == n && col < kRegisterCols)
                endCell(d);
            while (i < n && IsBlankByte(s[i]))
                ++i;
        }
    }
    for (; col < kRegisterCols; ++col)
        row.end[size_t(col)] = quint32(d - base);
    return d - base;
}

void TRegisterTable::Changed(int first, int last, int firstCol, int lastCol)
{
    if (FUpdating > 0) {
        if (FPendFirst < 0) {
            FPendFirst = first;
            FPendLast = last;
            FPendFirstCol = firstCol;
            FPendLastCol = lastCol;
        } else {
            FPendFirst = qMin(FPendFirst, first);
            FPendLast = qMax(FPendLast, last);
            FPendFirstCol = qMin(FPendFirstCol, firstCol);
            FPendLastCol = qMax(FPendLastCol, lastCol);
        }
        return;
    }
    Notify([&](TTableObserver *o) { o->RowsChanged(first, last, firstCol, lastCol); });
}

void TRegisterTable::BeginUpdate() { ++FUpdating; }

void TRegisterTable::EndUpdate()
{
    if (FUpdating > 0 && --FUpdating == 0) {
        if (FPendFirst >= 0) {
            const int first = qMin(FPendFirst, RowCount() - 1), last = qMin(FPendLast, RowCount() - 1);
            FPendFirst = -1;
            if (first <= last)
                Notify([&](TTableObserver *o) { o->RowsChanged(first, last, FPendFirstCol, FPendLastCol); });
        }
        // The current cell is reported once, where it ended up.
        if (FCurrentPending) {
            FCurrentPending = false;
            Notify([&](TTableObserver *o) { o->CurrentCellChanged(FRow, FCol); });
        }
    }
}

void TRegisterTable::SetRowCount(int count)
{
    if (count < 2)
        count = 2;  // the header and at least one entry row
    const int old = RowCount();
    if (count > old) {
        Notify([&](TTableObserver *o) { o->BeginInsertRows(old, count - 1); });
        FRows.resize(size_t(count));
        Notify([&](TTableObserver *o) { o->EndInsertRows(); });
    } else if (count < old) {
        Notify([&](TTableObserver *o) { o->BeginRemoveRows(count, old - 1); });
        FRows.resize(size_t(count));
        Notify([&](TTableObserver *o) { o->EndRemoveRows(); });
        if (FRow >= count)
            SetCurrent(count - 1, FCol);
    }
}

QString TRegisterTable::Cell(int col, int row) const { return CellView(col, row).toString(); }

TCellText TRegisterTable::CellView(int col, int row) const
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= kRegisterCols)
        return TCellText();
    return FRows[size_t(row)].cell(col);
}

void TRegisterTable::SetCell(int col, int row, const QString &text) { SetCellText(col, row, text); }

qsizetype TRegisterTable::RowTextSize(int row) const
{
    if (row < 0 || row >= RowCount())
        return 0;
    return FRows[size_t(row)].text.size();
}

TCellText TRegisterTable::RowText(int row) const
{
    if (row < 0 || row >= RowCount())
        return TCellText();
    return QStringView(FRows[size_t(row)].text);
}

void TRegisterTable::SetCellText(int col, int row, QStringView text)
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= kRegisterCols)
        return;
    TRow &r = FRows[size_t(row)];
    const quint32 b = col == 0 ? 0 : r.end[size_t(col - 1)];
    const quint32 e = r.end[size_t(col)];
    if (QStringView(r.text).mid(b, e - b) == text)
        return;
    // A loaded row's text lies in the blocks, which this table owns alone
    // unless it was copied: a change of the same length (most recalculated
    // balances) is written there instead of giving the row a string of its
    // own, so that recalculating a large register does not double its size.
    if (text.size() == qsizetype(e - b) && !r.text.data_ptr().isMutable() && !r.text.isEmpty()
        && BlocksOwnedAlone()) {
        auto *d = const_cast<QChar *>(r.text.constData());
        std::memcpy(d + b, text.data(), size_t(text.size()) * sizeof(QChar));
        Changed(row, row, col, col);
        return;
    }
    r.text.replace(qsizetype(b), qsizetype(e - b), text.data(), text.size());
    const qint64 delta = qint64(text.size()) - qint64(e - b);
    for (int c = col; c < kRegisterCols; ++c)
        r.end[size_t(c)] = quint32(qint64(r.end[size_t(c)]) + delta);
    Changed(row, row, col, col);
}

void TRegisterTable::AppendRowCommaText(int row, QString &out) const
{
    const TRow &r = FRows[size_t(row)];
    // Room for every cell quoted with every character doubled, and the commas.
    const qsizetype base = out.size();
    out.resize(base + 2 * r.text.size() + 3 * kRegisterCols);
    char16_t *const start = reinterpret_cast<char16_t *>(out.data()) + base;
    char16_t *d = start;
    for (int c = 0; c < kRegisterCols; ++c) {
        if (c > 0)
            *d++ = u',';
        d = WriteCommaField(d, r.cell(c));
    }
    out.truncate(base + (d - start));
}

namespace {

// Bits of the characters of a short row that make a cell quoted (blanks,
// '"', ','), and whether the row is plain ASCII without NUL.
constexpr qsizetype kMaskedRow = 128;
using TRowBits = unsigned __int128;
struct TRowMasks {
    TRowBits special = 0;
    TRowBits quotes = 0;   // the '"' alone
    bool ascii = true;

    static bool Any(TRowBits mask, quint32 b, quint32 e)
    {
        const quint32 n = e - b;
        if (n == 0)
            return false;
        const TRowBits bits = n >= 128 ? ~TRowBits(0) : (TRowBits(1) << n) - 1;
        return (mask >> b) & bits;
    }
};

void MaskRow(const char16_t *s, qsizetype n, TRowMasks &m)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i high = zero;
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const __m128i blank = _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(32)), zero);
        const __m128i quote = _mm_cmpeq_epi16(v, _mm_set1_epi16(u'"'));
        const __m128i mark = _mm_or_si128(quote, _mm_cmpeq_epi16(v, _mm_set1_epi16(u',')));
        const unsigned bits = unsigned(_mm_movemask_epi8(_mm_packs_epi16(_mm_or_si128(blank, mark), quote)));
        m.special |= TRowBits(bits & 0xFF) << i;
        m.quotes |= TRowBits(bits >> 8) << i;
        high = _mm_or_si128(high, _mm_or_si128(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))),
                                               _mm_cmpeq_epi16(v, zero)));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, zero)) != 0xFFFF)
        m.ascii = false;
#endif
    for (; i < n; ++i) {
        const char16_t c = s[i];
        if (c >= 0x80 || c == 0)
            m.ascii = false;
        if (c <= 32 || c == u'"' || c == u',')
            m.special |= TRowBits(1) << i;
        if (c == u'"')
            m.quotes |= TRowBits(1) << i;
    }
}

// Writes the ASCII characters s[0, n) as bytes at d; returns the end.
inline char *NarrowAscii(char *d, const char16_t *s, qsizetype n)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(d + i), _mm_packus_epi16(v, v));
    }
#endif
    for (; i < n; ++i)
        d[i] = char(s[i]);
    return d + n;
}

} // namespace

void TRegisterTable::AddRowLine(int row, TLineEncoder &out) const
{
    const TRow &r = FRows[size_t(row)];
    const char16_t *s = QStringView(r.text).utf16();
    const qsizetype n = r.text.size();
    if (n <= kMaskedRow) {
        // A short row: which cells need quotes and whether it is all ASCII
        // is known from one scan of the row before anything is written.
        TRowMasks m;
        MaskRow(s, n, m);
        if (m.ascii) {
            char *const start = out.RawSpace(2 * n + 3 * kRegisterCols + 2);
            char *d = start;
            quint32 b = 0;
            for (int c = 0; c < kRegisterCols; ++c) {
                if (c > 0)
                    *d++ = ',';
                const quint32 e = r.end[size_t(c)];
                if (!TRowMasks::Any(m.special, b, e)) {
                    d = NarrowAscii(d, s + b, e - b);
                } else if (!TRowMasks::Any(m.quotes, b, e)) {
                    *d++ = '"';
                    d = NarrowAscii(d, s + b, e - b);
                    *d++ = '"';
                } else {
                    *d++ = '"';
                    for (quint32 i = b; i < e; ++i) {
                        if (s[i] == u'"')
                            *d++ = '"';
                        *d++ = char(s[i]);
                    }
                    *d++ = '"';
                }
                b = e;
            }
            *d++ = '\r';
            *d++ = '\n';
            out.Commit(d - start);
            return;
        }
    }
    // Most rows are plain ASCII: write them in one pass, opening a cell's
    // quote only once a character that needs it turns up.
    char *const d = out.RawSpace(2 * r.text.size() + 3 * kRegisterCols + 2);
    qsizetype k = 0;
    quint32 i = 0;
    bool ascii = true;
    for (int c = 0; c < kRegisterCols && ascii; ++c) {
        if (c > 0)
            d[k++] = ',';
        const qsizetype cellStart = k;
        bool quoted = false;
        for (const quint32 e = r.end[size_t(c)]; i < e; ++i) {
            const char16_t ch = s[i];
            if (ch >= 0x80 || ch == 0) {
                ascii = false;
                break;
            }
            if (ch <= 32 || ch == u'"' || ch == u',') {
                if (!quoted) {
                    std::memmove(d + cellStart + 1, d + cellStart, size_t(k - cellStart));
                    d[cellStart] = '"';
                    ++k;
                    quoted = true;
                }
                if (ch == u'"')
                    d[k++] = '"';
            }
            d[k++] = char(ch);
        }
        if (quoted)
            d[k++] = '"';
    }
    if (ascii) {
        d[k++] = '\r';
        d[k++] = '\n';
        out.Commit(k);
        return;
    }
    for (int c = 0; c < kRegisterCols; ++c) {
        if (c > 0)
            out.AddAscii(',');
        AddCommaField(out, r.cell(c));
    }
    out.EndLine();
}

QString TRegisterTable::RowCommaText(int row) const
{
    if (row < 0 || row >= RowCount())
        return QString();
    QString out;
    out.reserve(FRows[size_t(row)].text.size() + 16);
    AppendRowCommaText(row, out);
    return out;
}

void TRegisterTable::SetRowCommaText(int row, QStringView line)
{
    if (row < 0 || row >= RowCount())
        return;
    FScratch.resize(ParseRoom(line));
    TRow &r = FRows[size_t(row)];
    const qsizetype size = ParseCells(line, r, reinterpret_cast<char16_t *>(FScratch.data()));
    r.text = size ? QString(FScratch.constData(), size) : QString();
    Changed(row, row, 0, kRegisterCols - 1);
}

QStringList TRegisterTable::RowCells(int row) const
{
    QStringList cells;
    for (int c = 0; c < kRegisterCols; ++c)
        cells.append(Cell(c, row));
    return cells;
}

void TRegisterTable::SetRowCells(int row, const QStringList &cells)
{
    if (row < 0 || row >= RowCount())
        return;
    FRows[size_t(row)] = MakeRow(cells);
    Changed(row, row, 0, kRegisterCols - 1);
}

void TRegisterTable::ClearRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    FRows[size_t(row)] = TRow();
    Changed(row, row, 0, kRegisterCols - 1);
}

void TRegisterTable::SwapRows(int a, int b)
{
    if (a < 0 || b < 0 || a >= RowCount() || b >= RowCount() || a == b)
        return;
    std::swap(FRows[size_t(a)], FRows[size_t(b)]);
    Changed(qMin(a, b), qMax(a, b), 0, kRegisterCols - 1);
}

void TRegisterTable::PermuteRows(const std::vector<int> &order)
{
    if (order.size() + 1 != FRows.size())
        return;
    std::vector<TRow> rows;
    rows.reserve(FRows.size());
    rows.push_back(std::move(FRows.front()));
    for (const int from : order)
        rows.push_back(std::move(FRows[size_t(from)]));
    FRows.swap(rows);
    Changed(1, RowCount() - 1, 0, kRegisterCols - 1);
}

void TRegisterTable::GatherText()
{
    qsizetype total = 0;
    for (size_t r = 1; r < FRows.size(); ++r)
        total += FRows[r].text.size();
    TRegisterTable gathered;   // only its blocks are used
    gathered.ReserveText(total);
    const size_t count = FRows.size();
    for (size_t r = 1; r < count; ++r) {
        // The text lies anywhere: ask for it a little ahead.
        if (r + 8 < count)
            __builtin_prefetch(FRows[r + 8].text.constData());
        QString &text = FRows[r].text;
        const qsizetype n = text.size();
        if (n == 0)
            continue;
        char16_t *p = gathered.BlockSpace(n);
        std::memcpy(p, text.constData(), size_t(n) * sizeof(char16_t));
        gathered.FBlockPos += n;
        gathered.FBlockLeft -= n;
        text = QString::fromRawData(reinterpret_cast<const QChar *>(p), n);
    }
    // The old blocks go; the rows now point into the gathered ones only.
    FBlocks = std::move(gathered.FBlocks);
    FBlockPos = std::exchange(gathered.FBlockPos, nullptr);
    FBlockLeft = std::exchange(gathered.FBlockLeft, 0);
    gathered.FBlocks.clear();
}

void TRegisterTable::RemoveRow(int row)
{
    if (row < 1 || row >= RowCount())
        return;
    if (RowCount() <= 2) {
        ClearRow(row);
        return;
    }
    Notify([&](TTableObserver *o) { o->BeginRemoveRows(row, row); });
    FRows.erase(FRows.begin() + row);
    Notify([&](TTableObserver *o) { o->EndRemoveRows(); });
    if (FRow >= RowCount())
        SetCurrent(RowCount() - 1, FCol);
}

void TRegisterTable::SetCurrent(int row, int col)
{
    row = qBound(0, row, RowCount() - 1);
    col = qBound(0, col, kRegisterCols - 1);
    if (row == FRow && col == FCol)
        return;
    FRow = row;
    FCol = col;
    if (FUpdating > 0)
        FCurrentPending = true;
    else
        Notify([&](TTableObserver *o) { o->CurrentCellChanged(row, col); });
}

void TRegisterTable::ResetEmpty()
{
    Notify([&](TTableObserver *o) { o->BeginResetTable(); });
    FRows.clear();
    FBlocks.clear();
    FBlockPos = nullptr;
    FBlockLeft = 0;
    FRows.push_back(MakeRow(HeaderTexts()));
    FRows.emplace_back();
    FRow = 1;
    FCol = 0;
    Notify([&](TTableObserver *o) { o->EndResetTable(); });
}

void TRegisterTable::NotifyReset()
{
    Notify([&](TTableObserver *o) { o->BeginResetTable(); });
    Notify([&](TTableObserver *o) { o->EndResetTable(); });
}

void TRegisterTable::Assign(TRegisterTable &&other)
{
    Notify([&](TTableObserver *o) { o->BeginResetTable(); });
    FRows = std::move(other.FRows);
    FBlocks = std::move(other.FBlocks);
    FBlockPos = std::exchange(other.FBlockPos, nullptr);
    FBlockLeft = std::exchange(other.FBlockLeft, 0);
    other.FBlocks.clear();
    if (FRows.empty())
        FRows.push_back(MakeRow(HeaderTexts()));
    if (FRows.size() < 2)
        FRows.emplace_back();
    FRow = qBound(0, other.FRow, RowCount() - 1);
    FCol = other.FCol;
    other.FRows.clear();
    other.FRows.push_back(MakeRow(HeaderTexts()));
    other.FRows.emplace_back();
    Notify([&](TTableObserver *o) { o->EndResetTable(); });
}

bool TRegisterTable::BlocksOwnedAlone() const
{
    // Copies share every block the table had, so the first one tells.
    return !FBlocks.empty() && FBlocks.front().use_count() == 1;
}

namespace {

// A block of text storage. Large ones are mapped directly and asked for
// large pages, so that filling them takes few page faults; pages never
// written take no memory.
std::shared_ptr<char16_t[]> NewBlock(qsizetype chars)
{
    const size_t bytes = size_t(chars) * sizeof(char16_t);
    if (bytes >= (size_t(8) << 20)) {
        void *p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
#ifdef MADV_HUGEPAGE
            ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
            return std::shared_ptr<char16_t[]>(static_cast<char16_t *>(p),
                                               [bytes](char16_t *q) { ::munmap(q, bytes); });
        }
    }
    return std::shared_ptr<char16_t[]>(new char16_t[size_t(chars)]);
}

} // namespace

char16_t *TRegisterTable::BlockSpace(qsizetype size)
{
    constexpr qsizetype kBlockChars = qsizetype(1) << 20;
    if (size > FBlockLeft) {
        const qsizetype chars = qMax(kBlockChars, size);
        std::shared_ptr<char16_t[]> block = NewBlock(chars);
        FBlockPos = block.get();
        FBlockLeft = chars;
        FBlocks.push_back(std::move(block));
    }
    return FBlockPos;
}

void TRegisterTable::ReserveText(qsizetype size)
{
    if (size > FBlockLeft)
        BlockSpace(size);
}

void TRegisterTable::AppendAnsiLineRow(QByteArrayView line)
{
    FRows.emplace_back();
    TRow &row = FRows.back();
    char16_t *p = BlockSpace(AnsiParseRoom(line.size()));
    const qsizetype size =
        ParseAnsiCells(reinterpret_cast<const unsigned char *>(line.data()), line.size(), row, p);
    if (size == 0)
        return;
    FBlockPos += size;
    FBlockLeft -= size;
    row.text = QString::fromRawData(reinterpret_cast<const QChar *>(p), size);
}

void TRegisterTable::AppendLineRow(QStringView line)
{
    FRows.emplace_back();
    TRow &row = FRows.back();
    // The cells are read straight into the blocks; the row's string only
    // points at them, and makes a copy of its own when the row is changed.
    char16_t *p = BlockSpace(ParseRoom(line));
    const qsizetype size = ParseCells(line, row, p);
    if (size == 0)
        return;
    FBlockPos += size;
    FBlockLeft -= size;
    row.text = QString::fromRawData(reinterpret_cast<const QChar *>(p), size);
}

void TRegisterTable::AddObserver(TTableObserver *observer)
{
    if (observer && std::find(FObservers.begin(), FObservers.end(), observer) == FObservers.end())
        FObservers.push_back(observer);
}

void TRegisterTable::RemoveObserver(TTableObserver *observer)
{
    FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), observer), FObservers.end());
}
