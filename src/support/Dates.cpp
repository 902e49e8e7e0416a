// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Dates.h"

#include "support/AppError.h"
#include "support/Clock.h"

#include <algorithm>
#include <cmath>

namespace {

// Converts between TDateTime, a count of days whose fraction is the time of day, and calendar
// fields, QDate and digit stamps. Most functions take a value apart with Split, work on the
// calendar through QDate, and put day and time together again with Join, so that values before day
// 0 keep their time. Impossible dates and unreadable stamps are reported by throwing
// EConvertError. Only DaysInMonth depends on the Clock, and only for year 0.
constexpr qint64 MSecsPerDay = 86400000;
// Julian day number of day 0 of the scale, 1899-12-30.
constexpr qint64 EpochJulianDay = 2415019;
// Largest magnitude looked at; far beyond year 9999 and small enough that
// the millisecond count stays inside 64 bits.
constexpr double MaxDays = 1e10;

// A value split into its day number (signed, toward zero) and its time of
// day in milliseconds. Negative values carry the time of day as the
// magnitude of their fraction: -1.25 is 1899-12-29 06:00.
struct DayTime {
    qint64 day = 0;
    // From 0 to 86399999, never negative, even when day is.
    qint64 ms = 0;
};

DayTime Split(TDateTime x)
{
    DayTime r;
    // NaN and the infinities come out as day 0 at midnight, 1899-12-30.
    if (!std::isfinite(x))
        return r;
    const double a = std::min(std::fabs(x), MaxDays);
    // Rounding the whole value to the millisecond (not only its fraction)
    // lets 23:59:59.9999 become midnight of the next day.
    const qint64 total = std::llround(a * double(MSecsPerDay));
    r.day = total / MSecsPerDay;
    r.ms = total % MSecsPerDay;
    // Only the day takes the sign. Between -1 and 1 there is no day to carry it, so -0.25 and 0.25
    // both split into day 0 at 06:00.
    if (x < 0)
        r.day = -r.day;
    return r;
}

TDateTime Join(qint64 day, qint64 ms)
{
    const double t = double(ms) / double(MSecsPerDay);
    // The time moves the value away from zero on either side: day -1 with 21600000 ms gives -1.25,
    // which Split takes apart into the same pair.
    return day >= 0 ? double(day) + t : double(day) - t;
}

QDate DayToQDate(qint64 day) { return QDate::fromJulianDay(EpochJulianDay + day); }

// An invalid date (one outside the calendar's range, or built from the zeros
// of an invalid one) has no day number; its Julian day is the lowest 64-bit
// value, so subtracting from it would overflow. It counts as no date.
qint64 QDateToDay(const QDate &d) { return d.isValid() ? d.toJulianDay() - EpochJulianDay : 0; }

// 2000 is a leap year, 1900 is not.
bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int MonthLength(int month, int year)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool ValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= MonthLength(month, year);
}

// Brings v into lo..hi, returning the carry into the next larger unit.
qint64 Normalise(qint64 &v, qint64 lo, qint64 hi)
{
    const qint64 span = hi - lo + 1;
    // Division truncates toward zero, so a v below lo may still be below it after the subtraction
    // and needs one more step. With 0..59, -5 gets carry 0 and stays -5, then becomes 55 with
    // carry -1. With 1..12, month 14 becomes 2 with carry 1.
    qint64 carry = (v - lo) / span;
    v -= carry * span;
    if (v < lo) {
        v += span;
        --carry;
    }
    return carry;
}

QString Zero(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// One field of a date stamp: an optional sign followed by decimal digits.
bool StampField(QStringView s, int &value)
{
    if (s.isEmpty())
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (s[0] == u'+' || s[0] == u'-') {
        negative = s[0] == u'-';
        i = 1;
    }
    // A sign alone is not a number.
    if (i == s.size())
        return false;
    int v = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        // Cannot overflow: the longest field StoD passes has four characters, and a sign takes up
        // one of them.
        v = v * 10 + (c - u'0');
    }
    value = negative ? -v : v;
    return true;
}

} // namespace

TDateTime EncodeDate(int year, int month, int day)
{
    if (!ValidDate(year, month, day))
        throw EConvertError(QStringLiteral("Invalid date: %1-%2-%3").arg(year).arg(month).arg(day));
    return double(QDateToDay(QDate(year, month, day)));
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms)
{
    if (!ValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || ms < 0 || ms > 999)
        throw EConvertError(QStringLiteral("Invalid date and time: %1-%2-%3 %4:%5:%6.%7")
                                .arg(year).arg(month).arg(day).arg(hour).arg(minute).arg(second).arg(ms));
    // 06:00 gives 21600000.
    const qint64 msOfDay = ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + ms;
    return Join(QDateToDay(QDate(year, month, day)), msOfDay);
}

void DecodeDateTime(TDateTime d, int &year, int &month, int &day, int &hour, int &minute,
                    int &second, int &ms)
{
    const DayTime dt = Split(d);
    DayToQDate(dt.day).getDate(&year, &month, &day);
    ms = int(dt.ms % 1000);
    second = int(dt.ms / 1000 % 60);
    minute = int(dt.ms / 60000 % 60);
    hour = int(dt.ms / 3600000);
}

void DecodeDate(TDateTime d, int &year, int &month, int &day)
{
    // Going through Split means a time that rounds up to midnight counts as the next day.
    DayToQDate(Split(d).day).getDate(&year, &month, &day);
}

// Cuts toward zero without rounding, so -1.25 gives -1, still 1899-12-29. A time a fraction of a
// millisecond before midnight stays on its own day here.
TDateTime DateOf(TDateTime d) { return std::isfinite(d) ? std::trunc(d) : 0.0; }

QDate ToQDate(TDateTime d)
{
    // Split would turn these into 1899-12-30; an invalid QDate keeps them apart from a real date.
    if (!std::isfinite(d))
        return QDate();
    return DayToQDate(Split(d).day);
}

TDateTime FromQDate(const QDate &d) { return d.isValid() ? double(QDateToDay(d)) : 0.0; }

QString DateToIso(TDateTime d)
{
    int y, m, day;
    DecodeDate(d, y, m, day);
    return Zero(y, 4) + QLatin1Char('-') + Zero(m, 2) + QLatin1Char('-') + Zero(day, 2);
}

QString DtoS(std::uint8_t precision, TDateTime d)
{
    int y, m, day, h, n, s, ms;
    DecodeDateTime(d, y, m, day, h, n, s, ms);
    const QString stamp = Zero(y, 4) + Zero(m, 2) + Zero(day, 2) + Zero(h, 2) + Zero(n, 2) +
                          Zero(s, 2) + Zero(ms, 3);
    // The full stamp has 17 digits and is cut, not rounded. Precision up to 3 keeps the year, 4
    // adds the month (6 digits), 5 the day (8), and so on to 8 for the seconds (14); from 9 on the
    // milliseconds stay too.
    int length = 17;
    if (precision <= 3)
        length = 4;
    else if (precision < 9)
        length = 4 + 2 * (precision - 3);
    return stamp.left(length);
}

TDateTime StoD(const QString &s)
{
    const qsizetype len = s.size();
    // A stamp may stop after any whole field. Text beyond the 17th character is accepted and
    // ignored.
    const bool lengthOk = len == 4 || len == 6 || len == 8 || len == 10 || len == 12 || len == 14 ||
                          len >= 17;
    if (!lengthOk)
        throw EConvertError(QStringLiteral("Invalid StoD input length (") + QString::number(len) +
                            QStringLiteral("): \"") + s + QLatin1Char('"'));

    const QStringView v(s);
    // Fields the stamp leaves out keep these values, so "202403" reads as 2024-03-01 00:00.
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0, ms = 0;
    bool ok = StampField(v.sliced(0, 4), year);
    if (ok && len >= 6)
        ok = StampField(v.sliced(4, 2), month);
    if (ok && len >= 8)
        ok = StampField(v.sliced(6, 2), day);
    if (ok && len >= 10)
        ok = StampField(v.sliced(8, 2), hour);
    if (ok && len >= 12)
        ok = StampField(v.sliced(10, 2), minute);
    if (ok && len >= 14)
        ok = StampField(v.sliced(12, 2), second);
    if (ok && len >= 17)
        ok = StampField(v.sliced(14, 3), ms);
    // A field out of range, such as month 13, is caught here and falls through to the throw below,
    // so that the message quotes the whole stamp just as for a bad digit.
    try {
        if (ok)
            return EncodeDateTime(year, month, day, hour, minute, second, ms);
    } catch (const EConvertError &) {
    }
    throw EConvertError(QStringLiteral("Invalid StoD input: \"") + s + QLatin1Char('"'));
}

TDateTime StoDDef(const QString &s, TDateTime def)
{
    try {
        return StoD(s);
    } catch (const EConvertError &) {
        // Empty text lands here as well, since 0 is not an accepted length.
        return def;
    }
}

TDateTime AdjustDateTime(TDateTime x, int years, int months, int days, int hours, int minutes,
                         int seconds, int milliseconds)
{
    const DayTime dt = Split(x);
    qint64 ms = dt.ms % 1000 + milliseconds;
    qint64 s = dt.ms / 1000 % 60 + seconds;
    qint64 n = dt.ms / 60000 % 60 + minutes;
    qint64 h = dt.ms / 3600000 + hours;
    // Smallest unit first, as each carry must be in the next unit before that one is normalised.
    // 23:30 plus 45 minutes makes 75 minutes, so 15 with carry 1, then hour 24, so 0 with one day
    // carried.
    s += Normalise(ms, 0, 999);
    n += Normalise(s, 0, 59);
    h += Normalise(n, 0, 59);
    const qint64 dayCarry = Normalise(h, 0, 23);

    int y, m, d;
    // Days are added before months and years: 2024-01-31 plus one day and one month goes to
    // February 1 and then March 1.
    DayToQDate(dt.day + days + dayCarry).getDate(&y, &m, &d);
    qint64 month = qint64(m) + months;
    const qint64 year = qint64(y) + years + Normalise(month, 1, 12);
    // Checked while still 64 bits wide, before the year is narrowed to int.
    if (year < 1 || year > 9999)
        throw EConvertError(QStringLiteral("Date out of range: year %1").arg(year));
    // One month after 2024-01-31 is 2024-02-29: the day is pulled back to the end of a shorter
    // month instead of spilling into the next.
    d = std::min(d, MonthLength(int(month), int(year)));
    return EncodeDateTime(int(year), int(month), d, int(h), int(n), int(s), int(ms));
}

TDateTime StartOfMonth(TDateTime x)
{
    const DayTime dt = Split(x);
    int y, m, d;
    DayToQDate(dt.day).getDate(&y, &m, &d);
    // The time of day is kept.
    return Join(QDateToDay(QDate(y, m, 1)), dt.ms);
}

TDateTime EndOfMonth(TDateTime x)
{
    const DayTime dt = Split(x);
    int y, m, d;
    DayToQDate(dt.day).getDate(&y, &m, &d);
    // The month's end can lie across day 0 from x, so the time has to be joined anew: -1.25
    // (1899-12-29 06:00) becomes 1.25 (1899-12-31 06:00).
    return Join(QDateToDay(QDate(y, m, MonthLength(m, y))), dt.ms);
}

int DaysInMonth(int month, int year)
{
    // Year 0 stands for the current year. A month outside 1..12 gives 0.
    if (year == 0)
        year = ToQDate(Today()).year();
    return MonthLength(month, year);
}

int DaysInMonthOfDate(TDateTime x)
{
    int y, m, d;
    DecodeDate(x, y, m, d);
    return MonthLength(m, y);
}

// Finds the first date after x that falls on the given day of the month, using the last day where
// a month is too short, and keeps the time of x.
TDateTime NextDayOfMonth(int day, TDateTime x)
{
    day = std::clamp(day, 1, 31);
    const DayTime dt = Split(x);
    // Starting from the following day ensures that x itself is never the answer.
    QDate next = DayToQDate(dt.day + 1);
    if (next.day() != day) {
        // Day 15 from January 20: the 21st is past it, so the search moves to February and then to
        // the 15th. Day 31 from 2024-01-31 starts at February 1, stays in that month and ends on
        // the 29th.
        if (next.day() > day)
            next = next.addMonths(1);   // clamps to the last day of a shorter month
        next = QDate(next.year(), next.month(), std::min(day, next.daysInMonth()));
    }
    return Join(QDateToDay(next), dt.ms);
}
