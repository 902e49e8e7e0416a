// SPDX-License-Identifier: GPL-3.0-or-later
#include "filter/RowSelection.h"
#include "support/Threads.h"

#include <algorithm>

namespace {

// Rows a part takes at the least: fewer are not worth a thread.
constexpr int kPartRows = 32768;

} // namespace

namespace {

// The rows of count items (rowOf(i) the table row of item i) that match, in
// the order of the items.
template <typename RowOf>
std::vector<int> MatchingRows(const TRegisterTable &table, const TRowMatcher &matcher, int count, RowOf &&rowOf)
{
    const int parts = RangeParts(count, kPartRows);
    std::vector<std::vector<int>> found(static_cast<size_t>(parts));
    RunParts(0, count, parts, [&](int part, int from, int to) {
        // Room for every row of the part at once (never grown and copied
        // when most rows match; room never written takes no memory).
        std::vector<int> out;
        out.reserve(size_t(to - from));
        for (int i = from; i < to; ++i) {
            const int r = rowOf(i);
            if (matcher.Matches(table, r))
                out.push_back(r);
        }
        found[size_t(part)] = std::move(out);
    });
    if (parts == 1)
        return std::move(found.front());
    // The parts joined in order, each copied into its place by a thread.
    std::vector<size_t> at(found.size() + 1, 0);
    for (size_t p = 0; p < found.size(); ++p)
        at[p + 1] = at[p] + found[p].size();
    std::vector<int> rows(at.back());
    RunParts(0, parts, parts, [&](int, int from, int to) {
        for (int p = from; p < to; ++p) {
            std::copy(found[size_t(p)].begin(), found[size_t(p)].end(), rows.begin() + qsizetype(at[size_t(p)]));
            std::vector<int>().swap(found[size_t(p)]);
        }
    });
    return rows;
}

} // namespace

std::vector<int> SelectRows(const TRegisterTable &table, const TRowMatcher &matcher, int first, int last)
{
    first = std::max(first, 1);
    last = std::min(last, table.RowCount() - 1);
    if (first > last)
        return {};
    return MatchingRows(table, matcher, last - first + 1, [first](int i) { return first + i; });
}

std::vector<int> SelectRows(const TRegisterTable &table, const TRowMatcher &matcher, const std::vector<int> &rows)
{
    return MatchingRows(table, matcher, int(rows.size()), [&rows](int i) { return rows[size_t(i)]; });
}

TRowTotals TotalsOf(const TRegisterTable &table, const std::vector<int> &rows)
{
    const int count = int(rows.size());
    const int parts = RangeParts(count, kPartRows);
    std::vector<TRowTotals> sums(static_cast<size_t>(parts));
    RunParts(0, count, parts, [&](int part, int from, int to) {
        TRowTotals &t = sums[size_t(part)];
        for (int i = from; i < to; ++i) {
            const int r = rows[size_t(i)];
            const TCellText payment = table.CellView(colPayment, r);
            if (IsPaymentText(payment))
                t.payments = AddAmounts(t.payments, ReadAmountText(payment));
            else
                t.deposits = AddAmounts(t.deposits, ReadAmountText(table.CellView(colDeposit, r)));
        }
    });
    TRowTotals total;
    for (const TRowTotals &t : sums) {
        total.payments = AddAmounts(total.payments, t.payments);
        total.deposits = AddAmounts(total.deposits, t.deposits);
    }
    return total;
}
