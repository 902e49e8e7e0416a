// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportParts.h"
#include "support/AppError.h"
#include "support/Threads.h"

#include <climits>

// The shared state of one MakeExportParts.
class TExportPartRun {
public:
    std::atomic<size_t> done{0};
    std::atomic<bool> stop{false};
    std::atomic<int> firstFailed{INT_MAX};

    TExportPartProgress ProgressOf(int part, const TExportProgress *progress)
    {
        return TExportPartProgress(done, stop, part, firstFailed, progress);
    }
    void Failed(int part)
    {
        int was = firstFailed.load();
        while (part < was && !firstFailed.compare_exchange_weak(was, part)) {
        }
    }
};

void TExportPartProgress::Tell()
{
    const size_t done = FDone += FRows;
    FRows = 0;
    if (FProgress && !(*FProgress)(done))
        FStop = true;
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
    if (progress && !progress(0))
        throw ECancelled();
    TExportPartRun run;
    // The register is only read meanwhile, also while the progress lets the
    // window's events run: what would write the rows' cached quoting waits.
    const TReadingBeside reading;
    RunParts(0, int(count), parts, [&](int p, int from, int to) {
        TExportPartProgress told = run.ProgressOf(p, p == 0 && progress ? &progress : nullptr);
        try {
            out[size_t(p)] = make(p, size_t(from), size_t(to), told);
        } catch (...) {
            run.Failed(p);
            throw;
        }
    });
    // A Cancel while the last rows were made still cancels.
    if (progress && !progress(count))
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
