// SPDX-License-Identifier: GPL-3.0-or-later
// Saving safely: a failed save (missing folder, a folder in the way, a full
// disk) leaves the old file as it was, reports the system's reason, and
// keeps the register's unsaved state.
#include "register/RegisterDoc.h"
#include "shell/Settings.h"
#include "support/AppError.h"
#include "support/ContentHash.h"
#include "support/SaveFile.h"
#include "FaultyFileOps.h"
#include "support/SafeSave.h"
#include "TestSupport.h"

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A table of n entries of about 60 bytes each.
void FillTable(TRegisterTable &t, int n)
{
    t.ResetEmpty();
    t.SetRowCount(n + 1);
    for (int r = 1; r <= n; ++r)
        t.SetRowCommaText(r, QStringLiteral("2024-01-%1,%2,Food,\"Corner Store\",*,12.00,\" \",-12.00")
                                 .arg(1 + r % 28, 2, 10, QLatin1Char('0'))
                                 .arg(r));
}

QStringList FilesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A small tmpfs mounted for one test, unmounted when it ends.
class TSmallDisk {
public:
    explicit TSmallDisk(const QString &dir, const char *options) : FDir(dir)
    {
        if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options) == 0)
            FMounted = true;
        else
            FError = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~TSmallDisk()
    {
        if (FMounted)
            ::umount2(QFile::encodeName(FDir).constData(), MNT_DETACH);
    }
    bool Mounted() const { return FMounted; }
    QString Error() const { return FError; }

private:
    QString FDir;
    bool FMounted = false;
    QString FError;
};

// Fills the disk until at most `leave` bytes are free.
void FillDisk(const QString &path, qint64 leave)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray chunk(1024, 'f');
    for (;;) {
        QStorageInfo info(QFileInfo(path).absolutePath());
        info.refresh();
        if (info.bytesAvailable() <= leave)
            break;
        if (f.write(chunk) != chunk.size())
            break;
    }
    f.close();
}

} // namespace

class TestSafeSave : public QObject {
    Q_OBJECT

private slots:
    void replacesWhole();
    void failures_data();
    void failures();
    void fullDisk_data();
    void fullDisk();
    void contentHash_data();
    void temporaryIsPrivateAndLocked_data();
    void temporaryIsPrivateAndLocked();
    void abandonedTemporaries_data();
    void abandonedTemporaries();
    void contentHash();
};

void TestSafeSave::replacesWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Home.lb"));
    WriteBytes(path, QByteArray(5000, 'o'));
    SaveFileSafely(path, QByteArray("new\r\n"));
    QCOMPARE(ReadBytes(path), QByteArray("new\r\n"));
    // The temporary file is gone; only the register remains.
    QCOMPARE(FilesIn(dir.path()), QStringList{"Home.lb"});
    SaveFileSafely(path, QByteArray());
    QCOMPARE(ReadBytes(path), QByteArray());
    QCOMPARE(FilesIn(dir.path()), QStringList{"Home.lb"});
}

void TestSafeSave::failures_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << QStringLiteral("gone/Home.lb") << QStringLiteral("No such file or directory");
    QTest::newRow("target is a folder") << QStringLiteral("Home.lb") << QStringLiteral("Is a directory");
}

void TestSafeSave::failures()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Home.lb")));
    WriteBytes(dir.filePath(QStringLiteral("Home.lb/inside.txt")), "kept");
    const QString path = dir.filePath(target);
    const QString expected = QStringLiteral("Cannot write %1: %2").arg(path, reason);

    try {
        SaveFileSafely(path, "x\r\n");
        QFAIL("no error");
    } catch (const EFileError &e) {
        QCOMPARE(e.message(), expected);
    }

    // Through the register: the error reaches the caller, the table keeps
    // its unsaved state, nothing is left behind.
    FakePrompts prompts;
    TSettings settings;
    settings.AssignDefaults();
    settings.SetLastFile(path);
    TRegisterDoc doc(settings);
    FillTable(doc.Table(), 3);
    doc.SetDirty(true);
    try {
        doc.SaveRegister();
        QFAIL("no error");
    } catch (const EFileError &e) {
        QCOMPARE(e.message(), expected);
    }
    QVERIFY(doc.Dirty());
    QCOMPARE(doc.Table().RowCount(), 4);
    QCOMPARE(ReadBytes(dir.filePath(QStringLiteral("Home.lb/inside.txt"))), QByteArray("kept"));
    QCOMPARE(FilesIn(dir.path()), QStringList());
    QCOMPARE(FilesIn(dir.filePath(QStringLiteral("Home.lb"))), QStringList{"inside.txt"});
    QCOMPARE(prompts.count(), 0);

    // RecalcBalances stops at the failed save: balances rewritten, no message.
    FillTable(doc.Table(), 2);
    doc.Table().SetCell(colCat, 1, QStringLiteral("A=1;B=2"));
    QVERIFY_THROWS_EXCEPTION(EFileError, doc.RecalcBalances());
    QCOMPARE(doc.Table().Cell(colBalance, 2), QStringLiteral("-24.00"));
    QVERIFY(doc.Dirty());
    QCOMPARE(prompts.count(), 0);
}

void TestSafeSave::fullDisk_data()
{
    QTest::addColumn<qint64>("free");
    // Nothing left at all, and a little left (the write stores part of the
    // file and must not be taken for a finished one).
    QTest::newRow("disk full") << qint64(0);
    QTest::newRow("room for part of the file") << qint64(16 * 1024);
}

void TestSafeSave::fullDisk()
{
    QFETCH(qint64, free);
    if (::geteuid() != 0)
        QSKIP("Mounting the small tmpfs that this test fills needs root (CI runs the tests as root).");
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("disk")));
    TSmallDisk disk(mountPoint, "size=64k");
    if (!disk.Mounted())
        QSKIP(qPrintable(QStringLiteral("Cannot mount a tmpfs here: ") + disk.Error()));

    const QString path = mountPoint + QStringLiteral("/Home.lb");
    FakePrompts prompts;
    TSettings settings;
    settings.AssignDefaults();
    settings.SetLastFile(path);
    TRegisterDoc doc(settings);
    FillTable(doc.Table(), 2);
    doc.SaveRegister();
    const QByteArray old = ReadBytes(path);
    QCOMPARE(old.count('\n'), 2);

    FillDisk(mountPoint + QStringLiteral("/filler"), free);
    FillTable(doc.Table(), 800);  // about 46 KB, more than is free
    doc.SetDirty(true);
    try {
        doc.SaveRegister();
        QFAIL("the save did not fail");
    } catch (const EFileError &e) {
        QCOMPARE(e.message(), QStringLiteral("Cannot write %1: No space left on device").arg(path));
    }
    QCOMPARE(ReadBytes(path), old);
    QVERIFY(doc.Dirty());
    QCOMPARE(FilesIn(mountPoint), (QStringList{"Home.lb", "filler"}));
    QCOMPARE(prompts.count(), 0);

    // Once there is room again the same save goes through.
    QVERIFY(QFile::remove(mountPoint + QStringLiteral("/filler")));
    doc.SaveRegister();
    QVERIFY(!doc.Dirty());
    QCOMPARE(ReadBytes(path).count('\n'), 800);
}

// The hash kept of a register's content is the same however its bytes were
// handed over (a save's parts, a load's blocks, a whole read), and another
// content gives another hash.
void TestSafeSave::contentHash_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("part");
    QTest::newRow("empty") << 0 << 1;
    QTest::newRow("one byte") << 1 << 1;
    QTest::newRow("below a block, odd parts") << 65535 << 7;
    QTest::newRow("blocks and a tail, odd parts") << 300001 << 4099;
    QTest::newRow("blocks and a tail, large parts") << 300001 << 200000;
}

void TestSafeSave::contentHash()
{
    QFETCH(int, size);
    QFETCH(int, part);
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 131 + i / 251);
    TContentHash whole;
    whole.Add(bytes);
    TContentHash parts;
    for (int at = 0; at < size; at += part)
        parts.Add(bytes.constData() + at, std::min(part, size - at));
    QCOMPARE(parts.Value(), whole.Value());
    QCOMPARE(parts.Size(), qint64(size));

    // A save gives the file's identity and the same hash as a read of it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Home.lb"));
    TFileIdentity written;
    TReplaceChecks checks;
    checks.written = &written;
    qsizetype at = 0;
    SaveFileSafely(
        path,
        [&]() {
            const QByteArrayView next(bytes.constData() + at, std::min<qsizetype>(part, size - at));
            at += next.size();
            return next;
        },
        QString(), checks);
    QCOMPARE(ReadBytes(path), bytes);
    QVERIFY(written == TFileIdentity::Of(path));
    QVERIFY(written.hashed);
    QCOMPARE(written.hash, whole.Value());
    quint64 read = 0;
    qint64 readSize = 0;
    QVERIFY(HashFileContent(path, read, readSize));
    QCOMPARE(read, whole.Value());

    if (size > 0) {
        bytes[size / 2] = char(bytes[size / 2] ^ 1);
        TContentHash other;
        other.Add(bytes);
        QVERIFY(other.Value() != whole.Value());
    }
    TContentHash longer;
    longer.Add(bytes + QByteArray(1, '\0'));
    QVERIFY(longer.Value() != whole.Value());
}

// The temporary file is created with the bits it ends with (never wider for
// a moment) and holds its advisory lock while it is written.
void TestSafeSave::temporaryIsPrivateAndLocked_data()
{
    QTest::addColumn<int>("mode");   // of the register; -1: a new file
    QTest::addColumn<bool>("like");  // a new file made like the register
    QTest::addColumn<int>("expected");
    QTest::newRow("private register") << 0600 << false << 0600;
    QTest::newRow("register shared with its group") << 0640 << false << 0640;
    QTest::newRow("new file like a private register") << 0600 << true << 0600;
}

void TestSafeSave::temporaryIsPrivateAndLocked()
{
    QFETCH(int, mode);
    QFETCH(bool, like);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString reg = dir.filePath(QStringLiteral("Home.lb"));
    WriteBytes(reg, "old\r\n");
    ::chmod(QFile::encodeName(reg).constData(), mode_t(mode));
    const QString target = like ? dir.filePath(QStringLiteral("Home.txt")) : reg;
    const mode_t oldMask = ::umask(022);
    TFaultyFileOps ops;
    int seenMode = -1;
    bool locked = false;
    ops.beforeStep = [&](TFileStep step, const QString &) {
        if (step != TFileStep::Write || seenMode >= 0)
            return;
        const QString name = QFileInfo(target).fileName();
        for (const QString &f : FilesIn(dir.path())) {
            if (!IsTemporaryName(name, f))
                continue;
            const QByteArray path = QFile::encodeName(dir.filePath(f));
            struct stat st;
            ::stat(path.constData(), &st);
            seenMode = int(st.st_mode & 07777);
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            ::close(fd);
        }
    };
    SaveFileSafely(target, QByteArray("new\r\n"), like ? reg : QString());
    ::umask(oldMask);
    QCOMPARE(seenMode, expected);
    QVERIFY(locked);
    struct stat st;
    ::stat(QFile::encodeName(target).constData(), &st);
    QCOMPARE(int(st.st_mode & 07777), expected);
}

// A temporary that a process left behind is removed by the next save of its
// target: its process no longer runs, or no one holds its advisory lock
// (its process id runs again after a restart); one being written stays.
void TestSafeSave::abandonedTemporaries_data()
{
    QTest::addColumn<bool>("running");  // its name carries a process id that runs
    QTest::addColumn<bool>("locked");   // someone holds its advisory lock
    QTest::addColumn<int>("quiet");     // seconds it must have been unchanged
    QTest::addColumn<bool>("removed");
    QTest::newRow("process gone") << false << false << 10 << true;
    QTest::newRow("process id runs again, no lock") << true << false << 0 << true;
    QTest::newRow("process id runs, being written") << true << true << 0 << false;
    QTest::newRow("process id runs, just made") << true << false << 10 << false;
}

void TestSafeSave::abandonedTemporaries()
{
    QFETCH(bool, running);
    QFETCH(bool, locked);
    QFETCH(int, quiet);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString reg = dir.filePath(QStringLiteral("Home.lb"));
    WriteBytes(reg, "old\r\n");
    // Process 1 always runs; 0x7ffffff0 never does.
    const QString tmp = dir.filePath(TemporaryNamePrefix(QStringLiteral("Home.lb"))
                                     + QString::number(running ? 1 : 0x7ffffff0) + QStringLiteral("-abc123"));
    WriteBytes(tmp, "half a save");
    const int fd = ::open(QFile::encodeName(tmp).constData(), O_RDONLY | O_CLOEXEC);
    if (locked)
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    RemoveStaleTemporaries(reg, quiet);
    ::close(fd);
    QCOMPARE(!QFile::exists(tmp), removed);
    QCOMPARE(ReadBytes(reg), QByteArray("old\r\n"));
}

QTEST_GUILESS_MAIN(TestSafeSave)
#include "tst_safesave.moc"
