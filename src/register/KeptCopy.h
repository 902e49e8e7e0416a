// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A copy of a register's file kept beside it so that nothing is lost: the
// version another program wrote, when the user chose to save over it, or a
// file's original bytes before a save that would drop part of them. Its name
// sorts next to the register and says what it is, e.g.
// "Home.conflict-2027-01-02-143005.lb" for "Home.lb"; no backup, split or
// report is ever named so.
#include <QDateTime>
#include <QString>

// "<folder>/<name without .lb>.<kind>-yyyy-MM-dd-HHmmss.lb"; when that name
// is taken, "-2", "-3", ... is added before ".lb".
QString KeptCopyPath(const QString &registerPath, const QString &kind, const QDateTime &when);

// Copies the file at source beside the register under a new KeptCopyPath
// (the clock's now), written safely with the register's permission bits,
// and returns the copy's path. Throws EFileError naming the copy when it
// cannot be made (the source is untouched).
QString KeepCopyBeside(const QString &registerPath, const QString &source, const QString &kind);
// The same under the name chosen beforehand (a KeptCopyPath named in a
// question), or a new KeptCopyPath of the kind when another file took it.
QString KeepCopyAs(const QString &registerPath, const QString &source, const QString &copy, const QString &kind);
