// SPDX-License-Identifier: GPL-3.0-or-later
// Date texts and the date helpers: stamps read and written back, calendar
// dates encoded and decoded, month arithmetic and the next backup day.
#include "FuzzSupport.h"
#include "register/Amounts.h"
#include "reports/Categories.h"
#include "support/AppError.h"
#include "support/Dates.h"

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFuzzInput in{data, size};
    uint8_t raw[12] = {};
    for (uint8_t &x : raw)
        x = in.Byte();
    const QString text = QString::fromUtf8(in.Rest());

    // A stamp of digits that reads is written back the same, to its own
    // precision (a field may also carry a sign, which is not written back).
    try {
        const TDateTime d = StoD(text);
        const qsizetype len = text.size() >= 17 ? 17 : text.size();
        const int precision = len == 4 ? 3 : len == 17 ? 9 : int(3 + (len - 4) / 2);
        bool digits = true;
        for (QChar c : QStringView(text).left(len))
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        FUZZ_CHECK(!digits || DtoS(std::uint8_t(precision), d) == text.left(len));
        FUZZ_CHECK(StoDDef(text, -1) == d);
    } catch (const EConvertError &) {
        FUZZ_CHECK(StoDDef(text, -1) == -1);
    }
    MonthKey(text);

    // A calendar date from the fixed bytes.
    int year = 1 + (raw[0] | raw[1] << 8) % 10000;
    const int month = 1 + raw[2] % 12;
    const int day = 1 + raw[3] % 31;
    if (year > 9999)
        year = 9999;
    TDateTime d = 0;
    try {
        d = EncodeDate(year, month, day);
    } catch (const EConvertError &) {
        FUZZ_CHECK(day > DaysInMonth(month, year));
        return 0;
    }
    int y, m, dd;
    DecodeDate(d, y, m, dd);
    FUZZ_CHECK(y == year && m == month && dd == day);
    FUZZ_CHECK(DateText(d) == QStringLiteral("%1-%2-%3")
                                  .arg(year, 4, 10, QLatin1Char('0'))
                                  .arg(month, 2, 10, QLatin1Char('0'))
                                  .arg(day, 2, 10, QLatin1Char('0')));
    FUZZ_CHECK(StoD(DtoS(8, d)) == d);
    FUZZ_CHECK(StartOfMonth(d) <= d && d <= EndOfMonth(d));
    FUZZ_CHECK(DaysInMonthOfDate(d) == DaysInMonth(month, year));

    // A time of day on the date.
    const int ms = (raw[4] | raw[5] << 8 | raw[6] << 16) % 86400000;
    const TDateTime t = EncodeDateTime(year, month, day, ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    FUZZ_CHECK(DateOf(t) == d);
    int h, n, s, z;
    DecodeDateTime(t, y, m, dd, h, n, s, z);
    FUZZ_CHECK(h * 3600000 + n * 60000 + s * 1000 + z == ms);

    // Month arithmetic stays in the calendar or says why not.
    const int months = int(int8_t(raw[7])) * 13;
    const int days = int(int8_t(raw[8])) * 40;
    try {
        const TDateTime a = AdjustDateTime(t, 0, months, days, 0, 0, 0, 0);
        FUZZ_CHECK(std::isfinite(a) && DateOf(a) >= EncodeDate(1, 1, 1) && DateOf(a) <= EncodeDate(9999, 12, 31));
    } catch (const EConvertError &) {
    }

    // The next backup day lies after the date, on the day or the month's last.
    const int want = 1 + raw[9] % 31;
    if (year < 9999) {
        const TDateTime next = NextDayOfMonth(want, d);
        FUZZ_CHECK(next > d);
        DecodeDate(next, y, m, dd);
        FUZZ_CHECK(dd == std::min(want, DaysInMonth(m, y)));
        FUZZ_CHECK(next - d <= 62);
    }
    return 0;
}
