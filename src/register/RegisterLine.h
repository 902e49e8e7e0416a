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
    static constexpr int kStrayControl = 0x100;
    // Reads the cells of a line into base (room for Room(line) characters)
    // and sets ends (the end of every cell); returns the characters used.
    // fields, when given, is set to the number of fields the line holds.
    static qsizetype ParseCells(QStringView line, quint32 *ends, char16_t *base, int *fields = nullptr);
    // The same for a line of Windows-1252 bytes, as UTF-16 (room for
    // AnsiRoom), or kept as bytes when the line has none from 0x80 to 0x9F
    // (room for AnsiRoom bytes).
    // fields, when given, is set to the number of fields the line holds
    // (kRegisterCols + 1 for any number beyond kRegisterCols), with
    // kStrayControl added when a control character other than a tab stands
    // outside quotes (a blank that a save drops).
    static qsizetype ParseAnsiCells(const unsigned char *s, qsizetype n, quint32 *ends, char16_t *base,
                                    int *fields = nullptr);
    static qsizetype ParseAnsiBytes(const unsigned char *s, qsizetype n, quint32 *ends, char *base,
                                    int *fields = nullptr);
    // The cells never take more than the line plus one space per cell.
    static qsizetype Room(QStringView line) { return line.size() + kRegisterCols; }
    // The byte reader may write up to 16 characters past what it keeps.
    static qsizetype AnsiRoom(qsizetype bytes) { return bytes + kRegisterCols + 16; }

    // Appends a row read from a line of Windows-1252 bytes to the table (no
    // notification; for building a fresh table). The cells are read straight
    // into the table's text blocks as their bytes unless a character from
    // 0x80 to 0x9F makes the row UTF-16. Returns the number of fields of
    // the line as ParseAnsiBytes gives it.
    static int AppendAnsi(TRegisterTable &table, QByteArrayView line);

    // Adds the comma text of the table's row as one line of a file being
    // written. A plain row whose quoted cells are known is written straight
    // into the encoder's buffer.
    static void Write(const TRegisterTable &table, int row, TLineEncoder &out);
};
