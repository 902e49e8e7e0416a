// SPDX-License-Identifier: GPL-3.0-or-later
#include "find/FoldedText.h"
#include "support/Simd.h"

namespace {

inline char16_t FoldAZ(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c; }

// Where the cells before cell cells end in the row's text.
qsizetype CellsEnd(const TRegisterTable &table, int row, int cells)
{
    qsizetype e = 0;
    for (int c = 0; c < cells; ++c)
        e += table.CellView(c, row).size();
    return e;
}

} // namespace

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

bool CellsHold(const TRegisterTable &table, int row, QStringView needle, QByteArrayView narrow, int cells)
{
    const TCellText text = cells >= kRegisterCols ? table.RowText(row)
                                                  : table.RowText(row).left(CellsEnd(table, row, cells));
    if (text.isLatin1() && narrow.isEmpty())
        return false;
    auto find = [&](qsizetype from) {
        return text.isLatin1() ? FindFolded(text.latin1(), narrow, from) : FindFolded(text.utf16(), needle, from);
    };
    for (qsizetype at = find(0); at >= 0; at = find(at + 1)) {
        qsizetype b = 0;
        for (int c = 0; c < cells; ++c) {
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
