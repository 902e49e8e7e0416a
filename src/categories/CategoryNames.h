// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The category names a register uses, read as the category summary reads
// them (every item of a multi-category cell is a name), and renaming one
// name, or several onto one, in every cell that names them.
#include "register/Amounts.h"

#include <QString>
#include <QStringList>
#include <vector>

class TRegisterTable;

struct TCategoryUse {
    QString name;        // as the latest entry naming it spells it
    int entries = 0;     // entries naming it (once each, however often)
    TAmount total = 0;   // its share of those entries: deposits less payments
};

// Every name in the Cat cells, case-insensitively one, in the reports' order
// of names. Payments without a category ("UNK") and income ("+++") are no
// names of a cell and are left out, unless a cell names them itself.
std::vector<TCategoryUse> CategoriesInUse(const TRegisterTable &table);

// Why name cannot be a category name, or an empty text when it can: it must
// not be empty and must hold no blank, ";", "=" or double quote, which would
// make it more than one name, or a name with an amount.
QString CategoryNameProblem(const QString &name);

// The cell text with every item named like one of from (case-insensitively)
// named to instead, all else kept as it was written; changed tells whether
// any item was.
QString RenameInCategoryCell(QStringView cell, const QStringList &from, const QString &to, bool &changed);

// The Cat cells a rename would change: their rows (rising) and new texts.
struct TCategoryRename {
    std::vector<int> rows;
    std::vector<QString> texts;
};
TCategoryRename PlanCategoryRename(const TRegisterTable &table, const QStringList &from, const QString &to);
