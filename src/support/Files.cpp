#include "support/Files.h"
#include "support/FileOps.h"
#include "support/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Position of the last character of the folder part, or -1.
qsizetype LastDelimiter(const QString &path) { return path.lastIndexOf(PathDelim); }

// Position of the dot that starts the extension, or -1.
qsizetype ExtensionDot(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > LastDelimiter(path) ? dot : -1;
}

} // namespace

QString AddPathDelimiter(const QString &path)
{
    if (path.endsWith(PathDelim))
        return path;
    return path + PathDelim;
}

QString StripExt(const QString &fileName)
{
    const qsizetype dot = ExtensionDot(fileName);
    return dot < 0 ? fileName : fileName.left(dot);
}

QString BaseFileName(const QString &path) { return StripExt(path.mid(LastDelimiter(path) + 1)); }

QString ExtractFilePath(const QString &path) { return path.left(LastDelimiter(path) + 1); }

QString ExtractFileExt(const QString &path)
{
    const qsizetype dot = ExtensionDot(path);
    return dot < 0 ? QString() : path.mid(dot);
}

bool WriteTextToFile(const QString &fileName, const QString &text)
{
    if (fileName.isEmpty())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (!text.isEmpty()) {
        const QByteArray bytes = text.toUtf8();
        if (file.write(bytes) != bytes.size())
            return false;
    }
    if (!file.flush())
        return false;
    file.close();
    return file.error() == QFileDevice::NoError;
}

bool CreateEmptyFile(const QString &fileName)
{
    if (!WriteTextToFile(fileName, QString()))
        return false;
    const QFileInfo info(fileName);
    return info.isFile() && info.size() == 0;
}

bool FileExists(const QString &path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

bool DirectoryExists(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool CopyFileReplacing(const QString &src, const QString &dst)
{
    if (!FileExists(src) || dst.isEmpty() || DirectoryExists(dst))
        return false;
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // The copy goes to a temporary file beside the target and replaces the
    // target only once it is complete and on disk, so a failed copy leaves
    // the old file.
    TSaveFile out(dst);
    if (!out.OpenTemporary())
        return false;
    TFileOps &ops = TFileOps::instance();
    constexpr qint64 chunk = 1 << 20;
    QByteArray buffer;
    while (!in.atEnd()) {
        buffer = in.read(chunk);
        if (buffer.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        for (qint64 done = 0; done < buffer.size();) {
            const qint64 w = ops.Write(out, buffer.constData() + done, buffer.size() - done);
            if (w <= 0)
                return false;
            done += w;
        }
    }
    if (in.error() != QFileDevice::NoError || !ops.Flush(out) || out.error() != QFileDevice::NoError ||
        !ops.Sync(out))
        return false;  // the temporary file goes with `out`
    out.setPermissions(in.permissions());
    return out.Commit();
}

bool RenameFile(const QString &src, const QString &dst)
{
    if (src.isEmpty() || dst.isEmpty() || QFileInfo::exists(dst))
        return false;
    return QFile::rename(src, dst);
}

bool DeleteFile(const QString &path) { return !path.isEmpty() && QFile::remove(path); }

QString CurrentDir() { return QDir::currentPath(); }
