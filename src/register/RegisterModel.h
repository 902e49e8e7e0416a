// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The register table as an item model for the grid. A thin adapter: model
// row r is table row r + 1 (table row 0 is the header, shown as the view's
// header), and every change of the table reaches the view as a narrow
// insert, remove or dataChanged signal; only a load resets the model.
//
// While a filter is on, model row r is the table row ShownRows()[r] instead
// (one integer a shown row, in rising order). The table's changes are then
// followed on those rows: a removed row goes, the rows below it move up, a
// changed row that is shown reaches the view; rows added to the table stay
// hidden until ShowMoreRows shows them. A reset of the table leaves no row
// shown until SetShownRows gives them again.
#include "register/RegisterTable.h"
#include <QAbstractTableModel>
#include <vector>

class TRegisterDoc;

class TRegisterModel : public QAbstractTableModel, public TTableObserver {
    Q_OBJECT
public:
    // The length of a cell's whole text (DisplayRole gives its visible part).
    static constexpr int kLengthRole = Qt::UserRole + 1;

    explicit TRegisterModel(TRegisterDoc &doc, QObject *parent = nullptr);
    ~TRegisterModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // While reconciling no cell is editable.
    void SetEditable(bool on);
    bool Editable() const { return FEditable; }

    // The one mapping of the grid's rows to the register's: the table row
    // a model index shows, and the index that shows a table row (invalid
    // when the row is hidden).
    int TableRow(const QModelIndex &index) const
    {
        return FFiltered ? FShown[size_t(index.row())] : index.row() + 1;
    }
    QModelIndex IndexOf(int tableRow, int col) const;

    // The filter's rows (one reset each time).
    bool Filtered() const { return FFiltered; }
    const std::vector<int> &ShownRows() const { return FShown; }
    void SetShownRows(std::vector<int> rows);
    void ShowAllRows();
    // Shows these rows too (rising table rows; those shown already stay).
    void ShowMoreRows(const std::vector<int> &rows);
    // The row itself when shown; otherwise the first shown row below it, or
    // the last shown row; -1 when none is shown.
    int ShownRowNear(int tableRow) const;

signals:
    // The table's current cell moved (table row, column).
    void currentCellChanged(int row, int col);

private:
    void BeginResetTable() override;
    void EndResetTable() override;
    void BeginInsertRows(int first, int last) override;
    void EndInsertRows() override;
    void BeginRemoveRows(int first, int last) override;
    void EndRemoveRows() override;
    void RowsChanged(int first, int last, int firstCol, int lastCol) override;
    void CurrentCellChanged(int row, int col) override;

    TRegisterDoc &FDoc;
    bool FEditable = true;
    bool FFiltered = false;
    std::vector<int> FShown;
    // A removal of table rows on its way: the shown rows [FRemoveFrom,
    // FRemoveTo) go, those after move up by FRemoveCount.
    int FRemoveFrom = 0, FRemoveTo = 0, FRemoveCount = 0;
};
