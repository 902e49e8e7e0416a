// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TextFile.h"
#include "support/AppError.h"
#include "support/FailureReason.h"
#include "support/Files.h"
#include "support/LineEncoder.h"
#include "support/LineReader.h"
#include "support/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

QByteArray ReadFileBytes(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    auto fail = [&](const QString &reason) {
        throw EFileError(QStringLiteral("Cannot read %1: %2").arg(shown, reason));
    };
    if (QFileInfo(path).isDir())
        fail(SystemReason(EISDIR));
    CheckReadableFile(path);
    QFile f(path);
    errno = 0;
    if (!f.open(QIODevice::ReadOnly))
        fail(FailureReason(f, errno));
    errno = 0;
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        fail(FailureReason(f, errno));
    return bytes;
}

QString ReadTextFile(const QString &path, TTextEncoding *encoding)
{
    return DecodeText(ReadFileBytes(path), encoding);
}

QStringList ReadTextLines(const QString &path, TTextEncoding *encoding)
{
    TTextLineReader reader(ReadFileBytes(path));
    if (encoding)
        *encoding = reader.Encoding();
    QStringList lines;
    QStringView line;
    while (reader.Next(line))
        lines.append(line.toString());
    return lines;
}

void WriteTextLines(const QString &path, const QStringList &lines, const QString &like)
{
    SaveFileSafely(path, EncodeLines(lines), like);
}
