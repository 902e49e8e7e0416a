// SPDX-License-Identifier: GPL-3.0-or-later
// Long work of a command runs beside the window: the real main window keeps
// painting, says what it is doing after a moment, cannot be closed meanwhile, and a failure of the work reaches the command as before.
// The commands that change the table (Sort by Date, Recalculate) do the same
// on a slow disk, offer Cancel only while nothing is written, and a
// cancelled sort leaves everything as it was.
#include "MainFormTest.h"
#include "register/Recovery.h"
#include "register/RegisterModel.h"
#include "reports/Reports.h"
#include "support/AppError.h"
#include "support/FileOps.h"
#include "support/ui/BackgroundWork.h"
#include "register/ui/EditMenu.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QUndoStack>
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

// A disk that takes its time over every sync, as a slow or network disk
// does; installed for as long as it lives.
class TSlowDisk : public TFileOps {
public:
    explicit TSlowDisk(int syncMs) : FSyncMs(syncMs) { TFileOps::setInstance(this); }
    ~TSlowDisk() override { TFileOps::setInstance(nullptr); }
    bool Sync(QFileDevice &file) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(FSyncMs));
        return TFileOps::Sync(file);
    }

private:
    int FSyncMs;
};

// Notes whether the table told any change on a thread other than the one
// it was made on (the window's): the model's signals must come from there.
class TThreadWatch : public TTableObserver {
public:
    explicit TThreadWatch(TRegisterTable &table) : FTable(table) { FTable.AddObserver(this); }
    ~TThreadWatch() override { FTable.RemoveObserver(this); }
    std::atomic<int> told{0}, elsewhere{0};

    void BeginResetTable() override { Note(); }
    void BeginInsertRows(int, int) override { Note(); }
    void BeginRemoveRows(int, int) override { Note(); }
    void RowsChanged(int, int, int, int) override { Note(); }
    void CurrentCellChanged(int, int) override { Note(); }
    void RowsPermuted(const std::vector<int> &) override { Note(); }

private:
    void Note()
    {
        ++told;
        if (std::this_thread::get_id() != FThread)
            ++elsewhere;
    }
    TRegisterTable &FTable;
    const std::thread::id FThread = std::this_thread::get_id();
};

QProgressDialog *ShownProgress()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<QProgressDialog *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

QPushButton *CancelOf(QProgressDialog *p)
{
    for (QPushButton *b : p->findChildren<QPushButton *>())
        if (b->isVisible() && b->text() == QStringLiteral("Cancel"))
            return b;
    return nullptr;
}

// Entries newest first (Sort by Date reverses them), every balance wrong.
QByteArray UnsortedRegister(int entries)
{
    QByteArray bytes;
    for (int i = entries; i >= 1; --i) {
        const QByteArray date = QDate(2020, 1, 1).addDays(i).toString(Qt::ISODate).toLatin1();
        const QByteArray desc = "\"Shop " + QByteArray::number(i) + "\"";
        bytes += RegisterLine(date.constData(), desc.constData(), "1.25", "\" \"", "0.00", "Food");
    }
    return bytes;
}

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


    // The commands that change the table, on a disk slow enough that each
    // takes about a second: the window paints throughout, the progress
    // window names the command and goes at its end, Cancel is offered only
    // while the register's file is as it was, and the command does what it
    // always did (one undo step, the file saved).
    void tableCommandsKeepPainting_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("name");
        QTest::newRow("sort") << QStringLiteral("mmDataSortDate") << QStringLiteral("Sort by Date");
        QTest::newRow("recalculate") << QStringLiteral("mmDataRecalc") << QStringLiteral("Recalculate");
    }
    void tableCommandsKeepPainting()
    {
        QFETCH(QString, action);
        QFETCH(QString, name);
        const QString file = Path(QStringLiteral("Home.lb"));
        const QByteArray before = UnsortedRegister(300);
        TMainForm &f = StartWith(file, before);
        f.Settings().SetBackupCount(2);   // the save's rolling backup is written too
        TPaintCounter counter;
        f.Grid()->viewport()->installEventFilter(&counter);
        QTimer repaint;
        connect(&repaint, &QTimer::timeout, f.Grid()->viewport(), [&] { f.Grid()->viewport()->update(); });
        repaint.start(50);
        bool progressNamed = false, cancelAfterWrite = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (QProgressDialog *p = ShownProgress()) {
                progressNamed = progressNamed || p->windowTitle() == name;
                if (CancelOf(p) && ReadBytes(file) != before)
                    cancelAfterWrite = true;
            }
        });
        watch.start(20);
        const TSlowDisk disk(400);
        // The rows in their new order and the new balances (most of them
        // longer than before) are worked out beside the window too: the
        // table still tells every change on the window's thread.
        const TThreadWatch threads(f.Doc().Table());
        QElapsedTimer clock;
        clock.start();
        f.findChild<QAction *>(action)->trigger();
        const qint64 took = clock.elapsed();
        const int paints = counter.paints;
        QVERIFY2(took >= 700, qPrintable(QString::number(took)));
        QVERIFY2(paints >= int(took / 50) / 2, qPrintable(QStringLiteral("%1 paints in %2 ms").arg(paints).arg(took)));
        QVERIFY(progressNamed);
        QVERIFY(!cancelAfterWrite);
        QVERIFY(!ShownProgress());
        QVERIFY(threads.told > 0);
        QCOMPARE(threads.elsewhere.load(), 0);
        QCOMPARE(FPrompts->count(), 0);
        QCOMPARE(f.EditMenu->Stack()->count(), 1);
        QCOMPARE(f.EditMenu->Stack()->undoText(), name);
        QVERIFY(!f.Doc().Dirty());
        const TRegisterTable &t = f.Doc().Table();
        QCOMPARE(t.RowCount(), 301);
        QCOMPARE(Cell(colBalance, 300), QStringLiteral("-375.00"));
        if (name == QStringLiteral("Sort by Date")) {
            QCOMPARE(Cell(colDate, 1), QStringLiteral("2020-01-02"));
            QCOMPARE(Cell(colDate, 300), QDate(2020, 1, 1).addDays(300).toString(Qt::ISODate));
        }
        const QByteArray saved = ReadBytes(file);
        QVERIFY(saved.endsWith(",-375.00\r\n"));
    }

    // Undoing and redoing the sort: the new order and the balances are
    // worked out beside the window, the save written there, and the table
    // comes back as it was, told on the window's thread.
    void undoOfSortKeepsPainting()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        const QByteArray before = UnsortedRegister(300);
        TMainForm &f = StartWith(file, before);
        const TRegisterTable &t = f.Doc().Table();
        auto rows = [&] {
            QStringList all;
            for (int r = 1; r < t.RowCount(); ++r)
                all << t.RowCommaText(r);
            return all;
        };
        const QStringList unsorted = rows();
        f.mmDataSortDate->trigger();
        const QStringList sorted = rows();
        QCOMPARE(f.EditMenu->Stack()->undoText(), QStringLiteral("Sort by Date"));
        TPaintCounter counter;
        f.Grid()->viewport()->installEventFilter(&counter);
        QTimer repaint;
        connect(&repaint, &QTimer::timeout, f.Grid()->viewport(), [&] { f.Grid()->viewport()->update(); });
        repaint.start(50);
        const TThreadWatch threads(f.Doc().Table());
        for (const bool undo : {true, false}) {
            counter.paints = 0;
            const TSlowDisk disk(700);
            QElapsedTimer clock;
            clock.start();
            (undo ? f.EditMenu->mmEditUndo : f.EditMenu->mmEditRedo)->trigger();
            const qint64 took = clock.elapsed();
            QVERIFY2(took >= 700, qPrintable(QString::number(took)));
            QVERIFY2(counter.paints >= int(took / 50) / 2,
                     qPrintable(QStringLiteral("%1 paints in %2 ms").arg(counter.paints).arg(took)));
            QCOMPARE(rows(), undo ? unsorted : sorted);
            if (undo)
                QCOMPARE(ReadBytes(file), before);
            else
                QVERIFY(ReadBytes(file).endsWith(",-375.00\r\n"));
            QVERIFY(!f.Doc().Dirty());
        }
        QVERIFY(threads.told > 0);
        QCOMPARE(threads.elsewhere.load(), 0);
        QCOMPARE(FPrompts->count(), 0);
        QVERIFY(!ShownProgress());
    }

    // Cancel while the sort has written nothing: the register, its file and
    // the undo history stay as they were, and nothing is reported.
    void cancelledSortChangesNothing()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        const QByteArray before = UnsortedRegister(300);
        TMainForm &f = StartWith(file, before);
        f.Settings().SetBackupCount(2);
        const QStringList rowsBefore = [&] {
            QStringList rows;
            for (int r = 1; r < f.Doc().Table().RowCount(); ++r)
                rows << f.Doc().Table().RowCommaText(r);
            return rows;
        }();
        bool clicked = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            QProgressDialog *p = ShownProgress();
            if (QPushButton *cancel = p ? CancelOf(p) : nullptr; cancel && !clicked) {
                clicked = true;
                SaveShot(p, QStringLiteral("sort-progress"));
                QCOMPARE(p->windowTitle(), QStringLiteral("Sort by Date"));
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        watch.start(20);
        {
            // The rolling backup before the save takes a second.
            const TSlowDisk disk(500);
            f.mmDataSortDate->trigger();
        }
        QVERIFY(clicked);
        QVERIFY(!ShownProgress());
        QCOMPARE(ReadBytes(file), before);
        QStringList rowsAfter;
        for (int r = 1; r < f.Doc().Table().RowCount(); ++r)
            rowsAfter << f.Doc().Table().RowCommaText(r);
        QCOMPARE(rowsAfter, rowsBefore);
        QCOMPARE(f.EditMenu->Stack()->count(), 0);
        QVERIFY(!f.Doc().Dirty());
        QCOMPARE(FPrompts->count(), 0);
        // The next sort goes through as always.
        f.mmDataSortDate->trigger();
        QCOMPARE(Cell(colDate, 1), QStringLiteral("2020-01-02"));
        QCOMPARE(f.EditMenu->Stack()->undoText(), QStringLiteral("Sort by Date"));
    }
};

QTEST_MAIN(TestBackgroundWork)
#include "tst_backgroundwork.moc"
