// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FileOps.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Passes each file step to a system or Qt call through a replaceable pointer. A failed step leaves
// its reason in errno, which must be read before another call overwrites it.
TFileOps systemOps;
TFileOps *current = &systemOps;
} // namespace

TFileOps &TFileOps::instance() { return *current; }
void TFileOps::setInstance(TFileOps *ops) { current = ops ? ops : &systemOps; }

int TFileOps::Create(const QString &path, int flags, unsigned mode)
{
    int fd;
    // A signal can interrupt open before it finishes; EINTR means try again, and any other error
    // ends the loop.
    do
        fd = ::open(QFile::encodeName(path).constData(), flags, mode_t(mode));
    while (fd < 0 && errno == EINTR);
    return fd;
}

qint64 TFileOps::Write(QFileDevice &file, const char *data, qint64 size)
{
    // Cleared first, so that a failure without a system error does not show an older number.
    errno = 0;
    return file.write(data, size);
}

bool TFileOps::Flush(QFileDevice &file)
{
    errno = 0;
    return file.flush() && file.error() == QFileDevice::NoError;
}

bool TFileOps::Sync(QFileDevice &file)
{
    int r;
    do
        r = ::fsync(file.handle());
    while (r != 0 && errno == EINTR);
    return r == 0;
}

bool TFileOps::Rename(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

namespace {
bool RenameAt2(const QString &from, const QString &to, unsigned flags)
{
    int r;
    do
        r = ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                        flags);
    while (r != 0 && errno == EINTR);
    return r == 0;
}
} // namespace

bool TFileOps::Exchange(const QString &from, const QString &to) { return RenameAt2(from, to, RENAME_EXCHANGE); }

bool TFileOps::RenameNoReplace(const QString &from, const QString &to)
{
    return RenameAt2(from, to, RENAME_NOREPLACE);
}
