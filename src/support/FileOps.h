// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The steps by which a file is written safely (SaveFileSafely, the backup
// copy): creating the temporary file, writing, flushing, syncing and
// renaming it over the target (or exchanging it with the target). They all go through the installed TFileOps,
// so that tests can make any one of them fail the way a full disk, a broken
// device or a lost connection would. The default implementation calls the
// system.
//
// Each step works like the call it is named after: on failure it returns -1
// (or false) and leaves the system's error number in errno.
#include <QString>
#include <QtGlobal>

class QFileDevice;

class TFileOps {
public:
    virtual ~TFileOps() = default;
    // open(2) of a new file; the file descriptor, or -1.
    virtual int Create(const QString &path, int flags, unsigned mode);
    // Bytes stored by one write (at most size; fewer is not a failure), or -1.
    virtual qint64 Write(QFileDevice &file, const char *data, qint64 size);
    // Hands what the device still buffers to the system.
    virtual bool Flush(QFileDevice &file);
    // fsync(2): the data is on the disk.
    virtual bool Sync(QFileDevice &file);
    // rename(2): replaces `to` by `from` in one step.
    virtual bool Rename(const QString &from, const QString &to);
    // renameat2(2) with RENAME_EXCHANGE: `from` and `to` trade places in one
    // step, so the file that stood at `to` is afterwards at `from`. EINVAL
    // (or ENOSYS, EOPNOTSUPP) where the file system cannot do it.
    virtual bool Exchange(const QString &from, const QString &to);
    // renameat2(2) with RENAME_NOREPLACE: a rename that fails with EEXIST
    // when `to` exists.
    virtual bool RenameNoReplace(const QString &from, const QString &to);

    static TFileOps &instance();
    // The caller keeps ownership; nullptr restores the system's operations.
    static void setInstance(TFileOps *ops);
};
