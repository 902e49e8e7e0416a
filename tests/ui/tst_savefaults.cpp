// SPDX-License-Identifier: GPL-3.0-or-later
// A save that fails at any step, seen through the main window: the error box
// names the register and the system's reason, the register on disk stays as
// it was, and the window keeps the unsaved changes.
#include "FaultyFileOps.h"
#include "MainFormTest.h"

#include <QAction>
#include <QtTest>

#include <cerrno>
#include <cstring>

Q_DECLARE_METATYPE(TFileStep)

namespace {
const QByteArray kTwoEntries = RegisterLine("2026-03-01", "Rent", "700.00", "\" \"", "0.00")
                               + RegisterLine("2026-03-02", "Pay", "\" \"", "\"1,000.00\"", "0.00");
}

class TestSaveFaults : public TMainFormTest {
    Q_OBJECT

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void failedSaveIsShown_data()
    {
        QTest::addColumn<TFileStep>("step");
        QTest::addColumn<int>("err");
        QTest::newRow("create") << TFileStep::Create << EMFILE;
        QTest::newRow("write") << TFileStep::Write << ENOSPC;
        QTest::newRow("flush") << TFileStep::Flush << EDQUOT;
        QTest::newRow("sync") << TFileStep::Sync << EIO;
        QTest::newRow("rename") << TFileStep::Rename << EACCES;
    }

    void failedSaveIsShown()
    {
        QFETCH(TFileStep, step);
        QFETCH(int, err);
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kTwoEntries);
        f.Doc().CellEdited(colDesc, 1, QStringLiteral("Rent for March"));
        QVERIFY(f.Doc().Dirty());
        FPrompts->clear();

        TFaultyFileOps ops;
        ops.FailAt(step, 1, err);
        f.mmDataRecalc->trigger();  // recalculates and saves

        QCOMPARE(FPrompts->count(), 1);
        QCOMPARE(FPrompts->last().type, TMsgDlgType::mtError);
        QCOMPARE(FPrompts->last().text,
                 QStringLiteral("Cannot write %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(err))));
        QCOMPARE(ReadBytes(file), kTwoEntries);
        QVERIFY(f.Doc().Dirty());
        QCOMPARE(Cell(colDesc, 1), QStringLiteral("Rent for March"));
        // No temporary file is left; beside the register stands only its lock.
        QCOMPARE(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral(".Home.lb.lock"), QStringLiteral("Home.lb")}));

        // The next save, with the disk well again, writes the changes.
        ops.FailAt(step, 0, 0);
        f.mmDataRecalc->trigger();
        QCOMPARE(FPrompts->count(), 1);
        QVERIFY(!f.Doc().Dirty());
        QVERIFY(ReadBytes(file).contains("Rent for March"));
    }
};

QTEST_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
