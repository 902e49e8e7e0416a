// SPDX-License-Identifier: GPL-3.0-or-later
// Amount text: parsing, formatting and reading back, and sums held at the
// limits.
#include "FuzzSupport.h"
#include "register/Amounts.h"

#include <cstring>

namespace {

__int128 Clamp(__int128 v)
{
    if (v > kAmountMax)
        return kAmountMax;
    if (v < kAmountMin)
        return kAmountMin;
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFuzzInput in{data, size};
    // Two amounts from the first sixteen bytes (often at or near the limits),
    // the rest as amount text.
    qint64 a = 0, b = 0;
    uint8_t raw[16] = {};
    for (uint8_t &x : raw)
        x = in.Byte();
    std::memcpy(&a, raw, 8);
    std::memcpy(&b, raw + 8, 8);
    const QString text = QString::fromUtf8(in.Rest());

    TAmount v = 0;
    if (ParseAmount(text, v)) {
        // Written as text and read again: the value rounded to cents.
        FUZZ_CHECK(ReadAmountText(AmountText(v)) == RoundToCents(v));
        TAmount plain = 0;
        FUZZ_CHECK(ParseAmount(AmountTextPlain(v), plain) && plain == RoundToCents(v));
    }
    const TAmount r = ReadAmountText(text);
    char16_t buf[kAmountTextMax];
    FUZZ_CHECK(AmountTextInto(r, buf) == AmountText(r));
    FUZZ_CHECK(AmountTextInto(r, buf, false) == AmountTextPlain(r));
    FUZZ_CHECK(AmountText(r).size() < kAmountTextMax);

    // Exact arithmetic, held at the limits instead of wrapping.
    FUZZ_CHECK(AddAmounts(a, b) == TAmount(Clamp(__int128(a) + b)));
    FUZZ_CHECK(SubAmounts(a, b) == TAmount(Clamp(__int128(a) - b)));
    FUZZ_CHECK(NegateAmount(a) == TAmount(Clamp(-__int128(a))));
    const TAmount cents = RoundToCents(a);
    FUZZ_CHECK(cents % 100 == 0 || cents == kAmountMax || cents == kAmountMin);
    const __int128 diff = __int128(cents) - a;
    FUZZ_CHECK(diff <= 50 && diff >= -50);
    const qint64 divisor = b % 1000;
    const TAmount q = DivideAmount(a, divisor);
    if (divisor == 0) {
        FUZZ_CHECK(q == 0);
    } else if (q != kAmountMax && q != kAmountMin) {
        const __int128 rest = __int128(a) - __int128(q) * divisor;
        FUZZ_CHECK(2 * (rest < 0 ? -rest : rest) <= (divisor < 0 ? -__int128(divisor) : divisor));
    }
    TAmount back = 0;
    FUZZ_CHECK(ParseAmount(AmountTextPlain(cents), back) && back == cents);
    return 0;
}
