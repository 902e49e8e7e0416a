// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/Undo.h"
#include "register/Amounts.h"
#include "register/RegisterTable.h"

#include <algorithm>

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

void TUndoRecord::NotePermutation(std::vector<quint32> order)
{
    bool identity = true;
    for (size_t k = 0; k < order.size() && identity; ++k)
        identity = order[k] == k;
    if (identity)
        return;
    TStep s;
    s.kind = TKind::Permute;
    s.order = std::move(order);
    FSteps.push_back(std::move(s));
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

void TUndoRecord::NoteBalance(int row, TCellText before, bool derived)
{
    if (FSteps.empty() || FSteps.back().kind != TKind::Balances)
        return;
    TStep &s = FSteps.back();
    if (!s.order.empty() && s.order.back() == quint32(row))
        ++s.order.back();
    else
        s.order.insert(s.order.end(), {quint32(row), quint32(row + 1)});
    if (!derived) {
        s.positions.push_back(row);
        before.appendTo(s.before);
        s.ends.push_back(quint32(s.before.size()));
    }
}

void TUndoRecord::NoteOldBalances(const TRegisterTable &table)
{
    BeginBalances(1, true);
    FSteps.back().row2 = 1;  // nothing to do on redo
    char16_t buf[kAmountTextMax];
    TAmount above = 0;
    const int rows = table.RowCount();
    for (int r = 1; r < rows; ++r) {
        const TCellText old = table.CellView(colBalance, r);
        NoteBalance(r, old, old == AmountTextInto(After(table, r, above), buf));
        above = ReadAmountText(old);
    }
    OldBalancesKept = true;
}

void TUndoRecord::RestoreBalances(TRegisterTable &table, const TStep &s)
{
    // Row by row, each old balance from the row above (already restored, or
    // not changed) and the row's amount, or as kept.
    char16_t buf[kAmountTextMax];
    size_t kept = 0;
    quint32 from = 0;
    for (size_t k = 0; k + 1 < s.order.size(); k += 2) {
        for (int r = int(s.order[k]); r < int(s.order[k + 1]); ++r) {
            if (kept < s.positions.size() && s.positions[kept] == r) {
                table.SetCellText(colBalance, r, QStringView(s.before).mid(from, s.ends[kept] - from));
                from = s.ends[kept++];
            } else {
                table.SetCellText(colBalance, r, AmountTextInto(After(table, r, BalanceAbove(table, r)), buf));
            }
        }
    }
}

void TUndoRecord::Undo(TRegisterTable &table) const
{
    table.BeginUpdate();
    for (auto it = FSteps.rbegin(); it != FSteps.rend(); ++it)
        Apply(table, *it, false);
    table.EndUpdate();
    table.SetCurrent(RowBefore, ColBefore);
}

void TUndoRecord::Redo(TRegisterTable &table) const
{
    table.BeginUpdate();
    for (const TStep &s : FSteps)
        Apply(table, s, true);
    table.EndUpdate();
    table.SetCurrent(RowAfter, ColAfter);
}

void TUndoRecord::Apply(TRegisterTable &table, const TStep &s, bool forward) const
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
        Permute(table, forward ? s.order : Inverse(s.order));
        break;
    case TKind::Balances:
        if (forward) {
            if (s.row2 == 0)
                RecomputeBalances(table, s.row, nullptr);
        } else if (s.restore) {
            RestoreBalances(table, s);
        }
        break;
    }
}

void TUndoRecord::InsertRows(TRegisterTable &table, const std::vector<int> &positions,
                             const std::vector<QStringList> &rows)
{
    if (positions.empty())
        return;
    const int oldLast = table.RowCount() - 1;
    const int newLast = oldLast + int(positions.size());
    table.SetRowCount(newLast + 1);
    // Blank rows now stand at the end. Walking down from the end, each old
    // row is exchanged into its place, so the blanks end up exactly at the
    // positions of the new rows.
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
    // The rows that stay are exchanged forward over the removed ones, which
    // gather at the end and are dropped there.
    const int rows = table.RowCount();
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

void TUndoRecord::Permute(TRegisterTable &table, const std::vector<quint32> &order)
{
    if (order.size() + 1 != size_t(table.RowCount()))
        return;
    std::vector<int> rows(order.size());
    for (size_t k = 0; k < order.size(); ++k)
        rows[k] = int(order[k]) + 1;
    table.PermuteRows(rows);
}

std::vector<quint32> TUndoRecord::Inverse(const std::vector<quint32> &order)
{
    std::vector<quint32> inv(order.size());
    for (size_t k = 0; k < order.size(); ++k)
        inv[order[k]] = quint32(k);
    return inv;
}

void TUndoRecord::RecomputeBalances(TRegisterTable &table, int fromRow, TUndoRecord *record)
{
    if (fromRow < 1)
        fromRow = 1;
    const bool keep = record && !record->OldBalancesKept;
    bool noted = false;
    TAmount balance = BalanceAbove(table, fromRow);
    // The old balance of the row above, while it is one that changed.
    TAmount oldAbove = 0;
    bool aboveChanged = false;
    char16_t buf[kAmountTextMax], derivedBuf[kAmountTextMax];
    table.BeginUpdate();
    const int rows = table.RowCount();
    for (int r = fromRow; r < rows; ++r) {
        const TRowAmount amount = RowAmount(table, r);
        balance = amount.After(balance);
        const QStringView text = AmountTextInto(balance, buf);
        const TCellText old = table.CellView(colBalance, r);
        if (old == text) {
            aboveChanged = false;
            continue;
        }
        if (record) {
            if (!noted)
                record->BeginBalances(fromRow, keep);
            noted = true;
            if (keep) {
                const TAmount above = aboveChanged ? oldAbove : BalanceAbove(table, r);
                record->NoteBalance(r, old, old == AmountTextInto(amount.After(above), derivedBuf));
                oldAbove = ReadAmountText(old);
                aboveChanged = true;
            }
        }
        table.SetCellText(colBalance, r, text);
    }
    table.EndUpdate();
}
