// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Guarding a register against other writers: the lock file that marks it as
// open, and the identity of its file on disk, which tells whether another
// program changed it since this program last read or wrote it.
#include <QString>
#include <QtGlobal>
#include <memory>

class QLockFile;

// What a register file was when it was last read or written: its device,
// inode, size, modification and change times (nanoseconds). A rename over
// the file gives it a new inode; writing into it moves the change time,
// which no program can set back. Comparing costs one stat, never a read.
struct TFileIdentity {
    bool exists = false;
    bool regular = false;  // a regular file (not a folder, pipe or device)
    qint64 device = 0;
    qint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0;
    qint64 changed = 0;

    // The identity of the file at path now (a symbolic link is followed).
    static TFileIdentity Of(const QString &path);
    bool operator==(const TFileIdentity &o) const
    {
        return exists == o.exists && regular == o.regular && device == o.device && inode == o.inode && size == o.size
               && modified == o.modified && changed == o.changed;
    }
    bool operator!=(const TFileIdentity &o) const { return !(*this == o); }
};

// The lock of one register: a hidden lock file beside it, ".<name>.lock",
// holding the process id and host of its holder. A lock whose process no
// longer runs is stale and taken over silently; a live process's lock is
// never stale, however old.
class TRegisterLock {
public:
    enum class TResult {
        Taken,      // this lock now holds the register
        InUse,      // another holder has it (another process, or another window of this one)
        NotPossible // no lock can be made there (a read-only folder): the register opens without one
    };

    TRegisterLock();
    ~TRegisterLock();  // releases the lock
    TRegisterLock(const TRegisterLock &) = delete;
    TRegisterLock &operator=(const TRegisterLock &) = delete;

    TResult Take(const QString &registerPath);
    bool Held() const;
    // The holder found by a Take that gave InUse.
    qint64 HolderPid() const { return FHolderPid; }
    QString HolderHost() const { return FHolderHost; }

    // The lock file's path for a register.
    static QString LockPathFor(const QString &registerPath);

private:
    std::unique_ptr<QLockFile> FLock;
    qint64 FHolderPid = 0;
    QString FHolderHost;
};
