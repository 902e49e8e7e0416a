// SPDX-License-Identifier: GPL-3.0-or-later
// Date-time values, date stamps and calendar arithmetic.
#include "support/AppError.h"
#include "support/Dates.h"
#include "TestSupport.h"

#include <QtTest>
#include <cmath>
#include <limits>

namespace {

// A value written as "yyyy-mm-dd hh:nn:ss.zzz" (time optional), for tables.
TDateTime At(const QString &text)
{
    // The length alone picks the format, so a text is either ten characters of date or the full
    // form down to milliseconds. "2024-05-17 13:45" fits neither and ends in the qFatal below.
    const QDateTime t = QDateTime::fromString(text, text.size() > 10 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                                     : QStringLiteral("yyyy-MM-dd"));
    // A typing error in a table must not pass for a result of the code under test, so it stops the
    // whole program at once.
    if (!t.isValid())
        qFatal("bad test date %s", qPrintable(text));
    const QDate d = t.date();
    const QTime tm = t.time();
    // Expected values built here depend on EncodeDateTime themselves. encodeKnownDays and
    // encodeTimeOfDay pin that function to literal numbers, which is what makes comparisons
    // against At() meaningful elsewhere.
    return EncodeDateTime(d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second(), tm.msec());
}

// The value written back in the same form, so that failures read as dates.
QString Show(TDateTime x)
{
    int y, m, d, h, n, s, ms;
    // Decoding rounds to the millisecond, so two values that differ by less than that can show the
    // same text.
    DecodeDateTime(x, y, m, d, h, n, s, ms);
    return QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(n, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'))
        .arg(ms, 3, 10, QLatin1Char('0'));
}

// Lets tables give a bare date where midnight is meant: "2024-05-17" becomes "2024-05-17
// 00:00:00.000", the form Show() returns.
QString Full(const QString &text) { return text.size() > 10 ? text : text + QStringLiteral(" 00:00:00.000"); }

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table first, and the
// slot of the same name then runs once per row, fetching columns by the names given there, so both
// must agree on name and type.
class TestDates : public QObject {
    Q_OBJECT

private slots:
    void encodeKnownDays_data();
    void encodeKnownDays();
    void encodeTimeOfDay();
    void encodeRejectsInvalid_data();
    void encodeRejectsInvalid();
    void decodeRoundsToMillisecond_data();
    void decodeRoundsToMillisecond();
    void everyMillisecondPatternRoundTrips();
    void dateOf_data();
    void dateOf();
    void qdateConversions();
    void dateToIso_data();
    void dateToIso();

    void dtoS_data();
    void dtoS();
    void stoD_data();
    void stoD();
    void stoDErrors_data();
    void stoDErrors();
    void stampRoundTrip();
    void stoDDef();

    void adjustDateTime_data();
    void adjustDateTime();
    void adjustOutOfRangeThrows();
    void monthBounds_data();
    void monthBounds();
    void daysInMonth_data();
    void daysInMonth();
    void daysInMonthOfCurrentYear();
    void nextDayOfMonth_data();
    void nextDayOfMonth();
    void farOutsideTheCalendar_data();
    void farOutsideTheCalendar();
};

// Fixes the number scale: whole days counted from 1899-12-30. 1899-12-31 is 1, so 1900-01-01 is 2,
// and the day before day 0 is -1. The rows for years 1 and 9999 are the two ends of the calendar
// that encoding accepts.
void TestDates::encodeKnownDays_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<double>("value");
    QTest::newRow("day 0") << 1899 << 12 << 30 << 0.0;
    QTest::newRow("1900-01-01") << 1900 << 1 << 1 << 2.0;
    QTest::newRow("2024-05-17") << 2024 << 5 << 17 << 45429.0;
    QTest::newRow("0001-01-01") << 1 << 1 << 1 << -693593.0;
    QTest::newRow("9999-12-31") << 9999 << 12 << 31 << 2958465.0;
    QTest::newRow("1899-12-29") << 1899 << 12 << 29 << -1.0;
}

void TestDates::encodeKnownDays()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(double, value);
    QCOMPARE(EncodeDate(year, month, day), value);
    // The same row is read backwards, so encoding and decoding cannot drift apart together without
    // missing the literal number.
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    QCOMPARE(y, year);
    QCOMPARE(m, month);
    QCOMPARE(d, day);
}

void TestDates::encodeTimeOfDay()
{
    // The fraction is the share of the day gone by: 12 of 24 hours is .5, and 18 of 24 is .75.
    QCOMPARE(EncodeDateTime(2024, 5, 17, 12, 0, 0, 0), 45429.5);
    QCOMPARE(EncodeDateTime(1899, 12, 30, 18, 0, 0, 0), 0.75);
    // Before day 0 the time of day is the size of the fraction, counted
    // away from zero: -1.25 is 1899-12-29 06:00.
    QCOMPARE(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    // With a whole part of zero the sign carries no day, so -0.5 is noon of day 0 itself, just as
    // 0.5 is, and not noon of the day before.
    QCOMPARE(Show(-1.25), QStringLiteral("1899-12-29 06:00:00.000"));
    QCOMPARE(Show(-0.5), QStringLiteral("1899-12-30 12:00:00.000"));
}

// The parts are year, month, day, hour, minute, second and millisecond. Each row breaks one rule
// and keeps the other fields valid, so a throw can be put down to that field.
void TestDates::encodeRejectsInvalid_data()
{
    QTest::addColumn<QList<int>>("parts");
    QTest::newRow("29 Feb 2023") << QList<int>{2023, 2, 29, 0, 0, 0, 0};
    // 1900 divides by 100 but not by 400, so it is no leap year.
    QTest::newRow("29 Feb 1900") << QList<int>{1900, 2, 29, 0, 0, 0, 0};
    QTest::newRow("year 0") << QList<int>{0, 1, 1, 0, 0, 0, 0};
    QTest::newRow("year 10000") << QList<int>{10000, 1, 1, 0, 0, 0, 0};
    QTest::newRow("month 13") << QList<int>{2024, 13, 1, 0, 0, 0, 0};
    QTest::newRow("day 0") << QList<int>{2024, 1, 0, 0, 0, 0, 0};
    // Hour 24 is refused rather than carried into the next day's midnight.
    QTest::newRow("hour 24") << QList<int>{2024, 1, 1, 24, 0, 0, 0};
    QTest::newRow("minute 60") << QList<int>{2024, 1, 1, 0, 60, 0, 0};
    QTest::newRow("second -1") << QList<int>{2024, 1, 1, 0, 0, -1, 0};
    QTest::newRow("ms 1000") << QList<int>{2024, 1, 1, 0, 0, 0, 1000};
}

void TestDates::encodeRejectsInvalid()
{
    QFETCH(QList<int>, parts);
    QVERIFY_THROWS_EXCEPTION(EConvertError, EncodeDateTime(parts[0], parts[1], parts[2], parts[3],
                                                           parts[4], parts[5], parts[6]));
    // EncodeDate takes no time, so it can be expected to throw just for rows whose fault lies in
    // the date. The "hour 24" row holds the valid date 2024-01-01, which must not be tried here.
    if (parts[3] == 0 && parts[4] == 0 && parts[5] == 0 && parts[6] == 0)
        QVERIFY_THROWS_EXCEPTION(EConvertError, EncodeDate(parts[0], parts[1], parts[2]));
}

void TestDates::decodeRoundsToMillisecond_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // 0.4 ms short of midnight rounds to 86400000 ms, a full day. That has to carry into the date;
    // otherwise the time would read as 24:00 or fall back to midnight of the 17th.
    QTest::newRow("just under midnight rounds up")
        << 45429.0 + (86400000.0 - 0.4) / 86400000.0 << "2024-05-18 00:00:00.000";
    QTest::newRow("just under a millisecond")
        << 45429.0 + 788.9999 / 86400000.0 << "2024-05-17 00:00:00.789";
    // Below zero the carry goes away from zero. The value is about -1.999999995 and rounds to -2,
    // which is 1899-12-28, although a time of nearly 24:00 on the 29th would suggest the 30th.
    QTest::newRow("negative, just under midnight")
        << -1.0 - (86400000.0 - 0.4) / 86400000.0 << "1899-12-28 00:00:00.000";
    // Here the whole part is 0, and rounding takes the value to -1, so the date changes even
    // though no whole day was there before.
    QTest::newRow("negative fraction only") << -0.999999999999 << "1899-12-29 00:00:00.000";
}

void TestDates::decodeRoundsToMillisecond()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(Show(value), expected);
}

// The years cover both signs and sizes of the day number: 1899-12-29 is day -1, year 1 lies far
// below zero, and in 9999 a double is coarsest, with steps of about 0.04 ms, still fine enough to
// tell milliseconds apart.
void TestDates::everyMillisecondPatternRoundTrips()
{
    // Fractions of a day are rarely exact in binary; splitting must round,
    // not truncate, or 13:45:07.089 comes back as .088.
    for (const int year : {1, 1899, 2024, 9999}) {
        // Seven shares no factor with 60, so the steps still reach every second and minute value
        // while trying a seventh of the day's seconds.
        for (int sec = 0; sec < 86400; sec += 7) {
            for (const int ms : {0, 1, 89, 500, 999}) {
                // For example 49504 gives 49504 / 3600 = 13, 825 % 60 = 45 and 49504 % 60 = 4,
                // that is 13:45:04.
                const int h = sec / 3600, n = sec / 60 % 60, s = sec % 60;
                const TDateTime x = EncodeDateTime(year, 12, 29, h, n, s, ms);
                int y2, m2, d2, h2, n2, s2, ms2;
                DecodeDateTime(x, y2, m2, d2, h2, n2, s2, ms2);
                // One plain test of all fields lets a failure report the whole time that went in
                // and what came back, and QFAIL ends the run at the first one.
                if (y2 != year || m2 != 12 || d2 != 29 || h2 != h || n2 != n || s2 != s || ms2 != ms)
                    QFAIL(qPrintable(QStringLiteral("%1-12-29 %2:%3:%4.%5 came back as %6")
                                         .arg(year).arg(h).arg(n).arg(s).arg(ms).arg(Show(x))));
            }
        }
    }
}

void TestDates::dateOf_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("afternoon") << 45429.75 << 45429.0;
    QTest::newRow("whole day") << 45429.0 << 45429.0;
    // The fraction is cut towards zero. Rounding down would give -2, the wrong day, because -1.25
    // belongs to day -1.
    QTest::newRow("negative") << -1.25 << -1.0;
    QTest::newRow("zero") << 0.0 << 0.0;
}

void TestDates::dateOf()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(DateOf(value), expected);
}

void TestDates::qdateConversions()
{
    QCOMPARE(ToQDate(45429.75), QDate(2024, 5, 17));
    QCOMPARE(ToQDate(0), QDate(1899, 12, 30));
    QCOMPARE(ToQDate(-1.25), QDate(1899, 12, 29));
    QCOMPARE(FromQDate(QDate(2024, 5, 17)), 45429.0);
    QCOMPARE(FromQDate(QDate(1, 1, 1)), -693593.0);
    // A null date becomes 0, the same number as 1899-12-30. The way back cannot tell them apart:
    // ToQDate(0) above gives the real day.
    QCOMPARE(FromQDate(QDate()), 0.0);
    // Steps of 997 days sample the whole calendar in 3664 dates, starting at its first day.
    for (qint64 jd = QDate(1, 1, 1).toJulianDay(); jd <= QDate(9999, 12, 31).toJulianDay(); jd += 997) {
        const QDate d = QDate::fromJulianDay(jd);
        QCOMPARE(ToQDate(FromQDate(d)), d);
    }
}

void TestDates::dateToIso_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("time ignored") << At("2024-05-17 23:59:00.000") << "2024-05-17";
    QTest::newRow("year 1") << At("0001-02-03") << "0001-02-03";
    QTest::newRow("day 0") << 0.0 << "1899-12-30";
    QTest::newRow("before day 0") << -1.25 << "1899-12-29";
}

void TestDates::dateToIso()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(DateToIso(value), expected);
}

// Precision chooses where the stamp ends: up to 3 the year, 4 the month, 5 the day, 6 the hour, 7
// the minute, 8 the second, and from 9 on the milliseconds. Later fields are cut off, not rounded.
void TestDates::dtoS_data()
{
    QTest::addColumn<int>("precision");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    const TDateTime x = At("2024-05-17 13:45:07.089");
    QTest::newRow("p0") << 0 << x << "2024";
    QTest::newRow("p3") << 3 << At("2024-05-17 13:45:00.000") << "2024";
    QTest::newRow("p4") << 4 << x << "202405";
    QTest::newRow("p5") << 5 << At("2024-05-17 13:45:00.000") << "20240517";
    QTest::newRow("p6") << 6 << x << "2024051713";
    QTest::newRow("p7") << 7 << x << "202405171345";
    QTest::newRow("p8") << 8 << x << "20240517134507";
    QTest::newRow("p9") << 9 << x << "20240517134507089";
    QTest::newRow("p255") << 255 << x << "20240517134507089";
    // Zero gets no special treatment here: it is written as day 0, not as an empty stamp.
    QTest::newRow("p5 of no date") << 5 << 0.0 << "18991230";
    QTest::newRow("p9 year 1") << 9 << At("0001-01-01 00:00:00.001") << "00010101000000001";
}

void TestDates::dtoS()
{
    QFETCH(int, precision);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(DtoS(std::uint8_t(precision), value), expected);
}

// The stamp's length decides which fields it has: 4, 6, 8, 10, 12, 14 or 17 characters. Missing
// fields take their lowest value, so "202405" is 1 May at midnight.
void TestDates::stoD_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QString>("expected");
    QTest::newRow("year") << "2024" << "2024-01-01";
    QTest::newRow("month") << "202405" << "2024-05-01";
    QTest::newRow("day") << "20240517" << "2024-05-17";
    QTest::newRow("hour") << "2024051713" << "2024-05-17 13:00:00.000";
    QTest::newRow("minute") << "202405171345" << "2024-05-17 13:45:00.000";
    QTest::newRow("second") << "20240517134507" << "2024-05-17 13:45:07.000";
    QTest::newRow("millisecond") << "20240517134507089" << "2024-05-17 13:45:07.089";
    // Whatever follows the 17th character is not looked at, so this longer stamp is no length
    // error.
    QTest::newRow("tail ignored") << "20240517134507089xyz" << "2024-05-17 13:45:07.089";
    QTest::newRow("leap day") << "20240229" << "2024-02-29";
    QTest::newRow("last moment") << "99991231235959999" << "9999-12-31 23:59:59.999";
    QTest::newRow("year 1") << "00010101" << "0001-01-01";
    // The month field is "+5", which reads as the number 5. A plus sign is therefore accepted
    // inside a field.
    QTest::newRow("signed field") << "2024+517" << "2024-05-17";
}

void TestDates::stoD()
{
    QFETCH(QString, stamp);
    QFETCH(QString, expected);
    const TDateTime x = StoD(stamp);
    // This text comparison is the exact one, to the millisecond. QCOMPARE on doubles allows a
    // relative difference of about 1e-12, which for present-day values is nearly 4 ms.
    QCOMPARE(Show(x), Full(expected));
    QCOMPARE(x, At(expected));
}

void TestDates::stoDErrors_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QString>("message");
    const auto lengthError = [](const QString &s) {
        return QStringLiteral("Invalid StoD input length (%1): \"%2\"").arg(s.size()).arg(s);
    };
    const auto inputError = [](const QString &s) { return QStringLiteral("Invalid StoD input: \"%1\"").arg(s); };
    // These lengths end in the middle of a field, and they get the message that names the length.
    // The length also names the row, so each stamp here needs a different one.
    for (const char *s : {"", "202", "20245", "2024051", "202405171", "20240517134", "2024051713450",
                          "202405171345070", "2024051713450708"})
        QTest::newRow(qPrintable(QStringLiteral("length %1").arg(qstrlen(s)))) << s << lengthError(s);
    // These stamps all have an accepted length, so they fail on content. "2024-1" gives month -1,
    // "2024 5 1" has blanks in its fields, and "2024-05-17" is ten long and so is split like an
    // hour stamp.
    for (const char *s : {"2024-05-17", "abcd", "20241301", "20240001", "20230229", "19000229",
                          "00000101", "2024051724", "202405171360", "20240517134560",
                          "2024 5 1", "2024-1", "2024+-01", "20240517134507-01"})
        QTest::newRow(s) << s << inputError(s);
}

void TestDates::stoDErrors()
{
    QFETCH(QString, stamp);
    QFETCH(QString, message);
    // A try block is used because the message is compared too, not just the exception's type.
    try {
        StoD(stamp);
        QFAIL("no error");
    } catch (const EConvertError &e) {
        QCOMPARE(e.message(), message);
    }
    // The same stamps must give the caller's default without throwing, for both kinds of error.
    QCOMPARE(StoDDef(stamp, 12.5), 12.5);
}

void TestDates::stampRoundTrip()
{
    // No field is at its lowest value, so a field that a shorter stamp drops, or keeps by mistake,
    // changes the result.
    const TDateTime x = At("2023-11-28 21:07:43.615");
    QCOMPARE(StoD(DtoS(3, x)), At("2023-01-01"));
    QCOMPARE(StoD(DtoS(4, x)), At("2023-11-01"));
    QCOMPARE(StoD(DtoS(5, x)), At("2023-11-28"));
    QCOMPARE(StoD(DtoS(6, x)), At("2023-11-28 21:00:00.000"));
    QCOMPARE(StoD(DtoS(7, x)), At("2023-11-28 21:07:00.000"));
    QCOMPARE(StoD(DtoS(8, x)), At("2023-11-28 21:07:43.000"));
    QCOMPARE(StoD(DtoS(9, x)), x);
}

void TestDates::stoDDef()
{
    QCOMPARE(StoDDef(QStringLiteral("-"), 0), 0.0);
    QCOMPARE(StoDDef(QStringLiteral("20240517"), 0), 45429.0);
    QCOMPARE(StoDDef(QString(), 3.0), 3.0);
}

void TestDates::adjustDateTime_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QList<int>>("by");   // years, months, days, hours, minutes, seconds, ms
    QTest::addColumn<QString>("expected");
    QTest::newRow("minutes over midnight and month")
        << "2024-01-31 23:30:00.000" << QList<int>{0, 0, 0, 0, 45, 0, 0} << "2024-02-01 00:15:00.000";
    QTest::newRow("back one month over the year")
        << "2024-01-15" << QList<int>{0, -1, 0, 0, 0, 0, 0} << "2023-12-15";
    QTest::newRow("days before months")
        << "2024-01-31" << QList<int>{0, 1, 1, 0, 0, 0, 0} << "2024-03-01";
    QTest::newRow("clamped to leap day")
        << "2024-03-31" << QList<int>{0, -1, 0, 0, 0, 0, 0} << "2024-02-29";
    QTest::newRow("leap day plus a year")
        << "2024-02-29 08:00:00.000" << QList<int>{1, 0, 0, 0, 0, 0, 0} << "2025-02-28 08:00:00.000";
    QTest::newRow("minus one millisecond")
        << "2024-03-01" << QList<int>{0, 0, 0, 0, 0, 0, -1} << "2024-02-29 23:59:59.999";
    QTest::newRow("thirteen months")
        << "2024-05-17" << QList<int>{0, 13, 0, 0, 0, 0, 0} << "2025-06-17";
    // Two years and one month back: the month count must borrow from the year correctly for
    // negative amounts larger than twelve.
    QTest::newRow("minus twenty-five months")
        << "2024-05-17" << QList<int>{0, -25, 0, 0, 0, 0, 0} << "2022-04-17";
    QTest::newRow("minus twelve months")
        << "2024-01-10" << QList<int>{0, -12, 0, 0, 0, 0, 0} << "2023-01-10";
    // A million hours is 41666 days and 16 hours; from 13:00 that ends at 05:00 one day later
    // still. In milliseconds the amount is 3.6e12, far beyond 32 bits.
    QTest::newRow("a million hours")
        << "2024-05-17 13:00:00.000" << QList<int>{0, 0, 0, 1000000, 0, 0, 0} << "2138-06-16 05:00:00.000";
    QTest::newRow("minus a leap year of seconds")
        << "2024-12-31 12:00:00.000" << QList<int>{0, 0, 0, 0, 0, -86400 * 366, 0} << "2023-12-31 12:00:00.000";
    // The time parts carry first, to 2024-01-01 01:01:01.000. One day makes it 2 January, and
    // thirteen months lead to 2025-02-02.
    QTest::newRow("everything at once")
        << "2023-12-31 23:59:59.999" << QList<int>{1, 1, 1, 1, 1, 1, 1} << "2025-02-02 01:01:01.000";
    // This row fixes the order. Two hours lead to 31 January 01:00, and a month later is clamped
    // to 29 February. Adding the month first would give 29 February 23:00 and then 1 March.
    QTest::newRow("carry before clamping")
        << "2024-01-30 23:00:00.000" << QList<int>{0, 1, 0, 2, 0, 0, 0} << "2024-02-29 01:00:00.000";
    QTest::newRow("nothing") << "2024-05-17 13:45:07.089" << QList<int>{0, 0, 0, 0, 0, 0, 0}
                             << "2024-05-17 13:45:07.089";
    // The start is -1.25 and the result must be 0.25. Plain addition would give -0.25, which shows
    // as the same moment, so it is the comparison of numbers in adjustDateTime that tells them
    // apart.
    QTest::newRow("across day 0")
        << "1899-12-29 06:00:00.000" << QList<int>{0, 0, 1, 0, 0, 0, 0} << "1899-12-30 06:00:00.000";
}

void TestDates::adjustDateTime()
{
    QFETCH(QString, from);
    QFETCH(QList<int>, by);
    QFETCH(QString, expected);
    const TDateTime x = AdjustDateTime(At(from), by[0], by[1], by[2], by[3], by[4], by[5], by[6]);
    QCOMPARE(Show(x), Full(expected));
    QCOMPARE(x, At(expected));
}

void TestDates::adjustOutOfRangeThrows()
{
    QVERIFY_THROWS_EXCEPTION(EConvertError, AdjustDateTime(At("9999-12-31"), 0, 0, 1, 0, 0, 0, 0));
    // Going back a month from January of year 1 leaves the calendar, and must throw rather than
    // clamp to its first day.
    QVERIFY_THROWS_EXCEPTION(EConvertError, AdjustDateTime(At("0001-01-31"), 0, -1, 0, 0, 0, 0, 0));
    QCOMPARE(EndOfMonth(AdjustDateTime(At("2024-03-10"), 0, -1, 0, 0, 0, 0, 0)), At("2024-02-29"));
}

void TestDates::monthBounds_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("days");
    QTest::newRow("leap February, time kept")
        << "2024-02-10 18:30:00.000" << "2024-02-01 18:30:00.000" << "2024-02-29 18:30:00.000" << 29;
    QTest::newRow("February") << "2023-02-28" << "2023-02-01" << "2023-02-28" << 28;
    QTest::newRow("December") << "2023-12-01" << "2023-12-01" << "2023-12-31" << 31;
    QTest::newRow("April") << "2023-04-30 00:00:00.001" << "2023-04-01 00:00:00.001"
                           << "2023-04-30 00:00:00.001" << 30;
    // The fraction must change sign with the date: the start is -29.25 and the end 1.25. Adding
    // two days to -1.25 would give 0.75, which is 30 December 18:00.
    QTest::newRow("month of day 0, before it")
        << "1899-12-29 06:00:00.000" << "1899-12-01 06:00:00.000" << "1899-12-31 06:00:00.000" << 31;
}

void TestDates::monthBounds()
{
    QFETCH(QString, date);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(int, days);
    QCOMPARE(Show(StartOfMonth(At(date))), Full(start));
    QCOMPARE(Show(EndOfMonth(At(date))), Full(end));
    QCOMPARE(StartOfMonth(At(date)), At(start));
    QCOMPARE(EndOfMonth(At(date)), At(end));
    QCOMPARE(DaysInMonthOfDate(At(date)), days);
}

void TestDates::daysInMonth_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("days");
    QTest::newRow("Feb 1900") << 2 << 1900 << 28;
    QTest::newRow("Feb 2000") << 2 << 2000 << 29;
    QTest::newRow("Feb 2024") << 2 << 2024 << 29;
    QTest::newRow("Feb 2023") << 2 << 2023 << 28;
    QTest::newRow("Feb 2100") << 2 << 2100 << 28;
    QTest::newRow("Jan") << 1 << 2023 << 31;
    QTest::newRow("Apr") << 4 << 2023 << 30;
    QTest::newRow("Sep") << 9 << 2023 << 30;
    QTest::newRow("Dec") << 12 << 2023 << 31;
    // An impossible month yields 0 days and does not throw, unlike encoding a date with such a
    // month.
    QTest::newRow("month 13") << 13 << 2023 << 0;
    QTest::newRow("month 0") << 0 << 2023 << 0;
}

void TestDates::daysInMonth()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, days);
    QCOMPARE(DaysInMonth(month, year), days);
}

void TestDates::daysInMonthOfCurrentYear()
{
    // Year 0 stands for the current year, so the clock is faked to make the answer independent of
    // the day the test runs.
    FakeClock clock(QDateTime(QDate(2024, 7, 1), QTime(9, 0)));
    QCOMPARE(DaysInMonth(2, 0), 29);
    clock.setDate(QDate(2023, 7, 1));
    // The clock has moved to a year without a leap day, so the year must be read afresh on each
    // call.
    QCOMPARE(DaysInMonth(2, 0), 28);
    QCOMPARE(DaysInMonth(3, 0), 31);
}

void TestDates::nextDayOfMonth_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1 after Jan 31") << 1 << "2024-01-31" << "2024-02-01";
    QTest::newRow("15 after Jan 20") << 15 << "2024-01-20" << "2024-02-15";
    // A day the month lacks means its last day, so 31 falls on 28 February here.
    QTest::newRow("31 after Feb 10, short month") << 31 << "2023-02-10" << "2023-02-28";
    QTest::newRow("31 after Feb 28") << 31 << "2023-02-28" << "2023-03-31";
    QTest::newRow("strictly after: same day") << 15 << "2024-01-15" << "2024-02-15";
    QTest::newRow("next day") << 16 << "2024-01-15" << "2024-01-16";
    QTest::newRow("over the year") << 5 << "2023-12-20" << "2024-01-05";
    QTest::newRow("30 after Jan 30, leap") << 30 << "2024-01-30" << "2024-02-29";
    // One day apart, this row and the next show the clamped day being compared with the start:
    // from the 27th the 28th still counts, from the 28th it does not.
    QTest::newRow("29 after Feb 27, not leap") << 29 << "2023-02-27" << "2023-02-28";
    QTest::newRow("29 after Feb 28, not leap") << 29 << "2023-02-28" << "2023-03-29";
    QTest::newRow("31 after Apr 30") << 31 << "2023-04-30" << "2023-05-31";
    QTest::newRow("time kept") << 1 << "2024-05-17 13:45:07.089" << "2024-06-01 13:45:07.089";
}

void TestDates::nextDayOfMonth()
{
    QFETCH(int, day);
    QFETCH(QString, after);
    QFETCH(QString, expected);
    const TDateTime x = NextDayOfMonth(day, At(after));
    QCOMPARE(Show(x), Full(expected));
    QCOMPARE(x, At(expected));
}

void TestDates::farOutsideTheCalendar_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("a trillion days") << 1e12;
    QTest::newRow("minus a trillion days") << -1e12;
    QTest::newRow("1e300") << 1e300;
    QTest::newRow("-1e300") << -1e300;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
}

void TestDates::farOutsideTheCalendar()
{
    // Values no calendar holds (a damaged setting, a fuzzed stamp) give some
    // date or an error, never an overflow.
    QFETCH(double, value);
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    // Which date comes out is left open and the year is not checked; the month and day just have
    // to be usable by callers that index or format them.
    QVERIFY(m >= 1 && m <= 12 && d >= 1 && d <= 31);
    QVERIFY(std::isfinite(StartOfMonth(value)));
    QVERIFY(std::isfinite(EndOfMonth(value)));
    QVERIFY(std::isfinite(NextDayOfMonth(31, value)));
    QVERIFY(DaysInMonthOfDate(value) >= 28);
    QVERIFY(!DateToIso(value).isEmpty());
    QVERIFY(!DtoS(17, value).isEmpty());
    // A finite value must still give a valid QDate, however far off it is; for infinity and NaN an
    // invalid one is accepted as well.
    QVERIFY(ToQDate(value).isValid() || !std::isfinite(value));
    // Reading such values is lenient, but calculating with them is not: a finite one throws, while
    // infinity and NaN count as 0, so one added day gives 1.0.
    if (std::isfinite(value))
        QVERIFY_THROWS_EXCEPTION(EConvertError, AdjustDateTime(value, 1, 0, 0, 0, 0, 0, 0));
    else
        QCOMPARE(AdjustDateTime(value, 0, 0, 1, 0, 0, 0, 0), 1.0);  // read as day 0
    // An invalid date has no day number: it is no date at all.
    QCOMPARE(FromQDate(QDate::fromJulianDay(std::numeric_limits<qint64>::max())), 0.0);
    QCOMPARE(FromQDate(QDate(0, 0, 0)), 0.0);
}

// Builds a main() without a GUI, so the test needs no display. The moc include after it is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"
