// SPDX-License-Identifier: GPL-3.0-or-later
#include "recurring/RecurringEntry.h"

#include <QLocale>
#include <algorithm>

namespace {

// The day in the month (year, month), the last day when the month is shorter.
QDate DayInMonth(int year, int month, int day)
{
    const int length = QDate(year, month, 1).daysInMonth();
    return QDate(year, month, day == kLastDayOfMonth || day > length ? length : day);
}

int MonthNumber(const QDate &d) { return d.year() * 12 + d.month() - 1; }

} // namespace

bool TRecurringEntry::operator==(const TRecurringEntry &o) const
{
    return description == o.description && category == o.category && amount == o.amount && deposit == o.deposit
           && check == o.check && first == o.first && unit == o.unit && every == o.every && day == o.day
           && end == o.end && lastDate == o.lastDate && count == o.count && automatic == o.automatic
           && doneThrough == o.doneThrough && doneAlso == o.doneAlso;
}

QDate TRecurringEntry::Occurrence(int k) const
{
    if (!first.isValid() || k < 0 || every < 1)
        return QDate();
    if (end == TRecurringEnd::AfterCount && k >= count)
        return QDate();
    QDate d;
    switch (unit) {
    case TRepeatUnit::Days:
        d = first.addDays(qint64(k) * every);
        break;
    case TRepeatUnit::Weeks:
        d = first.addDays(qint64(k) * every * 7);
        break;
    case TRepeatUnit::Months: {
        const int wanted = day == 0 ? first.day() : day;
        // The first date's month holds occurrence 0 unless its day is earlier.
        const int shift = DayInMonth(first.year(), first.month(), wanted) < first ? 1 : 0;
        const qint64 m = MonthNumber(first) + (qint64(k) + shift) * every;
        if (m / 12 > 9999)
            return QDate();
        d = DayInMonth(int(m / 12), int(m % 12) + 1, wanted);
        break;
    }
    case TRepeatUnit::Years: {
        const qint64 y = first.year() + qint64(k) * every;
        if (y > 9999)
            return QDate();
        d = DayInMonth(int(y), first.month(), first.day());
        break;
    }
    }
    if (end == TRecurringEnd::OnDate && (!lastDate.isValid() || d > lastDate))
        return QDate();
    return d;
}

int TRecurringEntry::FirstIndexFrom(const QDate &date) const
{
    if (!first.isValid() || !date.isValid() || date <= first || every < 1)
        return 0;
    // An estimate a little low, then forward to the first one on or after date.
    qint64 k = 0;
    switch (unit) {
    case TRepeatUnit::Days:
        k = first.daysTo(date) / every;
        break;
    case TRepeatUnit::Weeks:
        k = first.daysTo(date) / (7 * qint64(every));
        break;
    case TRepeatUnit::Months:
        k = (MonthNumber(date) - MonthNumber(first)) / every - 1;
        break;
    case TRepeatUnit::Years:
        k = (date.year() - first.year()) / every - 1;
        break;
    }
    k = std::clamp<qint64>(k - 1, 0, 1 << 28);
    // The estimate is never more than a few steps low; with an end, the
    // occurrences may stop before date.
    for (int guard = 0; guard < 8; ++guard) {
        const QDate d = Occurrence(int(k));
        if (!d.isValid() || d >= date)
            break;
        ++k;
    }
    return int(k);
}

std::vector<QDate> TRecurringEntry::OccurrencesBetween(const QDate &from, const QDate &to) const
{
    std::vector<QDate> dates;
    for (int k = FirstIndexFrom(from);; ++k) {
        const QDate d = Occurrence(k);
        if (!d.isValid() || d > to)
            break;
        if (d >= from)
            dates.push_back(d);
    }
    return dates;
}

bool TRecurringEntry::IsOccurrence(const QDate &date) const
{
    return date.isValid() && Occurrence(FirstIndexFrom(date)) == date;
}

bool TRecurringEntry::IsDone(const QDate &occurrence) const
{
    if (doneThrough.isValid() && occurrence <= doneThrough)
        return true;
    return std::binary_search(doneAlso.begin(), doneAlso.end(), occurrence);
}

void TRecurringEntry::MarkDone(const QDate &occurrence)
{
    if (IsDone(occurrence))
        return;
    doneAlso.insert(std::upper_bound(doneAlso.begin(), doneAlso.end(), occurrence), occurrence);
    // The occurrences dealt with in turn move the mark on.
    for (;;) {
        const QDate next = Occurrence(doneThrough.isValid() ? FirstIndexFrom(doneThrough.addDays(1)) : 0);
        if (!next.isValid() || doneAlso.empty() || doneAlso.front() != next)
            break;
        doneThrough = next;
        doneAlso.erase(doneAlso.begin());
    }
}

QDate TRecurringEntry::NextDate() const
{
    int k = doneThrough.isValid() ? FirstIndexFrom(doneThrough.addDays(1)) : 0;
    for (;; ++k) {
        const QDate d = Occurrence(k);
        if (!d.isValid() || !IsDone(d))
            return d;
    }
}

QString TRecurringEntry::RepeatText() const
{
    static const char *const kUnits[][2] = {{"day", "days"}, {"week", "weeks"}, {"month", "months"}, {"year", "years"}};
    static const char *const kEveryOne[] = {"Daily", "Weekly", "Monthly", "Yearly"};
    const int u = int(unit);
    QString text = every == 1 ? QLatin1String(kEveryOne[u])
                              : QStringLiteral("Every %1 %2").arg(every).arg(QLatin1String(kUnits[u][1]));
    if (unit == TRepeatUnit::Months) {
        const int d = day == 0 ? first.day() : day;
        text += d == kLastDayOfMonth ? QStringLiteral(" on the last day") : QStringLiteral(" on the %1").arg(OrdinalText(d));
    } else if (unit == TRepeatUnit::Years && first.isValid()) {
        text += QStringLiteral(" on %1").arg(QLocale::c().toString(first, QStringLiteral("d MMMM")));
    }
    if (end == TRecurringEnd::OnDate)
        text += QStringLiteral(", until %1").arg(lastDate.toString(Qt::ISODate));
    else if (end == TRecurringEnd::AfterCount)
        text += count == 1 ? QStringLiteral(", once") : QStringLiteral(", %1 times").arg(count);
    return text;
}

QString OrdinalText(int n)
{
    const int tens = n % 100;
    const char *suffix = (tens >= 11 && tens <= 13) ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
    return QString::number(n) + QLatin1String(suffix);
}

QString RecurringCountText(int n)
{
    return n == 1 ? QStringLiteral("1 recurring entry") : QStringLiteral("%1 recurring entries").arg(n);
}
