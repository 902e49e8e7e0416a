// SPDX-License-Identifier: GPL-3.0-or-later
#include "filter/FilterRules.h"
#include "find/FoldedText.h"
#include "find/Search.h"
#include "register/CommaText.h"

namespace {

// The number of cells the text part searches: Date, Check #, Cat, Description.
constexpr int kTextCells = colDesc + 1;
static_assert(colDate == 0 && colCheckNo == 1 && colCat == 2, "the text part's cells come first in a row");

bool StartsWithDigit(TCellText cell) { return !cell.isEmpty() && cell.at(0) >= u'0' && cell.at(0) <= u'9'; }

} // namespace

TRowMatcher::TRowMatcher(const TFilterRules &rules)
{
    for (const QString &word : rules.text.simplified().split(u' ', Qt::SkipEmptyParts)) {
        const QString upper = FindUpper(word);
        FWords.push_back({upper, NarrowNeedle(upper)});
    }
    FFrom = rules.from.trimmed();
    FTo = rules.to.trimmed();
    const QString category = FindUpper(rules.category.trimmed());
    if (!category.isEmpty())
        FCategory = {category, NarrowNeedle(category)};
    FCleared = rules.cleared;
    QString amount = rules.amount.trimmed();
    if (rules.amountOp != TAmountFilter::Any && !amount.isEmpty()) {
        amount.remove(u',');
        if (ParseAmount(amount, FAmount))
            FAmountOp = rules.amountOp;
        else
            FAmountUnreadable = true;
    }
    FNarrows = !FWords.empty() || !FFrom.isEmpty() || !FTo.isEmpty() || !FCategory.wide.isEmpty()
               || FCleared != TClearedFilter::All || FAmountOp != TAmountFilter::Any;
}

bool TRowMatcher::CategoryMatches(TCellText cat) const
{
    // Most cells do not hold the name at all; only those that do are split.
    const bool holds = cat.isLatin1()
                           ? !FCategory.narrow.isEmpty() && FindFolded(cat.latin1(), FCategory.narrow, 0) >= 0
                           : FindFolded(cat.utf16(), FCategory.wide, 0) >= 0;
    if (!holds)
        return false;
    const TWideText wide(cat);
    const QStringView text = wide;
    bool found = false;
    auto test = [&](QStringView item) {
        const qsizetype eq = item.indexOf(u'=');
        const QStringView name = (eq >= 0 ? item.left(eq) : item).trimmed();
        if (!found && name.size() == FCategory.wide.size() && FindFolded(name, FCategory.wide, 0) == 0)
            found = true;
    };
    if (text.contains(u';'))
        ForEachDelimitedField(text, QLatin1Char(';'), test);
    else
        test(text);
    return found;
}

bool TRowMatcher::Matches(const TRegisterTable &table, int row) const
{
    if (FCleared != TClearedFilter::All) {
        const bool reconciled = table.CellView(colRecon, row) == u"*";
        if (reconciled != (FCleared == TClearedFilter::Reconciled))
            return false;
    }
    if (!FFrom.isEmpty() || !FTo.isEmpty()) {
        const TCellText date = table.CellView(colDate, row);
        if (!StartsWithDigit(date))
            return false;
        if (!FFrom.isEmpty() && date.compare(FFrom) < 0)
            return false;
        // "2025-03-31" and the longer "2025-03-31 x" both lie before "2025-04-01"
        // and within "2025-03-31": only the bound's characters are compared.
        if (!FTo.isEmpty() && date.left(FTo.size()).compare(FTo) > 0)
            return false;
    }
    if (FAmountOp != TAmountFilter::Any) {
        const TCellText payment = table.CellView(colPayment, row);
        const TAmount amount = ReadAmountText(IsPaymentText(payment) ? payment : table.CellView(colDeposit, row));
        if ((FAmountOp == TAmountFilter::AtLeast && amount < FAmount)
            || (FAmountOp == TAmountFilter::AtMost && amount > FAmount)
            || (FAmountOp == TAmountFilter::Exactly && amount != FAmount))
            return false;
    }
    if (!FCategory.wide.isEmpty() && !CategoryMatches(table.CellView(colCat, row)))
        return false;
    for (const TNeedle &w : FWords)
        if (!CellsHold(table, row, w.wide, w.narrow, kTextCells))
            return false;
    return true;
}
