#include "register/Amounts.h"

#include <QVarLengthArray>
#include <limits>

namespace {

using u64 = quint64;

// Turns decimal digits (most significant first, the point after position
// `point`, which may lie outside the digits) into a count of 10^-keep units,
// rounding the dropped digits half to even. False when the count exceeds limit.
bool DigitsToCount(const QVarLengthArray<char, 64> &digits, qsizetype point, int keep, u64 limit,
                   u64 &out)
{
    const qsizetype size = digits.size();
    const qsizetype keepEnd = point + keep;
    u64 v = 0;
    for (qsizetype i = 0; i < keepEnd; ++i) {
        const int d = i < size ? digits[i] : 0;
        if (v > (limit - u64(d)) / 10)
            return false;
        v = v * 10 + u64(d);
    }
    if (keepEnd < size) {
        const int first = keepEnd >= 0 ? digits[keepEnd] : 0;
        bool rest = false;
        for (qsizetype i = keepEnd >= 0 ? keepEnd + 1 : 0; i < size && !rest; ++i)
            rest = digits[i] != 0;
        if (first > 5 || (first == 5 && (rest || (v & 1)))) {
            if (v >= limit)
                return false;
            ++v;
        }
    }
    out = v;
    return true;
}

} // namespace

bool ParseAmount(QStringView text, TAmount &value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    QVarLengthArray<char, 64> digits;
    qsizetype intDigits = 0;
    bool anyDigit = false;
    bool leading = true;  // skip leading zeros of the integer part
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        const char d = char(text[i].unicode() - u'0');
        anyDigit = true;
        if (!(leading && d == 0)) {
            leading = false;
            digits.append(d);
            ++intDigits;
        }
        ++i;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            anyDigit = true;
            digits.append(char(text[i].unicode() - u'0'));
            ++i;
        }
    }
    if (!anyDigit)
        return false;
    qint64 exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool expNeg = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            expNeg = text[i] == u'-';
            ++i;
        }
        bool expDigit = false;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            expDigit = true;
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i].unicode() - u'0');
            ++i;
        }
        if (!expDigit)
            return false;
        if (expNeg)
            exponent = -exponent;
    }
    while (i < n && text[i] == u' ')
        ++i;
    if (i != n)
        return false;

    // Strip trailing zeros of the fraction (they do not change the value).
    while (digits.size() > intDigits && digits.size() > 0 && digits.last() == 0)
        digits.removeLast();
    bool allZero = true;
    for (char d : digits)
        if (d) {
            allZero = false;
            break;
        }
    if (allZero) {
        value = 0;
        return true;
    }
    const qint64 shiftedInt = intDigits + exponent;
    if (shiftedInt > 40)
        return false;  // far beyond the range
    if (shiftedInt < -40) {
        value = 0;
        return true;
    }
    const u64 limit = negative ? u64(std::numeric_limits<qint64>::max()) + 1
                               : u64(std::numeric_limits<qint64>::max());
    u64 count = 0;
    if (!DigitsToCount(digits, qsizetype(shiftedInt), 4, limit, count))
        return false;
    value = negative ? (count == u64(std::numeric_limits<qint64>::max()) + 1
                            ? std::numeric_limits<qint64>::min()
                            : -qint64(count))
                     : qint64(count);
    return true;
}

TAmount ReadAmountText(QStringView text)
{
    TAmount v = 0;
    if (!text.contains(u',')) {
        if (ParseAmount(text, v))
            return v;
        return kUnreadableAmount;
    }
    QString stripped;
    stripped.reserve(text.size());
    for (QChar c : text)
        if (c != u',')
            stripped.append(c);
    if (ParseAmount(stripped, v))
        return v;
    return kUnreadableAmount;
}

namespace {

// Cents of the magnitude, rounded half to even.
u64 MagnitudeCents(TAmount value)
{
    const u64 mag = value < 0 ? u64(0) - u64(value) : u64(value);
    u64 cents = mag / 100;
    const u64 rest = mag % 100;
    if (rest > 50 || (rest == 50 && (cents & 1)))
        ++cents;
    return cents;
}

QString FormatCents(bool negative, u64 cents, bool group)
{
    const u64 whole = cents / 100;
    const unsigned frac = unsigned(cents % 100);
    QString digits = QString::number(whole);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 4);
    if (negative && cents != 0)
        out.append(u'-');
    if (group) {
        const qsizetype n = digits.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                out.append(u',');
            out.append(digits[i]);
        }
    } else {
        out.append(digits);
    }
    out.append(u'.');
    out.append(QChar(u'0' + frac / 10));
    out.append(QChar(u'0' + frac % 10));
    return out;
}

} // namespace

QString AmountText(TAmount value) { return FormatCents(value < 0, MagnitudeCents(value), true); }

QString AmountTextPlain(TAmount value) { return FormatCents(value < 0, MagnitudeCents(value), false); }

TAmount RoundToCents(TAmount value)
{
    const u64 cents = MagnitudeCents(value);
    const u64 limit = value < 0 ? u64(std::numeric_limits<qint64>::max()) + 1
                                : u64(std::numeric_limits<qint64>::max());
    if (cents > limit / 100)
        return value < 0 ? kAmountMin : kAmountMax;
    const u64 mag = cents * 100;
    return value < 0 ? TAmount(u64(0) - mag) : TAmount(mag);
}

TAmount AddAmounts(TAmount a, TAmount b)
{
    TAmount r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? kAmountMax : kAmountMin;
    return r;
}

TAmount SubAmounts(TAmount a, TAmount b)
{
    TAmount r;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? kAmountMax : kAmountMin;
    return r;
}

TAmount NegateAmount(TAmount a) { return a == kAmountMin ? kAmountMax : -a; }

TAmount DivideAmount(TAmount total, qint64 divisor)
{
    if (divisor == 0)
        return 0;
    const bool negative = (total < 0) != (divisor < 0);
    const u64 t = total < 0 ? u64(0) - u64(total) : u64(total);
    const u64 d = divisor < 0 ? u64(0) - u64(divisor) : u64(divisor);
    u64 q = t / d;
    const u64 r = t % d;
    // Compare 2r with d without overflow.
    if (r > d - r || (r == d - r && (q & 1)))
        ++q;
    if (q > u64(std::numeric_limits<qint64>::max()))
        return negative ? kAmountMin : kAmountMax;
    return negative ? -TAmount(q) : TAmount(q);
}

QString DateText(TDateTime date) { return DateToIso(date); }
