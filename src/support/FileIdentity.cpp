// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FileIdentity.h"
#include "support/ContentHash.h"

#include <QFile>

#include <sys/stat.h>

namespace {
TFileIdentity FromStat(const struct stat &st)
{
    TFileIdentity id;
    id.exists = true;
    id.regular = S_ISREG(st.st_mode);
    id.device = qint64(st.st_dev);
    id.inode = qint64(st.st_ino);
    id.size = qint64(st.st_size);
    id.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    id.mode = int(st.st_mode & 07777);
    return id;
}
} // namespace

TFileIdentity TFileIdentity::Of(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return TFileIdentity();
    return FromStat(st);
}

TFileIdentity TFileIdentity::OfHandle(int fd)
{
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return TFileIdentity();
    return FromStat(st);
}

bool TFileIdentity::SameContent(const TFileIdentity &now, const QString &path) const
{
    if (*this == now)
        return true;
    if (!hashed || !exists || !now.regular || device != now.device || inode != now.inode || size != now.size)
        return false;
    quint64 h = 0;
    qint64 bytes = 0;
    return HashFileContent(path, h, bytes) && bytes == size && h == hash;
}
