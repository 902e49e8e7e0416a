// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/AmountWidths.h"

#include <algorithm>

TAmountWidths::TAmountWidths(TRegisterTable &table) : TAmountWidths(table, {colPayment, colDeposit, colBalance}) {}

TAmountWidths::TAmountWidths(TRegisterTable &table, std::vector<int> columns)
    : FTable(table), FColumns(std::move(columns))
{
    for (int c : FColumns) {
        FFollows[size_t(c)] = true;
        Count(c);
    }
    FTable.AddObserver(this);
}

TAmountWidths::~TAmountWidths() { FTable.RemoveObserver(this); }

int TAmountWidths::Widest(int col) const
{
    if (!Follows(col))
        return 0;
    if (Column(col).stale)
        Count(col);
    return Column(col).widest;
}

// Const because Widest calls it on demand; the cache it writes is mutable. Rows start at 1 to skip
// the header.
void TAmountWidths::Count(int col) const
{
    qsizetype widest = 0;
    const int rows = FTable.RowCount();
    for (int r = 1; r < rows; ++r)
        widest = qMax(widest, FTable.CellView(col, r).size());
    TColumn &c = Column(col);
    c.widest = int(qMin<qsizetype>(widest, std::numeric_limits<int>::max()));
    c.stale = false;
}

void TAmountWidths::Grew(int col, int widest, bool reset)
{
    if (OnWidestGrew)
        OnWidestGrew(col, widest, reset);
}

void TAmountWidths::EndResetTable()
{
    for (int c : FColumns) {
        // A reset that keeps the rows (after a sort) leaves exact figures exact.
        if (!FTable.ResetKeepsRows() || Column(c).stale)
            Count(c);
        Grew(c, Column(c).widest, true);
    }
}

// Only the range is kept here; EndInsertRows measures the texts once the insertion has finished.
void TAmountWidths::BeginInsertRows(int first, int last)
{
    FInsertFirst = first;
    FInsertLast = last;
}

void TAmountWidths::EndInsertRows()
{
    const int first = FInsertFirst, last = FInsertLast;
    FInsertFirst = FInsertLast = -1;
    if (first >= 1)
        Changed(first, last, 0, kRegisterCols - 1);
}

void TAmountWidths::BeginRemoveRows(int first, int last)
{
    // The rows are still there: a removed widest text makes the figure an
    // upper bound until it is counted again.
    first = qMax(first, 1);
    last = qMin(last, FTable.RowCount() - 1);
    for (int c : FColumns) {
        TColumn &col = Column(c);
        if (col.stale)
            continue;
        for (int r = first; r <= last; ++r) {
            if (FTable.CellView(c, r).size() >= col.widest) {
                col.stale = true;
                break;
            }
        }
    }
}

void TAmountWidths::RowsChanged(int first, int last, int firstCol, int lastCol)
{
    // Rows that only moved keep the widths: a column is counted again only
    // when its cells were written (a sort that also set the balances counts
    // the Balance column alone).
    for (int c : FColumns)
        if (c >= firstCol && c <= lastCol && !FTable.ChangedOnlyByMoves(c, c))
            Changed(first, last, c, c);
}

void TAmountWidths::Changed(int first, int last, int firstCol, int lastCol)
{
    first = qMax(first, 1);
    last = qMin(last, FTable.RowCount() - 1);
    if (first > last)
        return;
    for (int c : FColumns) {
        if (c < firstCol || c > lastCol)
            continue;
        TColumn &col = Column(c);
        qsizetype changed = 0;
        for (int r = first; r <= last; ++r)
            changed = qMax(changed, FTable.CellView(c, r).size());
        const int length = int(qMin<qsizetype>(changed, std::numeric_limits<int>::max()));
        if (length > col.widest) {
            // Longer than every text before the change, so the widest now.
            col.widest = length;
            col.stale = false;
            Grew(c, length, false);
        } else if (length == col.widest) {
            col.stale = false;  // a cell holds the figure: it is exact
        } else {
            // The changed cells may have held the widest text.
            col.stale = true;
        }
    }
}
