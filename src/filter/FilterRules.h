// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The register filter's rules: what the filter bar asks for, and the test of
// one entry against it, made on the table's own cells (one byte or UTF-16 a
// character, as kept), never on a text made for the row.
#include "register/Amounts.h"
#include "register/RegisterTable.h"

#include <QByteArray>
#include <QString>
#include <vector>

// Which reconciled marks the filter lets through.
enum class TClearedFilter { All, Reconciled, NotReconciled };
// How an entry's amount must compare with the filter's amount.
enum class TAmountFilter { Any, AtLeast, AtMost, Exactly };

struct TFilterRules {
    QString text;       // words; each must stand in the Date, Check #, Cat or Description cell
    QString from, to;   // "yyyy-mm-dd", either empty for no bound
    QString category;   // a category name, alone or in a multi-category list
    TClearedFilter cleared = TClearedFilter::All;
    TAmountFilter amountOp = TAmountFilter::Any;
    QString amount;     // the amount as typed (commas allowed)

    friend bool operator==(const TFilterRules &a, const TFilterRules &b)
    {
        return a.text == b.text && a.from == b.from && a.to == b.to && a.category == b.category
               && a.cleared == b.cleared && a.amountOp == b.amountOp && a.amount == b.amount;
    }
    friend bool operator!=(const TFilterRules &a, const TFilterRules &b) { return !(a == b); }
};

// The rules made ready for testing many rows (on several threads at once:
// Matches changes nothing).
class TRowMatcher {
public:
    explicit TRowMatcher(const TFilterRules &rules);

    // Whether any part of the rules narrows the register (otherwise every
    // row matches and no filter is on).
    bool Narrows() const { return FNarrows; }
    // The amount part is set but its text is not an amount (the part is
    // left out).
    bool AmountUnreadable() const { return FAmountUnreadable; }

    // Letters a to z match in either case (as Find matches them); a date
    // bound lets through only entries whose Date cell begins with a digit
    // and lies within it ("yyyy-mm-dd" text order, both bounds included); an
    // entry's amount is its payment when the Payment cell makes it one,
    // otherwise its deposit, each read as the running balance reads it.
    bool Matches(const TRegisterTable &table, int row) const;

private:
    struct TNeedle {
        QString wide;        // upper case
        QByteArray narrow;   // the same in one-byte characters, empty when it cannot be
    };
    bool CategoryMatches(TCellText cat) const;

    std::vector<TNeedle> FWords;
    QString FFrom, FTo;
    TNeedle FCategory;
    TClearedFilter FCleared = TClearedFilter::All;
    TAmountFilter FAmountOp = TAmountFilter::Any;
    TAmount FAmount = 0;
    bool FNarrows = false;
    bool FAmountUnreadable = false;
};
