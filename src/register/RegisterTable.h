#pragma once
// The register table: 8 text columns, row 0 the header, rows 1..N the
// entries, never fewer than 2 rows. Each row keeps its eight cells in one
// string with the end offset of every cell, so a million-entry register
// costs one allocation per row and blank cells cost nothing of their own.
#include <QString>
#include <QStringList>
#include <array>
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
    // Adds empty rows at the end or drops rows from the end (at least 2 remain... as asked).
    void SetRowCount(int count);

    QString Cell(int col, int row) const;
    QStringView CellView(int col, int row) const;
    void SetCell(int col, int row, const QString &text);

    // The row's cells as comma text, and a line read into a row.
    QString RowCommaText(int row) const;
    void AppendRowCommaText(int row, QString &out) const;
    void SetRowCommaText(int row, QStringView line);
    QStringList RowCells(int row) const;
    void SetRowCells(int row, const QStringList &cells);

    void ClearRow(int row);
    void SwapRows(int a, int b);
    // Removes one row; the rows below move up.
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
    // Takes over the rows of another table (a completed load); one reset.
    void Assign(TRegisterTable &&other);
    // Prepares for appending many rows read from a file.
    void Reserve(int rows) { FRows.reserve(size_t(rows)); }
    // Appends a row read from a line (no notification; for building a fresh table).
    void AppendLineRow(QStringView line);

    // Groups many cell changes into one notification (recalculation).
    void BeginUpdate();
    void EndUpdate();

    void SetObserver(TTableObserver *observer) { FObserver = observer; }
    TTableObserver *Observer() const { return FObserver; }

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
    static void ParseLine(QStringView line, TRow &row);
    void Changed(int first, int last, int firstCol, int lastCol);

    std::vector<TRow> FRows;
    int FUpdating = 0;
    int FPendFirst = -1, FPendLast = -1, FPendFirstCol = 0, FPendLastCol = 0;
    int FRow = 1;
    int FCol = 0;
    TTableObserver *FObserver = nullptr;
};
