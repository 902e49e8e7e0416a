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

TSortKey MakeSortKey(QStringView line, quint32 index)
{
    char16_t c[10] = {};
    const qsizetype n = std::min<qsizetype>(line.size(), 10);
    for (qsizetype i = 0; i < n; ++i)
        c[i] = line.at(i).unicode();
    TSortKey k;
    for (int i = 0; i < 4; ++i)
        k.head = (k.head << 16) | c[i];
    for (int i = 4; i < 8; ++i)
        k.mid = (k.mid << 16) | c[i];
    k.tail = (quint32(c[8]) << 16) | c[9];
    k.line = index;
    return k;
}

// Puts the lines in date order and returns the order (line i + 1 of the
// result was line order[i] + 1). Stable: lines of the same date keep the
// order they stood in. The keys are sorted apart from the lines, so the sort
// never touches the text itself.
std::vector<int> SortLinesByDate(QStringList &lines)
{
    std::vector<TSortKey> keys;
    keys.reserve(size_t(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        keys.push_back(MakeSortKey(lines.at(i), quint32(i)));
    const bool sorted = std::is_sorted(keys.begin(), keys.end());
    if (!sorted)
        std::stable_sort(keys.begin(), keys.end());
    std::vector<int> order;
    order.reserve(keys.size());
    for (const TSortKey &k : keys)
        order.push_back(int(k.line));
    if (!sorted) {
        QStringList result;
        result.reserve(lines.size());
        for (const TSortKey &k : keys)
            result.append(std::move(lines[k.line]));
        lines = std::move(result);
    }
    return order;
}

// True when a cell holds nothing that the file cannot give back as it is: a
// line break (it would split the entry), a NUL (left out when written) or
// half of a surrogate pair (written as a replacement character).
bool CellRoundTrips(QStringView cell, bool pairs = true)
{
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

// The key of a table row: the start of its line as the file holds it. A
// Date cell of ten or more characters that needs no quotes is that start.
TSortKey RowSortKey(const TRegisterTable &table, int row, QString &scratch)
{
    const QStringView date = table.CellView(colDate, row);
    if (date.size() >= 10 && !NeedsQuotes(date))
        return MakeSortKey(date, quint32(row));
    scratch.truncate(0);
    table.AppendRowCommaText(row, scratch);
    return MakeSortKey(scratch, quint32(row));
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

std::vector<int> TRegisterDoc::SortByDate(bool forceBackup)
{
    const TBusyGuard busy(FView);

    const bool backupWasDone = FBackupDone;
    SaveRegister();
    // A forced backup is made unless the save just made the run's first one.
    if (forceBackup && (backupWasDone || !FBackupDone))
        RollingBackup(true);

    const QString file = FSettings.LastFile();
    if (TableRoundTrips(FTable)) {
        std::vector<int> order = DateOrder(FTable);
        // The rows are put in order first (their text gathered in the new
        // order, so that what follows reads memory in order) and put back
        // when the file cannot be written or would read back otherwise.
        std::vector<int> back(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            back[size_t(order[i] - 1)] = int(i) + 1;
        FTable.BeginUpdate();
        FTable.PermuteRows(order);
        FTable.GatherText();
        bool utf8 = false;
        QByteArray bytes = EncodeRegister(FTable, {}, &utf8);
        // The reading rules must find the encoding the file was written in.
        bool reuse = EncodingOf(bytes) == (utf8 ? TTextEncoding::Utf8 : TTextEncoding::Ansi);
        if (reuse) {
            try {
                SaveFileSafely(file, bytes);
            } catch (...) {
                FTable.PermuteRows(back);
                FTable.EndUpdate();
                throw;
            }
        } else {
            FTable.PermuteRows(back);
        }
        bytes = QByteArray();
        if (reuse) {
            // What loading the file just written gives: every empty cell a space.
            for (int r = 1; r < FTable.RowCount(); ++r)
                for (int c = 0; c < kRegisterCols; ++c)
                    if (FTable.CellView(c, r).isEmpty())
                        FTable.SetCellText(c, r, u" ");
            FTable.SetCurrent(FTable.RowCount() - 1, colBalance);
        }
        FTable.EndUpdate();
        if (reuse) {
            FView->ApplyColWidths();
            MonthlyBackup(file);
            FTable.NotifyReset();
            FinishLoad(file, true, false);
            RecalcBalances();
            return order;
        }
    }

    const int entries = FTable.RowCount() - 1;
    QStringList lines = ReadTextLines(file);
    std::vector<int> order = SortLinesByDate(lines);
    // The lines are those the save wrote, so they go back in the same encoding.
    WriteTextLines(file, lines);
    lines = QStringList();
    LoadRegister(file);
    RecalcBalances();
    // Lines and rows match one for one unless a cell held a line break.
    if (int(order.size()) != entries)
        return {};
    for (int &r : order)
        ++r;
    return order;
}
