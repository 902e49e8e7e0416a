#pragma once
// Reading and writing whole text files: registers, sorted and split
// registers, reports.
//
// Reading: a leading byte-order mark selects UTF-8 (EF BB BF), UTF-16 LE
// (FF FE) or UTF-16 BE (FE FF) and is dropped. Without a mark the bytes are
// read as UTF-8 when they are valid UTF-8 and hold at least one multi-byte
// sequence, otherwise as Windows-1252 (the fixed "ANSI" code page of the
// program). A NUL character ends the text. CR LF, a lone CR and a lone LF
// each end a line; a break at the very end adds no empty line.
//
// Writing: every line is followed by CR LF. The text is written in
// Windows-1252 without a mark; when a line holds a character that code page
// cannot represent, the whole file is written as UTF-8 with a mark instead,
// so that nothing is lost. The file is written to a temporary file in the
// target's folder, flushed and synced, and renamed over the target only when
// everything was written; a failure leaves the old file untouched and throws
// EFileError with the system's reason.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

enum class TTextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Decodes file bytes by the reading rules (mark, UTF-8 detection, NUL).
QString DecodeText(const QByteArray &bytes, TTextEncoding *encoding = nullptr);
// Calls fn for every line of text by the line-break rules.
void ForEachLine(QStringView text, const std::function<void(QStringView)> &fn);
QStringList SplitLines(QStringView text);

// Reads a whole file; throws EFileError when it cannot be opened or read.
QString ReadTextFile(const QString &path, TTextEncoding *encoding = nullptr);
QStringList ReadTextLines(const QString &path, TTextEncoding *encoding = nullptr);

// Windows-1252 conversions. CanEncodeAnsi tells whether every character fits.
bool CanEncodeAnsi(QStringView s);
QByteArray EncodeAnsi(QStringView s);           // characters that do not fit become '?'
QString DecodeAnsi(QByteArrayView bytes);

// Encodes lines (CR LF after each) by the writing rules.
QByteArray EncodeLines(const QStringList &lines);

// Writes bytes safely over path (temporary file, flush, fsync, rename, folder
// fsync). Throws EFileError("Cannot write <path>: <reason>") on failure.
void SaveFileSafely(const QString &path, const QByteArray &bytes);
// Encodes and writes lines safely.
void WriteTextLines(const QString &path, const QStringList &lines);

// Line producer form for large files: gen(i) gives line i of count.
QByteArray EncodeLines(qsizetype count, const std::function<QString(qsizetype)> &line);
