// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The order of Sort by Date: entries by the first ten characters of their
// line in the register file (the Date cell as written), compared character
// code by character code, a prefix first; entries of the same date keep
// their order.
#include "register/RegisterTable.h"

#include <vector>

// The entry rows of the table in date order: element i is the table row
// (1..RowCount()-1) that belongs at entry position i + 1. Computing it
// changes nothing.
std::vector<int> DateOrder(const TRegisterTable &table);
// Puts the entry rows in date order and returns the order applied (as
// DateOrder gives it).
std::vector<int> SortTableByDate(TRegisterTable &table);
