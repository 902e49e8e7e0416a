// SPDX-License-Identifier: GPL-3.0-or-later
// Logout, shutdown, kill and Ctrl+C: SIGTERM, SIGHUP, SIGINT and the session
// manager's save request do what closing the window does (the unsaved
// changes saved, the settings stored), then the program quits.
#include "MainFormTest.h"
#include "register/RegisterLock.h"
#include "register/RegisterModel.h"
#include "shell/ui/SessionEnd.h"
#include "support/ui/BackgroundWork.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <thread>

namespace {
const QByteArray kHome = RegisterLine("2026-03-01", "Pay", "\" \"", "\"1,000.00\"", "\"1,000.00\"")
                         + RegisterLine("2026-03-02", "Market", "12.00", "\" \"", "988.00", "Food");
}

class TestSessionEnd : public TMainFormTest {
    Q_OBJECT

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void endSavesAndQuits_data()
    {
        QTest::addColumn<int>("signal");   // 0: the session manager's save request
        QTest::addColumn<bool>("dialogOpen");
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGHUP") << int(SIGHUP) << false;
        QTest::newRow("SIGINT") << int(SIGINT) << false;
        QTest::newRow("SIGTERM with Preferences open") << int(SIGTERM) << true;
        QTest::newRow("commitDataRequest") << 0 << false;
    }
    void endSavesAndQuits()
    {
        QFETCH(int, signal);
        QFETCH(bool, dialogOpen);
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kHome);
        int quits = 0;
        TSessionEnd end(&f, [&quits] { ++quits; });

        // Unsaved changes: a reconciled mark and a cell edit; the Clear
        // Fields box unticked (stored at close).
        f.Doc().Table().SetCurrent(1, colRecon);
        f.pmgRecon->trigger();
        f.Model()->setData(f.Model()->index(1, colDesc), QStringLiteral("Corner shop"), Qt::EditRole);
        f.cbClearFields->setChecked(false);
        QVERIFY(f.Doc().Dirty());

        auto raiseIt = [signal, &end] {
            if (signal == 0)
                end.CommitData();
            else
                ::raise(signal);
        };
        QPointer<QWidget> dialog;
        if (dialogOpen) {
            WhenModal([&](QWidget *w) {
                dialog = w;
                raiseIt();
            });
            f.mmFilePrefs->trigger();   // returns once the signal closed it
            QVERIFY(!dialog || !dialog->isVisible());
        } else {
            raiseIt();
        }
        QTRY_COMPARE(quits, 1);
        QVERIFY(!f.isVisible());
        QVERIFY(!f.Doc().Dirty());
        const QByteArray saved = ReadBytes(file);
        QVERIFY(saved.contains("Corner shop"));
        QVERIFY(saved.startsWith("2026-03-01,\" \",\" \",Pay,*,"));
        QCOMPARE(ProgramStore().value(QStringLiteral("ClearFields")).toString(), QStringLiteral("0"));
        // The lock goes with the window.
        FForm.reset();
        QVERIFY(!QFile::exists(TRegisterLock::LockPathFor(file)));
    }

    // The program itself: SIGTERM ends it normally, its lock gone.
    void programEndsOnSigterm()
    {
        const QString file = MakeFile(QStringLiteral("Home.lb"), kHome);
        StoreLastFile(file);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(LB_PROGRAM), {file});
        QVERIFY(program.waitForStarted());
        const QString lock = TRegisterLock::LockPathFor(file);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 10000);
        QTest::qWait(200);
        program.terminate();   // SIGTERM
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!QFile::exists(lock));
        QCOMPARE(ReadBytes(file), kHome);
    }

    // A close the user calls off (a save that cannot be made, and No at
    // "Close anyway") leaves the program running, with its changes.
    // The end of the session while a command's long work runs beside the
    // window: the work is not cut off, and the window closes once it is done.
    void endWaitsForWorkBeside()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), kHome);
        int quits = 0;
        TSessionEnd end(&f, [&quits] { ++quits; });
        QTimer::singleShot(50, &f, [&end] { end.CommitData(); });
        bool closedDuring = false;
        RunInBackground(&f, QStringLiteral("Writing a test report"), [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            closedDuring = quits > 0;
        });
        QVERIFY(!closedDuring);
        QTRY_COMPARE(quits, 1);
        QVERIFY(!f.isVisible());
    }

    void endCalledOffKeepsRunning()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kHome);
        int quits = 0;
        TSessionEnd end(&f, [&quits] { ++quits; });
        f.Model()->setData(f.Model()->index(1, colDesc), QStringLiteral("Corner shop"), Qt::EditRole);
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkdir(file));   // no save can replace a folder
        ::raise(SIGTERM);
        QTRY_VERIFY(FPrompts->count() >= 2);
        QTest::qWait(50);
        QCOMPARE(quits, 0);
        QVERIFY(f.isVisible());
        QVERIFY(f.Doc().Dirty());
        QCOMPARE(FPrompts->last().caption, QStringLiteral("Close"));
        QVERIFY(QDir().rmdir(file));
    }
};

QTEST_MAIN(TestSessionEnd)
#include "tst_sessionend.moc"
