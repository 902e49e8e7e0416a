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
bool DirectoryExists(const QString &path);
// Copies src over dst, replacing dst. Silent: returns false on any failure.
bool CopyFileReplacing(const QString &src, const QString &dst);
// Renames src to dst; fails when dst exists. Silent.
bool RenameFile(const QString &src, const QString &dst);
bool DeleteFile(const QString &path);
QString CurrentDir();                          // the process's working folder
