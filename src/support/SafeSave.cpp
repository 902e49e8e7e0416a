// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SafeSave.h"
#include "support/AppError.h"
#include "support/ContentHash.h"
#include "support/FailureReason.h"
#include "support/FileOps.h"
#include "support/Files.h"
#include "support/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

namespace {

void SyncFolderOf(const QString &path)
{
    // The rename is durable only once the folder is synced. A failure here
    // cannot be undone (the new file is already in place), so it is not
    // reported.
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// checked: the target is replaced by Commit(checks) (an exchange where it can be).
void WriteSafely(const QString &path, const std::function<QByteArrayView()> &next, const QString &like,
                 const TReplaceChecks &checks, bool checked)
{
    const QString shown = QDir::toNativeSeparators(path);
    auto fail = [&](const QString &reason) -> void {
        throw EFileError(QStringLiteral("Cannot write %1: %2").arg(shown, reason));
    };
    if (path.isEmpty())
        throw EFileError(QStringLiteral("Cannot write the file: no file name is set."));
    if (QFileInfo(path).isDir())
        fail(SystemReason(EISDIR));
    // What is replaced: a regular file, reached through the user's own links.
    const TWriteTarget target = ResolveWriteTarget(path, like);

    TSaveFile file(target.path);
    TFileOps &ops = TFileOps::instance();
    std::optional<TContentHash> content;
    if (checks.written)
        content.emplace();
    file.SetCreateMode(CreateModeFor(target));
    errno = 0;
    if (!file.OpenTemporary())
        fail(FailureReason(file, errno));
    ApplyTargetMode(file.handle(), target);
    // A write on a nearly full disk may store only part of what it is given
    // and still report no error; keep writing until everything is stored or
    // a write fails.
    for (;;) {
        QByteArrayView part;
        try {
            part = next();
        } catch (...) {
            file.Cancel();
            throw;
        }
        if (part.isEmpty())
            break;
        if (content)
            content->Add(part);
        qsizetype written = 0;
        while (written < part.size()) {
            errno = 0;
            const qint64 w = ops.Write(file, part.data() + written, part.size() - written);
            if (w <= 0) {
                const QString reason = FailureReason(file, errno ? errno : EIO);
                file.Cancel();
                fail(reason);
            }
            written += w;
        }
    }
    // Flush, check and sync before the rename, so that the rename happens
    // only after the data is on disk.
    errno = 0;
    if (!ops.Flush(file) || file.error() != QFileDevice::NoError) {
        const QString reason = FailureReason(file, errno);
        file.Cancel();
        fail(reason);
    }
    if (!ops.Sync(file)) {
        const QString reason = SystemReason(errno);
        file.Cancel();
        fail(reason);
    }
    errno = 0;
    if (!(checked ? file.Commit(checks) : file.Commit()))
        fail(FailureReason(file, errno));
    if (content) {
        checks.written->hashed = true;
        checks.written->hash = content->Value();
    }
    SyncFolderOf(target.path);
}

} // namespace

void SaveFileSafely(const QString &path, const std::function<QByteArrayView()> &next, const QString &like)
{
    WriteSafely(path, next, like, TReplaceChecks(), false);
}

void SaveFileSafely(const QString &path, const std::function<QByteArrayView()> &next, const QString &like,
                    const TReplaceChecks &checks)
{
    WriteSafely(path, next, like, checks, true);
}

void SaveFileSafely(const QString &path, const QByteArray &bytes, const QString &like)
{
    bool given = false;
    SaveFileSafely(
        path,
        [&]() {
            if (given)
                return QByteArrayView();
            given = true;
            return QByteArrayView(bytes);
        },
        like);
}
