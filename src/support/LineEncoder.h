// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bytes of text files as the writing rules make them.
//
// Writing: every line is followed by CR LF; NUL characters are left out (on
// reading, a NUL would end the text and cost every line after it). The
// encoding is decided on the whole text, so that the file always reads back
// exactly (by the reading rules of support/TextEncoding.h): Windows-1252
// without a mark, unless
//   - a character does not fit in Windows-1252, or
//   - the bytes would start with a byte-order mark (a first cell beginning
//     with "ÿþ", "þÿ" or "ï»¿" gives FF FE, FE FF or EF BB BF), or
//   - the bytes would be valid multi-byte UTF-8 (text such as "MÃ©nage"),
// and then UTF-8 with a mark. The last two are checked once on the finished
// bytes: the first bytes, and a UTF-8 check from the first byte above 127
// (none at all for plain ASCII).
#include "support/CellText.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstring>
#include <functional>
#include <vector>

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
    // A cell's text as the table keeps it.
    void AddCell(TCellText text)
    {
        if (text.isLatin1())
            AddLatin1(text.latin1());
        else
            AddText(text.utf16());
    }
    // c must be a character from 1 to 127.
    void AddAscii(char c)
    {
        if (FLen == FCap)
            Grow(1);
        FData[FLen++] = c;
    }
    // n blanks (none when n is not above 0).
    void AddBlanks(qsizetype n)
    {
        if (n <= 0)
            return;
        Ensure(n);
        std::memset(FData + FLen, ' ', size_t(n));
        FLen += n;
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
    friend class TLineEncoderParts;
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
    // The bytes as they stand, without the final choice; the encoder is
    // empty afterwards.
    QByteArray TakeBytes();

    QByteArray FOut;      // sized to its capacity FCap; FLen bytes are used
    char *FData = nullptr;
    qsizetype FCap = 0;
    qsizetype FLen = 0;
    bool FUtf8 = false;
    qsizetype FFirstHigh = -1;  // Windows-1252: where the first byte above 127 is
    bool FFixed = false;        // the encoding was given (FixEncoding)
};

// A text file's lines encoded in parts, each by its own TLineEncoder (the
// parts may be filled side by side on threads), and joined into the bytes
// that one TLineEncoder given every line in order would make: Finish() makes
// Take()'s choice over the whole file and, where the file is UTF-8, converts
// the parts that are still Windows-1252 and keeps one mark, at its start.
// The parts are best made of whole lines: the check whether Windows-1252
// bytes would read back as UTF-8 then runs part by part, side by side,
// instead of on a joined copy.
class TLineEncoderParts {
public:
    explicit TLineEncoderParts(int count);
    int Count() const { return int(FParts.size()); }
    TLineEncoder &Part(int i) { return FParts[size_t(i)]; }
    // After the last line of every part: the final choice. The parts'
    // encoders are empty afterwards, their bytes in Pieces().
    void Finish();
    // The finished file in pieces, to be written one after the other
    // (valid while this object lives); and as one array.
    const std::vector<QByteArrayView> &Pieces() const { return FPieces; }
    qsizetype Size() const;
    QByteArray Join() const;
    // The pieces one after the other, an empty view at the end: the parts
    // form of SaveFileSafely (support/SafeSave.h).
    std::function<QByteArrayView()> Reader() const;

private:
    bool AnsiWouldMisread() const;

    std::vector<TLineEncoder> FParts;
    std::vector<QByteArray> FBytes;
    std::vector<QByteArrayView> FPieces;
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
