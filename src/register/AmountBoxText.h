// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Amount box of the entry panel: its text shaped when the focus leaves it.
#include <QString>

// The Amount box's text when the focus leaves it: read as a decimal number
// with the commas kept (so digits grouped with commas do not read), shown as
// "0.00" (rounded to cents, no grouping); text that does not read shows "0.00".
QString FormatAmountBoxText(const QString &text);
