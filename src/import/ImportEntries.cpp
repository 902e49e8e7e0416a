#include "import/ImportEntries.h"
#include "import/ImportStore.h"
#include "support/Strings.h"

#include <QHash>
#include <algorithm>

namespace {

QString EntryDateText(const QDate &d) { return DateText(FromQDate(d)); }

// The signed amount of a register entry, by the payment test.
TAmount EntryAmount(const TRegisterTable &t, int r)
{
    const QStringView payment = t.CellView(colPayment, r);
    if (IsPaymentText(payment))
        return NegateAmount(ReadAmountText(payment));
    return ReadAmountText(t.CellView(colDeposit, r));
}

QString DuplicateKey(QStringView dateText, TAmount amount, QStringView description)
{
    QString key;
    key.reserve(dateText.size() + description.size() + 24);
    key += dateText;
    key += QChar(0x1f);
    key += QString::number(RoundToCents(amount));
    key += QChar(0x1f);
    key += MatchKey(description);
    return key;
}

// Keeps a table's notifications together for one operation.
class TTableUpdate {
public:
    explicit TTableUpdate(TRegisterTable &t) : FTable(t) { FTable.BeginUpdate(); }
    ~TTableUpdate() { FTable.EndUpdate(); }
    TTableUpdate(const TTableUpdate &) = delete;
    TTableUpdate &operator=(const TTableUpdate &) = delete;

private:
    TRegisterTable &FTable;
};

// The running balance from row first to the last row.
void RecalcFrom(TRegisterDoc &doc, int first)
{
    TRegisterTable &t = doc.Table();
    first = qMax(1, first);
    TAmount balance = first > 1 ? doc.CellAmount(colBalance, first - 1) : 0;
    char16_t buf[kAmountTextMax];
    const int rows = t.RowCount();
    for (int r = first; r < rows; ++r) {
        if (IsPaymentText(t.CellView(colPayment, r)))
            balance = SubAmounts(balance, doc.CellAmount(colPayment, r));
        else
            balance = AddAmounts(balance, doc.CellAmount(colDeposit, r));
        t.SetCellText(colBalance, r, AmountTextInto(balance, buf));
    }
}

} // namespace

QString MatchKey(QStringView description)
{
    QString key;
    key.reserve(description.size());
    for (const QChar c : description)
        if (!c.isSpace())
            key += c.toCaseFolded();
    return key;
}

std::vector<TDuplicateKind> FindDuplicates(const TRegisterTable &table, const std::vector<TBankTxn> &txns,
                                           const QSet<QString> &importedIds)
{
    std::vector<TDuplicateKind> kinds(txns.size(), TDuplicateKind::None);
    if (txns.empty())
        return kinds;

    std::vector<QString> keys(txns.size());
    QString minDate, maxDate;
    for (size_t i = 0; i < txns.size(); ++i) {
        const QString date = EntryDateText(txns[i].date);
        keys[i] = DuplicateKey(date, txns[i].amount, TxnDescription(txns[i]));
        if (minDate.isEmpty() || date < minDate)
            minDate = date;
        if (maxDate.isEmpty() || date > maxDate)
            maxDate = date;
    }

    // Only entries within the statement's dates can match.
    QHash<QString, int> entries;
    const int rows = table.RowCount();
    for (int r = 1; r < rows; ++r) {
        const QStringView date = table.CellView(colDate, r);
        if (date.compare(minDate) < 0 || date.compare(maxDate) > 0)
            continue;
        ++entries[DuplicateKey(date, EntryAmount(table, r), table.CellView(colDesc, r))];
    }

    // Transactions imported before take their entries first.
    for (size_t i = 0; i < txns.size(); ++i) {
        if (txns[i].bankId.isEmpty() || !importedIds.contains(ImportHashKey(txns[i].bankId)))
            continue;
        kinds[i] = TDuplicateKind::ImportedBefore;
        const auto it = entries.find(keys[i]);
        if (it != entries.end() && *it > 0)
            --*it;
    }
    for (size_t i = 0; i < txns.size(); ++i) {
        if (kinds[i] != TDuplicateKind::None)
            continue;
        const auto it = entries.find(keys[i]);
        if (it != entries.end() && *it > 0) {
            --*it;
            kinds[i] = TDuplicateKind::InRegister;
        }
    }
    return kinds;
}

std::vector<TImportEntry> MakeImportEntries(const TRegisterTable &table, const std::vector<TBankTxn> &txns,
                                            const QString &defaultCategory)
{
    std::vector<TImportEntry> out;
    out.reserve(txns.size());
    // Descriptions whose category must come from the register.
    QHash<QString, std::pair<QString, QString>> wanted;  // key -> (date, category)
    for (const TBankTxn &t : txns) {
        TImportEntry e;
        e.date = t.date;
        e.checkNo = TrimBlanks(t.checkNo);
        e.category = TrimBlanks(t.category);
        e.description = TxnDescription(t);
        e.amount = t.amount;
        e.bankId = t.bankId;
        if (e.category.isEmpty() && !e.description.isEmpty())
            wanted.insert(MatchKey(e.description), {});
        out.push_back(std::move(e));
    }
    if (!wanted.isEmpty()) {
        const int rows = table.RowCount();
        for (int r = 1; r < rows; ++r) {
            const QStringView cat = table.CellView(colCat, r);
            if (IsBlank(cat))
                continue;
            const auto it = wanted.find(MatchKey(table.CellView(colDesc, r)));
            if (it == wanted.end())
                continue;
            // The latest date wins; of one day the lower row.
            const QStringView date = table.CellView(colDate, r);
            if (it->first.isEmpty() || date.compare(it->first) > 0)
                *it = {date.toString(), TrimBlanks(cat.toString())};
        }
    }
    for (TImportEntry &e : out) {
        if (!e.category.isEmpty())
            continue;
        const auto it = wanted.constFind(MatchKey(e.description));
        e.category = it != wanted.constEnd() && !it->second.isEmpty() ? it->second
                                                                              : TrimBlanks(defaultCategory);
    }
    return out;
}

TImportChange EnterImportedEntries(TRegisterDoc &doc, std::vector<TImportEntry> entries)
{
    TImportChange change;
    TRegisterTable &t = doc.Table();
    change.oldRow = t.Row();
    change.oldCol = t.Col();

    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const TImportEntry &e) {
                                     return TrimBlanks(e.description).isEmpty() || RoundToCents(e.amount) == 0
                                            || !e.date.isValid();
                                 }),
                  entries.end());
    if (entries.empty())
        return change;
    // Oldest first; entries of one day keep the statement's order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TImportEntry &a, const TImportEntry &b) { return a.date < b.date; });

    auto cellsOf = [](const TImportEntry &e) {
        QString desc = e.description;
        desc.replace(QLatin1Char('\r'), QLatin1Char(' '));
        desc.replace(QLatin1Char('\n'), QLatin1Char(' '));
        QStringList cells;
        cells.reserve(kRegisterCols);
        cells << EntryDateText(e.date) << TrimBlanks(e.checkNo) << TrimBlanks(e.category) << TrimBlanks(desc)
              << QString() << (e.amount < 0 ? AmountText(NegateAmount(e.amount)) : QString())
              << (e.amount < 0 ? QString() : AmountText(e.amount)) << QString();
        return cells;
    };

    const bool autoSort = doc.Settings().AutoSort();
    doc.FDirty = true;
    {
        TTableUpdate group(t);
        size_t from = 0;
        // The blank row of an empty register takes the oldest entry.
        if (t.RowCount() == 2 && t.CellView(colDate, 1).isEmpty()) {
            change.filledBlankRow = true;
            change.blankRowCells = t.RowCells(1);
            t.SetRowCells(1, cellsOf(entries[0]));
            change.rows.push_back(1);
            from = 1;
        }
        const int oldRows = t.RowCount();
        const int added = int(entries.size() - from);
        if (added > 0) {
            t.SetRowCount(oldRows + added);
            // Merged from the bottom: an existing row dated after the entry
            // moves down, so each entry ends after the entries of its day.
            int old = oldRows - 1, w = oldRows + added - 1;
            for (size_t j = entries.size(); j-- > from;) {
                const QString date = EntryDateText(entries[j].date);
                while (autoSort && old >= 1 && t.CellView(colDate, old).compare(date) > 0) {
                    t.SwapRows(old, w);
                    --old;
                    --w;
                }
                t.SetRowCells(w, cellsOf(entries[j]));
                change.rows.push_back(w);
                --w;
            }
        }
        std::sort(change.rows.begin(), change.rows.end());
        RecalcFrom(doc, change.rows.front());
        t.SetCurrent(change.rows.back(), colBalance);
    }
    for (const TImportEntry &e : entries)
        if (!e.bankId.isEmpty())
            change.bankIds << e.bankId;
    change.entries = entries;
    doc.SaveRegister();
    return change;
}

void RemoveImportedEntries(TRegisterDoc &doc, const TImportChange &change)
{
    TRegisterTable &t = doc.Table();
    if (change.rows.empty())
        return;
    doc.FDirty = true;
    {
        TTableUpdate group(t);
        const int rows = t.RowCount();
        int w = change.rows.front();
        size_t k = 0;
        for (int r = change.rows.front(); r < rows; ++r) {
            if (k < change.rows.size() && change.rows[k] == r) {
                ++k;
                continue;
            }
            t.SwapRows(w, r);
            ++w;
        }
        t.SetRowCount(w);
        if (change.filledBlankRow && t.RowCount() == 2 && w <= 1)
            t.SetRowCells(1, change.blankRowCells);
        RecalcFrom(doc, change.rows.front());
        t.SetCurrent(qBound(1, change.oldRow, t.RowCount() - 1), change.oldCol);
    }
    doc.SaveRegister();
}
