// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/RegisterLock.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>

TRegisterLock::TRegisterLock() = default;
TRegisterLock::~TRegisterLock() = default;

QString TRegisterLock::LockPathFor(const QString &registerPath)
{
    // Beside the file itself, so that a register reached through a link and
    // by its own name has one lock.
    const QFileInfo info(registerPath);
    const QString real = info.canonicalFilePath();
    const QFileInfo file(real.isEmpty() ? info.absoluteFilePath() : real);
    return file.absolutePath() + QStringLiteral("/.") + file.fileName() + QStringLiteral(".lock");
}

bool TRegisterLock::Held() const { return FLock && FLock->isLocked(); }

TRegisterLock::TResult TRegisterLock::Take(const QString &registerPath)
{
    FLock = std::make_unique<QLockFile>(LockPathFor(registerPath));
    FLock->setStaleLockTime(0);
    FHolderPid = 0;
    FHolderHost.clear();
    if (FLock->tryLock(0))
        return TResult::Taken;
    if (FLock->error() == QLockFile::LockFailedError) {
        QString app;
        FLock->getLockInfo(&FHolderPid, &FHolderHost, &app);
        FLock.reset();
        return TResult::InUse;
    }
    FLock.reset();
    return TResult::NotPossible;
}
