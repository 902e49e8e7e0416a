// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/Amounts.h"

#include <QVarLengthArray>
#include <cstring>

namespace {

using u64 = quint64;

// Significant digits kept while reading; a count has at most 19 digits, the
// rest only decide the rounding, for which "any of them non-zero" is enough.
constexpr int kKeptDigits = 40;

struct TDecimal {
    char digits[kKeptDigits];  // significant digits, the first one non-zero
    int size = 0;
    bool sticky = false;       // a non-zero digit beyond the kept ones
    qint64 point = 0;          // value = 0.digits x 10^point

    void push(int d)
    {
        if (size < kKeptDigits)
            digits[size++] = char(d);
        else if (d)
            sticky = true;
    }
};

// The count of ten-thousandths of a decimal, rounded half to even; false
// when it exceeds limit.
bool ToCount(const TDecimal &dec, u64 limit, u64 &out)
{
    const qint64 keep = dec.point + 4;  // digits that form the whole count
    if (keep > 19)
        return false;                   // at least 10^19, beyond any count
    u64 v = 0;
    for (qint64 i = 0; i < keep; ++i) {
        const int d = i < dec.size ? dec.digits[i] : 0;
        if (v > (limit - u64(d)) / 10)
            return false;
        v = v * 10 + u64(d);
    }
    // The dropped part: its first digit and whether anything follows it.
    int first = 0;
    bool rest = dec.sticky;
    if (keep >= 0) {
        if (keep < dec.size)
            first = dec.digits[keep];
        for (qint64 i = keep + 1; i < dec.size && !rest; ++i)
            rest = dec.digits[i] != 0;
    } else {
        rest = rest || dec.size > 0;    // the value is below 0.1 of a count
    }
    if (first > 5 || (first == 5 && (rest || (v & 1)))) {
        if (v >= limit)
            return false;
        ++v;
    }
    out = v;
    return true;
}

} // namespace

bool ParseAmount(QStringView text, TAmount &value)
{
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    TDecimal dec;
    bool anyDigit = false;
    for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        const int d = s[i] - u'0';
        anyDigit = true;
        if (dec.size == 0 && !dec.sticky && d == 0)
            continue;  // a leading zero
        dec.push(d);
        ++dec.point;
    }
    if (i < n && s[i] == u'.') {
        for (++i; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i) {
            const int d = s[i] - u'0';
            anyDigit = true;
            if (dec.size == 0 && d == 0)
                --dec.point;  // a zero right after the point
            else
                dec.push(d);
        }
    }
    if (!anyDigit)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) {
            expNegative = s[i] == u'-';
            ++i;
        }
        qint64 exponent = 0;
        bool expDigit = false;
        for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i) {
            expDigit = true;
            if (exponent < 1000000)  // far enough for any count either way
                exponent = exponent * 10 + (s[i] - u'0');
        }
        if (!expDigit)
            return false;
        dec.point += expNegative ? -exponent : exponent;
    }
    while (i < n && s[i] == u' ')
        ++i;
    if (i != n)
        return false;

    if (dec.size == 0) {
        value = 0;  // every digit zero, whatever the sign and exponent
        return true;
    }
    const u64 limit = negative ? u64(kAmountMax) + 1 : u64(kAmountMax);
    u64 count = 0;
    if (!ToCount(dec, limit, count))
        return false;
    value = negative ? TAmount(u64(0) - count) : TAmount(count);
    return true;
}

namespace {

// The usual amount text read quickly, commas left out as ReadAmountText
// leaves them out: blanks, a sign, at most 14 digits, a point and at most
// four more, blanks. Returns false for anything else (the full reading
// then decides), so that the result is always the full reading's.
template <typename Char>
bool ReadPlainAmount(const Char *s, qsizetype n, TAmount &value)
{
    qsizetype i = 0;
    auto skipCommas = [&] {
        while (i < n && s[i] == Char(','))
            ++i;
    };
    skipCommas();
    while (i < n && (s[i] == Char(' ') || s[i] == Char(','))) 
        ++i;
    bool negative = false;
    if (i < n && (s[i] == Char('+') || s[i] == Char('-'))) {
        negative = s[i] == Char('-');
        ++i;
    }
    u64 count = 0;
    int digits = 0, decimals = 0;
    for (; i < n; ++i) {
        const Char c = s[i];
        if (c >= Char('0') && c <= Char('9')) {
            if (++digits > 14)
                return false;
            count = count * 10 + u64(c - Char('0'));
        } else if (c != Char(',')) {
            break;
        }
    }
    if (i < n && s[i] == Char('.')) {
        for (++i; i < n; ++i) {
            const Char c = s[i];
            if (c >= Char('0') && c <= Char('9')) {
                if (++decimals > 4)
                    return false;
                count = count * 10 + u64(c - Char('0'));
            } else if (c != Char(',')) {
                break;
            }
        }
    }
    if (digits + decimals == 0)
        return false;
    while (i < n && (s[i] == Char(' ') || s[i] == Char(',')))
        ++i;
    if (i != n)
        return false;
    static constexpr u64 kScale[5] = {10000, 1000, 100, 10, 1};
    count *= kScale[decimals];
    value = negative ? TAmount(u64(0) - count) : TAmount(count);
    return true;
}

} // namespace

TAmount ReadAmountText(QStringView text)
{
    TAmount quick = 0;
    if (ReadPlainAmount(text.utf16(), text.size(), quick))
        return quick;
    TAmount v = 0;
    if (!text.contains(u',')) {
        if (ParseAmount(text, v))
            return v;
        return kUnreadableAmount;
    }
    QVarLengthArray<char16_t, 64> stripped;
    for (const QChar c : text)
        if (c != u',')
            stripped.append(c.unicode());
    if (ParseAmount(QStringView(stripped.constData(), stripped.size()), v))
        return v;
    return kUnreadableAmount;
}

TAmount ReadAmountText(TCellText text)
{
    if (!text.isLatin1())
        return ReadAmountText(text.utf16());
    TAmount quick = 0;
    if (ReadPlainAmount(reinterpret_cast<const unsigned char *>(text.latin1().data()), text.size(), quick))
        return quick;
    const TWideText wide(text);
    return ReadAmountText(wide.view());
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

} // namespace

namespace {

// The text of AmountTextInto in characters of type Char (the end of the
// text at the end of tmp); returns where it begins.
template <typename Char>
int WriteAmountText(TAmount value, Char (&tmp)[kAmountTextMax], bool group)
{
    u64 cents = MagnitudeCents(value);
    int k = kAmountTextMax;
    tmp[--k] = Char('0' + cents % 10);
    tmp[--k] = Char('0' + (cents / 10) % 10);
    tmp[--k] = Char('.');
    const bool negative = value < 0 && cents != 0;
    u64 whole = cents / 100;
    int inGroup = 0;
    do {
        if (group && inGroup == 3) {
            tmp[--k] = Char(',');
            inGroup = 0;
        }
        tmp[--k] = Char('0' + whole % 10);
        whole /= 10;
        ++inGroup;
    } while (whole);
    if (negative)
        tmp[--k] = Char('-');
    return k;
}

} // namespace

QStringView AmountTextInto(TAmount value, char16_t *buffer, bool group)
{
    char16_t tmp[kAmountTextMax];
    const int k = WriteAmountText(value, tmp, group);
    const int size = kAmountTextMax - k;
    std::memcpy(buffer, tmp + k, size_t(size) * sizeof(char16_t));
    return QStringView(buffer, size);
}

QLatin1StringView AmountBytesInto(TAmount value, char (&buffer)[kAmountTextMax], bool group)
{
    const int k = WriteAmountText(value, buffer, group);
    return QLatin1StringView(buffer + k, kAmountTextMax - k);
}

bool ReadWrittenAmount(TCellText text, TAmount &value)
{
    if (!text.isLatin1()) {
        const TAmount read = ReadAmountText(text);
        char16_t buf[kAmountTextMax];
        if (text != AmountTextInto(read, buf))
            return false;
        value = read;
        return true;
    }
    // "-", digits in groups of three after the first (of one to three, no
    // leading zero), ".", two digits; a minus sign only before a figure
    // that is not zero, and the figure within what a count holds.
    const char *s = text.latin1().data();
    const qsizetype n = text.size();
    const qsizetype from = n > 0 && s[0] == '-' ? 1 : 0;
    const qsizetype whole = n - 3 - from;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (whole < 1 || whole % 4 == 0 || whole > 19 || s[n - 3] != '.' || !digit(s[n - 2]) || !digit(s[n - 1]))
        return false;
    if (whole > 1 && s[from] == '0')
        return false;
    u64 cents = 0;
    for (qsizetype j = from; j < n - 3; ++j) {
        const char c = s[j];
        if ((n - 4 - j) % 4 == 3 ? c != ',' : !digit(c))
            return false;
        if (c != ',')
            cents = cents * 10 + u64(c - '0');
    }
    cents = cents * 100 + u64(s[n - 2] - '0') * 10 + u64(s[n - 1] - '0');
    if (cents > u64(kAmountMax) / 100 || (from && cents == 0))
        return false;
    value = from ? -TAmount(cents * 100) : TAmount(cents * 100);
    return true;
}

QString AmountText(TAmount value)
{
    char16_t buf[kAmountTextMax];
    return AmountTextInto(value, buf, true).toString();
}

QString AmountTextPlain(TAmount value)
{
    char16_t buf[kAmountTextMax];
    return AmountTextInto(value, buf, false).toString();
}

TAmount RoundToCents(TAmount value)
{
    const u64 cents = MagnitudeCents(value);
    const u64 limit = value < 0 ? u64(kAmountMax) + 1 : u64(kAmountMax);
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
    if (q > u64(kAmountMax))
        return negative ? kAmountMin : kAmountMax;
    return negative ? -TAmount(q) : TAmount(q);
}

QString DateText(TDateTime date) { return DateToIso(date); }
