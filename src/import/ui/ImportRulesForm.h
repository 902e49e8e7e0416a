// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TImportRulesForm, the "Import Rules" dialog: the rules of a register that
// give imported transactions their categories, one a row, tried from the
// top.
#include "import/ImportRules.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

class TImportRulesForm : public QDialog {
    Q_OBJECT
public:
    TImportRulesForm(QWidget *parent, const TImportRules &rules, const QString &filePath);

    // The rules as now shown (read them after OK).
    TImportRules Rules() const;
    // Adds a row (and a rule) at the end and makes it the current row.
    void AddRule(const TImportRule &rule = TImportRule());
    // Checks every rule, then closes with OK.
    void btnOkClick();

    QTableWidget *twRules = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnOk = nullptr;

private:
    void RemoveRule();
    TImportRule RowRule(int row) const;
};
