// SPDX-License-Identifier: GPL-3.0-or-later
// Unsaved changes survive a kill: a window killed with SIGKILL after 20
// reconciled marks and cell edits leaves a recovery file, and the next
// window that opens the register offers every change back.
#include "MainFormTest.h"
#include "register/Recovery.h"
#include "register/RegisterModel.h"
#include "register/ui/EditMenu.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QUndoStack>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Twelve entries as the program writes them.
QByteArray TwelveEntries()
{
    QByteArray bytes;
    for (int i = 1; i <= 12; ++i)
        bytes += RegisterLine("2026-03-01", QByteArray("Entry" + QByteArray::number(i)).constData(), "1.00",
                              "\" \"", QByteArray("-" + QByteArray::number(i) + ".00").constData());
    return bytes;
}

} // namespace

class TestRecovery : public TMainFormTest {
    Q_OBJECT

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void killedWindowIsRecovered_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes applies every change") << true;
        QTest::newRow("No keeps them aside") << false;
    }
    void killedWindowIsRecovered()
    {
        QFETCH(bool, yes);
        const QString file = MakeFile(QStringLiteral("Home.lb"), TwelveEntries());
        const QByteArray before = ReadBytes(file);
        StoreLastFile(file);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(LB_RECOVERY_CHILD), {file});
        QVERIFY(child.waitForStarted());
        QVERIFY2(child.waitForReadyRead(20000), child.readAllStandardError().constData());
        const QByteArray said = child.readAllStandardOutput();
        QVERIFY2(said.startsWith("ready"), said.constData());
        const int tookMs = said.mid(6).trimmed().toInt();
        QVERIFY2(tookMs <= TRecovery::kDelayMs + 1500, said.constData());  // within a few seconds
        child.kill();   // SIGKILL: nothing runs after it
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(ReadBytes(file), before);   // the changes were never saved

        // Hidden, private, named after the register.
        const QString recovery = Path(QStringLiteral(".Home.lb.recovery"));
        QCOMPARE(TRecovery::PathFor(file), recovery);
        QVERIFY(QFileInfo(recovery).isFile());
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(recovery).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);

        FPrompts->answer(yes ? TModalResult::mrYes : TModalResult::mrNo);
        TMainForm &f = Start();
        QCOMPARE(FPrompts->count(), yes ? 1 : 2);
        const FakePrompts::Message question = FPrompts->messages.at(0);
        QCOMPARE(question.caption, QStringLiteral("Recover Unsaved Changes"));
        QVERIFY2(question.text.startsWith(file + QStringLiteral("\r\n")), qPrintable(question.text));
        QVERIFY2(question.text.contains(QStringLiteral("10 entries of this register had unsaved changes, the last made ")),
                 qPrintable(question.text));
        QCOMPARE(question.buttons, TMsgDlgButtons(mbYes | mbNo));

        if (!yes) {
            // Nothing applied; the recovery file kept aside, and said where.
            QVERIFY(!f.Doc().Dirty());
            QCOMPARE(Cell(colDesc, 1), QStringLiteral("Entry1"));
            const QStringList aside = QDir(FDir->path()).entryList({QStringLiteral("Home.unsaved-*.txt")});
            QCOMPARE(aside.size(), 1);
            QVERIFY(FPrompts->last().text.contains(Path(aside.first())));
            QVERIFY(ReadBytes(Path(aside.first())).contains("Edited 10"));
            QVERIFY(!QFileInfo::exists(recovery));
            Close();
            QCOMPARE(ReadBytes(file), before);
            return;
        }

        // Every one of the 20 changes, unsaved, as one undo step.
        QVERIFY(f.Doc().Dirty());
        QVERIFY(f.isWindowModified());
        for (int i = 1; i <= 10; ++i) {
            QCOMPARE(Cell(colDesc, i), QStringLiteral("Edited %1").arg(i));
            QCOMPARE(Cell(colRecon, i), QStringLiteral("*"));
        }
        QCOMPARE(Cell(colDesc, 11), QStringLiteral("Entry11"));
        QCOMPARE(Cell(colRecon, 11), QString(" "));
        QCOMPARE(ReadBytes(file), before);
        QUndoStack *stack = f.EditMenu->Stack();
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->undoText(), QStringLiteral("Recover Unsaved Changes"));
        stack->undo();
        QCOMPARE(Cell(colDesc, 1), QStringLiteral("Entry1"));
        stack->redo();
        QCOMPARE(Cell(colDesc, 10), QStringLiteral("Edited 10"));

        // A clean close saves them, and the recovery file goes.
        Close();
        QVERIFY(ReadBytes(file).contains("Edited 10"));
        QVERIFY(!QFileInfo::exists(recovery));
        QCOMPARE(QDir(FDir->path()).entryList({QStringLiteral("*.txt")}), QStringList());
    }

    // Written only while changes are unsaved, and gone at the next save.
    void writtenWhileUnsavedOnly()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, TwelveEntries());
        const QString recovery = TRecovery::PathFor(file);
        QTest::qWait(TRecovery::kDelayMs + 300);
        QVERIFY(!QFileInfo::exists(recovery));   // nothing unsaved
        f.Model()->setData(f.Model()->index(0, colDesc), QStringLiteral("Rent"), Qt::EditRole);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(recovery), TRecovery::kDelayMs + 2000);
        f.mmDataRecalc->trigger();   // saves
        QVERIFY(!f.Doc().Dirty());
        QVERIFY(!QFileInfo::exists(recovery));
        QTest::qWait(TRecovery::kDelayMs + 300);
        QVERIFY(!QFileInfo::exists(recovery));
    }
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
