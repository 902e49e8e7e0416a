#pragma once
// Money: a signed 64-bit count of ten-thousandths of the currency unit.
// Amount texts always use "." for decimals and "," for thousands, whatever
// the machine's locale, so that files read back on every machine.
#include "support/Dates.h"
#include <QString>
#include <QtGlobal>
#include <limits>

using TAmount = qint64;

constexpr TAmount kAmountUnit = 10000;          // 1.00
constexpr TAmount kUnreadableAmount = -10000;   // what unreadable text reads as
constexpr TAmount kAmountMax = std::numeric_limits<qint64>::max();
constexpr TAmount kAmountMin = std::numeric_limits<qint64>::min();

// Reads a decimal number: optional leading spaces, optional sign, digits with
// an optional "." fraction, an optional exponent, optional trailing spaces.
// Digits beyond the fourth decimal are rounded, halves to even. Returns false
// for any other text and for values that do not fit the 64-bit count.
bool ParseAmount(QStringView text, TAmount &value);
// Amount text as read from a cell or box: every comma removed, then
// ParseAmount; -1.00 when the text does not read.
TAmount ReadAmountText(QStringView text);
// "#,##0.00": rounded to cents, halves to even, sign on the rounded magnitude.
QString AmountText(TAmount value);
// "0.00": as AmountText without digit grouping.
QString AmountTextPlain(TAmount value);
// Rounds to the nearest hundredth (result still in ten-thousandths), halves to even.
TAmount RoundToCents(TAmount value);
// Exact addition and subtraction. A result beyond the range of the count is
// held at the nearest limit (about +/-922 trillion) instead of wrapping.
TAmount AddAmounts(TAmount a, TAmount b);
TAmount SubAmounts(TAmount a, TAmount b);
TAmount NegateAmount(TAmount a);
// Divides with rounding to the nearest ten-thousandth, halves to even.
TAmount DivideAmount(TAmount total, qint64 divisor);

// Date text "yyyy-mm-dd" of a date-time value; the time of day is ignored.
QString DateText(TDateTime date);

// The payment test: a Payment cell of at least 4 characters makes a payment.
inline bool IsPaymentText(QStringView paymentCell) { return paymentCell.size() >= 4; }
