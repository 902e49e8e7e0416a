// SPDX-License-Identifier: GPL-3.0-or-later
// A category cell: its items, and the allocation of an entry over them in
// both modes: the parts add up to the entry's amount.
#include "FuzzSupport.h"
#include "register/Amounts.h"
#include "register/RegisterTable.h"
#include "reports/Categories.h"
#include "support/AppError.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFuzzInput in{data, size};
    const uint8_t choice = in.Byte();
    const bool refunds = choice & 1;
    const QString amount = QStringList{QStringLiteral("12.34"), QStringLiteral("0.01"), QStringLiteral("1,000,000.00"),
                                       QStringLiteral("922,337,203,685,477.58"), QStringLiteral("x"),
                                       QStringLiteral("0")}[(choice >> 1) % 6];
    const bool deposit = choice & 0x80;
    const QString cat = QString::fromUtf8(in.Rest());

    TRegisterTable table;
    table.SetRowCount(2);
    table.SetRowCells(1, {QStringLiteral("2026-01-02"), QStringLiteral(" "), cat, QStringLiteral("Shop"),
                          QStringLiteral(" "), deposit ? QStringLiteral(" ") : amount,
                          deposit ? amount : QStringLiteral(" "), QStringLiteral("0.00")});

    const QStringList items = SplitCategoryItems(cat);

    const TEntryClass entry = ClassifyEntry(table, 1, refunds);
    for (TAllocMode mode : {TAllocMode::Summary, TAllocMode::Detail}) {
        std::vector<TAllocation> parts;
        const bool ok = AllocateEntry(table, 1, mode, refunds, parts);
        if (!ok) {
            FUZZ_CHECK(mode == TAllocMode::Detail && parts.empty());
            continue;
        }
        FUZZ_CHECK(!parts.empty());
        // The parts add up to the entry's amount, unless the booking ran
        // into the limits of an amount on the way (where it is held).
        __int128 sum = 0, span = entry.amount < 0 ? -__int128(entry.amount) : entry.amount;
        for (const TAllocation &p : parts) {
            sum += p.amount;
            span += p.amount < 0 ? -__int128(p.amount) : p.amount;
        }
        FUZZ_CHECK(span >= kAmountMax || sum == entry.amount);
        for (const TAllocation &p : parts) {
            CategoryKey(p.name);
            try {
                CheckCategoryName(p.name, table, 1);
                FUZZ_CHECK(!p.name.contains(u'='));
            } catch (const EConvertError &) {
                FUZZ_CHECK(p.name.contains(u'='));
            }
        }
    }
    // The order of names is a strict weak order.
    for (qsizetype i = 0; i + 1 < items.size(); ++i) {
        const int ab = CompareCategoryNames(items[i], items[i + 1]);
        const int ba = CompareCategoryNames(items[i + 1], items[i]);
        FUZZ_CHECK((ab < 0) == (ba > 0) && (ab == 0) == (ba == 0));
        FUZZ_CHECK(CompareCategoryNames(items[i], items[i]) == 0);
        FUZZ_CHECK((ab == 0) == (CategoryKey(items[i]) == CategoryKey(items[i + 1])));
    }
    return 0;
}
