// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/ImportEntries.h"
#include "import/ImportStore.h"
#include "register/UndoRecord.h"
#include "support/Strings.h"

#include <QHash>
#include <algorithm>

namespace {

// FindDuplicates and EnterImportedEntries compare this text with the register's date cells as
// plain strings, so it must be in the cells' own format, and that format must sort in date order.
QString EntryDateText(const QDate &d) { return DateText(FromQDate(d)); }

// The signed amount of a register entry, by the payment test.
TAmount EntryAmount(const TRegisterTable &t, int r)
{
    // The payment cell decides the sign: only when it holds no payment text is the deposit cell
    // read.
    const TCellText payment = t.CellView(colPayment, r);
    if (IsPaymentText(payment))
        return NegateAmount(ReadAmountText(payment));
    return ReadAmountText(t.CellView(colDeposit, r));
}

QString DuplicateKey(QStringView dateText, TAmount amount, QStringView description)
{
    // The 0x1f separators keep the end of one field from reading as the start of the next. The
    // amount goes in as rounded cents, so differences that vanish in rounding do not prevent a
    // match.
    QString key;
    key.reserve(dateText.size() + description.size() + 24);
    key += dateText;
    key += QChar(0x1f);
    key += QString::number(RoundToCents(amount));
    key += QChar(0x1f);
    key += MatchKey(description);
    return key;
}

// A hash of the description as MatchKey folds it, made without allocating,
// so that most rows of a large register are passed over cheaply.
quint64 FoldedHash(QStringView s)
{
    // This must skip and fold the same characters as MatchKey. If the two drift apart,
    // descriptions with equal keys get different hashes and real matches are passed over before
    // their keys are compared.
    quint64 h = 1469598103934665603ULL;
    for (const QChar c : s) {
        char16_t u = c.unicode();
        if (u < 128) {
            if (u == ' ' || (u >= '\t' && u <= '\r'))
                continue;
            if (u >= 'A' && u <= 'Z')
                u = char16_t(u + 32);
        } else {
            if (c.isSpace())
                continue;
            u = c.toCaseFolded().unicode();
        }
        h = (h ^ u) * 1099511628211ULL;
    }
    return h;
}

quint64 EntryHash(QStringView dateText, TAmount amount, QStringView description)
{
    // Date and cents are mixed into the description's hash, rounded as in DuplicateKey, so equal
    // keys give equal hashes. The reverse does not hold, so a hit still has to be confirmed by the
    // full key.
    quint64 h = FoldedHash(description);
    for (const QChar c : dateText)
        h = (h ^ c.unicode()) * 1099511628211ULL;
    return (h ^ quint64(RoundToCents(amount))) * 1099511628211ULL;
}

} // namespace

QString MatchKey(QStringView description)
{
    QString key;
    key.reserve(description.size());
    // Blanks inside the text go too, not just those at the ends: "Corner  Shop" and "CORNERSHOP"
    // both become "cornershop".
    for (const QChar c : description)
        if (!c.isSpace())
            key += c.toCaseFolded();
    return key;
}

std::vector<TDuplicateKind> FindDuplicates(const TRegisterTable &table, const std::vector<TBankTxn> &txns,
                                           const QSet<QString> &importedIds, const TImportRules *rules)
{
    std::vector<TDuplicateKind> kinds(txns.size(), TDuplicateKind::None);
    if (txns.empty())
        return kinds;

    // A transaction imported before may have changed its name since: it
    // answers for an entry of its own date and amount when none has its
    // description.
    std::vector<QString> keys(txns.size()), cleanKeys(txns.size()), dayKeys(txns.size());
    std::vector<bool> before(txns.size(), false);
    QSet<quint64> hashes;
    QHash<quint64, int> dayRoom;  // per date and amount: how many entries a transaction could take
    bool anyBefore = false;
    QString minDate, maxDate;
    for (size_t i = 0; i < txns.size(); ++i) {
        const QString date = EntryDateText(txns[i].date);
        const QString desc = TxnDescription(txns[i]);
        keys[i] = DuplicateKey(date, txns[i].amount, desc);
        hashes.insert(EntryHash(date, txns[i].amount, desc));
        const int rule = rules ? rules->Match(desc) : -1;
        if (rule >= 0 && !rules->rules[size_t(rule)].description.isEmpty()) {
            const QString &clean = rules->rules[size_t(rule)].description;
            cleanKeys[i] = DuplicateKey(date, txns[i].amount, clean);
            hashes.insert(EntryHash(date, txns[i].amount, clean));
        }
        before[i] = !txns[i].bankId.isEmpty() && importedIds.contains(ImportHashKey(txns[i].bankId));
        anyBefore = anyBefore || before[i];
        dayKeys[i] = DuplicateKey(date, txns[i].amount, QStringView());
        ++dayRoom[EntryHash(date, txns[i].amount, QStringView())];
        if (minDate.isEmpty() || date < minDate)
            minDate = date;
        if (maxDate.isEmpty() || date > maxDate)
            maxDate = date;
    }

    // Only entries within the statement's dates can match; each is taken
    // by one transaction at most, whichever way it matched. Of the entries
    // of a transaction's date and amount, those no description of the
    // statement matches are kept (as many as could be taken) for the
    // transactions imported before under another name.
    struct TDayEntry {
        int row;
        bool described;  // its description is one of the statement's
    };
    QHash<QString, std::vector<int>> entries;
    QHash<QString, std::vector<TDayEntry>> dayEntries;
    const int rows = table.RowCount();
    for (int r = 1; r < rows; ++r) {
        const TCellText dateCell = table.CellView(colDate, r);
        if (dateCell.compare(minDate) < 0 || dateCell.compare(maxDate) > 0)
            continue;
        const TAmount amount = EntryAmount(table, r);
        const TWideText date(dateCell), desc(table.CellView(colDesc, r));
        const bool described = hashes.contains(EntryHash(date, amount, desc));
        if (described)
            entries[DuplicateKey(date, amount, desc)].push_back(r);
        if (!anyBefore)
            continue;
        const auto room = dayRoom.find(EntryHash(date, amount, QStringView()));
        if (room == dayRoom.end() || (!described && *room == 0))
            continue;
        if (!described)
            --*room;
        dayEntries[DuplicateKey(date, amount, QStringView())].push_back(TDayEntry{r, described});
    }
    QSet<int> taken;
    auto take = [&](const QString &key) {
        if (key.isEmpty())
            return false;
        const auto it = entries.constFind(key);
        if (it == entries.constEnd())
            return false;
        for (int r : *it)
            if (!taken.contains(r)) {
                taken.insert(r);
                return true;
            }
        return false;
    };
    // An entry of the day that no other transaction would take by its
    // description comes first.
    auto takeOfDay = [&](const QString &key) {
        const auto it = dayEntries.constFind(key);
        if (it == dayEntries.constEnd())
            return;
        for (const bool any : {false, true})
            for (const TDayEntry &e : *it)
                if ((any || !e.described) && !taken.contains(e.row)) {
                    taken.insert(e.row);
                    return;
                }
    };

    // Transactions imported before take their entries first: one with their
    // description, else one of their date and amount.
    for (size_t i = 0; i < txns.size(); ++i)
        if (before[i]) {
            kinds[i] = TDuplicateKind::ImportedBefore;
            if (!take(keys[i]) && !take(cleanKeys[i]))
                before[i] = false;  // takes one of its day below
        }
    for (size_t i = 0; i < txns.size(); ++i)
        if (kinds[i] == TDuplicateKind::ImportedBefore && !before[i])
            takeOfDay(dayKeys[i]);
    for (size_t i = 0; i < txns.size(); ++i)
        if (kinds[i] == TDuplicateKind::None && (take(keys[i]) || take(cleanKeys[i])))
            kinds[i] = TDuplicateKind::InRegister;
    return kinds;
}

std::vector<TImportEntry> MakeImportEntries(const TRegisterTable &table, const std::vector<TBankTxn> &txns,
                                            const QString &defaultCategory, const TImportRules *rules)
{
    std::vector<TImportEntry> out;
    out.reserve(txns.size());
    // Descriptions whose category must come from the register.
    QHash<QString, std::pair<QString, QString>> wanted;  // key -> (date, category)
    QSet<quint64> wantedHashes;
    for (const TBankTxn &t : txns) {
        TImportEntry e;
        e.date = t.date;
        e.checkNo = TrimBlanks(t.checkNo);
        e.category = TrimBlanks(t.category);
        e.description = TxnDescription(t);
        e.amount = t.amount;
        e.bankId = t.bankId;
        e.rule = rules ? rules->Match(e.description) : -1;
        if (e.rule >= 0) {
            const TImportRule &r = rules->rules[size_t(e.rule)];
            e.category = TrimBlanks(r.category);
            if (!TrimBlanks(r.description).isEmpty())
                e.description = TrimBlanks(r.description);
        }
        if (e.category.isEmpty() && !e.description.isEmpty()) {
            wanted.insert(MatchKey(e.description), {});
            wantedHashes.insert(FoldedHash(e.description));
        }
        out.push_back(std::move(e));
    }
    if (!wanted.isEmpty()) {
        const int rows = table.RowCount();
        for (int r = 1; r < rows; ++r) {
            const TCellText cat = table.CellView(colCat, r);
            if (IsBlank(cat))
                continue;
            const TWideText desc(table.CellView(colDesc, r));
            if (!wantedHashes.contains(FoldedHash(desc)))
                continue;
            const auto it = wanted.find(MatchKey(desc));
            if (it == wanted.end())
                continue;
            // The latest date wins; of one day the lower row.
            const TCellText date = table.CellView(colDate, r);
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

namespace {

TImportChange EnterEntries(TRegisterDoc &doc, std::vector<TImportEntry> given, bool save)
{
    TImportChange change;
    TRegisterTable &t = doc.Table();

    // Oldest first; entries of one day keep the statement's order.
    std::vector<size_t> order;
    for (size_t i = 0; i < given.size(); ++i) {
        const TImportEntry &e = given[i];
        if (!TrimBlanks(e.description).isEmpty() && RoundToCents(e.amount) != 0 && e.date.isValid())
            order.push_back(i);
    }
    if (order.empty())
        return change;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return given[a].date < given[b].date; });
    std::vector<TImportEntry> entries;
    entries.reserve(order.size());
    for (size_t i : order)
        entries.push_back(std::move(given[i]));
    change.entries = order;

    auto cellsOf = [](const TImportEntry &e) {
        // A line break in any cell would split the entry in the file.
        QStringList cells;
        cells.reserve(kRegisterCols);
        cells << EntryDateText(e.date) << TrimBlanks(OneLineText(e.checkNo)) << TrimBlanks(OneLineText(e.category))
              << TrimBlanks(OneLineText(e.description))
              << QString() << (e.amount < 0 ? AmountText(NegateAmount(e.amount)) : QString())
              << (e.amount < 0 ? QString() : AmountText(e.amount)) << QString();
        return cells;
    };

    // One undo step for the whole import.
    const TUndoScope step(doc, QStringLiteral("Import"));
    const bool autoSort = doc.Settings().AutoSort();
    doc.SetDirty(true);
    {
        const TTableUpdate group(t);
        size_t from = 0;
        // The blank row of an empty register takes the oldest entry.
        if (t.RowCount() == 2 && t.CellView(colDate, 1).isEmpty()) {
            change.filledBlankRow = true;
            const QStringList cells = cellsOf(entries[0]);
            for (int c = 0; c < kRegisterCols; ++c) {
                if (TUndoRecord *record = doc.Recording())
                    record->NoteCell(c, 1, t.CellView(c, 1), QStringView(cells[c]));
                t.SetCell(c, 1, cells[c]);
            }
            change.rows.push_back(1);
            from = 1;
        }
        // Where each entry goes: from the bottom, past the rows dated after
        // it, so that it ends after the entries of its own day.
        const size_t added = entries.size() - from;
        std::vector<int> positions(added);
        std::vector<QStringList> rows(added);
        int old = t.RowCount() - 1;
        for (size_t k = added; k-- > 0;) {
            const TImportEntry &e = entries[from + k];
            const QString date = EntryDateText(e.date);
            while (autoSort && old >= 1 && t.CellView(colDate, old).compare(date) > 0)
                --old;
            positions[k] = old + 1 + int(k);
            rows[k] = cellsOf(e);
        }
        if (added > 0)
            doc.InsertRows(positions, rows);
        change.rows.insert(change.rows.end(), positions.begin(), positions.end());
        // Worked out beside the window in a long command: the rows are in
        // place (the model told of them), only their cells are still to be
        // reported changed.
        doc.RecomputeBalancesBeside(change.rows.front());
        t.SetCurrent(change.rows.back(), colBalance);
    }
    for (const TImportEntry &e : entries)
        if (!e.bankId.isEmpty())
            change.bankIds << e.bankId;
    if (save)
        doc.SaveRegister();
    return change;
}

} // namespace

TImportChange EnterImportedEntries(TRegisterDoc &doc, std::vector<TImportEntry> entries)
{
    return EnterEntries(doc, std::move(entries), true);
}

TImportChange InsertImportedEntries(TRegisterDoc &doc, std::vector<TImportEntry> entries)
{
    return EnterEntries(doc, std::move(entries), false);
}
