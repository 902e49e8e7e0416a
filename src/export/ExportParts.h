// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An export made in parts side by side: the rows to export cut into ranges,
// each written into bytes of its own on a thread, the parts then taken in
// order. The first part runs on the calling thread, and there the progress
// callback hears every few thousand of its rows how many rows all parts
// have done, as it does for an export made in turn; answering false stops
// every part (ECancelled).
#include "export/ExportEntry.h"
#include "export/ExportText.h"

#include <QByteArray>
#include <atomic>
#include <functional>
#include <vector>

// What a part tells of its way through its rows.
class TExportPartProgress {
public:
    // After each row: every few thousand rows the rows done are told, and
    // ECancelled is thrown once the export is to stop.
    void RowDone()
    {
        if (++FRows == kEvery)
            Tell();
    }

private:
    friend class TExportPartRun;
    static constexpr size_t kEvery = 4096;
    TExportPartProgress(std::atomic<size_t> &done, std::atomic<bool> &stop, int part, const std::atomic<int> &firstFailed,
                        const TExportProgress *progress)
        : FDone(done), FStop(stop), FPart(part), FFirstFailed(firstFailed), FProgress(progress)
    {
    }
    void Tell();
    std::atomic<size_t> &FDone;
    std::atomic<bool> &FStop;
    int FPart;
    const std::atomic<int> &FFirstFailed;
    const TExportProgress *FProgress;   // the first part's, on the calling thread
    size_t FRows = 0;
};

// How many parts MakeExportParts cuts count rows into.
int ExportPartCount(size_t count);

// make(part, from, to, progress) writes rows [from, to) of the rows to
// export (indexes into them) and returns the part's bytes; it is called
// once for each part, on threads side by side, and must only read the
// table. The parts come back in order. A failure of a part is thrown again
// once every part has ended; the failure of the earliest part wins, as it
// would in an export made row by row.
using TExportPartMaker = std::function<QByteArray(int part, size_t from, size_t to, TExportPartProgress &progress)>;
std::vector<QByteArray> MakeExportParts(size_t count, const TExportProgress &progress, const TExportPartMaker &make);

// The rows of an export per part, at least.
constexpr size_t kExportPartRows = 16384;

// The parts one after the other.
QByteArray JoinExportParts(const std::vector<QByteArray> &parts);

// Each entry of rows written by write(out, entry) in parts side by side,
// the lines ended by lineBreak; the first part begins with what head(out)
// writes.
template <class Head, class Write>
std::vector<QByteArray> ExportEntriesInParts(const TRegisterTable &table, const std::vector<int> &rows,
                                             const TExportProgress &progress, const char *lineBreak, Head head,
                                             Write write)
{
    return MakeExportParts(rows.size(), progress, [&](int, size_t from, size_t to, TExportPartProgress &told) {
        TExportText out(lineBreak);
        if (from == 0)
            head(out);
        for (size_t i = from; i < to; ++i) {
            write(out, ReadExportEntry(table, rows[i]));
            told.RowDone();
        }
        return out.Take();
    });
}
