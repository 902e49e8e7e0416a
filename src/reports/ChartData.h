// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The figures behind the charts: the running balance over time, income and
// spending per month, and spending by category, for a range of months.
//
// Money is read by its direction: a month's income is what came in
// (deposits), its spending what went out (payments), and its net their
// difference, the month's change of balance. With category refunds on, a
// deposit with a category is a refund to that category when the category's
// net over the range is spending: it lowers that category's spending and is
// counted as a refund, neither income nor spending. A category whose net over
// the range is money in (such as a salary) is money in by category, and its
// deposits are income. Categories are split by the reports' multi-category
// allocation in summary mode, so a category's spending equals its line in
// the category summary. The first entry, when it is the opening balance the
// welcome dialog writes, is the balance line's starting point and no income.
// Entries whose Date cell is not a calendar date "yyyy-mm-dd" are left out
// and counted.
//
// TChartData follows a register table: it keeps each entry's day and balance
// change and a summary of every day, so a change of a few rows recomputes
// only the days and months those rows touch. A month's category totals are
// computed when a range first asks for that month and kept until a change
// touches it.
#include "register/Amounts.h"
#include "reports/Categories.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <climits>
#include <map>
#include <vector>

class TRegisterTable;

// A calendar month as one number: year * 12 + month - 1.
using TMonthIndex = int;
inline TMonthIndex MonthIndexOf(int year, int month) { return year * 12 + month - 1; }
inline int YearOfMonth(TMonthIndex m) { return m / 12; }
inline int MonthOfYear(TMonthIndex m) { return m % 12 + 1; }
// Day numbers are Julian day numbers (QDate::toJulianDay).
qint64 FirstDayOfMonth(TMonthIndex m);
qint64 LastDayOfMonth(TMonthIndex m);
TMonthIndex MonthOfDay(qint64 day);

// No day: the Date cell is not a calendar date.
constexpr qint64 kNoDay = LLONG_MIN;
// The day of a Date cell written "yyyy-mm-dd" (ten characters, a real date),
// or kNoDay.
qint64 EntryDay(TCellText dateCell);
// What an entry does to the running balance: minus its Payment cell when it
// is a payment (the payment test), else plus its Deposit cell.
TAmount BalanceChange(const TRegisterTable &table, int row);

// A range of whole months, first to last, both included.
struct TMonthRange {
    TMonthIndex first = 0;
    TMonthIndex last = -1;
    bool IsEmpty() const { return last < first; }
    int Count() const { return IsEmpty() ? 0 : last - first + 1; }
    bool Contains(TMonthIndex m) const { return m >= first && m <= last; }
    bool operator==(const TMonthRange &o) const
    {
        return (IsEmpty() && o.IsEmpty()) || (first == o.first && last == o.last);
    }
};

// The quick choices of a range. entryMonths is the span of months holding
// dated entries (empty when there are none), today the current month.
//  - Last12: the twelve months up to the last month holding entries, but not
//    before the first (with no entries: the twelve months up to today);
//  - ThisYear: January of today's year to today's month, or to the last
//    month of the year holding entries when that is later;
//  - LastYear: January to December of the year before;
//  - All: the first to the last month holding entries (today's month alone
//    when there are none).
enum class TQuickRange { Last12, ThisYear, LastYear, All };
TMonthRange QuickRange(TQuickRange kind, const TMonthRange &entryMonths, TMonthIndex today);

struct TMonthFigures {
    TMonthIndex month = 0;
    TAmount income = 0;     // deposits that are no refunds
    TAmount spending = 0;   // payments
    TAmount refunds = 0;    // deposits that are refunds to spending categories
    TAmount net = 0;        // deposits less payments: the change of balance
    int entries = 0;
};

struct TCategoryFigure {
    QString name;
    TAmount amount = 0;
    int categories = 1;     // "Other": how many categories it stands for
};

// One step of the balance line: a day, a week (from Monday) or a month that
// holds entries. first and last are the balances after its first and its
// last entry, low and high the lowest and highest balance within it, and
// lowFirst tells which of the two came first.
struct TBalancePoint {
    qint64 day = 0;         // the first day of the step
    TAmount first = 0, low = 0, high = 0, last = 0;
    bool lowFirst = true;
    int entries = 0;
};

enum class TBalanceStep { Day, Week, Month };
// Days for ranges of up to three years, weeks up to twenty, else months, so
// that a line never needs more than about a thousand steps.
TBalanceStep BalanceStepFor(const TMonthRange &range);

// Amount axis marks: round values (1, 2 or 5 times a power of ten) from at or
// below low to at or above high, at most about maxMarks of them, 0 among
// them when the span crosses it.
std::vector<TAmount> AxisMarks(TAmount low, TAmount high, int maxMarks);

class TChartData {
public:
    explicit TChartData(const TRegisterTable &table, bool categoryRefunds = true);

    // The descriptions that make the first entry the opening balance (besides
    // "Opening balance"), matched without regard to case or outer blanks:
    // the welcome dialog's description setting. A change reads the table again.
    void SetOpeningTexts(const QStringList &texts);
    // The first entry is the opening balance: a deposit without a category
    // described so.
    bool HasOpeningEntry() const { return FOpeningRow; }

    // Reads the whole table again.
    void Rebuild();
    // The table told of a change (table rows, header = 0).
    void RowsChanged(int first, int last, int firstCol, int lastCol);
    void RowsInserted(int first, int last);
    // Called before the rows go, while the cache still holds them.
    void RowsRemoving(int first, int last);

    bool CategoryRefunds() const { return FRefunds; }
    // A change of the refunds setting recomputes the months.
    void SetCategoryRefunds(bool on);

    int EntryCount() const { return int(FRowDay.size()); }
    int UndatedCount() const { return FUndated; }
    // The months holding dated entries, first to last (empty when none).
    TMonthRange EntryMonths() const;

    // Every month of the range, months without entries as zeros.
    std::vector<TMonthFigures> Months(const TMonthRange &range);
    // Spending by category over the range, largest first: payments less
    // refunds (with category refunds on), only categories where that is
    // above zero. When more than top + 1 remain, the rest are summed into one
    // figure named other.
    std::vector<TCategoryFigure> Categories(const TMonthRange &range, int top = 15,
                                            const QString &other = QStringLiteral("Other"));
    // Money in by category over the range, largest first: deposits less
    // payments (with category refunds on; deposits alone with it off), only
    // categories where that is above zero; deposits without a category are
    // "+++".
    std::vector<TCategoryFigure> MoneyIn(const TMonthRange &range, int top = 15,
                                         const QString &other = QStringLiteral("Other"));
    // The category summary's lines over the range, "+++" left out: each
    // category's payments less refunds by the summary's allocation, in the
    // summary's order, zero totals kept.
    TCategoryTable SummaryLines(const TMonthRange &range);
    // The first dated day, kNoDay when there is none.
    qint64 FirstDay() const { return FDays.empty() ? kNoDay : FDays.begin()->first; }
    // The balance before the range's first day.
    TAmount OpeningBalance(const TMonthRange &range) const;
    // The steps of the range that hold entries, in date order.
    std::vector<TBalancePoint> Balance(const TMonthRange &range, TBalanceStep step) const;

private:
    struct TDay {
        TAmount sum = 0;            // the day's change to the balance
        TAmount firstChange = 0;    // the change of its first entry
        TAmount low = 0, high = 0;  // lowest and highest balance within it, from the day's opening
        int lowAt = 0, highAt = 0;  // which entry reached them
        int entries = 0;
        void Add(TAmount change);
    };
    struct TMonth {
        TCategoryTable out;   // payments by category
        TCategoryTable in;    // deposits by category ("+++" for none)
        TAmount deposits = 0, payments = 0;
        int entries = 0;
    };
    // Per category over a range: payments and deposits.
    struct TFlow {
        QString name;
        TAmount out = 0, in = 0;
        bool paid = false;   // a payment names it
    };

    void ReadRow(int row, qint64 &day, TAmount &change) const;
    // Whether table row tableRow is an opening balance.
    bool IsOpeningAt(int tableRow) const;
    // Notes the opening entry before a change (row 1 of the table as it will be).
    qint64 OpeningDay() const;
    // After a change: marks the old and new opening days when they differ.
    void RecheckOpening(qint64 before, int tableRow);
    // Sums the months of the range per category (folded names).
    std::vector<TFlow> Flows(const TMonthRange &range, QHash<QString, int> *index = nullptr);
    std::vector<TCategoryFigure> TopFigures(std::vector<TCategoryFigure> all, int top, const QString &other) const;
    // Marks a day (and its month) as changed.
    void Touch(qint64 day);
    // Recomputes the touched days from the cache and drops touched months.
    void Settle();
    // Computes the months of the range that are not kept yet.
    void EnsureMonths(const TMonthRange &range);

    const TRegisterTable &FTable;
    bool FRefunds;
    bool FOpeningRow = false;
    QStringList FOpeningTexts;
    std::vector<qint64> FRowDay;       // entry row - 1 -> its day, or kNoDay
    std::vector<TAmount> FRowChange;   // entry row - 1 -> its balance change
    int FUndated = 0;
    std::map<qint64, TDay> FDays;
    std::map<TMonthIndex, TMonth> FMonths;   // months computed so far
    std::vector<qint64> FTouched;
};
