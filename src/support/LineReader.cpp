// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LineReader.h"
#include "support/ContentHash.h"
#include "support/AppError.h"
#include "support/FailureReason.h"
#include "support/Files.h"
#include "support/Simd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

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

QStringList SplitLines(QStringView text)
{
    QStringList lines;
    ForEachLine(text, [&](QStringView l) { lines.append(l.toString()); });
    return lines;
}

namespace {

// Stateless, so that a broken sequence at the end of one line cannot reach
// into the next; a U+FEFF at the start of a line is a character, not a mark.
QStringDecoder Utf8Decoder()
{
    return QStringDecoder(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
}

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
                d[k + j] = AnsiToChar(s[k + j]);
            continue;
        }
        Simd::StoreWidened16(d + k, v);
    }
    for (; kLittleEndian && k + 8 <= len; k += 8) {
        quint64 w;
        std::memcpy(&w, s + k, 8);
        if (w & kBytes80) {
            for (int j = 0; j < 8; ++j)
                d[k + j] = AnsiToChar(s[k + j]);
        } else {
            for (int j = 0; j < 8; ++j)
                d[k + j] = char16_t((w >> (8 * j)) & 0xFF);
        }
    }
    for (; k < len; ++k)
        d[k] = AnsiToChar(s[k]);
}

// The line from pos ends at brk, its line break (or the end, where there is
// none); pos moves past the break, CR LF counting as one.
template <typename TView, typename TChar>
inline TView CutLine(const TChar *p, qsizetype &pos, qsizetype brk, qsizetype end)
{
    const TView line(p + pos, brk - pos);
    if (brk < end && p[brk] == '\r' && brk + 1 < end && p[brk + 1] == '\n')
        ++brk;
    pos = brk + 1;
    return line;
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
    line = CutLine<QStringView>(d, pos, i, end);
    return true;
}

} // namespace

qsizetype TLineReaderBase::WideLineEstimate() const
{
    const qsizetype lf = FWide.count(u'\n');
    return (lf ? lf : FWide.count(u'\r')) + 1;
}

template <typename TNextBytes>
bool TLineReaderBase::NextLine(QStringView &line, TNextBytes nextBytes)
{
    if (IsWide())
        return NextWideLine(FWide, FWidePos, FWide.size(), line);
    QByteArrayView bytes;
    if (!nextBytes(bytes))
        return false;
    DecodeByteLine(FEncoding, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), FLine);
    line = FLine;
    return true;
}

TTextLineReader::TTextLineReader(const QByteArray &bytes) : FBytes(bytes)
{
    const TTextLayout l = LayoutOf(FBytes);
    FEncoding = l.encoding;
    if (IsWide()) {
        FWide = DecodeUtf16(reinterpret_cast<const unsigned char *>(FBytes.constData()) + l.begin,
                            l.end - l.begin, FEncoding == TTextEncoding::Utf16BE);
        FBytes.clear();
    } else {
        FPos = l.begin;
        FEnd = l.end;
    }
}

qsizetype TTextLineReader::EstimateLines() const
{
    if (IsWide())
        return WideLineEstimate();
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

bool TTextLineReader::NextBytes(QByteArrayView &line)
{
    if (FPos >= FEnd || IsWide())
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(FBytes.constData());
    line = CutLine<QByteArrayView>(p, FPos, FindLineBreak(p, FPos, FEnd), FEnd);
    return true;
}

bool TTextLineReader::Next(QStringView &line)
{
    return NextLine(line, [this](QByteArrayView &bytes) { return NextBytes(bytes); });
}

// ---------------------------------------------------------------------------

struct TTextFileReader::TFile {
    QFile f;
    // The content's hash, of every byte from the start once, as it is read.
    TContentHash hash;
    qint64 hashed = 0;
    void Hash(qint64 at, const char *bytes, qint64 n)
    {
        if (at <= hashed && at + n > hashed) {
            hash.Add(bytes + (hashed - at), at + n - hashed);
            hashed = at + n;
        }
    }
    QByteArray ReadAll()
    {
        const qint64 at = f.pos();
        QByteArray rest = f.readAll();
        Hash(at, rest.constData(), rest.size());
        return rest;
    }
};

namespace {
constexpr qsizetype kReadBlock = qsizetype(4) << 20;
// One pass reads less at first, so that the first parts of a file go out to
// the threads early (see NextLines).
constexpr qsizetype kFirstOnePassRead = qsizetype(256) << 10;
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
    const qint64 at = FFile->f.pos();
    while (got < max) {
        errno = 0;
        const qint64 r = FFile->f.read(to + got, max - got);
        if (r < 0 || FFile->f.error() != QFileDevice::NoError)
            Fail(errno);
        if (r == 0)
            break;
        got += r;
    }
    FFile->Hash(at, to, got);
    return got;
}

void TTextFileReader::Track(qsizetype from) { Track(FBuf.constData(), from, FLen); }

void TTextFileReader::Track(const char *bytes, qsizetype from, qsizetype &len)
{
    auto *p = reinterpret_cast<const unsigned char *>(bytes);
    if (const void *nul = std::memchr(p + from, 0, size_t(len - from))) {
        len = static_cast<const unsigned char *>(nul) - p;   // a NUL ends the text
        FLeft = 0;
        FEndedAtNul = true;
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
    const qsizetype first = passes == TPasses::One ? kFirstOnePassRead : FBuf.size();
    qsizetype got = ReadSome(FBuf.data(), first);
    bool atEnd = got < first;
    if (sequential && !atEnd) {
        QByteArray rest = FFile->ReadAll();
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
            FBuf += FFile->ReadAll();
            if (FFile->f.error() != QFileDevice::NoError)
                Fail(errno);
        }
        FWide = DecodeUtf16(reinterpret_cast<const unsigned char *>(FBuf.constData()) + 2, FBuf.size() - 2,
                            FEncoding == TTextEncoding::Utf16BE);
        FOddByte = (FBuf.size() - 2) % 2 != 0;
        FEndedAtNul = FWide.size() < (FBuf.size() - 2) / 2;
        FBuf = QByteArray();
        FWhole = true;
        FTextSize = FWide.size();
        FLineEstimate = WideLineEstimate();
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

    if (!atEnd && got < FBuf.size()) {
        // A first pass after all: its first block is filled.
        got += ReadSome(FBuf.data() + got, FBuf.size() - got);
        atEnd = got < FBuf.size();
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
    FEndedAtNul = ended;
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

bool TTextFileReader::ContentHash(quint64 &hash) const
{
    if (FFile->hashed != FFile->f.size())
        return false;
    hash = FFile->hash.Value();
    return true;
}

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
    if (IsWide())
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
        line = CutLine<QByteArrayView>(p, FPos, i, FLen);
        return true;
    }
}

bool TTextFileReader::NextLines(QByteArray &part)
{
    if (IsWide())
        return false;
    // Parts of about a megabyte, smaller in a file of less than 32 of them
    // (down to 128 KiB), so that even a small file is read on a few threads,
    // none of them left with a long last part.
    const qsizetype partSize = std::clamp<qsizetype>(FTextSize / 32, qsizetype(128) << 10, qsizetype(1) << 20);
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
        if (FLen - FPos > partSize) {
            // A part of the block read first: up to the last line break
            // before the part's size.
            qsizetype i = FPos + partSize;
            while (i > FPos && p[i - 1] != '\n' && !(p[i - 1] == '\r' && p[i] != '\n'))
                --i;
            if (i > FPos)
                return take(i);
        }
        if (FLeft <= 0 || FLen - FPos > partSize) {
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
        const qsizetype want = std::min(FLeft, partSize);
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
    return NextLine(line, [this](QByteArrayView &bytes) { return NextBytes(bytes); });
}
