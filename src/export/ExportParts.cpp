// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportParts.h"
#include "support/AppError.h"
#include "support/Threads.h"

#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>

// The shared state of one MakeExportParts.
class TExportPartRun {
public:
    std::atomic<size_t> done{0};
    std::atomic<bool> stop{false};
    std::atomic<int> firstFailed{INT_MAX};
    std::atomic<int> ended{0};
    std::mutex lock;
    std::condition_variable partEnded;

    TExportPartProgress ProgressOf(int part) { return TExportPartProgress(done, stop, part, firstFailed); }
    void Failed(int part)
    {
        int was = firstFailed.load();
        while (part < was && !firstFailed.compare_exchange_weak(was, part)) {
        }
    }
    void Ended()
    {
        {
            const std::lock_guard<std::mutex> hold(lock);
            ++ended;
        }
        partEnded.notify_all();
    }
};

void TExportPartProgress::Tell()
{
    FDone += FRows;
    FRows = 0;
    // A part after one that failed need not go on: the earlier failure is
    // the one told.
    if (FStop.load(std::memory_order_relaxed) || FPart > FFirstFailed.load(std::memory_order_relaxed))
        throw ECancelled();
}

int ExportPartCount(size_t count) { return RangeParts(int(std::min<size_t>(count, INT_MAX)), int(kExportPartRows)); }

std::vector<QByteArray> MakeExportParts(size_t count, const TExportProgress &progress, const TExportPartMaker &make)
{
    const int parts = ExportPartCount(count);
    std::vector<QByteArray> out(static_cast<size_t>(parts));
    TExportPartRun run;
    auto part = [&](int p, int from, int to) {
        TExportPartProgress told = run.ProgressOf(p);
        try {
            out[size_t(p)] = make(p, size_t(from), size_t(to), told);
        } catch (...) {
            run.Failed(p);
            run.Ended();
            throw;
        }
        run.Ended();
    };
    if (!progress) {
        RunParts(0, int(count), parts, part);
        return out;
    }
    if (!progress(0))
        throw ECancelled();
    // The register is only read meanwhile: what would write the rows'
    // cached quoting waits.
    const TReadingBeside reading;
    RunPartsBeside(0, int(count), parts, part, [&] {
        std::unique_lock<std::mutex> hold(run.lock);
        while (run.ended < parts) {
            run.partEnded.wait_for(hold, std::chrono::milliseconds(20));
            if (run.ended >= parts)
                break;
            hold.unlock();
            bool goOn = false;
            try {
                goOn = progress(run.done.load());
            } catch (...) {
                run.stop = true;
                throw;
            }
            if (!goOn)
                run.stop = true;
            hold.lock();
        }
    });
    // A Cancel while the last rows were made still cancels.
    if (run.stop || !progress(count))
        throw ECancelled();
    return out;
}

QByteArray JoinExportParts(const std::vector<QByteArray> &parts)
{
    if (parts.size() == 1)
        return parts.front();
    qsizetype size = 0;
    for (const QByteArray &p : parts)
        size += p.size();
    QByteArray bytes;
    bytes.reserve(size);
    for (const QByteArray &p : parts)
        bytes += p;
    return bytes;
}
