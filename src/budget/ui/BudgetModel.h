// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of a budget table as a model: a name (category or month), the
// budget, what was spent, what is left and the share spent; the last row
// holds the totals. In the month table the budget of a category can be
// typed in.
#include "register/Amounts.h"

#include <QAbstractTableModel>
#include <functional>
#include <optional>
#include <vector>

struct TBudgetModelRow {
    QString name;
    std::optional<TAmount> budget;
    TAmount spent = 0;
    std::optional<TAmount> left;
    QString budgetTip;   // where the budget comes from
};

class TBudgetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { colName, colBudget, colSpent, colLeft, colShare, kColumns };
    // The share spent, 0.0 for none (UserRole of the share column); -1 without a budget.
    static constexpr int kShareRole = Qt::UserRole + 1;

    TBudgetModel(const QString &nameHeader, QObject *parent);

    // rows, then the totals row.
    void SetRows(std::vector<TBudgetModelRow> rows, const TBudgetModelRow &totals);
    // Called with the row and the text typed into its budget; nullptr: not editable.
    std::function<void(int row, const QString &text)> OnBudgetTyped;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // The share spent as text ("85%"), empty without a budget.
    static QString ShareText(const TBudgetModelRow &row);
    static double Share(const TBudgetModelRow &row);

private:
    const TBudgetModelRow &RowAt(int row) const;

    QString FNameHeader;
    std::vector<TBudgetModelRow> FRows;
    TBudgetModelRow FTotals;
};
