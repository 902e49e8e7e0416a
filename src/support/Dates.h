// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dates as date-time values: a double whose whole part counts days from
// 1899-12-30 and whose fraction is the time of day. 0 means "no date".
#include <QDate>
#include <QString>
#include <cstdint>

using TDateTime = double;

QString DateToIso(TDateTime d);
QString DtoS(std::uint8_t precision, TDateTime d);
TDateTime StoD(const QString &s);                 // throws EConvertError
TDateTime StoDDef(const QString &s, TDateTime def);
TDateTime AdjustDateTime(TDateTime x, int years, int months, int days, int hours,
                         int minutes, int seconds, int milliseconds);
TDateTime StartOfMonth(TDateTime x);
TDateTime EndOfMonth(TDateTime x);
int DaysInMonth(int month, int year);
int DaysInMonthOfDate(TDateTime x);
TDateTime NextDayOfMonth(int day, TDateTime x);

// Conversions between the date scale and calendar dates. EncodeDate and
// EncodeDateTime throw EConvertError for a date or time outside the calendar
// (years 1 to 9999); AdjustDateTime does the same when its result leaves it.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms);
void DecodeDate(TDateTime d, int &year, int &month, int &day);
// Date and time of day, the time rounded to the millisecond.
void DecodeDateTime(TDateTime d, int &year, int &month, int &day, int &hour, int &minute,
                    int &second, int &ms);
TDateTime DateOf(TDateTime d);                    // the whole part (no time)
QDate ToQDate(TDateTime d);
TDateTime FromQDate(const QDate &d);
