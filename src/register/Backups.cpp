// SPDX-License-Identifier: GPL-3.0-or-later
// Monthly dated copies and the ring of numbered rolling copies of the
// current register. Both are made silently: a copy, rename or delete that
// fails leaves that backup missing or stale and is never reported.
#include "register/RegisterDoc.h"
#include "support/Clock.h"
#include "support/Dates.h"
#include "support/Files.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The folder that receives the copies of a register: the backup folder, or
// the register's own folder when the setting is shorter than two characters
// (empty, "." or "-"). Always ends with a path delimiter, except for a
// register named without a folder, whose copies go beside it in the working
// folder rather than into the root folder.
QString BackupFolder(const QString &backupDir, const QString &file)
{
    const QString folder = backupDir.size() < 2 ? ExtractFilePath(file) : backupDir;
    return folder.isEmpty() ? QString() : AddPathDelimiter(folder);
}

// Folder + base name + "." + tag + extension, e.g. ".../2025.3.lb".
QString BackupName(const QString &folder, const QString &file, const QString &tag)
{
    return folder + BaseFileName(file) + QLatin1Char('.') + tag + ExtractFileExt(file);
}

// The highest generation below `limit` present in the folder, or -1. Used
// only for very large counts, so that a ring of millions costs one listing
// instead of one look-up per possible generation.
int HighestGeneration(const QString &folder, const QString &file, int limit)
{
    const QString prefix = BaseFileName(file) + QLatin1Char('.');
    const QString ext = ExtractFileExt(file);
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    int highest = -1;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!name.startsWith(prefix) || !name.endsWith(ext)
            || name.size() <= prefix.size() + ext.size())
            continue;
        const QStringView digits =
            QStringView(name).mid(prefix.size(), name.size() - prefix.size() - ext.size());
        bool allDigits = true;
        for (QChar c : digits)
            allDigits = allDigits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        bool ok = false;
        const int k = allDigits ? digits.toInt(&ok) : -1;
        // Only the canonical spelling of k is generation k.
        if (ok && k < limit && k > highest && QString::number(k) == digits)
            highest = k;
    }
    return highest;
}

// The folder as the file system knows it, so that two spellings of one folder compare equal.
QString SameFolderKey(const QString &folder)
{
    const QFileInfo info(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Whether the monthly backup is due today, and the date it was due.
bool MonthlyDue(const TSettings &settings, TDateTime today, TDateTime &due)
{
    if (settings.BackupDir() == QLatin1String("-"))
        return false;
    due = DateOf(settings.BackupDate());
    return due >= 1 && today >= due;
}

} // namespace

bool TRegisterDoc::IsBackupName(const QString &path) const
{
    const QString file = FSettings.LastFile();
    if (TSettings::IsNoFile(file))
        return false;
    const QString backupDir = FSettings.BackupDir();
    const QString prefix = BaseFileName(file) + QLatin1Char('.');
    const QString ext = ExtractFileExt(file);
    const QString name = path.mid(path.lastIndexOf(PathDelim) + 1);
    if (!name.startsWith(prefix) || !name.endsWith(ext) || name.size() <= prefix.size() + ext.size())
        return false;
    if (SameFolderKey(ExtractFilePath(path)) != SameFolderKey(BackupFolder(backupDir, file)))
        return false;
    const QString tag = name.mid(prefix.size(), name.size() - prefix.size() - ext.size());
    for (QChar c : tag)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // A monthly copy is named with its day, "yyyymmdd".
    if (backupDir != QLatin1String("-") && tag.size() == 8)
        return true;
    // A rolling copy with its generation, as the ring spells it.
    bool ok = false;
    const int k = tag.toInt(&ok);
    return ok && QString::number(k) == tag && k < FSettings.BackupCount();
}

QString TRegisterDoc::RollingBackupPlace() const
{
    const QString file = FSettings.LastFile();
    if (FSettings.BackupCount() <= 0 || TSettings::IsNoFile(file))
        return QString();
    const QString folder = BackupFolder(FSettings.BackupDir(), file);
    const QFileInfo info(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (!info.isDir() || !info.isWritable())
        return QString();
    return BackupName(folder, file, QStringLiteral("0"));
}

void TRegisterDoc::MonthlyBackup(const QString &fileName)
{
    const TDateTime today = DateOf(Today());
    TDateTime due = 0;
    if (!MonthlyDue(FSettings, today, due))
        return;
    const QString backupDir = FSettings.BackupDir();

    const QString file = fileName.isEmpty() ? FSettings.LastFile() : fileName;
    CopyFileReplacing(file, BackupName(BackupFolder(backupDir, file), file, DtoS(5, today)));

    // The next backup falls on the due date's day of the month, the first
    // such day after tomorrow (the last day of a shorter month).
    int year, month, day;
    DecodeDate(due, year, month, day);
    FSettings.SetBackupDate(NextDayOfMonth(day, today + 1));
}

void TRegisterDoc::RollingBackup(bool forceBackup)
{
    if (!forceBackup && FBackupDone)
        return;
    const int count = FSettings.BackupCount();
    if (count <= 0)
        return;
    const QString file = FSettings.LastFile();
    if (TSettings::IsNoFile(file))
        return;

    const QString folder = BackupFolder(FSettings.BackupDir(), file);
    auto generation = [&](int k) { return BackupName(folder, file, QString::number(k)); };

    DeleteFile(generation(count - 1));
    int top = count - 2;
    if (top > 999)
        top = HighestGeneration(folder, file, count - 1);
    for (int k = top; k >= 0; --k) {
        const QString from = generation(k);
        if (FileExists(from))
            RenameFile(from, generation(k + 1));
    }
    CopyFileReplacing(file, generation(0));
    FBackupDone = true;
}
