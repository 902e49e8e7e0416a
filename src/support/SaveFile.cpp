// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SaveFile.h"
#include "support/FileOps.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Replaces a file by filling a hidden temporary file beside it and renaming that over the target.
// OpenTemporary removes leftovers, creates the file and opens it as this device; the caller writes
// to it, and Commit closes and renames it. FTemporary marks a file not yet committed, which
// Cancel, also run by the destructor, deletes. The name carries the process id, by which
// RemoveStaleTemporaries tells abandoned files from those of a running process.
const QLatin1String kTemporaryTag(".ledgerbox-tmp-");
constexpr int kRandomLength = 6;

bool IsNameChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

QString RandomPart()
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString s(kRandomLength, Qt::Uninitialized);
    for (int i = 0; i < kRandomLength; ++i)
        s[i] = QLatin1Char(kChars[QRandomGenerator::global()->bounded(36)]);
    return s;
}

// The file a save of path replaces: the end of a chain of symbolic links.
QString ResolveLinks(const QString &path)
{
    QFileInfo info(path);
    int depth = 128;
    while (info.isSymLink() && --depth > 0)
        info.setFile(info.symLinkTarget());
    // A loop of links uses up the depth, and the path is then returned as it was given.
    return depth > 0 ? info.filePath() : path;
}

bool ProcessRuns(qint64 pid)
{
    // For 0 and negative numbers kill would address groups of processes, not a single one.
    if (pid <= 0 || pid > 0x7fffffff)
        return false;
    if (pid == ::getpid())
        return true;
    // EPERM: the process runs under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

// A temporary whose maker's process id runs (again, after a restart, or
// another process's) belongs to nobody when no one holds its advisory lock
// and it has not changed for a while (a file just created is locked an
// instant later; one just exchanged for the register is moved at once).
bool Abandoned(int dirFd, const char *name, const struct stat &st, int quietSeconds)
{
    if (::time(nullptr) - st.st_ctim.tv_sec < quietSeconds)
        return false;
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

} // namespace

QString TemporaryNamePrefix(const QString &targetName)
{
    return QLatin1Char('.') + targetName + kTemporaryTag;
}

bool IsTemporaryName(const QString &targetName, const QString &name, qint64 *pid)
{
    const QString prefix = TemporaryNamePrefix(targetName);
    if (!name.startsWith(prefix))
        return false;
    const QStringView rest = QStringView(name).mid(prefix.size());
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    // In "4711-ab12cd" the dash is at 4 and 11 - 4 - 1 = 6 characters follow. Ten digits are
    // enough for 2147483647, the largest id ProcessRuns looks up, and cannot overflow toLongLong.
    if (dash < 1 || dash > 10 || rest.size() - dash - 1 != kRandomLength)
        return false;
    for (qsizetype i = 0; i < dash; ++i)
        if (rest[i] < QLatin1Char('0') || rest[i] > QLatin1Char('9'))
            return false;
    for (qsizetype i = dash + 1; i < rest.size(); ++i)
        if (!IsNameChar(rest[i]))
            return false;
    if (pid)
        *pid = rest.left(dash).toLongLong();
    return true;
}

void RemoveStaleTemporaries(const QString &target, int quietSeconds)
{
    const QFileInfo info(target);
    const QString name = info.fileName();
    const QString folder = info.absolutePath();
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    const QByteArray prefix = QFile::encodeName(TemporaryNamePrefix(name));
    while (const dirent *e = ::readdir(dir)) {
        if (std::strncmp(e->d_name, prefix.constData(), size_t(prefix.size())) != 0)
            continue;
        qint64 pid = 0;
        if (!IsTemporaryName(name, QFile::decodeName(e->d_name), &pid))
            continue;
        struct stat st;
        if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (ProcessRuns(pid) && !Abandoned(dirFd, e->d_name, st, quietSeconds))
            continue;
        ::unlinkat(dirFd, e->d_name, 0);
    }
    ::closedir(dir);
}

TSaveFile::TSaveFile(const QString &target) : FTarget(ResolveLinks(target)) {}

TSaveFile::~TSaveFile() { Cancel(); }

unsigned TSaveFile::CreateMode(bool exists, const struct stat &st) const
{
    if (FCreateMode >= 0)
        return unsigned(FCreateMode) & 0777;
    return exists ? unsigned(st.st_mode) & 0777 : 0666;
}

bool TSaveFile::OpenTemporary()
{
    Cancel();
    const QByteArray target = QFile::encodeName(FTarget);
    struct stat st;
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && ::access(target.constData(), W_OK) != 0)
        return false;  // a file the user protected is not replaced

    RemoveStaleTemporaries(FTarget);
    const QFileInfo info(FTarget);
    const QString stem = info.absolutePath() + QLatin1Char('/') + TemporaryNamePrefix(info.fileName()) +
                         QString::number(::getpid()) + QLatin1Char('-');
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        FTemporary = stem + RandomPart();
        fd = TFileOps::instance().Create(FTemporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, CreateMode(exists, st));
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        FTemporary.clear();
        return false;
    }
    // Held while the file is written and until it is in place: it tells
    // that the file is someone's (RemoveStaleTemporaries).
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    if (exists)
        ::fchmod(fd, st.st_mode & 07777);
    if (!open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        const int err = errno ? errno : EIO;
        ::close(fd);
        ::unlink(QFile::encodeName(FTemporary).constData());
        FTemporary.clear();
        errno = err;
        return false;
    }
    return true;
}

namespace {
// The file system cannot exchange or rename without replacing.
bool Refused(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP; }
} // namespace

bool TSaveFile::Commit() { return Place(nullptr); }

bool TSaveFile::Commit(const TReplaceChecks &checks) { return Place(&checks); }

bool TSaveFile::Place(const TReplaceChecks *checks)
{
    if (FTemporary.isEmpty()) {
        errno = EBADF;
        return false;
    }
    // A second handle keeps the advisory lock until the file is in place
    // and tells what the new file is then.
    const int probe = ::fcntl(handle(), F_DUPFD_CLOEXEC, 0);
    errno = 0;
    close();
    auto fail = [&](int err) {
        if (probe >= 0)
            ::close(probe);
        Cancel();
        errno = err;
        return false;
    };
    if (error() != QFileDevice::NoError)
        return fail(errno);
    TFileOps &ops = TFileOps::instance();
    if (!checks) {
        if (!ops.Rename(FTemporary, FTarget))
            return fail(errno);
        FTemporary.clear();
        if (probe >= 0)
            ::close(probe);
        return true;
    }
    const QByteArray target = QFile::encodeName(FTarget);
    bool exchanged = false;
    try {
        bool placed = false;
        for (int attempt = 0; attempt < 3 && !placed; ++attempt) {
            struct stat st;
            const bool exists = ::lstat(target.constData(), &st) == 0;
            if (checks->beforeReplace)
                checks->beforeReplace(FTarget, true);
            int err = 0;
            if (exists) {
                exchanged = ops.Exchange(FTemporary, FTarget);
                placed = exchanged;
                err = errno;
                if (!placed && err == ENOENT && ::lstat(target.constData(), &st) != 0)
                    continue;   // it went in the meantime
            } else {
                placed = ops.RenameNoReplace(FTemporary, FTarget);
                err = errno;
                if (!placed && err == EEXIST)
                    continue;   // it came in the meantime: exchanged next time
            }
            if (placed)
                break;
            if (!Refused(err))
                return fail(err);
            // No exchange here: the last look, then a plain rename.
            if (checks->beforeReplace)
                checks->beforeReplace(FTarget, false);
            if (!ops.Rename(FTemporary, FTarget))
                return fail(errno);
            placed = true;
        }
        if (!placed)
            return fail(EBUSY);
    } catch (...) {
        if (probe >= 0)
            ::close(probe);
        Cancel();
        throw;
    }
    const QString replaced = exchanged ? FTemporary : QString();
    FTemporary.clear();
    if (checks->written)
        *checks->written = TFileIdentity::OfHandle(probe);
    if (probe >= 0)
        ::close(probe);
    if (exchanged) {
        if (checks->replaced)
            checks->replaced(replaced);
        else
            ::unlink(QFile::encodeName(replaced).constData());
    }
    return true;
}

void TSaveFile::Cancel()
{
    if (isOpen())
        close();
    if (!FTemporary.isEmpty()) {
        ::unlink(QFile::encodeName(FTemporary).constData());
        FTemporary.clear();
    }
}
