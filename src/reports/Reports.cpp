// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/Reports.h"

#include "register/CommaText.h"
#include "register/RegisterTable.h"
#include "reports/Categories.h"
#include "shell/Settings.h"
#include "support/Files.h"
#include "support/LineEncoder.h"
#include "support/MsgDlg.h"
#include "support/SafeSave.h"
#include "support/Strings.h"
#include "support/Threads.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

const QString kSummarySuffix = QStringLiteral(" Category Summary.txt");
const QString kDetailSuffix = QStringLiteral(" Category Detail.txt");
const QString kDetailByMonthSuffix = QStringLiteral(" Category Detail by Month.txt");
const QString kTextReportSuffix = QStringLiteral(".txt");
const QString kShownTextReportSuffix = QStringLiteral(" (filtered).txt");

namespace {

// Narrowest amount columns: totals and entry lines, and averages.
constexpr int kAmountWidth = 10;
constexpr int kAverageWidth = 12;

const QString kNetName = QStringLiteral("===");

// Group keys (a month key, or the empty key for the whole register), each
// given an index once. Keys match without regard to letter case, like
// names; a group keeps the key it was created with.
class TGroupKeys {
public:
    // The index of the group of that key, made when there is none.
    int IndexOf(TCellText key)
    {
        if (FLast >= 0 && key == FKeys[size_t(FLast)])
            return FLast;
        const TWideText wide(key);
        return IndexOf(wide.view());
    }
    int IndexOf(QStringView key)
    {
        // Entries of one month usually follow each other.
        if (FLast >= 0 && key == FKeys[size_t(FLast)])
            return FLast;
        QString folded = CategoryKey(key);
        const auto it = FIndex.constFind(folded);
        if (it != FIndex.constEnd()) {
            FLast = *it;
            return FLast;
        }
        FLast = int(FKeys.size());
        FIndex.insert(folded, FLast);
        FKeys.push_back(key.toString());
        FFolded.push_back(std::move(folded));
        return FLast;
    }

    int Count() const { return int(FKeys.size()); }
    const QString &Key(int i) const { return FKeys[size_t(i)]; }

    // Group indexes in ascending key order.
    std::vector<int> Sorted() const
    {
        std::vector<int> order(FKeys.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [this](int a, int b) {
            return CompareCategoryNames(FFolded[size_t(a)], FFolded[size_t(b)]) < 0;
        });
        return order;
    }

private:
    QHash<QString, int> FIndex;
    std::vector<QString> FKeys;
    std::vector<QString> FFolded;
    int FLast = -1;   // the group found last
};

// Category tables keyed by a group key; every group starts with income 0.00.
class TGroups {
public:
    TCategoryTable &Get(QStringView key) { return FTables[size_t(IndexOf(key))]; }
    template <typename TKey>
    int IndexOf(TKey key)
    {
        const int i = FKeys.IndexOf(key);
        if (i == int(FTables.size())) {
            FTables.emplace_back();
            FTables.back().Add(kIncomeCategory, 0);
        }
        return i;
    }

    int Count() const { return int(FTables.size()); }
    const QString &Key(int i) const { return FKeys.Key(i); }
    TCategoryTable &Table(int i) { return FTables[size_t(i)]; }
    std::vector<int> Sorted() const { return FKeys.Sorted(); }

private:
    TGroupKeys FKeys;
    std::vector<TCategoryTable> FTables;
};

// Comparison by character code (UTF-16 code units), letter case counting.
bool CodeLess(QStringView a, QStringView b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](QChar x, QChar y) { return x.unicode() < y.unicode(); });
}

int AmountTextWidth(TAmount value)
{
    char buf[kAmountTextMax];
    return int(AmountBytesInto(value, buf).size());
}

// An entry as ClassifyEntry sees it, without a text made for it: its
// category (the trimmed Cat cell, or a pseudo-category), its amount, and
// the cell its amount is shown from.
struct TCellClass {
    TCellText name;
    TAmount amount = 0;
    TDetailItem::TShown shown = TDetailItem::Payment;
};

inline TCellClass ClassifyCells(const TRegisterTable &table, int row, bool refunds)
{
    TCellClass e;
    const TCellText cat = TrimBlanks(table.CellView(colCat, row));
    const TCellText payment = table.CellView(colPayment, row);
    if (IsPaymentText(payment)) {
        e.name = cat.isEmpty() ? TCellText(QStringView(kUnknownCategory)) : cat;
        e.amount = ReadAmountText(payment);
    } else if (IsRefundCategory(cat, refunds)) {
        e.name = cat;
        e.amount = NegateAmount(ReadAmountText(table.CellView(colDeposit, row)));
        e.shown = TDetailItem::MinusDeposit;
    } else {
        e.name = QStringView(kIncomeCategory);
        e.amount = ReadAmountText(table.CellView(colDeposit, row));
        e.shown = TDetailItem::Deposit;
    }
    return e;
}

// The spellings of category names met, each given a number once; the names
// met last are kept by a cheap mix of their length and some of their
// characters, so that a repeated name is found without hashing it.
class TNameNumbers {
public:
    TNameNumbers() { FRecent.fill(-1); }
    int Of(TCellText name)
    {
        int &seen = FRecent[Mix(name)];
        if (seen < 0 || name != FNames[size_t(seen)])
            seen = Find(name);
        return seen;
    }
    const QString &Name(int id) const { return FNames[size_t(id)]; }
    const QString &Key(int id) const { return FKeys[size_t(id)]; }

private:
    int Find(TCellText name)
    {
        const TWideText wide(name);
        auto it = FIds.constFind(wide.view());
        if (it == FIds.constEnd()) {
            // The key is the kept copy: the widened text goes with this
            // entry.
            FNames.push_back(wide.view().toString());
            FKeys.push_back(CategoryKey(FNames.back()));
            it = FIds.insert(QStringView(FNames.back()), int(FNames.size() - 1));
        }
        return *it;
    }
    static size_t Mix(TCellText t)
    {
        const qsizetype n = t.size();
        if (n == 0)
            return 0;
        return size_t(size_t(n) * 131 + t.at(0) * 31u + t.at(n / 2) * 7u + t.at(n - 1)) & 255;
    }

    QHash<QStringView, int> FIds;
    std::vector<QString> FNames, FKeys;   // each number's spelling and folded name
    std::array<int, 256> FRecent;
};

// What TCategoryTable::Add does for the name numbered id, with rows, the
// row of each number in that table, remembered: the row's index.
inline int AddNumbered(TCategoryTable &table, std::vector<int> &rows, const TNameNumbers &names, int id, TAmount amount)
{
    if (size_t(id) >= rows.size())
        rows.resize(size_t(id) + 1, -1);
    int &slot = rows[size_t(id)];
    if (slot < 0) {
        slot = table.Add(names.Name(id), names.Key(id), amount);
        return slot;
    }
    // The total, and the spelling of the name added last.
    TCategoryTable::TRow &r = table.At(slot);
    r.total = AddAmounts(r.total, amount);
    const QString &text = names.Name(id);
    if (r.name.constData() != text.constData() && r.name != text)
        r.name = text;
    return slot;
}

// The rows of table booked by book(part, from, to) in parts side by side,
// as many as given (0: as suits the register's size, at least minRows
// each). When the sizes of the parts' amounts (their magnitude) together
// could reach the bounds of an amount, a sum in another order could
// saturate elsewhere: the rows are then booked again as one part, in the one
// order of the rows.
template <typename TPart, typename Book>
std::vector<TPart> BookInParts(const TRegisterTable &table, int parts, int minRows, Book &&book)
{
    const int rows = table.RowCount() - 1;
    if (parts <= 0)
        parts = RangeParts(rows, minRows);
    parts = std::clamp(parts, 1, std::max(1, rows));
    std::vector<TPart> booked(static_cast<size_t>(parts));
    RunParts(1, table.RowCount(), parts, [&](int part, int from, int to) { book(booked[size_t(part)], from, to); });
    TAmount magnitude = 0;
    for (const TPart &part : booked)
        magnitude = AddAmounts(magnitude, part.magnitude);
    if (parts > 1 && magnitude >= kAmountMax / 2) {
        booked.assign(1, TPart());
        book(booked[0], 1, table.RowCount());
    }
    return booked;
}

} // namespace

// --- Category summary ---------------------------------------------------------

namespace {

// Rows per part of the category summary's pass, at least.
constexpr int kSummaryPartRows = 8192;

// Whether a category cell books the whole amount under one name as it
// stands (no ";", "=", quote or blank): such an entry is added without a
// text made for it.
bool PlainCategoryName(TCellText name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i);
        if (u <= 32 || u == u';' || u == u'"' || u == u'=')
            return false;
    }
    return true;
}

// The summary's pass over the rows [from, to): every entry's amounts added
// in row order under its month and its category (names matching without
// regard to letter case), with the spelling added last, the widest name,
// and the first failure of a category name, when there is one.
struct TSummaryPart {
    // One category of one month: its total and the number of the spelling
    // added last (-1: nothing added).
    struct TFigure {
        TAmount total = 0;
        int name = -1;
    };
    TGroupKeys months;
    TNameNumbers names;
    std::vector<int> categoryOf;           // name number -> category number
    QHash<QString, int> categoryIndex;     // folded name -> category number
    std::vector<QString> categories;       // folded name of each category number
    std::vector<std::vector<TFigure>> figures;   // month, category number -> figure
    int nameWidth = 3;
    std::exception_ptr failure;
    // The sum of the sizes of the amounts: while all parts' together stay
    // below the bounds of an amount, no sum in any order saturates.
    TAmount magnitude = 0;

    int CategoryOf(int name)
    {
        if (size_t(name) < categoryOf.size())
            return categoryOf[size_t(name)];
        // Names are numbered in order: the new ones are looked up once.
        while (categoryOf.size() <= size_t(name)) {
            const QString &key = names.Key(int(categoryOf.size()));
            auto it = categoryIndex.constFind(key);
            if (it == categoryIndex.constEnd()) {
                it = categoryIndex.insert(key, int(categories.size()));
                categories.push_back(key);
            }
            categoryOf.push_back(*it);
        }
        return categoryOf[size_t(name)];
    }

    void Book(const TRegisterTable &table, bool refunds, int from, int to)
    {
        std::vector<TAllocation> allocations;
        // Kept here until the end, out of the cache line of the next part
        // (after a failure they are not used).
        int width = nameWidth;
        TAmount sum = magnitude;
        // Every month starts with income 0.00.
        const int income = names.Of(TCellText(QStringView(kIncomeCategory)));
        auto add = [&](int month, int name, TAmount amount) {
            const int c = CategoryOf(name);
            std::vector<TFigure> &row = figures[size_t(month)];
            if (size_t(c) >= row.size())
                row.resize(size_t(c) + 1);
            TFigure &f = row[size_t(c)];
            f.total = AddAmounts(f.total, amount);
            f.name = name;
            sum = AddAmounts(sum, amount < 0 ? NegateAmount(amount) : amount);
        };
        try {
            for (int row = from; row < to; ++row) {
                const int m = months.IndexOf(table.CellView(colDate, row).left(7));   // the month key
                if (size_t(m) == figures.size()) {
                    figures.emplace_back();
                    add(m, income, 0);
                }
                const TCellClass entry = ClassifyCells(table, row, refunds);
                if (!PlainCategoryName(entry.name)) {
                    AllocateEntry(table, row, TAllocMode::Summary, refunds, allocations);
                    for (const TAllocation &a : allocations) {
                        CheckCategoryName(a.name, table, row);
                        width = qMax(width, int(a.name.size()));
                        add(m, names.Of(TCellText(QStringView(a.name))), a.amount);
                    }
                    continue;
                }
                const int id = names.Of(entry.name);
                width = qMax(width, int(names.Name(id).size()));
                add(m, id, entry.amount);
            }
            nameWidth = width;
            magnitude = sum;
        } catch (...) {
            failure = std::current_exception();
        }
    }
};

// The summary's figures of every part together, as one pass over all rows
// in order would have left them: each month's categories with their totals
// and the spelling added last, and each month keeping the key met first.
struct TSummaryFigures {
    struct TFigure {
        TAmount total = 0;
        const QString *name = nullptr;   // the spelling added last; null: none
    };
    TGroupKeys months;
    QHash<QString, int> categoryIndex;   // folded name -> category number
    std::vector<QString> categories;     // folded name of each category number
    std::vector<std::vector<TFigure>> figures;   // month, category number -> figure
    int nameWidth = 3;

    // Takes over a part's figures, as if its rows had followed (the part
    // stays, holding the names).
    void Append(const TSummaryPart &part)
    {
        nameWidth = qMax(nameWidth, part.nameWidth);
        std::vector<int> to(part.categories.size());
        for (size_t c = 0; c < to.size(); ++c) {
            auto it = categoryIndex.constFind(part.categories[c]);
            if (it == categoryIndex.constEnd()) {
                it = categoryIndex.insert(part.categories[c], int(categories.size()));
                categories.push_back(part.categories[c]);
            }
            to[c] = *it;
        }
        for (int m = 0; m < part.months.Count(); ++m) {
            const int into = months.IndexOf(QStringView(part.months.Key(m)));
            if (size_t(into) == figures.size())
                figures.emplace_back();
            std::vector<TFigure> &row = figures[size_t(into)];
            const std::vector<TSummaryPart::TFigure> &from = part.figures[size_t(m)];
            for (size_t c = 0; c < from.size(); ++c) {
                if (from[c].name < 0)
                    continue;
                const size_t at = size_t(to[c]);
                if (at >= row.size())
                    row.resize(at + 1);
                row[at].total = AddAmounts(row[at].total, from[c].total);
                row[at].name = &part.names.Name(from[c].name);
            }
        }
    }

    // Category numbers in the order of a category table's rows.
    std::vector<int> SortedCategories() const
    {
        TCategoryTable sorted;
        for (const QString &key : categories)
            sorted.Add(key, key, 0);
        sorted.Sort();
        std::vector<int> order;
        order.reserve(categories.size());
        for (int i = 0; i < sorted.Count(); ++i)
            order.push_back(categoryIndex.value(sorted.Key(i)));
        return order;
    }
};

// The category summary's bytes in out, its pass over the rows in parts side
// by side, as many as given (0: as suits the register's size).
void MakeSummaryReport(TLineEncoderParts &out, const TRegisterTable &table, const TSettings &settings, int parts)
{
    const bool refunds = settings.CategoryRefunds();
    const std::vector<TSummaryPart> booked = BookInParts<TSummaryPart>(
        table, parts, kSummaryPartRows,
        [&](TSummaryPart &part, int from, int to) { part.Book(table, refunds, from, to); });
    TSummaryFigures all;
    for (const TSummaryPart &part : booked) {
        if (part.failure)
            std::rethrow_exception(part.failure);
        all.Append(part);
    }
    const int nameWidth = all.nameWidth + 1;
    using TFigure = TSummaryFigures::TFigure;

    // Months in order with their categories in order, their nets, and the
    // totals over all months.
    const std::vector<int> order = all.months.Sorted();
    const std::vector<int> categoryOrder = all.SortedCategories();
    auto forEachFigure = [&](int month, auto &&fn) {
        const std::vector<TFigure> &row = all.figures[size_t(month)];
        for (const int c : categoryOrder)
            if (size_t(c) < row.size() && row[size_t(c)].name)
                fn(c, row[size_t(c)]);
    };
    std::vector<TAmount> nets;
    nets.reserve(order.size());
    std::vector<TFigure> totals(all.categories.size());
    int totalWidth = kAmountWidth;
    for (const int m : order) {
        TAmount net = 0;
        forEachFigure(m, [&](int c, const TFigure &f) {
            net = *f.name == kIncomeCategory ? AddAmounts(net, f.total) : SubAmounts(net, f.total);
            totals[size_t(c)].total = AddAmounts(totals[size_t(c)].total, f.total);
            totals[size_t(c)].name = f.name;
            totalWidth = qMax(totalWidth, AmountTextWidth(f.total));
        });
        nets.push_back(net);
        totalWidth = qMax(totalWidth, AmountTextWidth(net));
    }

    // Averages: over every month, except that an earliest month holding only
    // income does not count for the other categories.
    const qint64 monthCount = all.months.Count();
    int firstMonthCategories = 0;
    if (!order.empty())
        forEachFigure(order.front(), [&](int, const TFigure &) { ++firstMonthCategories; });
    const bool incomeOnlyFirst = firstMonthCategories == 1;
    std::vector<TAmount> averages(totals.size());
    TAmount grandTotal = 0;
    TAmount averageSum = 0;
    int averageWidth = kAverageWidth;
    for (const int c : categoryOrder) {
        const TFigure &t = totals[size_t(c)];
        if (!t.name)
            continue;
        const bool income = *t.name == kIncomeCategory;
        const qint64 divisor = incomeOnlyFirst && !income ? monthCount - 1 : monthCount;
        const TAmount average = averages[size_t(c)] = DivideAmount(t.total, divisor);
        if (income) {
            grandTotal = AddAmounts(grandTotal, t.total);
            averageSum = AddAmounts(averageSum, average);
        } else {
            grandTotal = SubAmounts(grandTotal, t.total);
            averageSum = SubAmounts(averageSum, average);
        }
        // Column widths: wide enough for every figure, so that none is cut.
        totalWidth = qMax(totalWidth, AmountTextWidth(t.total));
        averageWidth = qMax(averageWidth, AmountTextWidth(average));
    }
    totalWidth = qMax(totalWidth, AmountTextWidth(grandTotal));
    averageWidth = qMax(averageWidth, AmountTextWidth(averageSum));
    // The average column stays two wider than the total column, as it is at
    // the narrowest widths, so that a widened total never runs into its average.
    averageWidth = qMax(averageWidth, totalWidth + kAverageWidth - kAmountWidth);

    // Two blanks, the name left-justified, the amount right-justified: every
    // column is wider than what it holds.
    auto addAmount = [](TLineEncoder &enc, TAmount value, int width) {
        char buf[kAmountTextMax];
        const QLatin1StringView text = AmountBytesInto(value, buf);
        enc.AddBlanks(width - text.size());
        enc.AddLatin1(text);
    };
    auto amountLine = [&](TLineEncoder &enc, const QString &name, TAmount total) {
        enc.AddBlanks(2);
        enc.AddText(name);
        enc.AddBlanks(nameWidth - name.size());
        addAmount(enc, total, totalWidth);
    };
    // The months' lines in parts side by side, then the totals.
    const int count = int(order.size());
    const int monthParts = RangeParts(count, 64);
    out = TLineEncoderParts(monthParts + 1);
    RunParts(0, count, monthParts, [&](int part, int from, int to) {
        TLineEncoder &enc = out.Part(part);
        for (int k = from; k < to; ++k) {
            const int m = order[size_t(k)];
            enc.AddLine(all.months.Key(m));
            forEachFigure(m, [&](int, const TFigure &f) {
                amountLine(enc, *f.name, f.total);
                enc.EndLine();
            });
            amountLine(enc, kNetName, nets[size_t(k)]);
            enc.EndLine();
            enc.EndLine();
        }
    });
    TLineEncoder &enc = out.Part(monthParts);
    // "Average:" ends where the averages end.
    const QString averageHeading = QStringLiteral("Average:");
    enc.AddText(PadRight(QStringLiteral("Totals:"),
                         2 + nameWidth + totalWidth + averageWidth - int(averageHeading.size())));
    enc.AddLine(averageHeading);
    for (const int c : categoryOrder) {
        const TFigure &t = totals[size_t(c)];
        if (!t.name)
            continue;
        amountLine(enc, *t.name, t.total);
        addAmount(enc, averages[size_t(c)], averageWidth);
        enc.EndLine();
    }
    amountLine(enc, kNetName, grandTotal);
    addAmount(enc, averageSum, averageWidth);
    enc.EndLine();
    out.Finish();
}

} // namespace

QByteArray CategorySummaryBytes(const TRegisterTable &table, const TSettings &settings)
{
    return CategorySummaryBytesInParts(table, settings, 0);
}

QByteArray CategorySummaryBytesInParts(const TRegisterTable &table, const TSettings &settings, int parts)
{
    TLineEncoderParts out(1);
    MakeSummaryReport(out, table, settings, parts);
    return out.Join();
}

QString CategorySummaryReport(const TRegisterTable &table, const TSettings &settings, QObject *owner,
                              const TReportWork &run)
{
    TLineEncoderParts out(1);
    run([&] { MakeSummaryReport(out, table, settings, 0); });
    const QString path = ReportPath(settings.LastFile(), kSummarySuffix);
    SaveFileSafely(path, out.Reader(), settings.LastFile());
    OpenWithDefaultApp(path, owner);
    return path;
}

// --- Category detail ------------------------------------------------------------

namespace {

// Rows per part of the Category Detail Report's first pass, at least.
constexpr int kDetailPartRows = 32768;

// The first pass of the Category Detail Report over the rows [from, to): the
// entries booked to their groups and categories in row order, the widest
// amount, and the first problem, when there is one (the row without a
// remainder category, or the failure of a category name).
struct TDetailPart {
    TGroups groups;
    TNameNumbers names;
    std::vector<std::vector<int>> rowOf;   // group, name number -> row of the group's table
    int amountWidth = kAmountWidth;
    int missingRemainder = 0;
    std::exception_ptr failure;
    // The sum of the sizes of the part's amounts: when all parts' together
    // could reach the amounts' bounds, a sum in another order could
    // saturate elsewhere.
    TAmount magnitude = 0;

    bool Problem() const { return missingRemainder != 0 || failure; }

    void Book(const TRegisterTable &table, bool byMonth, bool refunds, int from, int to)
    {
        std::vector<TAllocation> allocations;
        // Kept here until the end, out of the cache line of the next part
        // (after a problem they are not used).
        int width = amountWidth;
        TAmount sum = magnitude;
        try {
            for (int row = from; row < to; ++row) {
                const int g = groups.IndexOf(byMonth ? table.CellView(colDate, row).left(7) : TCellText());
                TCategoryTable &group = groups.Table(g);
                const TCellClass entry = ClassifyCells(table, row, refunds);
                if (!entry.name.contains(u';') && !entry.name.contains(u'=')) {
                    // One category with the whole amount, shown from its
                    // cell: booked without a text made for the entry.
                    const int id = names.Of(entry.name);
                    if (size_t(g) >= rowOf.size())
                        rowOf.resize(size_t(g) + 1);
                    const int index = AddNumbered(group, rowOf[size_t(g)], names, id, entry.amount);
                    const TCellText shownCell =
                        table.CellView(entry.shown == TDetailItem::Payment ? colPayment : colDeposit, row);
                    width = qMax(width, int(shownCell.size()) + (entry.shown == TDetailItem::MinusDeposit));
                    group.At(index).items.push_back({row, entry.shown, QString()});
                    sum = AddAmounts(sum, entry.amount < 0 ? NegateAmount(entry.amount) : entry.amount);
                    continue;
                }
                if (!AllocateEntry(table, row, TAllocMode::Detail, refunds, allocations)) {
                    missingRemainder = row;
                    return;
                }
                for (TAllocation &a : allocations) {
                    CheckCategoryName(a.name, table, row);
                    const int index = group.Add(a.name, a.amount);
                    width = qMax(width, int(a.display.size()));
                    group.At(index).items.push_back({row, TDetailItem::Own, std::move(a.display)});
                    sum = AddAmounts(sum, a.amount < 0 ? NegateAmount(a.amount) : a.amount);
                }
            }
            amountWidth = width;
            magnitude = sum;
        } catch (...) {
            failure = std::current_exception();
        }
    }

    // Takes over the bookings of parts[firstLater] on, as if their rows had
    // followed here in turn. Each category's entries are moved once, into
    // room asked for at once (not grown part after part).
    void Append(std::vector<TDetailPart> &parts, size_t firstLater)
    {
        const auto later = [&](size_t p) -> TDetailPart & { return parts[firstLater + p]; };
        const size_t count = parts.size() - firstLater;
        struct TTarget {
            int group, index;
        };
        std::vector<std::vector<TTarget>> targets(count);
        for (size_t p = 0; p < count; ++p) {
            TDetailPart &part = later(p);
            amountWidth = qMax(amountWidth, part.amountWidth);
            for (int g = 0; g < part.groups.Count(); ++g) {
                TCategoryTable &from = part.groups.Table(g);
                const int group = groups.IndexOf(QStringView(part.groups.Key(g)));
                TCategoryTable &to = groups.Table(group);
                for (int i = 0; i < from.Count(); ++i)
                    targets[p].push_back({group, to.Add(from.At(i).name, from.At(i).total)});
            }
        }
        // Per category: how many entries, from how many parts.
        struct TNeed {
            size_t items = 0;
            int parts = 0;
        };
        std::vector<std::vector<TNeed>> needs(size_t(groups.Count()));
        for (int g = 0; g < groups.Count(); ++g) {
            TCategoryTable &t = groups.Table(g);
            needs[size_t(g)].resize(size_t(t.Count()));
            for (int i = 0; i < t.Count(); ++i) {
                const size_t n = t.At(i).items.size();
                needs[size_t(g)][size_t(i)] = {n, n > 0 ? 1 : 0};
            }
        }
        for (size_t p = 0; p < count; ++p) {
            size_t k = 0;
            for (int g = 0; g < later(p).groups.Count(); ++g) {
                TCategoryTable &from = later(p).groups.Table(g);
                for (int i = 0; i < from.Count(); ++i, ++k) {
                    TNeed &need = needs[size_t(targets[p][k].group)][size_t(targets[p][k].index)];
                    need.items += from.At(i).items.size();
                    need.parts += from.At(i).items.empty() ? 0 : 1;
                }
            }
        }
        // The entries of a category that only one part holds (a month, in
        // a register in date order) are taken over as they are.
        for (int g = 0; g < groups.Count(); ++g)
            for (int i = 0; i < groups.Table(g).Count(); ++i)
                if (needs[size_t(g)][size_t(i)].parts > 1)
                    groups.Table(g).At(i).items.reserve(needs[size_t(g)][size_t(i)].items);
        for (size_t p = 0; p < count; ++p) {
            size_t k = 0;
            for (int g = 0; g < later(p).groups.Count(); ++g) {
                TCategoryTable &from = later(p).groups.Table(g);
                for (int i = 0; i < from.Count(); ++i, ++k) {
                    std::vector<TDetailItem> &items = from.At(i).items;
                    std::vector<TDetailItem> &into = groups.Table(targets[p][k].group).At(targets[p][k].index).items;
                    if (into.empty() && into.capacity() == 0) {
                        into = std::move(items);
                    } else {
                        std::move(items.begin(), items.end(), std::back_inserter(into));
                        std::vector<TDetailItem>().swap(items);
                    }
                }
            }
        }
    }
};

// The entry lines of one category of the Category Detail Report ordered by
// their keys, stable: a key is the text of a line after its amount from
// kKeyOffset on (the description, after a ten-character date), compared by
// character code. The texts after the amounts are gathered in Char, one byte
// a character where every cell is kept so (the bytes then compare as their
// characters do), UTF-16 otherwise; addAmount writes a line's amount.
constexpr qsizetype kKeyOffset = 14;   // two blanks, ten of date, two blanks

template <typename Char, typename AddAmount>
void AddLinesByKey(TLineEncoder &enc, const TRegisterTable &table, const std::vector<TDetailItem> &items,
                   AddAmount &&addAmount)
{
    using TText = std::basic_string<Char>;
    using TView = std::basic_string_view<Char>;
    TText tails;
    std::vector<qsizetype> ends;
    ends.reserve(items.size());
    auto append = [&](TCellText cell) {
        if constexpr (sizeof(Char) == 1) {
            tails.append(cell.latin1().data(), size_t(cell.size()));
        } else if (cell.isLatin1()) {
            const size_t at = tails.size();
            tails.resize(at + size_t(cell.size()));
            Simd::WidenLatin1(cell.latin1().data(), cell.size(), tails.data() + at);
        } else {
            tails.append(cell.utf16().utf16(), size_t(cell.size()));
        }
    };
    const Char blanks[2] = {Char(' '), Char(' ')};
    for (const TDetailItem &item : items) {
        tails.append(blanks, 2);
        append(table.CellView(colDate, item.row));
        tails.append(blanks, 2);
        append(table.CellView(colDesc, item.row));
        ends.push_back(qsizetype(tails.size()));
    }
    auto tail = [&](int k) {
        const qsizetype b = k == 0 ? 0 : ends[size_t(k - 1)];
        return TView(tails.data() + b, size_t(ends[size_t(k)] - b));
    };
    auto key = [&](int k) {
        const TView t = tail(k);
        return t.substr(std::min(t.size(), size_t(kKeyOffset)));
    };
    // The first eight bytes of each key packed in one number (0 past its
    // end) settle most comparisons without reading the text.
    constexpr size_t kUnits = 8 / sizeof(Char);
    std::vector<std::pair<quint64, int>> order(items.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const TView t = key(int(k));
        quint64 p = 0;
        for (size_t i = 0; i < kUnits; ++i)
            p = (p << (8 * sizeof(Char))) | (i < t.size() ? quint64(std::make_unsigned_t<Char>(t[i])) : 0u);
        order[k] = {p, int(k)};
    }
    using TKeyed = std::pair<quint64, int>;
    std::stable_sort(order.begin(), order.end(), [&](const TKeyed &a, const TKeyed &b) {
        if (a.first != b.first)
            return a.first < b.first;
        return key(a.second) < key(b.second);
    });
    for (const std::pair<quint64, int> &o : order) {
        addAmount(items[size_t(o.second)]);
        const TView t = tail(o.second);
        if constexpr (sizeof(Char) == 1)
            enc.AddLatin1(QLatin1StringView(t.data(), qsizetype(t.size())));
        else
            enc.AddText(QStringView(t.data(), qsizetype(t.size())));
        enc.EndLine();
    }
}

// The Category Detail Report's bytes in out, or false when an entry has no
// remainder category (its row is then in missingRemainder). The first pass
// runs in parts side by side, as many as given (0: as suits the register's
// size).
bool MakeDetailReport(TLineEncoderParts &out, const TRegisterTable &table, const TSettings &settings, bool byMonth,
                      bool byName, int &missingRemainder, int parts = 0)
{
    const bool refunds = settings.CategoryRefunds();
    std::vector<TDetailPart> booked = BookInParts<TDetailPart>(
        table, parts, kDetailPartRows,
        [&](TDetailPart &part, int from, int to) { part.Book(table, byMonth, refunds, from, to); });
    for (TDetailPart &part : booked) {
        if (part.failure)
            std::rethrow_exception(part.failure);
        if (part.missingRemainder) {
            missingRemainder = part.missingRemainder;
            return false;
        }
    }
    TDetailPart &first = booked.front();
    first.Append(booked, 1);
    TGroups &groups = first.groups;
    const int amountWidth = first.amountWidth;

    // An entry line: the amount right-justified, two blanks, the Date cell,
    // two blanks, the Description cell.
    // Each category's lines (its total, its entries, a blank line) are made
    // on their own, side by side on several threads, then written in order.
    struct TUnit {
        int group;
        int index;
    };
    std::vector<TUnit> units;
    for (const int g : groups.Sorted()) {
        TCategoryTable &group = groups.Table(g);
        group.Sort();
        for (int i = 0; i < group.Count(); ++i)
            units.push_back({g, i});
    }
    auto makeBlock = [&](const TUnit &unit, TLineEncoder &enc) {
        const TCategoryTable::TRow &r = groups.Table(unit.group).At(unit.index);
        if (byMonth) {
            enc.AddText(groups.Key(unit.group));
            enc.AddAscii(' ');
        }
        enc.AddText(r.name);
        enc.AddLatin1(QLatin1StringView(" = "));
        enc.AddText(AmountText(r.total));
        enc.EndLine();
        // The amount right-justified; the column is wide enough for every amount.
        auto addAmount = [&](const TDetailItem &item) {
            if (item.shown == TDetailItem::Own) {
                enc.AddBlanks(amountWidth - item.display.size());
                enc.AddText(item.display);
                return;
            }
            const int column = item.shown == TDetailItem::Payment ? colPayment : colDeposit;
            const TCellText cell = table.CellView(column, item.row);
            const bool minus = item.shown == TDetailItem::MinusDeposit;
            enc.AddBlanks(amountWidth - cell.size() - minus);
            if (minus)
                enc.AddAscii('-');
            enc.AddCell(cell);
        };
        if (!byName) {
            // In the order of the rows, straight from the cells.
            for (const TDetailItem &item : r.items) {
                addAmount(item);
                enc.AddLatin1(QLatin1StringView("  "));
                enc.AddCell(table.CellView(colDate, item.row));
                enc.AddLatin1(QLatin1StringView("  "));
                enc.AddCell(table.CellView(colDesc, item.row));
                enc.EndLine();
            }
        } else {
            bool oneByte = true;
            for (const TDetailItem &item : r.items)
                oneByte = oneByte && table.CellView(colDate, item.row).isLatin1()
                          && table.CellView(colDesc, item.row).isLatin1();
            if (oneByte)
                AddLinesByKey<char>(enc, table, r.items, addAmount);
            else
                AddLinesByKey<char16_t>(enc, table, r.items, addAmount);
        }
        enc.EndLine();
        // Its entries are written: given back here, side by side, rather
        // than a million of them one after the other at the end.
        std::vector<TDetailItem>().swap(groups.Table(unit.group).At(unit.index).items);
    };
    // Each thread's categories, one after the other, go into bytes of its
    // own. The threads' shares are cut by the number of lines, so that one
    // with a few large categories takes about as long as one with many
    // small ones.
    const int count = int(units.size());
    const int threads = std::clamp(count, 1, WorkerThreads());
    std::vector<int> cuts(size_t(threads) + 1, count);
    {
        qint64 lines = 0;
        for (const TUnit &u : units)
            lines += qint64(groups.Table(u.group).At(u.index).items.size()) + 2;
        qint64 seen = 0;
        int p = 0;
        cuts[0] = 0;
        for (int u = 0; u < count && p + 1 < threads; ++u) {
            seen += qint64(groups.Table(units[size_t(u)].group).At(units[size_t(u)].index).items.size()) + 2;
            // Past its share of the lines: the next part starts after this unit.
            while (p + 1 < threads && seen * threads >= lines * (p + 1))
                cuts[size_t(++p)] = u + 1;
        }
    }
    out = TLineEncoderParts(threads);
    RunParts(0, threads, threads, [&](int, int from, int to) {
        for (int part = from; part < to; ++part) {
            TLineEncoder enc;
            for (int u = cuts[size_t(part)]; u < cuts[size_t(part) + 1]; ++u)
                makeBlock(units[size_t(u)], enc);
            out.Part(part) = std::move(enc);
        }
    });
    out.Finish();
    return true;
}

void WarnMissingRemainder(const TRegisterTable &table, int row, QObject *owner)
{
    WarningMsg(QStringLiteral("Missing remainder category on the following entry:\r\n") +
                   table.Cell(colDate, row) + QLatin1Char(' ') + table.Cell(colDesc, row) +
                   QLatin1Char(' ') + table.Cell(colCat, row),
               QStringLiteral("Multi-Category Error"), owner);
}

} // namespace

void RunReportWorkHere(const std::function<void()> &work) { work(); }

std::optional<QByteArray> CategoryDetailBytes(const TRegisterTable &table, const TSettings &settings,
                                              bool byMonth, bool byName, QObject *owner)
{
    int row = 0;
    TLineEncoderParts out(1);
    if (!MakeDetailReport(out, table, settings, byMonth, byName, row)) {
        WarnMissingRemainder(table, row, owner);
        return std::nullopt;
    }
    return out.Join();
}

std::optional<QByteArray> CategoryDetailBytesInParts(const TRegisterTable &table, const TSettings &settings,
                                                     bool byMonth, bool byName, int parts, int *missingRemainder)
{
    int row = 0;
    TLineEncoderParts out(1);
    const bool made = MakeDetailReport(out, table, settings, byMonth, byName, row, parts);
    if (missingRemainder)
        *missingRemainder = row;
    if (!made)
        return std::nullopt;
    return out.Join();
}

bool CategoryDetailReport(const TRegisterTable &table, const TSettings &settings, bool byMonth,
                          bool byName, QObject *owner, const TReportWork &run)
{
    const QString path = ReportPath(settings.LastFile(), byMonth ? kDetailByMonthSuffix : kDetailSuffix);
    // Made and written by run; the warning about a missing remainder
    // category is shown here, on the caller's thread, and nothing written.
    int row = 0;
    bool made = false;
    run([&] {
        TLineEncoderParts out(1);
        made = MakeDetailReport(out, table, settings, byMonth, byName, row);
        if (made)
            SaveFileSafely(path, out.Reader(), settings.LastFile());
    });
    if (!made) {
        WarnMissingRemainder(table, row, owner);
        return false;
    }
    OpenWithDefaultApp(path, owner);
    return true;
}

bool RunCategoryDetailCommand(const TRegisterTable &table, const TSettings &settings, QObject *owner,
                              const TReportWork &run)
{
    const QString caption = QStringLiteral("Category Detail Report");
    const TModalResult byMonth =
        ConfirmYesNoCancel(QStringLiteral("Group expenses by month?"), caption, owner);
    if (byMonth == TModalResult::mrCancel)
        return false;
    const TModalResult byName = ConfirmYesNoCancel(QStringLiteral("Sort entries by name?"), caption, owner);
    if (byName == TModalResult::mrCancel)
        return false;
    return CategoryDetailReport(table, settings, byMonth == TModalResult::mrYes,
                                byName == TModalResult::mrYes, owner, run);
}

// --- Register as text -------------------------------------------------------------

namespace {

constexpr int kDateWidth = 11;

// A stored date-range text; a missing one counts as an open end.
QString RangeText(const QString &stored)
{
    return stored.isEmpty() ? QStringLiteral("-") : stored;
}

bool SplitsPair(QStringView text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() && text[at].isLowSurrogate();
}

// Appends PadRight(Abbreviate(cell, w, true), w): the cell left-justified
// in w characters, cut with "..." at its end when longer. A cut never splits
// a surrogate pair: the pair is left out and a blank pads its place.
void AppendLeft(QString &line, QStringView cell, int w)
{
    if (w >= 0 && cell.size() <= w) {
        line.append(cell);
        line.resize(line.size() + w - cell.size(), QLatin1Char(' '));
    } else if (w > 3) {
        qsizetype keep = w - 3;
        if (SplitsPair(cell, keep))
            --keep;
        line.append(cell.left(keep));
        line.append(QLatin1String("..."));
        line.resize(line.size() + (w - 3 - keep), QLatin1Char(' '));
    } else {
        line.append(PadRight(Abbreviate(cell.toString(), w, true), w));
    }
}

// Appends PadLeft(Abbreviate(cell, w, false), w): the cell right-justified
// in w characters, cut with "..." at its start when longer, again never
// splitting a surrogate pair.
void AppendRight(QString &line, QStringView cell, int w)
{
    if (w >= 0 && cell.size() <= w) {
        line.resize(line.size() + w - cell.size(), QLatin1Char(' '));
        line.append(cell);
    } else if (w > 3) {
        qsizetype from = cell.size() - (w - 3);
        if (SplitsPair(cell, from))
            ++from;
        line.resize(line.size() + (w - 3) - (cell.size() - from), QLatin1Char(' '));
        line.append(QLatin1String("..."));
        line.append(cell.mid(from));
    } else {
        line.append(PadLeft(Abbreviate(cell.toString(), w, false), w));
    }
}

// AppendLeft and AppendRight of a cell straight into a report's bytes: a
// one-byte cell as it lies (it holds no surrogate pair to keep whole), any
// other through scratch.
void AddLeft(TLineEncoder &enc, TCellText cell, int w, QString &scratch)
{
    if (cell.isLatin1() && w >= 0 && cell.size() <= w) {
        enc.AddLatin1(cell.latin1());
        enc.AddBlanks(w - cell.size());
    } else if (cell.isLatin1() && w > 3) {
        enc.AddLatin1(cell.latin1().left(w - 3));
        enc.AddLatin1(QLatin1StringView("..."));
    } else {
        scratch.clear();
        const TWideText wide(cell);
        AppendLeft(scratch, wide, w);
        enc.AddText(scratch);
    }
}

void AddRight(TLineEncoder &enc, TCellText cell, int w, QString &scratch)
{
    if (cell.isLatin1() && w >= 0 && cell.size() <= w) {
        enc.AddBlanks(w - cell.size());
        enc.AddLatin1(cell.latin1());
    } else if (cell.isLatin1() && w > 3) {
        enc.AddLatin1(QLatin1StringView("..."));
        enc.AddLatin1(cell.latin1().sliced(cell.size() - (w - 3)));
    } else {
        scratch.clear();
        const TWideText wide(cell);
        AppendRight(scratch, wide, w);
        enc.AddText(scratch);
    }
}

// The longest item of a category text, as SplitCategoryItems splits it.
int LongestItem(QStringView cat)
{
    bool simple = !cat.isEmpty();
    for (const QChar c : cat) {
        const char16_t u = c.unicode();
        if (u <= 32 || u == u';' || u == u'"') {
            simple = false;
            break;
        }
    }
    if (simple)
        return int(cat.size());
    int longest = 0;
    ForEachDelimitedField(cat, QLatin1Char(';'),
                          [&](QStringView f) { longest = qMax(longest, int(f.size())); });
    return longest;
}

// part / whole x total, rounded to the nearest whole number, halves to even.
int ScaledWidth(int part, int whole, int total)
{
    if (whole <= 0 || part <= 0 || total <= 0)
        return 0;
    const qint64 num = qint64(part) * total;
    qint64 q = num / whole;
    const qint64 r = num % whole;
    if (2 * r > whole || (2 * r == whole && (q & 1)))
        ++q;
    return int(qMin<qint64>(q, std::numeric_limits<int>::max() / 16));
}

// The entry rows of a text report: every one, or those of rows. The i-th of
// them is TextRowAt(rows, i).
int TextRowCount(const TRegisterTable &table, const std::vector<int> *rows)
{
    return rows ? int(rows->size()) : table.RowCount() - 1;
}

int TextRowAt(const std::vector<int> *rows, int i) { return rows ? (*rows)[size_t(i)] : i + 1; }

// The number of parts to cut a text report's rows into, to run side by
// side. Each part keeps what it writes to in its own variables until its
// end, so that no two threads write into one cache line.
int TextRowParts(const TRegisterTable &table, const std::vector<int> *rows)
{
    return RangeParts(TextRowCount(table, rows), 32768);
}

} // namespace

QVector<int> TextReportColumnWidths(const TRegisterTable &table, const TSettings &settings,
                                    const QVector<int> &columnWidths, int gridWidth, const std::vector<int> *rows)
{
    const bool stack = settings.TextStack();
    // The longest text of each column, of each part of the rows side by
    // side; the header row in its own.
    const int parts = TextRowParts(table, rows);
    std::vector<std::array<int, kRegisterCols>> longestOf(size_t(parts) + 1);
    auto measure = [&](std::array<int, kRegisterCols> &longest, int row) {
        for (int c = 1; c < kRegisterCols; ++c) {
            const TCellText cell = table.CellView(c, row);
            int len = int(cell.size());
            if (c == colCat && stack) {
                const TWideText wide(cell);
                len = LongestItem(wide);
            }
            longest[size_t(c)] = qMax(longest[size_t(c)], len);
        }
    };
    for (std::array<int, kRegisterCols> &l : longestOf)
        l.fill(0);
    measure(longestOf.back(), 0);
    RunParts(0, TextRowCount(table, rows), parts, [&](int part, int from, int to) {
        std::array<int, kRegisterCols> longest{};
        for (int i = from; i < to; ++i)
            measure(longest, TextRowAt(rows, i));
        longestOf[size_t(part)] = longest;
    });
    std::array<int, kRegisterCols> longest{};
    for (const std::array<int, kRegisterCols> &l : longestOf)
        for (int c = 1; c < kRegisterCols; ++c)
            longest[size_t(c)] = qMax(longest[size_t(c)], l[size_t(c)]);

    QVector<int> w(kRegisterCols, 0);
    const int lineWidth = settings.TextWidth();
    w[colDate] = kDateWidth;
    if (lineWidth <= 0) {
        for (int c = 1; c < kRegisterCols; ++c)
            w[c] = longest[size_t(c)] + 1;
        w[colRecon] = 1;
        return w;
    }
    for (int c = 1; c < kRegisterCols; ++c)
        w[c] = ScaledWidth(c < columnWidths.size() ? columnWidths[c] : 0, gridWidth, lineWidth);
    w[colRecon] = 1;
    // Amounts are never cut.
    for (int c = colPayment; c <= colBalance; ++c)
        w[c] = qMax(w[c], longest[size_t(c)] + 1);
    // The Description column takes up the difference, even below zero.
    qint64 sum = 0;
    for (const int x : w)
        sum += x;
    const qint64 limit = std::numeric_limits<int>::max() / 2;
    w[colDesc] = int(std::clamp<qint64>(w[colDesc] + lineWidth - sum, -limit, limit));
    return w;
}

namespace {

// The text report's bytes in parts, made side by side and finished.
void MakeTextReport(TLineEncoderParts &out, const TRegisterTable &table, const TSettings &settings,
                    const QVector<int> &columnWidths, int gridWidth, const std::vector<int> *rows)
{
    const QString registerPath = settings.LastFile();
    const QVector<int> w = TextReportColumnWidths(table, settings, columnWidths, gridWidth, rows);
    const bool stack = settings.TextStack();

    QStringList header{registerPath};
    const QString date1 = RangeText(settings.TextDate1Text());
    const QString date2 = RangeText(settings.TextDate2Text());
    const QString dash = QStringLiteral("-");
    if (date1 != dash || date2 != dash)
        header.append(QStringLiteral("Date Range: ") + date1 + QStringLiteral(" to ") + date2);
    header.append(QString());
    const QString lower = date1 == dash ? QString() : date1;
    const QString upper = date2 == dash ? QStringLiteral("9999-99-99") : date2;

    // The lines are made in parts side by side on several threads, each
    // part straight into bytes of its own, and written in order: first a
    // part of the header and the column titles, then one for each part of
    // the rows. Each part keeps the items of the last split Cat cell it met.
    struct TPart {
        int splitRow = -1;
        std::vector<QString> items;
        QString scratch;
    };
    auto catItems = [&](TPart &part, int row) -> const std::vector<QString> & {
        if (row != part.splitRow) {
            part.items.clear();
            const TWideText cat(table.CellView(colCat, row));
            ForEachDelimitedField(cat, QLatin1Char(';'),
                                  [&](QStringView f) { part.items.push_back(f.toString()); });
            part.splitRow = row;
        }
        return part.items;
    };
    // Whether a Cat cell stacks into further lines.
    auto splits = [](TCellText cat) {
        bool split = cat.contains(u';') || cat.contains(u'"');
        for (qsizetype k = 0; k < cat.size() && !split; ++k)
            split = cat.at(k) <= 32;
        return split;
    };
    const QString cellIndent = Spaces(w[colDate] + w[colCheckNo]);
    qsizetype lineWidth = 0;
    for (const int x : w)
        lineWidth += qAbs(x);
    auto addRow = [&](TLineEncoder &enc, TPart &part, int row) {
        if (row > 0) {
            const TWideText date(table.CellView(colDate, row));
            if (CodeLess(date, lower) || CodeLess(upper, date))
                return;
        }
        const bool split = stack && splits(table.CellView(colCat, row));
        for (int c = colDate; c <= colDesc; ++c) {
            if (c == colCat && split) {
                const std::vector<QString> &its = catItems(part, row);
                part.scratch.clear();
                AppendLeft(part.scratch, its.empty() ? QStringView() : QStringView(its.front()), w[c]);
                enc.AddText(part.scratch);
            } else {
                AddLeft(enc, table.CellView(c, row), w[c], part.scratch);
            }
        }
        // The reconciled mark: PadLeft(Abbreviate(cell, 1, true), 1).
        const TCellText mark = table.CellView(colRecon, row);
        if (mark.size() <= 1) {
            AddRight(enc, mark, 1, part.scratch);
        } else {
            const TWideText wide(mark);
            enc.AddText(PadLeft(Abbreviate(wide.view().toString(), 1, true), 1));
        }
        for (int c = colPayment; c <= colBalance; ++c)
            AddRight(enc, table.CellView(c, row), w[c], part.scratch);
        enc.EndLine();
        if (split) {
            // The further items of the Cat cell, each on a line of its own.
            const std::vector<QString> &its = catItems(part, row);
            for (size_t k = 1; k < its.size(); ++k) {
                enc.AddText(cellIndent);
                enc.AddLine(its[k]);
            }
        }
    };
    const int parts = TextRowParts(table, rows);
    out = TLineEncoderParts(parts + 1);
    TPart first;
    for (const QString &h : header)
        out.Part(0).AddLine(h);
    addRow(out.Part(0), first, 0);
    RunParts(0, TextRowCount(table, rows), parts, [&](int part, int from, int to) {
        // Room for the part's lines, as far as a sensible size goes.
        TLineEncoder enc(std::min<qsizetype>(qsizetype(to - from) * (lineWidth + 2), qsizetype(256) << 20));
        TPart p;
        for (int i = from; i < to; ++i)
            addRow(enc, p, TextRowAt(rows, i));
        out.Part(part + 1) = std::move(enc);
    });
    out.Finish();
}

} // namespace

QByteArray TextReportBytes(const TRegisterTable &table, const TSettings &settings,
                           const QVector<int> &columnWidths, int gridWidth, const std::vector<int> *rows)
{
    TLineEncoderParts parts(1);
    MakeTextReport(parts, table, settings, columnWidths, gridWidth, rows);
    return parts.Join();
}

bool TextReport(const TRegisterTable &table, const TSettings &settings,
                const QVector<int> &columnWidths, int gridWidth, QObject *owner, const std::vector<int> *rows,
                const TReportWork &run)
{
    const QString path = ReportPath(settings.LastFile(), rows ? kShownTextReportSuffix : kTextReportSuffix);
    if (FileExists(path) &&
        !ConfirmOkCancel(path + QStringLiteral(" exists.\r\nOverwrite?"), QStringLiteral("File Exists"), owner))
        return false;
    // Made and written beside the window: a large report's file takes a
    // while to reach the disk.
    run([&] {
        TLineEncoderParts parts(1);
        MakeTextReport(parts, table, settings, columnWidths, gridWidth, rows);
        SaveFileSafely(path, parts.Reader(), settings.LastFile());
    });
    OpenWithDefaultApp(path, owner);
    return true;
}
