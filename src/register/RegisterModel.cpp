// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/RegisterModel.h"
#include "support/Strings.h"
#include "register/RegisterDoc.h"

#include <algorithm>
#include <climits>

// Presents the document's table to Qt views and passes their edits on. Reads go straight to the
// table, so no cell text is kept here. An edit goes through setData to the document; setData
// signals nothing itself, as the table's observer calls do that, with table rows turned into model
// rows. The destructor takes the observer off the table, so the document must outlive the model.
TRegisterModel::TRegisterModel(TRegisterDoc &doc, QObject *parent)
    : QAbstractTableModel(parent), FDoc(doc)
{
    FDoc.Table().AddObserver(this);
}

TRegisterModel::~TRegisterModel()
{
    FDoc.Table().RemoveObserver(this);
}

int TRegisterModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return FFiltered ? int(FShown.size()) : FDoc.Table().RowCount() - 1;
}

QModelIndex TRegisterModel::IndexOf(int tableRow, int col) const
{
    if (!FFiltered)
        return index(tableRow - 1, col);
    const auto it = std::lower_bound(FShown.begin(), FShown.end(), tableRow);
    if (it == FShown.end() || *it != tableRow)
        return QModelIndex();
    return index(int(it - FShown.begin()), col);
}

void TRegisterModel::SetShownRows(std::vector<int> rows)
{
    beginResetModel();
    FFiltered = true;
    FShown = std::move(rows);
    endResetModel();
}

void TRegisterModel::ShowAllRows()
{
    beginResetModel();
    FFiltered = false;
    std::vector<int>().swap(FShown);
    endResetModel();
}

void TRegisterModel::ShowMoreRows(const std::vector<int> &rows)
{
    if (!FFiltered)
        return;
    // Each run of new rows that falls between the same two shown rows is
    // inserted at once.
    size_t i = 0;
    while (i < rows.size()) {
        const auto at = std::lower_bound(FShown.begin(), FShown.end(), rows[i]);
        if (at != FShown.end() && *at == rows[i]) {
            ++i;
            continue;
        }
        const int next = at == FShown.end() ? INT_MAX : *at;
        size_t j = i;
        while (j < rows.size() && rows[j] < next)
            ++j;
        const int pos = int(at - FShown.begin());
        beginInsertRows(QModelIndex(), pos, pos + int(j - i) - 1);
        FShown.insert(FShown.begin() + pos, rows.begin() + qsizetype(i), rows.begin() + qsizetype(j));
        endInsertRows();
        i = j;
    }
}

int TRegisterModel::ShownRowNear(int tableRow) const
{
    if (!FFiltered)
        return tableRow;
    if (FShown.empty())
        return -1;
    const auto it = std::lower_bound(FShown.begin(), FShown.end(), tableRow);
    return it == FShown.end() ? FShown.back() : *it;
}

int TRegisterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kRegisterCols;
}

QVariant TRegisterModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // Drawn and measured: the visible part (a cell may hold megabytes).
        return VisibleText(FDoc.Table().CellView(index.column(), TableRow(index)));
    case Qt::EditRole:
        return FDoc.Table().Cell(index.column(), TableRow(index));
    case kLengthRole:
        return qlonglong(FDoc.Table().CellView(index.column(), TableRow(index)).size());
    case Qt::AccessibleTextRole: {
        // What a screen reader says: "blank" for a blank cell ("" or " ").
        const QString text = FDoc.Table().Cell(index.column(), TableRow(index));
        return text.trimmed().isEmpty() ? QStringLiteral("blank") : text;
    }
    case Qt::TextAlignmentRole:
        if (index.column() >= colPayment)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant TRegisterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole)
            return FDoc.Table().Cell(section, 0);
        if (role == Qt::AccessibleTextRole && section == colRecon)
            return QStringLiteral("Reconciled");  // shown as "*"
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant();
    }
    if (role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}

Qt::ItemFlags TRegisterModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (FEditable && TRegisterDoc::CellEditable(index.column(), TableRow(index)))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TRegisterModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Asking flags again keeps a direct call from changing a cell that is not editable.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    FDoc.CellEdited(index.column(), TableRow(index), value.toString());
    return true;
}

void TRegisterModel::SetEditable(bool on) { FEditable = on; }

void TRegisterModel::BeginResetTable() { beginResetModel(); }
void TRegisterModel::EndResetTable()
{
    FShown.clear();
    endResetModel();
}

void TRegisterModel::BeginInsertRows(int first, int last)
{
    if (FFiltered) {
        // The rows below move down; the new ones stay hidden.
        const int count = last - first + 1;
        for (auto it = std::lower_bound(FShown.begin(), FShown.end(), first); it != FShown.end(); ++it)
            *it += count;
        return;
    }
    beginInsertRows(QModelIndex(), first - 1, last - 1);
}
void TRegisterModel::EndInsertRows()
{
    if (!FFiltered)
        endInsertRows();
}

void TRegisterModel::BeginRemoveRows(int first, int last)
{
    if (!FFiltered) {
        beginRemoveRows(QModelIndex(), first - 1, last - 1);
        return;
    }
    FRemoveFrom = int(std::lower_bound(FShown.begin(), FShown.end(), first) - FShown.begin());
    FRemoveTo = int(std::upper_bound(FShown.begin(), FShown.end(), last) - FShown.begin());
    FRemoveCount = last - first + 1;
    if (FRemoveFrom < FRemoveTo)
        beginRemoveRows(QModelIndex(), FRemoveFrom, FRemoveTo - 1);
}
void TRegisterModel::EndRemoveRows()
{
    if (!FFiltered) {
        endRemoveRows();
        return;
    }
    const bool shownGo = FRemoveFrom < FRemoveTo;
    FShown.erase(FShown.begin() + FRemoveFrom, FShown.begin() + FRemoveTo);
    for (auto it = FShown.begin() + FRemoveFrom; it != FShown.end(); ++it)
        *it -= FRemoveCount;
    FRemoveFrom = FRemoveTo = FRemoveCount = 0;
    if (shownGo)
        endRemoveRows();
}

void TRegisterModel::RowsChanged(int first, int last, int firstCol, int lastCol)
{
    if (first == 0) {
        emit headerDataChanged(Qt::Horizontal, firstCol, lastCol);
        first = 1;
    }
    if (first > last)
        return;
    if (!FFiltered) {
        emit dataChanged(index(first - 1, firstCol), index(last - 1, lastCol));
        return;
    }
    const int from = int(std::lower_bound(FShown.begin(), FShown.end(), first) - FShown.begin());
    const int to = int(std::upper_bound(FShown.begin(), FShown.end(), last) - FShown.begin());
    if (from < to)
        emit dataChanged(index(from, firstCol), index(to - 1, lastCol));
}

void TRegisterModel::CurrentCellChanged(int row, int col) { emit currentCellChanged(row, col); }
