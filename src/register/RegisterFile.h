// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The register file: reading a whole register into a table and writing a
// table back as its file.
//
// One register per file, one entry per line: there is no header line and no
// other metadata, line k of the file is entry row k of the table (the
// header row is never written). Each line holds the eight fields of its
// entry in column order as comma text, read and written by the rules of
// RegisterLine.h.
//
// Reading follows the text rules (TextEncoding.h, LineReader.h): a
// byte-order mark selects the encoding and is dropped; without one the bytes
// are UTF-8 when they are valid UTF-8 with a multi-byte sequence, otherwise
// Windows-1252.
// CR LF, a lone CR and a lone LF each end a line; a break at the very end
// adds no empty line; a NUL character ends the text. An empty line is an
// entry whose cells are all empty. A Windows-1252 file is read straight
// from its bytes, without decoding it first: from the disk in parts of whole
// lines, several parts at once on the worker threads (each into text blocks
// of its own, the rows in the order of the lines), or line by line from
// bytes already in memory. Any other file is read one decoded line at a
// time. A file read as Windows-1252 that proves to be UTF-8 at its end is
// read again as UTF-8.
//
// The older layout has seven fields a line, without the Category column:
// Date, Check #, Description, Reconciled, Payment, Deposit, Balance. Only the
// first line decides: when it has exactly seven fields the user is asked
// whether to convert the file. On yes, every line of two fields or more gets
// a Category field of one space at position 2 (the line rebuilt as comma
// text) and the table differs from the file until it is saved; on no,
// nothing is read.
//
// Writing: the entry rows' lines one after the other, each followed by
// CR LF, in one encoding decided over every cell before the first byte is
// written: Windows-1252 without a mark, unless a character does not fit it
// or its bytes would read back as something else (a leading byte-order
// mark, valid multi-byte UTF-8); then UTF-8 with a mark. The file is written
// safely (SaveFileSafely): into a temporary file renamed over the target
// only once every byte is on disk. A large register is encoded in parts by
// the worker threads ahead of the writing, which takes them in order.
#include "register/RegisterTable.h"
#include "support/SaveFile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

// Asked once when a file has the older seven-field layout (with its path):
// true converts it, false declines the read.
using TUpgradeQuestion = std::function<bool(const QString &path)>;

// What a read found in a file that a save would not write back as it stands
// (line numbers count from 1; 0: none found).
struct TRegisterOddities {
    bool endedAtNul = false;     // the text ends at a NUL byte ...
    qsizetype nulAfterLine = 0;  // ... after so many lines; the rest is not read
    bool oddByte = false;        // a UTF-16 file of odd length: its last byte is no character
    qsizetype controlLine = 0;   // the first line with a control character outside quotes (no tab)
    qsizetype fieldsLine = 0;    // the first line without 7 or 8 fields ...
    int fields = 0;              // ... and its fields (kRegisterCols + 1: more than 8)
    bool Any() const { return endedAtNul || oddByte || controlLine > 0 || fieldsLine > 0; }
};

// Whether a character is a control character that a register holds only in
// quotes: below 32 and no tab (line breaks end lines).
inline bool IsStrayControl(char16_t c) { return c < 32 && c != u'\t' && c != u'\r' && c != u'\n'; }

class TRegisterFileReader {
public:
    // Reads the register file at path into into (replacing what it held;
    // the current cell the last entry's balance). upgraded tells whether
    // the older layout was converted. False when the conversion was
    // declined. Throws EFileError when the file cannot be read. odd, when
    // given, tells what a save would not write back as it stands; content,
    // when given, receives the hash of the bytes read (hashed false when
    // some were not read, as after a NUL).
    static bool ReadFile(const QString &path, TRegisterTable &into, bool &upgraded, const TUpgradeQuestion &ask,
                         TRegisterOddities *odd = nullptr, TFileIdentity *content = nullptr);
    // The same from the bytes of a register file already read (path names
    // it in the question), decoding one line at a time.
    static bool ReadBytes(const QString &path, const QByteArray &bytes, TRegisterTable &into, bool &upgraded,
                          const TUpgradeQuestion &ask);

    // Appends a row for every line of Windows-1252 bytes given in parts of
    // whole lines (next(part) gives the next part, false at the end), about
    // expectedRows of them. The parts are read into rows on several threads
    // at once; the rows come in the order of the lines. next is called by
    // one thread at a time, in turn, and with a buffer given back from an
    // earlier part when there is one; it is not called again after it
    // returns false or throws (which ends the call with that failure).
    // odd, when given, gets the first line without 7 or 8 fields and the
    // first with a stray control character (lines counted from the first
    // row appended).
    static void AppendAnsiLines(TRegisterTable &into, const std::function<bool(QByteArray &)> &next,
                                qsizetype expectedRows, TRegisterOddities *odd = nullptr);
};

// Whether the register file of the table is written as UTF-8 (decided over
// every cell before the first byte is written).
bool RegisterNeedsUtf8(const TRegisterTable &table);
// Writes the register file of the table safely (SaveFileSafely), encoding
// the rows a few megabytes at a time through one buffer, or in parts on the
// worker threads for a large register; the same bytes as EncodeRegister.
void WriteRegisterFile(const QString &path, const TRegisterTable &table);
// The same in the encoding already decided (RegisterNeedsUtf8).
void WriteRegisterFile(const QString &path, const TRegisterTable &table, bool utf8);
// The same with checks of what the save replaces (support/SaveFile.h).
void WriteRegisterFile(const QString &path, const TRegisterTable &table, const TReplaceChecks &checks);
void WriteRegisterFile(const QString &path, const TRegisterTable &table, bool utf8, const TReplaceChecks &checks);
// The bytes of the register file for the table (the entry rows, in the
// given order of table rows, or as they stand when order is empty).
// utf8 tells whether the bytes are UTF-8 (with a mark) or Windows-1252.
QByteArray EncodeRegister(const TRegisterTable &table, const std::vector<int> &order = {}, bool *utf8 = nullptr);
