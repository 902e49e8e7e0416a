// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/AmountBoxText.h"
#include "register/Amounts.h"

QString FormatAmountBoxText(const QString &text)
{
    TAmount value = 0;
    if (ParseAmount(text, value))
        return AmountTextPlain(value);
    return QStringLiteral("0.00");
}
