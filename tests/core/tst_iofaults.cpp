// SPDX-License-Identifier: GPL-3.0-or-later
// Every step of every file the program writes, made to fail in turn: the
// save of a register, a backup, the writes of a split and a report. Each
// failure leaves the file it was writing as it was and no temporary file
// behind; a failure of a register or report write ends the command with the
// file's name and the system's reason, a failed backup copy stays silent.
#include "RegisterFixture.h"
#include "FaultyFileOps.h"
#include "register/RegisterDoc.h"
#include "reports/Reports.h"
#include "support/AppError.h"
#include "support/Dates.h"
#include "support/LineEncoder.h"
#include "support/SaveFile.h"
#include "support/TextFile.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {

enum class TOperation { Save, Backup, Split, Report };

// Every file below the folder, hidden ones included, with its bytes.
QMap<QString, QByteArray> Snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        files.insert(QDir(dir).relativeFilePath(f), ReadBytes(f));
    }
    return files;
}

QStringList Temporaries(const QMap<QString, QByteArray> &files)
{
    QStringList out;
    for (auto it = files.begin(); it != files.end(); ++it)
        if (it.key().contains(QLatin1String(".ledgerbox-tmp-")))
            out << it.key();
    return out;
}

// One run of an operation in a fresh folder: a register Home.lb with two
// rolling backups already made, loaded as the current file.
struct TCase {
    FakeClock clock{QDateTime(QDate(2026, 3, 15), QTime(9, 0))};
    FakePrompts prompts;
    FakeShell shell;
    QTemporaryDir dir;
    TSettings settings;
    std::unique_ptr<TRegisterDoc> doc;
    QString home;

    TCase()
    {
        settings.AssignDefaults();
        settings.SetBackupDate(0);
        settings.SetBackupCount(3);
        home = dir.filePath(QStringLiteral("Home.lb"));
        WriteTextLines(home, Household());
        WriteBytes(dir.filePath(QStringLiteral("Home.0.lb")), "generation 0\r\n");
        WriteBytes(dir.filePath(QStringLiteral("Home.1.lb")), "generation 1\r\n");
        WriteBytes(dir.filePath(QStringLiteral("Home Category Summary.txt")), "old report\r\n");
        settings.SetLastFile(home);
        doc = std::make_unique<TRegisterDoc>(settings);
        doc->LoadRegister();
    }

    // The files whose failed write the command reports (the rest are backups).
    bool Reported(TOperation op, const QString &target) const
    {
        const QString name = QFileInfo(target).fileName();
        switch (op) {
        case TOperation::Save: return name == QLatin1String("Home.lb");
        case TOperation::Backup: return false;
        case TOperation::Split: return name == QLatin1String("Home.lb") || name == QLatin1String("2026.lb");
        case TOperation::Report: return name == QLatin1String("Home Category Summary.txt");
        }
        return false;
    }

    void Run(TOperation op)
    {
        switch (op) {
        case TOperation::Save:
            doc->Table().SetCell(colDesc, 1, QStringLiteral("rent, changed"));
            doc->SetDirty(true);
            doc->SaveRegister();
            break;
        case TOperation::Backup:
            doc->RollingBackup(true);
            break;
        case TOperation::Split:
            doc->SplitRegister(QStringLiteral("2026"), EncodeDate(2025, 12, 31));
            break;
        case TOperation::Report:
            CategorySummaryReport(doc->Table(), settings, nullptr);
            break;
        }
    }
};

} // namespace

Q_DECLARE_METATYPE(TOperation)
Q_DECLARE_METATYPE(TFileStep)

class TestIoFaults : public QObject {
    Q_OBJECT

private slots:
    void everyStepFails_data();
    void everyStepFails();
    void shortWritesStillWriteEverything();
};

void TestIoFaults::everyStepFails_data()
{
    QTest::addColumn<TOperation>("op");
    QTest::addColumn<TFileStep>("step");
    QTest::addColumn<int>("err");
    const QList<QPair<const char *, TOperation>> ops{{"save", TOperation::Save},
                                                     {"backup", TOperation::Backup},
                                                     {"split", TOperation::Split},
                                                     {"report", TOperation::Report}};
    const QList<QPair<TFileStep, int>> steps{{TFileStep::Create, EMFILE},
                                             {TFileStep::Write, ENOSPC},
                                             {TFileStep::Flush, EDQUOT},
                                             {TFileStep::Sync, EIO},
                                             {TFileStep::Rename, EACCES}};
    for (const auto &op : ops)
        for (const auto &step : steps)
            QTest::addRow("%s, %s", op.first, StepName(step.first)) << op.second << step.first << step.second;
}

void TestIoFaults::everyStepFails()
{
    QFETCH(TOperation, op);
    QFETCH(TFileStep, step);
    QFETCH(int, err);
    const QString reason = QString::fromLocal8Bit(std::strerror(err));

    // A run without failures counts the calls and gives the files it writes.
    int calls = 0;
    QMap<QString, QByteArray> written;
    {
        TCase c;
        TFaultyFileOps ops;
        c.Run(op);
        calls = ops.Count(step);
        written = Snapshot(c.dir.path());
        QVERIFY(Temporaries(written).isEmpty());
    }
    QVERIFY(calls > 0);

    for (int n = 1; n <= calls; ++n) {
        const QString where = QStringLiteral("%1 %2 of %3").arg(QLatin1String(StepName(step))).arg(n).arg(calls);
        TCase c;
        TFaultyFileOps ops;
        const int rows = c.doc->Table().RowCount();
        ops.FailAt(step, n, err);
        QString error;
        try {
            c.Run(op);
        } catch (const EFileError &e) {
            error = e.message();
        }
        QVERIFY2(ops.Failed(), qPrintable(where));
        const QString target = ops.FailedTarget();
        const QMap<QString, QByteArray> after = Snapshot(c.dir.path());
        QVERIFY2(Temporaries(after).isEmpty(), qPrintable(where + QStringLiteral(": ") + Temporaries(after).join(u' ')));
        // The file being written is as it was before this write began.
        QCOMPARE(QFileInfo::exists(target), ops.FailedTargetExisted());
        if (ops.FailedTargetExisted())
            QVERIFY2(ReadBytes(target) == ops.FailedTargetBytes(), qPrintable(where + QStringLiteral(": ") + target));

        if (!c.Reported(op, target)) {
            // A backup copy fails silently and the command goes on.
            QVERIFY2(error.isEmpty(), qPrintable(where + QStringLiteral(": ") + error));
            QCOMPARE(c.prompts.count(), 0);
            QVERIFY(!c.doc->Dirty());
            for (auto it = written.begin(); it != written.end(); ++it)
                if (!it.key().startsWith(QLatin1String("Home.0")) && !it.key().startsWith(QLatin1String("Home.1"))
                    && !it.key().startsWith(QLatin1String("Home.2")))
                    QVERIFY2(after.value(it.key()) == it.value(), qPrintable(where + QStringLiteral(": ") + it.key()));
            continue;
        }
        QCOMPARE(error, QStringLiteral("Cannot write %1: %2").arg(target, reason));
        QCOMPARE(c.prompts.count(), 0);
        QVERIFY(c.shell.openedFiles.isEmpty());
        switch (op) {
        case TOperation::Save:
            QVERIFY(c.doc->Dirty());
            QCOMPARE(c.doc->Table().Cell(colDesc, 1), QStringLiteral("rent, changed"));
            QCOMPARE(ReadBytes(c.home), EncodeLines(Household()));
            break;
        case TOperation::Split:
            // Nothing is split: no new file, the register still holds every
            // entry and stays current, and its next save writes them all.
            QVERIFY2(!QFileInfo::exists(c.dir.filePath(QStringLiteral("2026.lb"))), qPrintable(where));
            QCOMPARE(c.settings.LastFile(), c.home);
            QCOMPARE(c.doc->Table().RowCount(), rows);
            ops.Reset();
            c.doc->SaveRegister();
            QCOMPARE(ReadTextLines(c.home).size(), rows - 1);
            break;
        case TOperation::Report:
            QCOMPARE(ReadBytes(target), QByteArray("old report\r\n"));
            break;
        case TOperation::Backup:
            break;
        }
    }
}

void TestIoFaults::shortWritesStillWriteEverything()
{
    // A disk that stores only a few bytes a write (and reports no error)
    // still gets the whole file, for the register and its backup alike.
    TCase c;
    TFaultyFileOps ops;
    ops.ShortWritesFrom(1, 7);
    c.doc->Table().SetCell(colDesc, 1, QStringLiteral("rent, changed"));
    c.doc->SaveRegister();
    QVERIFY(ops.Count(TFileStep::Write) > 20);
    QCOMPARE(ReadBytes(c.dir.filePath(QStringLiteral("Home.0.lb"))), EncodeLines(Household()));
    QStringList lines = Household();
    lines[0] = Line("2025-12-31", "rent, changed", "700.00", " ", "0");
    QCOMPARE(ReadTextLines(c.home), lines);
}

QTEST_GUILESS_MAIN(TestIoFaults)
#include "tst_iofaults.moc"
