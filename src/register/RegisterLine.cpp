// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/RegisterLine.h"
#include "register/CommaText.h"
#include "support/Simd.h"
#include "support/LineEncoder.h"
#include "support/TextEncoding.h"

#include <cstring>

qsizetype TRegisterLine::ParseCells(QStringView line, quint32 *ends, char16_t *base, int *fields)
{
    // Every cell empty first; the fields fill the cells from column 0 on, an
    // empty field stored as a single space; fields beyond the eighth dropped.
    char16_t *d = base;
    int col = 0;
    int all = 0;
    ForEachDelimitedField(line, QLatin1Char(','), [&](QStringView f) {
        ++all;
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
        ends[col] = quint32(d - base);
        ++col;
    });
    if (fields)
        *fields = all;
    for (; col < kRegisterCols; ++col)
        ends[col] = quint32(d - base);
    return d - base;
}

namespace {

inline bool IsBlankByte(unsigned char c) { return c >= 1 && c <= 32; }

// Bits of the bytes that end an unquoted field: a comma or a blank (or NUL).
unsigned PlainStops(Simd::TBytes16 v) { return Simd::Bits(Simd::AtMost(v, 32) | Simd::Equal(v, ',')); }
unsigned QuoteStops(Simd::TBytes16 v) { return Simd::Bits(Simd::Equal(v, '"')); }

// Copies the bytes of s from i on as characters to d until a byte stop()
// accepts, and returns where it stopped: as UTF-16 (Windows-1252 decoded)
// or as the bytes themselves. Sixteen bytes at a time while there is no stop
// among them (and, for UTF-16, while they are ASCII): d must have room for
// 16 characters more than are kept.
template <typename Out, typename Stop>
inline qsizetype CopyAnsiUntil(const unsigned char *s, qsizetype i, qsizetype n, Out *&d, Stop stop,
                               unsigned (*mask16)(Simd::TBytes16))
{
    while (i + 16 <= n) {
        const Simd::TBytes16 v = Simd::LoadBytes16(s + i);
        const unsigned hit = mask16(v);
        if constexpr (sizeof(Out) == 2) {
            if (Simd::HighBits(v))  // a byte above 127: one at a time
                break;
            Simd::StoreWidened16(d, v);
        } else {
            Simd::StoreBytes16(d, v);
        }
        if (hit) {
            const int k = __builtin_ctz(hit);
            d += k;
            return i + k;
        }
        d += 16;
        i += 16;
    }
    for (; i < n && !stop(s[i]); ++i) {
        if constexpr (sizeof(Out) == 2)
            *d++ = AnsiToChar(s[i]);
        else
            *d++ = char(s[i]);
    }
    return i;
}


// The rules of ForEachDelimitedField and ParseCells, on the bytes: every
// byte that matters (blanks, quote, comma) is ASCII, and so the same
// character in Windows-1252.
template <typename Out>
qsizetype ParseAnsi(const unsigned char *s, qsizetype n, quint32 *ends, Out *base, int *fields)
{
    Out *d = base;
    int col = 0;
    qsizetype i = 0;
    auto endCell = [&](Out *start) {
        if (d == start)
            *d++ = Out(' ');
        ends[col++] = quint32(d - base);
    };
    // A control character other than a tab outside quotes is a blank that a
    // save drops.
    bool stray = false;
    auto skipBlanks = [&]() {
        while (i < n && IsBlankByte(s[i])) {
            stray |= s[i] < 32 && s[i] != '\t';
            ++i;
        }
    };
    skipBlanks();
    while (i < n && col < kRegisterCols) {
        Out *const start = d;
        if (s[i] == '"') {
            ++i;
            for (;;) {
                i = CopyAnsiUntil(s, i, n, d, [](unsigned char c) { return c == '"'; }, QuoteStops);
                if (i + 1 < n && s[i + 1] == '"') {
                    *d++ = Out('"');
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
        skipBlanks();
        if (i < n && s[i] == ',') {
            ++i;
            if (i == n && col < kRegisterCols)
                endCell(d);
            skipBlanks();
        }
    }
    if (fields)
        *fields = (i < n ? kRegisterCols + 1 : col) | (stray ? TRegisterLine::kStrayControl : 0);
    for (; col < kRegisterCols; ++col)
        ends[col] = quint32(d - base);
    return d - base;
}

// Whether the bytes hold one from 0x80 to 0x9F (a character that is not
// kept as its byte).
bool HasC1Byte(const unsigned char *s, qsizetype n)
{
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16)
        if (Simd::Bits(Simd::MaskedEqual(Simd::LoadBytes16(s + i), 0xE0, 0x80)))
            return true;
    for (; i < n; ++i)
        if ((s[i] & 0xE0) == 0x80)
            return true;
    return false;
}

} // namespace

qsizetype TRegisterLine::ParseAnsiCells(const unsigned char *s, qsizetype n, quint32 *ends, char16_t *base,
                                        int *fields)
{
    return ParseAnsi(s, n, ends, base, fields);
}

qsizetype TRegisterLine::ParseAnsiBytes(const unsigned char *s, qsizetype n, quint32 *ends, char *base,
                                        int *fields)
{
    return ParseAnsi(s, n, ends, base, fields);
}

namespace {

// Copies n bytes from s to d sixteen at a time; both have room for sixteen
// bytes more.
inline char *CopyBytes(char *d, const char *s, qsizetype n)
{
    for (qsizetype i = 0; i < n; i += 16)
        Simd::StoreBytes16(d + i, Simd::LoadBytes16(s + i));
    return d + n;
}

// Writes the ASCII characters s[0, n) as bytes at d, eight at a time; s has
// room for eight characters more and d for sixteen bytes.
inline char *CopyBytes(char *d, const char16_t *s, qsizetype n)
{
    for (qsizetype i = 0; i < n; i += 8)
        Simd::StoreNarrowed8(d + i, Simd::LoadChars8(s + i));
    return d + n;
}

// A plain row (ASCII, no NUL) whose quoted cells are known: every cell is
// written straight into the encoder's buffer.
template <typename Char>
void AddPlainRow(const Char *s, const quint32 *ends, quint8 quoted, quint8 quotes, qsizetype n, TLineEncoder &out)
{
    char *const start = out.RawSpace(2 * n + 3 * kRegisterCols + 2 + TRegisterTable::kReadSlack);
    char *d = start;
    quint32 b = 0;
    for (int c = 0; c < kRegisterCols; ++c) {
        if (c > 0)
            *d++ = ',';
        const quint32 e = ends[c];
        if (!(quoted & (1u << c))) {
            d = CopyBytes(d, s + b, e - b);
        } else if (!(quotes & (1u << c))) {
            *d++ = '"';
            d = CopyBytes(d, s + b, e - b);
            *d++ = '"';
        } else {
            *d++ = '"';
            for (quint32 i = b; i < e; ++i) {
                if (s[i] == '"')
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
}

} // namespace

void TRegisterLine::Write(const TRegisterTable &table, int row, TLineEncoder &out)
{
    const TRegisterTable::TRow &r = table.FRows[size_t(row)];
    if (r.Plain()) {
        quint32 ends[kRegisterCols];
        r.Ends(ends);
        if (r.Wide())
            AddPlainRow(reinterpret_cast<const char16_t *>(r.Data()), ends, r.QuotedCells(), r.QuoteCells(),
                        r.Size(), out);
        else
            AddPlainRow(r.Data(), ends, r.QuotedCells(), r.QuoteCells(), r.Size(), out);
        return;
    }
    for (int c = 0; c < kRegisterCols; ++c) {
        if (c > 0)
            out.AddAscii(',');
        AddCommaField(out, r.Cell(c));
    }
    out.EndLine();
}

int TRegisterLine::AppendAnsi(TRegisterTable &table, QByteArrayView line)
{
    using TRow = TRegisterTable::TRow;
    table.FRows.emplace_back();
    TRow &row = table.FRows.back();
    const auto *s = reinterpret_cast<const unsigned char *>(line.data());
    const qsizetype n = line.size();
    quint32 ends[kRegisterCols];
    int fields = 0;
    if (!HasC1Byte(s, n)) {
        // The cells are read straight into the blocks as their bytes.
        char *p = table.BlockSpace(AnsiRoom(n));
        const qsizetype size = ParseAnsiBytes(s, n, ends, p, &fields);
        if (size == 0)
            return fields;
        if (size > 0xFFFF) {
            row = TRow::Own(p, quint32(size), false, ends);
            return fields;
        }
        table.BlockUsed(size);
        row = TRow::InBlock(p, quint32(size), false, ends);
        return fields;
    }
    // A character from 0x80 to 0x9F is kept in UTF-16, and with it the row.
    std::vector<char16_t> &scratch = table.FScratch;
    scratch.resize(size_t(AnsiRoom(n)));
    const qsizetype size = ParseAnsiCells(s, n, ends, scratch.data(), &fields);
    table.StoreParsed(row, scratch.data(), size, ends);
    return fields;
}
