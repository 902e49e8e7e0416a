// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The encodings of text files, and the rules by which file bytes are read.
//
// Reading: a leading byte-order mark selects UTF-8 (EF BB BF), UTF-16 LE
// (FF FE) or UTF-16 BE (FE FF) and is dropped. Without a mark the bytes are
// read as UTF-8 when they are valid UTF-8 and hold at least one multi-byte
// sequence (a file typed in a UTF-8 text editor), otherwise as Windows-1252
// (the fixed "ANSI" code page of the program, so files made on Windows read
// back unchanged). A NUL character ends the text.
#include <QByteArray>
#include <QString>

enum class TTextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// The encoding the reading rules find in file bytes.
TTextEncoding EncodingOf(const QByteArray &bytes);
// Decodes file bytes by the reading rules (mark, UTF-8 detection, NUL).
QString DecodeText(const QByteArray &bytes, TTextEncoding *encoding = nullptr);

// Where the text of a file's bytes lies and how it is coded. For the
// byte-coded forms the end is already cut at the first NUL byte (a NUL byte
// is the NUL character in both of them).
struct TTextLayout {
    TTextEncoding encoding = TTextEncoding::Ansi;
    qsizetype begin = 0;
    qsizetype end = 0;
};
TTextLayout LayoutOf(const QByteArray &bytes);

// The characters of n bytes of UTF-16, up to the first NUL.
QString DecodeUtf16(const unsigned char *p, qsizetype n, bool bigEndian);

// Checks bytes as UTF-8 and notes in multi whether a multi-byte sequence
// was seen. Returns how many bytes were checked: a sequence cut off by the
// end is left unchecked for the next part; -1 when the bytes are not UTF-8.
qsizetype CheckUtf8(const unsigned char *p, qsizetype n, bool &multi);
// Valid UTF-8 with at least one multi-byte sequence.
bool LooksLikeUtf8(const unsigned char *p, qsizetype n);

// Windows-1252: the characters of the bytes 0x80 to 0x9F, and of any byte.
extern const char16_t kAnsiHighChars[32];
inline char16_t AnsiToChar(unsigned char c)
{
    return (c >= 0x80 && c < 0xA0) ? kAnsiHighChars[c - 0x80] : char16_t(c);
}
// The byte of a character, or -1 when Windows-1252 cannot hold it.
inline int AnsiByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kAnsiHighChars[i] == c)
            return 0x80 + i;
    return -1;
}

// Windows-1252 conversions. CanEncodeAnsi tells whether every character fits.
bool CanEncodeAnsi(QStringView s);
QByteArray EncodeAnsi(QStringView s);           // characters that do not fit become '?'
QString DecodeAnsi(QByteArrayView bytes);
