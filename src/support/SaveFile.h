// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file written under a temporary name beside its target and renamed over
// the target once it is complete, so that the target is always either the
// old file or the new one, whole, even when the program is killed.
//
// The temporary file is hidden and its name says whose it is:
// "." + the target's name + ".ledgerbox-tmp-" + the process id + "-" + six
// random letters or digits, for example ".Home.lb.ledgerbox-tmp-4711-k3x9qa".
// Opening removes the temporaries of the same target that a process which no
// longer runs has left behind (a save that was killed), and those that have
// not changed for a while and whose advisory lock no one holds (their
// process id runs again, after a restart); a temporary being written, and
// every other file, is left alone.
//
// Creating, writing, flushing, syncing and renaming (or exchanging) go
// through TFileOps.
#include "support/FileIdentity.h"

#include <QFile>
#include <QString>
#include <functional>

struct stat;

// What a save does about another program's write that comes while the new
// file is written: the last look before the target is replaced and the file
// that the replacing took away.
struct TReplaceChecks {
    // Called with the target right before it is replaced. exchange: the
    // target is about to be exchanged for the new file, and whatever stood
    // there is handed to `replaced` afterwards. Otherwise this is the last
    // look before a plain rename over it (the file system does no exchange):
    // what must be kept must be kept now. May throw to stop the save, which
    // then leaves the target as it is.
    std::function<void(const QString &target, bool exchange)> beforeReplace;
    // Called after an exchange with the path where the file that stood at
    // the target now lies; it moves the file away or removes it, and never
    // throws. Without it the file is removed.
    std::function<void(const QString &replaced)> replaced;
    // Receives the new file as it stands once in place (an outside write
    // that comes after the rename shows as a change of it).
    TFileIdentity *written = nullptr;
};

class TSaveFile : public QFile {
public:
    // A symbolic link is followed: its target is written and the link kept.
    explicit TSaveFile(const QString &target);
    ~TSaveFile() override;  // an uncommitted temporary file is removed

    // Creates the temporary file, with the mode set by SetCreateMode, else
    // that of the existing target when there is one, from the start; it
    // holds an advisory lock (flock) on it until it is in place or removed.
    // False with the reason in errno.
    bool OpenTemporary();
    // The permission bits the temporary file is created with (-1: as above).
    void SetCreateMode(int mode) { FCreateMode = mode; }
    // Closes the temporary file and renames it over the target. False with
    // the reason in errno (or in error()); the temporary is removed then.
    bool Commit();
    // The same, replacing the target by an exchange where the file system
    // can (a rename where it cannot, or where nothing stands there yet), with
    // the checks around it.
    bool Commit(const TReplaceChecks &checks);
    // Closes and removes the temporary file.
    void Cancel();

    QString Target() const { return FTarget; }
    QString TemporaryPath() const { return FTemporary; }

private:
    unsigned CreateMode(bool exists, const struct stat &st) const;
    // Commit: a plain rename without checks, else as Commit(checks).
    bool Place(const TReplaceChecks *checks);

    QString FTarget;
    QString FTemporary;
    int FCreateMode = -1;
};

// The start of the names of the target's temporary files.
QString TemporaryNamePrefix(const QString &targetName);
// True when name is the name of a temporary file of the target (a file
// name without folder); pid receives the process that made it.
bool IsTemporaryName(const QString &targetName, const QString &name, qint64 *pid = nullptr);
// Removes the temporary files of the target that processes which no longer
// run have left in its folder, and those no one holds the advisory lock of
// that have not changed for quietSeconds.
void RemoveStaleTemporaries(const QString &target, int quietSeconds = 10);
