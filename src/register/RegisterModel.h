// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The register table as an item model for the grid. A thin adapter: model
// row r is table row r + 1 (table row 0 is the header, shown as the view's
// header), and every change of the table reaches the view as a narrow
// insert, remove or dataChanged signal; only a load resets the model.
#include "register/RegisterTable.h"
#include <QAbstractTableModel>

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

    static int TableRow(const QModelIndex &index) { return index.row() + 1; }
    QModelIndex IndexOf(int tableRow, int col) const { return index(tableRow - 1, col); }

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
};
