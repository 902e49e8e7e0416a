// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/RegisterTable.h"
#include "register/CommaText.h"
#include "register/RegisterLine.h"
#include "support/Simd.h"
#include "support/Threads.h"

#include <algorithm>
#include <cstring>
#include <new>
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

namespace {

// Whether a character is kept in one byte: U+0000 to U+00FF outside U+0080
// to U+009F, whose byte is also its Windows-1252 byte.
inline bool FitsByte(char16_t c) { return c < 0x80 || (c >= 0xA0 && c <= 0xFF); }

bool FitsBytes(const char16_t *s, qsizetype n)
{
    qsizetype i = 0;
    // U+0080 to U+009F, or a character above U+00FF.
    for (; i + 8 <= n; i += 8) {
        const Simd::TChars8 v = Simd::LoadChars8(s + i);
        if (Simd::Bits(Simd::MaskedEqual(v, 0xFFE0, 0x80) | ~Simd::MaskedEqual(v, 0xFF00, 0)))
            return false;
    }
    for (; i < n; ++i)
        if (!FitsByte(s[i]))
            return false;
    return true;
}

bool FitsBytes(QStringView s) { return FitsBytes(s.utf16(), s.size()); }

} // namespace

// --- Rows ---------------------------------------------------------------------

void TRegisterTable::TRow::Free()
{
    if (FFlags & kOwned)
        std::free((FFlags & kLong) ? FData - kLongHeader : FData);
    FData = nullptr;
    FSize = 0;
    FFlags = kPlain | kClassified;
    FQuoted = FQuotes = 0;
}

namespace {

// What a cell's text holds, as ScanCell finds it.
enum TCellScan : unsigned {
    kScanQuoted = 1,    // a character that makes it quoted: a blank or NUL, '"' or ','
    kScanQuote = 2,     // a '"'
    kScanNotPlain = 4,  // a character above 127, or NUL: the row is not plain
};

// The bytes that make a cell quoted: a blank (or NUL), '"' or ','.
LB_KERNEL Simd::TLanes QuotingBytes(Simd::TBytes16 v, Simd::TLanes quote)
{
    return (Simd::AtMost(v, 32) | quote) | Simd::Equal(v, ',');
}

// Sixteen bytes at a time: s is readable sixteen bytes past n.
unsigned ScanCell(const unsigned char *s, qsizetype n)
{
    unsigned found = 0;
    for (qsizetype i = 0; i < n; i += 16) {
        const Simd::TBytes16 v = Simd::LoadBytes16(s + i);
        const unsigned valid = n - i >= 16 ? 0xFFFFu : (1u << (n - i)) - 1;
        const Simd::TLanes quote = Simd::Equal(v, '"');
        const unsigned odd = Simd::HighBits(v) | Simd::Bits(Simd::Equal(v, 0));
        found |= ((Simd::Bits(QuotingBytes(v, quote)) & valid) ? kScanQuoted : 0u)
                 | ((Simd::Bits(quote) & valid) ? kScanQuote : 0u) | ((odd & valid) ? kScanNotPlain : 0u);
    }
    return found;
}

// The same over UTF-16, eight characters at a time: s is readable eight
// characters past n.
unsigned ScanCell(const char16_t *s, qsizetype n)
{
    unsigned found = 0;
    for (qsizetype i = 0; i < n; i += 8) {
        const Simd::TChars8 v = Simd::LoadChars8(s + i);
        const unsigned valid = n - i >= 8 ? 0xFFFFu : (1u << (2 * (n - i))) - 1;
        const Simd::TLanes quote = Simd::Equal(v, u'"');
        const Simd::TLanes special = (Simd::AtMost(v, 32) | quote) | Simd::Equal(v, u',');
        const Simd::TLanes odd = ~Simd::MaskedEqual(v, 0xFF80, 0) | Simd::Equal(v, 0);
        found |= ((Simd::Bits(special) & valid) ? kScanQuoted : 0u)
                 | ((Simd::Bits(quote) & valid) ? kScanQuote : 0u)
                 | ((Simd::Bits(odd) & valid) ? kScanNotPlain : 0u);
    }
    return found;
}

} // namespace

void TRegisterTable::TRow::Classify() const
{
    quint8 quoted = 0, quotes = 0;
    unsigned odd = 0;
    const quint32 n = End(kRegisterCols - 1);
    if (!Wide() && n <= 128) {
        // A short row of bytes in one scan, sixteen bytes at a time, with a
        // bit per byte of what ScanCell looks for; then the cells holding
        // a marked byte are found from the cells' ends.
        quint64 special[2] = {}, quote[2] = {}, high = 0;
        const auto *s = reinterpret_cast<const unsigned char *>(FData);
        for (quint32 i = 0; i < n; i += 16) {
            const Simd::TBytes16 v = Simd::LoadBytes16(s + i);
            const Simd::TLanes q = Simd::Equal(v, '"');
            const unsigned valid = n - i >= 16 ? 0xFFFFu : (1u << (n - i)) - 1;
            special[i >> 6] |= quint64(Simd::Bits(QuotingBytes(v, q)) & valid) << (i & 63);
            quote[i >> 6] |= quint64(Simd::Bits(q) & valid) << (i & 63);
            high |= (Simd::HighBits(v) | Simd::Bits(Simd::Equal(v, 0))) & valid;
        }
        static_assert(sizeof(FEnd) == 16, "the cells' ends are read as one block");
        const Simd::TChars8 ends = Simd::LoadChars8(FEnd.data());
        auto cellsOf = [&](const quint64 (&marks)[2]) {
            quint8 cells = 0;
            quint32 from = 0;   // the bytes before it lie in cells found already
            for (quint32 w = 0; w < 2; ++w) {
                quint64 m = marks[w];
                for (;;) {
                    if (from > 64 * w)
                        m &= from - 64 * w >= 64 ? 0 : ~quint64(0) << (from - 64 * w);
                    if (!m)
                        break;
                    const int at = int(64 * w) + __builtin_ctzll(m);
                    // The cell holding byte at: as many cells as end at or
                    // before it, the first ones as the ends only grow.
                    const unsigned before = Simd::Bits(Simd::Below(ends, qint16(at + 1)));
                    const int c = __builtin_ctz(~before) / 2;
                    cells |= quint8(1u << c);
                    from = FEnd[size_t(c)];
                }
            }
            return cells;
        };
        quoted = cellsOf(special);
        quotes = quote[0] | quote[1] ? cellsOf(quote) : 0;
        odd = high != 0;
    } else {
        quint32 b = 0;
        for (int c = 0; c < kRegisterCols; ++c) {
            const quint32 e = End(c);
            const unsigned found = Wide() ? ScanCell(reinterpret_cast<const char16_t *>(FData) + b, e - b)
                                          : ScanCell(reinterpret_cast<const unsigned char *>(FData) + b, e - b);
            quoted |= quint8((found & kScanQuoted ? 1u : 0u) << c);
            quotes |= quint8((found & kScanQuote ? 1u : 0u) << c);
            odd |= found & kScanNotPlain;
            b = e;
        }
    }
    FQuoted = quoted;
    FQuotes = quotes;
    FFlags = quint8((FFlags & ~kPlain) | (odd ? 0 : kPlain) | kClassified);
}

void TRegisterTable::TRow::ReclassifyCell(int col, quint8 wasFlags, quint8 wasQuoted, quint8 wasQuotes)
{
    const quint32 b = Begin(col), e = End(col);
    const unsigned found = !(wasFlags & kClassified) ? 0u   // the whole row is worked out later
                           : Wide() ? ScanCell(reinterpret_cast<const char16_t *>(FData) + b, e - b)
                                    : ScanCell(reinterpret_cast<const unsigned char *>(FData) + b, e - b);
    ReclassifyCellAs(col, found, wasFlags, wasQuoted, wasQuotes);
}

void TRegisterTable::TRow::ReclassifyCellAs(int col, unsigned found, quint8 wasFlags, quint8 wasQuoted,
                                            quint8 wasQuotes)
{
    if (!(wasFlags & kClassified)) {
        Reclassify();
        return;
    }
    const quint8 bit = quint8(1u << col);
    FQuoted = quint8((wasQuoted & ~bit) | ((found & kScanQuoted) ? bit : 0));
    FQuotes = quint8((wasQuotes & ~bit) | ((found & kScanQuote) ? bit : 0));
    const bool plain = (wasFlags & kPlain) && !(found & kScanNotPlain);
    FFlags = quint8((FFlags & ~kPlain) | (plain ? kPlain : 0) | kClassified);
}

void TRegisterTable::TRow::OverwriteCell(int col, TCellText text, int scan)
{
    const quint8 wasFlags = FFlags, wasQuoted = FQuoted, wasQuotes = FQuotes;
    const quint32 b = Begin(col);
    const qsizetype n = text.size();
    if (Wide() && !text.isLatin1()) {
        std::memcpy(FData + 2 * size_t(b), text.utf16().utf16(), 2 * size_t(n));
    } else if (Wide()) {
        auto *d = reinterpret_cast<char16_t *>(FData) + b;
        for (qsizetype k = 0; k < n; ++k)
            d[k] = text.at(k);
    } else if (text.isLatin1()) {
        std::memcpy(FData + b, text.latin1().data(), size_t(n));
    } else {
        for (qsizetype k = 0; k < n; ++k)
            FData[b + k] = char(text.at(k));
    }
    if (scan >= 0)
        ReclassifyCellAs(col, unsigned(scan), wasFlags, wasQuoted, wasQuotes);
    else
        ReclassifyCell(col, wasFlags, wasQuoted, wasQuotes);
}

TRegisterTable::TRow::TRow(const TRow &o)
{
    if (o.Owned()) {
        quint32 ends[kRegisterCols];
        for (int c = 0; c < kRegisterCols; ++c)
            ends[c] = o.End(c);
        *this = Own(o.FData, o.FSize, o.Wide(), ends);
    } else {
        FData = o.FData;
        FSize = o.FSize;
        FFlags = o.FFlags;
        FQuoted = o.FQuoted;
        FQuotes = o.FQuotes;
        FEnd = o.FEnd;
    }
}

TRegisterTable::TRow &TRegisterTable::TRow::operator=(const TRow &o)
{
    if (this != &o)
        *this = TRow(o);
    return *this;
}

TRegisterTable::TRow::TRow(TRow &&o) noexcept
    : FData(std::exchange(o.FData, nullptr)), FSize(std::exchange(o.FSize, 0)),
      FFlags(std::exchange(o.FFlags, quint8(kPlain | kClassified))), FQuoted(std::exchange(o.FQuoted, 0)), FEnd(o.FEnd),
      FQuotes(std::exchange(o.FQuotes, 0))
{
}

TRegisterTable::TRow &TRegisterTable::TRow::operator=(TRow &&o) noexcept
{
    if (this != &o) {
        Free();
        FData = std::exchange(o.FData, nullptr);
        FSize = std::exchange(o.FSize, 0);
        FFlags = std::exchange(o.FFlags, quint8(kPlain | kClassified));
        FQuoted = std::exchange(o.FQuoted, 0);
        FQuotes = std::exchange(o.FQuotes, 0);
        FEnd = o.FEnd;
    }
    return *this;
}

TRegisterTable::TRow TRegisterTable::TRow::Own(const void *chars, quint32 size, bool wide, const quint32 *ends)
{
    TRow r = Allocate(size, wide, ends);
    if (size > 0)
        std::memcpy(r.FData, chars, r.Bytes());
    return r;
}

TRegisterTable::TRow TRegisterTable::TRow::Allocate(quint32 size, bool wide, const quint32 *ends)
{
    TRow r;
    if (size == 0)
        return r;   // eight empty cells: nothing to keep
    const size_t bytes = size_t(size) * (wide ? 2 : 1);
    const bool isLong = size > 0xFFFF;
    const size_t header = isLong ? kLongHeader : 0;
    char *block = static_cast<char *>(std::malloc(header + bytes + kReadSlack));
    if (!block)
        throw std::bad_alloc();
    r.FData = block + header;
    r.FSize = size;
    r.FFlags = quint8(kOwned | (wide ? kWide : 0) | (isLong ? kLong : 0));
    if (isLong)
        std::memcpy(r.LongEnds(), ends, kLongHeader);
    else
        for (int c = 0; c < kRegisterCols; ++c)
            r.FEnd[size_t(c)] = quint16(ends[c]);
    return r;
}

TRegisterTable::TRow TRegisterTable::TRow::OwnText(const char16_t *chars, quint32 size, const quint32 *ends)
{
    if (!FitsBytes(chars, size))
        return Own(chars, size, true, ends);
    QVarLengthArray<char, 256> bytes(size);
    for (quint32 i = 0; i < size; ++i)
        bytes[i] = char(chars[i]);
    return Own(bytes.constData(), size, false, ends);
}

TRegisterTable::TRow TRegisterTable::TRow::InBlock(char *chars, quint32 size, bool wide, const quint32 *ends)
{
    TRow r;
    if (size == 0)
        return r;
    r.FData = chars;
    r.FSize = size;
    r.FFlags = wide ? kWide : 0;
    for (int c = 0; c < kRegisterCols; ++c)
        r.FEnd[size_t(c)] = quint16(ends[c]);
    return r;
}

TRegisterTable::TRow TRegisterTable::TRow::CopiedTo(char *chars) const
{
    TRow r;
    if (FSize == 0)
        return r;
    std::memcpy(chars, FData, Bytes());
    r.FData = chars;
    r.FSize = FSize;
    r.FFlags = quint8(FFlags & (kWide | kPlain | kClassified));
    r.FQuoted = FQuoted;
    r.FQuotes = FQuotes;
    r.FEnd = FEnd;
    return r;
}

TRegisterTable::TRow TRegisterTable::MakeRow(const QStringList &cells)
{
    std::vector<char16_t> text;
    quint32 ends[kRegisterCols];
    for (int c = 0; c < kRegisterCols; ++c) {
        if (c < cells.size()) {
            const QString &cell = cells.at(c);
            text.insert(text.end(), cell.utf16(), cell.utf16() + cell.size());
        }
        ends[c] = quint32(text.size());
    }
    return TRow::OwnText(text.data(), quint32(text.size()), ends);
}

void TRegisterTable::Changed(int first, int last, int firstCol, int lastCol)
{
    ++FChanges;
    if (!FMoving) {
        FEditFirstCol = qMin(FEditFirstCol, firstCol);
        FEditLastCol = qMax(FEditLastCol, lastCol);
    }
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
    NotifyRowsChanged(first, last, firstCol, lastCol);
}

void TRegisterTable::NotifyRowsChanged(int first, int last, int firstCol, int lastCol)
{
    Notify([&](TTableObserver *o) { o->RowsChanged(first, last, firstCol, lastCol); });
    FEditFirstCol = kRegisterCols;
    FEditLastCol = -1;
}

void TRegisterTable::BeginUpdate() { ++FUpdating; }

void TRegisterTable::NotifyPendingChanges()
{
    if (FPendFirst >= 0) {
        const int first = qMin(FPendFirst, RowCount() - 1), last = qMin(FPendLast, RowCount() - 1);
        FPendFirst = -1;
        if (first <= last)
            NotifyRowsChanged(first, last, FPendFirstCol, FPendLastCol);
    }
}

void TRegisterTable::EndUpdate()
{
    if (FUpdating > 0 && --FUpdating == 0) {
        NotifyPendingChanges();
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
    if (count != old)
        ++FChanges;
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
    return FRows[size_t(row)].Cell(col);
}

void TRegisterTable::SetCell(int col, int row, const QString &text) { SetCellText(col, row, text); }

qsizetype TRegisterTable::RowTextSize(int row) const
{
    if (row < 0 || row >= RowCount())
        return 0;
    return FRows[size_t(row)].Size();
}

TCellText TRegisterTable::RowText(int row) const
{
    if (row < 0 || row >= RowCount())
        return TCellText();
    return FRows[size_t(row)].Text();
}

void TRegisterTable::SetCellText(int col, int row, QStringView text)
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= kRegisterCols)
        return;
    TRow &r = FRows[size_t(row)];
    if (r.Cell(col) == text)
        return;
    const quint32 b = r.Begin(col), e = r.End(col), n = e - b;
    const bool fits = FitsBytes(text);
    // A change of the same length (most recalculated balances) is written
    // where the text lies: in the row's own buffer, or in the blocks of a
    // loaded row, which this table owns alone unless it was copied. So
    // recalculating a large register does not make it larger.
    if (qsizetype(n) == text.size() && n > 0 && (r.Wide() || fits) && (r.Owned() || BlocksOwnedAlone())) {
        r.OverwriteCell(col, TCellText(text));
        Changed(row, row, col, col);
        return;
    }
    const quint32 tn = quint32(text.size());
    const quint32 size = r.Size() - n + tn;
    quint32 ends[kRegisterCols];
    for (int c = 0; c < kRegisterCols; ++c)
        ends[c] = c < col ? r.End(c) : r.End(c) - n + tn;
    const TCellText before = r.Span(0, b), after = r.Span(e, r.Size() - e);
    const quint8 wasFlags = r.Flags(), wasQuoted = r.QuotedBits(), wasQuotes = r.QuoteBits();
    // The new text is written straight into the row's new buffer; the old
    // one goes when the row takes the new one.
    if (r.Wide() || !fits) {
        TRow fresh = TRow::Allocate(size, true, ends);
        auto *d = reinterpret_cast<char16_t *>(fresh.Data());
        for (const TCellText part : {before, TCellText(text), after}) {
            for (qsizetype k = 0; k < part.size(); ++k)
                *d++ = part.at(k);
        }
        r = std::move(fresh);
    } else {
        TRow fresh = TRow::Allocate(size, false, ends);
        char *d = fresh.Data();
        if (b > 0)
            std::memcpy(d, before.latin1().data(), size_t(b));
        d += b;
        const char16_t *t = text.utf16();
        for (quint32 k = 0; k < tn; ++k)
            *d++ = char(t[k]);
        if (!after.isEmpty())
            std::memcpy(d, after.latin1().data(), size_t(after.size()));
        r = std::move(fresh);
    }
    r.ReclassifyCell(col, wasFlags, wasQuoted, wasQuotes);
    Changed(row, row, col, col);
}

void TRegisterTable::AppendRowCommaText(int row, QString &out) const
{
    const TRow &r = FRows[size_t(row)];
    // Room for every cell quoted with every character doubled, and the commas.
    const qsizetype base = out.size();
    out.resize(base + 2 * qsizetype(r.Size()) + 3 * kRegisterCols);
    char16_t *const start = reinterpret_cast<char16_t *>(out.data()) + base;
    char16_t *d = start;
    for (int c = 0; c < kRegisterCols; ++c) {
        if (c > 0)
            *d++ = u',';
        d = WriteCommaField(d, r.Cell(c));
    }
    out.truncate(base + (d - start));
}

QString TRegisterTable::RowCommaText(int row) const
{
    if (row < 0 || row >= RowCount())
        return QString();
    QString out;
    out.reserve(FRows[size_t(row)].Size() + 16);
    AppendRowCommaText(row, out);
    return out;
}

void TRegisterTable::SetRowCommaText(int row, QStringView line)
{
    if (row < 0 || row >= RowCount())
        return;
    FScratch.resize(size_t(TRegisterLine::Room(line)));
    quint32 ends[kRegisterCols];
    const qsizetype size = TRegisterLine::ParseCells(line, ends, FScratch.data());
    FRows[size_t(row)] = TRow::OwnText(FScratch.data(), quint32(size), ends);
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

struct TRegisterTable::TPreparedRows::TData {
    const TRegisterTable *from = nullptr;
    quint64 changes = 0;   // the table's count of changes when they were built
    bool ordered = false;  // the rows in a new order (otherwise a column's new texts)
    // The rows in a new order are the table's own, copied as bytes: the text
    // they point to belongs to the table's rows (and, after the exchange,
    // to the rows that took their places), so they go without freeing it.
    bool borrowed = false;
    int col = 0;
    int first = -1, last = -1;   // the rows whose cell col takes a new text
    // The new rows and their blocks; after the exchange the old ones.
    std::vector<std::shared_ptr<char[]>> blocks;
    std::vector<TRow, TLargePageAlloc<TRow>> rows;
    std::vector<std::pair<int, QString>> later;   // texts set one cell at a time afterwards

    bool Follows(const TRegisterTable &table) const
    {
        return from == &table && changes == table.FChanges && rows.size() == table.FRows.size();
    }
    TData() = default;
    TData(const TData &) = delete;
    TData &operator=(const TData &) = delete;
    ~TData()
    {
        if (borrowed)
            for (TRow &row : rows)
                new (static_cast<void *>(&row)) TRow();   // emptied without freeing
    }
};

TRegisterTable::TPreparedRows::TPreparedRows() = default;
TRegisterTable::TPreparedRows::~TPreparedRows() = default;
TRegisterTable::TPreparedRows::TPreparedRows(TPreparedRows &&) noexcept = default;
TRegisterTable::TPreparedRows &TRegisterTable::TPreparedRows::operator=(TPreparedRows &&) noexcept = default;

void TRegisterTable::PermuteRows(const std::vector<int> &order, bool gather)
{
    PermuteRows(order, gather, nullptr);
}

TRegisterTable::TPreparedRows TRegisterTable::PrepareGather(const std::vector<int> &order) const
{
    if (order.size() + 1 != FRows.size())
        return {};
    return BuildRows(&order, 0, {});
}

TRegisterTable::TPreparedRows TRegisterTable::PrepareMove(const std::vector<int> &order) const
{
    if (order.size() + 1 != FRows.size())
        return {};
    // Each row's bytes copied once to its place, by a few threads at once
    // (the rows are read from all over the table, and the threads wait on
    // memory side by side); a row holds no pointer to itself.
    TPreparedRows prepared;
    prepared.F = std::make_unique<TPreparedRows::TData>();
    TPreparedRows::TData &data = *prepared.F;
    data.from = this;
    data.changes = FChanges;
    data.ordered = true;
    data.rows.resize(FRows.size());
    data.borrowed = true;
    auto copy = [&](size_t to, size_t from) {
        std::memcpy(static_cast<void *>(&data.rows[to]), static_cast<const void *>(&FRows[from]), sizeof(TRow));
    };
    copy(0, 0);
    constexpr int kPartRows = 65536;
    const int count = int(order.size());
    RunParts(0, count, RangeParts(count, kPartRows), [&](int, int from, int to) {
        for (int i = from; i < to; ++i) {
            if (i + 16 < to)
                __builtin_prefetch(&FRows[size_t(order[size_t(i + 16)])]);
            copy(size_t(i) + 1, size_t(order[size_t(i)]));
        }
    });
    return prepared;
}

void TRegisterTable::PermuteRows(const std::vector<int> &order, TPreparedRows &prepared)
{
    const bool gather = !prepared || !prepared.F->borrowed;
    PermuteRows(order, gather, &prepared);
}

void TRegisterTable::PermuteRows(const std::vector<int> &order, bool gather, TPreparedRows *prepared)
{
    if (order.size() + 1 != FRows.size())
        return;
    if (prepared && *prepared && prepared->F->Follows(*this) && prepared->F->ordered) {
        TakeRows(*prepared);
    } else if (gather) {
        RebuildRows(&order, 0, {});
    } else {
        TPreparedRows moved = PrepareMove(order);
        TakeRows(moved);
    }
    Notify([&](TTableObserver *o) { o->RowsPermuted(order); });
    FMoving = true;
    Changed(1, RowCount() - 1, 0, kRegisterCols - 1);
    FMoving = false;
}

void TRegisterTable::TColumnTexts::Add(int row, QLatin1StringView ascii)
{
    rows.push_back(row);
    text.insert(text.end(), ascii.begin(), ascii.end());
    ends.push_back(quint32(text.size()));
}

namespace {

// Walks the new texts of SetColumnTexts in rising rows.
class TColumnCursor {
public:
    using TParts = std::vector<TRegisterTable::TColumnTexts>;
    // Placed at the first text of a row at or after row.
    TColumnCursor(const TParts &parts, int row) : FParts(parts)
    {
        while (FPart < FParts.size() && (FParts[FPart].rows.empty() || FParts[FPart].rows.back() < row))
            ++FPart;
        if (FPart < FParts.size()) {
            const auto &rows = FParts[FPart].rows;
            FAt = size_t(std::lower_bound(rows.begin(), rows.end(), row) - rows.begin());
        }
    }
    // The row of the text at hand, or -1 past the last.
    int Row() const { return FPart < FParts.size() ? FParts[FPart].rows[FAt] : -1; }
    const char *Text() const { return FParts[FPart].text.data() + Begin(); }
    quint32 Size() const { return FParts[FPart].ends[FAt] - Begin(); }
    void Next()
    {
        if (++FAt < FParts[FPart].rows.size())
            return;
        FAt = 0;
        while (++FPart < FParts.size() && FParts[FPart].rows.empty()) {
        }
    }

private:
    quint32 Begin() const { return FAt == 0 ? 0 : FParts[FPart].ends[FAt - 1]; }
    const TParts &FParts;
    size_t FPart = 0, FAt = 0;
};

} // namespace

bool TRegisterTable::RebuildsForTexts(int col, const std::vector<TColumnTexts> &parts, int &first, int &last) const
{
    first = -1;
    last = -1;
    if (col < 0 || col >= kRegisterCols)
        return false;
    for (const TColumnTexts &p : parts) {
        if (p.rows.empty())
            continue;
        if (first < 0)
            first = p.rows.front();
        last = p.rows.back();
    }
    if (first < 1 || last >= RowCount()) {
        first = -1;
        return false;
    }
    // A text of the same length goes where the old one lies when this
    // table owns the room alone; other cells need room of their own. When
    // many do, every row is written afresh instead.
    const bool alone = BlocksOwnedAlone();
    size_t elsewhere = 0;
    for (const TColumnTexts &p : parts)
        for (size_t k = 0; k < p.rows.size(); ++k)
            if (!FitsInPlace(FRows[size_t(p.rows[k])], col, p.ends[k] - (k ? p.ends[k - 1] : 0), alone))
                ++elsewhere;
    return elsewhere >= FRows.size() / 8;
}

TRegisterTable::TPreparedRows TRegisterTable::PrepareColumnTexts(int col, const std::vector<TColumnTexts> &parts) const
{
    int first = -1, last = -1;
    if (!RebuildsForTexts(col, parts, first, last))
        return {};
    TPreparedRows built = BuildRows(nullptr, col, parts);
    built.F->first = first;
    built.F->last = last;
    return built;
}

void TRegisterTable::SetColumnTexts(int col, const std::vector<TColumnTexts> &parts)
{
    TPreparedRows none;
    SetColumnTexts(col, parts, none);
}

void TRegisterTable::SetColumnTexts(int col, const std::vector<TColumnTexts> &parts, TPreparedRows &prepared)
{
    if (prepared && prepared.F->Follows(*this) && !prepared.F->ordered && prepared.F->col == col) {
        const int first = prepared.F->first, last = prepared.F->last;
        TakeRows(prepared);
        Changed(first, last, col, col);
        return;
    }
    int first = -1, last = -1;
    if (RebuildsForTexts(col, parts, first, last)) {
        RebuildRows(nullptr, col, parts);
        Changed(first, last, col, col);
        return;
    }
    if (first < 0)
        return;

    // Each part's cells that fit are written where they lie, the parts
    // shared out to a few threads (the rows are not shared); the others one
    // by one.
    TColumnWriter writer(*this, col);
    std::vector<std::vector<size_t>> later(parts.size());
    auto writeParts = [&](int, int from, int to) {
        for (int i = from; i < to; ++i) {
            const TColumnTexts &p = parts[size_t(i)];
            std::vector<size_t> rest;
            for (size_t k = 0; k < p.rows.size(); ++k) {
                const quint32 b = k ? p.ends[k - 1] : 0;
                const QLatin1StringView text(p.text.data() + b, qsizetype(p.ends[k] - b));
                if (!(p.amounts ? writer.WriteAmount(p.rows[k], text) : writer.Write(p.rows[k], text)))
                    rest.push_back(k);
            }
            later[size_t(i)] = std::move(rest);
        }
    };
    // The view hears of the cells written in place even when a part fails.
    try {
        RunParts(0, int(parts.size()), RangeParts(int(parts.size()), 1), writeParts);
    } catch (...) {
        writer.Done(first, last);
        throw;
    }
    writer.Done(first, last);
    for (size_t i = 0; i < parts.size(); ++i) {
        const TColumnTexts &p = parts[i];
        for (const size_t k : later[i]) {
            const quint32 b = k ? p.ends[k - 1] : 0;
            SetCellText(col, p.rows[k], QString::fromLatin1(p.text.data() + b, qsizetype(p.ends[k] - b)));
        }
    }
}

TRegisterTable::TColumnWriter::TColumnWriter(TRegisterTable &table, int col)
    : FTable(table), FRows(table.FRows.data()), FCol(col), FAlone(table.BlocksOwnedAlone())
{
}

bool TRegisterTable::TColumnWriter::Write(int row, QLatin1StringView ascii) const
{
    TRow &r = FRows[size_t(row)];
    if (!FitsInPlace(r, FCol, quint32(ascii.size()), FAlone))
        return false;
    r.OverwriteCell(FCol, TCellText(ascii));
    return true;
}

bool TRegisterTable::TColumnWriter::WriteAmount(int row, QLatin1StringView amount) const
{
    TRow &r = FRows[size_t(row)];
    if (!FitsInPlace(r, FCol, quint32(amount.size()), FAlone))
        return false;
    // Digits, ".", "-" and ",": quoted only for a comma, which the text of
    // an amount holds exactly when it takes 8 characters or more besides
    // the sign ("1,000.00"; "999.99" takes 6, and none takes 7).
    const qsizetype figure = amount.size() - (amount.startsWith(u'-') ? 1 : 0);
    r.OverwriteCell(FCol, TCellText(amount), figure >= 8 ? int(kScanQuoted) : 0);
    return true;
}

void TRegisterTable::TColumnWriter::Done(int first, int last)
{
    if (first <= last)
        FTable.Changed(first, last, FCol, FCol);
}

void TRegisterTable::RebuildRows(const std::vector<int> *order, int col, const std::vector<TColumnTexts> &texts)
{
    TPreparedRows built = BuildRows(order, col, texts);
    TakeRows(built);
}

TRegisterTable::TPreparedRows TRegisterTable::BuildRows(const std::vector<int> *order, int col,
                                                        const std::vector<TColumnTexts> &texts) const
{
    // A range of rows to each thread, written into blocks of that thread's
    // own; the rows are copied, and nothing of the table is written (other
    // threads may read it meanwhile), so that it is as it was when a part
    // fails. A long row is copied as it is, and takes its new text (as does
    // a row that grows too long) one cell at a time afterwards.
    constexpr int kPartRows = 65536;
    const int rows = RowCount();
    const int parts = RangeParts(rows - 1, kPartRows);
    TPreparedRows prepared;
    prepared.F = std::make_unique<TPreparedRows::TData>();
    TPreparedRows::TData &data = *prepared.F;
    data.from = this;
    data.changes = FChanges;
    data.ordered = order != nullptr;
    data.col = col;
    std::vector<TRow, TLargePageAlloc<TRow>> &built = data.rows;
    built.resize(FRows.size());
    built.front() = FRows.front();
    std::vector<std::unique_ptr<TRegisterTable>> room;   // only their blocks are used
    for (int i = 0; i < parts; ++i)
        room.push_back(std::make_unique<TRegisterTable>());
    std::vector<std::vector<std::pair<int, QString>>> later(static_cast<size_t>(parts));
    qsizetype newText = 0;
    for (const TColumnTexts &t : texts)
        newText += qsizetype(t.text.size());
    auto source = [&](int r) -> const TRow & { return FRows[order ? size_t((*order)[size_t(r - 1)]) : size_t(r)]; };
    RunParts(1, rows, parts, [&](int part, int from, int to) {
        TRegisterTable &blocks = *room[size_t(part)];
        // Room for about what the rows of the range take, asked for at once
        // so that it fills with few page faults (more comes when needed):
        // the rows that go there, a little more, and the new texts.
        qsizetype need = 0;
        for (int r = from; r < to; ++r)
            need += qsizetype(source(r).Bytes()) + 1;
        need += newText * (to - from) / rows * 2;
        blocks.ReserveText(need + need / 16);
        TColumnCursor at(texts, from);
        std::vector<std::pair<int, QString>> after;
        quint32 ends[kRegisterCols];
        for (int r = from; r < to; ++r) {
            // The rows and their text lie anywhere: ask for them a little ahead.
            if (order && r + 16 < to)
                __builtin_prefetch(&source(r + 16));
            if (r + 8 < to)
                __builtin_prefetch(source(r + 8).Data());
            const TRow &row = source(r);
            // The copy is classified here, on the thread that alone holds
            // it, so that later readers (a save on other threads) only read
            // it; the row it is copied from is only read.
            TRow &out = built[size_t(r)];
            const bool changed = at.Row() == r;
            const char *text = changed ? at.Text() : nullptr;
            const quint32 size = changed ? at.Size() : 0;
            if (changed)
                at.Next();
            const quint32 b = row.Begin(col), e = row.End(col);
            const quint32 total = changed ? row.Size() - (e - b) + size : row.Size();
            if (row.Long() || total > 0xFFFF) {
                if (row.Long()) {
                    out = row;
                    out.Classified();
                } else {
                    char *p = blocks.BlockSpace(qsizetype(row.Bytes()));
                    blocks.BlockUsed(qsizetype(row.Bytes()));
                    out = row.CopiedTo(p);
                    out.Classified();
                }
                if (changed)
                    after.emplace_back(r, QString::fromLatin1(text, qsizetype(size)));
                continue;
            }
            if (!changed) {
                if (row.Size() == 0)
                    continue;
                char *p = blocks.BlockSpace(qsizetype(row.Bytes()));
                blocks.BlockUsed(qsizetype(row.Bytes()));
                out = row.CopiedTo(p);
                out.Classified();
                continue;
            }
            if (total == 0)
                continue;   // eight empty cells
            for (int c = 0; c < kRegisterCols; ++c)
                ends[c] = c < col ? row.End(c) : row.End(c) - (e - b) + size;
            const bool wide = row.Wide();
            const size_t unit = wide ? 2 : 1;
            char *p = blocks.BlockSpace(qsizetype(total * unit));
            blocks.BlockUsed(qsizetype(total * unit));
            // (An empty row, or an empty text, has no characters to copy.)
            if (b > 0)
                std::memcpy(p, row.Data(), b * unit);
            if (wide) {
                auto *d = reinterpret_cast<char16_t *>(p) + b;
                for (quint32 k = 0; k < size; ++k)
                    d[k] = char16_t(uchar(text[k]));
            } else if (size > 0) {
                std::memcpy(p + b, text, size);
            }
            if (row.Size() > e)
                std::memcpy(p + (b + size) * unit, row.Data() + e * unit, (row.Size() - e) * unit);
            out = TRow::InBlock(p, total, wide, ends);
            out.ReclassifyCell(col, row.Flags(), row.QuotedBits(), row.QuoteBits());
            out.Classified();
        }
        later[size_t(part)] = std::move(after);
        // The room asked for beyond what the rows took is never written:
        // its pages go back (large pages fault in whole, so the reserve
        // would stay resident otherwise).
        TrimRoom(blocks.FBlockPos, blocks.FBlockLeft);
    });
    for (const std::unique_ptr<TRegisterTable> &t : room)
        for (std::shared_ptr<char[]> &block : t->FBlocks)
            data.blocks.push_back(std::move(block));
    for (auto &part : later)
        for (auto &item : part)
            data.later.push_back(std::move(item));
    return prepared;
}

void TRegisterTable::TakeRows(TPreparedRows &built)
{
    // The old rows, and the blocks they point into, go with built: no row
    // of the table points into the old blocks any more. Rows that only
    // moved keep their text where it lies.
    TPreparedRows::TData &data = *built.F;
    FRows.swap(data.rows);
    if (!data.borrowed) {
        FBlocks.swap(data.blocks);
        FBlockPos = nullptr;
        FBlockLeft = 0;
    }
    data.from = nullptr;   // taken: never again
    ++FChanges;
    const std::vector<std::pair<int, QString>> later = std::move(data.later);
    for (const auto &[r, text] : later)
        SetCellText(data.col, r, text);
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
    ++FChanges;
    {
        // The rows below move up as bytes (a row holds no pointer to
        // itself), in parts on a few threads: the last row of each part but
        // the last is taken aside first, as the next part writes over its
        // place. The last place, whose bytes now stand a place higher, is
        // emptied without freeing what they point to, and dropped.
        const TRow gone = std::move(FRows[size_t(row)]);
        char *const at = reinterpret_cast<char *>(FRows.data() + row);
        const int moved = RowCount() - row - 1;
        const int parts = RangeParts(moved, 1 << 18);
        auto partFrom = [&](int p) { return size_t((long long)moved * p / parts); };
        std::vector<std::array<char, sizeof(TRow)>> aside(static_cast<size_t>(parts));
        for (int p = 0; p + 1 < parts; ++p)
            std::memcpy(aside[size_t(p)].data(), at + partFrom(p + 1) * sizeof(TRow), sizeof(TRow));
        RunParts(0, parts, parts, [&](int, int from, int to) {
            for (int p = from; p < to; ++p) {
                const size_t b = partFrom(p), e = partFrom(p + 1), last = p + 1 < parts ? 1 : 0;
                std::memmove(at + b * sizeof(TRow), at + (b + 1) * sizeof(TRow), (e - b - last) * sizeof(TRow));
                if (last)
                    std::memcpy(at + (e - 1) * sizeof(TRow), aside[size_t(p)].data(), sizeof(TRow));
            }
        });
        new (static_cast<void *>(&FRows.back())) TRow();
        FRows.pop_back();
    }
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
    ++FChanges;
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
    FResetKeepsRows = true;
    Notify([&](TTableObserver *o) { o->BeginResetTable(); });
    Notify([&](TTableObserver *o) { o->EndResetTable(); });
    FResetKeepsRows = false;
}

void TRegisterTable::Assign(TRegisterTable &&other)
{
    Notify([&](TTableObserver *o) { o->BeginResetTable(); });
    ++FChanges;
    ++other.FChanges;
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

char *TRegisterTable::BlockSpace(qsizetype size)
{
    if (FCopy.copied) {   // the free room is the other table's
        FCopy.copied = false;
        FBlockPos = nullptr;
        FBlockLeft = 0;
    }
    if (size + kReadSlack > FBlockLeft) {
        const qsizetype bytes = qMax(FBlockBytes, size + kReadSlack);
        std::shared_ptr<char[]> block = LargeBlock(size_t(bytes), FLargePages);
        FBlockPos = block.get();
        FBlockLeft = bytes;
        FBlocks.push_back(std::move(block));
    }
    return FBlockPos;
}

void TRegisterTable::ReserveText(qsizetype size)
{
    if (size + kReadSlack > FBlockLeft)
        BlockSpace(size);
}

void TRegisterTable::StoreParsed(TRow &row, const char16_t *chars, qsizetype size, const quint32 *ends)
{
    if (size == 0)
        return;
    if (size > 0xFFFF) {
        row = TRow::OwnText(chars, quint32(size), ends);
        return;
    }
    if (FitsBytes(chars, size)) {
        char *p = BlockSpace(size);
        for (qsizetype i = 0; i < size; ++i)
            p[i] = char(chars[i]);
        BlockUsed(size);
        row = TRow::InBlock(p, quint32(size), false, ends);
    } else {
        char *p = BlockSpace(2 * size);
        std::memcpy(p, chars, 2 * size_t(size));
        BlockUsed(2 * size);
        row = TRow::InBlock(p, quint32(size), true, ends);
    }
}

void TRegisterTable::TrimRoom(char *pos, qsizetype &left)
{
    if (!pos || left <= kReadSlack)
        return;
    // The rest is never written again.
    left = kReadSlack + qsizetype(GiveBackPages(pos + kReadSlack, size_t(left - kReadSlack)));
}

void TRegisterTable::AdoptRows(TRegisterTable &part)
{
    FRows.insert(FRows.end(), std::make_move_iterator(part.FRows.begin() + 2),
                 std::make_move_iterator(part.FRows.end()));
    FBlocks.insert(FBlocks.end(), part.FBlocks.begin(), part.FBlocks.end());
    part.FRows.clear();
    part.FBlocks.clear();
}

int TRegisterTable::AppendLineRow(QStringView line)
{
    FRows.emplace_back();
    FScratch.resize(size_t(TRegisterLine::Room(line)));
    quint32 ends[kRegisterCols];
    int fields = 0;
    const qsizetype size = TRegisterLine::ParseCells(line, ends, FScratch.data(), &fields);
    StoreParsed(FRows.back(), FScratch.data(), size, ends);
    return fields;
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
