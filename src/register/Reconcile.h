// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reconciling against a bank statement: what the entries marked reconciled
// add up to.
#include "register/Amounts.h"

class TRegisterTable;

// Deposits minus payments of the entries whose mark is "*", each read as
// the running balance reads it (the payment test, unreadable text -1.00),
// so that with every entry marked it equals the last running balance.
TAmount ClearedBalance(const TRegisterTable &table);
