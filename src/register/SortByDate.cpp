// SPDX-License-Identifier: GPL-3.0-or-later
// Sort by Date: the register is saved, its entries are put in date order as
// a reload of the sorted file would read them, the balances are
// recalculated, and the sorted rows are written once with their balances,
// so that the file is at every moment either the save or the final file.
// When the file holds exactly the rows it was written from (every empty
// cell read back as a space), the sorted table stands for the reloaded file
// and no second reading is needed; otherwise the file's lines are sorted.
#include "register/SortByDate.h"
#include "register/CommaText.h"
#include "register/RegisterDoc.h"
#include "register/RegisterFile.h"
#include "support/AppError.h"
#include "support/LineEncoder.h"
#include "support/Simd.h"
#include "support/Threads.h"
#include "support/TextFile.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The sort key of a register line is its first 10 characters, the date
// field as written (the whole line when shorter). Keys compare character
// code by character code, a prefix first; no locale takes part. A key is
// packed into three integers, the characters from the most significant end
// and a short key padded with 0: lines hold no NUL, so padding sorts a
// prefix first, and comparing the integers compares the characters.
constexpr int kKeyChars = 10;

struct TSortKey {
    quint64 head = 0;   // characters 0 to 3
    quint64 mid = 0;    // characters 4 to 7
    quint32 tail = 0;   // characters 8 and 9
    quint32 line = 0;   // position of the line in the file

    bool operator<(const TSortKey &o) const
    {
        if (head != o.head)
            return head < o.head;
        if (mid != o.mid)
            return mid < o.mid;
        return tail < o.tail;
    }
};

TSortKey KeyOfChars(const char16_t (&c)[kKeyChars], quint32 index)
{
    TSortKey k;
    for (int i = 0; i < 4; ++i)
        k.head = (k.head << 16) | c[i];
    for (int i = 4; i < 8; ++i)
        k.mid = (k.mid << 16) | c[i];
    k.tail = (quint32(c[8]) << 16) | c[9];
    k.line = index;
    return k;
}

// The first characters of a line, padded with 0.
void KeyChars(TCellText line, char16_t (&c)[kKeyChars])
{
    const qsizetype n = std::min<qsizetype>(line.size(), kKeyChars);
    for (qsizetype i = 0; i < kKeyChars; ++i)
        c[i] = i < n ? line.at(i) : u'\0';
}

TSortKey MakeSortKey(TCellText line, quint32 index)
{
    char16_t c[kKeyChars];
    KeyChars(line, c);
    return KeyOfChars(c, index);
}

// A key of the form "dddd-dd-dd" (digits, '-' at 4 and 7) as the number
// yyyymmdd, which orders such keys as their characters do; -1 for any other
// key. No other key can equal one of this form.
template <typename Ch>
qint32 PackedDate(const Ch *s)
{
    quint32 v = 0;
    for (int i = 0; i < kKeyChars; ++i) {
        const quint32 c = quint32(s[i]);
        if (i == 4 || i == 7) {
            if (c != '-')
                return -1;
            continue;
        }
        const quint32 d = c - '0';
        if (d > 9)
            return -1;
        v = v * 10 + d;
    }
    return qint32(v);
}

// The key of a packed date again, for comparing it with any other key.
TSortKey KeyOfPackedDate(quint32 v, quint32 index)
{
    char16_t c[kKeyChars];
    for (int i = kKeyChars - 1; i >= 0; --i) {
        if (i == 4 || i == 7) {
            c[i] = u'-';
            continue;
        }
        c[i] = char16_t(u'0' + v % 10);
        v /= 10;
    }
    return KeyOfChars(c, index);
}

// Sorts (yyyymmdd << 32 | row) values by their date, keeping the order of
// values of the same date: two passes of a counting sort, 14 bits each.
void RadixSortByDate(std::vector<quint64> &v)
{
    constexpr int kBits = 14;
    constexpr size_t kBuckets = size_t(1) << kBits;
    std::vector<quint32> count(2 * kBuckets, 0);
    quint32 *const low = count.data(), *const high = count.data() + kBuckets;
    for (const quint64 x : v) {
        ++low[(x >> 32) & (kBuckets - 1)];
        ++high[(x >> (32 + kBits)) & (kBuckets - 1)];
    }
    auto starts = [](quint32 *c) {
        quint32 sum = 0;
        for (size_t i = 0; i < kBuckets; ++i)
            sum += std::exchange(c[i], sum);
    };
    starts(low);
    starts(high);
    std::vector<quint64> tmp(v.size());
    for (const quint64 x : v)
        tmp[low[(x >> 32) & (kBuckets - 1)]++] = x;
    for (const quint64 x : tmp)
        v[high[(x >> (32 + kBits)) & (kBuckets - 1)]++] = x;
}

// Puts the lines in date order. Stable: lines of the same date keep the
// order they stood in. The keys are sorted apart from the lines, so the sort
// never touches the text itself. Returns the new order (line k of the result
// was line order[k]); empty when the lines were in order already.
std::vector<quint32> SortLinesByDate(QStringList &lines)
{
    std::vector<TSortKey> keys;
    keys.reserve(size_t(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        keys.push_back(MakeSortKey(QStringView(lines.at(i)), quint32(i)));
    if (std::is_sorted(keys.begin(), keys.end()))
        return {};
    std::stable_sort(keys.begin(), keys.end());
    QStringList sorted;
    sorted.reserve(lines.size());
    std::vector<quint32> order;
    order.reserve(keys.size());
    for (const TSortKey &k : keys) {
        sorted.append(std::move(lines[k.line]));
        order.push_back(k.line);
    }
    lines = std::move(sorted);
    return order;
}

// True when a cell holds nothing that the file cannot give back as it is: a
// line break (it would split the entry), a NUL (left out when written) or
// half of a surrogate pair (written as a replacement character).
// ascii (when given) tells whether the text is all ASCII, for one-byte
// text; UTF-16 text never is.
bool CellRoundTrips(TCellText text, bool pairs = true, bool *ascii = nullptr)
{
    if (ascii)
        *ascii = false;
    if (text.isLatin1()) {
        const QLatin1StringView bytes = text.latin1();
        const auto *b = reinterpret_cast<const uchar *>(bytes.data());
        const qsizetype n = bytes.size();
        qsizetype i = 0;
        uchar high = 0;
        // Sixteen at a time while none is below 14.
        Simd::TBytes16 any = Simd::ZeroBytes16();
        for (; i + 16 <= n; i += 16) {
            const Simd::TBytes16 v = Simd::LoadBytes16(b + i);
            if (Simd::Bits(Simd::AtMost(v, 13)))
                break;
            any = any | v;
        }
        high = Simd::HighBits(any) ? 0x80 : 0;
        for (; i < n; ++i) {
            if (b[i] == 0 || b[i] == '\r' || b[i] == '\n')
                return false;
            high |= b[i];
        }
        if (ascii)
            *ascii = high < 0x80;
        return true;
    }
    const QStringView cell = text.utf16();
    const char16_t *s = cell.utf16();
    const qsizetype n = cell.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        const Simd::TChars8 v = Simd::LoadChars8(s + i);
        if (Simd::Bits(Simd::AtMost(v, 13) | Simd::MaskedEqual(v, 0xF800, 0xD800)))
            break;
    }
    for (; i < n; ++i) {
        const char16_t c = s[i];
        if (c == 0 || c == u'\r' || c == u'\n')
            return false;
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (!pairs || c >= 0xDC00 || i + 1 >= n || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
    }
    return true;
}

bool RowRoundTrips(const TRegisterTable &table, int r, bool *ascii = nullptr)
{
    // The whole row first, which is quicker; a row with a surrogate is
    // checked cell by cell (a pair cut between two cells is no pair).
    if (CellRoundTrips(table.RowText(r), false, ascii))
        return true;
    for (int c = 0; c < kRegisterCols; ++c)
        if (!CellRoundTrips(table.CellView(c, r)))
            return false;
    return true;
}

bool TableRoundTrips(const TRegisterTable &table)
{
    for (int r = 1; r < table.RowCount(); ++r)
        if (!RowRoundTrips(table, r))
            return false;
    return true;
}

// Cells that hold the empty text: the file writes them as empty fields,
// which read back as a single space.
std::vector<std::pair<int, int>> EmptyCells(const TRegisterTable &table)
{
    std::vector<std::pair<int, int>> cells;
    const int rows = table.RowCount();
    for (int r = 1; r < rows; ++r)
        for (int c = 0; c < kRegisterCols; ++c)
            if (table.CellView(c, r).isEmpty())
                cells.emplace_back(r, c);
    return cells;
}

// The key of a table row: the start of its line as the file holds it. A
// Date cell of ten or more characters that needs no quotes is that start.
void RowKeyChars(const TRegisterTable &table, int row, QString &scratch, char16_t (&c)[kKeyChars])
{
    const TCellText date = table.CellView(colDate, row);
    if (date.size() >= kKeyChars && !NeedsQuotes(date)) {
        KeyChars(date, c);
        return;
    }
    scratch.truncate(0);
    table.AppendRowCommaText(row, scratch);
    KeyChars(QStringView(scratch), c);
}

// The keys of the rows, added in row order, and the order they give. Keys
// of the usual form (a date written "yyyy-mm-dd") are kept as numbers and
// sorted by counting; any others are sorted apart and merged in.
class TDateKeys {
public:
    explicit TDateKeys(int rows) { FDates.reserve(size_t(std::max(rows, 0))); }

    void Add(const TRegisterTable &table, int row)
    {
        const TCellText date = table.CellView(colDate, row);
        qint32 packed = -1;
        // Ten such characters need no quotes: the line starts with them.
        if (date.size() == kKeyChars)
            packed = date.isLatin1() ? PackedDate(reinterpret_cast<const uchar *>(date.latin1().data()))
                                     : PackedDate(date.utf16().utf16());
        if (packed < 0) {
            char16_t c[kKeyChars];
            RowKeyChars(table, row, FScratch, c);
            packed = PackedDate(c);
            if (packed < 0) {
                FOthers.push_back(KeyOfChars(c, quint32(row)));
                return;
            }
        }
        const quint64 v = (quint64(quint32(packed)) << 32) | quint32(row);
        // Rows come in rising order, so a value of the same date is larger.
        FSorted = FSorted && v >= FLast;
        FLast = v;
        FDates.push_back(v);
    }

    // The rows in date order; rows of the same key keep their order.
    std::vector<int> Order()
    {
        if (!FSorted)
            RadixSortByDate(FDates);
        std::vector<int> order;
        order.reserve(FDates.size() + FOthers.size());
        if (FOthers.empty()) {
            for (const quint64 v : FDates)
                order.push_back(int(quint32(v)));
            return order;
        }
        if (!std::is_sorted(FOthers.begin(), FOthers.end()))
            std::stable_sort(FOthers.begin(), FOthers.end());
        // No key of the other kind equals a date, so the merge has no ties.
        size_t i = 0, j = 0;
        while (i < FDates.size() && j < FOthers.size()) {
            const quint64 v = FDates[i];
            if (FOthers[j] < KeyOfPackedDate(quint32(v >> 32), quint32(v))) {
                order.push_back(int(FOthers[j++].line));
            } else {
                order.push_back(int(quint32(v)));
                ++i;
            }
        }
        for (; i < FDates.size(); ++i)
            order.push_back(int(quint32(FDates[i])));
        for (; j < FOthers.size(); ++j)
            order.push_back(int(FOthers[j].line));
        return order;
    }

    // Takes over the keys of later rows (those added to other after all of these).
    void Append(TDateKeys &&other)
    {
        if (!other.FDates.empty())
            FSorted = FSorted && other.FSorted && (FDates.empty() || other.FDates.front() >= FLast);
        if (!other.FDates.empty())
            FLast = other.FLast;
        FDates.insert(FDates.end(), other.FDates.begin(), other.FDates.end());
        FOthers.insert(FOthers.end(), other.FOthers.begin(), other.FOthers.end());
    }

private:
    std::vector<quint64> FDates;     // yyyymmdd << 32 | row
    std::vector<TSortKey> FOthers;   // every other key, with its row
    quint64 FLast = 0;
    bool FSorted = true;
    QString FScratch;
};

// One pass over the rows for the sort on the table: false when a row does
// not read back from the file as it stands; otherwise the keys of every
// row, the empty cells (row, column) and the rows with text beyond ASCII,
// in rising rows.
struct TSurvey {
    explicit TSurvey(int rows) : keys(rows) {}
    TDateKeys keys;
    std::vector<std::pair<int, int>> emptyCells;
    std::vector<int> textRows;
    std::vector<int> splitRows;   // the category holds a ";"
};

// Rows first to last - 1 into survey; false at a row that does not read back.
bool SurveyRange(const TRegisterTable &table, int first, int last, TSurvey &survey,
                 const std::atomic<bool> &stop)
{
    for (int r = first; r < last; ++r) {
        bool ascii = false;
        if (!RowRoundTrips(table, r, &ascii) || ((r & 4095) == 0 && stop.load(std::memory_order_relaxed)))
            return false;
        if (!ascii)
            survey.textRows.push_back(r);
        for (int c = 0; c < kRegisterCols; ++c) {
            const TCellText cell = table.CellView(c, r);
            if (cell.isEmpty())
                survey.emptyCells.emplace_back(r, c);
            else if (c == colCat && cell.contains(u';'))
                survey.splitRows.push_back(r);
        }
        survey.keys.Add(table, r);
    }
    return true;
}

// meanwhile runs on the calling thread while the other threads read (it
// must not touch the table).
bool SurveyRows(const TRegisterTable &table, TSurvey &survey, const std::function<void()> &meanwhile)
{
    // A large table is read by a few threads at once, each over a range of
    // rows of its own, and the ranges' findings are joined in row order.
    // Reading the table changes nothing in it. Every range is read on a
    // thread, so that the calling thread's own work (the save's rolling
    // backup, which takes about as long) goes on meanwhile.
    constexpr int kThreadRows = 65536;
    const int rows = table.RowCount();
    const int threads = RangeParts(rows - 1, kThreadRows);
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<TSurvey>> parts;
    for (int i = 1; i < threads; ++i)
        parts.push_back(std::make_unique<TSurvey>((rows - 1 + threads - 1) / threads));
    RunPartsBeside(
        1, rows, threads,
        [&](int part, int first, int last) {
            if (!SurveyRange(table, first, last, part == 0 ? survey : *parts[size_t(part - 1)], stop))
                stop = true;
        },
        meanwhile);
    if (stop)
        return false;
    for (std::unique_ptr<TSurvey> &part : parts) {
        survey.keys.Append(std::move(part->keys));
        survey.emptyCells.insert(survey.emptyCells.end(), part->emptyCells.begin(), part->emptyCells.end());
        survey.textRows.insert(survey.textRows.end(), part->textRows.begin(), part->textRows.end());
        survey.splitRows.insert(survey.splitRows.end(), part->splitRows.begin(), part->splitRows.end());
    }
    return true;
}

} // namespace

std::vector<int> DateOrder(const TRegisterTable &table)
{
    TDateKeys keys(table.RowCount() - 1);
    for (int r = 1; r < table.RowCount(); ++r)
        keys.Add(table, r);
    return keys.Order();
}

std::vector<int> SortTableByDate(TRegisterTable &table)
{
    std::vector<int> order = DateOrder(table);
    table.PermuteRows(order);
    return order;
}

void TRegisterDoc::SortByDate(bool forceBackup)
{
    const TBusyScope busy(FView);
    const TLongWork work(FView, QStringLiteral("Sort by Date"));
    const TUndoScope step(*this, QStringLiteral("Sort by Date"));

    const QString file = FSettings.LastFile();
    bool roundTrips = false;
    // The usual case: the sort is the command's first change and no backup
    // is forced. One pass over the table (while the save's rolling backup is
    // copied) finds the order and what the writes need; then the file is
    // written three times as always: the save, the sorted rows, and the
    // save of the recalculation.
    if (!forceBackup && FRecord && FRecord->IsEmpty() && FRecord->UnaccountedResets == 0) {
        bool current = false;
        const QString target = PrepareSave(QString(), current, false);
        TSurvey survey(FTable.RowCount() - 1);
        // Beside the window; until the save below nothing of the register
        // is written, so the sort may be cancelled (the rolling backup holds
        // the file as it stands).
        std::vector<int> order;
        FView->WorkBeside(
            [&] {
                roundTrips = SurveyRows(FTable, survey, [&] {
                    if (current)
                        RollingBackup(false);
                });
                if (roundTrips && current) {
                    order = survey.keys.Order();
                    survey.keys = TDateKeys(0);   // not needed any more: freed before the sort's peak
                }
            },
            FScopes == 1);
        CompleteSave(target, current);
        if (roundTrips && current) {
            SortWriteAndRecalc(file, order, survey.emptyCells, survey.textRows, survey.splitRows);
            return;
        }
    } else {
        const bool backupWasDone = FBackupDone;
        SaveRegister();
        // A forced backup is made unless the save just made the run's first one.
        if (forceBackup && (backupWasDone || !FBackupDone))
            FView->WorkBeside([this] { RollingBackup(true); });
        FView->WorkBeside([&] { roundTrips = TableRoundTrips(FTable); });
    }

    if (roundTrips) {
        SortRowsAndWrite(file);
        return;
    }

    int lineCount = 0;
    std::vector<quint32> order;
    QByteArray sorted;
    std::vector<std::pair<int, int>> emptyCells;
    FView->WorkBeside([&] {
        QStringList lines = ReadTextLines(file);
        lineCount = int(lines.size());
        order = SortLinesByDate(lines);
        // The lines are those the save wrote, so they go back in the same
        // encoding; they are read as a load of them would read them, and
        // reach the file only with their recomputed balances.
        sorted = EncodeLines(lines);
        if (FRecord)
            emptyCells = EmptyCells(FTable);
    });
    // The balances in the old order, kept by how they follow each other
    // there; undoing the sort restores them once the rows are back.
    if (FRecord)
        FRecord->NoteOldBalances(FTable);
    ReloadSorted(file, sorted);
    NoteSortReload(order, emptyCells, lineCount);
    RecalcSortedAndSave();
    if (FRecord)
        FRecord->OldBalancesKept = false;
}

void TRegisterDoc::ReloadSorted(const QString &file, const QByteArray &bytes)
{
    FView->ApplyColWidths();
    TRegisterTable fresh;
    bool upgraded = false;
    if (!ReadRegisterBytes(file, bytes, fresh, upgraded))
        throw ECancelled();
    // The file is the one this document knows: taking the lock again never asks.
    std::unique_ptr<TRegisterLock> lock;
    TakeLockFor(file, true, lock);
    MonthlyBackup(file);
    const int lastRow = fresh.RowCount() - 1;
    FTable.Assign(std::move(fresh));
    FTable.SetCurrent(lastRow, colBalance);
    const TFileIdentity identity = FKnown;
    FinishLoad(file, true, upgraded, identity, std::move(lock));
}

void TRegisterDoc::RecalcSortedAndSave()
{
    try {
        RecalcBalances();
    } catch (...) {
        // The table holds the sorted register, which the file lacks.
        FDirty = true;
        throw;
    }
}

void TRegisterDoc::SortRowsAndWrite(const QString &file)
{
    std::vector<int> rows;
    std::vector<std::pair<int, int>> emptyCells;
    FView->WorkBeside([&] {
        rows = DateOrder(FTable);
        if (FRecord)
            emptyCells = EmptyCells(FTable);
    });
    // The rows are put in order first (their text gathered in the new order,
    // so that what follows reads memory in order) and put back when the file
    // cannot be written.
    std::vector<quint32> order;   // entry k of the new order was entry order[k]
    bool moved = false;
    for (size_t i = 0; i < rows.size() && !moved; ++i)
        moved = rows[i] != int(i) + 1;
    if (moved) {
        order.reserve(rows.size());
        for (const int r : rows)
            order.push_back(quint32(r - 1));
    }

    TTableUpdate update(FTable);
    if (moved) {
        FTable.PermuteRows(rows, true);
    }
    // The sorted rows reach the file only with their recomputed balances
    // (below), as a table that reads back as written: what loading them
    // would give is every empty cell a space.
    for (int r = 1; r < FTable.RowCount(); ++r)
        for (int c = 0; c < kRegisterCols; ++c)
            if (FTable.CellView(c, r).isEmpty())
                FTable.SetCellText(c, r, u" ");
    FTable.SetCurrent(FTable.RowCount() - 1, colBalance);
    update.End();

    // The rest of a load of the file, on the table that stands for it. The
    // save above made the file the one this document knows, so taking the
    // lock again never asks.
    FView->ApplyColWidths();
    std::unique_ptr<TRegisterLock> lock;
    TakeLockFor(file, FKnownPath == file && FKnown.exists, lock);
    MonthlyBackup(file);
    const TFileIdentity identity = FKnown;
    FTable.NotifyReset();
    FinishLoad(file, true, false, identity, std::move(lock));
    NoteSortReload(order, emptyCells, int(rows.size()));
    RecalcSortedAndSave();
}

void TRegisterDoc::SortWriteAndRecalc(const QString &file, const std::vector<int> &rows,
                                      const std::vector<std::pair<int, int>> &emptyCells,
                                      const std::vector<int> &textRows, const std::vector<int> &splitRows)
{
    std::vector<quint32> order;   // entry k of the new order was entry order[k]
    bool moved = false;
    for (size_t i = 0; i < rows.size() && !moved; ++i)
        moved = rows[i] != int(i) + 1;
    // Where the empty cells and the rows that the write looks at stand in
    // the new order, worked out with the order (so that where each entry
    // went is not kept through the rest).
    std::vector<std::pair<int, int>> emptyMoved;
    std::vector<int> textMoved, splitMoved;
    const std::vector<std::pair<int, int>> *emptyAt = &emptyCells;
    const std::vector<int> *textAt = &textRows, *splitAt = &splitRows;
    auto moveAll = [&](const std::vector<quint32> &newIndex) {
        auto to = [&](int row) { return int(newIndex[size_t(row - 1)]) + 1; };
        auto moveRows = [&](const std::vector<int> &list) {
            std::vector<int> out;
            out.reserve(list.size());
            for (const int row : list)
                out.push_back(to(row));
            std::sort(out.begin(), out.end());
            return out;
        };
        emptyMoved.reserve(emptyCells.size());
        for (const auto &[row, col] : emptyCells)
            emptyMoved.emplace_back(to(row), col);
        textMoved = moveRows(textRows);
        splitMoved = moveRows(splitRows);
        emptyAt = &emptyMoved;
        textAt = &textMoved;
        splitAt = &splitMoved;
    };

    // The record notes each change as it is made, as a reload and the
    // recalculation note them, and takes everything back when the sorted
    // rows cannot be written: the table is then as it was, and the file
    // holds the save made before. The sorted rows are written once, with
    // their recomputed balances, so that the file is always either the save
    // made before the sort or the sort's final file.
    TTableUpdate update(FTable);
    // The recalculation is worked out on other threads during the checks
    // before the save: both only read the table (its rows classified by the new
    // order, so that the save changes nothing in them), and the empty cells
    // count as the spaces the reload gives them.
    std::future<TUndoRecord::TBalancePlan> plan;
    // The rows gathered in the new order, and once they stand in the table
    // its old rows, freed beside the window.
    TRegisterTable::TPreparedRows gathered;
    // The recalculation's plan; once applied, what is left of it.
    std::optional<TUndoRecord::TBalancePlan> balances;
    QString errors;
    try {
        if (moved) {
            // Beside the window (which reads the rows as they stand
            // meanwhile): the order as the record keeps it, where each entry
            // went, and the text in the new order, so that what follows
            // reads memory in order; taken over here.
            FView->WorkBeside([&] {
                order.reserve(rows.size());
                for (const int r : rows)
                    order.push_back(quint32(r - 1));
                moveAll(TUndoRecord::Inverse(order));
                gathered = FTable.PrepareGather(rows);
            });
            FTable.PermuteRows(rows, gathered);
            FRecord->NotePermutation(std::move(order));
            const bool keep = !FRecord->OldBalancesKept;
            plan = RunBeside([this, keep] { return TUndoRecord::PlanBalances(FTable, 1, keep, true); });
        } else {
            FRecord->NotePermutation(std::move(order));
        }
        // The checks before the save, while the plan is worked out.
        bool current = false;
        const QString target = PrepareSave(QString(), current, false);
        // A plan that failed (for want of memory) is worked out again below.
        if (plan.valid()) {
            FView->WorkBeside([&] {
                gathered = {};
                plan.wait();
            });
            try {
                balances = plan.get();
            } catch (...) {
                // left empty: worked out again below
            }
        }
        // What loading the sorted file gives: every empty cell a space.
        for (const auto &[row, col] : *emptyAt) {
            FTable.SetCellText(col, row, u" ");
            FRecord->NoteCell(col, row, TCellText(), FTable.CellView(col, row));
        }
        // The recalculation. Only the rows whose category holds a ";" can
        // lack a remainder (the cells set since hold none).
        if (balances) {
            // The rows written afresh for the new texts (when many change
            // their length) are worked out beside the window too.
            FView->WorkBeside([&] { TUndoRecord::PrepareBalances(FTable, *balances, FRecord.get()); });
            TUndoRecord::ApplyBalances(FTable, std::move(*balances), FRecord.get());
        } else {
            TUndoRecord::RecomputeBalances(FTable, 1, FRecord.get());
        }
        // The sorted rows, in the encoding the rules give the same rows in
        // any order (only rows with text beyond ASCII take part), as the
        // recalculation left them; worked out and written beside the
        // window, with the entries that lack a remainder.
        auto needsUtf8 = [&] {
            TEncodingCheck check;
            for (const int row : *textAt) {
                for (int c = 0; c < kRegisterCols; ++c)
                    check.AddText(FTable.CellView(c, row));
                if (check.MustBeUtf8())
                    return true;
            }
            check.SetFileStart(FTable.RowCommaText(1));
            return check.NeedsUtf8();
        };
        WriteCurrent(target, FExpected, [&](const TReplaceChecks &checks) {
            FView->WorkBeside([&] {
                balances.reset();
                errors = MissingRemainders(splitAt);
                WriteRegisterFile(target, FTable, needsUtf8(), checks);
            });
        });
    } catch (...) {
        if (plan.valid())
            plan.wait();   // it reads the table, which the undo changes
        FRecord->Undo(FTable);
        auto fresh = std::make_unique<TUndoRecord>(FRecord->Name());
        fresh->RowBefore = FRecord->RowBefore;
        fresh->ColBefore = FRecord->ColBefore;
        FRecord = std::move(fresh);
        throw;
    }
    FDirty = false;
    ++FSaves;
    FTable.SetCurrent(FTable.RowCount() - 1, colBalance);
    update.End();

    // The rest of a load of the file, on the table that stands for it, as
    // SortRowsAndWrite does it; the file is the one this document knows, so
    // taking the lock again never asks.
    FView->ApplyColWidths();
    std::unique_ptr<TRegisterLock> lock;
    TakeLockFor(file, true, lock);
    MonthlyBackup(file);
    const TFileIdentity identity = FKnown;
    FTable.NotifyReset();
    // The reset is the reload, whose changes are noted above.
    if (FRecord->UnaccountedResets > 0)
        --FRecord->UnaccountedResets;
    FinishLoad(file, true, false, identity, std::move(lock));
    ReportMissingRemainders(errors);
}

void TRegisterDoc::NoteSortReload(std::vector<quint32> &order, const std::vector<std::pair<int, int>> &emptyCells,
                                  int lineCount)
{
    // The reload took the rows in the new order: one line a row, so the
    // sort's order is the change, with the empty cells read back as spaces.
    if (!FRecord || FRecord->UnaccountedResets != 1 || lineCount != FTable.RowCount() - 1)
        return;
    --FRecord->UnaccountedResets;
    std::vector<quint32> newIndex;
    if (!order.empty())
        newIndex = TUndoRecord::Inverse(order);
    FRecord->NotePermutation(std::move(order));
    for (const auto &[row, col] : emptyCells) {
        const int to = newIndex.empty() ? row : int(newIndex[size_t(row - 1)]) + 1;
        FRecord->NoteCell(col, to, TCellText(), FTable.CellView(col, to));
    }
}
