// SPDX-License-Identifier: GPL-3.0-or-later
#include "budget/ui/BudgetModel.h"

#include <QFont>
#include <QLocale>
#include <cmath>

TBudgetModel::TBudgetModel(const QString &nameHeader, QObject *parent)
    : QAbstractTableModel(parent), FNameHeader(nameHeader)
{
}

void TBudgetModel::SetRows(std::vector<TBudgetModelRow> rows, const TBudgetModelRow &totals)
{
    if (rows.size() == FRows.size()) {
        FRows = std::move(rows);
        FTotals = totals;
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
        return;
    }
    beginResetModel();
    FRows = std::move(rows);
    FTotals = totals;
    endResetModel();
}

const TBudgetModelRow &TBudgetModel::RowAt(int row) const
{
    return row < int(FRows.size()) ? FRows[size_t(row)] : FTotals;
}

int TBudgetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(FRows.size()) + 1; }

int TBudgetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kColumns; }

double TBudgetModel::Share(const TBudgetModelRow &row)
{
    if (!row.budget)
        return -1;
    if (*row.budget <= 0)
        return row.spent > 0 ? 9.99 : 0;
    return std::max(0.0, double(row.spent) / double(*row.budget));
}

QString TBudgetModel::ShareText(const TBudgetModelRow &row)
{
    const double share = Share(row);
    if (share < 0)
        return QString();
    if (row.budget && *row.budget <= 0)
        return row.spent > 0 ? QStringLiteral("over") : QStringLiteral("0%");
    return QStringLiteral("%1%").arg(QLocale().toString(std::lround(share * 100)));
}

QVariant TBudgetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const TBudgetModelRow &r = RowAt(index.row());
    const bool total = index.row() == int(FRows.size());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case colName:
            return r.name;
        case colBudget:
            return r.budget ? (role == Qt::EditRole ? AmountTextPlain(*r.budget) : AmountText(*r.budget)) : QString();
        case colSpent:
            return AmountText(r.spent);
        case colLeft:
            return r.left ? AmountText(*r.left) : QString();
        case colShare:
            return ShareText(r);
        }
        return {};
    case kShareRole:
        return Share(r);
    case Qt::TextAlignmentRole:
        return index.column() == colName ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        if (total) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ToolTipRole:
        if (index.column() == colBudget && !r.budgetTip.isEmpty())
            return r.budgetTip;
        return {};
    case Qt::AccessibleTextRole:
        if (index.column() == colShare) {
            const QString share = ShareText(r);
            return share.isEmpty() ? QStringLiteral("no budget") : QStringLiteral("%1 of the budget spent").arg(share);
        }
        return data(index, Qt::DisplayRole);
    }
    return {};
}

QVariant TBudgetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case colName:
        return FNameHeader;
    case colBudget:
        return QStringLiteral("Budget");
    case colSpent:
        return QStringLiteral("Spent");
    case colLeft:
        return QStringLiteral("Left");
    case colShare:
        return QStringLiteral("Share Spent");
    }
    return {};
}

Qt::ItemFlags TBudgetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == colBudget && OnBudgetTyped && index.row() < int(FRows.size()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TBudgetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || index.column() != colBudget || !OnBudgetTyped || index.row() >= int(FRows.size()))
        return false;
    OnBudgetTyped(index.row(), value.toString());
    return true;
}
