// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TextFile.h"
#include "support/AppError.h"
#include "support/FileOps.h"
#include "support/Files.h"
#include "support/SaveFile.h"
#include "support/Simd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QSysInfo>

#include <algorithm>
#include <memory>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves
// undefined map to the C1 control of the same number, as Windows does, so
// that every byte reads and writes back unchanged.
const char16_t kAnsiHighChars[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

namespace {

const char16_t *const kCp1252High = kAnsiHighChars;

// Word-at-a-time helpers for the common all-ASCII runs.
// They read several characters as one integer, so they are used only where
// the first character sits in the low bits.
constexpr bool kLittleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
constexpr quint64 kBytes01 = 0x0101010101010101ULL;
constexpr quint64 kBytes80 = 0x8080808080808080ULL;

// True when one of the eight bytes of w equals b.
inline bool HasByte(quint64 w, unsigned char b)
{
    const quint64 x = w ^ (kBytes01 * b);
    return ((x - kBytes01) & ~x & kBytes80) != 0;
}

} // namespace

// Position of the first CR or LF in p[from, end), or end.
qsizetype FindLineBreak(const unsigned char *p, qsizetype from, qsizetype end)
{
    qsizetype i = from;
    for (; i + 16 <= end; i += 16) {
        const Simd::TBytes16 v = Simd::LoadBytes16(p + i);
        if (const unsigned m = Simd::Bits(Simd::Equal(v, '\r') | Simd::Equal(v, '\n')))
            return i + __builtin_ctz(m);
    }
    for (; i + 8 <= end; i += 8) {  // byte order does not matter here
        quint64 w;
        std::memcpy(&w, p + i, 8);
        if (HasByte(w, '\n') || HasByte(w, '\r'))
            break;
    }
    while (i < end && p[i] != '\r' && p[i] != '\n')
        ++i;
    return i;
}

namespace {

inline char16_t AnsiChar(unsigned char c)
{
    return (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : char16_t(c);
}

// Byte for a character, or -1 when Windows-1252 cannot hold it.
inline int AnsiByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c)
            return 0x80 + i;
    return -1;
}

// Checks bytes as UTF-8 and notes in multi whether a multi-byte sequence
// was seen. Returns how many bytes were checked: a sequence cut off by the
// end is left unchecked for the next part; -1 when the bytes are not UTF-8.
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

// Valid UTF-8 with at least one multi-byte sequence.
bool LooksLikeUtf8(const unsigned char *p, qsizetype n)
{
    bool multi = false;
    return CheckUtf8(p, n, multi) == n && multi;
}

// Where the text of a file's bytes lies and how it is coded. For the
// byte-coded forms the end is already cut at the first NUL byte (a NUL byte
// is the NUL character in both of them).
struct TTextLayout {
    TTextEncoding encoding = TTextEncoding::Ansi;
    qsizetype begin = 0;
    qsizetype end = 0;
};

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

// Stateless, so that a broken sequence at the end of one line cannot reach
// into the next; a U+FEFF at the start of a line is a character, not a mark.
QStringDecoder Utf8Decoder()
{
    return QStringDecoder(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
}

QString SystemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// The reason of a failed file operation: Qt's text of the error when it has
// one, else the system's text of errno.
QString FailureReason(const QFileDevice &f, int err)
{
    if (f.error() != QFileDevice::NoError) {
        const QString s = f.errorString();
        if (!s.isEmpty() && s != QLatin1String("Unknown error"))
            return s;
    }
    return err ? SystemReason(err) : QStringLiteral("Unknown error");
}

void SyncFolderOf(const QString &path)
{
    // The rename is durable only once the folder is synced. A failure here
    // cannot be undone (the new file is already in place), so it is not
    // reported.
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString DecodeAnsi(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = AnsiChar(p[i]);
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

QStringList SplitLines(QStringView text)
{
    QStringList lines;
    ForEachLine(text, [&](QStringView l) { lines.append(l.toString()); });
    return lines;
}

TTextLineReader::TTextLineReader(const QByteArray &bytes) : FBytes(bytes)
{
    const TTextLayout l = LayoutOf(FBytes);
    FEncoding = l.encoding;
    if (FEncoding == TTextEncoding::Utf16LE || FEncoding == TTextEncoding::Utf16BE) {
        FWide = DecodeUtf16(reinterpret_cast<const unsigned char *>(FBytes.constData()) + l.begin,
                            l.end - l.begin, FEncoding == TTextEncoding::Utf16BE);
        FBytes.clear();
        FPos = 0;
        FEnd = FWide.size();
    } else {
        FPos = l.begin;
        FEnd = l.end;
    }
}

qsizetype TTextLineReader::EstimateLines() const
{
    if (FEncoding == TTextEncoding::Utf16LE || FEncoding == TTextEncoding::Utf16BE) {
        const qsizetype lf = FWide.count(u'\n');
        return (lf ? lf : FWide.count(u'\r')) + 1;
    }
    auto count = [this](char c) {
        qsizetype k = 0;
        const char *p = FBytes.constData() + FPos, *e = FBytes.constData() + FEnd;
        while (p < e && (p = static_cast<const char *>(std::memchr(p, c, size_t(e - p))))) {
            ++k;
            ++p;
        }
        return k;
    };
    const qsizetype lf = count('\n');
    return (lf ? lf : count('\r')) + 1;
}

namespace {

void DecodeByteLine(TTextEncoding encoding, const unsigned char *s, qsizetype len, QString &out)
{
    if (encoding != TTextEncoding::Ansi) {
        out.resize(len);
        QStringDecoder dec = Utf8Decoder();
        const QChar *end = dec.appendToBuffer(out.data(), QByteArrayView(s, len));
        out.resize(end - out.constData());
        return;
    }
    out.resize(len);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    qsizetype k = 0;
    for (; k + 16 <= len; k += 16) {
        const Simd::TBytes16 v = Simd::LoadBytes16(s + k);
        if (Simd::HighBits(v)) {  // a byte above 127
            for (int j = 0; j < 16; ++j)
                d[k + j] = AnsiChar(s[k + j]);
            continue;
        }
        Simd::StoreWidened16(d + k, v);
    }
    for (; kLittleEndian && k + 8 <= len; k += 8) {
        quint64 w;
        std::memcpy(&w, s + k, 8);
        if (w & kBytes80) {
            for (int j = 0; j < 8; ++j)
                d[k + j] = AnsiChar(s[k + j]);
        } else {
            for (int j = 0; j < 8; ++j)
                d[k + j] = char16_t((w >> (8 * j)) & 0xFF);
        }
    }
    for (; k < len; ++k)
        d[k] = AnsiChar(s[k]);
}

// The next line of UTF-16 text from pos; false at the end.
bool NextWideLine(const QString &text, qsizetype &pos, qsizetype end, QStringView &line)
{
    if (pos >= end)
        return false;
    const char16_t *d = QStringView(text).utf16();
    qsizetype i = pos;
    while (i < end && d[i] != u'\r' && d[i] != u'\n')
        ++i;
    line = QStringView(d + pos, i - pos);
    if (i < end && d[i] == u'\r' && i + 1 < end && d[i + 1] == u'\n')
        ++i;
    pos = i + 1;
    return true;
}

} // namespace

bool TTextLineReader::NextBytes(QByteArrayView &line)
{
    if (FPos >= FEnd || FEncoding == TTextEncoding::Utf16LE || FEncoding == TTextEncoding::Utf16BE)
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(FBytes.constData());
    qsizetype i = FindLineBreak(p, FPos, FEnd);
    line = QByteArrayView(p + FPos, i - FPos);
    if (i < FEnd && p[i] == '\r' && i + 1 < FEnd && p[i + 1] == '\n')
        ++i;
    FPos = i + 1;
    return true;
}

bool TTextLineReader::Next(QStringView &line)
{
    if (FEncoding == TTextEncoding::Utf16LE || FEncoding == TTextEncoding::Utf16BE)
        return NextWideLine(FWide, FPos, FEnd, line);
    QByteArrayView bytes;
    if (!NextBytes(bytes))
        return false;
    DecodeByteLine(FEncoding, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), FLine);
    line = FLine;
    return true;
}

// ---------------------------------------------------------------------------

struct TTextFileReader::TFile {
    QFile f;
};

namespace {
constexpr qsizetype kReadBlock = qsizetype(4) << 20;
}

void TTextFileReader::Fail(int err)
{
    const QString reason = FFile && FFile->f.isOpen() ? FailureReason(FFile->f, err)
                                                       : (err ? SystemReason(err) : QStringLiteral("Unknown error"));
    throw EFileError(QStringLiteral("Cannot read %1: %2").arg(FShown, reason));
}

qsizetype TTextFileReader::ReadSome(char *to, qsizetype max)
{
    qsizetype got = 0;
    while (got < max) {
        errno = 0;
        const qint64 r = FFile->f.read(to + got, max - got);
        if (r < 0 || FFile->f.error() != QFileDevice::NoError)
            Fail(errno);
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

void TTextFileReader::Track(qsizetype from) { Track(FBuf.constData(), from, FLen); }

void TTextFileReader::Track(const char *bytes, qsizetype from, qsizetype &len)
{
    auto *p = reinterpret_cast<const unsigned char *>(bytes);
    if (const void *nul = std::memchr(p + from, 0, size_t(len - from))) {
        len = static_cast<const unsigned char *>(nul) - p;   // a NUL ends the text
        FLeft = 0;
    }
    qsizetype at = from;
    if (FUtf8 && FCarried) {
        // A sequence begun at the end of the last block.
        while (FCarried < 4 && at < len)
            FCarry[FCarried++] = p[at++];
        bool multi = false;
        const qsizetype done = CheckUtf8(FCarry, FCarried, multi);
        FMulti |= multi;
        if (done < 0 || (done == 0 && at < len) || (done == 0 && FCarried == 4)) {
            FUtf8 = false;
        } else if (done > 0) {
            at -= FCarried - done;   // bytes taken beyond the sequence go back
            FCarried = 0;
        }
    }
    if (FUtf8 && !FCarried) {
        bool multi = false;
        const qsizetype done = CheckUtf8(p + at, len - at, multi);
        FMulti |= multi;
        if (done < 0) {
            FUtf8 = false;
        } else {
            FCarried = int(len - at - done);
            std::memcpy(FCarry, p + at + done, size_t(FCarried));
        }
    }
}

TTextFileReader::TTextFileReader(const QString &path, TPasses passes)
    : FFile(new TFile), FShown(QDir::toNativeSeparators(path))
{
    std::unique_ptr<TFile> guard(FFile);   // until the constructor has finished
    if (QFileInfo(path).isDir()) {
        const QString reason = SystemReason(EISDIR);
        throw EFileError(QStringLiteral("Cannot read %1: %2").arg(FShown, reason));
    }
    CheckReadableFile(path);   // as ReadFileBytes: only a regular file is read
    FFile->f.setFileName(path);
    errno = 0;
    if (!FFile->f.open(QIODevice::ReadOnly))
        Fail(errno);
    const bool sequential = FFile->f.isSequential();

    // First pass, block by block: the mark, the end (the first NUL), the
    // line breaks and whether the bytes are UTF-8. Only a file that fits in
    // one block (or cannot seek) is kept.
    FBuf.resize(kReadBlock);
    qsizetype got = ReadSome(FBuf.data(), FBuf.size());
    bool atEnd = got < FBuf.size();
    if (sequential && !atEnd) {
        QByteArray rest = FFile->f.readAll();
        if (FFile->f.error() != QFileDevice::NoError)
            Fail(errno);
        FBuf.truncate(got);
        FBuf += rest;
        got = FBuf.size();
        atEnd = true;
    }
    auto *p = reinterpret_cast<const unsigned char *>(FBuf.constData());
    qsizetype begin = 0;
    bool marked = false;
    if (got >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        FEncoding = TTextEncoding::Utf8;
        begin = 3;
        marked = true;
    } else if (got >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
        // UTF-16: decoded whole.
        FEncoding = p[0] == 0xFF ? TTextEncoding::Utf16LE : TTextEncoding::Utf16BE;
        FBuf.truncate(got);
        if (!atEnd) {
            FBuf += FFile->f.readAll();
            if (FFile->f.error() != QFileDevice::NoError)
                Fail(errno);
        }
        FWide = DecodeUtf16(reinterpret_cast<const unsigned char *>(FBuf.constData()) + 2, FBuf.size() - 2,
                            FEncoding == TTextEncoding::Utf16BE);
        FBuf = QByteArray();
        FWhole = true;
        FTextSize = FWide.size();
        const qsizetype lf = FWide.count(u'\n');
        FLineEstimate = (lf ? lf : FWide.count(u'\r')) + 1;
        guard.release();
        return;
    }

    if (passes == TPasses::One && !marked && !sequential) {
        // Read once, as it comes; the sizes are estimated from the file's
        // size and the lines of the first block.
        const qint64 size = FFile->f.size();
        FOnePass = true;
        FPos = begin;
        FLen = got;
        FLeft = atEnd ? 0 : std::max<qint64>(0, size - got);
        Track(begin);
        FWhole = FLeft == 0;
        FTextSize = std::max<qint64>(FLen - begin, size - begin);
        const qsizetype firstLines = std::max(Simd::CountByte(p + begin, FLen - begin, '\n'),
                                              Simd::CountByte(p + begin, FLen - begin, '\r'));
        const double perByte = double(firstLines + 1) / double(std::max<qsizetype>(1, FLen - begin));
        FLineEstimate = qsizetype(perByte * double(FTextSize) * 1.05) + 16;
        guard.release();
        return;
    }

    bool utf8 = !marked, multi = false;
    unsigned char carry[8];
    int carried = 0;
    qsizetype lf = 0, cr = 0, text = 0;
    bool ended = false;   // a NUL ends the text
    qsizetype from = begin;
    QByteArray block;   // later blocks of the first pass
    for (;;) {
        qsizetype limit = got;
        if (const void *nul = std::memchr(p + from, 0, size_t(got - from))) {
            limit = static_cast<const unsigned char *>(nul) - p;
            ended = true;
        }
        lf += Simd::CountByte(p + from, limit - from, '\n');
        cr += Simd::CountByte(p + from, limit - from, '\r');
        text += limit - from;
        qsizetype at = from;
        if (utf8 && carried) {
            // A sequence begun at the end of the last block.
            while (carried < 4 && at < limit)
                carry[carried++] = p[at++];
            const qsizetype done = CheckUtf8(carry, carried, multi);
            if (done < 0 || (done == 0 && at < limit) || (done == 0 && carried == 4))
                utf8 = false;
            else if (done > 0) {
                at -= carried - done;   // bytes taken beyond the sequence go back
                carried = 0;
            }
        }
        if (utf8 && !carried) {
            const qsizetype done = CheckUtf8(p + at, limit - at, multi);
            if (done < 0) {
                utf8 = false;
            } else {
                carried = int(limit - at - done);
                std::memcpy(carry, p + at + done, size_t(carried));
            }
        }
        if (ended || atEnd)
            break;
        if (block.isEmpty())
            block.resize(kReadBlock);
        got = ReadSome(block.data(), block.size());
        atEnd = got < block.size();
        p = reinterpret_cast<const unsigned char *>(block.constData());
        from = 0;
    }
    if (carried)
        utf8 = false;
    if (!marked)
        FEncoding = utf8 && multi ? TTextEncoding::Utf8 : TTextEncoding::Ansi;
    FTextSize = text;
    FLineEstimate = std::max(lf, cr) + 1;

    if (block.isEmpty()) {
        // Everything was in the first block.
        FWhole = true;
        FPos = begin;
        FLen = begin + text;
    } else {
        errno = 0;
        if (!FFile->f.seek(begin))
            Fail(errno);
        FPos = FLen = 0;
        FLeft = text;
    }
    guard.release();
}

TTextFileReader::~TTextFileReader() { delete FFile; }

bool TTextFileReader::Refill()
{
    if (FLeft <= 0)
        return false;
    const qsizetype rest = FLen - FPos;
    if (FPos > 0 && rest > 0)
        std::memmove(FBuf.data(), FBuf.constData() + FPos, size_t(rest));
    FPos = 0;
    FLen = rest;
    if (FLen == FBuf.size())
        FBuf.resize(FBuf.size() * 2);   // a line longer than a block
    const qsizetype got = ReadSome(FBuf.data() + FLen, std::min(FLeft, FBuf.size() - FLen));
    FLen += got;
    FLeft = got > 0 ? FLeft - got : 0;   // a file that got shorter ends here
    if (FOnePass && got > 0)
        Track(FLen - got);
    return got > 0;
}

bool TTextFileReader::NextBytes(QByteArrayView &line)
{
    if (FEncoding == TTextEncoding::Utf16LE || FEncoding == TTextEncoding::Utf16BE)
        return false;
    for (;;) {
        if (FPos >= FLen && FLeft <= 0)
            return false;
        const auto *p = reinterpret_cast<const unsigned char *>(FBuf.constData());
        qsizetype i = FindLineBreak(p, FPos, FLen);
        // A line, or a CR whose LF may follow, at the end of the block: read on.
        if ((i == FLen || (i + 1 == FLen && p[i] == '\r')) && FLeft > 0) {
            Refill();
            continue;
        }
        line = QByteArrayView(p + FPos, i - FPos);
        if (i < FLen && p[i] == '\r' && i + 1 < FLen && p[i + 1] == '\n')
            ++i;
        FPos = std::min(i + 1, FLen);
        return true;
    }
}

bool TTextFileReader::NextLines(QByteArray &part)
{
    if (FEncoding == TTextEncoding::Utf16LE || FEncoding == TTextEncoding::Utf16BE)
        return false;
    // Parts of about a megabyte, so that even a small file is read on a few
    // threads.
    constexpr qsizetype kPart = qsizetype(1) << 20;
    // Up to the last line break in p[from, len); a CR at the very end may be
    // the first half of a CR LF, and waits for the rest of the file. from
    // when there is none.
    auto lastBreak = [](const unsigned char *p, qsizetype from, qsizetype len) {
        qsizetype i = len;
        if (i > from && p[i - 1] == '\r')
            --i;
        while (i > from && p[i - 1] != '\r' && p[i - 1] != '\n')
            --i;
        return i;
    };
    // The buffer's bytes up to to, into the caller's storage when it has room.
    auto take = [&](qsizetype to) {
        part.resize(to - FPos);
        std::memcpy(part.data(), FBuf.constData() + FPos, size_t(to - FPos));
        FPos = to;
        return true;
    };
    for (;;) {
        if (FPos >= FLen && FLeft <= 0)
            return false;
        const auto *p = reinterpret_cast<const unsigned char *>(FBuf.constData());
        if (FLen - FPos > kPart) {
            // A part of the block read first: up to the last line break
            // before the part's size.
            qsizetype i = FPos + kPart;
            while (i > FPos && p[i - 1] != '\n' && !(p[i - 1] == '\r' && p[i] != '\n'))
                --i;
            if (i > FPos)
                return take(i);
        }
        if (FLeft <= 0 || FLen - FPos > kPart) {
            // The end of the file, or a line longer than a part: up to the
            // last line break, or read on.
            const qsizetype i = FLeft > 0 ? lastBreak(p, FPos, FLen) : FLen;
            if (i > FPos)
                return take(i);
            Refill();
            continue;
        }
        // The rest of the buffer (the start of a line, as a rule) and then
        // the file are read straight into the part, so that its bytes are
        // copied only once.
        const qsizetype rest = FLen - FPos;
        const qsizetype want = std::min(FLeft, kPart);
        part.resize(rest + want);
        char *d = part.data();
        std::memcpy(d, p + FPos, size_t(rest));
        const qsizetype got = ReadSome(d + rest, want);
        FLeft = got > 0 ? FLeft - got : 0;   // a file that got shorter ends here
        qsizetype len = rest + got;
        if (FOnePass && got > 0)
            Track(d, rest, len);
        const auto *q = reinterpret_cast<const unsigned char *>(d);
        const qsizetype cut = FLeft > 0 ? lastBreak(q, 0, len) : len;
        if (cut == 0) {
            // A line longer than a part: read on in the buffer.
            if (FBuf.size() < len)
                FBuf.resize(len);
            std::memcpy(FBuf.data(), d, size_t(len));
            FPos = 0;
            FLen = len;
            Refill();
            continue;
        }
        // What follows the last break waits in the buffer for the next part.
        if (FBuf.size() < len - cut)
            FBuf.resize(len - cut);
        std::memcpy(FBuf.data(), d + cut, size_t(len - cut));
        FPos = 0;
        FLen = len - cut;
        part.resize(cut);
        return true;
    }
}

bool TTextFileReader::Next(QStringView &line)
{
    if (FEncoding == TTextEncoding::Utf16LE || FEncoding == TTextEncoding::Utf16BE)
        return NextWideLine(FWide, FWidePos, FWide.size(), line);
    QByteArrayView bytes;
    if (!NextBytes(bytes))
        return false;
    DecodeByteLine(FEncoding, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), FLine);
    line = FLine;
    return true;
}

QByteArray ReadFileBytes(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    auto fail = [&](const QString &reason) {
        throw EFileError(QStringLiteral("Cannot read %1: %2").arg(shown, reason));
    };
    if (QFileInfo(path).isDir())
        fail(SystemReason(EISDIR));
    CheckReadableFile(path);
    QFile f(path);
    errno = 0;
    if (!f.open(QIODevice::ReadOnly))
        fail(FailureReason(f, errno));
    errno = 0;
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        fail(FailureReason(f, errno));
    return bytes;
}

QString ReadTextFile(const QString &path, TTextEncoding *encoding)
{
    return DecodeText(ReadFileBytes(path), encoding);
}

QStringList ReadTextLines(const QString &path, TTextEncoding *encoding)
{
    TTextLineReader reader(ReadFileBytes(path));
    if (encoding)
        *encoding = reader.Encoding();
    QStringList lines;
    QStringView line;
    while (reader.Next(line))
        lines.append(line.toString());
    return lines;
}

// ---------------------------------------------------------------------------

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
    for (qsizetype i = 0; i < n; ++i) {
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
    qsizetype k = 0;
    d[k++] = 0xEF;
    d[k++] = 0xBB;
    d[k++] = 0xBF;
    const auto *s = reinterpret_cast<const unsigned char *>(FData);
    for (qsizetype i = 0; i < FLen; ++i) {
        const char16_t c = AnsiChar(s[i]);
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
    if (FFirstHigh == 0 && FLen >= 2
        && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF)
            || (FLen >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)))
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

QByteArray TLineEncoder::Take()
{
    if (!FUtf8 && !FFixed && AnsiWouldMisread())
        SwitchToUtf8();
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

void SaveFileSafely(const QString &path, const std::function<QByteArrayView()> &next, const QString &like)
{
    const QString shown = QDir::toNativeSeparators(path);
    auto fail = [&](const QString &reason) -> void {
        throw EFileError(QStringLiteral("Cannot write %1: %2").arg(shown, reason));
    };
    if (path.isEmpty())
        throw EFileError(QStringLiteral("Cannot write the file: no file name is set."));
    if (QFileInfo(path).isDir())
        fail(SystemReason(EISDIR));
    // What is replaced: a regular file, reached through the user's own links.
    const TWriteTarget target = ResolveWriteTarget(path, like);

    TSaveFile file(target.path);
    TFileOps &ops = TFileOps::instance();
    errno = 0;
    if (!file.OpenTemporary())
        fail(FailureReason(file, errno));
    ApplyTargetMode(file.handle(), target);
    // A write on a nearly full disk may store only part of what it is given
    // and still report no error; keep writing until everything is stored or
    // a write fails.
    for (;;) {
        QByteArrayView part;
        try {
            part = next();
        } catch (...) {
            file.Cancel();
            throw;
        }
        if (part.isEmpty())
            break;
        qsizetype written = 0;
        while (written < part.size()) {
            errno = 0;
            const qint64 w = ops.Write(file, part.data() + written, part.size() - written);
            if (w <= 0) {
                const QString reason = FailureReason(file, errno ? errno : EIO);
                file.Cancel();
                fail(reason);
            }
            written += w;
        }
    }
    // Flush, check and sync before the rename, so that the rename happens
    // only after the data is on disk.
    errno = 0;
    if (!ops.Flush(file) || file.error() != QFileDevice::NoError) {
        const QString reason = FailureReason(file, errno);
        file.Cancel();
        fail(reason);
    }
    if (!ops.Sync(file)) {
        const QString reason = SystemReason(errno);
        file.Cancel();
        fail(reason);
    }
    errno = 0;
    if (!file.Commit())
        fail(FailureReason(file, errno));
    SyncFolderOf(target.path);
}

void SaveFileSafely(const QString &path, const QByteArray &bytes, const QString &like)
{
    bool given = false;
    SaveFileSafely(
        path,
        [&]() {
            if (given)
                return QByteArrayView();
            given = true;
            return QByteArrayView(bytes);
        },
        like);
}

void WriteTextLines(const QString &path, const QStringList &lines, const QString &like)
{
    SaveFileSafely(path, EncodeLines(lines), like);
}
