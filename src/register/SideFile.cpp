// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/SideFile.h"
#include "support/FailureReason.h"
#include "support/Files.h"
#include "support/SafeSave.h"
#include "support/TextFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <unistd.h>

TSideFile::TSideFile(const QString &registerPath, const QString &kind)
    : FRegister(registerPath), FPath(PathFor(registerPath, kind))
{
}

QString TSideFile::PathFor(const QString &registerPath, const QString &kind)
{
    const QFileInfo info(registerPath);
    QString base = info.fileName();
    if (base.endsWith(QStringLiteral(".lb"), Qt::CaseInsensitive))
        base.chop(3);
    return AddPathDelimiter(info.path()) + base + QLatin1Char('.') + kind;
}

QString TSideFile::Read()
{
    const TFileIdentity now = TFileIdentity::Of(FPath);
    if (!now.exists && !PathEntryExists(FPath)) {
        FKnown = now;
        FKnownBytes.clear();
        return QString();
    }
    const QByteArray bytes = ReadFileBytes(FPath);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        throw EFileError(QStringLiteral("Cannot read %1: it is not UTF-8 text.").arg(QDir::toNativeSeparators(FPath)));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.remove(QLatin1Char('\r'));
    FKnown = now;
    FKnownBytes = bytes;
    return text;
}

bool TSideFile::ChangedOnDisk() const
{
    const TFileIdentity now = TFileIdentity::Of(FPath);
    if (now == FKnown)
        return false;
    if (now.exists != FKnown.exists || !now.regular || now.size != FKnown.size)
        return true;
    try {
        return ReadFileBytes(FPath) != FKnownBytes;
    } catch (const EFileError &) {
        return true;
    }
}

void TSideFile::Remember(const QByteArray &bytes)
{
    FKnown = TFileIdentity::Of(FPath);
    FKnownBytes = bytes;
}

void TSideFile::CheckUnchanged(bool force) const
{
    if (!force && ChangedOnDisk())
        throw ESideFileChanged(
            QStringLiteral("%1 was changed by another program since Ledgerbox read it. Its changes are kept; "
                           "reopen the register to see them.")
                .arg(QDir::toNativeSeparators(FPath)));
}

void TSideFile::Write(const QString &text, bool force)
{
    CheckUnchanged(force);
    QByteArray bytes = text.toUtf8();
    if (!bytes.endsWith('\n'))
        bytes.append('\n');
    SaveFileSafely(FPath, bytes, FRegister);
    Remember(bytes);
}

void TSideFile::Remove(bool force)
{
    if (!PathEntryExists(FPath)) {
        Remember(QByteArray());
        return;
    }
    CheckUnchanged(force);
    if (::unlink(QFile::encodeName(FPath).constData()) != 0)
        throw EFileError(QStringLiteral("Cannot delete %1: %2").arg(QDir::toNativeSeparators(FPath), SystemReason(errno)));
    Remember(QByteArray());
}

EFileError TSideFile::LineError(int line, const QString &why) const
{
    return EFileError(QStringLiteral("Cannot read %1, line %2: %3").arg(QDir::toNativeSeparators(FPath)).arg(line).arg(why));
}
