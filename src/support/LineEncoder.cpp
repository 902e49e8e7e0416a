// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LineEncoder.h"
#include "support/Simd.h"
#include "support/TextEncoding.h"
#include "support/Threads.h"

#include <QSysInfo>

#include <algorithm>
#include <cstring>

namespace {

// The word-at-a-time copy of ASCII reads four characters as one integer,
// so it is used only where the first character sits in the low bits.
constexpr bool kLittleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;

// Eight bytes, none of them NUL or above 127.
bool AsciiWord(quint64 w)
{
    return !(w & 0x8080808080808080ULL) && !((w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL);
}

// Windows-1252 bytes as UTF-8 into d (room for three bytes each): the
// number of bytes written.
qsizetype AnsiToUtf8(const unsigned char *s, qsizetype n, unsigned char *d)
{
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = AnsiToChar(s[i]);
        if (c < 0x80) {
            d[k++] = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            d[k++] = static_cast<unsigned char>(0xC0 | (c >> 6));
            d[k++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            d[k++] = static_cast<unsigned char>(0xE0 | (c >> 12));
            d[k++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            d[k++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    return k;
}

const unsigned char kUtf8Mark[3] = {0xEF, 0xBB, 0xBF};

// Windows-1252 bytes that begin like a byte-order mark.
bool MarkLike(const unsigned char *p, qsizetype n)
{
    return n >= 2
           && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF)
               || (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF));
}

} // namespace

TLineEncoder::TLineEncoder(qsizetype expectedBytes)
{
    if (expectedBytes > 0) {
        FOut.resize(expectedBytes);
        FData = FOut.data();
        FCap = FOut.size();
    }
}

void TLineEncoder::Grow(qsizetype more)
{
    FOut.resize(std::max({FLen + more, FCap * 2, qsizetype(4096)}));
    FData = FOut.data();
    FCap = FOut.size();
}

void TLineEncoder::AddText(QStringView text)
{
    if (FUtf8) {
        AddUtf8(text);
        return;
    }
    const qsizetype n = text.size();
    Ensure(n);
    char *d = FData + FLen;
    const char16_t *s = text.utf16();
    qsizetype k = 0;
    qsizetype i = 0;
    // Eight characters at a time while they are ASCII and not NUL.
    for (; i + 8 <= n; i += 8) {
        const Simd::TChars8 v = Simd::LoadChars8(s + i);
        if (Simd::Bits(Simd::MaskedEqual(v, 0xFF80, 0)) != 0xFFFF || Simd::Bits(Simd::Equal(v, 0)) != 0)
            break;
        Simd::StoreNarrowed8(d + k, v);
        k += 8;
    }
    // Four characters at a time while they are ASCII and not NUL.
    for (; kLittleEndian && i + 4 <= n; i += 4) {
        quint64 w;
        std::memcpy(&w, s + i, 8);
        if ((w & 0xFF80FF80FF80FF80ULL) ||
            ((w - 0x0001000100010001ULL) & ~w & 0x8000800080008000ULL))
            break;
        d[k] = char(w);
        d[k + 1] = char(w >> 16);
        d[k + 2] = char(w >> 32);
        d[k + 3] = char(w >> 48);
        k += 4;
    }
    for (; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            if (c != 0)
                d[k++] = char(c);
            continue;
        }
        const int b = AnsiByte(c);
        if (b >= 0 && FFirstHigh < 0)
            FFirstHigh = FLen + k;
        if (b < 0) {
            // From here on the file is UTF-8; what is written so far, this
            // text's first part included, is converted.
            FLen += k;
            SwitchToUtf8();
            AddUtf8(text.mid(i));
            return;
        }
        d[k++] = char(b);
    }
    FLen += k;
}

void TLineEncoder::AddLatin1(QLatin1StringView text)
{
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype n = text.size();
    if (FUtf8) {
        Ensure(2 * n);
        auto *d = reinterpret_cast<unsigned char *>(FData) + FLen;
        qsizetype k = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const unsigned char c = s[i];
            if (c == 0)
                continue;
            if (c < 0x80) {
                d[k++] = c;
            } else {
                d[k++] = static_cast<unsigned char>(0xC0 | (c >> 6));
                d[k++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            }
        }
        FLen += k;
        return;
    }
    Ensure(n);
    char *d = FData + FLen;
    qsizetype k = 0;
    qsizetype i = 0;
    // Eight bytes at a time while they are ASCII and not NUL.
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, s + i, 8);
        if (!AsciiWord(w))
            break;
        std::memcpy(d + k, &w, 8);
        k += 8;
    }
    for (; i < n; ++i) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            if (c != 0)
                d[k++] = char(c);
            continue;
        }
        if (c < 0xA0) {
            // Not its own byte in Windows-1252: the general way.
            FLen += k;
            const char16_t wide = c;
            AddText(QStringView(&wide, 1));
            AddLatin1(text.sliced(i + 1));
            return;
        }
        if (FFirstHigh < 0)
            FFirstHigh = FLen + k;
        d[k++] = char(c);
    }
    FLen += k;
}

void TLineEncoder::SwitchToUtf8()
{
    // Every Windows-1252 byte becomes at most three UTF-8 bytes.
    QByteArray utf8(3 + FLen * 3 + 4096, Qt::Uninitialized);
    auto *d = reinterpret_cast<unsigned char *>(utf8.data());
    std::memcpy(d, kUtf8Mark, 3);
    const qsizetype k = 3 + AnsiToUtf8(reinterpret_cast<const unsigned char *>(FData), FLen, d + 3);
    FOut = std::move(utf8);
    FData = FOut.data();
    FCap = FOut.size();
    FLen = k;
    FUtf8 = true;
}

void TLineEncoder::AddUtf8(QStringView text)
{
    // At most three bytes per UTF-16 unit (a surrogate pair gives four for two).
    const qsizetype n = text.size();
    Ensure(n * 3);
    auto *d = reinterpret_cast<unsigned char *>(FData) + FLen;
    const char16_t *s = text.utf16();
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = s[i];
        if (c == 0)
            continue;
        if (c < 0x80) {
            d[k++] = static_cast<unsigned char>(c);
            continue;
        }
        if (c < 0x800) {
            d[k++] = static_cast<unsigned char>(0xC0 | (c >> 6));
            d[k++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
            ++i;
            d[k++] = static_cast<unsigned char>(0xF0 | (c >> 18));
            d[k++] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            d[k++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            d[k++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;  // a lone surrogate has no UTF-8 form
        d[k++] = static_cast<unsigned char>(0xE0 | (c >> 12));
        d[k++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        d[k++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    FLen += k;
}

bool TLineEncoder::AnsiWouldMisread() const
{
    if (FFirstHigh < 0)
        return false;  // plain ASCII reads the same by every rule
    const auto *p = reinterpret_cast<const unsigned char *>(FData);
    if (FFirstHigh == 0 && MarkLike(p, FLen))
        return true;
    // The bytes before the first one above 127 are ASCII, valid in UTF-8.
    return LooksLikeUtf8(p + FFirstHigh, FLen - FFirstHigh);
}

void TLineEncoder::FixEncoding(bool utf8)
{
    FFixed = true;
    if (utf8 && !FUtf8)
        SwitchToUtf8();   // nothing added yet: only the mark
}

QByteArray TLineEncoder::Take()
{
    if (!FUtf8 && !FFixed && AnsiWouldMisread())
        SwitchToUtf8();
    return TakeBytes();
}

QByteArray TLineEncoder::TakeBytes()
{
    FOut.resize(FLen);
    QByteArray out = std::move(FOut);
    FOut = QByteArray();
    FData = nullptr;
    FCap = 0;
    FLen = 0;
    FUtf8 = false;
    FFirstHigh = -1;
    FFixed = false;
    return out;
}

TLineEncoderParts::TLineEncoderParts(int count) : FParts(size_t(std::max(1, count))) {}

bool TLineEncoderParts::AnsiWouldMisread() const
{
    // The first byte above 127 of the whole file: before it every byte is
    // ASCII, which reads the same by every rule.
    size_t first = 0;
    qsizetype before = 0;
    while (first < FParts.size() && FParts[first].FFirstHigh < 0)
        before += FParts[first++].FLen;
    if (first == FParts.size())
        return false;
    if (before + FParts[first].FFirstHigh == 0) {
        // The file begins with that byte: its first three bytes, across parts.
        unsigned char start[3];
        qsizetype k = 0;
        for (size_t i = first; i < FParts.size() && k < 3; ++i)
            for (qsizetype j = 0; j < FParts[i].FLen && k < 3; ++j)
                start[k++] = static_cast<unsigned char>(FParts[i].FData[j]);
        if (MarkLike(start, k))
            return true;
    }
    // Valid UTF-8 with a multi-byte sequence from there on. Where every part
    // ends with an ASCII byte (a line break) no sequence runs from one part
    // into the next, and each part is checked on its own.
    bool apart = true;
    for (size_t i = first; i + 1 < FParts.size(); ++i) {
        const TLineEncoder &e = FParts[i];
        if (e.FLen > 0 && static_cast<unsigned char>(e.FData[e.FLen - 1]) >= 0x80)
            apart = false;
    }
    if (!apart) {
        QByteArray joined;
        for (size_t i = first; i < FParts.size(); ++i)
            joined.append(FParts[i].FData + (i == first ? FParts[i].FFirstHigh : 0),
                          FParts[i].FLen - (i == first ? FParts[i].FFirstHigh : 0));
        return LooksLikeUtf8(reinterpret_cast<const unsigned char *>(joined.constData()), joined.size());
    }
    const int count = int(FParts.size() - first);
    std::vector<char> valid(size_t(count), 1), multi(size_t(count), 0);
    RunParts(0, count, std::clamp(count, 1, WorkerThreads()), [&](int, int from, int to) {
        for (int i = from; i < to; ++i) {
            const TLineEncoder &e = FParts[first + size_t(i)];
            if (e.FFirstHigh < 0)
                continue;
            bool m = false;
            const qsizetype n = e.FLen - e.FFirstHigh;
            valid[size_t(i)] =
                CheckUtf8(reinterpret_cast<const unsigned char *>(e.FData) + e.FFirstHigh, n, m) == n;
            multi[size_t(i)] = m;
        }
    });
    return std::find(valid.begin(), valid.end(), 0) == valid.end()
           && std::find(multi.begin(), multi.end(), 1) != multi.end();
}

void TLineEncoderParts::Finish()
{
    const int count = Count();
    // The parts that turned to UTF-8 on their own begin with the mark.
    std::vector<char> marked(size_t(count), 0);
    bool utf8 = false;
    for (int i = 0; i < count; ++i) {
        marked[size_t(i)] = FParts[size_t(i)].FUtf8;
        utf8 = utf8 || marked[size_t(i)];
    }
    utf8 = utf8 || AnsiWouldMisread();
    FBytes.assign(size_t(count), QByteArray());
    // Where the file is UTF-8, the parts that are not yet are converted,
    // side by side.
    RunParts(0, count, utf8 ? std::clamp(count, 1, WorkerThreads()) : 1, [&](int, int from, int to) {
        for (int i = from; i < to; ++i) {
            TLineEncoder &e = FParts[size_t(i)];
            if (!utf8 || marked[size_t(i)]) {
                FBytes[size_t(i)] = e.TakeBytes();
                continue;
            }
            QByteArray converted(e.FLen * 3, Qt::Uninitialized);
            converted.resize(AnsiToUtf8(reinterpret_cast<const unsigned char *>(e.FData), e.FLen,
                                        reinterpret_cast<unsigned char *>(converted.data())));
            e.TakeBytes();
            FBytes[size_t(i)] = std::move(converted);
        }
    });
    // One mark, at the file's start; no empty pieces.
    FPieces.clear();
    if (utf8)
        FPieces.push_back(QByteArrayView(kUtf8Mark, 3));
    for (int i = 0; i < count; ++i) {
        const QByteArrayView b = QByteArrayView(FBytes[size_t(i)]).sliced(marked[size_t(i)] ? 3 : 0);
        if (!b.isEmpty())
            FPieces.push_back(b);
    }
}

qsizetype TLineEncoderParts::Size() const
{
    qsizetype size = 0;
    for (const QByteArrayView p : FPieces)
        size += p.size();
    return size;
}

QByteArray TLineEncoderParts::Join() const
{
    if (FPieces.size() == 1 && FBytes.size() == 1)
        return FBytes.front();   // the one part's own bytes, no copy
    QByteArray out(Size(), Qt::Uninitialized);
    char *d = out.data();
    for (const QByteArrayView p : FPieces) {
        std::memcpy(d, p.data(), size_t(p.size()));
        d += p.size();
    }
    return out;
}

std::function<QByteArrayView()> TLineEncoderParts::Reader() const
{
    return [this, next = size_t(0)]() mutable {
        return next < FPieces.size() ? FPieces[next++] : QByteArrayView();
    };
}

void TEncodingCheck::AddText(QStringView text)
{
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && s[i] < 0x80)
        ++i;
    if (i == n || !FFits)
        return;   // ASCII: the same bytes in both encodings
    // The bytes as Windows-1252 writes them (NUL left out), whose runs of
    // bytes above 127 must each be valid UTF-8 for the file to read as UTF-8.
    FScratch.resize(n);
    char *d = FScratch.data();
    qsizetype k = 0;
    for (i = 0; i < n; ++i) {
        if (s[i] == 0)
            continue;
        const int b = AnsiByte(s[i]);
        if (b < 0) {
            FFits = false;
            return;
        }
        d[k++] = char(b);
        if (b >= 0x80)
            FHigh = true;
    }
    if (FValidUtf8) {
        bool multi = false;
        FValidUtf8 = CheckUtf8(reinterpret_cast<const unsigned char *>(d), k, multi) == k;
    }
}

void TEncodingCheck::AddText(TCellText text)
{
    if (!text.isLatin1()) {
        AddText(text.utf16());
        return;
    }
    const QLatin1StringView s = text.latin1();
    const auto *b = reinterpret_cast<const unsigned char *>(s.data());
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && b[i] < 0x80)
        ++i;
    if (i == n || !FFits)
        return;
    FHigh = true;
    if (FValidUtf8) {
        // NUL is left out of the file, and so out of the check.
        if (std::memchr(b, 0, size_t(n))) {
            FScratch.resize(n);
            qsizetype k = 0;
            for (qsizetype j = 0; j < n; ++j)
                if (b[j] != 0)
                    FScratch[k++] = char(b[j]);
            bool multi = false;
            FValidUtf8 = CheckUtf8(reinterpret_cast<const unsigned char *>(FScratch.constData()), k, multi) == k;
        } else {
            bool multi = false;
            FValidUtf8 = CheckUtf8(b, n, multi) == n;
        }
    }
}

void TEncodingCheck::SetFileStart(QStringView start)
{
    // The encoder's rule: the file's first byte is above 127 and its first
    // bytes are a byte-order mark.
    unsigned char b[3] = {};
    int k = 0;
    for (qsizetype i = 0; i < start.size() && k < 3; ++i) {
        if (start[i].unicode() == 0)
            continue;
        const int c = AnsiByte(start[i].unicode());
        if (c < 0)
            return;   // UTF-8 in any case
        b[k++] = static_cast<unsigned char>(c);
    }
    FMarkLike = k >= 2 && b[0] >= 0x80
                && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF)
                    || (k >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF));
}

QByteArray EncodeLines(qsizetype count, const std::function<QString(qsizetype)> &line)
{
    TLineEncoder enc;
    for (qsizetype i = 0; i < count; ++i)
        enc.AddLine(line(i));
    return enc.Take();
}

QByteArray EncodeLines(const QStringList &lines)
{
    qsizetype total = 0;
    for (const QString &l : lines)
        total += l.size() + 2;
    TLineEncoder enc(total);
    for (const QString &l : lines)
        enc.AddLine(l);
    return enc.Take();
}
