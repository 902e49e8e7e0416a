#include "register/Undo.h"
#include "register/Amounts.h"
#include "register/RegisterTable.h"

#include <algorithm>

void TUndoRecord::NoteCell(int col, int row, QStringView before, QStringView after)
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

void TUndoRecord::BeginBalances(int fromRow)
{
    TStep s;
    s.kind = TKind::Balances;
    s.row = fromRow;
    FSteps.push_back(std::move(s));
}

void TUndoRecord::NoteBalance(int row, QStringView before)
{
    if (FSteps.empty() || FSteps.back().kind != TKind::Balances)
        return;
    TStep &s = FSteps.back();
    s.order.push_back(quint32(row));
    s.before += before;
    s.ends.push_back(quint32(s.before.size()));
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
            RecomputeBalances(table, s.row, nullptr);
        } else {
            quint32 from = 0;
            for (size_t i = 0; i < s.order.size(); ++i) {
                table.SetCellText(colBalance, int(s.order[i]),
                                  QStringView(s.before).mid(from, s.ends[i] - from));
                from = s.ends[i];
            }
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
    // Follows each cycle of the permutation: position j takes the row that
    // stands at order[j], and the row first at the cycle's start travels on.
    const size_t n = std::min(order.size(), size_t(table.RowCount() - 1));
    std::vector<bool> done(n, false);
    for (size_t i = 0; i < n; ++i) {
        if (done[i])
            continue;
        size_t j = i;
        for (;;) {
            done[j] = true;
            const size_t k = order[j];
            if (k == i || k >= n)
                break;
            table.SwapRows(int(j) + 1, int(k) + 1);
            j = k;
        }
    }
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
    bool noted = false;
    TAmount balance = fromRow > 1 ? ReadAmountText(table.CellView(colBalance, fromRow - 1)) : 0;
    char16_t buf[kAmountTextMax];
    table.BeginUpdate();
    const int rows = table.RowCount();
    for (int r = fromRow; r < rows; ++r) {
        if (IsPaymentText(table.CellView(colPayment, r)))
            balance = SubAmounts(balance, ReadAmountText(table.CellView(colPayment, r)));
        else
            balance = AddAmounts(balance, ReadAmountText(table.CellView(colDeposit, r)));
        const QStringView text = AmountTextInto(balance, buf);
        const QStringView old = table.CellView(colBalance, r);
        if (old == text)
            continue;
        if (record) {
            if (!noted)
                record->BeginBalances(fromRow);
            noted = true;
            record->NoteBalance(r, old);
        }
        table.SetCellText(colBalance, r, text);
    }
    table.EndUpdate();
}
