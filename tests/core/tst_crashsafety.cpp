// SPDX-License-Identifier: GPL-3.0-or-later
// A save killed at any moment leaves the register either as it was or as
// the new version, whole; the temporary file a killed save leaves behind is
// removed by the next save of that register, and nothing else is.
#include "CrashRegister.h"
#include "register/RegisterDoc.h"
#include "support/SafeSave.h"
#include "support/SaveFile.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

#ifdef LEDGERBOX_SANITIZED
constexpr int kEntries = 20000;  // the sanitizer build saves several times slower
#else
constexpr int kEntries = 60000;  // about 4 MB
#endif

QStringList Temporaries(const QString &dir)
{
    QStringList out;
    for (const QString &f : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        if (f.contains(QLatin1String(".ledgerbox-tmp-")))
            out << f;
    return out;
}

// The bytes a save of the crash register's version writes; micros receives
// how long the save took.
QByteArray VersionBytes(const QString &dir, int version, qint64 *micros = nullptr)
{
    TSettings settings;
    settings.AssignDefaults();
    settings.SetBackupCount(0);
    const QString path = dir + QStringLiteral("/version.lb");
    settings.SetLastFile(path);
    TRegisterDoc doc(settings);
    FillCrashRegister(doc.Table(), kEntries);
    SetCrashVersion(doc.Table(), version);
    QElapsedTimer timer;
    timer.start();
    doc.SaveRegister();
    if (micros)
        *micros = timer.nsecsElapsed() / 1000;
    const QByteArray bytes = ReadBytes(path);
    QFile::remove(path);
    return bytes;
}

// Starts the saver and kills it `delay` microseconds after it has finished
// `saves` saves (so that the kills also fall into later saves, however slow
// the machine). Returns its process id (the process is gone then).
qint64 KillSaverAfter(const QString &path, int saves, qint64 delay, bool sort = false)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{path, QString::number(kEntries)};
    if (sort)
        args << QStringLiteral("sort");
    child.start(QStringLiteral(LB_CRASH_SAVER), args);
    if (!child.waitForStarted(10000))
        return -1;
    // "ready": the table is built, the saves begin.
    for (int lines = 0; lines <= saves;) {
        if (!child.canReadLine() && !child.waitForReadyRead(10000))
            break;
        while (lines <= saves && child.canReadLine()) {
            child.readLine();
            ++lines;
        }
    }
    ::usleep(useconds_t(delay));
    // A saver that has ended has no process id (0): kill(0) would hit this
    // test's own process group.
    const qint64 pid = child.processId();
    if (pid <= 0)
        return -1;
    ::kill(pid_t(pid), SIGKILL);
    child.waitForFinished(10000);
    return pid;
}

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT

private slots:
    void killedSaveLeavesOldOrNewFile();
    void staleTemporariesGoAtTheNextSave();
    void killedSortNeverLeavesStaleBalances();
};

void TestCrashSafety::killedSaveLeavesOldOrNewFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Home.lb"));
    const QByteArray old = QByteArray("2024-01-01,\" \",\" \",Start,\" \",\" \",100.00,100.00\r\n").repeated(1000);
    WriteBytes(path, old);
    const QByteArray v1 = VersionBytes(dir.path(), 1);
    qint64 saveMicros = 0;  // how long one save takes here
    const QByteArray v2 = VersionBytes(dir.path(), 2, &saveMicros);
    saveMicros = qMax<qint64>(saveMicros, 2000);
    QVERIFY(v1.size() > kEntries * 60 && v1.size() == v2.size() && v1 != v2);

    constexpr int kKills = 24;
    int sawOld = 0, sawNew = 0, leftTemporary = 0;
    for (int i = 0; i < kKills; ++i) {
        const int saves = i % 3;
        const qint64 delay = saveMicros * 3 / 2 * (i / 3) / (kKills / 3);
        QVERIFY(KillSaverAfter(path, saves, delay) > 0);
        const QByteArray now = ReadBytes(path);
        QVERIFY2(now == old || now == v1 || now == v2,
                 qPrintable(QStringLiteral("kill %1 after %2 us: a file of %3 bytes that is neither the old nor a new one")
                                .arg(i).arg(delay).arg(now.size())));
        (now == old ? sawOld : sawNew)++;
        leftTemporary += Temporaries(dir.path()).isEmpty() ? 0 : 1;
        // The next save (the next child's first) clears what this one left,
        // so there is never more than one.
        QVERIFY(Temporaries(dir.path()).size() <= 1);
    }
    qInfo("%d kills within %lld us of a save: old file %d times, a new one %d times, a temporary left %d times",
          kKills, saveMicros * 3 / 2, sawOld, sawNew, leftTemporary);
    QVERIFY(sawNew > 0);

    SaveFileSafely(path, "after\r\n");
    QCOMPARE(ReadBytes(path), QByteArray("after\r\n"));
    QCOMPARE(Temporaries(dir.path()), QStringList());
}

void TestCrashSafety::staleTemporariesGoAtTheNextSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Home.lb"));
    WriteBytes(path, "old\r\n");

    // A process that has ended, and one that still runs (a copy of the
    // program saving the same register right now).
    QProcess ended;
    ended.start(QStringLiteral("true"));
    QVERIFY(ended.waitForFinished());
    const QString dead = QString::number(ended.processId());
    QProcess running;
    running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(running.waitForStarted());
    const QString alive = QString::number(running.processId());

    const QStringList removed{".Home.lb.ledgerbox-tmp-" + dead + "-a1b2c3"};
    const QStringList kept{
        ".Home.lb.ledgerbox-tmp-" + alive + "-a1b2c3",          // a running save
        ".Home.lb.ledgerbox-tmp-" + QString::number(::getpid()) + "-zz00zz",  // this process
        ".Other.lb.ledgerbox-tmp-" + dead + "-a1b2c3",          // another register's
        "Home.lb.ledgerbox-tmp-" + dead + "-a1b2c3",            // not hidden: a user's file
        ".Home.lb.ledgerbox-tmp-" + dead + "-a1b2c3.txt",       // a user's file
        ".Home.lb.ledgerbox-tmp-" + dead + "-A1B2C3",
        ".Home.lb.ledgerbox-tmp-notes",
        ".Home.lb.ledgerbox-tmp--a1b2c3",
        ".Home.lb.bak"};
    for (const QString &f : removed + kept)
        WriteBytes(dir.filePath(f), "someone's bytes");
    // A folder with a dead process's name is not a temporary file either.
    const QString folder = ".Home.lb.ledgerbox-tmp-" + dead + "-d0d0d0";
    QVERIFY(QDir(dir.path()).mkdir(folder));

    SaveFileSafely(path, "new\r\n");
    QCOMPARE(ReadBytes(path), QByteArray("new\r\n"));
    for (const QString &f : removed)
        QVERIFY2(!QFileInfo::exists(dir.filePath(f)), qPrintable(f));
    for (const QString &f : kept)
        QVERIFY2(ReadBytes(dir.filePath(f)) == "someone's bytes", qPrintable(f));
    QVERIFY(QFileInfo(dir.filePath(folder)).isDir());

    // The name a save gives its temporary file is one the next save knows.
    qint64 pid = 0;
    TSaveFile file(path);
    QVERIFY(file.OpenTemporary());
    const QString name = QFileInfo(file.TemporaryPath()).fileName();
    QVERIFY2(IsTemporaryName(QStringLiteral("Home.lb"), name, &pid), qPrintable(name));
    QCOMPARE(pid, qint64(::getpid()));
    file.Cancel();
    QVERIFY(!QFileInfo::exists(dir.filePath(name)));

    running.kill();
    running.waitForFinished();
}

// Sort by Date killed at any moment leaves the register in no date order
// (as saved before the sort) or sorted with the balances of its new order,
// never sorted with the old order's balances.
void TestCrashSafety::killedSortNeverLeavesStaleBalances()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Home.lb"));
    WriteBytes(path, "2024-01-01,\" \",\" \",Start,\" \",\" \",100.00,100.00\r\n");
    // How long one sort takes here: its save, the order, the balances and
    // the sorted file.
    qint64 sortMicros = 0;
    {
        TSettings settings;
        settings.AssignDefaults();
        settings.SetBackupCount(0);
        settings.SetLastFile(dir.filePath(QStringLiteral("timing.lb")));
        TRegisterDoc doc(settings);
        FillCrashRegister(doc.Table(), kEntries);
        QElapsedTimer timer;
        timer.start();
        doc.SortByDate(false);
        sortMicros = qMax<qint64>(timer.nsecsElapsed() / 1000, 2000);
        QVERIFY(!StaleSortedRegister(ReadBytes(settings.LastFile())));
    }
    constexpr int kKills = 18;
    int sawSorted = 0, sawUnsorted = 0;
    for (int i = 0; i < kKills; ++i) {
        const qint64 delay = sortMicros * 3 / 2 * (i / 3) / (kKills / 3);
        QVERIFY(KillSaverAfter(path, i % 3, delay, true) > 0);
        const QByteArray now = ReadBytes(path);
        QVERIFY2(!StaleSortedRegister(now),
                 qPrintable(QStringLiteral("kill %1 after %2 us: date order with stale balances").arg(i).arg(delay)));
        TRegisterTable t;
        bool upgraded = false;
        TRegisterFileReader::ReadBytes(path, now, t, upgraded, [](const QString &) { return false; });
        (t.RowCount() > 2 && t.Cell(colDate, 2) >= t.Cell(colDate, 1) && t.Cell(colDate, 3) >= t.Cell(colDate, 2)
             ? sawSorted
             : sawUnsorted)++;
    }
    qInfo("%d kills within %lld us of a sort: sorted %d times, not yet sorted %d times", kKills, sortMicros * 3 / 2,
          sawSorted, sawUnsorted);
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
