// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plain-text file kept beside a register for what the register's lines
// cannot hold (recurring entries, budgets, import rules): for the register
// "Home.lb" and the kind "recurring" it is "Home.recurring", in the same
// folder. The register's own file is never touched through it.
//
// The file is read and written whole, as UTF-8 with LF line ends; it is small
// and meant to be readable and editable by hand. It is written the way the
// register is: replaced safely (SaveFileSafely), with the register's
// permission bits and group, and only by the program that holds the
// register's lock (the lock of a register covers the files beside it; the
// caller writes only while its document holds it). What the file was when it
// was last read or written here is kept: a write over a version that another
// program (or a hand edit) made since then is refused with ESideFileChanged,
// so the caller can read the new version first instead of losing it. A file
// only touched (new times, same bytes) counts as unchanged.
#include "register/RegisterLock.h"
#include "support/AppError.h"
#include <QByteArray>
#include <QString>

// The file beside a register was changed by another program since this one
// last read or wrote it. The message names the file.
class ESideFileChanged : public EFileError {
public:
    using EFileError::EFileError;
};

class TSideFile {
public:
    // registerPath: the register the file belongs to; kind: the file's
    // extension without the dot ("recurring", "budget", "rules").
    TSideFile(const QString &registerPath, const QString &kind);

    // "<folder>/<register's name without .lb>.<kind>".
    static QString PathFor(const QString &registerPath, const QString &kind);
    const QString &Path() const { return FPath; }
    const QString &RegisterPath() const { return FRegister; }

    // The file's text, or an empty text when there is no file (Exists() is
    // then false). Remembers what was read. Throws EFileError naming the file
    // when it is there but cannot be read, is not a regular file, or is not
    // UTF-8 text.
    QString Read();
    // A file was there at the last Read or Write.
    bool Exists() const { return FKnown.exists; }
    // Another program created, changed or removed the file since the last
    // Read or Write here (a touch that keeps the bytes is no change).
    bool ChangedOnDisk() const;

    // Replaces the file with text (a line end is added when missing). Throws
    // ESideFileChanged when the file changed on disk since the last Read or
    // Write (force skips that check, for an answer of the user's that the
    // other version may go), EFileError when the write fails (the old file
    // is then untouched).
    void Write(const QString &text, bool force = false);
    // Removes the file (nothing to keep any more); the same check as Write.
    void Remove(bool force = false);

    // The EFileError for a line that cannot be read:
    // "Cannot read <path>, line <n>: <why>".
    EFileError LineError(int line, const QString &why) const;

private:
    void Remember(const QByteArray &bytes);
    void CheckUnchanged(bool force) const;

    QString FRegister;
    QString FPath;
    TFileIdentity FKnown;
    QByteArray FKnownBytes;
};
