// SPDX-License-Identifier: GPL-3.0-or-later
// Files kept beside a register: the text file for what the register's lines
// cannot hold, and the copies kept so that nothing is lost.
#include "register/KeptCopy.h"
#include "register/SideFile.h"
#include "support/AppError.h"
#include "TestSupport.h"

#include <QtTest>

#include <sys/stat.h>

class TestSideFiles : public QObject {
    Q_OBJECT
private slots:
    void namedAfterTheRegister_data();
    void namedAfterTheRegister();
    void readWriteAndOutsideChanges();
    void unreadableFileNamesIt();
    void keptCopies();
};

void TestSideFiles::namedAfterTheRegister_data()
{
    QTest::addColumn<QString>("reg");
    QTest::addColumn<QString>("side");
    QTest::newRow("lb") << "/home/ann/Home.lb" << "/home/ann/Home.recurring";
    QTest::newRow("upper") << "/home/ann/Home.LB" << "/home/ann/Home.recurring";
    QTest::newRow("dots") << "/home/ann/my.home.lb" << "/home/ann/my.home.recurring";
    QTest::newRow("other") << "/home/ann/Home.txt" << "/home/ann/Home.txt.recurring";
}

void TestSideFiles::namedAfterTheRegister()
{
    QFETCH(QString, reg);
    QFETCH(QString, side);
    QCOMPARE(TSideFile::PathFor(reg, QStringLiteral("recurring")), side);
}

void TestSideFiles::readWriteAndOutsideChanges()
{
    QTemporaryDir dir;
    const QString reg = dir.filePath(QStringLiteral("Home.lb"));
    WriteBytes(reg, "2026-01-01,,,\"Opening balance\",,\" \",100.00,100.00\r\n");
    ::chmod(QFile::encodeName(reg).constData(), 0600);

    TSideFile side(reg, QStringLiteral("budget"));
    QCOMPARE(side.Read(), QString());
    QVERIFY(!side.Exists());
    QVERIFY(!side.ChangedOnDisk());

    side.Write(QStringLiteral("version 1\nFood 300.00"));
    QCOMPARE(ReadBytes(side.Path()), QByteArray("version 1\nFood 300.00\n"));
    QCOMPARE(FileMode(side.Path()), 0600);  // the register's bits
    QVERIFY(side.Exists());

    // Read back by another reader: CR LF and a byte-order mark are taken.
    WriteBytes(side.Path(), "\xEF\xBB\xBFversion 1\r\nFood 310.00\r\n");
    QVERIFY(side.ChangedOnDisk());
    QVERIFY_THROWS_EXCEPTION(ESideFileChanged, side.Write(QStringLiteral("lost")));
    QCOMPARE(ReadBytes(side.Path()), QByteArray("\xEF\xBB\xBFversion 1\r\nFood 310.00\r\n"));
    TSideFile fresh(reg, QStringLiteral("budget"));
    QCOMPARE(fresh.Read(), QStringLiteral("version 1\nFood 310.00\n"));

    // New times, same bytes: no change. New bytes of the same size: a change.
    QFile f(fresh.Path());
    QVERIFY(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    f.close();
    QVERIFY(!fresh.ChangedOnDisk());
    WriteBytes(fresh.Path(), "\xEF\xBB\xBFversion 1\r\nFood 320.00\r\n");
    QVERIFY(fresh.ChangedOnDisk());
    fresh.Write(QStringLiteral("version 1\n"), true);
    QCOMPARE(ReadBytes(fresh.Path()), QByteArray("version 1\n"));

    // Removed by hand: a change; removing it here is no failure.
    QFile::remove(fresh.Path());
    QVERIFY(fresh.ChangedOnDisk());
    QVERIFY_THROWS_EXCEPTION(ESideFileChanged, fresh.Write(QStringLiteral("x")));
    fresh.Read();
    fresh.Write(QStringLiteral("x"));
    fresh.Remove();
    QVERIFY(!QFile::exists(fresh.Path()));
}

void TestSideFiles::unreadableFileNamesIt()
{
    QTemporaryDir dir;
    const QString reg = dir.filePath(QStringLiteral("Home.lb"));
    TSideFile side(reg, QStringLiteral("rules"));
    WriteBytes(side.Path(), "caf\xE9\n");
    try {
        side.Read();
        QFAIL("read text that is not UTF-8");
    } catch (const EFileError &e) {
        QVERIFY2(e.message().contains(side.Path()) && e.message().contains(QStringLiteral("UTF-8")),
                 qPrintable(e.message()));
    }
    QCOMPARE(side.LineError(3, QStringLiteral("no amount")).message(),
             QStringLiteral("Cannot read ") + side.Path() + QStringLiteral(", line 3: no amount"));
}

void TestSideFiles::keptCopies()
{
    QTemporaryDir dir;
    const QString reg = dir.filePath(QStringLiteral("Home.lb"));
    const QDateTime when(QDate(2027, 1, 2), QTime(14, 30, 5));
    QCOMPARE(KeptCopyPath(reg, QStringLiteral("conflict"), when), dir.filePath(QStringLiteral("Home.conflict-2027-01-02-143005.lb")));

    QByteArray big(3 << 20, 'x');  // more than one part of the copy
    big.append("\r\nend\r\n");
    WriteBytes(reg, big);
    ::chmod(QFile::encodeName(reg).constData(), 0640);
    FakeClock clock(when);  // installed until the end of the test
    const QString first = KeepCopyBeside(reg, reg, QStringLiteral("original"));
    const QString second = KeepCopyBeside(reg, reg, QStringLiteral("original"));
    QCOMPARE(first, dir.filePath(QStringLiteral("Home.original-2027-01-02-143005.lb")));
    QCOMPARE(second, dir.filePath(QStringLiteral("Home.original-2027-01-02-143005-2.lb")));
    QCOMPARE(ReadBytes(first), big);
    QCOMPARE(ReadBytes(second), big);
    QCOMPARE(FileMode(first), 0640);

    QVERIFY_THROWS_EXCEPTION(EFileError, KeepCopyBeside(reg, dir.filePath(QStringLiteral("gone.lb")), QStringLiteral("original")));
}

QTEST_GUILESS_MAIN(TestSideFiles)
#include "tst_sidefiles.moc"
