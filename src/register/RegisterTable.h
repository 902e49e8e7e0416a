// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The register table: 8 text columns, row 0 the header, rows 1..N the
// entries, never fewer than 2 rows. Each row keeps its eight cells in one
// string with the end offset of every cell, so blank cells cost nothing of
// their own. The rows of a loaded file keep their text in large shared
// blocks (no allocation per row); a row that is changed later gets a string
// of its own.
#include "support/CellText.h"
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <array>
class TLineEncoder;
#include <memory>
#include <vector>

// Column indexes.
enum TRegisterCol {
    colDate = 0, colCheckNo = 1, colCat = 2, colDesc = 3, colRecon = 4,
    colPayment = 5, colDeposit = 6, colBalance = 7
};
constexpr int kRegisterCols = 8;

// Told of every change, so that a view can follow with narrow updates.
class TTableObserver {
public:
    virtual ~TTableObserver() = default;
    virtual void BeginResetTable() {}
    virtual void EndResetTable() {}
    virtual void BeginInsertRows(int first, int last) { Q_UNUSED(first) Q_UNUSED(last) }
    virtual void EndInsertRows() {}
    virtual void BeginRemoveRows(int first, int last) { Q_UNUSED(first) Q_UNUSED(last) }
    virtual void EndRemoveRows() {}
    // Cells of rows first..last (table rows, header = 0) changed.
    virtual void RowsChanged(int first, int last, int firstCol, int lastCol)
    {
        Q_UNUSED(first) Q_UNUSED(last) Q_UNUSED(firstCol) Q_UNUSED(lastCol)
    }
    virtual void CurrentCellChanged(int row, int col) { Q_UNUSED(row) Q_UNUSED(col) }
};

class TRegisterTable {
public:
    TRegisterTable();

    int RowCount() const { return int(FRows.size()); }
    // Adds empty rows at the end or drops rows from the end; never fewer than 2.
    void SetRowCount(int count);

    QString Cell(int col, int row) const;
    // The cell's text where the table keeps it (valid until the table changes).
    TCellText CellView(int col, int row) const;
    void SetCell(int col, int row, const QString &text);
    void SetCellText(int col, int row, QStringView text);
    // Characters held by the cells of a row (for estimating file sizes).
    qsizetype RowTextSize(int row) const;
    // The eight cells of a row one after the other, with nothing between.
    TCellText RowText(int row) const;

    // The row's cells as comma text, and a line read into a row.
    QString RowCommaText(int row) const;
    void AppendRowCommaText(int row, QString &out) const;
    // Adds the row's comma text as one line of a file being written.
    void AddRowLine(int row, TLineEncoder &out) const;
    void SetRowCommaText(int row, QStringView line);
    QStringList RowCells(int row) const;
    void SetRowCells(int row, const QStringList &cells);

    void ClearRow(int row);
    void SwapRows(int a, int b);
    // Puts the entry rows in a new order: entry position i + 1 takes the row
    // order[i] (a permutation of 1..RowCount()-1). Every entry row is
    // reported changed; the current cell stays where it is.
    void PermuteRows(const std::vector<int> &order);
    // Copies the text of every row into new blocks in row order (after a
    // sort, so that walking the rows walks memory from start to end); the
    // cells stay as they are and nothing is reported.
    void GatherText();
    // Removes one entry row; the rows below move up. The header row is never
    // removed, and removing the only entry leaves the empty register.
    void RemoveRow(int row);

    // The current cell.
    int Row() const { return FRow; }
    int Col() const { return FCol; }
    void SetCurrent(int row, int col);
    void SetRow(int row) { SetCurrent(row, FCol); }
    void SetCol(int col) { SetCurrent(FRow, col); }

    int FixedRows() const { return 1; }

    // Resets to the header row and one empty entry row.
    void ResetEmpty();
    // Tells every observer that the whole table may have changed (one reset).
    void NotifyReset();
    // Takes over the rows of another table (a completed load); one reset.
    void Assign(TRegisterTable &&other);
    // Prepares for appending many rows read from a file.
    void Reserve(int rows) { FRows.reserve(size_t(rows)); }
    // Room for the text of size more characters in one block (a load sized
    // from the file), so that the rows share few large blocks.
    void ReserveText(qsizetype size);
    // Appends a row read from a line (no notification; for building a fresh table).
    void AppendLineRow(QStringView line);
    // The same for a line of Windows-1252 bytes, read without decoding it first.
    void AppendAnsiLineRow(QByteArrayView line);

    // Groups many cell changes into one notification (recalculation).
    void BeginUpdate();
    void EndUpdate();

    // Every observer is told of every change, in the order they were added
    // (the grid's model first). An observer removes itself before it goes.
    void AddObserver(TTableObserver *observer);
    void RemoveObserver(TTableObserver *observer);

    static const QStringList &HeaderTexts();

private:
    struct TRow {
        QString text;                         // the eight cells, one after the other
        std::array<quint32, kRegisterCols> end{};  // end offset of each cell in text
        QStringView cell(int col) const
        {
            const quint32 b = col == 0 ? 0 : end[size_t(col - 1)];
            return QStringView(text).mid(b, end[size_t(col)] - b);
        }
    };
    static TRow MakeRow(const QStringList &cells);
    // Reads the cells of a line into base (room for ParseRoom(line)
    // characters) and sets the row's cell ends; returns the characters used.
    static qsizetype ParseCells(QStringView line, TRow &row, char16_t *base);
    // The same for a line of Windows-1252 bytes (room for AnsiParseRoom).
    static qsizetype ParseAnsiCells(const unsigned char *s, qsizetype n, TRow &row, char16_t *base);
    // The cells never take more than the line plus one space per cell.
    static qsizetype ParseRoom(QStringView line) { return line.size() + kRegisterCols; }
    // The byte reader may write up to 16 characters past what it keeps.
    static qsizetype AnsiParseRoom(qsizetype bytes) { return bytes + kRegisterCols + 16; }
    void Changed(int first, int last, int firstCol, int lastCol);

    // Gives room for size characters in the text blocks.
    char16_t *BlockSpace(qsizetype size);
    bool BlocksOwnedAlone() const;

    // Declared before the rows, which point into them, so that they go last.
    std::vector<std::shared_ptr<char16_t[]>> FBlocks;
    char16_t *FBlockPos = nullptr;
    qsizetype FBlockLeft = 0;
    std::vector<TRow> FRows;
    QString FScratch;
    int FUpdating = 0;
    bool FCurrentPending = false;  // the current cell moved during an update
    int FPendFirst = -1, FPendLast = -1, FPendFirstCol = 0, FPendLastCol = 0;
    int FRow = 1;
    int FCol = 0;
    std::vector<TTableObserver *> FObservers;
    template <typename Fn>
    void Notify(Fn &&fn)
    {
        for (TTableObserver *o : FObservers)
            fn(o);
    }
};
