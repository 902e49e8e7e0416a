// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/RegisterLock.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A lock file that has not changed for this long while no holder can be
// read from it was left half made or emptied: no one holds it.
constexpr time_t kOwnerlessSeconds = 5;

bool QuietFor(const QString &path, time_t seconds)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)
           && ::time(nullptr) - st.st_mtim.tv_sec >= seconds;
}

bool PrivateFile(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 0077) == 0;
}

// Drops the toolkit's warning about a lock file that is already gone.
void QuietHandler(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

TRegisterLock::TRegisterLock() = default;
TRegisterLock::~TRegisterLock() = default;

QString TRegisterLock::LockPathFor(const QString &registerPath)
{
    // Beside the file itself, so that a register reached through a link and
    // by its own name has one lock.
    const QFileInfo info(registerPath);
    // Empty for a file that does not exist yet; the absolute path then serves.
    const QString real = info.canonicalFilePath();
    const QFileInfo file(real.isEmpty() ? info.absoluteFilePath() : real);
    return file.absolutePath() + QStringLiteral("/.") + file.fileName() + QStringLiteral(".lock");
}

bool TRegisterLock::Held() const { return FLock && FLock->isLocked(); }

TRegisterLock::TResult TRegisterLock::Take(const QString &registerPath)
{
    FPath = LockPathFor(registerPath);
    FPrivate = PrivateFile(registerPath);
    FLock = std::make_unique<QLockFile>(FPath);
    FLock->setStaleLockTime(0);
    FHolderPid = 0;
    FHolderHost.clear();
    if (TryLock())
        return TResult::Taken;
    if (FLock->error() == QLockFile::LockFailedError) {
        QString app;
        if (!FLock->getLockInfo(&FHolderPid, &FHolderHost, &app) && QuietFor(FPath, kOwnerlessSeconds)) {
            FLock->removeStaleLockFile();
            if (TryLock())
                return TResult::Taken;
            FLock->getLockInfo(&FHolderPid, &FHolderHost, &app);
        }
        if (FLock->error() == QLockFile::LockFailedError) {
            FLock.reset();
            return TResult::InUse;
        }
    }
    FLock.reset();
    return TResult::NotPossible;
}

bool TRegisterLock::TryLock()
{
    // Created private from the start when the register is private.
    const mode_t old = ::umask(0077);
    if (!FPrivate)
        ::umask(old);
    const bool taken = FLock->tryLock(0);
    ::umask(old);
    return taken;
}

bool TRegisterLock::Restore()
{
    if (!Held())
        return false;
    struct stat st;
    if (::lstat(QFile::encodeName(FPath).constData(), &st) == 0)
        return true;
    // Deleted under the window: made again, or lost to whoever took it.
    const QtMessageHandler previous = qInstallMessageHandler(QuietHandler);
    FLock->unlock();
    qInstallMessageHandler(previous);
    return TryLock();
}
