// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ChartData.h"

#include "register/RegisterTable.h"
#include "support/Strings.h"

#include <QDate>
#include <algorithm>

namespace {

// Beyond this many rows a change reads the whole table again: cheaper than
// following it row by row.
constexpr int kRebuildRows = 50000;

// Whether the inclusive column range holds a cell the figures are read from. The category is among
// them although balances ignore it, because the kept months are split by category.
bool TouchesFigures(int firstCol, int lastCol)
{
    for (const int col : {int(colDate), int(colCat), int(colPayment), int(colDeposit)})
        if (col >= firstCol && col <= lastCol)
            return true;
    return false;
}

// Division rounding down, where C++ rounds toward zero: -7 / 5 gives -1 with a remainder of -2,
// the signs differ, and the result becomes -2. AxisMarks needs this for ranges below zero.
TAmount FloorDiv(TAmount a, TAmount b)
{
    TAmount q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Rounds up by mirroring: 7 and 5 give -FloorDiv(-7, 5), which is 2.
TAmount CeilDiv(TAmount a, TAmount b) { return -FloorDiv(-a, b); }

} // namespace

qint64 FirstDayOfMonth(TMonthIndex m) { return QDate(YearOfMonth(m), MonthOfYear(m), 1).toJulianDay(); }

// One day before the next month begins, so month lengths and leap years are left to QDate.
qint64 LastDayOfMonth(TMonthIndex m) { return FirstDayOfMonth(m + 1) - 1; }

// Needs a real Julian day; the markers kNoDay and kEmptyRow must be filtered out before the call.
TMonthIndex MonthOfDay(qint64 day)
{
    const QDate d = QDate::fromJulianDay(day);
    return MonthIndexOf(d.year(), d.month());
}

// Accepts exactly "yyyy-mm-dd", with no blanks around it, and gives kNoDay for anything else.
// "2024-02-30" passes the digit checks but is turned down by QDate::isValid.
qint64 EntryDay(TCellText cell)
{
    if (cell.size() != 10 || cell.at(4) != u'-' || cell.at(7) != u'-')
        return kNoDay;
    int n[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int part = 0; part < 3; ++part) {
        for (int i = 0; i < lengths[part]; ++i) {
            const char16_t c = cell.at(starts[part] + i);
            if (c < u'0' || c > u'9')
                return kNoDay;
            n[part] = n[part] * 10 + (c - u'0');
        }
    }
    if (n[0] < 1)
        return kNoDay;
    const QDate date(n[0], n[1], n[2]);
    return date.isValid() ? date.toJulianDay() : kNoDay;
}

// What the entry does to the balance: a payment of 12.50 gives -12.50, a deposit of 12.50 gives
// 12.50. The category plays no part, so switching refunds on or off leaves balances alone.
TAmount BalanceChange(const TRegisterTable &table, int row)
{
    const TCellText payment = table.CellView(colPayment, row);
    if (IsPaymentText(payment))
        return NegateAmount(ReadAmountText(payment));
    return ReadAmountText(table.CellView(colDeposit, row));
}

TMonthRange QuickRange(TQuickRange kind, const TMonthRange &entryMonths, TMonthIndex today)
{
    const int year = YearOfMonth(today);
    switch (kind) {
    case TQuickRange::Last12:
        if (entryMonths.IsEmpty())
            return {today - 11, today};
        // Counts back from the newest entry, not from today: entries from 2020-03 to 2024-06 give
        // 2023-07 to 2024-06. A register that begins later than that starts the range at its first
        // month.
        return {std::max(entryMonths.first, entryMonths.last - 11), entryMonths.last};
    case TQuickRange::ThisYear: {
        // Entries dated ahead within this year stretch the range: with today in March and the
        // newest entry in May it runs from January to May.
        TMonthIndex last = today;
        if (!entryMonths.IsEmpty() && YearOfMonth(entryMonths.last) == year)
            last = std::max(last, entryMonths.last);
        return {MonthIndexOf(year, 1), last};
    }
    case TQuickRange::LastYear:
        return {MonthIndexOf(year - 1, 1), MonthIndexOf(year - 1, 12)};
    case TQuickRange::All:
        if (entryMonths.IsEmpty())
            return {today, today};
        return entryMonths;
    }
    return entryMonths;
}

// Keeps the number of points for Balance moderate: 36 months are at most 1096 days, and 240 months
// are about 1044 weeks.
TBalanceStep BalanceStepFor(const TMonthRange &range)
{
    if (range.Count() <= 36)
        return TBalanceStep::Day;
    if (range.Count() <= 240)
        return TBalanceStep::Week;
    return TBalanceStep::Month;
}

// Tries steps of 1, 2 and 5 times a power of ten, smallest first, and takes the first whose
// multiples cover low to high with at most maxMarks marks. For 0 to 470.00 and 6 marks, a step of
// 50.00 needs 11 marks and 100.00 needs 6, so the marks are 0, 100.00 and on to 500.00.
std::vector<TAmount> AxisMarks(TAmount low, TAmount high, int maxMarks)
{
    if (low > high)
        std::swap(low, high);
    // A flat range has no height to divide, so it is stretched to include zero: 250.00 alone
    // becomes 0 to 250.00. If both ends are zero, the top becomes 100 units.
    if (low == high) {
        low = std::min<TAmount>(low, 0);
        high = std::max<TAmount>(high, 0);
        if (low == high)
            high = 100 * kAmountUnit;
    }
    // Two marks are the least that can enclose a range, one at each end.
    maxMarks = std::max(maxMarks, 2);
    // Steps of 0.01, 0.02, 0.05, 0.10 ... in ten-thousandths, up to 5e18.
    TAmount step = 100;
    bool found = false;
    for (TAmount decade = 100; !found; decade *= 10) {
        for (const TAmount factor : {1, 2, 5}) {
            step = decade * factor;
            if (CeilDiv(high, step) - FloorDiv(low, step) + 1 <= maxMarks) {
                found = true;
                break;
            }
        }
        // Leaves before the next decade, times 5, would pass kAmountMax. If no step fitted, the
        // last one tried is used.
        if (decade > kAmountMax / 10 / 5)
            break;
    }
    std::vector<TAmount> marks;
    const TAmount from = FloorDiv(low, step), to = CeilDiv(high, step);
    for (TAmount k = from; k <= to; ++k)
        marks.push_back(k * step);
    return marks;
}

// --- TChartData ---------------------------------------------------------------

void TChartData::TDay::Add(TAmount change)
{
    // Balances here count from zero at the start of the day; Balance() adds what came before.
    // Changes of 50, -80 and 10 give 50, -30 and -20: low is -30 at entry 1, high is 50 at entry
    // 0, sum is -20. Calls must come in row order, since low, high and firstChange depend on it.
    const TAmount balance = AddAmounts(sum, change);
    if (entries == 0) {
        firstChange = change;
        low = high = balance;
        lowAt = highAt = 0;
    } else {
        // The strict comparisons keep the first entry at which the low or high was reached when a
        // later one equals it.
        if (balance < low) {
            low = balance;
            lowAt = entries;
        }
        if (balance > high) {
            high = balance;
            highAt = entries;
        }
    }
    sum = balance;
    ++entries;
}

TChartData::TChartData(const TRegisterTable &table, bool categoryRefunds)
    : FTable(table), FRefunds(categoryRefunds), FOpeningTexts{QStringLiteral("Opening balance")}
{
    Rebuild();
}

void TChartData::SetOpeningTexts(const QStringList &texts)
{
    QStringList all{QStringLiteral("Opening balance")};
    for (const QString &t : texts)
        if (!t.trimmed().isEmpty())
            all << t.trimmed();
    if (all == FOpeningTexts)
        return;
    FOpeningTexts = all;
    Rebuild();
}

bool TChartData::IsOpeningAt(int tableRow) const
{
    if (tableRow < 1 || tableRow >= FTable.RowCount())
        return false;
    if (!IsBlank(FTable.CellView(colCat, tableRow)) || IsPaymentText(FTable.CellView(colPayment, tableRow)))
        return false;
    const QString desc = FTable.Cell(colDesc, tableRow).trimmed();
    for (const QString &t : FOpeningTexts)
        if (desc.compare(t, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

qint64 TChartData::OpeningDay() const
{
    return FOpeningRow && !FRowDay.empty() ? FRowDay.front() : kNoDay;
}

void TChartData::RecheckOpening(qint64 before, int tableRow)
{
    FOpeningRow = IsOpeningAt(tableRow);
    const qint64 after = OpeningDay();
    if (before != after) {
        Touch(before);
        Touch(after);
    }
}

namespace {

// A row with nothing in any cell (the blank row of an empty register) is no
// entry: it is neither drawn nor counted as an entry without a date.
constexpr qint64 kEmptyRow = kNoDay + 1;

bool IsEmptyRow(const TRegisterTable &table, int row)
{
    for (int c = 0; c < kRegisterCols; ++c)
        if (!IsBlank(table.CellView(c, row)))
            return false;
    return true;
}

} // namespace

// Reads one row's day and balance change. The scan over all cells runs only when the date is
// unreadable, to tell a blank row (kEmptyRow) from an undated entry (kNoDay); both get a change of
// 0.
void TChartData::ReadRow(int row, qint64 &day, TAmount &change) const
{
    day = EntryDay(FTable.CellView(colDate, row));
    if (day == kNoDay && IsEmptyRow(FTable, row)) {
        day = kEmptyRow;
        change = 0;
        return;
    }
    change = day == kNoDay ? 0 : BalanceChange(FTable, row);
}

void TChartData::Rebuild()
{
    const int entries = FTable.RowCount() - 1;
    FRowDay.assign(size_t(entries), kNoDay);
    FRowChange.assign(size_t(entries), 0);
    FUndated = 0;
    FDays.clear();
    FMonths.clear();
    FTouched.clear();
    FOpeningRow = IsOpeningAt(1);
    auto hint = FDays.end();
    for (int row = 1; row <= entries; ++row) {
        qint64 day;
        TAmount change;
        ReadRow(row, day, change);
        FRowDay[size_t(row - 1)] = day;
        FRowChange[size_t(row - 1)] = change;
        if (day == kNoDay)
            ++FUndated;
        if (day == kNoDay || day == kEmptyRow)
            continue;
        // Entries of one day usually follow each other.
        if (hint == FDays.end() || hint->first != day)
            hint = FDays.try_emplace(day).first;
        hint->second.Add(change);
    }
}

// Notes a day whose figures are out of date. The same day may be noted repeatedly, as Settle
// removes duplicates; the two marker values have no figures and are skipped.
void TChartData::Touch(qint64 day)
{
    if (day != kNoDay && day != kEmptyRow)
        FTouched.push_back(day);
}

// Rebuilds the touched days from the kept row values. A change cannot simply be subtracted,
// because a day's low and high depend on the order of its entries. FRowDay and FRowChange must be
// up to date before the call.
void TChartData::Settle()
{
    if (FTouched.empty())
        return;
    std::sort(FTouched.begin(), FTouched.end());
    FTouched.erase(std::unique(FTouched.begin(), FTouched.end()), FTouched.end());
    // A touched day left without rows stays erased, so EntryMonths sees only days that hold
    // entries. Its month is dropped too and worked out again on demand.
    for (const qint64 day : FTouched) {
        FDays.erase(day);
        FMonths.erase(MonthOfDay(day));
    }
    const qint64 lo = FTouched.front(), hi = FTouched.back();
    for (size_t i = 0; i < FRowDay.size(); ++i) {
        const qint64 day = FRowDay[i];
        // The cheap bounds test spares most rows of a small edit the binary search.
        if (day < lo || day > hi || !std::binary_search(FTouched.begin(), FTouched.end(), day))
            continue;
        FDays[day].Add(FRowChange[i]);
    }
    FTouched.clear();
}

void TChartData::RowsChanged(int first, int last, int firstCol, int lastCol)
{
    // The first entry's description decides whether it is the opening balance.
    const bool opening = first <= 1 && colDesc >= firstCol && colDesc <= lastCol;
    if (!TouchesFigures(firstCol, lastCol) && !opening)
        return;
    first = std::max(first, 1);
    last = std::min(last, int(FRowDay.size()));
    if (first > last)
        return;
    if (last - first >= kRebuildRows) {
        Rebuild();
        return;
    }
    const qint64 openingBefore = OpeningDay();
    for (int row = first; row <= last; ++row) {
        qint64 &day = FRowDay[size_t(row - 1)];
        if (day == kNoDay)
            --FUndated;
        Touch(day);
        ReadRow(row, day, FRowChange[size_t(row - 1)]);
        if (day == kNoDay)
            ++FUndated;
        Touch(day);
    }
    if (first == 1)
        RecheckOpening(openingBefore, 1);
    Settle();
}

void TChartData::RowsInserted(int first, int last)
{
    first = std::max(first, 1);
    if (first > last || first > int(FRowDay.size()) + 1 || last - first >= kRebuildRows
        || FTable.RowCount() - 1 != int(FRowDay.size()) + (last - first + 1)) {
        Rebuild();
        return;
    }
    const size_t at = size_t(first - 1), count = size_t(last - first + 1);
    const qint64 openingBefore = OpeningDay();
    FRowDay.insert(FRowDay.begin() + qsizetype(at), count, kNoDay);
    FRowChange.insert(FRowChange.begin() + qsizetype(at), count, 0);
    for (int row = first; row <= last; ++row) {
        qint64 &day = FRowDay[size_t(row - 1)];
        ReadRow(row, day, FRowChange[size_t(row - 1)]);
        if (day == kNoDay)
            ++FUndated;
        Touch(day);
    }
    if (first == 1)
        RecheckOpening(openingBefore, 1);
    Settle();
}

void TChartData::RowsRemoving(int first, int last)
{
    first = std::max(first, 1);
    last = std::min(last, int(FRowDay.size()));
    if (first > last)
        return;
    const qint64 openingBefore = OpeningDay();
    for (int row = first; row <= last; ++row) {
        const qint64 day = FRowDay[size_t(row - 1)];
        if (day == kNoDay)
            --FUndated;
        Touch(day);
    }
    // The table still holds the rows: the first entry to come is the one after them.
    const bool firstGoes = first == 1;
    FRowDay.erase(FRowDay.begin() + (first - 1), FRowDay.begin() + last);
    FRowChange.erase(FRowChange.begin() + (first - 1), FRowChange.begin() + last);
    if (firstGoes)
        RecheckOpening(openingBefore, last + 1);
    Settle();
}

void TChartData::SetCategoryRefunds(bool on)
{
    if (on == FRefunds)
        return;
    FRefunds = on;
    // Only the split into categories depends on this setting; the daily balances stay valid.
    FMonths.clear();
}

TMonthRange TChartData::EntryMonths() const
{
    if (FDays.empty())
        return {};
    return {MonthOfDay(FDays.begin()->first), MonthOfDay(FDays.rbegin()->first)};
}

void TChartData::EnsureMonths(const TMonthRange &range)
{
    if (range.IsEmpty())
        return;
    // The months of the range that hold entries and are not kept yet.
    std::vector<TMonthIndex> needed;
    const auto end = FDays.upper_bound(LastDayOfMonth(range.last));
    for (auto it = FDays.lower_bound(FirstDayOfMonth(range.first)); it != end;) {
        const TMonthIndex m = MonthOfDay(it->first);
        if (!FMonths.count(m))
            needed.push_back(m);
        it = FDays.lower_bound(FirstDayOfMonth(m + 1));
    }
    if (needed.empty())
        return;
    const TMonthIndex base = needed.front();
    std::vector<TMonth *> targets(size_t(needed.back() - base + 1), nullptr);
    for (const TMonthIndex m : needed)
        targets[size_t(m - base)] = &FMonths[m];
    const qint64 lo = FirstDayOfMonth(needed.front()), hi = LastDayOfMonth(needed.back());

    std::vector<TAllocation> allocations;
    qint64 lastDay = kNoDay;
    TMonth *month = nullptr;
    // The opening balance is the balance line's start, not money in.
    const size_t from = FOpeningRow ? 1 : 0;
    for (size_t i = from; i < FRowDay.size(); ++i) {
        const qint64 day = FRowDay[i];
        if (day < lo || day > hi)
            continue;
        if (day != lastDay) {
            lastDay = day;
            month = targets[size_t(MonthOfDay(day) - base)];
        }
        if (!month)
            continue;
        // Classified as with refunds on, so that a deposit keeps its category.
        const int row = int(i) + 1;
        const TEntryClass entry = ClassifyEntry(FTable, row, true);
        const bool payment = IsPaymentText(FTable.CellView(colPayment, row));
        const bool refund = !payment && entry.category != kIncomeCategory;
        AllocateClassified(entry, TAllocMode::Summary, allocations);
        if (payment) {
            month->payments = AddAmounts(month->payments, entry.amount);
            for (const TAllocation &a : allocations)
                month->out.Add(a.name, a.amount);
        } else {
            month->deposits = AddAmounts(month->deposits, refund ? NegateAmount(entry.amount) : entry.amount);
            for (const TAllocation &a : allocations)
                month->in.Add(a.name, refund ? NegateAmount(a.amount) : a.amount);
        }
        ++month->entries;
    }
}

std::vector<TChartData::TFlow> TChartData::Flows(const TMonthRange &range, QHash<QString, int> *index)
{
    EnsureMonths(range);
    std::vector<TFlow> flows;
    QHash<QString, int> own;
    QHash<QString, int> &at = index ? *index : own;
    at.clear();
    auto slot = [&](const TCategoryTable &t, int k) -> TFlow & {
        const auto it = at.constFind(t.Key(k));
        if (it != at.constEnd()) {
            flows[size_t(*it)].name = t.At(k).name;
            return flows[size_t(*it)];
        }
        at.insert(t.Key(k), int(flows.size()));
        flows.push_back({t.At(k).name, 0, 0, false});
        return flows.back();
    };
    for (auto it = FMonths.lower_bound(range.first); it != FMonths.end() && it->first <= range.last; ++it) {
        for (int k = 0; k < it->second.out.Count(); ++k) {
            TFlow &f = slot(it->second.out, k);
            f.out = AddAmounts(f.out, it->second.out.At(k).total);
            f.paid = true;
        }
        for (int k = 0; k < it->second.in.Count(); ++k) {
            TFlow &f = slot(it->second.in, k);
            f.in = AddAmounts(f.in, it->second.in.At(k).total);
        }
    }
    return flows;
}

std::vector<TMonthFigures> TChartData::Months(const TMonthRange &range)
{
    QHash<QString, int> index;
    const std::vector<TFlow> flows = Flows(range, &index);
    const QString incomeKey = CategoryKey(kIncomeCategory);
    std::vector<TMonthFigures> out;
    out.reserve(size_t(range.Count()));
    for (TMonthIndex m = range.first; m <= range.last; ++m) {
        TMonthFigures f;
        f.month = m;
        const auto it = FMonths.find(m);
        if (it != FMonths.end()) {
            const TMonth &month = it->second;
            f.spending = month.payments;
            f.entries = month.entries;
            // A deposit to a category that is spending over the range is a refund.
            if (FRefunds)
                for (int k = 0; k < month.in.Count(); ++k) {
                    if (month.in.Key(k) == incomeKey)
                        continue;
                    const TFlow &flow = flows[size_t(index.value(month.in.Key(k)))];
                    if (flow.out >= flow.in)
                        f.refunds = AddAmounts(f.refunds, month.in.At(k).total);
                }
            f.income = SubAmounts(month.deposits, f.refunds);
            f.net = SubAmounts(month.deposits, month.payments);
        }
        out.push_back(f);
    }
    return out;
}

std::vector<TCategoryFigure> TChartData::TopFigures(std::vector<TCategoryFigure> all, int top, const QString &other) const
{
    std::sort(all.begin(), all.end(), [](const TCategoryFigure &a, const TCategoryFigure &b) {
        if (a.amount != b.amount)
            return a.amount > b.amount;
        return CompareCategoryNames(a.name, b.name) < 0;
    });
    top = std::max(top, 1);
    if (int(all.size()) <= top + 1)
        return all;
    TCategoryFigure rest{other, 0, 0};
    for (size_t i = size_t(top); i < all.size(); ++i) {
        rest.amount = AddAmounts(rest.amount, all[i].amount);
        ++rest.categories;
    }
    all.resize(size_t(top));
    // A category of that name among the largest keeps it for itself.
    for (const TCategoryFigure &f : all)
        if (CompareCategoryNames(f.name, rest.name) == 0)
            rest.name = other + QStringLiteral(" categories");
    all.push_back(rest);
    return all;
}

std::vector<TCategoryFigure> TChartData::Categories(const TMonthRange &range, int top, const QString &other)
{
    std::vector<TCategoryFigure> all;
    for (const TFlow &f : Flows(range)) {
        if (f.name == kIncomeCategory)
            continue;
        const TAmount amount = FRefunds ? SubAmounts(f.out, f.in) : f.out;
        if (amount > 0)
            all.push_back({f.name, amount, 1});
    }
    return TopFigures(std::move(all), top, other);
}

std::vector<TCategoryFigure> TChartData::MoneyIn(const TMonthRange &range, int top, const QString &other)
{
    std::vector<TCategoryFigure> all;
    for (const TFlow &f : Flows(range)) {
        const TAmount amount = FRefunds ? SubAmounts(f.in, f.out) : f.in;
        if (amount > 0)
            all.push_back({f.name, amount, 1});
    }
    return TopFigures(std::move(all), top, other);
}

TCategoryTable TChartData::SummaryLines(const TMonthRange &range)
{
    TCategoryTable lines;
    for (const TFlow &f : Flows(range))
        if (f.name != kIncomeCategory && (FRefunds || f.paid))
            lines.Add(f.name, FRefunds ? SubAmounts(f.out, f.in) : f.out);
    lines.Sort();
    return lines;
}

TAmount TChartData::OpeningBalance(const TMonthRange &range) const
{
    TAmount balance = 0;
    // An empty range has no start, so every dated entry counts.
    const qint64 start = range.IsEmpty() ? LLONG_MAX : FirstDayOfMonth(range.first);
    for (auto it = FDays.begin(); it != FDays.end() && it->first < start; ++it)
        balance = AddAmounts(balance, it->second.sum);
    return balance;
}

// Gives one point per day, week or month that holds entries, carrying the balance on from the
// opening balance. Steps without entries get no point.
std::vector<TBalancePoint> TChartData::Balance(const TMonthRange &range, TBalanceStep step) const
{
    std::vector<TBalancePoint> out;
    if (range.IsEmpty())
        return out;
    TAmount balance = OpeningBalance(range);
    // Where in the step the low and the high were reached: (day, entry).
    std::pair<qint64, int> lowPos, highPos;
    const auto end = FDays.upper_bound(LastDayOfMonth(range.last));
    for (auto it = FDays.lower_bound(FirstDayOfMonth(range.first)); it != end; ++it) {
        const qint64 day = it->first;
        const TDay &d = it->second;
        // The key is the first day of the step. Julian day 2460314, a Thursday, gives the Monday
        // 2460311, so the first week's key can lie before the range.
        qint64 key = day;
        if (step == TBalanceStep::Week)
            key = day - day % 7;   // Julian day 0 was a Monday
        else if (step == TBalanceStep::Month)
            key = FirstDayOfMonth(MonthOfDay(day));
        // The day's figures are relative to its start, so they are shifted by the balance before
        // the day; that has to happen before balance moves on.
        const TAmount first = AddAmounts(balance, d.firstChange);
        const TAmount low = AddAmounts(balance, d.low);
        const TAmount high = AddAmounts(balance, d.high);
        balance = AddAmounts(balance, d.sum);
        if (out.empty() || out.back().day != key) {
            out.push_back({key, first, low, high, balance, d.lowAt <= d.highAt, d.entries});
            lowPos = {day, d.lowAt};
            highPos = {day, d.highAt};
            continue;
        }
        // A further day in the same step widens the low and high and moves the closing balance,
        // while the opening figure stays that of the first day.
        TBalancePoint &p = out.back();
        if (low < p.low) {
            p.low = low;
            lowPos = {day, d.lowAt};
        }
        if (high > p.high) {
            p.high = high;
            highPos = {day, d.highAt};
        }
        p.last = balance;
        p.entries += d.entries;
        // Pairs compare by day, then by entry: a low on day 10 at entry 2 comes before a high on
        // day 12 at entry 0.
        p.lowFirst = lowPos <= highPos;
    }
    return out;
}
