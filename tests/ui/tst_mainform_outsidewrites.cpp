// SPDX-License-Identifier: GPL-3.0-or-later
// Another program writes the register while the window holds it: whatever
// the timing and whatever the backup settings, its version ends up in a file
// that exists, and the user is told which.
#include "CrashRegister.h"
#include "FaultyFileOps.h"
#include "MainFormTest.h"
#include "register/RegisterFile.h"
#include "register/RegisterLock.h"
#include "register/UndoRecord.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

const QByteArray kHome = RegisterLine("2026-03-01", "Pay", "\" \"", "\"1,000.00\"", "\"1,000.00\"")
                         + RegisterLine("2026-03-02", "Market", "12.00", "\" \"", "988.00", "Food");
const QByteArray kTheirLine = RegisterLine("2026-03-03", "Theirs", "1.00", "\" \"", "987.00");

void EnterThroughPanel(TMainForm &f, const QString &desc)
{
    f.DescEdit->setText(desc);
    f.AmountEdit->setText(QStringLiteral("5.00"));
    QTest::mouseClick(f.btnEnter, Qt::LeftButton);
}

// The window becomes active again (the question, if any, comes right after).
void Activate(TMainForm &f)
{
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&f, &activate);
    QTest::qWait(20);
}

// How another program writes the register.
enum class TWriter { Append, RenameOver, SameSizeInPlace, TouchOnly };

// Writes as that program would; returns what the file holds afterwards.
QByteArray WriteAsOtherProgram(const QString &file, TWriter how)
{
    const QByteArray before = ReadBytes(file);
    QByteArray after = before;
    switch (how) {
    case TWriter::Append: {
        QFile f(file);
        f.open(QIODevice::Append);
        f.write(kTheirLine);
        after += kTheirLine;
        break;
    }
    case TWriter::RenameOver: {
        after += kTheirLine;
        const QString tmp = file + QStringLiteral(".sync-tmp");
        WriteBytes(tmp, after);
        ::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(file).constData());
        break;
    }
    case TWriter::SameSizeInPlace: {
        // One letter changed, the size and the inode kept.
        const qsizetype at = after.indexOf("Market");
        after[at + 5] = 'd';
        QFile f(file);
        f.open(QIODevice::ReadWrite);
        f.seek(at + 5);
        f.write("d", 1);
        break;
    }
    case TWriter::TouchOnly: {
        struct stat st;
        ::stat(QFile::encodeName(file).constData(), &st);
        struct utimbuf times;
        times.actime = st.st_atime + 100;
        times.modtime = st.st_mtime + 100;
        ::utime(QFile::encodeName(file).constData(), &times);
        break;
    }
    }
    return after;
}

// The copies kept beside the register.
QStringList KeptCopies(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("Home.conflict-*")}, QDir::Files | QDir::Hidden);
}

// The permission bits of a file.
int ModeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Sets a file's times back by so many seconds.
void AgeFile(const QString &path, int seconds)
{
    struct stat st;
    ::stat(QFile::encodeName(path).constData(), &st);
    struct utimbuf times;
    times.actime = st.st_atime - seconds;
    times.modtime = st.st_mtime - seconds;
    ::utime(QFile::encodeName(path).constData(), &times);
}

// Entries in no order, their balances those of that order.
QByteArray Shuffled()
{
    return RegisterLine("2026-03-05", "Rent", "500.00", "\" \"", "-500.00")
           + RegisterLine("2026-03-01", "Pay", "\" \"", "\"1,000.00\"", "500.00")
           + RegisterLine("2026-03-09", "Fuel", "40.00", "\" \"", "460.00")
           + RegisterLine("2026-03-02", "Market", "12.00", "\" \"", "448.00", "Food");
}

} // namespace

class TestMainFormOutsideWrites : public TMainFormTest {
    Q_OBJECT

    // The name of the copy kept beside Home.lb now.
    QString ConflictName() const
    {
        return QStringLiteral("Home.conflict-%1.lb").arg(FClock->now().toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
    }

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    // Another program writes the register after the new file was written and
    // before it takes the register's place: the version it wrote is kept
    // beside the register, named, and nothing else is asked.
    void writeDuringTheSaveIsKept_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<int>("step");       // the step before which the other program writes
        QTest::addColumn<bool>("exchange");  // the file system exchanges files in one step
        QTest::addColumn<bool>("kept");      // its version is kept as a copy
        const int rename = int(TFileStep::Rename), sync = int(TFileStep::Sync);
        QTest::newRow("append before the exchange") << int(TWriter::Append) << rename << true << true;
        QTest::newRow("rename-over before the exchange") << int(TWriter::RenameOver) << rename << true << true;
        QTest::newRow("same size in place before the exchange") << int(TWriter::SameSizeInPlace) << rename << true << true;
        QTest::newRow("touch before the exchange") << int(TWriter::TouchOnly) << rename << true << false;
        QTest::newRow("append while written") << int(TWriter::Append) << sync << true << true;
        QTest::newRow("no exchange: append") << int(TWriter::Append) << sync << false << true;
        QTest::newRow("no exchange: rename-over") << int(TWriter::RenameOver) << sync << false << true;
        QTest::newRow("no exchange: touch") << int(TWriter::TouchOnly) << sync << false << false;
    }
    void writeDuringTheSaveIsKept()
    {
        QFETCH(int, writer);
        QFETCH(int, step);
        QFETCH(bool, exchange);
        QFETCH(bool, kept);
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kHome);
        QByteArray theirs;
        {
            TFaultyFileOps ops;
            ops.refuseExchange = !exchange;
            bool written = false;
            ops.beforeStep = [&](TFileStep s, const QString &target) {
                if (!written && s == TFileStep(step) && target == file) {
                    written = true;
                    theirs = WriteAsOtherProgram(file, TWriter(writer));
                }
            };
            EnterThroughPanel(f, QStringLiteral("Mine"));
            QVERIFY(written);
        }
        QVERIFY(!f.Doc().Dirty());
        const QByteArray now = ReadBytes(file);
        QVERIFY(now.contains("Mine"));
        const QStringList copies = KeptCopies(FDir->path());
        if (!kept) {
            QCOMPARE(copies, QStringList());
            QCOMPARE(FPrompts->count(), 0);
            return;
        }
        QCOMPARE(copies, QStringList{ConflictName()});
        const QString copy = Path(copies.first());
        QCOMPARE(ReadBytes(copy), theirs);
        QCOMPARE(FPrompts->count(), 1);
        QCOMPARE(FPrompts->last().caption, QStringLiteral("Register Changed"));
        QVERIFY(FPrompts->last().text.startsWith(file + QStringLiteral("\r\n")));
        QVERIFY(FPrompts->last().text.contains(QStringLiteral("Its version is kept in %1.").arg(copy)));
        QVERIFY(f.StatusLabel->text().contains(copy));
        // No temporary is left, and the next save asks nothing.
        QCOMPARE(QDir(FDir->path()).entryList({QStringLiteral(".Home.lb.ledgerbox-tmp-*")}, QDir::Files | QDir::Hidden),
                 QStringList());
        FPrompts->clear();
        EnterThroughPanel(f, QStringLiteral("Again"));
        QCOMPARE(FPrompts->count(), 0);
        QVERIFY(ReadBytes(file).contains("Again"));
    }

    // "Register Changed", OK: the other version is kept whatever the backup
    // settings, where the question says, and the status bar says it again.
    void okKeepsTheOtherVersion_data()
    {
        QTest::addColumn<int>("backupCount");
        QTest::addColumn<QString>("backupDir");  // "missing": a folder that is not there
        QTest::addColumn<bool>("backupFails");   // the backup's folder is full
        QTest::addColumn<QString>("keptAs");
        QTest::newRow("rolling backup") << 3 << QString() << false << QStringLiteral("Home.0.lb");
        QTest::newRow("backups off") << 0 << QString() << false << QStringLiteral("conflict");
        QTest::newRow("backup folder missing") << 3 << QStringLiteral("missing") << false
                                               << QStringLiteral("conflict");
        QTest::newRow("backup folder full") << 3 << QString() << true
                                            << QStringLiteral("conflict");
    }
    void okKeepsTheOtherVersion()
    {
        QFETCH(int, backupCount);
        QFETCH(QString, backupDir);
        QFETCH(bool, backupFails);
        QFETCH(QString, keptAs);
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kHome);
        f.Settings().SetBackupCount(backupCount);
        if (backupDir == QLatin1String("missing"))
            f.Settings().SetBackupDir(Path(QStringLiteral("unplugged")));
        const QByteArray theirs = kHome + kTheirLine;
        WriteBytes(file, theirs);

        const QString kept = Path(keptAs == QLatin1String("conflict") ? ConflictName() : keptAs);
        FPrompts->answer(TModalResult::mrOk);
        {
            TFaultyFileOps ops;
            if (backupFails)
                ops.FailAt(TFileStep::Write, 1, ENOSPC);   // the backup is the first file written
            EnterThroughPanel(f, QStringLiteral("Mine"));
            QCOMPARE(ops.Failed(), backupFails);
        }
        QCOMPARE(FPrompts->count(), 1);
        QCOMPARE(FPrompts->last().caption, QStringLiteral("Register Changed"));
        const QString text = FPrompts->last().text;
        QVERIFY(text.startsWith(file + QStringLiteral("\r\n")
                                + QStringLiteral("Another program changed this register on disk after Ledgerbox "
                                                 "last read or saved it.\r\n")));
        // A full folder shows only when the backup fails: the question named
        // the backup, the status bar names the copy made instead.
        const QString asked = backupFails ? Path(QStringLiteral("Home.0.lb")) : kept;
        QVERIFY(text.contains(QStringLiteral("That version will be kept in %1.\r\n").arg(asked)));
        QVERIFY(text.endsWith(QStringLiteral("Overwrite that version with the entries shown here?")));
        QCOMPARE(ReadBytes(kept), theirs);
        QVERIFY(ReadBytes(file).contains("Mine"));
        QVERIFY(!ReadBytes(file).contains("Theirs"));
        QVERIFY(!f.Doc().Dirty());
        QCOMPARE(f.StatusLabel->text(), QStringLiteral("The other version of %1 is kept in %2.").arg(file, kept));
    }

    // Cancel keeps the window's entries unsaved and the file as the other
    // program left it; no copy is made.
    void cancelKeepsBoth()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kHome);
        const QByteArray theirs = kHome + kTheirLine;
        WriteBytes(file, theirs);
        EnterThroughPanel(f, QStringLiteral("Mine"));
        QCOMPARE(FPrompts->count(), 1);
        QCOMPARE(ReadBytes(file), theirs);
        QVERIFY(f.Doc().Dirty());
        QCOMPARE(KeptCopies(FDir->path()), QStringList());
        f.Doc().SetDirty(false);
    }

    // Sort by Date writes the sorted rows once, with their recomputed
    // balances: a kill at any step of its writes (the register looked at
    // before each) and a failure of any step leave either the file as it was
    // before the sort or the sort's final file, never date order with the
    // old order's balances; what the file lacks stays shown and unsaved.
    void sortNeverLeavesStaleBalances_data()
    {
        QTest::addColumn<QString>("edit");   // a change made before the sort
        QTest::newRow("entries in no order") << QString();
        QTest::newRow("unsaved edit") << QStringLiteral("Edited");
        QTest::newRow("a cell with a line break") << QStringLiteral("Two\nlines");
    }
    void sortNeverLeavesStaleBalances()
    {
        QFETCH(QString, edit);
        const QString file = Path(QStringLiteral("Home.lb"));
        int counts[5] = {};
        QByteArray final;
        // The first run watches every step; then each step fails in turn.
        for (int stepKind = -1; stepKind < 5; ++stepKind) {
            for (int n = 1; n <= (stepKind < 0 ? 1 : counts[stepKind]); ++n) {
                TMainForm &f = StartWith(file, Shuffled());
                if (!edit.isEmpty())
                    f.Doc().CellEdited(colDesc, 3, edit);
                const QByteArray saved = EncodeRegister(f.Doc().Table());
                QList<QByteArray> seen;
                {
                    TFaultyFileOps ops;
                    ops.beforeStep = [&](TFileStep, const QString &target) {
                        if (target == file)
                            seen.append(ReadBytes(file));
                    };
                    if (stepKind >= 0)
                        ops.FailAt(TFileStep(stepKind), n, ENOSPC);
                    FPrompts->clear();
                    f.mmDataSortDate->trigger();
                    if (stepKind < 0) {
                        for (int k = 0; k < 5; ++k)
                            counts[k] = ops.Count(TFileStep(k));
                    } else {
                        QVERIFY(ops.Failed());
                        QCOMPARE(FPrompts->count(), 1);   // the failure, shown
                    }
                }
                const QByteArray now = ReadBytes(file);
                if (stepKind < 0) {
                    final = now;
                    QCOMPARE(FPrompts->count(), 0);
                    QVERIFY(!f.Doc().Dirty());
                    QVERIFY(!StaleSortedRegister(final));
                    QVERIFY(final != saved);
                }
                seen.append(now);
                for (const QByteArray &bytes : seen) {
                    QVERIFY2(bytes == Shuffled() || bytes == saved || bytes == final,
                             qPrintable(QStringLiteral("%1 %2").arg(stepKind).arg(n)));
                    QVERIFY(!StaleSortedRegister(bytes));
                }
                // What the file lacks is shown as unsaved.
                if (EncodeRegister(f.Doc().Table()) != now)
                    QVERIFY(f.Doc().Dirty());
                f.Doc().SetDirty(false);
                Close();
            }
        }
    }

    // A lock file from which no holder can be read (emptied, cut short) and
    // that has not changed for a few seconds belongs to no one: the window
    // takes the register's lock without asking. A fresh one may be in the
    // making and is asked about as before.
    void ownerlessLockIsStale_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("asked");
        QTest::newRow("empty, old") << QByteArray() << 60 << false;
        QTest::newRow("cut short, old") << QByteArray("12") << 60 << false;
        QTest::newRow("empty, just made") << QByteArray() << 0 << true;
    }
    void ownerlessLockIsStale()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, age);
        QFETCH(bool, asked);
        const QString file = Path(QStringLiteral("Home.lb"));
        const QString lockPath = TRegisterLock::LockPathFor(file);
        WriteBytes(file, kHome);
        WriteBytes(lockPath, content);
        AgeFile(lockPath, age);
        StoreLastFile(file);
        FPrompts->answer(TModalResult::mrYes);
        TMainForm &f = Start();
        QCOMPARE(FPrompts->count(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(FPrompts->last().caption, QStringLiteral("Register in Use"));
            QVERIFY(!f.Doc().HoldsLock());
            return;
        }
        QVERIFY(f.Doc().HoldsLock());
        QVERIFY(ReadBytes(lockPath).startsWith(QByteArray::number(qint64(::getpid())) + '\n'));
        TRegisterLock other;
        QCOMPARE(other.Take(file), TRegisterLock::TResult::InUse);
    }

    // A lock file deleted under the window is put back at the next save and
    // when the window becomes active, so a second window still asks.
    void deletedLockIsRestored_data()
    {
        QTest::addColumn<bool>("atSave");
        QTest::newRow("at a save") << true;
        QTest::newRow("when the window becomes active") << false;
    }
    void deletedLockIsRestored()
    {
        QFETCH(bool, atSave);
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kHome);
        const QString lockPath = TRegisterLock::LockPathFor(file);
        QVERIFY(QFile::remove(lockPath));
        if (atSave) {
            EnterThroughPanel(f, QStringLiteral("Mine"));
            QVERIFY(ReadBytes(file).contains("Mine"));
        } else {
            Activate(f);
        }
        QCOMPARE(FPrompts->count(), 0);
        QVERIFY(QFile::exists(lockPath));
        QVERIFY(f.Doc().HoldsLock());
        TRegisterLock other;
        QCOMPARE(other.Take(file), TRegisterLock::TResult::InUse);
        QCOMPARE(other.HolderPid(), qint64(::getpid()));
        Close();
        QVERIFY(!QFile::exists(lockPath));
    }

    // The lock file is as private as the register from the start.
    void lockIsAsPrivateAsTheRegister_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("lockMode");
        QTest::newRow("private register") << 0600 << 0600;
        QTest::newRow("register others may read") << 0644 << 0644;
    }
    void lockIsAsPrivateAsTheRegister()
    {
        QFETCH(int, mode);
        QFETCH(int, lockMode);
        const QString file = Path(QStringLiteral("Home.lb"));
        WriteBytes(file, kHome);
        ::chmod(QFile::encodeName(file).constData(), mode_t(mode));
        StoreLastFile(file);
        const mode_t oldMask = ::umask(022);
        TMainForm &f = Start();
        ::umask(oldMask);
        QVERIFY(f.Doc().HoldsLock());
        QCOMPARE(ModeOf(TRegisterLock::LockPathFor(file)), lockMode);
    }

    // The register was moved or deleted while open: the save says so and
    // asks whether to save it there again, elsewhere, or not at all.
    void movedRegisterAsks_data()
    {
        QTest::addColumn<bool>("deleted");          // deleted rather than moved
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("chosen");        // the name chosen in the file dialog
        QTest::newRow("moved, saved there again") << false << int(TModalResult::mrYes) << QString();
        QTest::newRow("moved, saved elsewhere") << false << int(TModalResult::mrNo) << QStringLiteral("Elsewhere.lb");
        QTest::newRow("moved, file dialog cancelled") << false << int(TModalResult::mrNo) << QString();
        QTest::newRow("deleted, cancelled") << true << int(TModalResult::mrCancel) << QString();
    }
    void movedRegisterAsks()
    {
        QFETCH(bool, deleted);
        QFETCH(int, answer);
        QFETCH(QString, chosen);
        const QString file = Path(QStringLiteral("Home.lb"));
        const QString movedTo = Path(QStringLiteral("Moved.lb"));
        WriteBytes(file, kHome);
        ::chmod(QFile::encodeName(file).constData(), 0600);
        StoreLastFile(file);
        TMainForm &f = Start();
        if (deleted)
            QVERIFY(QFile::remove(file));
        else
            QVERIFY(QFile::rename(file, movedTo));
        FPrompts->answer(TModalResult(answer));
        const bool dialog = answer == int(TModalResult::mrNo);
        if (dialog)
            FDialogs->answers.append(chosen.isEmpty() ? QString() : Path(chosen));
        EnterThroughPanel(f, QStringLiteral("Mine"));
        QCOMPARE(FPrompts->count(), 1);
        QCOMPARE(FPrompts->last().caption, QStringLiteral("Register Moved"));
        QVERIFY(FPrompts->last().text.startsWith(file + QStringLiteral("\r\n")
                                                 + QStringLiteral("This register was moved or deleted")));
        QCOMPARE(FDialogs->asked, dialog ? QStringList{QStringLiteral("save:") + file} : QStringList());
        if (!deleted)
            QCOMPARE(ReadBytes(movedTo), kHome);   // the moved file is never touched
        if (answer == int(TModalResult::mrYes)) {
            QVERIFY(ReadBytes(file).contains("Mine"));
            QVERIFY(!f.Doc().Dirty());
            QCOMPARE(ModeOf(file), 0600);   // as private as the register was
        } else if (!chosen.isEmpty()) {
            const QString to = Path(chosen);
            QVERIFY(ReadBytes(to).contains("Mine"));
            QCOMPARE(ModeOf(to), 0600);   // as private as the register was
            QVERIFY(!QFile::exists(file));
            QCOMPARE(f.Settings().LastFile(), to);
            QVERIFY(f.Doc().HoldsLock());
            QVERIFY(QFile::exists(TRegisterLock::LockPathFor(to)));
            QVERIFY(!f.Doc().Dirty());
            // The next save goes there without a question.
            EnterThroughPanel(f, QStringLiteral("Again"));
            QCOMPARE(FPrompts->count(), 1);
            QVERIFY(ReadBytes(to).contains("Again"));
        } else {
            QVERIFY(!QFile::exists(file));
            QVERIFY(f.Doc().Dirty());
            QCOMPARE(Cell(colDesc, 3), QStringLiteral("Mine"));
            f.Doc().SetDirty(false);
        }
    }

    // A file whose times alone were set (touch) is the same register: the
    // window neither offers to reload it nor asks before saving over it.
    void touchedFileAsksNothing_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::newRow("Windows-1252") << false;
        QTest::newRow("UTF-8") << true;
    }
    void touchedFileAsksNothing()
    {
        QFETCH(bool, utf8);
        const QString file = Path(QStringLiteral("Home.lb"));
        const QByteArray bytes = utf8 ? QByteArray("\xEF\xBB\xBF") + kHome + RegisterLine("2026-03-03", "Caf\xC3\xA9", "1.00", "\" \"", "987.00")
                                      : kHome;
        TMainForm &f = StartWith(file, bytes);
        for (int round = 0; round < 3; ++round) {
            WriteAsOtherProgram(file, TWriter::TouchOnly);
            Activate(f);
            QCOMPARE(FPrompts->count(), 0);
            WriteAsOtherProgram(file, TWriter::TouchOnly);
            EnterThroughPanel(f, QStringLiteral("Mine %1").arg(round));
            QCOMPARE(FPrompts->count(), 0);
            QVERIFY(ReadBytes(file).contains(QStringLiteral("Mine %1").arg(round).toUtf8()));
        }
        // A change of content of the same size still asks.
        WriteAsOtherProgram(file, TWriter::SameSizeInPlace);
        EnterThroughPanel(f, QStringLiteral("Last"));
        QCOMPARE(FPrompts->count(), 1);
        QCOMPARE(FPrompts->last().caption, QStringLiteral("Register Changed"));
        f.Doc().SetDirty(false);
    }
};

QTEST_MAIN(TestMainFormOutsideWrites)
#include "tst_mainform_outsidewrites.moc"
