// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Files.h"
#include "support/AppError.h"
#include "support/FailureReason.h"
#include "support/FileOps.h"
#include "support/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Position of the last character of the folder part, or -1.
qsizetype LastDelimiter(const QString &path) { return path.lastIndexOf(PathDelim); }

// Position of the dot that starts the extension, or -1.
qsizetype ExtensionDot(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name starts no extension: in "/a.b/c" the dot is at 2 and the last
    // delimiter at 4, so the result is -1.
    return dot > LastDelimiter(path) ? dot : -1;
}

} // namespace

QString AddPathDelimiter(const QString &path)
{
    if (path.endsWith(PathDelim))
        return path;
    return path + PathDelim;
}

QString StripExt(const QString &fileName)
{
    const qsizetype dot = ExtensionDot(fileName);
    return dot < 0 ? fileName : fileName.left(dot);
}

// Without a delimiter the position is -1 and mid(0) takes the whole path. Only the last extension
// goes: "/a/b.tar.gz" gives "b.tar".
QString BaseFileName(const QString &path) { return StripExt(path.mid(LastDelimiter(path) + 1)); }

QString ExtractFilePath(const QString &path) { return path.left(LastDelimiter(path) + 1); }

QString ExtractFileExt(const QString &path)
{
    const qsizetype dot = ExtensionDot(path);
    return dot < 0 ? QString() : path.mid(dot);
}

bool WriteTextToFile(const QString &fileName, const QString &text)
{
    if (fileName.isEmpty())
        return false;
    TWriteTarget target;
    try {
        target = ResolveWriteTarget(fileName);
    } catch (const AppError &) {
        return false;
    }
    QFile file(target.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (!text.isEmpty()) {
        const QByteArray bytes = text.toUtf8();
        // A short write is a failure too. Opening has already truncated the file, so its old text
        // is gone by then.
        if (file.write(bytes) != bytes.size())
            return false;
    }
    if (!file.flush())
        return false;
    file.close();
    // Read after close, so that an error in closing counts as well.
    return file.error() == QFileDevice::NoError;
}

bool CreateEmptyFile(const QString &fileName)
{
    if (!WriteTextToFile(fileName, QString()))
        return false;
    const QFileInfo info(fileName);
    return info.isFile() && info.size() == 0;
}

bool FileExists(const QString &path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

bool PathEntryExists(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

TWriteTarget ResolveWriteTarget(const QString &path, const QString &like)
{
    auto fail = [](const QString &what, const QString &reason) {
        throw EFileError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(what), reason));
    };
    TWriteTarget t;
    QString current = path;
    struct stat st;
    for (int hop = 0;; ++hop) {
        if (hop > 40)
            fail(path, SystemReason(ELOOP));
        const QByteArray native = QFile::encodeName(current);
        if (::lstat(native.constData(), &st) != 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                break;  // a new file; a missing folder fails when it is created
            fail(current, SystemReason(errno));
        }
        if (S_ISLNK(st.st_mode)) {
            if (st.st_uid != ::geteuid())
                fail(current, QStringLiteral("it is a symbolic link that belongs to another user."));
            const QString to = QFile::symLinkTarget(current);
            if (to.isEmpty())
                fail(current, SystemReason(errno ? errno : EINVAL));
            current = to;  // absolute, resolved against the link's folder
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            if (current == path)
                fail(path, QStringLiteral("it is not a regular file."));
            fail(path, QStringLiteral("it leads to %1, which is not a regular file.")
                           .arg(QDir::toNativeSeparators(current)));
        }
        t.exists = true;
        break;
    }
    t.path = current;

    struct stat from;
    bool known = false;
    if (!like.isEmpty() && ::stat(QFile::encodeName(like).constData(), &from) == 0 && S_ISREG(from.st_mode))
        known = true;
    else if (t.exists) {
        from = st;
        known = true;
    }
    if (known) {
        t.mode = int(from.st_mode & 0777);
        t.group = from.st_gid;
        if (::geteuid() == 0)
            t.owner = from.st_uid;
    }
    return t;
}

int CreateModeFor(const TWriteTarget &target)
{
    if (target.mode < 0)
        return -1;
    int mode = target.mode & 0777;
    if (target.owner >= 0 || (target.group >= 0 && gid_t(target.group) != ::getegid()))
        mode &= ~0077;
    return mode;
}

void ApplyTargetMode(int fd, const TWriteTarget &target)
{
    if (fd < 0 || target.mode < 0)
        return;
    int mode = target.mode;
    if (target.group >= 0 || target.owner >= 0) {
        // An id of -1 tells fchown to leave that owner or group as it is.
        const uid_t uid = target.owner >= 0 ? uid_t(target.owner) : uid_t(-1);
        const gid_t gid = target.group >= 0 ? gid_t(target.group) : gid_t(-1);
        struct stat now;
        // fchown can fail over the owner while the file already has the wanted group, so the group
        // is looked up before its access is taken away. If it differs or cannot be read, 0660
        // becomes 0600.
        if (::fchown(fd, uid, gid) != 0 && target.group >= 0
            && (::fstat(fd, &now) != 0 || now.st_gid != gid))
            mode &= ~0070;  // another group than the register's: it gets no access
    }
    // A file system without permissions refuses this; the file then has
    // what that file system gives every file.
    (void)::fchmod(fd, mode_t(mode));
}

void CheckReadableFile(const QString &path)
{
    struct stat st;
    // A path that stat cannot examine passes, and so does a folder; neither is reported here.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        throw EFileError(QStringLiteral("Cannot read %1: it is not a regular file.")
                             .arg(QDir::toNativeSeparators(path)));
}

bool DirectoryExists(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool CopyFileReplacing(const QString &src, const QString &dst)
{
    if (!FileExists(src) || dst.isEmpty() || DirectoryExists(dst))
        return false;
    // The copy keeps the register's permission bits and group, and never
    // replaces anything but a regular file.
    TWriteTarget target;
    try {
        target = ResolveWriteTarget(dst, src);
    } catch (const AppError &) {
        return false;
    }
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // The copy goes to a temporary file beside the target and replaces the
    // target only once it is complete and on disk, so a failed copy leaves
    // the old file.
    TSaveFile out(target.path);
    out.SetCreateMode(CreateModeFor(target));
    if (!out.OpenTemporary())
        return false;
    ApplyTargetMode(out.handle(), target);
    TFileOps &ops = TFileOps::instance();
    // One buffer for every piece (a new one each time would be mapped and
    // faulted in afresh).
    constexpr qint64 chunk = 1 << 20;
    QByteArray buffer(chunk, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), chunk);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        for (qint64 done = 0; done < got;) {
            const qint64 w = ops.Write(out, buffer.constData() + done, got - done);
            if (w <= 0)
                return false;
            done += w;
        }
    }
    if (in.error() != QFileDevice::NoError || !ops.Flush(out) || out.error() != QFileDevice::NoError ||
        !ops.Sync(out))
        return false;  // the temporary file goes with `out`
    return out.Commit();
}

bool RenameFile(const QString &src, const QString &dst)
{
    if (src.isEmpty() || dst.isEmpty() || QFileInfo::exists(dst))
        return false;
    return QFile::rename(src, dst);
}

bool DeleteFile(const QString &path) { return !path.isEmpty() && QFile::remove(path); }

QString CurrentDir() { return QDir::currentPath(); }
