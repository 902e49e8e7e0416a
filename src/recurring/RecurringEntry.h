// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recurring entry: what it enters (description, category, amount, payment
// or deposit, the check number rule), when (the first date, the repeat, the
// optional end) and the record of which of its occurrences were dealt with.
//
// Occurrence k (from 0) is worked out from the rule alone, never from the
// one before, so nothing drifts: every N days or weeks counts days from the
// first date; every N months falls on the chosen day of the month, the last
// day when the month is shorter (the 31st is the 28th or 29th in February)
// or when "last day of month" is chosen; every N years falls on the first
// date's day and month (29 February is the 28th in other years). Dates
// before the first date are no occurrences.
//
// What was dealt with (entered or skipped) is kept as a date up to which
// every occurrence was, and the few later ones dealt with out of turn. The
// next occurrence is the first one after that which was not.
#include "register/Amounts.h"

#include <QDate>
#include <QString>
#include <vector>

enum class TRepeatUnit { Days, Weeks, Months, Years };
enum class TRecurringEnd { Never, OnDate, AfterCount };
enum class TCheckNumberRule { None, Next };

// Monthly on the last day of each month.
constexpr int kLastDayOfMonth = -1;
// The longest repeat, in units.
constexpr int kMaxRepeatEvery = 999;

struct TRecurringEntry {
    QString description;
    QString category;       // one name or a multi-category list
    TAmount amount = 0;     // above zero
    bool deposit = false;
    TCheckNumberRule check = TCheckNumberRule::None;
    QDate first;
    TRepeatUnit unit = TRepeatUnit::Months;
    int every = 1;          // 1 to kMaxRepeatEvery
    int day = 0;            // Months: 1 to 31 or kLastDayOfMonth; 0 for the first date's day
    TRecurringEnd end = TRecurringEnd::Never;
    QDate lastDate;         // OnDate: no occurrence after it
    int count = 0;          // AfterCount: this many occurrences in all
    bool automatic = false; // "enter without asking"

    // Dealt with: every occurrence up to doneThrough (invalid: none), and
    // the dates in doneAlso (rising, all after doneThrough).
    QDate doneThrough;
    std::vector<QDate> doneAlso;

    bool operator==(const TRecurringEntry &o) const;

    // Occurrence k, or an invalid date past the end.
    QDate Occurrence(int k) const;
    // The number of the first occurrence on or after date (it may be past
    // the end).
    int FirstIndexFrom(const QDate &date) const;
    // The occurrences from..to (both included), oldest first.
    std::vector<QDate> OccurrencesBetween(const QDate &from, const QDate &to) const;
    // Whether date is an occurrence of the rule.
    bool IsOccurrence(const QDate &date) const;

    bool IsDone(const QDate &occurrence) const;
    // Notes an occurrence as dealt with (entered or skipped).
    void MarkDone(const QDate &occurrence);
    // The first occurrence not dealt with; invalid when the rule has ended.
    QDate NextDate() const;

    // The repeat in words: "Monthly on the 31st", "Every 2 weeks",
    // "Yearly on 29 February", with the end ("until 2027-12-31", "12 times").
    QString RepeatText() const;
};

// "1st", "2nd", "3rd", "11th", "31st".
QString OrdinalText(int n);
// "2 recurring entries" / "1 recurring entry".
QString RecurringCountText(int n);
