// SPDX-License-Identifier: GPL-3.0-or-later
// File-name helpers and the small file operations.
#include "support/Files.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

// Exercises the file helpers of support/Files.h on a real disk folder: splitting and joining path
// names, then writing, creating, copying, renaming and deleting files. Qt Test calls init before
// every test function and every data row, so each run starts in an empty temporary folder, and no
// test can rely on files another one made. Slots ending in _data fill a table, and the slot of the
// same name fetches one row at a time. The table-driven failure tests list the folder, make a call
// that must return false, then check that the list and the old contents are unchanged.
class TestFiles : public QObject {
    Q_OBJECT

private slots:
    void init();

    void nameParts_data();
    void nameParts();
    void addPathDelimiter_data();
    void addPathDelimiter();

    void writeTextToFile_data();
    void writeTextToFile();
    void writeTextToFileFailures_data();
    void writeTextToFileFailures();
    void createEmptyFile();
    void readOnlyFolderRefusesWrites();

    void existence();
    void copyFileReplacing();
    void copyFileFailuresKeepTarget_data();
    void copyFileFailuresKeepTarget();
    void copyIntoReadOnlyFolderKeepsTarget();
    void renameFile();
    void deleteFile();
    void currentDir();

private:
    QString path(const QString &name) const { return FDir->filePath(name); }
    // Names in the work folder, to see that no temporary file is left behind.
    QStringList entries() const
    {
        // Hidden entries count, so a leftover temporary file with a leading dot would show up too.
        // Sorting by name lets two listings be compared directly with QCOMPARE. Only the top level
        // is listed, not what lies inside subfolders.
        return QDir(FDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                            QDir::Name);
    }

    // Owns the work folder; destroying the QTemporaryDir removes the folder with its contents.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestFiles::init()
{
    // The new folder is made before the assignment destroys the previous one, so two runs never
    // share a path.
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestFiles::nameParts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stripped");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("ext");
    // The extension keeps its dot and the folder keeps its final slash, while stripped is folder
    // plus base: "/data/" + "Home".
    QTest::newRow("register") << "/data/Home.lb" << "/data/Home" << "Home" << "/data/" << ".lb";
    // A dot before the last slash must not start an extension, or stripping would cut the path
    // down to "/data".
    QTest::newRow("dot in folder only") << "/data.old/Home" << "/data.old/Home" << "Home" << "/data.old/" << "";
    QTest::newRow("two dots") << "Home.2024.lb" << "Home.2024" << "Home.2024" << "" << ".lb";
    // A name that begins with its only dot is all extension, so the base is empty.
    QTest::newRow("only an extension") << ".lb" << "" << "" << "" << ".lb";
    QTest::newRow("folder only") << "/home/ann/" << "/home/ann/" << "" << "/home/ann/" << "";
    // A lone final dot still counts as an extension. Dropping it would break the rule that the
    // parts add up to the name: "Home" + "." gives "Home.".
    QTest::newRow("trailing dot") << "Home." << "Home" << "Home" << "" << ".";
    QTest::newRow("empty") << "" << "" << "" << "" << "";
    QTest::newRow("dots everywhere") << "/a/b.c/d.e.f" << "/a/b.c/d.e" << "d.e" << "/a/b.c/" << ".f";
    QTest::newRow("root file") << "/Home.lb" << "/Home" << "Home" << "/" << ".lb";
    // Only '/' separates folders here; a backslash or colon is part of the name.
    QTest::newRow("backslashes are name characters")
        << "C:\\Data\\Home.lb" << "C:\\Data\\Home" << "C:\\Data\\Home" << "" << ".lb";
    QTest::newRow("non-ASCII") << QString::fromUtf8("/tmp/Haushalt \u00e4\u00f6.lb")
                               << QString::fromUtf8("/tmp/Haushalt \u00e4\u00f6")
                               << QString::fromUtf8("Haushalt \u00e4\u00f6") << "/tmp/" << ".lb";
}

void TestFiles::nameParts()
{
    QFETCH(QString, name);
    QFETCH(QString, stripped);
    QFETCH(QString, base);
    QFETCH(QString, folder);
    QFETCH(QString, ext);
    QCOMPARE(StripExt(name), stripped);
    QCOMPARE(BaseFileName(name), base);
    QCOMPARE(ExtractFilePath(name), folder);
    QCOMPARE(ExtractFileExt(name), ext);
    // The parts put together give the name back.
    QCOMPARE(ExtractFilePath(name) + BaseFileName(name) + ExtractFileExt(name), name);
}

void TestFiles::addPathDelimiter_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("adds") << "/home/ann/Backups" << "/home/ann/Backups/";
    QTest::newRow("already there") << "/home/ann/Backups/" << "/home/ann/Backups/";
    // An empty path does not stay empty: it turns into the root folder, not the current one.
    QTest::newRow("empty") << "" << "/";
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("relative") << "Backups" << "Backups/";
}

void TestFiles::addPathDelimiter()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(AddPathDelimiter(path), expected);
}

void TestFiles::writeTextToFile_data()
{
    QTest::addColumn<QByteArray>("before");   // existing content, or null for no file
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("new file") << QByteArray() << "abc" << QByteArray("abc");
    // Six characters become nine bytes: two for the umlaut, three for the euro sign and one for
    // each of the other four. A byte order mark or an added line end would make the result longer.
    QTest::newRow("UTF-8, no mark, no line end")
        << QByteArray() << QString::fromUtf8("K\u00e4se \u20ac") << QByteArray("K\xc3\xa4se \xe2\x82\xac");
    // Twelve old bytes shrink to two; without truncation "23456789" and the line end would remain
    // after "ab".
    QTest::newRow("truncates longer content") << QByteArray("0123456789\r\n") << "ab" << QByteArray("ab");
    QTest::newRow("empty text empties") << QByteArray("old") << "" << QByteArray("");
    // Neither a bare \n nor a \r\n is translated, so callers choose the line ends themselves.
    QTest::newRow("line breaks kept as given") << QByteArray() << "a\nb\r\n" << QByteArray("a\nb\r\n");
}

void TestFiles::writeTextToFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const QString name = path(QStringLiteral("out.txt"));
    // Tests for null, not for empty: QByteArray() means no file beforehand, while QByteArray("")
    // would stand for an existing empty file.
    if (!before.isNull())
        WriteBytes(name, before);
    QVERIFY(WriteTextToFile(name, text));
    QCOMPARE(ReadBytes(name), expected);
    QCOMPARE(QFileInfo(name).size(), qint64(expected.size()));
}

void TestFiles::writeTextToFileFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing folder") << QStringLiteral("missing/out.txt");
    QTest::newRow("a folder") << QStringLiteral("sub");
    QTest::newRow("empty name") << QString();
    // Here a plain file stands where the path needs a folder.
    QTest::newRow("below a file") << QStringLiteral("plain.txt/out.txt");
}

void TestFiles::writeTextToFileFailures()
{
    QFETCH(QString, name);
    // The folder and the plain file serve the rows that name them, and must exist before the
    // listing is taken.
    QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("sub")));
    WriteBytes(path(QStringLiteral("plain.txt")), "keep");
    const QStringList before = entries();
    // An empty name is passed on as it is. Sent through path() it would name the work folder, and
    // the row would repeat the "a folder" case.
    const QString full = name.isEmpty() ? name : path(name);
    QVERIFY(!WriteTextToFile(full, QStringLiteral("x")));
    QVERIFY(!CreateEmptyFile(full));
    // An unchanged list also shows that a missing folder is not created on the way.
    QCOMPARE(entries(), before);
    QCOMPARE(ReadBytes(path(QStringLiteral("plain.txt"))), QByteArray("keep"));
}

void TestFiles::createEmptyFile()
{
    const QString fresh = path(QStringLiteral("New.lb"));
    QVERIFY(CreateEmptyFile(fresh));
    QVERIFY(QFileInfo(fresh).isFile());
    QCOMPARE(QFileInfo(fresh).size(), qint64(0));

    const QString full = path(QStringLiteral("Full.lb"));
    WriteBytes(full, "2024-01-01,,,Start,,,\"1,000.00\",\"1,000.00\"\r\n");
    // An existing file is emptied and the call still returns true, so a caller that wants to keep
    // old content has to check for it first.
    QVERIFY(CreateEmptyFile(full));
    QCOMPARE(QFileInfo(full).size(), qint64(0));
}

void TestFiles::readOnlyFolderRefusesWrites()
{
    // The superuser may write despite the permission bits, so the refusals expected below would
    // not happen.
    if (geteuid() == 0)
        QSKIP("file permissions do not bind the superuser");
    const QString folder = path(QStringLiteral("ro"));
    QVERIFY(QDir().mkdir(folder));
    // Execute permission stays, since without it names inside the folder could not be looked up
    // and the FileExists check below would prove nothing.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    QVERIFY(!WriteTextToFile(folder + QStringLiteral("/a.txt"), QStringLiteral("x")));
    QVERIFY(!CreateEmptyFile(folder + QStringLiteral("/a.txt")));
    QVERIFY(!FileExists(folder + QStringLiteral("/a.txt")));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestFiles::existence()
{
    const QString file = path(QStringLiteral("a.lb"));
    const QString folder = path(QStringLiteral("sub"));
    WriteBytes(file, "x");
    QVERIFY(QDir().mkdir(folder));
    // Each check answers only for its own kind: a folder is no file, a file is no folder, and an
    // empty name is neither. A trailing delimiter does not stop a folder from being found.
    QVERIFY(FileExists(file));
    QVERIFY(!FileExists(folder));
    QVERIFY(!FileExists(path(QStringLiteral("missing.lb"))));
    QVERIFY(!FileExists(QString()));
    QVERIFY(DirectoryExists(folder));
    QVERIFY(DirectoryExists(AddPathDelimiter(folder)));
    QVERIFY(!DirectoryExists(file));
    QVERIFY(!DirectoryExists(path(QStringLiteral("missing"))));
    QVERIFY(!DirectoryExists(QString()));
}

void TestFiles::copyFileReplacing()
{
    const QString src = path(QStringLiteral("Home.lb"));
    const QString dst = path(QStringLiteral("Home.0"));
    QByteArray content;
    // Each line has 48 bytes, so the content comes to 9,600,000 bytes.
    for (int i = 0; i < 200000; ++i)   // several read chunks
        content += "2024-05-17,101,Food,Market,*,12.50,,\"1,234.56\"\r\n";
    WriteBytes(src, content);

    QVERIFY(CopyFileReplacing(src, dst));
    QCOMPARE(ReadBytes(dst), content);

    // Over a longer existing copy: replaced whole, nothing of the old tail left.
    WriteBytes(src, "short");
    QVERIFY(CopyFileReplacing(src, dst));
    QCOMPARE(ReadBytes(dst), QByteArray("short"));
    QCOMPARE(ReadBytes(src), QByteArray("short"));

    // An empty source gives an empty copy.
    WriteBytes(src, "");
    QVERIFY(CopyFileReplacing(src, dst));
    QCOMPARE(QFileInfo(dst).size(), qint64(0));

    // The copy has the source's permissions.
    WriteBytes(src, "p");
    // This is mode 0640, which differs from the 0644 of a new file under the common umask 022 and
    // from the 0600 usual for temporary files, so a match comes from the source.
    QVERIFY(QFile::setPermissions(src, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(CopyFileReplacing(src, dst));
    // The mask drops the flags for the current user, which Qt reports beside those for owner,
    // group and others.
    QCOMPARE(QFileInfo(dst).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                             QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

    // Only source and copy remain after four copies, so no temporary file was left behind.
    QCOMPARE(entries(), QStringList({QStringLiteral("Home.0"), QStringLiteral("Home.lb")}));
}

void TestFiles::copyFileFailuresKeepTarget_data()
{
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("dst");
    QTest::newRow("missing source") << "missing.lb" << "target.lb";
    QTest::newRow("source is a folder") << "sub" << "target.lb";
    // A folder given as target is refused; the copy is not placed inside it under the source's
    // name.
    QTest::newRow("target is a folder") << "source.lb" << "sub";
    QTest::newRow("target folder missing") << "source.lb" << "nowhere/target.lb";
    QTest::newRow("empty target name") << "source.lb" << "";
    QTest::newRow("empty source name") << "" << "target.lb";
}

void TestFiles::copyFileFailuresKeepTarget()
{
    QFETCH(QString, src);
    QFETCH(QString, dst);
    WriteBytes(path(QStringLiteral("source.lb")), "new content");
    WriteBytes(path(QStringLiteral("target.lb")), "old content");
    QVERIFY(QDir().mkdir(path(QStringLiteral("sub"))));
    const QStringList before = entries();
    // As in the write failures, an empty name must not become the work folder.
    QVERIFY(!CopyFileReplacing(src.isEmpty() ? src : path(src), dst.isEmpty() ? dst : path(dst)));
    QCOMPARE(ReadBytes(path(QStringLiteral("target.lb"))), QByteArray("old content"));
    QCOMPARE(entries(), before);
    // entries() does not look into subfolders, so a file dropped into "sub" needs this check of
    // its own.
    QVERIFY(QDir(path(QStringLiteral("sub"))).isEmpty());
}

void TestFiles::copyIntoReadOnlyFolderKeepsTarget()
{
    if (geteuid() == 0)
        QSKIP("file permissions do not bind the superuser");
    const QString folder = path(QStringLiteral("ro"));
    QVERIFY(QDir().mkdir(folder));
    const QString dst = folder + QStringLiteral("/Home.0");
    // Must be written before the folder is locked, because creating a file needs write access to
    // its folder.
    WriteBytes(dst, "old content");
    WriteBytes(path(QStringLiteral("Home.lb")), "new content");
    // Only the folder is locked; the permissions of Home.0 are left alone. The copy is still
    // expected to fail, so it must not fall back to overwriting the target in place, where a break
    // halfway would lose the old content.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const bool copied = CopyFileReplacing(path(QStringLiteral("Home.lb")), dst);
    // Write access returns before the checks, because a failed check leaves the function at once
    // and Home.0 can only be removed from a writable folder.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!copied);
    QCOMPARE(ReadBytes(dst), QByteArray("old content"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Home.0")});
}

void TestFiles::renameFile()
{
    const QString a = path(QStringLiteral("a.lb"));
    const QString b = path(QStringLiteral("b.lb"));
    const QString c = path(QStringLiteral("c.lb"));
    WriteBytes(a, "A");
    WriteBytes(b, "B");

    // Unlike CopyFileReplacing, a rename never replaces; the POSIX rename call would overwrite b
    // here.
    QVERIFY(!RenameFile(a, b));   // the target exists: both stay as they were
    QCOMPARE(ReadBytes(a), QByteArray("A"));
    QCOMPARE(ReadBytes(b), QByteArray("B"));

    QVERIFY(RenameFile(a, c));
    QVERIFY(!FileExists(a));
    QCOMPARE(ReadBytes(c), QByteArray("A"));

    QVERIFY(!RenameFile(a, path(QStringLiteral("d.lb"))));   // source gone
    // A failed move to a missing folder leaves the source where it was.
    QVERIFY(!RenameFile(c, path(QStringLiteral("missing/d.lb"))));
    QVERIFY(FileExists(c));
    QVERIFY(!RenameFile(QString(), c));
    QVERIFY(!RenameFile(c, QString()));
}

void TestFiles::deleteFile()
{
    const QString a = path(QStringLiteral("a.lb"));
    WriteBytes(a, "A");
    QVERIFY(DeleteFile(a));
    QVERIFY(!QFileInfo::exists(a));
    // True means that a file was really removed, so deleting a second time reports false.
    QVERIFY(!DeleteFile(a));
    QVERIFY(QDir().mkdir(path(QStringLiteral("sub"))));
    // Folders are refused even when they are empty.
    QVERIFY(!DeleteFile(path(QStringLiteral("sub"))));
    QVERIFY(DirectoryExists(path(QStringLiteral("sub"))));
    QVERIFY(!DeleteFile(QString()));
}

void TestFiles::currentDir()
{
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(FDir->path()));
    const QString here = CurrentDir();
    // The current folder belongs to the whole process, so it is put back before the checks can
    // leave the function.
    QDir::setCurrent(saved);
    // The temporary path may run through a symbolic link, so both sides are resolved before
    // comparing.
    QCOMPARE(QFileInfo(here).canonicalFilePath(), QFileInfo(FDir->path()).canonicalFilePath());
    // Callers have to add the delimiter before appending a file name.
    QVERIFY(!here.endsWith(PathDelim));
}

// Gives this test its own main without a GUI, so it runs without a display. The moc include below
// is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
