// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Check numbers as the entry panel steps them: decimal digits of any
// length, leading zeros kept ("0099" and one more gives "0100").
#include <QString>

class TRegisterTable;

// Only the digits 0 to 9, at least one.
bool IsPlainNumber(QStringView text);
// The number one more (delta 1) or one less (delta -1), as wide as before
// or wider; empty when there is none (less than zero, or not a plain number).
QString StepCheckNumber(QStringView number, int delta);
// The highest plain check number of the register's entries (as written,
// blanks trimmed); empty when no entry has one.
QString HighestCheckNumber(const TRegisterTable &table);
// The text for the check-number box after "+" (delta 1) or "-" (delta -1):
// the box's number stepped, or for an empty box the number after the
// register's highest ("-": the highest itself). Empty when there is none.
QString NextCheckNumber(QStringView box, int delta, const TRegisterTable &table);
