// Speed and memory of loading, recalculating and saving a large register.
// Not part of the test suite: `cmake --build build --target bench_register`,
// then run build/tests/bench_register [entries].
// "live heap" is what the allocator has handed out and not taken back.
#include "register/RegisterDoc.h"
#include "reports/ChartData.h"
#include "shell/Settings.h"
#include "support/TextFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <malloc.h>
#include <time.h>

namespace {

double CpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

long StatusKb(const char *key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(f, line))
        if (line.compare(0, k.size(), k) == 0)
            return std::stol(line.substr(k.size()));
    return -1;
}

double LiveHeapMb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// Resets the peak resident size (VmHWM) to the current size.
void ResetPeak()
{
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}

QByteArray MakeRegister(int entries)
{
    QByteArray out;
    out.reserve(qsizetype(entries) * 70);
    static const char *const cats[] = {"Food", "Gas", "Rent", "\" \"", "Car", "\"Food=10;Gas\""};
    static const char *const descs[] = {"\"Grocery store\"", "Shell", "\"Main St. landlord\"",
                                        "Paycheck", "\"Oil change\"", "Misc"};
    long long balance = 0;
    char line[256];
    for (int i = 0; i < entries; ++i) {
        const int y = 2000 + (i / 40000) % 30, m = 1 + (i / 3000) % 12, d = 1 + i % 28;
        const bool deposit = i % 7 == 0;
        const long long cents = 100 + (i * 7919LL) % 250000;
        balance += deposit ? cents : -cents;
        auto amount = [](long long c, char *buf) {
            char digits[32];
            const bool neg = c < 0;
            unsigned long long v = neg ? -c : c;
            std::snprintf(digits, sizeof digits, "%llu", v / 100);
            std::string g;
            const int n = int(std::strlen(digits));
            for (int k = 0; k < n; ++k) {
                if (k > 0 && (n - k) % 3 == 0)
                    g += ',';
                g += digits[k];
            }
            const bool quote = n > 3;
            std::snprintf(buf, 40, "%s%s%s.%02llu%s", quote ? "\"" : "", neg ? "-" : "", g.c_str(),
                          v % 100, quote ? "\"" : "");
        };
        char amt[40], bal[40];
        amount(cents, amt);
        amount(balance, bal);
        std::snprintf(line, sizeof line, "%04d-%02d-%02d,%d,%s,%s,%s,%s,%s,%s\r\n", y, m, d,
                      1000 + i % 9000, cats[i % 6], descs[i % 6], i % 3 ? "*" : "\" \"",
                      deposit ? "\" \"" : amt, deposit ? amt : "\" \"", bal);
        out.append(line);
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.lb"));
    {
        const QByteArray bytes = MakeRegister(entries);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        std::printf("entries %d, file %.1f MB\n", entries, bytes.size() / 1e6);
        if (const char *keep = std::getenv("LB_BENCH_FILE")) {  // a copy to look at
            QFile k(QString::fromLocal8Bit(keep));
            if (k.open(QIODevice::WriteOnly))
                k.write(bytes);
        }
    }
    const long baseKb = StatusKb("VmRSS");
    const double baseHeap = LiveHeapMb();
    TSettings settings;
    settings.AssignDefaults();
    settings.SetLastFile(path);
    TRegisterDoc doc(settings);
    QElapsedTimer t;

    const bool partsOnly = argc > 2 && std::strcmp(argv[2], "parts") == 0;
    for (int round = 0; round < (partsOnly ? 0 : 2); ++round) {
        ResetPeak();
        double c0 = CpuMs();
        t.start();
        doc.LoadRegister();
        const double load = t.nsecsElapsed() / 1e6;
        const double loadCpu = CpuMs() - c0;
        const long loadPeak = StatusKb("VmHWM");
        const long tableKb = StatusKb("VmRSS") - baseKb;
        const double tableHeap = LiveHeapMb() - baseHeap;

        ResetPeak();
        c0 = CpuMs();
        t.start();
        doc.SaveRegister();
        const double save = t.nsecsElapsed() / 1e6;
        const double saveCpu = CpuMs() - c0;
        const long savePeak = StatusKb("VmHWM");

        ResetPeak();
        c0 = CpuMs();
        t.start();
        doc.RecalcBalances();
        const double recalc = t.nsecsElapsed() / 1e6;
        const double recalcCpu = CpuMs() - c0;
        const long recalcPeak = StatusKb("VmHWM");

        std::printf("round %d: rows %d (wall / cpu)\n  load   %6.0f / %6.0f ms  peak RSS %6.1f MB\n"
                    "  save   %6.0f / %6.0f ms  peak RSS %6.1f MB\n"
                    "  recalc %6.0f / %6.0f ms  peak RSS %6.1f MB (with its save)\n"
                    "  table after load: %.1f MB above the start, live heap %.1f MB\n",
                    round, doc.Table().RowCount() - 1, load, loadCpu, loadPeak / 1024.0, save, saveCpu,
                    savePeak / 1024.0, recalc, recalcCpu, recalcPeak / 1024.0, tableKb / 1024.0, tableHeap);

        // Removing the first entry changes every balance below it.
        doc.Table().RemoveRow(1);
        ResetPeak();
        c0 = CpuMs();
        t.start();
        doc.RecalcBalances();
        const double shifted = t.nsecsElapsed() / 1e6;
        const double shiftedCpu = CpuMs() - c0;
        const long shiftedPeak = StatusKb("VmHWM");
        std::printf("  recalc after removing the first entry: %.0f / %.0f ms, peak RSS %.1f MB, "
                    "live heap %.1f MB\n",
                    shifted, shiftedCpu, shiftedPeak / 1024.0, LiveHeapMb() - baseHeap);
    }
    // The parts of a load and a save (best of three).
    for (int round = 0; round < 3; ++round) {
        double c0 = CpuMs();
        t.start();
        const QByteArray bytes = ReadFileBytes(path);
        const double read = t.nsecsElapsed() / 1e6;
        double c1 = CpuMs();
        t.start();
        TRegisterTable table;
        bool upgraded = false;
        doc.ReadRegisterBytes(path, bytes, table, upgraded);
        const double parse = t.nsecsElapsed() / 1e6;
        double c2 = CpuMs();
        t.start();
        TLineEncoder encoder(bytes.size() + 4096);
        QString line;
        for (int r = 1; r < table.RowCount(); ++r) {
            line.truncate(0);
            table.AppendRowCommaText(r, line);
            encoder.AddLine(line);
        }
        const QByteArray out = encoder.Take();
        const double encode = t.nsecsElapsed() / 1e6;
        double c3 = CpuMs();
        t.start();
        SaveFileSafely(path, out);
        const double write = t.nsecsElapsed() / 1e6;
        double c4 = CpuMs();
        std::printf("parts (wall/cpu ms): read %.0f/%.0f, parse %.0f/%.0f, encode %.0f/%.0f, "
                    "write+sync %.0f/%.0f\n",
                    read, c1 - c0, parse, c2 - c1, encode, c3 - c2, write, c4 - c3);
    }
    // The figures the Charts window opens with (the last twelve months), then
    // every month, and an edit followed.
    if (!partsOnly) {
        t.start();
        TChartData charts(doc.Table(), settings.CategoryRefunds());
        const TMonthRange last12 = QuickRange(TQuickRange::Last12, charts.EntryMonths(), charts.EntryMonths().last);
        charts.Months(last12);
        charts.Categories(last12);
        charts.Balance(last12, BalanceStepFor(last12));
        const double open = t.nsecsElapsed() / 1e6;
        t.start();
        const TMonthRange all = charts.EntryMonths();
        charts.Months(all);
        charts.Categories(all);
        charts.Balance(all, BalanceStepFor(all));
        const double everything = t.nsecsElapsed() / 1e6;
        const int row = doc.Table().RowCount() / 2;
        doc.Table().SetCell(colPayment, row, QStringLiteral("12.34"));
        t.start();
        charts.RowsChanged(row, row, colPayment, colPayment);
        charts.Months(all);
        const double edit = t.nsecsElapsed() / 1e6;
        std::printf("charts: open (last 12 months) %.0f ms, all months %.0f ms, one edit %.1f ms\n", open,
                    everything, edit);
    }
    std::printf("file after save %.1f MB\n", QFile(path).size() / 1e6);
    return 0;
}
