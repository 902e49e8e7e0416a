// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Guarding a register against other writers: the lock file that marks it as
// open, and (support/FileIdentity.h) the identity of its file on disk, which
// tells whether another program changed it since this program last read or
// wrote it.
#include "support/FileIdentity.h"

#include <QString>
#include <QtGlobal>
#include <memory>

class QLockFile;

// The lock of one register: a hidden lock file beside it, ".<name>.lock",
// holding the process id and host of its holder, as private as the register
// (only its owner may read it when no one else may read the register). A
// lock whose process no longer runs is stale and taken over silently; so is
// a lock file without a readable holder (empty, cut short or unreadable)
// that has not changed for a few seconds. A live process's lock is never
// stale, however old.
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
    // Puts the lock file back when it was deleted while held; false when
    // the lock is no longer held (another holder took it meanwhile).
    bool Restore();
    // The holder found by a Take that gave InUse.
    qint64 HolderPid() const { return FHolderPid; }
    QString HolderHost() const { return FHolderHost; }

    // The lock file's path for a register.
    static QString LockPathFor(const QString &registerPath);

private:
    bool TryLock();

    std::unique_ptr<QLockFile> FLock;
    QString FPath;
    bool FPrivate = false;  // the register is its owner's alone
    qint64 FHolderPid = 0;
    QString FHolderHost;
};
