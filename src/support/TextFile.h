// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and writing whole text files: registers, sorted and split
// registers, reports.
//
// Reading: a leading byte-order mark selects UTF-8 (EF BB BF), UTF-16 LE
// (FF FE) or UTF-16 BE (FE FF) and is dropped. Without a mark the bytes are
// read as UTF-8 when they are valid UTF-8 and hold at least one multi-byte
// sequence (a file typed in a UTF-8 text editor), otherwise as Windows-1252
// (the fixed "ANSI" code page of the program, so files made on Windows read
// back unchanged). A NUL character ends the text. CR LF, a lone CR and a
// lone LF each end a line; a break at the very end adds no empty line.
//
// Writing: every line is followed by CR LF; NUL characters are left out (on
// reading, a NUL would end the text and cost every line after it). The
// encoding is decided on the whole text, so that the file always reads back
// exactly: Windows-1252 without a mark, unless
//   - a character does not fit in Windows-1252, or
//   - the bytes would start with a byte-order mark (a first cell beginning
//     with "ÿþ", "þÿ" or "ï»¿" gives FF FE, FE FF or EF BB BF), or
//   - the bytes would be valid multi-byte UTF-8 (text such as "MÃ©nage"),
// and then UTF-8 with a mark. The last two are checked once on the finished
// bytes: the first bytes, and a UTF-8 check from the first byte above 127
// (none at all for plain ASCII). The file is written to
// a temporary file in the target's folder, flushed and synced, and renamed
// over the target only when everything was written; a failure leaves the old
// file untouched and throws EFileError with the system's reason.
#include <QByteArray>
#include "support/CellText.h"
#include <QString>
#include <QStringList>
#include <functional>

enum class TTextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// The encoding the reading rules find in file bytes.
TTextEncoding EncodingOf(const QByteArray &bytes);
// Decodes file bytes by the reading rules (mark, UTF-8 detection, NUL).
QString DecodeText(const QByteArray &bytes, TTextEncoding *encoding = nullptr);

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

// Windows-1252: the characters of the bytes 0x80 to 0x9F, and of any byte.
extern const char16_t kAnsiHighChars[32];
inline char16_t AnsiToChar(unsigned char c)
{
    return (c >= 0x80 && c < 0xA0) ? kAnsiHighChars[c - 0x80] : char16_t(c);
}

// The lines of a file's bytes, decoded one at a time, so that a large file
// is never held as one decoded text beside its bytes. Same rules as
// DecodeText followed by SplitLines.
class TTextLineReader {
public:
    explicit TTextLineReader(const QByteArray &bytes);
    TTextEncoding Encoding() const { return FEncoding; }
    // The next line; false at the end. The view stays valid until the next call.
    bool Next(QStringView &line);
    // The next line's bytes, undecoded (Windows-1252 and UTF-8 only).
    bool NextBytes(QByteArrayView &line);
    // A quick upper estimate of the number of lines (for reserving space).
    qsizetype EstimateLines() const;
    // The bytes of text (no mark, nothing after a NUL); UTF-16: characters.
    qsizetype TextSize() const { return FEnd - FPos; }

private:
    QByteArray FBytes;
    qsizetype FPos = 0;
    qsizetype FEnd = 0;
    TTextEncoding FEncoding = TTextEncoding::Ansi;
    QString FWide;       // UTF-16 files: the whole decoded text
    QString FLine;       // the current line of a byte-coded file
};

// The lines of a text file read in blocks of a few megabytes, so that a
// large file is never held whole beside what is made of it (a UTF-16 file is
// decoded whole). The same rules as TTextLineReader on the file's bytes.
// Throws EFileError ("Cannot read <path>: <reason>") when the file cannot be
// opened or read, also from Next.
class TTextFileReader {
public:
    // One pass: a file without a mark is read once, as Windows-1252, and
    // whether it is UTF-8 after all is known only once every line has been
    // read (TurnedOutUtf8). Otherwise a first pass decides the encoding.
    enum class TPasses { Two, One };
    explicit TTextFileReader(const QString &path, TPasses passes = TPasses::Two);
    ~TTextFileReader();
    TTextFileReader(const TTextFileReader &) = delete;
    TTextFileReader &operator=(const TTextFileReader &) = delete;

    TTextEncoding Encoding() const { return FEncoding; }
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
    TTextEncoding FEncoding = TTextEncoding::Ansi;
    qsizetype FLineEstimate = 1;
    qsizetype FTextSize = 0;
    qsizetype FLeft = 0;         // bytes of text not yet read into the buffer
    QByteArray FBuf;             // the block being read
    qsizetype FPos = 0, FLen = 0;
    bool FWhole = false;         // everything is in FBuf (or FWide)
    QString FWide;               // UTF-16 files: the whole decoded text
    qsizetype FWidePos = 0;
    QString FLine;
    bool FOnePass = false;
    bool FUtf8 = true, FMulti = false;   // one pass: what the bytes so far are
    unsigned char FCarry[4] = {};       // a UTF-8 sequence cut by a block's end
    int FCarried = 0;
};

// Reads a whole file; throws EFileError when it cannot be opened or read.
QByteArray ReadFileBytes(const QString &path);
QString ReadTextFile(const QString &path, TTextEncoding *encoding = nullptr);
QStringList ReadTextLines(const QString &path, TTextEncoding *encoding = nullptr);

// Windows-1252 conversions. CanEncodeAnsi tells whether every character fits.
bool CanEncodeAnsi(QStringView s);
QByteArray EncodeAnsi(QStringView s);           // characters that do not fit become '?'
QString DecodeAnsi(QByteArrayView bytes);

// Builds the bytes of a text file line by line by the writing rules:
// Windows-1252, or UTF-8 with a mark from the first character that needs it
// (what was added before is converted then, so each text is given only once).
// Take() makes the final choice: Windows-1252 bytes that would read back as
// something else (a leading mark, valid UTF-8) are converted to UTF-8 there.
// A line may be given whole (AddLine) or in pieces (AddText, AddAscii)
// followed by EndLine.
class TLineEncoder {
public:
    explicit TLineEncoder(qsizetype expectedBytes = 0);
    void AddLine(QStringView line)
    {
        AddText(line);
        EndLine();
    }
    void AddText(QStringView text);
    // Text of one byte a character (U+0000 to U+00FF).
    void AddLatin1(QLatin1StringView text);
    // c must be a character from 1 to 127.
    void AddAscii(char c)
    {
        if (FLen == FCap)
            Grow(1);
        FData[FLen++] = c;
    }
    void EndLine()
    {
        if (FLen + 2 > FCap)
            Grow(2);
        FData[FLen++] = '\r';
        FData[FLen++] = '\n';
    }
    // Room for n bytes of ASCII (1 to 127, the same in both encodings)
    // written directly; Commit(used) then adds the used part.
    char *RawSpace(qsizetype n)
    {
        Ensure(n);
        return FData + FLen;
    }
    void Commit(qsizetype used) { FLen += used; }
    // UTF-8 so far (Take() may still choose UTF-8 for Windows-1252 text).
    bool IsUtf8() const { return FUtf8; }
    // The finished bytes; the encoder is empty afterwards.
    QByteArray Take();

    // For writing a file in parts: the encoding decided beforehand (by a
    // TEncodingCheck over everything the file will hold), given before
    // anything is added; UTF-8 starts with the mark. The encoder then never
    // changes it, and the bytes are taken part by part: Pending() is what was
    // added since the last ClearPending(), which keeps the buffer.
    void FixEncoding(bool utf8);
    qsizetype PendingSize() const { return FLen; }
    QByteArrayView Pending() const { return QByteArrayView(FData, FLen); }
    void ClearPending() { FLen = 0; }

private:
    void Grow(qsizetype more);
    void Ensure(qsizetype more)
    {
        if (FLen + more > FCap)
            Grow(more);
    }
    void SwitchToUtf8();
    void AddUtf8(QStringView text);
    // Windows-1252 bytes that another reading rule would claim.
    bool AnsiWouldMisread() const;

    QByteArray FOut;      // sized to its capacity FCap; FLen bytes are used
    char *FData = nullptr;
    qsizetype FCap = 0;
    qsizetype FLen = 0;
    bool FUtf8 = false;
    qsizetype FFirstHigh = -1;  // Windows-1252: where the first byte above 127 is
    bool FFixed = false;        // the encoding was given (FixEncoding)
};

// Decides the writing rules' encoding before a file is written, from the
// texts the file will hold: each text given whole (in any order) and
// everything written between them ASCII (commas, quotes, line breaks), and
// the file's first characters. UTF-8 when a character does not fit
// Windows-1252, or when the Windows-1252 bytes would read back as something
// else (they begin like a byte-order mark, or they are valid UTF-8): the
// same choice TLineEncoder makes over the whole file.
class TEncodingCheck {
public:
    void AddText(QStringView text);
    // One-byte text of a cell: its bytes are its Windows-1252 bytes.
    void AddText(TCellText text);
    void SetFileStart(QStringView start);
    bool NeedsUtf8() const { return !FFits || (FHigh && (FMarkLike || FValidUtf8)); }
    // UTF-8 whatever the rest of the file holds (a character does not fit
    // Windows-1252); NeedsUtf8 may still turn false until then, when a
    // later text is not valid UTF-8.
    bool MustBeUtf8() const { return !FFits; }

private:
    bool FFits = true;        // every character fits Windows-1252
    bool FHigh = false;       // a byte above 127 is written
    bool FValidUtf8 = true;   // every run of such bytes is valid UTF-8
    bool FMarkLike = false;   // the file begins like a byte-order mark
    QByteArray FScratch;
};

// Encodes lines (CR LF after each) by the writing rules.
QByteArray EncodeLines(const QStringList &lines);
// Line producer form: line(i) gives line i of count.
QByteArray EncodeLines(qsizetype count, const std::function<QString(qsizetype)> &line);

// Writes bytes safely over path (temporary file, flush, fsync, rename, folder
// fsync). Throws EFileError("Cannot write <path>: <reason>") on failure.
// The target is checked and resolved first (ResolveWriteTarget in
// support/Files.h): only a regular file is replaced, a symbolic link of the
// user's is followed and the folder of the file it leads to is synced, and
// the new file gets the permission bits and group of `like` (the register a
// report or split is made from) or else of the file it replaces.
void SaveFileSafely(const QString &path, const QByteArray &bytes, const QString &like = QString());
// The same, the bytes given in parts: next() returns the next part (valid
// until the following call), an empty one at the end. A large file is so
// written through one buffer instead of being held whole.
void SaveFileSafely(const QString &path, const std::function<QByteArrayView()> &next,
                    const QString &like = QString());
// Encodes and writes lines safely.
void WriteTextLines(const QString &path, const QStringList &lines, const QString &like = QString());
