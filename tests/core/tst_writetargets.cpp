// SPDX-License-Identifier: GPL-3.0-or-later
// What the program's writes may replace: only regular files, reached through
// the user's own symbolic links; a new file is as private as the register it
// is made from, and a saved register keeps its permission bits and group.
#include "register/RegisterDoc.h"
#include "shell/Settings.h"
#include "support/AppError.h"
#include "support/Files.h"
#include "support/SafeSave.h"
#include "support/TextFile.h"
#include "TestSupport.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kind of file at a path (not following a link): 'f' regular, 'p' pipe,
// 'c' device, 'l' link, 'd' folder, '-' nothing.
char Kind(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return '-';
    if (S_ISREG(st.st_mode))
        return 'f';
    if (S_ISFIFO(st.st_mode))
        return 'p';
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return 'c';
    if (S_ISLNK(st.st_mode))
        return 'l';
    return S_ISDIR(st.st_mode) ? 'd' : '?';
}

QStringList FilesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestWriteTargets : public QObject {
    Q_OBJECT

private slots:
    void refused_data();
    void refused();
    void ownLinksAreFollowed();
    void newFilesTakeTheRegistersModeAndGroup_data();
    void newFilesTakeTheRegistersModeAndGroup();
};

void TestWriteTargets::refused_data()
{
    QTest::addColumn<QString>("setup");    // what is made at "Home.lb"
    QTest::addColumn<QString>("reason");   // the end of the message; %1 is the folder
    QTest::addColumn<bool>("readRefused"); // reading says it is not a regular file
    QTest::newRow("named pipe") << "pipe" << "it is not a regular file." << true;
    QTest::newRow("/dev/null") << "null" << "it is not a regular file." << true;
    QTest::newRow("link to /dev/null") << "link:null" << "it leads to %2, which is not a regular file." << true;
    QTest::newRow("link to a pipe") << "link:pipe" << "it leads to %1/pipe, which is not a regular file." << true;
    QTest::newRow("another user's link") << "foreign:victim.lb" << "it is a symbolic link that belongs to another user."
                                         << false;
}

void TestWriteTargets::refused()
{
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    QFETCH(bool, readRefused);
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    const QString victim = dir.filePath(QStringLiteral("victim.lb"));
    QVERIFY(MakePipe(pipe));
    WriteBytes(victim, "kept\r\n");
    const QString null = NullDevice(dir.path());
    QString path = dir.filePath(QStringLiteral("Home.lb"));
    if (setup == QLatin1String("pipe")) {
        QVERIFY(QFile::rename(pipe, path));
    } else if (setup == QLatin1String("null")) {
        path = null;
    } else if (setup.startsWith(QLatin1String("link:"))) {
        QVERIFY(QFile::link(setup.mid(5) == QLatin1String("null") ? null : dir.filePath(setup.mid(5)), path));
    } else {
        QString why;
        if (!MakeForeignLink(victim, path, &why))
            QSKIP(qPrintable(why));
    }
    const char before = Kind(path);
    reason.replace(QLatin1String("%1"), dir.path()).replace(QLatin1String("%2"), null);
    const QString expected = QStringLiteral("Cannot write %1: %2").arg(path, reason);

    // The safe save, the text writer and the register's save refuse with the reason.
    try {
        SaveFileSafely(path, "x\r\n");
        QFAIL("no error");
    } catch (const EFileError &e) {
        QCOMPARE(e.message(), expected);
    }
    QVERIFY_THROWS_EXCEPTION(EFileError, WriteTextLines(path, {QStringLiteral("x")}));
    FakePrompts prompts;
    TSettings settings;
    settings.AssignDefaults();
    settings.SetLastFile(path);
    settings.SetBackupCount(0);
    TRegisterDoc doc(settings);
    doc.SetDirty(true);
    // The link leads to a register this document never read: the save asks
    // first; told to go on, it still refuses the link.
    const bool asks = setup.startsWith(QLatin1String("foreign"));
    prompts.answer(TModalResult::mrOk);
    QVERIFY_THROWS_EXCEPTION(EFileError, doc.SaveRegister());
    QCOMPARE(prompts.count(), asks ? 1 : 0);
    QVERIFY(doc.Dirty());
    // The silent writers refuse too: a backup copy onto it, a new empty register.
    QVERIFY(!CopyFileReplacing(victim, path));
    QVERIFY(!CreateEmptyFile(path));
    QVERIFY(!WriteTextToFile(path, QStringLiteral("x")));
    // Reading is decided before opening (a pipe would block).
    if (readRefused) {
        try {
            ReadTextFile(path);
            QFAIL("no error");
        } catch (const EFileError &e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot read %1: it is not a regular file.").arg(path));
        }
    }

    QCOMPARE(Kind(path), before);
    QCOMPARE(Kind(pipe), setup == QLatin1String("pipe") ? '-' : 'p');
    QCOMPARE(Kind(null), 'c');
    QCOMPARE(ReadBytes(victim), QByteArray("kept\r\n"));
    QCOMPARE(prompts.count(), asks ? 1 : 0);
}

void TestWriteTargets::ownLinksAreFollowed()
{
    // A register reached through the user's own link (in another folder):
    // the save replaces the file the link leads to and keeps the link.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("links")));
    const QString real = dir.filePath(QStringLiteral("data/Home.lb"));
    const QString link = dir.filePath(QStringLiteral("links/Home.lb"));
    WriteBytes(real, "old\r\n");
    QVERIFY(QFile::link(QStringLiteral("../data/Home.lb"), link));
    QVERIFY(SetModeAndGroup(real, 0600, FileGroup(real)));

    const TWriteTarget t = ResolveWriteTarget(link);
    QCOMPARE(QFileInfo(t.path).canonicalFilePath(), QFileInfo(real).canonicalFilePath());
    QVERIFY(t.exists);
    QCOMPARE(t.mode, 0600);

    SaveFileSafely(link, "new\r\n");
    QCOMPARE(Kind(link), 'l');
    QCOMPARE(ReadBytes(real), QByteArray("new\r\n"));
    QCOMPARE(FileMode(real), 0600);
    QCOMPARE(FilesIn(dir.filePath(QStringLiteral("links"))), QStringList{"Home.lb"});
    QCOMPARE(FilesIn(dir.filePath(QStringLiteral("data"))), QStringList{"Home.lb"});

    // A link of the user's that leads nowhere yet: the file is made where it points.
    const QString dangling = dir.filePath(QStringLiteral("links/New.lb"));
    QVERIFY(QFile::link(QStringLiteral("../data/New.lb"), dangling));
    SaveFileSafely(dangling, "fresh\r\n");
    QCOMPARE(Kind(dangling), 'l');
    QCOMPARE(ReadBytes(dir.filePath(QStringLiteral("data/New.lb"))), QByteArray("fresh\r\n"));
}

void TestWriteTargets::newFilesTakeTheRegistersModeAndGroup_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("mode");
    QTest::newRow("register saved, private") << "save" << 0600;
    QTest::newRow("register saved, shared with the group") << "save" << 0640;
    QTest::newRow("report made from a private register") << "report" << 0600;
    QTest::newRow("report replaces a readable one") << "report over 0644" << 0600;
    QTest::newRow("new register of a split") << "like" << 0600;
    QTest::newRow("rolling backup") << "backup" << 0600;
    QTest::newRow("monthly backup") << "monthly" << 0640;
    QTest::newRow("sorted register") << "sort" << 0600;
}

void TestWriteTargets::newFilesTakeTheRegistersModeAndGroup()
{
    QFETCH(QString, how);
    QFETCH(int, mode);
    QString why;
    const long long group = SecondGroup(&why);
    if (group < 0)
        QSKIP(qPrintable(why));
    QTemporaryDir dir;
    const QString reg = dir.filePath(QStringLiteral("Home.lb"));
    WriteBytes(reg, "2024-01-02,\" \",\" \",b,\" \",1.00,\" \",-1.00\r\n2024-01-01,\" \",\" \",a,\" \",1.00,\" \",-1.00\r\n");
    QVERIFY(SetModeAndGroup(reg, mode, group));

    FakePrompts prompts;
    FakeClock clock;
    TSettings settings;
    settings.AssignDefaults();
    settings.SetLastFile(reg);
    settings.SetBackupCount(how == QLatin1String("backup") ? 3 : 0);
    settings.SetBackupDir(how == QLatin1String("monthly") ? QStringLiteral(".") : QStringLiteral("-"));
    settings.SetBackupDate(how == QLatin1String("monthly") ? EncodeDate(2026, 3, 1) : 0);
    TRegisterDoc doc(settings);
    doc.LoadRegister();
    QCOMPARE(doc.Table().RowCount(), 3);

    QString made = reg;
    if (how == QLatin1String("save")) {
        doc.SetDirty(true);
        doc.SaveRegister();
    } else if (how.startsWith(QLatin1String("report"))) {
        made = dir.filePath(QStringLiteral("Home.txt"));
        if (how.endsWith(QLatin1String("0644"))) {
            WriteBytes(made, "old report");
            QVERIFY(SetModeAndGroup(made, 0644, FileGroup(dir.path())));
        }
        WriteTextLines(made, {QStringLiteral("report")}, reg);
    } else if (how == QLatin1String("like")) {
        made = dir.filePath(QStringLiteral("2026.lb"));
        WriteTextLines(made, {QStringLiteral("x")}, reg);
    } else if (how == QLatin1String("backup")) {
        doc.SetDirty(true);
        doc.SaveRegister();
        made = dir.filePath(QStringLiteral("Home.0.lb"));
    } else if (how == QLatin1String("monthly")) {
        made = dir.filePath(QStringLiteral("Home.20260315.lb"));
    } else if (how == QLatin1String("sort")) {
        doc.SortByDate(false);
        QCOMPARE(doc.Table().Cell(colDesc, 1), QStringLiteral("a"));
    }
    QVERIFY2(QFileInfo::exists(made), qPrintable(made));
    QCOMPARE(FileMode(made), mode);
    QCOMPARE(FileGroup(made), group);
    QCOMPARE(FileMode(reg), mode);
    QCOMPARE(FileGroup(reg), group);
}

QTEST_GUILESS_MAIN(TestWriteTargets)
#include "tst_writetargets.moc"
