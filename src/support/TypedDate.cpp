// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TypedDate.h"

namespace {

int FullWidth(TDatePart part) { return part == TDatePart::Year ? 4 : 2; }

bool IsSeparator(QChar c)
{
    return c == u'-' || c == u'/' || c == u'.' || c == u',' || c == u' ';
}

// The month a name stands for (1 to 12), or 0.
int MonthOfName(const QString &name, const QLocale &locale)
{
    for (const QLocale &l : {locale, QLocale::c()}) {
        for (int m = 1; m <= 12; ++m) {
            const QString longName = l.monthName(m, QLocale::LongFormat);
            if (name.compare(l.monthName(m, QLocale::ShortFormat), Qt::CaseInsensitive) == 0
                || (name.size() >= 3 && longName.startsWith(name, Qt::CaseInsensitive)))
                return m;
        }
    }
    return 0;
}

struct TToken {
    QString text;
    bool digits;
};

} // namespace

TTypedDate ReadTypedDate(const QString &text, const std::vector<TDatePart> &parts, int from, const QDate &current,
                         const QDate &first, const QDate &last, const QLocale &locale)
{
    const auto refuse = [&](const QString &why) { return TTypedDate{QDate(), why}; };
    const QString notDate = QStringLiteral("\"%1\" is not a date.").arg(text);

    // Runs of digits and runs of letters; separators only part them.
    std::vector<TToken> tokens;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (IsSeparator(c)) {
            ++i;
            continue;
        }
        if (!c.isDigit() && !c.isLetter())
            return refuse(notDate);
        const bool digits = c.isDigit();
        qsizetype j = i;
        while (j < text.size() && !IsSeparator(text.at(j)) && text.at(j).isDigit() == digits
               && (digits || text.at(j).isLetter()))
            ++j;
        tokens.push_back({text.mid(i, j - i), digits});
        i = j;
    }
    if (tokens.empty())
        return refuse(notDate);

    int year = current.year(), month = current.month(), day = current.day();
    bool dayTyped = false;
    size_t p = size_t(qMax(0, from));
    const auto take = [&](TDatePart part, int value) {
        if (part == TDatePart::Year)
            year = value;
        else if (part == TDatePart::Month)
            month = value;
        else {
            day = value;
            dayTyped = true;
        }
    };
    for (const TToken &t : tokens) {
        if (p >= parts.size())
            return refuse(notDate + QStringLiteral(" It has more parts than a date."));
        if (!t.digits) {
            const int m = MonthOfName(t.text, locale);
            if (parts[p] != TDatePart::Month || m == 0)
                return refuse(notDate);
            take(TDatePart::Month, m);
            ++p;
            continue;
        }
        const int width = FullWidth(parts[p]);
        if (t.text.size() <= width) {
            if (parts[p] == TDatePart::Year && t.text.size() != 4)
                return refuse(notDate + QStringLiteral(" Type the year with four digits."));
            take(parts[p], t.text.toInt());
            ++p;
            continue;
        }
        // Digits alone cover several parts only at their full widths;
        // anything else could be read two ways.
        qsizetype at = 0;
        while (at < t.text.size()) {
            if (p >= parts.size())
                return refuse(notDate + QStringLiteral(" It has more digits than a date."));
            const int w = FullWidth(parts[p]);
            if (at + w > t.text.size())
                return refuse(notDate + QStringLiteral(" Type each part with all its digits, or put \"-\" between "
                                                       "the parts."));
            take(parts[p], t.text.mid(at, w).toInt());
            at += w;
            ++p;
        }
    }

    if (month < 1 || month > 12)
        return refuse(notDate + QStringLiteral(" There is no month %1.").arg(month));
    const QString range = QStringLiteral(" The box takes dates from %1 to %2.")
                              .arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate));
    if (!QDate(year, month, 1).isValid())
        return refuse(notDate + range);
    const int days = QDate(year, month, 1).daysInMonth();
    if (!dayTyped)
        day = qMin(day, days);  // the day kept from the box, in the month typed
    if (day < 1 || day > days)
        return refuse(notDate + QStringLiteral(" %1 %2 has %3 days.")
                                    .arg(QLocale::c().monthName(month), QString::number(year), QString::number(days)));
    const QDate date(year, month, day);
    if (!date.isValid() || (first.isValid() && date < first) || (last.isValid() && date > last))
        return refuse(notDate + range);
    return {date, QString()};
}
