// SPDX-License-Identifier: GPL-3.0-or-later
#include "categories/CategoryNames.h"

#include "register/CommaText.h"
#include "register/RegisterTable.h"
#include "reports/Categories.h"
#include "reports/ChartData.h"
#include "support/Strings.h"

#include <algorithm>

std::vector<TCategoryUse> CategoriesInUse(const TRegisterTable &table)
{
    TCategoryTable names;
    std::vector<int> entries, lastRow;
    std::vector<TAllocation> parts;
    TEntryClass entry;
    for (int row = 1; row < table.RowCount(); ++row) {
        const TCellText cell = table.CellView(colCat, row);
        if (IsBlank(cell))
            continue;
        entry.category = TrimBlanks(cell).toString();
        entry.amount = BalanceChange(table, row);
        AllocateClassified(entry, TAllocMode::Summary, parts);
        for (const TAllocation &a : parts) {
            if (a.name.isEmpty())
                continue;
            const int k = names.Add(a.name, a.amount);
            if (k >= int(entries.size())) {
                entries.push_back(0);
                lastRow.push_back(0);
            }
            if (lastRow[size_t(k)] != row) {
                lastRow[size_t(k)] = row;
                ++entries[size_t(k)];
            }
        }
    }
    // Sorting moves the rows: the counts go with their names.
    std::vector<TCategoryUse> out;
    out.reserve(size_t(names.Count()));
    for (int k = 0; k < names.Count(); ++k)
        out.push_back({names.At(k).name, entries[size_t(k)], names.At(k).total});
    std::sort(out.begin(), out.end(),
              [](const TCategoryUse &a, const TCategoryUse &b) { return CompareCategoryNames(a.name, b.name) < 0; });
    return out;
}

QString CategoryNameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("A category name cannot be empty.");
    for (const QChar c : name)
        if (c.unicode() <= 32 || c == u';' || c == u'=' || c == u'"')
            return QStringLiteral("A category name cannot hold a blank, \";\", \"=\" or a double quote: "
                                  "the reports would read it as more than one name, or as a name with an amount.");
    return QString();
}

namespace {

bool Named(QStringView name, const QStringList &from)
{
    for (const QString &f : from)
        if (CompareCategoryNames(name, f) == 0)
            return true;
    return false;
}

// The name an item gives the reports: the part before its "=", or the whole item.
qsizetype NameLength(QStringView item)
{
    const qsizetype eq = item.indexOf(u'=');
    return eq > 0 ? eq : item.size();
}

QString QuotedItem(const QString &item)
{
    for (const QChar c : item)
        if (c.unicode() <= 32 || c == u';' || c == u'"')
            return QLatin1Char('"') + QString(item).replace(QStringLiteral("\""), QStringLiteral("\"\""))
                   + QLatin1Char('"');
    return item;
}

} // namespace

QString RenameInCategoryCell(QStringView cell, const QStringList &from, const QString &to, bool &changed)
{
    changed = false;
    if (!cell.contains(u'"')) {
        // Items are the runs between blanks and ";": each name is replaced
        // where it stands, every other character kept.
        QString out;
        qsizetype i = 0;
        const qsizetype n = cell.size();
        while (i < n) {
            const char16_t c = cell[i].unicode();
            if (c <= 32 || c == u';') {
                out.append(cell[i++]);
                continue;
            }
            qsizetype end = i;
            while (end < n && cell[end].unicode() > 32 && cell[end] != u';')
                ++end;
            const QStringView item = cell.mid(i, end - i);
            const qsizetype nameLength = NameLength(item);
            if (Named(item.left(nameLength), from)) {
                out.append(to);
                out.append(item.mid(nameLength));
                changed = true;
            } else {
                out.append(item);
            }
            i = end;
        }
        return changed ? out : cell.toString();
    }
    // Quoted items: read as the reports read them, written back joined by ";".
    QStringList items = ReadDelimited(TrimBlanks(cell), QLatin1Char(';'));
    for (QString &item : items) {
        const qsizetype nameLength = NameLength(item);
        if (Named(QStringView(item).left(nameLength), from)) {
            item = to + item.mid(nameLength);
            changed = true;
        }
    }
    if (!changed)
        return cell.toString();
    QStringList written;
    for (const QString &item : items)
        written << QuotedItem(item);
    return written.join(QLatin1Char(';'));
}

TCategoryRename PlanCategoryRename(const TRegisterTable &table, const QStringList &from, const QString &to)
{
    TCategoryRename plan;
    for (int row = 1; row < table.RowCount(); ++row) {
        const TCellText cell = table.CellView(colCat, row);
        if (IsBlank(cell))
            continue;
        bool changed = false;
        QString text = RenameInCategoryCell(cell.toString(), from, to, changed);
        if (changed) {
            plan.rows.push_back(row);
            plan.texts.push_back(std::move(text));
        }
    }
    return plan;
}
