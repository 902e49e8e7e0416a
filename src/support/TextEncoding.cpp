// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TextEncoding.h"
#include "support/Simd.h"

#include <algorithm>
#include <cstring>

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves
// undefined map to the C1 control of the same number, as Windows does, so
// that every byte reads and writes back unchanged.
const char16_t kAnsiHighChars[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

qsizetype CheckUtf8(const unsigned char *p, qsizetype n, bool &multi)
{
    qsizetype i = 0;
    while (i < n) {
        // Runs of ASCII, sixteen or eight bytes at a time.
        while (i + 16 <= n && !Simd::HighBits(Simd::LoadBytes16(p + i)))
            i += 16;
        while (i + 8 <= n) {
            quint64 w;
            std::memcpy(&w, p + i, 8);
            if (w & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        char32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return -1;
        }
        const qsizetype have = std::min<qsizetype>(len, n - i);
        for (int k = 1; k < have; ++k) {
            const unsigned char cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return -1;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (have < len)
            return i;  // the rest of the sequence comes with the next part
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return -1;
        multi = true;
        i += len;
    }
    return i;
}

bool LooksLikeUtf8(const unsigned char *p, qsizetype n)
{
    bool multi = false;
    return CheckUtf8(p, n, multi) == n && multi;
}

TTextLayout LayoutOf(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    TTextLayout l;
    l.end = n;
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        l.encoding = TTextEncoding::Utf8;
        l.begin = 3;
    } else if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        l.encoding = TTextEncoding::Utf16LE;
        l.begin = 2;
        return l;
    } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
        l.encoding = TTextEncoding::Utf16BE;
        l.begin = 2;
        return l;
    }
    if (const void *nul = std::memchr(p + l.begin, 0, size_t(n - l.begin)))
        l.end = static_cast<const unsigned char *>(nul) - p;
    if (l.encoding == TTextEncoding::Ansi && LooksLikeUtf8(p, l.end))
        l.encoding = TTextEncoding::Utf8;
    return l;
}

QString DecodeUtf16(const unsigned char *p, qsizetype n, bool bigEndian)
{
    const qsizetype units = n / 2;  // an odd last byte is no character
    QString text(units, Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < units; ++i)
        d[i] = bigEndian ? char16_t((p[2 * i] << 8) | p[2 * i + 1])
                         : char16_t(p[2 * i] | (p[2 * i + 1] << 8));
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

QString DecodeAnsi(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = AnsiToChar(p[i]);
    return out;
}

bool CanEncodeAnsi(QStringView s)
{
    for (QChar ch : s)
        if (AnsiByte(ch.unicode()) < 0)
            return false;
    return true;
}

QByteArray EncodeAnsi(QStringView s)
{
    QByteArray out(s.size(), Qt::Uninitialized);
    char *d = out.data();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const int b = AnsiByte(s[i].unicode());
        d[i] = char(b < 0 ? '?' : b);
    }
    return out;
}

TTextEncoding EncodingOf(const QByteArray &bytes) { return LayoutOf(bytes).encoding; }

QString DecodeText(const QByteArray &bytes, TTextEncoding *encoding)
{
    const TTextLayout l = LayoutOf(bytes);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    QString text;
    switch (l.encoding) {
    case TTextEncoding::Ansi:
        text = DecodeAnsi(QByteArrayView(bytes.constData() + l.begin, l.end - l.begin));
        break;
    case TTextEncoding::Utf8:
        text = QString::fromUtf8(bytes.constData() + l.begin, l.end - l.begin);
        break;
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE:
        text = DecodeUtf16(p + l.begin, l.end - l.begin, l.encoding == TTextEncoding::Utf16BE);
        break;
    }
    if (encoding)
        *encoding = l.encoding;
    return text;
}
