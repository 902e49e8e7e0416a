// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Money: a signed 64-bit count of ten-thousandths of the currency unit.
// Amount texts always use "." for decimals and "," for thousands, whatever
// the machine's locale, so that files read back on every machine.
//
// Limits: the count holds about +/-922,337,203,685,477.5807. Text whose value
// lies beyond the count does not read (it counts as unreadable, -1.00).
// Sums and differences never wrap: a result beyond the count is held at the
// nearest limit (kAmountMax or kAmountMin), and stays there only as long as
// further additions do not bring it back into range.
#include "support/CellText.h"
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
// an optional "." fraction, an optional exponent ("e" or "E", optional sign,
// digits), optional trailing spaces. Digits beyond the fourth decimal are
// rounded to the nearest ten-thousandth, an exact half going to the even
// count (0.00005 reads as 0.0000, 0.00015 as 0.0002). Returns false for any
// other text and for values that do not fit the 64-bit count.
bool ParseAmount(QStringView text, TAmount &value);
// Amount text as read from a cell or box: every comma removed, then
// ParseAmount; -1.00 when the text does not read.
TAmount ReadAmountText(QStringView text);
TAmount ReadAmountText(TCellText text);
// "#,##0.00": rounded to cents, halves to even, sign on the rounded magnitude
// (so -0.004 is written "0.00").
QString AmountText(TAmount value);
// "0.00": as AmountText without digit grouping.
QString AmountTextPlain(TAmount value);
// AmountText written into a caller's buffer of kAmountTextMax characters,
// without allocating; the view points into the buffer.
constexpr int kAmountTextMax = 32;
QStringView AmountTextInto(TAmount value, char16_t *buffer, bool group = true);
// The same text in one byte a character, at the end of buffer.
QLatin1StringView AmountBytesInto(TAmount value, char (&buffer)[kAmountTextMax], bool group = true);
// Whether text is what AmountText writes for the amount it reads as; if so,
// value is that amount. For one-byte text found in one pass over it, from
// its shape, without writing the amount.
bool ReadWrittenAmount(TCellText text, TAmount &value);
// Rounds to the nearest hundredth (result still in ten-thousandths), halves to even.
TAmount RoundToCents(TAmount value);
// Exact addition and subtraction, held at the limits instead of wrapping.
TAmount AddAmounts(TAmount a, TAmount b);
TAmount SubAmounts(TAmount a, TAmount b);
TAmount NegateAmount(TAmount a);
// Divides with rounding to the nearest ten-thousandth, halves to even.
// A divisor of 0 gives 0.
TAmount DivideAmount(TAmount total, qint64 divisor);

// Date text "yyyy-mm-dd" of a date-time value; the time of day is ignored.
QString DateText(TDateTime date);

// The payment test: a Payment cell of at least 4 characters makes a payment.
inline bool IsPaymentText(QStringView paymentCell) { return paymentCell.size() >= 4; }
inline bool IsPaymentText(TCellText paymentCell) { return paymentCell.size() >= 4; }
