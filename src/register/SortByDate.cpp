// SPDX-License-Identifier: GPL-3.0-or-later
// Sort by Date: the register is saved, its entries are put in date order and
// written, the file is loaded again and the balances are recalculated. When
// the file written holds exactly the rows it was written from (every empty
// cell read back as a space), the sorted table stands for the reloaded file
// and no second reading is needed; otherwise the file's lines are sorted.
#include "register/SortByDate.h"
#include "register/CommaText.h"
#include "register/RegisterDoc.h"
#include "support/TextFile.h"

#include <algorithm>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The sort key of a register line is its first 10 characters, the date
// field as written (the whole line when shorter). Keys compare character
// code by character code, a prefix first; no locale takes part. A key is
// packed into three integers, the characters from the most significant end
// and a short key padded with 0: lines hold no NUL, so padding sorts a
// prefix first, and comparing the integers compares the characters.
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

TSortKey MakeSortKey(TCellText line, quint32 index)
{
    char16_t c[10] = {};
    const qsizetype n = std::min<qsizetype>(line.size(), 10);
    for (qsizetype i = 0; i < n; ++i)
        c[i] = line.at(i);
    TSortKey k;
    for (int i = 0; i < 4; ++i)
        k.head = (k.head << 16) | c[i];
    for (int i = 4; i < 8; ++i)
        k.mid = (k.mid << 16) | c[i];
    k.tail = (quint32(c[8]) << 16) | c[9];
    k.line = index;
    return k;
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
bool CellRoundTrips(TCellText text, bool pairs = true)
{
    if (text.isLatin1()) {
        for (const char c : text.latin1())
            if (c == 0 || c == '\r' || c == '\n')
                return false;
        return true;
    }
    const QStringView cell = text.utf16();
    const char16_t *s = cell.utf16();
    const qsizetype n = cell.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(13)), zero);
        const __m128i sur = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xF800))),
                                            _mm_set1_epi16(short(0xD800)));
        if (_mm_movemask_epi8(_mm_or_si128(low, sur)))
            break;
    }
#endif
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

bool TableRoundTrips(const TRegisterTable &table)
{
    // Whole rows first, which is quicker; a row with a surrogate is checked
    // cell by cell (a pair cut between two cells is no pair).
    for (int r = 1; r < table.RowCount(); ++r) {
        if (CellRoundTrips(table.RowText(r), false))
            continue;
        for (int c = 0; c < kRegisterCols; ++c)
            if (!CellRoundTrips(table.CellView(c, r)))
                return false;
    }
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
TSortKey RowSortKey(const TRegisterTable &table, int row, QString &scratch)
{
    const TCellText date = table.CellView(colDate, row);
    if (date.size() >= 10 && !NeedsQuotes(date))
        return MakeSortKey(date, quint32(row));
    scratch.truncate(0);
    table.AppendRowCommaText(row, scratch);
    return MakeSortKey(QStringView(scratch), quint32(row));
}

// Shows the wait cursor for as long as it lives, on every way out.
class TBusyGuard {
public:
    explicit TBusyGuard(TRegisterView *view) : FView(view)
    {
        if (FView)
            FView->BeginBusy();
    }
    ~TBusyGuard()
    {
        if (FView)
            FView->EndBusy();
    }
    TBusyGuard(const TBusyGuard &) = delete;
    TBusyGuard &operator=(const TBusyGuard &) = delete;

private:
    TRegisterView *FView;
};

} // namespace

std::vector<int> DateOrder(const TRegisterTable &table)
{
    std::vector<TSortKey> keys;
    keys.reserve(size_t(table.RowCount()));
    QString scratch;
    for (int r = 1; r < table.RowCount(); ++r)
        keys.push_back(RowSortKey(table, r, scratch));
    if (!std::is_sorted(keys.begin(), keys.end()))
        std::stable_sort(keys.begin(), keys.end());
    std::vector<int> order;
    order.reserve(keys.size());
    for (const TSortKey &k : keys)
        order.push_back(int(k.line));
    return order;
}

std::vector<int> SortTableByDate(TRegisterTable &table)
{
    std::vector<int> order = DateOrder(table);
    table.PermuteRows(order);
    return order;
}

void TRegisterDoc::SortByDate(bool forceBackup)
{
    const TBusyGuard busy(FView);
    const TUndoScope step(*this, QStringLiteral("Sort by Date"));

    const bool backupWasDone = FBackupDone;
    SaveRegister();
    // A forced backup is made unless the save just made the run's first one.
    if (forceBackup && (backupWasDone || !FBackupDone))
        RollingBackup(true);

    const QString file = FSettings.LastFile();
    if (TableRoundTrips(FTable)) {
        SortRowsAndWrite(file);
        return;
    }

    QStringList lines = ReadTextLines(file);
    const int lineCount = int(lines.size());
    std::vector<quint32> order = SortLinesByDate(lines);
    // The lines are those the save wrote, so they go back in the same encoding.
    WriteTextLines(file, lines);
    lines = QStringList();

    const std::vector<std::pair<int, int>> emptyCells = FRecord ? EmptyCells(FTable) : std::vector<std::pair<int, int>>();
    // The balances in the old order, kept by how they follow each other
    // there; undoing the sort restores them once the rows are back.
    if (FRecord)
        FRecord->NoteOldBalances(FTable);
    LoadRegister(file);
    NoteSortReload(order, emptyCells, lineCount);
    RecalcBalances();
    if (FRecord)
        FRecord->OldBalancesKept = false;
}

void TRegisterDoc::SortRowsAndWrite(const QString &file)
{
    const std::vector<int> rows = DateOrder(FTable);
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
    std::vector<int> back(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        back[size_t(rows[i] - 1)] = int(i) + 1;
    const std::vector<std::pair<int, int>> emptyCells = FRecord ? EmptyCells(FTable) : std::vector<std::pair<int, int>>();

    FTable.BeginUpdate();
    if (moved) {
        FTable.PermuteRows(rows);
        FTable.GatherText();
    }
    // The file is written by the rules that make it read back as written.
    try {
        WriteRegisterFile(file, FTable);
    } catch (...) {
        if (moved)
            FTable.PermuteRows(back);
        FTable.EndUpdate();
        throw;
    }
    // What loading the file just written gives: every empty cell a space.
    for (int r = 1; r < FTable.RowCount(); ++r)
        for (int c = 0; c < kRegisterCols; ++c)
            if (FTable.CellView(c, r).isEmpty())
                FTable.SetCellText(c, r, u" ");
    FTable.SetCurrent(FTable.RowCount() - 1, colBalance);
    FTable.EndUpdate();

    // The rest of a load of the file, on the table that stands for it. The
    // save above made the file the one this document knows, so taking the
    // lock again never asks.
    FView->ApplyColWidths();
    std::unique_ptr<TRegisterLock> lock;
    TakeLockFor(file, FKnownPath == file && FKnown.exists, lock);
    MonthlyBackup(file);
    const TFileIdentity identity = TFileIdentity::Of(file);
    FTable.NotifyReset();
    FinishLoad(file, true, false, identity, std::move(lock));
    NoteSortReload(order, emptyCells, int(rows.size()));
    RecalcBalances();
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
