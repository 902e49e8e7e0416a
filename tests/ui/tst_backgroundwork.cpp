// SPDX-License-Identifier: GPL-3.0-or-later
// Long work of a command runs beside the window: the real main window keeps
// painting, says what it is doing after a moment, cannot be closed meanwhile, and a failure of the work reaches the command as before.
#include "MainFormTest.h"
#include "register/Recovery.h"
#include "register/RegisterModel.h"
#include "reports/Reports.h"
#include "support/AppError.h"
#include "support/ui/BackgroundWork.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

class TPaintCounter : public QObject {
public:
    std::atomic<int> paints{0};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestBackgroundWork : public TMainFormTest {
    Q_OBJECT

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void windowPaintsWhileTheWorkRuns()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")),
                                 RegisterLine("2024-01-05", "Market", "50.00", "\" \"", "-50.00", "Food"));
        TPaintCounter counter;
        f.Grid()->viewport()->installEventFilter(&counter);
        QTimer repaint;  // what a window does while it is uncovered, resized or animated
        connect(&repaint, &QTimer::timeout, f.Grid()->viewport(), [&] { f.Grid()->viewport()->update(); });
        repaint.start(50);
        int paintsDuring = 0;
        bool progressShown = false;
        bool stillOpen = false;
        QTimer during;
        during.setSingleShot(true);
        connect(&during, &QTimer::timeout, this, [&] {
            f.close();  // a close request while the work runs is refused
            stillOpen = f.isVisible();
        });
        during.start(450);
        const auto threadOfWindow = std::this_thread::get_id();
        bool workedBeside = false;
        RunInBackground(&f, QStringLiteral("Writing a test report"), [&] {
            workedBeside = std::this_thread::get_id() != threadOfWindow;
            std::this_thread::sleep_for(std::chrono::milliseconds(900));
            paintsDuring = counter.paints;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<QProgressDialog *>(w); p && p->isVisible())
                    progressShown = p->windowTitle() == QStringLiteral("Writing a test report");
        });
        QVERIFY(workedBeside);
        QVERIFY2(paintsDuring >= 5, qPrintable(QString::number(paintsDuring)));
        QVERIFY(progressShown);
        QVERIFY(stillOpen);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<QProgressDialog *>(w))
                QVERIFY(!p->isVisible());
    }

    // The recovery file of unsaved changes encodes rows, which works out
    // their cached quoting: it waits while a report reads the table.
    void recoveryFileWaitsForTheWork()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, RegisterLine("2024-01-05", "Market", "50.00", "\" \"", "-50.00", "Food"));
        const QString recovery = TRecovery::PathFor(file);
        f.MainGrid->setCurrentIndex(f.Model()->index(0, colRecon));
        f.pmgRecon->trigger();  // an unsaved change
        QVERIFY(f.Doc().Dirty());
        bool writtenDuring = true;
        RunInBackground(&f, QStringLiteral("Writing a test report"), [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(TRecovery::kDelayMs + 800));
            writtenDuring = QFile::exists(recovery);
        });
        QVERIFY(!writtenDuring);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(recovery), TRecovery::kDelayMs + 3000);
    }

    void shortWorkShowsNoProgressAndFailuresComeThrough()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")),
                                 RegisterLine("2024-01-05", "Market", "50.00", "\" \"", "-50.00", "Food"));
        int result = 0;
        RunInBackground(&f, QStringLiteral("Quick"), [&] { result = 42; });
        QCOMPARE(result, 42);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QProgressDialog *>(w) || !w->isVisible());
        QVERIFY_THROWS_EXCEPTION(EFileError, RunInBackground(&f, QStringLiteral("Failing"), [] {
            throw EFileError(QStringLiteral("Cannot write /x: No space left on device"));
        }));
        // The window's command catches it and says so, as for any failure.
        QVERIFY(!f.RunCommand([&] { RunInBackground(&f, QStringLiteral("Failing"), [] {
            throw EFileError(QStringLiteral("Cannot write /x: No space left on device"));
        }); }));
        QCOMPARE(FPrompts->last().text, QStringLiteral("Cannot write /x: No space left on device"));
    }
};

QTEST_MAIN(TestBackgroundWork)
#include "tst_backgroundwork.moc"
