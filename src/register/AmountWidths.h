// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The length of the widest text of each amount column (Payment, Deposit,
// Balance), in characters, kept up to date as the register changes. The
// grid widens an amount column from it, so that no amount has to be cut.
// Another set of columns can be followed the same way (the grid follows
// Cat and Description to widen Cat from Description's spare room).
//
// A load counts every row once; inserted and changed rows are looked at
// alone. When the widest text may have gone (a removed row, or a changed
// cell that was the widest), the column is counted again the next time its
// figure is asked for, so the figure is always exact and each change costs
// only the rows it touched.
#include "register/RegisterTable.h"
#include <array>
#include <functional>
#include <vector>

class TAmountWidths : public TTableObserver {
public:
    explicit TAmountWidths(TRegisterTable &table);
    // Follows the columns given (ascending) instead of the amount columns.
    TAmountWidths(TRegisterTable &table, std::vector<int> columns);
    ~TAmountWidths() override;
    TAmountWidths(const TAmountWidths &) = delete;
    TAmountWidths &operator=(const TAmountWidths &) = delete;

    // Characters of the longest entry text of a followed column (the
    // amount columns: colPayment, colDeposit, colBalance); 0 for any other
    // column. The header row does not count.
    int Widest(int col) const;

    // Called when the widest text of a column grew (an entry was added or
    // changed; reset false) and when the whole table was replaced (a load;
    // reset true), with the column and its new figure.
    std::function<void(int col, int widest, bool reset)> OnWidestGrew;

    static bool IsAmountCol(int col) { return col >= colPayment && col <= colBalance; }

private:
    void EndResetTable() override;
    void BeginInsertRows(int first, int last) override;
    void EndInsertRows() override;
    void BeginRemoveRows(int first, int last) override;
    void RowsChanged(int first, int last, int firstCol, int lastCol) override;
    // The cells first..last of the columns given changed (or were added).
    void Changed(int first, int last, int firstCol, int lastCol);

    struct TColumn {
        int widest = 0;
        bool stale = false;  // widest is an upper bound only: count again
    };
    void Count(int col) const;
    void Grew(int col, int widest, bool reset);
    TColumn &Column(int col) const { return FCols[size_t(col)]; }
    bool Follows(int col) const { return col >= 0 && col < kRegisterCols && FFollows[size_t(col)]; }

    TRegisterTable &FTable;
    std::vector<int> FColumns;
    std::array<bool, kRegisterCols> FFollows{};
    mutable std::array<TColumn, kRegisterCols> FCols;
    int FInsertFirst = -1, FInsertLast = -1;
};
