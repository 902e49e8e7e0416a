// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting a register at a date into the current file and a new file that
// starts with a carried balance entry.
#include "RegisterFixture.h"
#include "register/CommaText.h"
#include "register/RegisterDoc.h"
#include "support/AppError.h"
#include "support/Dates.h"
#include "support/TextFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestSplit : public QObject, protected RegisterDocTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusedBeforeAnythingIsWritten_data();
    void refusedBeforeAnythingIsWritten();
    void otherNumberedNamesAreAllowed();
    void newFileMadeDuringTheSortIsKept();
    void refusedAfterTheSort_data();
    void refusedAfterTheSort();
    void splits();
    void carriedBalanceEntry_data();
    void carriedBalanceEntry();
    void nameIsUsedAsTyped();
    void newFileThatCannotBeWrittenChangesNothing_data();
    void newFileThatCannotBeWrittenChangesNothing();
    void noRegisterOpen_data();
    void noRegisterOpen();
    void millionEntries();

private:
    // The split adds .lb to the name it is given and puts the new file beside this one, so
    // path(name + ".lb") finds the result.
    QString current() const { return path(QStringLiteral("Household.lb")); }
    void open(const QStringList &lines)
    {
        OpenLines(current(), lines);
        // Drops whatever opening the register logged, so that FLoaded shows only later loads.
        FLoaded.clear();
    }
    // Hidden files are listed too, and the order is fixed by name, so two listings can be compared
    // directly to catch a stray backup or leftover file.
    QStringList entries() const
    {
        return QDir(FDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                            QDir::Name);
    }
    // The count is checked first: a failed QCOMPARE returns from this helper, so last() is reached
    // only when exactly one prompt was recorded. It returns from the helper alone, and the calling
    // test runs on, though already marked as failed.
    void expectWarning(const QString &text)
    {
        QCOMPARE(FPrompts->count(), 1);
        QCOMPARE(FPrompts->last().text, text);
        QCOMPARE(FPrompts->last().caption, QStringLiteral("Split Cancelled"));
        QCOMPARE(FPrompts->last().type, TMsgDlgType::mtWarning);
    }

    QStringList FLoaded;   // every path the document loaded (the recent-files list)
};

// Qt Test runs this before every test function and every data row, all on one TestSplit object, so
// members such as FLoaded must be reset here. Three backups means the rolling names Household.0 to
// Household.2.
void TestSplit::init()
{
    CreateDoc();
    FSettings->SetBackupCount(3);
    FLoaded.clear();
    FDoc->OnFileLoaded = [this](const QString &file) { FLoaded << file; };
}

void TestSplit::cleanup()
{
    DropDoc();
}

void TestSplit::refusedBeforeAnythingIsWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("existing");   // created before the split: "file" or "folder"
    QTest::addColumn<QString>("message");

    // File names are compared without regard to case, so HOUSEHOLD counts as Household.lb even
    // where the file system would keep the two apart.
    QTest::newRow("same file, other case") << "HOUSEHOLD" << "" << "Current and New files are the same: ";
    QTest::newRow("same file") << "Household" << "" << "Current and New files are the same: ";
    QTest::newRow("existing file") << "2026" << "file" << "New file already exists: ";
    QTest::newRow("existing folder") << "2026" << "folder" << "New file already exists: ";
    QTest::newRow("existing pipe") << "2026" << "pipe" << "New file already exists: ";
    QTest::newRow("link that leads nowhere") << "2026" << "dangling" << "New file already exists: ";
    // The sort's backup would take the name, and later backups would shift
    // and delete the new register.
    const char *backup = "New file has the name of a backup of the current file: ";
    // With a backup count of 3 the ring uses the numbers 0, 1 and 2. The monthly row has an
    // eight-digit date in place of the number.
    QTest::newRow("newest rolling backup") << "Household.0" << "" << backup;
    QTest::newRow("oldest rolling backup") << "Household.2" << "" << backup;
    QTest::newRow("monthly backup") << "Household.20260315" << "" << backup;
}

void TestSplit::refusedBeforeAnythingIsWritten()
{
    QFETCH(QString, name);
    QFETCH(QString, existing);
    QFETCH(QString, message);
    open(Household());
    const QString newFile = path(name + QStringLiteral(".lb"));
    if (existing == QLatin1String("file"))
        WriteBytes(newFile, "keep\r\n");
    else if (existing == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(newFile));
    else if (existing == QLatin1String("pipe"))
        QVERIFY(MakePipe(newFile));
    else if (existing == QLatin1String("dangling"))
        QVERIFY(QFile::link(path(QStringLiteral("elsewhere.lb")), newFile));
    // Taken once the obstacle is in place, so any difference found later was made by the split.
    const QByteArray before = ReadBytes(current());
    const QStringList names = entries();

    FDoc->SplitRegister(name, EncodeDate(2025, 12, 31));

    expectWarning(message + newFile);
    QCOMPARE(ReadBytes(current()), before);
    QCOMPARE(entries(), names);   // no backup, no new file
    if (existing == QLatin1String("file"))
        QCOMPARE(ReadBytes(newFile), QByteArray("keep\r\n"));
    QCOMPARE(FSettings->LastFile(), current());
    // In file order a rent entry comes first; sorting by date would put opening there. The refusal
    // therefore has to come before the sort.
    QCOMPARE(column(colDesc).first(), QStringLiteral("rent"));   // not even sorted
    QVERIFY(FLoaded.isEmpty());
}

void TestSplit::otherNumberedNamesAreAllowed()
{
    // Only the names the backups use are refused: a generation beyond the
    // ring, and any numbered name when backups go to another folder.
    QTemporaryDir backups;
    FSettings->SetBackupDir(backups.path());
    open(Household());
    FDoc->SplitRegister(QStringLiteral("Household.0"), EncodeDate(2025, 12, 31));
    QCOMPARE(FPrompts->count(), 0);
    QCOMPARE(FSettings->LastFile(), path(QStringLiteral("Household.0.lb")));
    // The backup and the new register share a file name but lie in different folders, so neither
    // overwrites the other.
    QVERIFY(QFileInfo::exists(backups.filePath(QStringLiteral("Household.0.lb"))));

    FSettings->SetBackupDir(QString());
    open(Household());
    // Backups are back beside the register, but a ring of three ends at Household.2, so the number
    // 3 is free.
    FDoc->SplitRegister(QStringLiteral("Household.3"), EncodeDate(2025, 12, 31));
    QCOMPARE(FPrompts->count(), 0);
    QCOMPARE(FSettings->LastFile(), path(QStringLiteral("Household.3.lb")));
}

void TestSplit::newFileMadeDuringTheSortIsKept()
{
    // Another program makes the new file while the sort runs (the sort's
    // reload is the moment): the split stops and leaves that file alone.
    open(Household());
    const QString newFile = path(QStringLiteral("2026.lb"));
    // Set after open(), so that only a load made by the split can create the file; made earlier,
    // it would be caught by the check that precedes the sort. This replaces the handler from
    // init(), so FLoaded is not filled here.
    FDoc->OnFileLoaded = [&](const QString &) {
        if (!QFileInfo::exists(newFile))
            WriteBytes(newFile, "theirs\r\n");
    };
    FDoc->SplitRegister(QStringLiteral("2026"), EncodeDate(2025, 12, 31));
    expectWarning(QStringLiteral("New file already exists: ") + newFile);
    QCOMPARE(ReadBytes(newFile), QByteArray("theirs\r\n"));
    QCOMPARE(FSettings->LastFile(), current());
    // Five entries plus row 0, which holds no entry.
    QCOMPARE(FDoc->Table().RowCount(), 6);  // sorted, nothing moved
}

void TestSplit::refusedAfterTheSort_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("order");        // descriptions afterwards
    QTest::addColumn<QString>("lastBalance");

    const QStringList sorted{"opening", "car", "rent", "salary", "rent"};
    // The split date is inclusive: the last entry is dated 2026-02-01, so it stays and nothing is
    // left to move.
    QTest::newRow("nothing moved") << Household() << QDate(2026, 2, 1)
                                   << "No data would be moved to the new file." << sorted
                                   << "2,034.56";
    QTest::newRow("nothing moved, date after all") << Household() << QDate(2030, 1, 1)
                                                   << "No data would be moved to the new file."
                                                   << sorted << "2,034.56";
    // Only opening, dated 2025-01-02, is on or before this date. A single remaining entry is
    // refused, so at least two must stay.
    QTest::newRow("one entry left") << Household() << QDate(2025, 1, 2)
                                    << "Only one entry would remain in the current file." << sorted
                                    << "2,034.56";
    // One day before the first entry, so nothing would stay.
    QTest::newRow("everything moved") << Household() << QDate(2025, 1, 1)
                                      << "All data would be moved to the new file." << sorted
                                      << "2,034.56";
    // The sort saves the blank row as a line of commas, whose key is below every date.
    QTest::newRow("empty register") << QStringList() << QDate(2025, 12, 31)
                                    << "No data would be moved to the new file."
                                    << QStringList{" "} << "-1.00";
    // The lone salary entry is dated 2026-01-15, after the split date. With nothing before it, its
    // recalculated balance is just its own deposit.
    QTest::newRow("one entry, moved") << QStringList{Household().at(2)} << QDate(2025, 12, 31)
                                      << "All data would be moved to the new file."
                                      << QStringList{"salary"} << "1,500.00";
}

void TestSplit::refusedAfterTheSort()
{
    QFETCH(QStringList, lines);
    QFETCH(QDate, date);
    QFETCH(QString, message);
    QFETCH(QStringList, order);
    QFETCH(QString, lastBalance);
    open(lines);

    FDoc->SplitRegister(QStringLiteral("2026"), FromQDate(date));

    expectWarning(message);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("2026.lb"))));
    QCOMPARE(FSettings->LastFile(), current());
    // The register was sorted, recalculated and saved, with its backup made.
    QCOMPARE(column(colDesc), order);
    QCOMPARE(FDoc->Table().Cell(colBalance, FDoc->Table().RowCount() - 1), lastBalance);
    // The file must match the table line for line, which shows that the sorted order reached the
    // disk although the split was refused.
    QCOMPARE(ReadTextLines(current()), TableLines(FDoc->Table()));
    QVERIFY(QFileInfo::exists(path(QStringLiteral("Household.0.lb"))));
}

void TestSplit::splits()
{
    open(Household());
    FDoc->SaveRegister();   // this run's backup is made here...

    FDoc->SplitRegister(QStringLiteral("2026"), EncodeDate(2025, 12, 31));

    QCOMPARE(FPrompts->count(), 0);
    const QString newFile = path(QStringLiteral("2026.lb"));
    // ...and the split forces another one.
    QVERIFY(QFileInfo::exists(path(QStringLiteral("Household.1.lb"))));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("2026.0.lb"))));

    // The current file keeps the entries up to and including the date.
    const QStringList kept = ReadTextLines(current());
    QCOMPARE(kept.size(), 3);
    QVERIFY(kept.at(0).startsWith(QLatin1String("2025-01-02")));
    QVERIFY(kept.at(2).startsWith(QLatin1String("2025-12-31")));
    QVERIFY(kept.at(2).endsWith(QLatin1String("\"1,234.56\"")));

    // The new file is the current register, its balances carried over.
    QCOMPARE(FSettings->LastFile(), newFile);
    // The old file was loaded last by the sort, so the recent-files list
    // holds it just below the new one.
    QCOMPARE(FLoaded, (QStringList{current(), newFile}));
    QVERIFY(!FDoc->BackupDone());
    QVERIFY(!FDoc->Dirty());
    QCOMPARE(column(colDate), (QStringList{"2025-12-31", "2026-01-15", "2026-02-01"}));
    QCOMPARE(column(colDesc), (QStringList{"Beginning Balance", "salary", "rent"}));
    QCOMPARE(column(colDeposit), (QStringList{"1,234.56", "1,500.00", " "}));
    QCOMPARE(column(colBalance), (QStringList{"1,234.56", "2,734.56", "2,034.56"}));
    QCOMPARE(FDoc->Row(), 3);
    QCOMPARE(FDoc->Col(), int(colBalance));
    const QStringList moved = ReadTextLines(newFile);
    QCOMPARE(moved.size(), 3);
    for (int r = 1; r <= 3; ++r)
        QCOMPARE(moved.at(r - 1), FDoc->Table().RowCommaText(r));

    FDoc->LoadRegister(current());
    QCOMPARE(column(colDesc), (QStringList{"opening", "car", "rent"}));
}

void TestSplit::carriedBalanceEntry_data()
{
    QTest::addColumn<QString>("mark");       // reconciled mark of the last kept entry
    QTest::addColumn<QString>("initial");    // the InitialEntry setting
    QTest::addColumn<QString>("deposit");    // of the last kept entry: gives its balance
    QTest::addColumn<QString>("firstLine");

    // The first entry adds 0.00, so the balance carried over equals the deposit of the last kept
    // entry. The new line takes that entry's mark and shows the balance as both deposit and
    // balance.
    QTest::newRow("thousands, reconciled")
        << "*" << "Beginning Balance" << "1,234.56"
        << "2025-12-31,\" \",\" \",\"Beginning Balance\",*,\" \",\"1,234.56\",\"1,234.56\"";
    QTest::newRow("not reconciled")
        << " " << "Beginning Balance" << "12.00"
        << "2025-12-31,\" \",\" \",\"Beginning Balance\",\" \",\" \",12.00,12.00";
    // A negative balance stays in the deposit column with its minus sign; it is not turned into a
    // withdrawal.
    QTest::newRow("negative balance, own text")
        << " " << "Carried" << "-50.00" << "2025-12-31,\" \",\" \",Carried,\" \",\" \",-50.00,-50.00";
}

void TestSplit::carriedBalanceEntry()
{
    QFETCH(QString, mark);
    QFETCH(QString, initial);
    QFETCH(QString, deposit);
    QFETCH(QString, firstLine);
    FSettings->SetInitialEntry(initial);
    const QString none = QStringLiteral(" ");
    // The second entry falls on the split date itself and stays.
    open({Line("2025-01-02", "opening", none, "0.00", "0"),
          Line("2025-12-31", "last kept", none, deposit, "0", mark),
          Line("2026-01-03", "moved", "1.00", none, "0")});

    // The added 0.75 is a time of day, 18:00. It must neither change which entries stay nor appear
    // in the date of the carried entry.
    FDoc->SplitRegister(QStringLiteral("2026"), EncodeDate(2025, 12, 31) + 0.75);

    QCOMPARE(FPrompts->count(), 0);
    QCOMPARE(ReadTextLines(path(QStringLiteral("2026.lb"))).first(), firstLine);
    QCOMPARE(FDoc->Table().Cell(colRecon, 1), mark);
    QCOMPARE(FDoc->Table().Cell(colDesc, 2), QStringLiteral("moved"));
}

void TestSplit::nameIsUsedAsTyped()
{
    open(Household());
    // The extension is added even when the name already ends in it, giving 2026.lb.lb.
    FDoc->SplitRegister(QStringLiteral("2026.lb"), EncodeDate(2025, 12, 31));
    QCOMPARE(FPrompts->count(), 0);
    QCOMPARE(FSettings->LastFile(), path(QStringLiteral("2026.lb.lb")));
    QVERIFY(QFileInfo::exists(path(QStringLiteral("2026.lb.lb"))));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("2026.lb"))));
}

void TestSplit::newFileThatCannotBeWrittenChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing folder") << QStringLiteral("gone/2026");
    // 300 characters exceed the 255 that common file systems allow for one name.
    QTest::newRow("name too long") << QString(300, QLatin1Char('n'));
}

void TestSplit::newFileThatCannotBeWrittenChangesNothing()
{
    QFETCH(QString, name);
    // Without backups the sort inside the split adds no file, so the folder listing can be
    // compared exactly.
    FSettings->SetBackupCount(0);
    open(Household());
    // Sorting beforehand means the split's own sort writes the same bytes again, so any change in
    // the file would come from the split proper.
    FDoc->SortByDate(false);
    const QByteArray sorted = ReadBytes(current());
    const QStringList names = entries();
    const QStringList table = column(colDesc);

    // If the current file were shortened before the new one failed, the moved entries would be
    // gone from disk; the byte comparison below guards against that.
    QVERIFY_THROWS_EXCEPTION(EFileError, FDoc->SplitRegister(name, EncodeDate(2025, 12, 31)));

    // Every entry is still in the current file, which is still current.
    QCOMPARE(ReadBytes(current()), sorted);
    QCOMPARE(FSettings->LastFile(), current());
    QCOMPARE(column(colDesc), table);
    QCOMPARE(entries(), names);
    QCOMPARE(FPrompts->count(), 0);
}

void TestSplit::noRegisterOpen_data()
{
    QTest::addColumn<QString>("lastFile");
    QTest::newRow("none") << QString();
    // A last file of "-" counts as no register, just like an empty setting.
    QTest::newRow("first run") << QStringLiteral("-");
}

void TestSplit::noRegisterOpen()
{
    QFETCH(QString, lastFile);
    FSettings->SetLastFile(lastFile);
    QVERIFY_THROWS_EXCEPTION(EFileError, FDoc->SplitRegister(QStringLiteral("2026"), EncodeDate(2025, 12, 31)));
    QCOMPARE(FPrompts->count(), 0);
    // This test never calls open(), so the folder must still be empty: the failed split may not
    // leave a file behind.
    QVERIFY(entries().isEmpty());
}

void TestSplit::millionEntries()
{
    constexpr int n = 1000000;
    const TDateTime splitDate = EncodeDate(2025, 12, 31);
    int keep = 0;
    // 3653 days cover 2016 to 2025 with three leap days, and 365 more cover 2026, so dates fall on
    // both sides of the split. The callback counts those that stay, using the same inclusive
    // comparison as the split.
    open(RandomDeposits(n, 20260101, EncodeDate(2016, 1, 1), 3653 + 365, QStringLiteral("0"),
                        [&](TDateTime d) { keep += d <= splitDate; }));

    QElapsedTimer timer;
    // Started after the register is open, so only the split itself is timed.
    timer.start();
    FDoc->SplitRegister(QStringLiteral("2026"), splitDate);
    const qint64 ms = timer.elapsed();
    qInfo("Split of %d entries: %lld ms", n, ms);

    QCOMPARE(FPrompts->count(), 0);
    // Row 0, the carried entry, and the n - keep moved entries.
    QCOMPARE(FDoc->Table().RowCount(), 1 + 1 + n - keep);
    QCOMPARE(FDoc->Table().Cell(colDeposit, 1), AmountText(keep * kAmountUnit));
    // Each deposit is one unit: the carried entry brings keep units and the moved ones add n -
    // keep, so the last balance is n whatever the random dates were.
    QCOMPARE(FDoc->Table().Cell(colBalance, n - keep + 1), QStringLiteral("1,000,000.00"));
    QCOMPARE(ReadTextLines(current()).size(), keep);
    SPEED_GUARD(ms < 30000, qPrintable(QString::number(ms)));
}

// Supplies main() without a GUI application. The moc output is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestSplit)
#include "tst_split.moc"
