// SPDX-License-Identifier: GPL-3.0-or-later
#include "budget/Budget.h"

#include "reports/Categories.h"

#include <QRegularExpression>
#include <algorithm>

bool ReadBudgetAmount(const QString &text, TAmount &amount)
{
    return ParseAmount(QString(text).remove(QLatin1Char(',')), amount) && amount >= 0;
}

TAmount RoundToCent(TAmount amount)
{
    constexpr TAmount cent = kAmountUnit / 100;
    const TAmount rest = amount % cent;
    TAmount down = amount - rest;
    if (rest * 2 >= cent)
        down += cent;
    else if (rest * 2 <= -cent)
        down -= cent;
    return down;
}

int TBudget::IndexOf(QStringView name) const
{
    for (size_t i = 0; i < FLines.size(); ++i)
        if (CompareCategoryNames(FLines[i].name, name) == 0)
            return int(i);
    return -1;
}

const TBudget::TLine *TBudget::Find(QStringView name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &FLines[size_t(i)];
}

std::optional<TAmount> TBudget::For(QStringView name, TMonthIndex month) const
{
    const TLine *line = Find(name);
    if (!line)
        return std::nullopt;
    const auto it = line->months.find(month);
    if (it != line->months.end())
        return it->second;
    return line->monthly;
}

TBudget::TLine &TBudget::LineFor(const QString &name)
{
    const int i = IndexOf(name);
    if (i >= 0)
        return FLines[size_t(i)];
    FLines.push_back({name, std::nullopt, {}});
    std::sort(FLines.begin(), FLines.end(),
              [](const TLine &a, const TLine &b) { return CompareCategoryNames(a.name, b.name) < 0; });
    return FLines[size_t(IndexOf(name))];
}

void TBudget::DropEmpty()
{
    FLines.erase(std::remove_if(FLines.begin(), FLines.end(),
                                [](const TLine &l) { return !l.monthly && l.months.empty(); }),
                 FLines.end());
}

void TBudget::SetMonthly(const QString &name, std::optional<TAmount> amount)
{
    LineFor(name).monthly = amount;
    DropEmpty();
}

void TBudget::SetMonth(const QString &name, TMonthIndex month, std::optional<TAmount> amount)
{
    TLine &line = LineFor(name);
    if (amount)
        line.months[month] = *amount;
    else
        line.months.erase(month);
    DropEmpty();
}

bool TBudget::Rename(const QStringList &from, const QString &to)
{
    std::vector<TLine> moved;
    for (const QString &name : from) {
        const int i = IndexOf(name);
        if (i < 0 || CompareCategoryNames(name, to) == 0)
            continue;
        moved.push_back(std::move(FLines[size_t(i)]));
        FLines.erase(FLines.begin() + i);
    }
    if (moved.empty()) {
        // Only the letter case changes: the line takes the new spelling.
        const int i = IndexOf(to);
        if (i < 0 || FLines[size_t(i)].name == to)
            return false;
        FLines[size_t(i)].name = to;
        return true;
    }
    // A merge: every month's budget is the sum of what each line gave it.
    if (const int i = IndexOf(to); i >= 0) {
        moved.push_back(std::move(FLines[size_t(i)]));
        FLines.erase(FLines.begin() + i);
    }
    TLine merged{to, std::nullopt, {}};
    for (const TLine &m : moved) {
        if (m.monthly)
            merged.monthly = AddAmounts(merged.monthly.value_or(0), *m.monthly);
        for (const auto &entry : m.months)
            merged.months[entry.first] = 0;
    }
    for (auto &[month, amount] : merged.months)
        for (const TLine &m : moved) {
            const auto it = m.months.find(month);
            amount = AddAmounts(amount, it != m.months.end() ? it->second : m.monthly.value_or(0));
        }
    LineFor(to) = std::move(merged);
    return true;
}

QString TBudget::ToText(const QString &registerName) const
{
    QString text = QStringLiteral("# Budget of %1: a category and its amount for every month, or a\n"
                                  "# category, a month (yyyy-mm) and its amount for that month alone.\n")
                       .arg(registerName);
    for (const TLine &line : FLines) {
        if (line.monthly)
            text += line.name + QLatin1Char('\t') + AmountTextPlain(*line.monthly) + QLatin1Char('\n');
        for (const auto &[month, amount] : line.months)
            text += QStringLiteral("%1\t%2-%3\t%4\n")
                        .arg(line.name)
                        .arg(YearOfMonth(month), 4, 10, QLatin1Char('0'))
                        .arg(MonthOfYear(month), 2, 10, QLatin1Char('0'))
                        .arg(AmountTextPlain(amount));
    }
    return text;
}

namespace {

bool ReadMonth(const QString &text, TMonthIndex &month)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    const int year = m.captured(1).toInt(), mon = m.captured(2).toInt();
    if (year < 1 || mon < 1 || mon > 12)
        return false;
    month = MonthIndexOf(year, mon);
    return true;
}

} // namespace

std::optional<TBudget> TBudget::Parse(const QString &text, int &badLine, QString &why)
{
    TBudget budget;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList fields = line.contains(QLatin1Char('\t')) ? line.split(QLatin1Char('\t'))
                                                               : line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString &f : fields)
            f = f.trimmed();
        fields.removeAll(QString());
        badLine = i + 1;
        if (fields.size() < 2 || fields.size() > 3) {
            why = QStringLiteral("a line holds a category and an amount, or a category, a month (yyyy-mm) "
                                 "and an amount");
            return std::nullopt;
        }
        TAmount amount = 0;
        if (!ReadBudgetAmount(fields.last(), amount)) {
            why = QStringLiteral("\"%1\" is not an amount of money").arg(fields.last());
            return std::nullopt;
        }
        if (fields.size() == 2) {
            budget.LineFor(fields.at(0)).monthly = amount;
            continue;
        }
        TMonthIndex month = 0;
        if (!ReadMonth(fields.at(1), month)) {
            why = QStringLiteral("\"%1\" is not a month written yyyy-mm").arg(fields.at(1));
            return std::nullopt;
        }
        budget.LineFor(fields.at(0)).months[month] = amount;
    }
    return budget;
}
