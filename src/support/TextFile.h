// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and writing whole text files: registers, sorted and split
// registers, reports. Read by the reading rules of support/TextEncoding.h and
// the line-break rules of support/LineReader.h; written by the writing rules
// of support/LineEncoder.h and replaced safely (support/SafeSave.h).
#include "support/TextEncoding.h"
#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads a whole file; throws EFileError when it cannot be opened or read.
QByteArray ReadFileBytes(const QString &path);
QString ReadTextFile(const QString &path, TTextEncoding *encoding = nullptr);
QStringList ReadTextLines(const QString &path, TTextEncoding *encoding = nullptr);

// Encodes and writes lines safely.
void WriteTextLines(const QString &path, const QStringList &lines, const QString &like = QString());
