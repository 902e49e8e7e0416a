// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File-name helpers and small file operations.
#include <QString>

// Path delimiter of this platform.
constexpr QChar PathDelim = QLatin1Char('/');

QString AddPathDelimiter(const QString &path);
QString StripExt(const QString &fileName);
QString BaseFileName(const QString &path);
QString ExtractFilePath(const QString &path);  // folder part, with its trailing delimiter
QString ExtractFileExt(const QString &path);   // extension with its dot, or empty
bool CreateEmptyFile(const QString &fileName);
bool WriteTextToFile(const QString &fileName, const QString &text);

bool FileExists(const QString &path);          // a file (not a folder) exists there
// Something is there, even a symbolic link that leads nowhere.
bool PathEntryExists(const QString &path);

// Where a write to a path lands and what the new file is given. Every file
// the program writes is checked this way first (SaveFileSafely, the copies
// of the backups, a new empty register).
struct TWriteTarget {
    QString path;          // the file replaced or created: the path, or where its symbolic links end
    bool exists = false;   // a regular file is there now
    int mode = -1;         // permission bits for the new file, or -1 for the default
    long long group = -1;  // group for the new file, or -1 to leave the default
    long long owner = -1;  // owner for the new file (only when running as root), or -1
};
// Checks a path before a write and resolves its symbolic links. Throws
// EFileError naming the path when what is there is not a regular file (a
// folder, a named pipe, a device, also at the end of a link), or when a link
// on the way belongs to another user (a link planted in a shared folder must
// not redirect the write). The new file takes the permission bits and group
// of `like` when given (the register a report or a split is made from), else
// those of the file it replaces; a new file with neither gets the defaults.
TWriteTarget ResolveWriteTarget(const QString &path, const QString &like = QString());
// The permission bits a temporary file for the target is created with, so
// that it is never more open than the file it becomes: the target's bits,
// without those of group and others while its owner or group is still to be
// set; -1 for the default.
int CreateModeFor(const TWriteTarget &target);
// Gives an open new file (its descriptor) the target's owner, group and
// permission bits. When the group cannot be given, the new file keeps the
// default group without the group's permissions, so nobody gains access.
void ApplyTargetMode(int fd, const TWriteTarget &target);
// Throws EFileError("Cannot read <path>: it is not a regular file.") when
// something other than a regular file (or a link to one) is there; decided
// before the file is opened, since opening a named pipe would block.
void CheckReadableFile(const QString &path);
bool DirectoryExists(const QString &path);
// Copies src over dst, replacing dst. Silent: returns false on any failure.
bool CopyFileReplacing(const QString &src, const QString &dst);
// Renames src to dst; fails when dst exists. Silent.
bool RenameFile(const QString &src, const QString &dst);
bool DeleteFile(const QString &path);
QString CurrentDir();                          // the process's working folder
