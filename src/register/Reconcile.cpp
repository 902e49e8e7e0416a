// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/Reconcile.h"
#include "register/RegisterTable.h"
#include "support/Threads.h"

#include <vector>

namespace {

// The cleared balance of rows [from, to), and the sum of the sizes of its
// amounts (how near a sum of them could come to the amounts' bounds).
struct TClearedPart {
    TAmount total = 0;
    TAmount magnitude = 0;
};

TClearedPart ClearedOf(const TRegisterTable &table, int from, int to)
{
    TClearedPart part;
    for (int r = from; r < to; ++r) {
        if (table.CellView(colRecon, r) != u"*")
            continue;
        const TCellText payment = table.CellView(colPayment, r);
        const bool isPayment = IsPaymentText(payment);
        const TAmount amount = ReadAmountText(isPayment ? payment : table.CellView(colDeposit, r));
        part.total = isPayment ? SubAmounts(part.total, amount) : AddAmounts(part.total, amount);
        part.magnitude = AddAmounts(part.magnitude, amount < 0 ? NegateAmount(amount) : amount);
    }
    return part;
}

// Rows per part, at least: below it one thread does it all.
constexpr int kClearedPartRows = 65536;

} // namespace

TAmount ClearedBalance(const TRegisterTable &table)
{
    const int rows = table.RowCount();
    const int parts = RangeParts(rows - 1, kClearedPartRows);
    if (parts <= 1)
        return ClearedOf(table, 1, rows).total;
    std::vector<TClearedPart> done(static_cast<size_t>(parts));
    RunParts(1, rows, parts, [&](int part, int from, int to) { done[size_t(part)] = ClearedOf(table, from, to); });
    TAmount total = 0, magnitude = 0;
    for (const TClearedPart &p : done) {
        total = AddAmounts(total, p.total);
        magnitude = AddAmounts(magnitude, p.magnitude);
    }
    // Amounts this large saturate by the order they are added in: the one
    // order of the rows decides.
    if (magnitude >= kAmountMax / 2)
        return ClearedOf(table, 1, rows).total;
    return total;
}
