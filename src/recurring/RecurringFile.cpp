// SPDX-License-Identifier: GPL-3.0-or-later
#include "recurring/RecurringFile.h"
#include "register/SideFile.h"
#include "support/Strings.h"

#include <QStringList>
#include <algorithm>

namespace {

const char *const kUnitNames[] = {"days", "weeks", "months", "years"};

QString DateValue(const QDate &d) { return d.toString(Qt::ISODate); }

QDate ReadDate(const QString &text)
{
    if (text.size() != 10)
        return QDate();
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

bool ReadCount(const QString &text, int low, int high, int &value)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < low || n > high)
        return false;
    value = n;
    return true;
}

} // namespace

QString RecurringFileText(const std::vector<TRecurringEntry> &entries)
{
    QString out = QStringLiteral("# Ledgerbox recurring entries: one [entry] block each.\n"
                                 "version=%1\n").arg(kRecurringFileVersion);
    for (const TRecurringEntry &e : entries) {
        out += QStringLiteral("\n[entry]\n");
        auto line = [&](const char *key, const QString &value) {
            out += QLatin1String(key) + QLatin1Char('=') + value + QLatin1Char('\n');
        };
        line("description", OneLineText(e.description));
        line("category", OneLineText(e.category));
        line("amount", AmountTextPlain(e.amount));
        line("type", e.deposit ? QStringLiteral("deposit") : QStringLiteral("payment"));
        line("check", e.check == TCheckNumberRule::Next ? QStringLiteral("next") : QStringLiteral("none"));
        line("first", DateValue(e.first));
        line("repeat", QStringLiteral("%1 %2").arg(e.every).arg(QLatin1String(kUnitNames[int(e.unit)])));
        if (e.unit == TRepeatUnit::Months && e.day != 0)
            line("day", e.day == kLastDayOfMonth ? QStringLiteral("last") : QString::number(e.day));
        switch (e.end) {
        case TRecurringEnd::Never:
            line("end", QStringLiteral("never"));
            break;
        case TRecurringEnd::OnDate:
            line("end", QStringLiteral("on ") + DateValue(e.lastDate));
            break;
        case TRecurringEnd::AfterCount:
            line("end", QStringLiteral("after %1").arg(e.count));
            break;
        }
        line("enter", e.automatic ? QStringLiteral("without asking") : QStringLiteral("ask"));
        if (e.doneThrough.isValid())
            line("done", DateValue(e.doneThrough));
        if (!e.doneAlso.empty()) {
            QStringList dates;
            for (const QDate &d : e.doneAlso)
                dates << DateValue(d);
            line("also", dates.join(QLatin1Char(',')));
        }
    }
    return out;
}

std::vector<TRecurringEntry> ParseRecurringFile(const QString &text, const TSideFile &file)
{
    std::vector<TRecurringEntry> entries;
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool versionSeen = false;
    int blockLine = 0;           // the line of the open block's "[entry]"
    QStringList seen;            // the keys of the open block
    TRecurringEntry e;

    auto finish = [&] {
        if (blockLine == 0)
            return;
        for (const char *key : {"description", "amount", "type", "first", "repeat"})
            if (!seen.contains(QLatin1String(key)))
                throw file.LineError(blockLine, QStringLiteral("the entry has no %1.").arg(QLatin1String(key)));
        if (e.unit != TRepeatUnit::Months && seen.contains(QStringLiteral("day")))
            throw file.LineError(blockLine, QStringLiteral("a day of the month goes only with a monthly repeat."));
        if (e.end == TRecurringEnd::OnDate && e.lastDate < e.first)
            throw file.LineError(blockLine, QStringLiteral("the entry ends before its first date."));
        std::sort(e.doneAlso.begin(), e.doneAlso.end());
        e.doneAlso.erase(std::unique(e.doneAlso.begin(), e.doneAlso.end()), e.doneAlso.end());
        e.doneAlso.erase(std::remove_if(e.doneAlso.begin(), e.doneAlso.end(),
                                        [&](const QDate &d) { return e.doneThrough.isValid() && d <= e.doneThrough; }),
                         e.doneAlso.end());
        entries.push_back(std::move(e));
        e = TRecurringEntry();
        seen.clear();
        blockLine = 0;
    };

    for (int i = 0; i < lines.size(); ++i) {
        const int n = i + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (!versionSeen) {
            const qsizetype at = line.indexOf(QLatin1Char('='));
            if (at < 0 || line.left(at).trimmed() != QLatin1String("version"))
                throw file.LineError(n, QStringLiteral("the file does not start with its version (\"version=1\")."));
            int version = 0;
            if (!ReadCount(line.mid(at + 1).trimmed(), 1, 1000000, version))
                throw file.LineError(n, QStringLiteral("the version is not a number."));
            if (version > kRecurringFileVersion)
                throw file.LineError(n, QStringLiteral("the file was written by a newer Ledgerbox (version %1).").arg(version));
            versionSeen = true;
            continue;
        }
        if (line == QLatin1String("[entry]")) {
            finish();
            blockLine = n;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            throw file.LineError(n, QStringLiteral("\"%1\" is neither \"[entry]\" nor \"key=value\".").arg(line));
        if (blockLine == 0)
            throw file.LineError(n, QStringLiteral("a value before the first \"[entry]\"."));
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (seen.contains(key))
            throw file.LineError(n, QStringLiteral("%1 is given twice in one entry.").arg(key));
        seen << key;
        auto bad = [&](const QString &why) { return file.LineError(n, why); };
        if (key == QLatin1String("description")) {
            if (value.isEmpty())
                throw bad(QStringLiteral("the description is empty."));
            e.description = value;
        } else if (key == QLatin1String("category")) {
            e.category = value;
        } else if (key == QLatin1String("amount")) {
            // Written with or without digit grouping.
            TAmount a = 0;
            if (!ParseAmount(QString(value).remove(QLatin1Char(',')), a) || RoundToCents(a) <= 0)
                throw bad(QStringLiteral("\"%1\" is not an amount above zero.").arg(value));
            e.amount = a;
        } else if (key == QLatin1String("type")) {
            if (value != QLatin1String("payment") && value != QLatin1String("deposit"))
                throw bad(QStringLiteral("the type is payment or deposit, not \"%1\".").arg(value));
            e.deposit = value == QLatin1String("deposit");
        } else if (key == QLatin1String("check")) {
            if (value != QLatin1String("none") && value != QLatin1String("next"))
                throw bad(QStringLiteral("the check number rule is none or next, not \"%1\".").arg(value));
            e.check = value == QLatin1String("next") ? TCheckNumberRule::Next : TCheckNumberRule::None;
        } else if (key == QLatin1String("first")) {
            e.first = ReadDate(value);
            if (!e.first.isValid())
                throw bad(QStringLiteral("\"%1\" is not a date (yyyy-mm-dd).").arg(value));
        } else if (key == QLatin1String("repeat")) {
            const QStringList parts = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const auto unit = parts.size() == 2 ? std::find(std::begin(kUnitNames), std::end(kUnitNames), parts[1])
                                                : std::end(kUnitNames);
            if (unit == std::end(kUnitNames) || !ReadCount(parts[0], 1, kMaxRepeatEvery, e.every))
                throw bad(QStringLiteral("the repeat is a number from 1 to %1 and days, weeks, months or years, "
                                         "not \"%2\".").arg(kMaxRepeatEvery).arg(value));
            e.unit = TRepeatUnit(unit - std::begin(kUnitNames));
        } else if (key == QLatin1String("day")) {
            if (value == QLatin1String("last"))
                e.day = kLastDayOfMonth;
            else if (!ReadCount(value, 1, 31, e.day))
                throw bad(QStringLiteral("the day of the month is 1 to 31 or last, not \"%1\".").arg(value));
        } else if (key == QLatin1String("end")) {
            if (value == QLatin1String("never")) {
                e.end = TRecurringEnd::Never;
            } else if (value.startsWith(QLatin1String("on "))) {
                e.end = TRecurringEnd::OnDate;
                e.lastDate = ReadDate(value.mid(3).trimmed());
                if (!e.lastDate.isValid())
                    throw bad(QStringLiteral("\"%1\" is not a date (yyyy-mm-dd).").arg(value.mid(3).trimmed()));
            } else if (value.startsWith(QLatin1String("after ")) && ReadCount(value.mid(6).trimmed(), 1, 100000, e.count)) {
                e.end = TRecurringEnd::AfterCount;
            } else {
                throw bad(QStringLiteral("the end is never, on a date or after a number of times, not \"%1\".").arg(value));
            }
        } else if (key == QLatin1String("enter")) {
            if (value != QLatin1String("ask") && value != QLatin1String("without asking"))
                throw bad(QStringLiteral("enter is ask or without asking, not \"%1\".").arg(value));
            e.automatic = value == QLatin1String("without asking");
        } else if (key == QLatin1String("done")) {
            e.doneThrough = ReadDate(value);
            if (!e.doneThrough.isValid())
                throw bad(QStringLiteral("\"%1\" is not a date (yyyy-mm-dd).").arg(value));
        } else if (key == QLatin1String("also")) {
            for (const QString &part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QDate d = ReadDate(part.trimmed());
                if (!d.isValid())
                    throw bad(QStringLiteral("\"%1\" is not a date (yyyy-mm-dd).").arg(part.trimmed()));
                e.doneAlso.push_back(d);
            }
        } else {
            throw bad(QStringLiteral("unknown key \"%1\".").arg(key));
        }
    }
    finish();
    return entries;
}
