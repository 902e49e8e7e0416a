// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/RegisterModel.h"
#include "register/RegisterDoc.h"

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
    return parent.isValid() ? 0 : FDoc.Table().RowCount() - 1;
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
    case Qt::EditRole:
        return FDoc.Table().Cell(index.column(), TableRow(index));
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
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    FDoc.CellEdited(index.column(), TableRow(index), value.toString());
    return true;
}

void TRegisterModel::SetEditable(bool on) { FEditable = on; }

void TRegisterModel::BeginResetTable() { beginResetModel(); }
void TRegisterModel::EndResetTable() { endResetModel(); }

void TRegisterModel::BeginInsertRows(int first, int last)
{
    beginInsertRows(QModelIndex(), first - 1, last - 1);
}
void TRegisterModel::EndInsertRows() { endInsertRows(); }

void TRegisterModel::BeginRemoveRows(int first, int last)
{
    beginRemoveRows(QModelIndex(), first - 1, last - 1);
}
void TRegisterModel::EndRemoveRows() { endRemoveRows(); }

void TRegisterModel::RowsChanged(int first, int last, int firstCol, int lastCol)
{
    if (first == 0) {
        emit headerDataChanged(Qt::Horizontal, firstCol, lastCol);
        first = 1;
    }
    if (first <= last)
        emit dataChanged(index(first - 1, firstCol), index(last - 1, lastCol));
}

void TRegisterModel::CurrentCellChanged(int row, int col) { emit currentCellChanged(row, col); }
