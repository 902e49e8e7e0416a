// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Replacing a file safely: the bytes are written to a temporary file in the
// target's folder (TSaveFile), flushed and synced, and renamed over the
// target only when everything was written; a failure leaves the old file
// untouched and throws EFileError with the system's reason.
#include "support/SaveFile.h"

#include <QByteArray>
#include <QString>
#include <functional>

// Writes bytes safely over path (temporary file, flush, fsync, rename, folder
// fsync). Throws EFileError("Cannot write <path>: <reason>") on failure.
// The target is checked and resolved first (ResolveWriteTarget in
// support/Files.h): only a regular file is replaced, a symbolic link of the
// user's is followed and the folder of the file it leads to is synced, and
// the new file gets the permission bits and group of `like` (the register a
// report or split is made from) or else of the file it replaces.
void SaveFileSafely(const QString &path, const QByteArray &bytes, const QString &like = QString());
// The same, the bytes given in parts: next() returns the next part (valid
// until the following call), an empty one at the end. A large file is so
// written through one buffer instead of being held whole.
void SaveFileSafely(const QString &path, const std::function<QByteArrayView()> &next,
                    const QString &like = QString());
// The same with checks of what the save replaces (TReplaceChecks): the
// target is exchanged for the new file where the file system can, and
// checks.written also receives the content hash of the bytes written.
void SaveFileSafely(const QString &path, const std::function<QByteArrayView()> &next, const QString &like,
                    const TReplaceChecks &checks);
