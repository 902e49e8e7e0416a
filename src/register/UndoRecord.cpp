// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/UndoRecord.h"
#include "register/Amounts.h"
#include "register/RegisterTable.h"
#include "support/Threads.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <utility>

void TUndoRecord::NoteCell(int col, int row, TCellText before, TCellText after)
{
    if (before == after)
        return;
    TStep s;
    s.kind = TKind::Cell;
    s.col = col;
    s.row = row;
    s.before = before.toString();
    s.after = after.toString();
    FSteps.push_back(std::move(s));
}

void TUndoRecord::NoteColumnCells(int col, const std::vector<int> &rows, const TRegisterTable &before,
                                  const std::vector<QString> &after)
{
    if (rows.empty())
        return;
    TStep s;
    s.kind = TKind::ColumnCells;
    s.col = col;
    s.positions = rows;
    s.order.reserve(rows.size() * 2);
    for (const int row : rows) {
        s.before.append(before.Cell(col, row));
        s.order.push_back(quint32(s.before.size()));
    }
    for (const QString &text : after) {
        s.after.append(text);
        s.order.push_back(quint32(s.after.size()));
    }
    FSteps.push_back(std::move(s));
}

void TUndoRecord::NoteSwap(int a, int b)
{
    if (a == b)
        return;
    // Exchanges with the next row, one after the other (a new entry walking
    // to its date), are one move.
    if (b == a - 1 || b == a + 1) {
        if (!FSteps.empty()) {
            TStep &last = FSteps.back();
            if (last.kind == TKind::Move && last.row2 == a && (b - a) == (last.row2 > last.row ? 1 : -1)) {
                last.row2 = b;
                return;
            }
        }
        TStep s;
        s.kind = TKind::Move;
        s.row = a;
        s.row2 = b;
        FSteps.push_back(std::move(s));
        return;
    }
    TStep s;
    s.kind = TKind::Swap;
    s.row = a;
    s.row2 = b;
    FSteps.push_back(std::move(s));
}

void TUndoRecord::NoteInsert(std::vector<int> positions, std::vector<QStringList> rows)
{
    if (positions.empty())
        return;
    TStep s;
    s.kind = TKind::Insert;
    s.positions = std::move(positions);
    s.rows = std::move(rows);
    FSteps.push_back(std::move(s));
}

void TUndoRecord::NoteRemove(std::vector<int> positions, std::vector<QStringList> rows)
{
    if (positions.empty())
        return;
    TStep s;
    s.kind = TKind::Remove;
    s.positions = std::move(positions);
    s.rows = std::move(rows);
    FSteps.push_back(std::move(s));
}

void TUndoRecord::NoteReplace(std::shared_ptr<TRegisterTable> other)
{
    TStep s;
    s.kind = TKind::Replace;
    s.table = std::move(other);
    FSteps.push_back(std::move(s));
}

void TUndoRecord::Exchange(TRegisterTable &shown, TRegisterTable &kept)
{
    // The shown table's rows go into a table that no observer follows; its
    // observers see one reset, to the kept rows.
    TRegisterTable was;
    was.Assign(TRegisterTable(shown));
    shown.Assign(std::move(kept));
    kept.Assign(std::move(was));
}

void TUndoRecord::NotePermutation(std::vector<quint32> order)
{
    bool identity = true;
    for (size_t k = 0; k < order.size() && identity; ++k)
        identity = order[k] == k;
    if (identity)
        return;
    TStep s;
    s.kind = TKind::Permute;
    s.packed.Pack(order);
    FSteps.push_back(std::move(s));
}

void TUndoRecord::TPackedOrder::Pack(const std::vector<quint32> &numbers)
{
    count = numbers.size();
    const quint32 largest = numbers.empty() ? 0 : *std::max_element(numbers.begin(), numbers.end());
    bits = 1;
    while (bits < 32 && (largest >> bits) != 0)
        ++bits;
    words.assign((count * size_t(bits) + 63) / 64 + 1, 0);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = i * size_t(bits);
        const quint64 v = numbers[i];
        const int shift = int(at & 63);
        words[at >> 6] |= v << shift;
        if (shift + bits > 64)
            words[(at >> 6) + 1] |= v >> (64 - shift);
    }
}

std::vector<quint32> TUndoRecord::TPackedOrder::Unpack(bool inverse) const
{
    std::vector<quint32> out(count);
    const quint64 mask = (quint64(1) << bits) - 1;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = i * size_t(bits);
        const int shift = int(at & 63);
        quint64 v = words[at >> 6] >> shift;
        if (shift + bits > 64)
            v |= words[(at >> 6) + 1] << (64 - shift);
        v &= mask;
        if (inverse)
            out[size_t(v)] = quint32(i);
        else
            out[i] = quint32(v);
    }
    return out;
}

void TUndoRecord::NoteSideText(const QString &kind, QString before, QString after)
{
    if (before == after)
        return;
    TStep s;
    s.kind = TKind::SideText;
    s.side = kind;
    s.before = std::move(before);
    s.after = std::move(after);
    FSteps.push_back(std::move(s));
}

std::vector<std::pair<QString, QString>> TUndoRecord::SideTexts(bool forward) const
{
    std::vector<std::pair<QString, QString>> texts;
    for (const TStep &s : FSteps) {
        if (s.kind != TKind::SideText)
            continue;
        auto it = std::find_if(texts.begin(), texts.end(), [&](const auto &t) { return t.first == s.side; });
        if (it == texts.end())
            texts.emplace_back(s.side, forward ? s.after : s.before);
        else if (forward)
            it->second = s.after;
    }
    return texts;
}

bool TUndoRecord::ChangesTable() const
{
    return std::any_of(FSteps.begin(), FSteps.end(), [](const TStep &s) { return s.kind != TKind::SideText; });
}

namespace {

// The balance after a row: the payment test, the amount read as the
// recalculation reads it.
struct TRowAmount {
    bool payment = false;
    TAmount amount = 0;
    TAmount After(TAmount before) const
    {
        return payment ? SubAmounts(before, amount) : AddAmounts(before, amount);
    }
};

TRowAmount RowAmount(TCellText payment, TCellText deposit)
{
    if (IsPaymentText(payment))
        return {true, ReadAmountText(payment)};
    return {false, ReadAmountText(deposit)};
}

TRowAmount RowAmount(const TRegisterTable &table, int row)
{
    const TCellText payment = table.CellView(colPayment, row);
    if (IsPaymentText(payment))
        return {true, ReadAmountText(payment)};
    return {false, ReadAmountText(table.CellView(colDeposit, row))};
}

TAmount After(const TRegisterTable &table, int row, TAmount before)
{
    return RowAmount(table, row).After(before);
}

TAmount BalanceAbove(const TRegisterTable &table, int row)
{
    return row > 1 ? ReadAmountText(table.CellView(colBalance, row - 1)) : 0;
}

} // namespace

void TUndoRecord::BeginBalances(int fromRow, bool restore)
{
    TStep s;
    s.kind = TKind::Balances;
    s.row = fromRow;
    s.restore = restore;
    FSteps.push_back(std::move(s));
}

void TUndoRecord::TBalanceNotes::Note(int row, TCellText text, bool derived)
{
    if (!runs.empty() && runs.back() == quint32(row))
        ++runs.back();
    else
        runs.insert(runs.end(), {quint32(row), quint32(row + 1)});
    if (!derived) {
        if (text.isAscii()) {
            const size_t at = before.size();
            before.resize(at + size_t(text.size()));
            for (qsizetype k = 0; k < text.size(); ++k)
                before[at + size_t(k)] = char(text.at(k));
        } else {
            others.emplace_back(quint32(positions.size()), text.toString());
        }
        positions.push_back(row);
        ends.push_back(quint32(before.size()));
    }
}

void TUndoRecord::AddBalances(std::vector<TBalanceNotes> &&parts)
{
    if (FSteps.empty() || FSteps.back().kind != TKind::Balances)
        return;
    for (TBalanceNotes &notes : parts) {
        if (notes.runs.empty())
            continue;
        // Room kept for changes that did not come is given back.
        if (notes.positions.capacity() > 2 * notes.positions.size() + 1024) {
            notes.positions.shrink_to_fit();
            notes.ends.shrink_to_fit();
            notes.before.shrink_to_fit();
        }
        notes.runs.shrink_to_fit();
        FSteps.back().balances.push_back(std::move(notes));
    }
}

void TUndoRecord::NoteOldBalances(const TRegisterTable &table)
{
    BeginBalances(1, true);
    FSteps.back().row2 = 1;  // nothing to do on redo
    char16_t buf[kAmountTextMax];
    TAmount above = 0;
    const int rows = table.RowCount();
    std::vector<TBalanceNotes> parts(1);
    TBalanceNotes &notes = parts.front();
    for (int r = 1; r < rows; ++r) {
        const TCellText old = table.CellView(colBalance, r);
        notes.Note(r, old, old == AmountTextInto(After(table, r, above), buf));
        above = ReadAmountText(old);
    }
    AddBalances(std::move(parts));
    OldBalancesKept = true;
}

void TUndoRecord::RestoreBalances(TRegisterTable &table, const TStep &s, const TBeside &beside)
{
    // Row by row, each old balance from the row above (already restored, or
    // not changed) and the row's amount, or as kept (one long run in parts
    // on a few threads); then written all at once, so that a million of them
    // are not a million rows of their own. Worked out beside the table's
    // thread when it can be, with the rows the texts write afresh; freed
    // there too.
    std::vector<TRegisterTable::TColumnTexts> texts;
    std::vector<std::pair<int, QString>> later;   // kept texts that are not ASCII
    TRegisterTable::TPreparedRows rows;
    auto work = [&] {
        if (!RestoredTextsInParts(table, s, texts, later)) {
            texts.assign(s.balances.size(), {});
            later.clear();
            RestoredTexts(table, s, texts, later);
        }
        if (beside)
            rows = table.PrepareColumnTexts(colBalance, texts);
    };
    if (beside)
        beside(work);
    else
        work();
    table.SetColumnTexts(colBalance, texts, rows);
    for (const auto &[row, text] : later)
        table.SetCellText(colBalance, row, text);
    if (beside)
        beside([&] {
            rows = {};
            texts = {};
        });
}

void TUndoRecord::RestoredTexts(const TRegisterTable &table, const TStep &s,
                                std::vector<TRegisterTable::TColumnTexts> &texts,
                                std::vector<std::pair<int, QString>> &later)
{
    char buf[kAmountTextMax];
    int lastRow = -1;
    TAmount last = 0;
    for (size_t part = 0; part < s.balances.size(); ++part) {
        const TBalanceNotes &n = s.balances[part];
        TRegisterTable::TColumnTexts &out = texts[part];
        out.rows.reserve(n.runs.empty() ? 0 : size_t(n.runs.back() - n.runs.front()));
        size_t kept = 0, other = 0;
        quint32 from = 0;
        for (size_t k = 0; k + 1 < n.runs.size(); k += 2) {
            for (int r = int(n.runs[k]); r < int(n.runs[k + 1]); ++r) {
                if (kept < n.positions.size() && n.positions[kept] == r) {
                    if (other < n.others.size() && n.others[other].first == kept) {
                        const QString &text = n.others[other++].second;
                        later.emplace_back(r, text);
                        last = ReadAmountText(QStringView(text));
                    } else {
                        const QLatin1StringView text(n.before.data() + from, qsizetype(n.ends[kept] - from));
                        out.Add(r, text);
                        last = ReadAmountText(TCellText(text));
                    }
                    from = n.ends[kept++];
                } else {
                    last = After(table, r, r - 1 == lastRow ? last : BalanceAbove(table, r));
                    out.Add(r, AmountBytesInto(last, buf));
                    last = RoundToCents(last);   // what its text reads as, as noted
                }
                lastRow = r;
            }
        }
    }
}

void TUndoRecord::Undo(TRegisterTable &table, const TBeside &beside) const
{
    {
        const TTableUpdate update(table);
        for (auto it = FSteps.rbegin(); it != FSteps.rend(); ++it)
            Apply(table, *it, false, beside);
    }
    table.SetCurrent(RowBefore, ColBefore);
}

void TUndoRecord::Redo(TRegisterTable &table, const TBeside &beside) const
{
    {
        const TTableUpdate update(table);
        for (const TStep &s : FSteps)
            Apply(table, s, true, beside);
    }
    table.SetCurrent(RowAfter, ColAfter);
}

void TUndoRecord::PermuteBeside(TRegisterTable &table, const TPackedOrder &order, bool inverse, const TBeside &beside)
{
    // The new order, and the list of the rows in it, worked out beside the
    // table's thread; the old list is freed there too.
    std::vector<int> rows;
    TRegisterTable::TPreparedRows moved;
    beside([&] {
        rows = TableRows(order.Unpack(inverse));
        moved = table.PrepareMove(rows);
    });
    table.PermuteRows(rows, moved);
    beside([&] {
        moved = {};
        rows = {};
    });
}

void TUndoRecord::Apply(TRegisterTable &table, const TStep &s, bool forward, const TBeside &beside) const
{
    switch (s.kind) {
    case TKind::Cell:
        table.SetCell(s.col, s.row, forward ? s.after : s.before);
        break;
    case TKind::Swap:
        table.SwapRows(s.row, s.row2);
        break;
    case TKind::Move: {
        const int from = forward ? s.row : s.row2, to = forward ? s.row2 : s.row;
        const int step = to > from ? 1 : -1;
        for (int r = from; r != to; r += step)
            table.SwapRows(r, r + step);
        break;
    }
    case TKind::Insert:
        if (forward)
            InsertRows(table, s.positions, s.rows);
        else
            RemoveRows(table, s.positions);
        break;
    case TKind::Remove:
        if (forward)
            RemoveRows(table, s.positions);
        else
            InsertRows(table, s.positions, s.rows);
        break;
    case TKind::Permute:
        if (beside && s.packed.count + 1 == size_t(table.RowCount()))
            PermuteBeside(table, s.packed, !forward, beside);
        else
            Permute(table, s.packed.Unpack(!forward));
        break;
    case TKind::ColumnCells: {
        const QString &texts = forward ? s.after : s.before;
        const size_t n = s.positions.size(), ends = forward ? n : 0;
        quint32 from = 0;
        for (size_t i = 0; i < n; ++i) {
            const quint32 end = s.order[ends + i];
            table.SetCellText(s.col, s.positions[i], QStringView(texts).mid(from, end - from));
            from = end;
        }
        break;
    }
    case TKind::Replace:
        Exchange(table, *s.table);
        break;
    case TKind::Balances:
        if (forward) {
            if (s.row2 == 0 && beside) {
                // Planned beside the table's thread, with the rows the
                // texts write afresh; freed there too.
                std::optional<TBalancePlan> plan;
                beside([&] {
                    plan = PlanBalances(table, s.row, false);
                    PrepareBalances(table, *plan);
                });
                ApplyBalances(table, std::move(*plan), nullptr);
                beside([&] { plan.reset(); });
            } else if (s.row2 == 0) {
                RecomputeBalances(table, s.row, nullptr);
            }
        } else if (s.restore) {
            RestoreBalances(table, s, beside);
        }
        break;
    case TKind::SideText:
        break;   // the document writes the file back
    }
}

namespace {

// From this many rows moved on, a batch of rows goes in or out by one
// reorder of the table, which its observers follow as a move (the completion
// data reads no row again), rather than by exchanging rows one pair at a time.
constexpr int kRowsMovedByReorder = 4096;

} // namespace

void TUndoRecord::InsertRows(TRegisterTable &table, const std::vector<int> &positions,
                             const std::vector<QStringList> &rows)
{
    if (positions.empty())
        return;
    const int oldLast = table.RowCount() - 1;
    const int newLast = oldLast + int(positions.size());
    table.SetRowCount(newLast + 1);
    // Blank rows now stand at the end. Each old row goes to its place, so
    // that the blanks end up exactly at the positions of the new rows.
    if (newLast - positions.front() >= kRowsMovedByReorder) {
        // The new rows are filled where they stand and read there by the
        // observers; the reorder that takes them to their places is then
        // followed as a move alone.
        for (size_t i = 0; i < positions.size(); ++i)
            table.SetRowCells(oldLast + 1 + int(i), i < rows.size() ? rows[i] : QStringList());
        table.NotifyPendingChanges();
        std::vector<int> order(static_cast<size_t>(newLast));
        int src = 1, blank = oldLast + 1;
        size_t next = 0;
        for (int dst = 1; dst <= newLast; ++dst) {
            if (next < positions.size() && positions[next] == dst) {
                order[size_t(dst - 1)] = blank++;
                ++next;
            } else {
                order[size_t(dst - 1)] = src++;
            }
        }
        table.PermuteRows(order);
        return;
    }
    // Walking down from the end, each old row is exchanged into its place.
    int src = oldLast;
    int next = int(positions.size()) - 1;
    for (int dst = newLast; dst >= 1 && src >= 1; --dst) {
        if (next >= 0 && positions[size_t(next)] == dst) {
            --next;
            continue;
        }
        if (src != dst)
            table.SwapRows(src, dst);
        --src;
    }
    for (size_t i = 0; i < positions.size(); ++i)
        table.SetRowCells(positions[i], i < rows.size() ? rows[i] : QStringList());
}

void TUndoRecord::RemoveRows(TRegisterTable &table, const std::vector<int> &positions)
{
    if (positions.empty())
        return;
    if (positions.size() == 1) {
        table.RemoveRow(positions.front());
        return;
    }
    // The rows that stay move forward over the removed ones, which gather
    // at the end and are dropped there.
    const int rows = table.RowCount();
    if (rows - positions.front() >= kRowsMovedByReorder) {
        std::vector<int> order;
        order.reserve(size_t(rows - 1));
        size_t next = 0;
        for (int r = 1; r < rows; ++r) {
            if (next < positions.size() && positions[next] == r)
                ++next;
            else
                order.push_back(r);
        }
        const int kept = int(order.size());
        for (const int r : positions)
            order.push_back(r);
        table.PermuteRows(order);
        table.SetRowCount(kept + 1);
        return;
    }
    int dst = positions.front();
    size_t next = 0;
    for (int src = positions.front(); src < rows; ++src) {
        if (next < positions.size() && positions[next] == src) {
            ++next;
            continue;
        }
        table.SwapRows(src, dst);
        ++dst;
    }
    table.SetRowCount(dst);
}

std::vector<int> TUndoRecord::TableRows(const std::vector<quint32> &order)
{
    std::vector<int> rows(order.size());
    for (size_t k = 0; k < order.size(); ++k)
        rows[k] = int(order[k]) + 1;
    return rows;
}

void TUndoRecord::Permute(TRegisterTable &table, const std::vector<quint32> &order)
{
    if (order.size() + 1 != size_t(table.RowCount()))
        return;
    table.PermuteRows(TableRows(order));
}

std::vector<quint32> TUndoRecord::Inverse(const std::vector<quint32> &order)
{
    std::vector<quint32> inv(order.size());
    for (size_t k = 0; k < order.size(); ++k)
        inv[order[k]] = quint32(k);
    return inv;
}

namespace {

// The new running balances of the rows from fromRow down, read in parts
// (kPartRows at least) by a few threads: the rows' amounts first, then the
// running sum, which goes in turn; kept are the amounts and the balance
// before each part, from which the part's balances follow.
struct TBalanceSums {
    // Room for the amounts, each written first by the thread that reads it
    // (not cleared beforehand by one thread).
    struct TAmounts {
        explicit TAmounts(size_t n)
            : count(n), data(static_cast<TRowAmount *>(LargeAllocate(std::max<size_t>(n, 1) * sizeof(TRowAmount))))
        {
        }
        ~TAmounts() { LargeRelease(data, std::max<size_t>(count, 1) * sizeof(TRowAmount)); }
        TAmounts(TAmounts &&o) noexcept : count(std::exchange(o.count, 0)), data(std::exchange(o.data, nullptr)) {}
        TAmounts &operator=(TAmounts &&) = delete;
        const TRowAmount &operator[](size_t i) const { return data[i]; }
        size_t count;
        TRowAmount *data;
    };
    explicit TBalanceSums(size_t count) : amounts(count) {}
    int fromRow = 1, rows = 0, parts = 1;
    TAmounts amounts;
    std::vector<TAmount> starts;
    // The rows of part p, as RunParts cuts them.
    int PartFrom(int p) const { return fromRow + int((long long)std::max(0, rows - fromRow) * p / parts); }
};

TBalanceSums SumBalances(const TRegisterTable &table, int fromRow)
{
    fromRow = std::max(1, fromRow);
    const int count = std::max(0, table.RowCount() - fromRow);
    TBalanceSums sums{size_t(count)};
    sums.fromRow = fromRow;
    sums.rows = table.RowCount();
    constexpr int kPartRows = 32768;
    sums.parts = RangeParts(count, kPartRows);
    // Each part's exact sum, and the lowest and highest the sum reaches on
    // the way: where no running balance meets a limit, the balance before
    // each part is the one before the first part and the sums before it.
    struct TPartSum {
        __int128 sum = 0, low = 0, high = 0;
    };
    std::vector<TPartSum> partSums(static_cast<size_t>(sums.parts));
    RunParts(sums.fromRow, sums.rows, sums.parts, [&](int part, int from, int to) {
        TPartSum s;
        for (int r = from; r < to; ++r) {
            const TRowAmount a = RowAmount(table, r);
            new (sums.amounts.data + (r - sums.fromRow)) TRowAmount(a);
            s.sum += a.payment ? -__int128(a.amount) : __int128(a.amount);
            s.low = std::min(s.low, s.sum);
            s.high = std::max(s.high, s.sum);
        }
        partSums[size_t(part)] = s;
    });
    const TAmount above = BalanceAbove(table, sums.fromRow);
    __int128 start = above;
    bool exact = true;
    for (const TPartSum &s : partSums) {
        exact = exact && start + s.low >= kAmountMin && start + s.high <= kAmountMax;
        sums.starts.push_back(TAmount(exact ? start : 0));
        start += s.sum;
    }
    if (!exact) {
        // A balance held at a limit: the balances go in turn, row by row.
        sums.starts.clear();
        TAmount balance = above;
        for (int p = 0; p < sums.parts; ++p) {
            sums.starts.push_back(balance);
            for (int r = sums.PartFrom(p), end = sums.PartFrom(p + 1); r < end; ++r)
                balance = sums.amounts[size_t(r - sums.fromRow)].After(balance);
        }
    }
    return sums;
}

// Room for a change in every one of rows (pages never written cost
// nothing), so that noting changes cannot fail half way.
void ReserveChanges(TRegisterTable::TColumnTexts &texts, TUndoRecord::TBalanceNotes &notes, size_t rows, bool keep)
{
    texts.rows.reserve(rows);
    texts.ends.reserve(rows);
    texts.text.reserve(rows * 12);
    if (keep) {
        notes.runs.reserve(2 * rows);
        notes.positions.reserve(rows);
        notes.ends.reserve(rows);
        notes.before.reserve(rows * 12);
    }
}

// Compares the new balance of each row of part (rows from..to-1) with its
// text (with emptyAsSpace, an empty cell counts as a space); a row whose
// text changes is noted, with keep (oldAbove: the old balance of the row
// above from), its old text too unless it follows from the old balance
// above and the row's amount, and is then handed to changed(row, new text).
template <typename Changed>
void CompareBalances(const TRegisterTable &table, const TBalanceSums &sums, int part, int from, int to, bool keep,
                     TAmount oldAbove, bool emptyAsSpace, TUndoRecord::TBalanceNotes &noted, Changed &&changed)
{
    char buf[kAmountTextMax];
    TAmount balance = sums.starts[size_t(part)];
    for (int r = from; r < to; ++r) {
        const TRowAmount &amount = sums.amounts[size_t(r - sums.fromRow)];
        balance = amount.After(balance);
        const QLatin1StringView text = AmountBytesInto(balance, buf);
        const TCellText cell = table.CellView(colBalance, r);
        const TCellText old = emptyAsSpace && cell.isEmpty() ? TCellText(QLatin1StringView(" ")) : cell;
        if (old == text) {
            // The text of the balance reads as the balance rounded to cents.
            oldAbove = RoundToCents(balance);
            continue;
        }
        if (keep) {
            // The old text follows when it is the text of the balance the
            // row's amount makes of the old one above.
            TAmount oldValue = 0;
            const bool written = ReadWrittenAmount(old, oldValue);
            if (!written)
                oldValue = ReadAmountText(old);
            noted.Note(r, old, written && oldValue == RoundToCents(amount.After(oldAbove)));
            oldAbove = oldValue;
        }
        changed(r, text);
    }
}

// Moves what a thread filled into its slot when it goes (also when a
// failure passes through): the slots lie side by side, and threads writing
// next to each other slow each other.
template <typename T>
struct THandOver {
    T &slot;
    T &local;
    ~THandOver() { slot = std::move(local); }
};

} // namespace

void TUndoRecord::RecomputeBalances(TRegisterTable &table, int fromRow, TUndoRecord *record)
{
    // The new texts are written where the old ones lie as they are worked
    // out, on the threads that compare them; only those that cannot go
    // there (a text of another length) are set afterwards.
    const bool keep = record && !record->OldBalancesKept;
    const TBalanceSums sums = SumBalances(table, fromRow);
    const int parts = sums.parts;
    // Read before any balance is written: the old balance above each part.
    std::vector<TAmount> above(static_cast<size_t>(parts), 0);
    if (keep)
        for (int p = 0; p < parts; ++p)
            above[size_t(p)] = BalanceAbove(table, sums.PartFrom(p));
    std::vector<TRegisterTable::TColumnTexts> rest(static_cast<size_t>(parts));
    std::vector<TBalanceNotes> notes(static_cast<size_t>(parts));
    for (int p = 0; p < parts; ++p) {
        rest[size_t(p)].amounts = true;
        ReserveChanges(rest[size_t(p)], notes[size_t(p)], size_t(sums.PartFrom(p + 1) - sums.PartFrom(p)), keep);
    }
    std::vector<std::pair<int, int>> spans(static_cast<size_t>(parts), {-1, -2});
    TRegisterTable::TColumnWriter writer(table, colBalance);
    auto finish = [&] {
        int first = -1, last = -2;
        for (const auto &[f, l] : spans) {
            if (f < 0)
                continue;
            first = first < 0 ? f : first;
            last = l;
        }
        if (record && first >= 0) {
            record->BeginBalances(sums.fromRow, keep);
            record->AddBalances(std::move(notes));
        }
        return std::pair(first, last);
    };
    const TTableUpdate update(table);
    try {
        RunParts(sums.fromRow, sums.rows, parts, [&](int part, int from, int to) {
            TRegisterTable::TColumnTexts out = std::move(rest[size_t(part)]);
            TBalanceNotes noted = std::move(notes[size_t(part)]);
            std::pair<int, int> span{-1, -2};
            const THandOver<TRegisterTable::TColumnTexts> outGoes{rest[size_t(part)], out};
            const THandOver<TBalanceNotes> notesGo{notes[size_t(part)], noted};
            const THandOver<std::pair<int, int>> spanGoes{spans[size_t(part)], span};
            CompareBalances(table, sums, part, from, to, keep, above[size_t(part)], false, noted,
                            [&](int r, QLatin1StringView text) {
                                if (span.first < 0)
                                    span.first = r;
                                span.second = r;
                                if (!writer.WriteAmount(r, text))
                                    out.Add(r, text);
                            });
        });
    } catch (...) {
        const auto [first, last] = finish();
        writer.Done(first, last);
        throw;
    }
    const auto [first, last] = finish();
    writer.Done(first, last);
    table.SetColumnTexts(colBalance, rest);
}

TUndoRecord::TBalancePlan TUndoRecord::PlanBalances(const TRegisterTable &table, int fromRow, bool keep,
                                                    bool emptyAsSpace)
{
    const TBalanceSums sums = SumBalances(table, fromRow);
    const int parts = sums.parts;
    std::vector<TRegisterTable::TColumnTexts> texts(static_cast<size_t>(parts));
    std::vector<TBalanceNotes> notes(static_cast<size_t>(parts));
    RunParts(sums.fromRow, sums.rows, parts, [&](int part, int from, int to) {
        TRegisterTable::TColumnTexts out;
        out.amounts = true;
        TBalanceNotes noted;
        ReserveChanges(out, noted, size_t(to - from), keep);
        // The old balance of the row above, read as the rows go by.
        CompareBalances(table, sums, part, from, to, keep, keep ? BalanceAbove(table, from) : 0, emptyAsSpace, noted,
                        [&](int r, QLatin1StringView text) { out.Add(r, text); });
        texts[size_t(part)] = std::move(out);
        notes[size_t(part)] = std::move(noted);
    });
    TBalancePlan plan;
    plan.fromRow = sums.fromRow;
    plan.keep = keep;
    plan.texts = std::move(texts);
    plan.notes = std::move(notes);
    return plan;
}

void TUndoRecord::RecordBalances(const TRegisterTable &table, TBalancePlan &plan, TUndoRecord *record)
{
    const bool changed = std::any_of(plan.texts.begin(), plan.texts.end(), [](const auto &t) { return !t.rows.empty(); });
    if (record && changed && !plan.recorded) {
        record->BeginBalances(plan.fromRow, plan.keep);
        record->AddBalances(std::move(plan.notes));
        record->NoteBalancesBeforeReorder(table);
    }
    plan.recorded = true;
}

void TUndoRecord::ApplyBalances(TRegisterTable &table, TBalancePlan &&plan, TUndoRecord *record)
{
    RecordBalances(table, plan, record);
    const TTableUpdate update(table);
    table.SetColumnTexts(colBalance, plan.texts, plan.rows);
}

void TUndoRecord::PrepareBalances(const TRegisterTable &table, TBalancePlan &plan, TUndoRecord *record)
{
    plan.rows = table.PrepareColumnTexts(colBalance, plan.texts);
    if (record)
        RecordBalances(table, plan, record);
}

void TUndoRecord::NoteBalancesBeforeReorder(const TRegisterTable &table)
{
    // The balances still stand as before their recomputation. The step
    // must restore them all, from the first row, with a reorder of every
    // entry before it and nothing but cells set between.
    if (FSteps.empty() || FSteps.back().kind != TKind::Balances || !FSteps.back().restore || FSteps.back().row != 1
        || FSteps.back().balances.empty())
        return;
    size_t permute = FSteps.size() - 1;
    while (permute > 0 && FSteps[permute - 1].kind == TKind::Cell)
        --permute;
    if (permute == 0 || FSteps[permute - 1].kind != TKind::Permute)
        return;
    --permute;
    const TPackedOrder &order = FSteps[permute].packed;
    const int rows = table.RowCount();
    if (order.count != size_t(std::max(0, rows - 1)))
        return;
    // The rows whose amount or balance a cell step changed since (numbered
    // in the new order): their old balance is kept as text, the balance
    // cell's text from before its first change.
    std::vector<std::pair<int, const QString *>> touched;
    for (size_t k = permute + 1; k + 1 < FSteps.size(); ++k) {
        const TStep &c = FSteps[k];
        if (c.col == colBalance || c.col == colPayment || c.col == colDeposit)
            touched.emplace_back(c.row, c.col == colBalance ? &c.before : nullptr);
    }
    std::stable_sort(touched.begin(), touched.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    auto touchedText = [&](int row, bool &hit) -> const QString * {
        const auto it = std::lower_bound(touched.begin(), touched.end(), row,
                                         [](const auto &t, int r) { return t.first < r; });
        hit = it != touched.end() && it->first == row;
        for (auto at = it; at != touched.end() && at->first == row; ++at)
            if (at->second)
                return at->second;
        return nullptr;
    };
    // Old row k + 1 is new row newIndex[k] + 1. As the restore works it out:
    // each part's first row kept as text, each row after it from the balance
    // the restore reaches above it and its amount, where that gives its text.
    TStep old;
    old.kind = TKind::Balances;
    old.row = 1;
    old.row2 = 1;   // nothing to do on redo
    try {
        const std::vector<quint32> newIndex = order.Unpack(true);
        const int parts = RangeParts(rows - 1, 32768);
        std::vector<TBalanceNotes> notes(static_cast<size_t>(parts));
        RunParts(1, rows, parts, [&](int part, int from, int to) {
            TBalanceNotes noted;
            char buf[kAmountTextMax];
            TAmount last = 0;
            // The rows lie anywhere in memory: the cells of a batch of them
            // are found first, so that their reads overlap.
            constexpr int kBatch = 32;
            std::array<std::array<TCellText, 3>, kBatch> cells;
            for (int at = from; at < to; at += kBatch) {
                const int n = std::min(kBatch, to - at);
                for (int i = 0; i < n; ++i) {
                    const int row = int(newIndex[size_t(at + i - 1)]) + 1;
                    cells[size_t(i)] = {table.CellView(colBalance, row), table.CellView(colPayment, row),
                                        table.CellView(colDeposit, row)};
                    const TCellText &balance = cells[size_t(i)][0];
                    __builtin_prefetch(balance.isLatin1() ? static_cast<const void *>(balance.latin1().data())
                                                          : static_cast<const void *>(balance.utf16().data()));
                }
                for (int i = 0; i < n; ++i) {
                    const int r = at + i;
                    const int row = int(newIndex[size_t(r - 1)]) + 1;
                    bool hit = false;
                    const QString *before = touched.empty() ? nullptr : touchedText(row, hit);
                    const auto &[balance, payment, deposit] = cells[size_t(i)];
                    const TCellText text = before ? TCellText(QStringView(*before)) : balance;
                    bool derived = false;
                    if (r != from && !hit) {
                        const TAmount value = RowAmount(payment, deposit).After(last);
                        derived = text == AmountBytesInto(value, buf);
                        if (derived)
                            last = RoundToCents(value);
                    }
                    noted.Note(r, text, derived);
                    if (!derived)
                        last = ReadAmountText(text);
                }
            }
            noted.runs.shrink_to_fit();
            noted.positions.shrink_to_fit();
            noted.ends.shrink_to_fit();
            noted.before.shrink_to_fit();
            notes[size_t(part)] = std::move(noted);
        });
        old.balances = std::move(notes);
        FSteps.reserve(FSteps.size() + 1);
    } catch (const std::bad_alloc &) {
        return;   // kept as noted
    }
    TStep &recomputed = FSteps.back();
    recomputed.balances.clear();
    recomputed.balances.shrink_to_fit();
    recomputed.restore = false;
    FSteps.insert(FSteps.begin() + std::ptrdiff_t(permute), std::move(old));
}

namespace {

// The kept texts of a step's balance notes, met row by row in rising rows
// from the one it starts at.
class TKeptCursor {
public:
    TKeptCursor(const std::vector<TUndoRecord::TBalanceNotes> &notes, int row) : FNotes(notes)
    {
        while (FPart < FNotes.size() && (FNotes[FPart].runs.empty() || int(FNotes[FPart].runs.back()) <= row))
            ++FPart;
        if (FPart == FNotes.size())
            return;
        const TUndoRecord::TBalanceNotes &n = FNotes[FPart];
        FKept = size_t(std::lower_bound(n.positions.begin(), n.positions.end(), row) - n.positions.begin());
        FOther = size_t(std::lower_bound(n.others.begin(), n.others.end(), quint32(FKept),
                                         [](const auto &o, quint32 k) { return o.first < k; })
                        - n.others.begin());
        FFrom = FKept > 0 ? n.ends[FKept - 1] : 0;
    }
    // Whether row (rising from call to call) has its text kept: plain ASCII
    // in ascii, any other in *other.
    bool Kept(int row, QLatin1StringView &ascii, const QString *&other)
    {
        while (FPart < FNotes.size() && (FNotes[FPart].runs.empty() || int(FNotes[FPart].runs.back()) <= row)) {
            ++FPart;
            FKept = FOther = 0;
            FFrom = 0;
        }
        if (FPart == FNotes.size())
            return false;
        const TUndoRecord::TBalanceNotes &n = FNotes[FPart];
        if (FKept >= n.positions.size() || n.positions[FKept] != row)
            return false;
        other = nullptr;
        if (FOther < n.others.size() && n.others[FOther].first == FKept)
            other = &n.others[FOther++].second;
        else
            ascii = QLatin1StringView(n.before.data() + FFrom, qsizetype(n.ends[FKept] - FFrom));
        FFrom = n.ends[FKept++];
        return true;
    }

private:
    const std::vector<TUndoRecord::TBalanceNotes> &FNotes;
    size_t FPart = 0, FKept = 0, FOther = 0;
    quint32 FFrom = 0;
};

} // namespace

bool TUndoRecord::RestoredTextsInParts(const TRegisterTable &table, const TStep &s,
                                       std::vector<TRegisterTable::TColumnTexts> &texts,
                                       std::vector<std::pair<int, QString>> &later)
{
    // One run from the first row noted to the last, long enough for threads.
    int first = -1, end = -1;
    for (const TBalanceNotes &n : s.balances) {
        for (size_t k = 0; k + 1 < n.runs.size(); k += 2) {
            if (first < 0)
                first = int(n.runs[k]);
            else if (int(n.runs[k]) != end)
                return false;
            end = int(n.runs[k + 1]);
        }
    }
    constexpr int kFewRows = 65536;
    if (first < 1 || end - first < kFewRows || end > table.RowCount())
        return false;
    // The amounts read on a few threads; the balance before each part from
    // the amounts and the kept texts in turn; then each part's texts.
    const TBalanceSums sums = SumBalances(table, first);
    std::vector<TAmount> starts(static_cast<size_t>(sums.parts), 0);
    texts.assign(static_cast<size_t>(sums.parts), {});
    std::vector<std::vector<std::pair<int, QString>>> otherParts(static_cast<size_t>(sums.parts));
    // Rows from..to - 1 from the balance last before them; with out, their
    // texts noted there (kept texts that are not ASCII in others).
    auto walk = [&](int from, int to, TAmount last, TRegisterTable::TColumnTexts *out,
                    std::vector<std::pair<int, QString>> *others) {
        char buf[kAmountTextMax];
        TKeptCursor kept(s.balances, from);
        QLatin1StringView ascii;
        const QString *other = nullptr;
        for (int r = from; r < to; ++r) {
            if (!kept.Kept(r, ascii, other)) {
                last = sums.amounts[size_t(r - sums.fromRow)].After(last);
                if (out)
                    out->Add(r, AmountBytesInto(last, buf));
                last = RoundToCents(last);
            } else if (other) {
                last = ReadAmountText(QStringView(*other));
                if (others)
                    others->emplace_back(r, *other);
            } else {
                last = ReadAmountText(TCellText(ascii));
                if (out)
                    out->Add(r, ascii);
            }
        }
        return last;
    };
    TAmount last = BalanceAbove(table, first);
    for (int p = 0; p < sums.parts; ++p) {
        starts[size_t(p)] = last;
        last = walk(sums.PartFrom(p), std::min(sums.PartFrom(p + 1), end), last, nullptr, nullptr);
    }
    RunParts(sums.fromRow, sums.rows, sums.parts, [&](int part, int from, int to) {
        to = std::min(to, end);
        TRegisterTable::TColumnTexts out;
        out.rows.reserve(size_t(std::max(0, to - from)));
        out.ends.reserve(size_t(std::max(0, to - from)));
        walk(from, to, starts[size_t(part)], &out, &otherParts[size_t(part)]);
        texts[size_t(part)] = std::move(out);
    });
    later.clear();
    for (auto &part : otherParts)
        later.insert(later.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    return true;
}
