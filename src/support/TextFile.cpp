#include "support/TextFile.h"
#include "support/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves
// undefined map to the C1 control of the same number, as Windows does, so
// that every byte reads and writes back unchanged.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Byte for a character, or -1 when Windows-1252 cannot hold it.
inline int AnsiByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c)
            return 0x80 + i;
    return -1;
}

// Valid UTF-8 with at least one multi-byte sequence.
bool LooksLikeUtf8(QByteArrayView b)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b.data());
    const qsizetype n = b.size();
    bool multi = false;
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        char32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        multi = true;
        i += len;
    }
    return multi;
}

QString SystemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

void SyncFolderOf(const QString &path)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString DecodeAnsi(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char c = p[i];
        d[i] = (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : char16_t(c);
    }
    return out;
}

bool CanEncodeAnsi(QStringView s)
{
    for (QChar ch : s)
        if (AnsiByte(ch.unicode()) < 0)
            return false;
    return true;
}

QByteArray EncodeAnsi(QStringView s)
{
    QByteArray out(s.size(), Qt::Uninitialized);
    char *d = out.data();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const int b = AnsiByte(s[i].unicode());
        d[i] = char(b < 0 ? '?' : b);
    }
    return out;
}

QString DecodeText(const QByteArray &bytes, TTextEncoding *encoding)
{
    QString text;
    TTextEncoding enc = TTextEncoding::Ansi;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        enc = TTextEncoding::Utf8;
        text = QString::fromUtf8(bytes.constData() + 3, n - 3);
    } else if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        enc = TTextEncoding::Utf16LE;
        const qsizetype units = (n - 2) / 2;
        text.resize(units);
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(char16_t(p[2 + 2 * i] | (p[3 + 2 * i] << 8)));
    } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
        enc = TTextEncoding::Utf16BE;
        const qsizetype units = (n - 2) / 2;
        text.resize(units);
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(char16_t((p[2 + 2 * i] << 8) | p[3 + 2 * i]));
    } else if (LooksLikeUtf8(bytes)) {
        enc = TTextEncoding::Utf8;
        text = QString::fromUtf8(bytes);
    } else {
        text = DecodeAnsi(bytes);
    }
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    if (encoding)
        *encoding = enc;
    return text;
}

void ForEachLine(QStringView text, const std::function<void(QStringView)> &fn)
{
    const QChar *d = text.data();
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = d[i].unicode();
        if (c == u'\r' || c == u'\n') {
            fn(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && d[i + 1].unicode() == u'\n')
                ++i;
            ++i;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < n)
        fn(text.mid(start));
}

QStringList SplitLines(QStringView text)
{
    QStringList lines;
    ForEachLine(text, [&](QStringView l) { lines.append(l.toString()); });
    return lines;
}

QString ReadTextFile(const QString &path, TTextEncoding *encoding)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        const int err = errno;
        throw EFileError(QStringLiteral("Cannot open %1: %2")
                             .arg(QDir::toNativeSeparators(path),
                                  f.error() == QFileDevice::OpenError && err ? SystemReason(err)
                                                                          : f.errorString()));
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Cannot read %1: %2")
                             .arg(QDir::toNativeSeparators(path), f.errorString()));
    return DecodeText(bytes, encoding);
}

QStringList ReadTextLines(const QString &path, TTextEncoding *encoding)
{
    const QString text = ReadTextFile(path, encoding);
    return SplitLines(text);
}

QByteArray EncodeLines(qsizetype count, const std::function<QString(qsizetype)> &line)
{
    // First try Windows-1252; on the first character it cannot hold, start
    // again as UTF-8 with a byte-order mark.
    QByteArray out;
    bool ansi = true;
    for (qsizetype i = 0; i < count && ansi; ++i) {
        const QString l = line(i);
        const qsizetype base = out.size();
        out.resize(base + l.size() + 2);
        char *d = out.data() + base;
        for (qsizetype k = 0; k < l.size(); ++k) {
            const int b = AnsiByte(l[k].unicode());
            if (b < 0) {
                ansi = false;
                break;
            }
            d[k] = char(b);
        }
        d[l.size()] = '\r';
        d[l.size() + 1] = '\n';
    }
    if (ansi)
        return out;
    out.clear();
    out.append("\xEF\xBB\xBF");
    for (qsizetype i = 0; i < count; ++i) {
        out.append(line(i).toUtf8());
        out.append("\r\n");
    }
    return out;
}

QByteArray EncodeLines(const QStringList &lines)
{
    return EncodeLines(lines.size(), [&](qsizetype i) { return lines.at(i); });
}

void SaveFileSafely(const QString &path, const QByteArray &bytes)
{
    const QString shown = QDir::toNativeSeparators(path);
    auto fail = [&](const QString &reason) -> void {
        throw EFileError(QStringLiteral("Cannot write %1: %2").arg(shown, reason));
    };
    if (path.isEmpty())
        throw EFileError(QStringLiteral("Cannot write the register: no file name is set."));
    const QFileInfo info(path);
    if (info.isDir())
        fail(QStringLiteral("Is a directory"));

    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        const int err = errno;
        fail(err ? SystemReason(err) : file.errorString());
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const qint64 w = file.write(bytes.constData() + written, bytes.size() - written);
        if (w <= 0) {
            const int err = errno;
            const QString reason = err ? SystemReason(err) : file.errorString();
            file.cancelWriting();
            fail(reason);
        }
        written += w;
    }
    // QSaveFile::commit() does not report every failure of its final flush,
    // and never syncs; do both here so that the rename happens only after the
    // data is on disk.
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const int err = errno;
        const QString reason = err ? SystemReason(err) : file.errorString();
        file.cancelWriting();
        fail(reason);
    }
    if (::fsync(file.handle()) != 0) {
        const QString reason = SystemReason(errno);
        file.cancelWriting();
        fail(reason);
    }
    if (!file.commit())
        fail(file.errorString());
    SyncFolderOf(path);
}

void WriteTextLines(const QString &path, const QStringList &lines)
{
    SaveFileSafely(path, EncodeLines(lines));
}
