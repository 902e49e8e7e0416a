// SPDX-License-Identifier: GPL-3.0-or-later
// The first register: the proposal on a fixed clock, and creating the file
// with its beginning balance.
#include "register/RegisterDoc.h"
#include "shell/FirstRun.h"
#include "shell/Settings.h"
#include "support/AppError.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Follows a first register from proposal to file: ProposeFirstRun suggests date, file name,
// balance and description, FirstRunBalance reads the balance text, and CreateFirstRegister creates
// the file and leaves the document showing it. A FakeClock is set up before the code that may ask
// for the date, and FakePrompts counts the questions put to the user, of which none are expected.
// Every run gets its own temporary folder, and cleanup restores the current folder.
class TestFirstRun : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void proposal_data();
    void proposal();
    void proposalDescriptionFollowsSetting();
    void balanceReading_data();
    void balanceReading();
    void balanceCreatesOneDepositLine();
    void zeroBalanceCreatesEmptyFile_data();
    void zeroBalanceCreatesEmptyFile();
    void unwritableFolder();

private:
    std::unique_ptr<QTemporaryDir> FDir;
    QString FOldCwd;
};

void TestFirstRun::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FOldCwd = QDir::currentPath();
}

// Qt Test runs this after a failed test too, so proposal() can change the current folder without
// restoring it itself.
void TestFirstRun::cleanup() { QDir::setCurrent(FOldCwd); }

void TestFirstRun::proposal_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("file");

    // The proposed date is the last day of the month before today, and its year names the file.
    QTest::newRow("mid March") << QDate(2026, 3, 15) << "2026-02-28" << "2026.lb";
    QTest::newRow("leap February") << QDate(2024, 3, 31) << "2024-02-29" << "2024.lb";
    // The year is that of the proposed date, not of today.
    QTest::newRow("January") << QDate(2026, 1, 1) << "2025-12-31" << "2025.lb";
    // Being on a month's last day changes nothing: 31 July still goes back to 30 June.
    QTest::newRow("last of the month") << QDate(2025, 7, 31) << "2025-06-30" << "2025.lb";
}

void TestFirstRun::proposal()
{
    QFETCH(QDate, today);
    QFETCH(QString, date);
    QFETCH(QString, file);

    // The late hour would show up in the date check below if the proposal kept the time of day.
    FakeClock clock(QDateTime(today, QTime(23, 30)));
    // The proposed file lies in the current folder, so this has to come before ProposeFirstRun.
    QVERIFY(QDir::setCurrent(FDir->path()));
    TSettings settings;
    settings.AssignDefaults();

    const TFirstRunProposal p = ProposeFirstRun(settings);
    QCOMPARE(DateText(p.date), date);
    QCOMPARE(p.date, DateOf(p.date));  // no time of day
    // The canonical path is used because the temporary folder may be reached through a symbolic
    // link.
    QCOMPARE(p.fileName, QDir(FDir->path()).canonicalPath() + QLatin1Char('/') + file);
    QCOMPARE(p.balance, QStringLiteral("0.00"));
    QCOMPARE(p.description, QStringLiteral("Beginning Balance"));
}

void TestFirstRun::proposalDescriptionFollowsSetting()
{
    FakeClock clock;
    TSettings settings;
    settings.AssignDefaults();
    // A text unlike the default shows that the description is read from the settings.
    settings.SetInitialEntry(QStringLiteral("Opening balance"));
    QCOMPARE(ProposeFirstRun(settings).description, QStringLiteral("Opening balance"));
}

void TestFirstRun::balanceReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("amount");
    // Amounts are whole numbers of ten-thousandths: 1500 becomes 15,000,000 and 12.5 becomes
    // 125,000.
    QTest::newRow("plain") << "1500" << qint64(15000000);
    QTest::newRow("decimals") << "12.5" << qint64(125000);
    QTest::newRow("negative") << "-20.00" << qint64(-200000);
    // The comma makes the whole text unreadable; the result is 0, not 1 or 1500. Zero thus stands
    // for both no balance and unreadable text.
    QTest::newRow("commas do not read") << "1,500" << qint64(0);
    QTest::newRow("text") << "abc" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
}

void TestFirstRun::balanceReading()
{
    QFETCH(QString, text);
    QFETCH(qint64, amount);
    QCOMPARE(FirstRunBalance(text), amount);
}

void TestFirstRun::balanceCreatesOneDepositLine()
{
    FakeClock clock;
    FakePrompts prompts;
    TSettings settings;
    settings.AssignDefaults();
    TRegisterDoc doc(settings);
    const QString file = FDir->filePath(QStringLiteral("2026.lb"));

    CreateFirstRegister(doc, file, FromQDate(QDate(2026, 2, 28)), QStringLiteral("1500"),
                        QStringLiteral("Beginning Balance"));

    // One deposit line; the amounts are quoted because of their thousands separator.
    QCOMPARE(ReadBytes(file),
             QByteArray("2026-02-28,\" \",\" \",\"Beginning Balance\",\" \",\" \",\"1,500.00\",\"1,500.00\"\r\n"));
    QCOMPARE(settings.LastFile(), file);
    const TRegisterTable &t = doc.Table();
    QCOMPARE(t.RowCount(), 2);
    QCOMPARE(t.Cell(colDate, 1), QStringLiteral("2026-02-28"));
    QCOMPARE(t.Cell(colDesc, 1), QStringLiteral("Beginning Balance"));
    QCOMPARE(t.Cell(colPayment, 1), QStringLiteral(" "));
    QCOMPARE(t.Cell(colDeposit, 1), QStringLiteral("1,500.00"));
    QCOMPARE(t.Cell(colBalance, 1), QStringLiteral("1,500.00"));
    QCOMPARE(doc.CellAmount(colDeposit, 1), TAmount(1500) * kAmountUnit);
    QVERIFY(!doc.Dirty());
    QCOMPARE(prompts.count(), 0);
}

void TestFirstRun::zeroBalanceCreatesEmptyFile_data()
{
    QTest::addColumn<QString>("balance");
    QTest::newRow("0.00") << "0.00";
    QTest::newRow("unreadable") << "abc";
    // Reads as 0 because of its comma, so no deposit line is written, just as for "0.00".
    QTest::newRow("grouped digits") << "1,500";
}

void TestFirstRun::zeroBalanceCreatesEmptyFile()
{
    QFETCH(QString, balance);
    FakeClock clock;
    FakePrompts prompts;
    TSettings settings;
    settings.AssignDefaults();
    TRegisterDoc doc(settings);
    const QString file = FDir->filePath(QStringLiteral("Home.lb"));

    CreateFirstRegister(doc, file, FromQDate(QDate(2026, 2, 28)), balance,
                        QStringLiteral("Beginning Balance"));

    QVERIFY(QFileInfo(file).isFile());
    QCOMPARE(QFileInfo(file).size(), 0);
    QCOMPARE(settings.LastFile(), file);
    // The table keeps a blank row 1 even though the file has no bytes, the same row count as with
    // one entry.
    QCOMPARE(doc.Table().RowCount(), 2);
    // Trimming lets a cell holding a single space pass as blank.
    for (int c = 0; c < kRegisterCols; ++c)
        QVERIFY(doc.Table().Cell(c, 1).trimmed().isEmpty());
}

void TestFirstRun::unwritableFolder()
{
    FakeClock clock;
    FakePrompts prompts;
    TSettings settings;
    settings.AssignDefaults();
    TRegisterDoc doc(settings);
    const QString file = FDir->filePath(QStringLiteral("missing/2026.lb"));

    // A balance that cannot be written ends with the file error...
    QVERIFY_THROWS_EXCEPTION(EFileError,
                             CreateFirstRegister(doc, file, FromQDate(QDate(2026, 2, 28)),
                                                 QStringLiteral("10"), QStringLiteral("Start")));
    // The file name is already remembered when the error comes out, although no file could be
    // written.
    QCOMPARE(settings.LastFile(), file);
    QCOMPARE(doc.Table().RowCount(), 2);

    // ...while a zero balance passes silently and shows the empty register.
    CreateFirstRegister(doc, file, FromQDate(QDate(2026, 2, 28)), QStringLiteral("0.00"),
                        QStringLiteral("Start"));
    // No exception here does not mean that the file exists; a caller that depends on it has to
    // look.
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(settings.LastFile(), file);
    QCOMPARE(doc.Table().RowCount(), 2);
    // Covers both calls: neither asks or tells the user anything, and the failed write shows only
    // as the exception.
    QCOMPARE(prompts.count(), 0);
}

QTEST_GUILESS_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
