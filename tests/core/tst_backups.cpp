// SPDX-License-Identifier: GPL-3.0-or-later
// Monthly dated copies and the ring of rolling copies, made by loading and
// saving a register.
#include "RegisterFixture.h"
#include "register/RegisterDoc.h"
#include "support/Dates.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// Checks which copies of a register appear on disk when TRegisterDoc loads and saves it. Loading
// makes the dated monthly copy when one is due; the first save of a run makes a rolling copy, with
// generation 0 the newest. The tests write a small register, set FSettings and FClock, call FDoc,
// then compare folder listings and file bytes. The settings have to be in place before
// LoadRegister(), because the load itself acts on the monthly schedule. FBackupDone and the stored
// backup date carry state from one call to the next.
class TestBackups : public QObject, protected RegisterDocTest {
    Q_OBJECT

private slots:
    // QtTest runs this before each data row, so a backup made in one row does not count in the
    // next. rollingGenerations() needs that, as it expects FBackupDone to be still false in the
    // rows with count 0 and -2.
    void init();
    void cleanup();

    void rollingGenerations_data();
    void rollingGenerations();
    void oneRollingBackupPerFilePerRun();
    void backupFolders_data();
    void backupFolders();
    void monthlySchedule_data();
    void monthlySchedule();
    void monthlyOncePerDueDate();
    void monthlyOnlyForTheCurrentFile();
    void monthlyReplacesItsTarget();

private:
    // A register file of one entry whose description tells its version,
    // written as a save writes it.
    static QByteArray Register(const QByteArray &version)
    {
        // The layout must match a save byte for byte, including the quoted single spaces in blank
        // fields. oneRollingBackupPerFilePerRun() compares these bytes with a backup of a file
        // that SaveRegister() wrote.
        return "2026-01-05,\" \",\" \"," + version + ",\" \",\" \",10.00,10.00\r\n";
    }
    // The names come back sorted, so callers compare them with a list written in order, for
    // example a.0.lb before a.lb. Hidden files are listed too, so a stray dot file would make a
    // comparison fail.
    QStringList entries(const QString &folder) const
    {
        // The open register's lock file is no backup.
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        names.removeIf([](const QString &n) { return n.startsWith(u'.') && n.endsWith(QLatin1String(".lock")); });
        return names;
    }
};

void TestBackups::init()
{
    CreateDoc();
}

// QtTest runs this after each data row, and a failure here fails that row. It is what proves that
// the missing folder row of backupFolders() fails without a prompt.
void TestBackups::cleanup()
{
    // Nothing in this file is ever reported.
    QCOMPARE(FPrompts->count(), 0);
    DropDoc();
}

void TestBackups::rollingGenerations_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("present");   // generations on disk before the save
    // The index in the list is the generation, 0 to 3. With a count of 3 the highest generation
    // kept is 2, so the last entry shows that no file is pushed past the ring.
    QTest::addColumn<QStringList>("after");    // version held by generation k afterwards, "" = none

    QTest::newRow("3, none yet") << 3 << QList<int>{} << QStringList{"file", "", "", ""};
    QTest::newRow("3, 0 and 1 shift up") << 3 << QList<int>{0, 1}
                                         << QStringList{"file", "gen0", "gen1", ""};
    QTest::newRow("3, oldest dropped") << 3 << QList<int>{0, 1, 2}
                                       << QStringList{"file", "gen0", "gen1", ""};
    // Only generation 1 exists, so it moves up to 2 and the new copy becomes 0. Generation 1 is
    // then empty: the shift moves each file by one place and does not close gaps.
    QTest::newRow("3, gap filled") << 3 << QList<int>{1} << QStringList{"file", "", "gen1", ""};
    // Lowering the count leaves the higher generations where they are.
    QTest::newRow("1, replaced") << 1 << QList<int>{0, 1, 3}
                                 << QStringList{"file", "gen1", "", "gen3"};
    // With a count of 0 or less nothing is copied, and generations already on disk are neither
    // moved nor deleted.
    QTest::newRow("0, off") << 0 << QList<int>{0, 1} << QStringList{"gen0", "gen1", "", ""};
    QTest::newRow("-2, off") << -2 << QList<int>{} << QStringList{"", "", "", ""};
    // A large ring is shifted from its highest generation present.
    QTest::newRow("5000, sparse") << 5000 << QList<int>{0, 1, 2}
                                  << QStringList{"file", "gen0", "gen1", "gen2"};
}

void TestBackups::rollingGenerations()
{
    QFETCH(int, count);
    QFETCH(QList<int>, present);
    QFETCH(QStringList, after);

    const QString file = path(QStringLiteral("2025.lb"));
    WriteBytes(file, Register("file"));
    for (int k : present)
        WriteBytes(path(QStringLiteral("2025.%1.lb").arg(k)), Register("gen" + QByteArray::number(k)));
    // A look-alike that is no generation stays untouched.
    WriteBytes(path(QStringLiteral("2025.01.lb")), Register("other"));
    FSettings->SetBackupCount(count);
    FSettings->SetLastFile(file);
    FDoc->LoadRegister();
    FDoc->Table().SetCell(colDesc, 1, QStringLiteral("saved"));

    FDoc->SaveRegister();

    for (int k = 0; k < after.size(); ++k) {
        const QString gen = path(QStringLiteral("2025.%1.lb").arg(k));
        if (after.at(k).isEmpty())
            QVERIFY2(!QFileInfo::exists(gen), qPrintable(gen));
        else
            QCOMPARE(ReadBytes(gen), Register(after.at(k).toLatin1()));
    }
    QCOMPARE(ReadBytes(path(QStringLiteral("2025.01.lb"))), Register("other"));
    QCOMPARE(FDoc->Table().Cell(colDesc, 1), QStringLiteral("saved"));
    QVERIFY(ReadBytes(file).contains("saved"));
    QCOMPARE(FDoc->BackupDone(), count > 0);
}

void TestBackups::oneRollingBackupPerFilePerRun()
{
    const QString a = path(QStringLiteral("a.lb"));
    const QString b = path(QStringLiteral("b.lb"));
    WriteBytes(a, Register("a0"));
    WriteBytes(b, Register("b0"));
    FSettings->SetBackupCount(3);
    auto save = [&](const char *version) {
        FDoc->Table().SetCell(colDesc, 1, QString::fromLatin1(version));
        FDoc->SaveRegister();
    };

    FSettings->SetLastFile(a);
    FDoc->LoadRegister();
    save("a1");
    save("a2");
    // Reloading the current file keeps the run's backup.
    FDoc->LoadRegister();
    QVERIFY(FDoc->BackupDone());
    save("a3");
    QCOMPARE(entries(FDir->path()),
             (QStringList{"a.0.lb", "a.lb", "b.lb"}));
    QCOMPARE(ReadBytes(path(QStringLiteral("a.0.lb"))), Register("a0"));

    FDoc->LoadRegister(b);
    QVERIFY(!FDoc->BackupDone());
    save("b1");
    save("b2");
    QCOMPARE(ReadBytes(path(QStringLiteral("b.0.lb"))), Register("b0"));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("b.1.lb"))));

    // Coming back to the first register makes another of it.
    FDoc->LoadRegister(a);
    QVERIFY(!FDoc->BackupDone());
    save("a4");
    save("a5");
    QCOMPARE(ReadBytes(path(QStringLiteral("a.0.lb"))), Register("a3"));
    QCOMPARE(ReadBytes(path(QStringLiteral("a.1.lb"))), Register("a0"));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("a.2.lb"))));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("b.1.lb"))));

    // A forced backup is made even after the run's first one.
    FDoc->RollingBackup(true);
    QCOMPARE(ReadBytes(path(QStringLiteral("a.0.lb"))), Register("a5"));
    QCOMPARE(ReadBytes(path(QStringLiteral("a.2.lb"))), Register("a0"));
}

void TestBackups::backupFolders_data()
{
    QTest::addColumn<QString>("dir");         // the setting; "<backups>" = a folder of its own
    QTest::addColumn<bool>("monthly");
    QTest::addColumn<bool>("inOwnFolder");    // copies go beside the register

    // A dash turns the monthly copy off but leaves the rolling one, which goes beside the
    // register. The dot, the empty text and a single character also mean the register's own
    // folder, with both kinds of copy made.
    QTest::newRow("-") << "-" << false << true;
    QTest::newRow(".") << "." << true << true;
    QTest::newRow("empty") << "" << true << true;
    QTest::newRow("one character") << "x" << true << true;
    QTest::newRow("folder") << "<backups>" << true << false;
    QTest::newRow("folder with delimiter") << "<backups>/" << true << false;
    // Every copy into a missing folder fails silently.
    QTest::newRow("missing folder") << "<missing>" << true << false;
}

void TestBackups::backupFolders()
{
    QFETCH(QString, dir);
    QFETCH(bool, monthly);
    QFETCH(bool, inOwnFolder);

    const QString regFolder = path(QStringLiteral("reg"));
    const QString backups = path(QStringLiteral("backups"));
    QVERIFY(QDir().mkpath(regFolder));
    QVERIFY(QDir().mkpath(backups));
    const bool missing = dir == QLatin1String("<missing>");
    dir.replace(QLatin1String("<backups>"), backups);
    dir.replace(QLatin1String("<missing>"), path(QStringLiteral("missing")));
    const QString file = regFolder + QStringLiteral("/Home.lb");
    WriteBytes(file, Register("v0"));
    FSettings->SetBackupDir(dir);
    FSettings->SetBackupCount(2);
    FSettings->SetBackupDate(EncodeDate(2026, 3, 1));
    FSettings->SetLastFile(file);

    FDoc->LoadRegister();
    FDoc->SaveRegister();

    QStringList expected{QStringLiteral("Home.0.lb")};
    if (monthly)
        expected << QStringLiteral("Home.20260315.lb");
    expected.sort();
    const QString target = inOwnFolder ? regFolder : backups;
    QStringList found = entries(target);
    found.removeAll(QStringLiteral("Home.lb"));
    QCOMPARE(found, missing ? QStringList() : expected);
    if (!inOwnFolder)
        QCOMPARE(entries(regFolder), QStringList{"Home.lb"});
    if (!missing) {
        QCOMPARE(ReadBytes(target + QStringLiteral("/Home.0.lb")), Register("v0"));
        if (monthly)
            QCOMPARE(ReadBytes(target + QStringLiteral("/Home.20260315.lb")), Register("v0"));
    }
    // The flag is set and the schedule moves on even when a copy failed.
    QVERIFY(FDoc->BackupDone());
    QCOMPARE(FSettings->BackupDate(), monthly ? EncodeDate(2026, 4, 1) : EncodeDate(2026, 3, 1));
}

void TestBackups::monthlySchedule_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("due");          // null = the date zero
    QTest::addColumn<bool>("made");
    QTest::addColumn<QDate>("next");

    // The next date keeps the day of the due date, cut to the length of the month: the 31st
    // becomes 28 February.
    QTest::newRow("31 January") << QDate(2026, 1, 31) << QDate(2026, 1, 31) << true
                                << QDate(2026, 2, 28);
    QTest::newRow("31 January, leap year") << QDate(2028, 1, 31) << QDate(2028, 1, 31) << true
                                           << QDate(2028, 2, 29);
    QTest::newRow("then 28 February") << QDate(2026, 2, 28) << QDate(2026, 2, 28) << true
                                      << QDate(2026, 3, 28);
    // The search for the next date starts after tomorrow.
    QTest::newRow("1st, opened 28 February") << QDate(2027, 2, 28) << QDate(2027, 2, 1) << true
                                             << QDate(2027, 4, 1);
    // Several missed months give one copy, named after today and not after the due date. The next
    // date keeps the 15th and is the first one ahead, 15 April.
    QTest::newRow("due long ago") << QDate(2026, 3, 20) << QDate(2025, 11, 15) << true
                                  << QDate(2026, 4, 15);
    QTest::newRow("due at year end") << QDate(2026, 12, 31) << QDate(2026, 12, 31) << true
                                     << QDate(2027, 1, 31);
    QTest::newRow("not yet due") << QDate(2026, 3, 14) << QDate(2026, 3, 15) << false
                                 << QDate(2026, 3, 15);
    QTest::newRow("date zero") << QDate(2026, 3, 14) << QDate() << false << QDate();
}

void TestBackups::monthlySchedule()
{
    QFETCH(QDate, today);
    QFETCH(QDate, due);
    QFETCH(bool, made);
    QFETCH(QDate, next);

    // Late in the evening shows that only the date counts: at 23:59 on 14 March a copy due on the
    // 15th is not made yet.
    FClock->set(QDateTime(today, QTime(23, 59)));
    const QString file = path(QStringLiteral("2025.lb"));
    WriteBytes(file, Register("v0"));
    FSettings->SetBackupDate(due.isNull() ? 0 : FromQDate(due));
    // A count of 0 stops the rolling copies only; the monthly copy does not depend on it.
    FSettings->SetBackupCount(0);
    FSettings->SetLastFile(file);

    FDoc->LoadRegister();

    const QString copy = QStringLiteral("2025.") + today.toString(QStringLiteral("yyyyMMdd"))
                         + QStringLiteral(".lb");
    QCOMPARE(entries(FDir->path()), (made ? QStringList{copy, "2025.lb"} : QStringList{"2025.lb"}));
    if (made)
        QCOMPARE(ReadBytes(path(copy)), Register("v0"));
    QCOMPARE(FSettings->BackupDate(), next.isNull() ? 0.0 : FromQDate(next));
    QCOMPARE(FDoc->Table().Cell(colDesc, 1), QStringLiteral("v0"));
}

void TestBackups::monthlyOncePerDueDate()
{
    FClock->setDate(QDate(2026, 1, 31));
    const QString file = path(QStringLiteral("2025.lb"));
    WriteBytes(file, Register("v0"));
    FSettings->SetBackupDate(EncodeDate(2026, 1, 31));
    FSettings->SetBackupCount(0);
    FSettings->SetLastFile(file);

    FDoc->LoadRegister();
    // The file changes after its copy was made. The first load moved the due date to 28 February,
    // so the two reloads make no copy and the January one keeps v0.
    WriteBytes(file, Register("v1"));
    FDoc->LoadRegister();
    FDoc->LoadRegister();
    QCOMPARE(entries(FDir->path()), (QStringList{"2025.20260131.lb", "2025.lb"}));
    QCOMPARE(ReadBytes(path(QStringLiteral("2025.20260131.lb"))), Register("v0"));

    // On the next due date the schedule keeps the shortened day.
    FClock->setDate(QDate(2026, 2, 28));
    FDoc->LoadRegister();
    QCOMPARE(ReadBytes(path(QStringLiteral("2025.20260228.lb"))), Register("v1"));
    // The schedule stores only the next date, so the original 31st is lost once it was cut to the
    // 28th: the result is 28 March, not 31 March.
    QCOMPARE(FSettings->BackupDate(), EncodeDate(2026, 3, 28));
}

void TestBackups::monthlyOnlyForTheCurrentFile()
{
    const QString a = path(QStringLiteral("a.lb"));
    const QString b = path(QStringLiteral("b.lb"));
    WriteBytes(a, Register("a0"));
    WriteBytes(b, Register("b0"));
    FSettings->SetBackupDate(EncodeDate(2026, 3, 1));
    FSettings->SetBackupCount(0);
    FSettings->SetLastFile(a);

    // Opening another register makes no monthly copy of it.
    FDoc->LoadRegister(b);
    QCOMPARE(entries(FDir->path()), (QStringList{"a.lb", "b.lb"}));
    // The due date has to stay as it was, or the reload below would find nothing due.
    QCOMPARE(FSettings->BackupDate(), EncodeDate(2026, 3, 1));
    // Reloading it does.
    FDoc->LoadRegister();
    // The load without a name takes b.lb, the file opened last, and not a.lb, which was set at the
    // start.
    QCOMPARE(entries(FDir->path()), (QStringList{"a.lb", "b.20260315.lb", "b.lb"}));
}

void TestBackups::monthlyReplacesItsTarget()
{
    const QString file = path(QStringLiteral("Home"));   // a register without extension
    WriteBytes(file, Register("v0"));
    WriteBytes(path(QStringLiteral("Home.20260315")), "stale");
    FSettings->SetBackupDate(EncodeDate(2026, 3, 15));
    FSettings->SetBackupCount(1);
    FSettings->SetLastFile(file);

    // Both backups are called directly, with no register loaded, so they work from the file named
    // in the settings.
    FDoc->MonthlyBackup(QString());
    FDoc->RollingBackup(false);

    // The stale file of the same name is overwritten. Without an extension the date or generation
    // simply ends the name, with no dot after it.
    QCOMPARE(ReadBytes(path(QStringLiteral("Home.20260315"))), Register("v0"));
    QCOMPARE(ReadBytes(path(QStringLiteral("Home.0"))), Register("v0"));
}

QTEST_GUILESS_MAIN(TestBackups)
#include "tst_backups.moc"
