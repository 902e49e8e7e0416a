// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One line of a register file: its comma text read into the eight cells of
// a row, and a row's cells written as one comma-text line.
//
// Reading: every cell empty first; the fields of the line (the delimited
// text rules of ForEachDelimitedField, with the comma as delimiter) fill
// the cells from column 0 on, an empty field stored as a single space;
// fields beyond the eighth are dropped. A line is read from UTF-16, or from
// Windows-1252 bytes without decoding them first: every byte that matters
// (blanks, quote, comma) is ASCII, and so the same character there.
//
// Writing: the cells as comma text (WriteCommaField, AddCommaField), joined
// by commas, followed by CR LF, in the encoder's encoding.
#include "register/RegisterTable.h"

#include <QByteArrayView>
#include <QStringView>

class TLineEncoder;

class TRegisterLine {
public:
    // Reads the cells of a line into base (room for Room(line) characters)
    // and sets ends (the end of every cell); returns the characters used.
    static qsizetype ParseCells(QStringView line, quint32 *ends, char16_t *base);
    // The same for a line of Windows-1252 bytes, as UTF-16 (room for
    // AnsiRoom), or kept as bytes when the line has none from 0x80 to 0x9F
    // (room for AnsiRoom bytes).
    static qsizetype ParseAnsiCells(const unsigned char *s, qsizetype n, quint32 *ends, char16_t *base);
    static qsizetype ParseAnsiBytes(const unsigned char *s, qsizetype n, quint32 *ends, char *base);
    // The cells never take more than the line plus one space per cell.
    static qsizetype Room(QStringView line) { return line.size() + kRegisterCols; }
    // The byte reader may write up to 16 characters past what it keeps.
    static qsizetype AnsiRoom(qsizetype bytes) { return bytes + kRegisterCols + 16; }

    // Appends a row read from a line of Windows-1252 bytes to the table (no
    // notification; for building a fresh table). The cells are read straight
    // into the table's text blocks as their bytes unless a character from
    // 0x80 to 0x9F makes the row UTF-16.
    static void AppendAnsi(TRegisterTable &table, QByteArrayView line);

    // Adds the comma text of the table's row as one line of a file being
    // written. A plain row whose quoted cells are known is written straight
    // into the encoder's buffer.
    static void Write(const TRegisterTable &table, int row, TLineEncoder &out);
};
