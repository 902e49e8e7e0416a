// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/KeptCopy.h"
#include "support/AppError.h"
#include "support/Clock.h"
#include "support/FailureReason.h"
#include "support/Files.h"
#include "support/SafeSave.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

QString KeptCopyPath(const QString &registerPath, const QString &kind, const QDateTime &when)
{
    const QFileInfo info(registerPath);
    QString base = info.fileName();
    if (base.endsWith(QStringLiteral(".lb"), Qt::CaseInsensitive))
        base.chop(3);
    const QString stem = AddPathDelimiter(info.path()) + base + QLatin1Char('.') + kind + QLatin1Char('-')
                         + when.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString path = stem + QStringLiteral(".lb");
    for (int n = 2; PathEntryExists(path); ++n)
        path = stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".lb");
    return path;
}

QString KeepCopyBeside(const QString &registerPath, const QString &source, const QString &kind)
{
    return KeepCopyAs(registerPath, source, KeptCopyPath(registerPath, kind, Clock::instance().now()), kind);
}

QString KeepCopyAs(const QString &registerPath, const QString &source, const QString &chosen, const QString &kind)
{
    const QString copy =
        PathEntryExists(chosen) ? KeptCopyPath(registerPath, kind, Clock::instance().now()) : chosen;
    QFile in(source);
    errno = 0;
    if (!in.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot keep a copy of %1: %2")
                             .arg(QDir::toNativeSeparators(source), FailureReason(in, errno)));
    QByteArray buffer;
    SaveFileSafely(
        copy,
        [&]() -> QByteArrayView {
            errno = 0;
            buffer = in.read(1 << 20);
            if (in.error() != QFileDevice::NoError)
                throw EFileError(QStringLiteral("Cannot keep a copy of %1: %2")
                                     .arg(QDir::toNativeSeparators(source), FailureReason(in, errno)));
            return buffer;
        },
        registerPath);
    return copy;
}
