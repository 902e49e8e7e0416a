// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of text and of text files.
//
// CR LF, a lone CR and a lone LF each end a line; a break at the very end
// adds no empty line. The readers decode by the reading rules of
// support/TextEncoding.h.
#include "support/TextEncoding.h"
#include <QByteArray>
#include <QString>
#include <QStringList>

// Calls fn(QStringView line) for every line of text by the line-break rules.
template <typename Fn>
void ForEachLine(QStringView text, Fn &&fn)
{
    const char16_t *d = text.utf16();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i];
        if (c != u'\r' && c != u'\n')
            continue;
        fn(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && d[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        fn(text.mid(start));
}
QStringList SplitLines(QStringView text);

// Where the next CR or LF of p[from, end) is; end when there is none.
qsizetype FindLineBreak(const unsigned char *p, qsizetype from, qsizetype end);

// What the two line readers below share: the encoding, the text of a UTF-16
// file (decoded whole), and the decoding of a byte-coded file's lines.
class TLineReaderBase {
public:
    TTextEncoding Encoding() const { return FEncoding; }
    // The text ended at a NUL byte before the end of the bytes (a file
    // reader: known once every line has been read).
    bool EndedAtNul() const { return FEndedAtNul; }
    // A UTF-16 text of an odd number of bytes: its last byte is no character.
    bool OddByte() const { return FOddByte; }

protected:
    ~TLineReaderBase() = default;
    bool IsWide() const { return FEncoding == TTextEncoding::Utf16LE || FEncoding == TTextEncoding::Utf16BE; }
    // A quick upper estimate of the number of lines of the UTF-16 text.
    qsizetype WideLineEstimate() const;
    // The readers' Next: the next line of the UTF-16 text, or the next line
    // of bytes nextBytes(QByteArrayView &) gives, decoded into FLine; false
    // at the end.
    template <typename TNextBytes>
    bool NextLine(QStringView &line, TNextBytes nextBytes);

    TTextEncoding FEncoding = TTextEncoding::Ansi;
    QString FWide;         // UTF-16 files: the whole decoded text
    qsizetype FWidePos = 0;
    QString FLine;         // the current line of a byte-coded file
    bool FEndedAtNul = false;
    bool FOddByte = false;
};

// The lines of a file's bytes, decoded one at a time, so that a large file
// is never held as one decoded text beside its bytes. Same rules as
// DecodeText followed by SplitLines.
class TTextLineReader : public TLineReaderBase {
public:
    explicit TTextLineReader(const QByteArray &bytes);
    // The next line; false at the end. The view stays valid until the next call.
    bool Next(QStringView &line);
    // The next line's bytes, undecoded (Windows-1252 and UTF-8 only).
    bool NextBytes(QByteArrayView &line);
    // A quick upper estimate of the number of lines (for reserving space).
    qsizetype EstimateLines() const;
    // The bytes of text (no mark, nothing after a NUL); UTF-16: characters.
    qsizetype TextSize() const { return IsWide() ? FWide.size() - FWidePos : FEnd - FPos; }

private:
    QByteArray FBytes;
    qsizetype FPos = 0;
    qsizetype FEnd = 0;
};

// The lines of a text file read in blocks of a few megabytes, so that a
// large file is never held whole beside what is made of it (a UTF-16 file is
// decoded whole). The same rules as TTextLineReader on the file's bytes.
// Throws EFileError ("Cannot read <path>: <reason>") when the file cannot be
// opened or read, also from Next.
class TTextFileReader : public TLineReaderBase {
public:
    // One pass: a file without a mark is read once, as Windows-1252, and
    // whether it is UTF-8 after all is known only once every line has been
    // read (TurnedOutUtf8). Otherwise a first pass decides the encoding.
    enum class TPasses { Two, One };
    explicit TTextFileReader(const QString &path, TPasses passes = TPasses::Two);
    ~TTextFileReader();
    TTextFileReader(const TTextFileReader &) = delete;
    TTextFileReader &operator=(const TTextFileReader &) = delete;

    // About the number of lines (for reserving space): exact for a file
    // with one kind of line break.
    qsizetype EstimateLines() const { return FLineEstimate; }
    // The bytes of text (no mark, nothing after a NUL); UTF-16: characters.
    qsizetype TextSize() const { return FTextSize; }
    // The next line; false at the end. The view stays valid until the next call.
    bool Next(QStringView &line);
    // The next line's bytes, undecoded (Windows-1252 and UTF-8 only).
    bool NextBytes(QByteArrayView &line);
    // The next whole lines as they stand in the file, their breaks with
    // them (the last line may have none), in a buffer of the caller's (its
    // storage is used again when it is not shared); false at the end.
    // Windows-1252 and UTF-8 only; not to be mixed with NextBytes.
    bool NextLines(QByteArray &part);
    // In one pass, after the last line: the file is UTF-8, and what was
    // read as Windows-1252 must be read again as UTF-8.
    bool TurnedOutUtf8() const { return FOnePass && FUtf8 && FMulti && !FCarried; }
    // The hash (TContentHash) of the file's bytes, once every byte has been
    // read (not after a NUL ended the text early); false until then.
    bool ContentHash(quint64 &hash) const;

private:
    void Fail(int err);
    // One pass: notes a NUL (the end of the text) and whether the bytes are
    // still UTF-8, for bytes just read at FBuf[from, FLen).
    void Track(qsizetype from);
    // The same for bytes read elsewhere, at bytes[from, len); a NUL cuts len.
    void Track(const char *bytes, qsizetype from, qsizetype &len);
    qsizetype ReadSome(char *to, qsizetype max);
    bool Refill();

    struct TFile;
    TFile *FFile = nullptr;
    QString FShown;
    qsizetype FLineEstimate = 1;
    qsizetype FTextSize = 0;
    qsizetype FLeft = 0;         // bytes of text not yet read into the buffer
    QByteArray FBuf;             // the block being read
    qsizetype FPos = 0, FLen = 0;
    bool FWhole = false;         // everything is in FBuf (or FWide)
    bool FOnePass = false;
    bool FUtf8 = true, FMulti = false;   // one pass: what the bytes so far are
    unsigned char FCarry[4] = {};       // a UTF-8 sequence cut by a block's end
    int FCarried = 0;
};
