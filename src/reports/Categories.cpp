// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/Categories.h"

#include "register/CommaText.h"
#include "support/AppError.h"
#include "support/Files.h"
#include "support/LineEncoder.h"
#include "support/MsgDlg.h"
#include "support/SafeSave.h"
#include "support/Shell.h"
#include "support/Strings.h"
#include "support/TextFile.h"

#include <algorithm>

const QString kIncomeCategory = QStringLiteral("+++");
const QString kUnknownCategory = QStringLiteral("UNK");

namespace {

constexpr TAmount kMissingPart = 100;   // 0.01, for an item without a readable amount

// A category text that splits into exactly itself: no delimiter, no quote,
// no blank or control character.
bool IsSingleItem(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u <= 32 || u == u';' || u == u'"')
            return false;
    }
    return true;
}

void SplitInto(QStringView text, std::vector<QString> &items)
{
    items.clear();
    if (IsSingleItem(text)) {
        items.push_back(text.toString());
        return;
    }
    ForEachDelimitedField(text, QLatin1Char(';'),
                          [&](QStringView f) { items.push_back(f.toString()); });
}

// Rank of a case-folded character: other characters, then digits, then
// letters; within a rank, the character code. ASCII comes from a table.
struct TRankTable {
    quint8 rank[128];
    constexpr TRankTable() : rank()
    {
        for (int c = 0; c < 128; ++c)
            rank[c] = (c >= '0' && c <= '9') ? 1 : ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ? 2 : 0;
    }
};
constexpr TRankTable kRanks;

inline int CharRank(char16_t c)
{
    if (c < 128)
        return kRanks.rank[c];
    const QChar q(c);
    if (q.isDigit())
        return 1;
    if (q.isLetter())
        return 2;
    return 0;
}

// Position of each ASCII character in that order, 1 to 128 (0 is left for
// "the text has ended"), so that eight characters fit in one 64-bit number.
struct TAsciiOrder {
    quint8 pos[128];
    constexpr TAsciiOrder() : pos()
    {
        for (int c = 0; c < 128; ++c) {
            int before = 0;
            for (int d = 0; d < 128; ++d) {
                const int rc = kRanks.rank[c], rd = kRanks.rank[d];
                if (rd < rc || (rd == rc && d < c))
                    ++before;
            }
            pos[c] = quint8(1 + before);
        }
    }
};
constexpr TAsciiOrder kAsciiOrder;

inline char16_t Fold(char16_t c)
{
    if (c < 128)
        return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
    return QChar(c).toCaseFolded().unicode();
}

} // namespace

bool IsRefundCategory(TCellText cat, bool categoryRefunds)
{
    return categoryRefunds && !cat.isEmpty() && cat != kIncomeCategory;
}

bool IsRefundCategory(QStringView cat, bool categoryRefunds)
{
    return categoryRefunds && !cat.isEmpty() && cat != kIncomeCategory;
}

TEntryClass ClassifyEntry(const TRegisterTable &table, int row, bool categoryRefunds)
{
    TEntryClass e;
    e.category = TrimBlanks(table.CellView(colCat, row)).toString();
    const TCellText payment = table.CellView(colPayment, row);
    if (IsPaymentText(payment)) {
        if (e.category.isEmpty())
            e.category = kUnknownCategory;
        e.amount = ReadAmountText(payment);
        e.display = payment.toString();
        return e;
    }
    const TCellText deposit = table.CellView(colDeposit, row);
    if (IsRefundCategory(e.category, categoryRefunds)) {
        e.amount = NegateAmount(ReadAmountText(deposit));
        e.display = QLatin1Char('-') + deposit.toString();
        return e;
    }
    e.category = kIncomeCategory;
    e.amount = ReadAmountText(deposit);
    e.display = deposit.toString();
    return e;
}

QStringList SplitCategoryItems(QStringView text) { return ReadDelimited(text, QLatin1Char(';')); }

bool AllocateClassified(const TEntryClass &entry, TAllocMode mode, std::vector<TAllocation> &out)
{
    out.clear();
    const bool summary = mode == TAllocMode::Summary;
    if (!summary && !entry.category.contains(QLatin1Char(';'))) {
        out.push_back({entry.category, entry.amount, entry.display});
        return true;
    }
    std::vector<QString> items;
    SplitInto(entry.category, items);
    if (items.empty()) {
        // Only a category text of blanks splits into nothing; the reports
        // never pass one, but it still books the whole amount.
        out.push_back({entry.category, entry.amount, entry.display});
        return true;
    }
    if (summary && items.size() == 1) {
        // A single category: its name part, or the whole item; the whole
        // amount is the remainder.
        const QString &item = items.front();
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        const QString name = eq > 0 ? item.left(eq) : item;
        out.push_back({name, entry.amount, entry.display});
        return true;
    }

    TAmount remainder = entry.amount;
    const size_t last = items.size() - 1;
    for (size_t i = 0; i < last; ++i) {
        const QString &item = items[i];
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        QString name = eq >= 0 ? item.left(eq) : QString();
        if (summary && name.isEmpty())
            name = item;
        TAmount value = kMissingPart;
        if (eq >= 0) {
            TAmount parsed = 0;
            if (ParseAmount(QStringView(item).mid(eq + 1), parsed))
                value = parsed;
        }
        if (remainder < 0)
            value = NegateAmount(value);
        out.push_back({name, value, AmountText(value)});
        remainder = SubAmounts(remainder, value);
    }

    const QString &lastItem = items[last];
    const qsizetype eq = lastItem.indexOf(QLatin1Char('='));
    QString name;
    if (summary) {
        name = eq > 0 ? lastItem.left(eq) : lastItem;
    } else {
        if (lastItem.isEmpty() || eq >= 0) {
            out.clear();
            return false;
        }
        name = lastItem;
    }
    out.push_back({name, remainder, AmountText(remainder)});
    return true;
}

bool AllocateEntry(const TRegisterTable &table, int row, TAllocMode mode, bool categoryRefunds,
                   std::vector<TAllocation> &out)
{
    return AllocateClassified(ClassifyEntry(table, row, categoryRefunds), mode, out);
}

int CompareCategoryNames(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = Fold(a[i].unicode());
        const char16_t cb = Fold(b[i].unicode());
        if (ca == cb)
            continue;
        const int ka = CharRank(ca);
        const int kb = CharRank(cb);
        if (ka != kb)
            return ka < kb ? -1 : 1;
        return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

QString CategoryKey(QStringView name)
{
    // Character by character, as CompareCategoryNames folds, so that two
    // names match exactly when they compare equal.
    QString key(name.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(key.data());
    for (qsizetype i = 0; i < name.size(); ++i)
        d[i] = Fold(name[i].unicode());
    return key;
}

int TCategoryTable::Add(const QString &name, TAmount amount)
{
    // The folded name is made in a buffer kept from call to call, so that
    // adding to an existing row allocates nothing.
    FScratch.resize(name.size());
    char16_t *d = reinterpret_cast<char16_t *>(FScratch.data());
    for (qsizetype i = 0; i < name.size(); ++i)
        d[i] = Fold(name[i].unicode());
    const auto it = FIndex.constFind(FScratch);
    if (it != FIndex.constEnd())
        return AddTo(*it, name, amount);
    return Insert(name, QString(FScratch.constData(), FScratch.size()), amount);   // a key of its own
}

int TCategoryTable::Add(const QString &name, const QString &key, TAmount amount)
{
    const auto it = FIndex.constFind(key);
    return it != FIndex.constEnd() ? AddTo(*it, name, amount) : Insert(name, key, amount);
}

int TCategoryTable::AddTo(int index, const QString &name, TAmount amount)
{
    TRow &r = FRows[size_t(index)];
    r.total = AddAmounts(r.total, amount);
    if (r.name != name)
        r.name = name;   // the spelling added last
    return index;
}

int TCategoryTable::Insert(const QString &name, const QString &key, TAmount amount)
{
    const int index = int(FRows.size());
    FRows.push_back({name, amount, {}});
    FIndex.insert(key, index);
    FKeys.push_back(key);
    return index;
}

int TCategoryTable::IndexOf(QStringView name) const
{
    return FIndex.value(CategoryKey(name), -1);
}

void TCategoryTable::Sort()
{
    // The first eight characters of a folded name, when they are ASCII, are
    // packed into one number in sort order: most comparisons then need no
    // look at the text itself.
    struct TSortKey {
        quint64 prefix;
        bool packed;   // the first eight characters (or all) are ASCII
        bool income;   // "+++", which comes before every other name
        QStringView text;
        int index;
    };
    std::vector<TSortKey> order;
    order.reserve(FRows.size());
    for (size_t i = 0; i < FKeys.size(); ++i) {
        const QString &key = FKeys[i];
        quint64 prefix = 0;
        bool packed = true;
        for (qsizetype k = 0; k < 8; ++k) {
            quint64 pos = 0;
            if (k < key.size()) {
                const char16_t c = key[k].unicode();
                if (c >= 128) {
                    packed = false;
                    break;
                }
                pos = kAsciiOrder.pos[c];
            }
            prefix = (prefix << 8) | pos;
        }
        order.push_back({packed ? prefix : 0, packed, key == kIncomeCategory, key, int(i)});
    }
    std::sort(order.begin(), order.end(), [](const TSortKey &a, const TSortKey &b) {
        if (a.income != b.income)
            return a.income;
        if (a.packed && b.packed && a.prefix != b.prefix)
            return a.prefix < b.prefix;
        return CompareCategoryNames(a.text, b.text) < 0;
    });
    std::vector<TRow> rows;
    std::vector<QString> keys;
    rows.reserve(FRows.size());
    keys.reserve(FKeys.size());
    for (const TSortKey &o : order) {
        rows.push_back(std::move(FRows[size_t(o.index)]));
        keys.push_back(std::move(FKeys[size_t(o.index)]));
    }
    FRows.swap(rows);
    FKeys.swap(keys);
    for (size_t i = 0; i < FKeys.size(); ++i)
        FIndex[FKeys[i]] = int(i);
}

void CheckCategoryName(const QString &name, const TRegisterTable &table, int row)
{
    if (!name.contains(QLatin1Char('=')))
        return;
    throw EConvertError(
        QStringLiteral("The category name \"%1\" contains \"=\", which a category name cannot hold, "
                       "so no report was written.\nEntry: %2 %3 (category cell: %4)\n"
                       "Write the category as one name, or as a list such as Food=20;Gas.")
            .arg(name, table.Cell(colDate, row), table.Cell(colDesc, row), table.Cell(colCat, row)));
}

QString MonthKey(QStringView date) { return date.left(7).toString(); }

QString ReportPath(const QString &registerPath, const QString &suffix)
{
    return StripExt(registerPath) + suffix;
}

QStringList TReportLines::ToList() const
{
    QStringList list;
    list.reserve(Count());
    for (qsizetype i = 0; i < Count(); ++i)
        list.append(Line(i).toString());
    return list;
}

void SaveReportLines(const QStringList &lines, const QString &path, const QString &registerPath)
{
    WriteTextLines(path, lines, registerPath);
}

void SaveReportLines(const TReportLines &lines, const QString &path, const QString &registerPath)
{
    SaveFileSafely(path, EncodeLines(lines.Count(), [&](qsizetype i) { return lines.Line(i).toString(); }),
                   registerPath);
}

void OpenWithDefaultApp(const QString &path, QObject *owner)
{
    // The report is written either way; the user is told where it is when no
    // program could show it, rather than seeing nothing happen.
    if (!Shell::instance().OpenFile(path, owner))
        InfoMsg(QStringLiteral("The report was written to %1, but the desktop has no program that could "
                               "show it. Open the file with a text editor.")
                    .arg(path),
                QStringLiteral("Report Written"), owner);
}
