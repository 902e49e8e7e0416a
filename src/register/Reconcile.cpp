// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/Reconcile.h"
#include "register/RegisterTable.h"

// Adds up the marked rows in one pass from row 1, leaving the table unchanged; with none marked
// the result is zero.
TAmount ClearedBalance(const TRegisterTable &table)
{
    TAmount total = 0;
    const int rows = table.RowCount();
    for (int r = 1; r < rows; ++r) {
        if (table.CellView(colRecon, r) != u"*")
            continue;
        const TCellText payment = table.CellView(colPayment, r);
        // A row counts once: if its payment cell passes this test, its deposit cell is not read,
        // even when filled.
        if (IsPaymentText(payment))
            total = SubAmounts(total, ReadAmountText(payment));
        else
            total = AddAmounts(total, ReadAmountText(table.CellView(colDeposit, r)));
    }
    return total;
}
