// SPDX-License-Identifier: GPL-3.0-or-later
// The window's part of the register benchmark, driven by scripts/bench.sh
// (not part of the test suite). Each run is a fresh process that starts the
// real main window (offscreen) on a register, as a person starts the
// program, and times one step through the window's own commands, repaints
// and follow-up work included (the step ends when the event queue is empty).
//
//   bench_window STEP REGISTER RUNS [LAUNCH_NS]
//
// STEP is one of
//   start         process start (LAUNCH_NS, the caller's clock just before
//                 it started this program) to the first painted grid
//   enter         Enter of a new entry from the panel (median of RUNS)
//   delete        Delete of the first entry (median of RUNS)
//   sort          Sort by Date of the register (give it a shuffled one)
//   undo_sort     the undo of that sort
//   detail_name   Category Detail Report, sorted by name
//   detail_month  Category Detail Report, grouped by month
//   text          Ledgerbox to Text (from the dialog's OK)
//   memory        resident memory after start, after 100 edits, after a
//                 sort and its undo, and the peak, above the empty window
//   stall_recalc, stall_sort, stall_import, stall_split, stall_charts,
//   stall_undo_sort
//                 Recalculate, Sort by Date, an import of 100 entries dated
//                 before every other and a split in the middle of the
//                 register, All in the Charts window on each tab, the
//                 undo of a Sort by Date (made before): how long
//                 the command takes and the longest
//                 time the window's thread went without a turn of its
//                 event loop meanwhile (its longest freeze), with every
//                 freeze of over 10 ms in order
//   filter        "lights marina" typed key by key into the filter bar's
//                 text box (shown beforehand), until the grid shows the
//                 matching entries (median of RUNS)
// Every figure is printed as "name value" on a line of its own.
#include "BenchMemory.h"
#include "import/ImportEntries.h"
#include "register/RegisterDoc.h"
#include "shell/Settings.h"
#include "support/LargeAlloc.h"
#include "shell/ui/MainUnit.h"
#include "support/Dates.h"
#include "support/MsgDlg.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QSettings>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

qint64 RealtimeNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Answers every question with Yes (or OK), except the ones named, which get No.
class TAnswers : public Prompts {
public:
    QStringList no;
    TModalResult ShowMsgDialog(const QString &msg, const QString &, TMsgDlgType, TMsgDlgButtons buttons, QObject *,
                               int, const QString &) override
    {
        if (no.contains(msg) && (buttons & mbNo))
            return TModalResult::mrNo;
        if (buttons & mbYes)
            return TModalResult::mrYes;
        return TModalResult::mrOk;
    }
};

// Runs every event that is waiting, follow-up work included.
void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double TimeMs(const std::function<void()> &step)
{
    QElapsedTimer t;
    t.start();
    step();
    Settle();
    return double(t.nsecsElapsed()) / 1e6;
}

// Stores the settings of a run: the register as the last file, no backups
// (a bench measures the command, the backup has a step of its own).
void StoreSettings(const QString &file)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Corvane"), QStringLiteral("Ledgerbox"));
    s.clear();
    s.setValue(TSettings::kLastFile, file);
    s.setValue(TSettings::kAutoSort, QStringLiteral("0"));
    s.setValue(TSettings::kBackupCount, QStringLiteral("0"));
    s.setValue(TSettings::kAutoBackupDir, QStringLiteral("-"));
    s.sync();
}

QAction *Action(TMainForm &form, const char *name)
{
    auto *a = form.findChild<QAction *>(QString::fromLatin1(name));
    if (!a) {
        std::fprintf(stderr, "bench_window: no action %s\n", name);
        std::exit(1);
    }
    return a;
}

void Enter(TMainForm &form, int i)
{
    form.DescEdit->setText(QStringLiteral("Bench entry %1").arg(i));
    form.AmountEdit->setText(QStringLiteral("12.34"));
    form.CatEdit->setText(QStringLiteral("Food"));
    form.btnEnterClick();
}

void SelectRow(TMainForm &form, int row)
{
    QTableView *grid = form.Grid();
    grid->setCurrentIndex(grid->model()->index(row, 3));
}

// Accepts the next dialog that opens (the report's options) and notes when.
void AcceptNextDialog(QElapsedTimer &fromAccept)
{
    QTimer::singleShot(0, [&fromAccept] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            fromAccept.start();
            d->accept();
        } else {
            AcceptNextDialog(fromAccept);
        }
    });
}

void Print(const char *name, double value) { std::printf("%s %.3f\n", name, value); }

// Types text into a box as the keyboard does, a key press and release for
// each character.
void Type(QWidget *box, const QString &text)
{
    for (const QChar c : text) {
        const int key = c == u' ' ? int(Qt::Key_Space) : int(Qt::Key_A) + (c.toUpper().unicode() - u'A');
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(box, &press);
        QCoreApplication::sendEvent(box, &release);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const qint64 launched = argc > 4 ? std::atoll(argv[4]) : RealtimeNs();
    ReturnLargeFreesToSystem();   // as the program does
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Ledgerbox"));
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_window STEP REGISTER RUNS [LAUNCH_NS]\n");
        return 2;
    }
    const QString step = QString::fromLocal8Bit(argv[1]);
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const int runs = std::max(1, std::atoi(argv[3]));
    StoreSettings(file);
    TAnswers answers;
    Prompts::setInstance(&answers);

    const long emptyKb = StatusKb("VmRSS");
    TMainForm form;
    double startMs = -1;
    struct TFirstPaint : QObject {
        std::function<void()> seen;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && seen)
                seen();
            return QObject::eventFilter(o, e);
        }
    } firstPaint;
    firstPaint.seen = [&] {
        if (startMs < 0 && form.Grid()->model()->rowCount() > 1) {
            startMs = double(RealtimeNs() - launched) / 1e6;
            firstPaint.seen = nullptr;
        }
    };
    form.Grid()->viewport()->installEventFilter(&firstPaint);
    form.SetStartFile(file);
    form.show();
    QElapsedTimer wait;
    wait.start();
    while (startMs < 0 && wait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    Settle();
    if (form.Doc().Table().RowCount() <= 1) {
        std::fprintf(stderr, "bench_window: %s did not open\n", qPrintable(file));
        return 1;
    }

    std::vector<double> ms;
    if (step == QLatin1String("start")) {
        Print("window_start", startMs);
    } else if (step == QLatin1String("enter")) {
        for (int i = 0; i < runs; ++i)
            ms.push_back(TimeMs([&] { Enter(form, i); }));
        Print("window_enter", Median(ms));
    } else if (step == QLatin1String("delete")) {
        for (int i = 0; i < runs; ++i) {
            SelectRow(form, 0);
            Settle();
            ms.push_back(TimeMs([&] { form.pmgDeleteClick(); }));
        }
        Print("window_delete", Median(ms));
    } else if (step == QLatin1String("sort") || step == QLatin1String("undo_sort")) {
        const double sortMs = TimeMs([&] { Action(form, "mmDataSortDate")->trigger(); });
        if (step == QLatin1String("sort"))
            Print("window_sort", sortMs);
        else
            Print("window_undo_sort", TimeMs([&] { Action(form, "mmEditUndo")->trigger(); }));
    } else if (step == QLatin1String("detail_name") || step == QLatin1String("detail_month")) {
        const bool byMonth = step == QLatin1String("detail_month");
        answers.no = {byMonth ? QStringLiteral("Sort entries by name?") : QStringLiteral("Group expenses by month?")};
        for (int i = 0; i < runs; ++i)
            ms.push_back(TimeMs([&] { Action(form, "mmReportCatDetail")->trigger(); }));
        Print(byMonth ? "window_detail_month" : "window_detail_name", Median(ms));
    } else if (step == QLatin1String("text")) {
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer fromAccept;
            AcceptNextDialog(fromAccept);
            Action(form, "mmReportText")->trigger();
            Settle();
            ms.push_back(double(fromAccept.nsecsElapsed()) / 1e6);
        }
        Print("window_text", Median(ms));
    } else if (step == QLatin1String("filter")) {
        Action(form, "mmDataFilter")->trigger();
        Settle();
        auto *box = form.findChild<QLineEdit *>(QStringLiteral("FilterTextEdit"));
        if (!box || !box->isVisible()) {
            std::fprintf(stderr, "bench_window: no filter bar\n");
            return 1;
        }
        for (int i = 0; i < runs; ++i) {
            box->setFocus();
            box->clear();
            Settle();
            ms.push_back(TimeMs([&] { Type(box, QStringLiteral("lights marina")); }));
            std::fprintf(stderr, "window_filter shows %d entries\n", form.Grid()->model()->rowCount());
        }
        Print("window_filter", Median(ms));
    } else if (step == QLatin1String("memory")) {
        const long startKb = StatusKb("VmRSS");
        for (int i = 0; i < 50; ++i) {
            Enter(form, i);
            Settle();
            SelectRow(form, 2 * i + 1);
            form.pmgReconClick();
            Settle();
        }
        const long editsKb = StatusKb("VmRSS");
        Action(form, "mmDataSortDate")->trigger();
        Settle();
        Action(form, "mmEditUndo")->trigger();
        Settle();
        const long sortKb = StatusKb("VmRSS");
        const long peakKb = StatusKb("VmHWM");
        std::printf("window_base_rss_bytes %ld\n", emptyKb * 1024);
        std::printf("window_steady_rss_bytes %ld\nwindow_edits_rss_bytes %ld\nwindow_after_sort_rss_bytes %ld\n"
                    "window_peak_rss_bytes %ld\n",
                    (startKb - emptyKb) * 1024, (editsKb - emptyKb) * 1024, (sortKb - emptyKb) * 1024,
                    (peakKb - emptyKb) * 1024);
    } else if (step.startsWith(QLatin1String("stall_"))) {
        // A timer due every millisecond marks each turn of the loop.
        std::vector<double> gaps;
        QElapsedTimer clock;
        double last = 0;   // the clock starts with the command
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const double now = double(clock.nsecsElapsed()) / 1e6;
            gaps.push_back(now - last);
            last = now;
        });
        const QString what = step.mid(6);
        TRegisterDoc &doc = form.Doc();
        std::function<void()> command;
        if (what == QLatin1String("recalc")) {
            // The first entry's amount changed by hand: every balance below is wrong.
            doc.Table().SetCell(colPayment, 1, QStringLiteral(" "));
            doc.Table().SetCell(colDeposit, 1, QStringLiteral("12345.67"));
            Settle();
            command = [&] { Action(form, "mmDataRecalc")->trigger(); };
        } else if (what == QLatin1String("sort")) {
            command = [&] { Action(form, "mmDataSortDate")->trigger(); };
        } else if (what == QLatin1String("undo_sort")) {
            Action(form, "mmDataSortDate")->trigger();
            Settle();
            command = [&] { Action(form, "mmEditUndo")->trigger(); };
        } else if (what == QLatin1String("import")) {
            std::vector<TImportEntry> entries(100);
            for (size_t i = 0; i < entries.size(); ++i) {
                entries[i].date = QDate(1990, 1, 1).addDays(int(i));
                entries[i].description = QStringLiteral("Imported %1").arg(i);
                entries[i].category = QStringLiteral("Bank");
                entries[i].amount = -TAmount(12500 + i);
            }
            doc.Settings().SetAutoSort(true);   // by date: before every entry
            command = [&, entries] {
                form.RunCommand([&] {
                    const TLongWork work(&form, QStringLiteral("Import Bank Statement"));
                    EnterImportedEntries(doc, entries);
                });
            };
        } else if (what == QLatin1String("split")) {
            const QDate middle = QDate::fromString(doc.Table().Cell(colDate, doc.Table().RowCount() / 2), Qt::ISODate);
            command = [&, middle] {
                if (!form.RunCommand([&] { doc.SplitRegister(QStringLiteral("bench-split"), FromQDate(middle)); }))
                    std::fprintf(stderr, "bench_window: the split failed\n");
            };
        } else if (what == QLatin1String("charts")) {
            // The Charts window open on its last twelve months; then All on
            // each of its tabs in turn.
            Action(form, "mmReportCharts")->trigger();
            Settle();
            QWidget *charts = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->findChild<QPushButton *>(QStringLiteral("btnAll")))
                    charts = w;
            if (!charts) {
                std::fprintf(stderr, "bench_window: no Charts window\n");
                return 1;
            }
            command = [charts] {
                QElapsedTimer part;
                part.start();
                charts->findChild<QPushButton *>(QStringLiteral("btnAll"))->click();
                Settle();
                std::printf("window_charts_tab0 %.3f\n", double(part.nsecsElapsed()) / 1e6);
                auto *tabs = charts->findChild<QTabWidget *>();
                for (int t = 1; t < tabs->count(); ++t) {
                    part.restart();
                    tabs->setCurrentIndex(t);
                    Settle();
                    std::printf("window_charts_tab%d %.3f\n", t, double(part.nsecsElapsed()) / 1e6);
                }
            };
        } else {
            std::fprintf(stderr, "bench_window: unknown step %s\n", argv[1]);
            return 2;
        }
        clock.start();
        tick.start(1);
        const double tookMs = TimeMs(command);
        tick.stop();
        const double now = double(clock.nsecsElapsed()) / 1e6;
        gaps.push_back(now - last);
        std::string freezes;
        for (const double g : gaps)
            if (g > 10)
                freezes += (freezes.empty() ? "" : ",") + std::to_string(int(g + 0.5));
        const std::string name = "window_" + what.toStdString();
        Print(name.c_str(), tookMs);
        Print((name + "_longest_freeze").c_str(), *std::max_element(gaps.begin(), gaps.end()));
        std::printf("%s_freezes %s\n", name.c_str(), freezes.empty() ? "none" : freezes.c_str());
    } else {
        std::fprintf(stderr, "bench_window: unknown step %s\n", argv[1]);
        return 2;
    }
    form.Doc().SetDirty(false);  // the register of a run is thrown away
    form.close();
    Prompts::setInstance(nullptr);
    return 0;
}
