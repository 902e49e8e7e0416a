#include "register/QuickFill.h"
#include "register/CommaText.h"

#include <algorithm>
#include <array>

namespace {

quint32 HashOf(QStringView s)
{
    quint32 h = 2166136261u;  // FNV-1a over the code units
    for (QChar c : s)
        h = (h ^ c.unicode()) * 16777619u;
    return h;
}

// Folds text into out, reusing out's room: ASCII by hand, the rest by Qt.
// Returns the hash of the folded text.
quint32 FoldInto(QStringView text, QString &out)
{
    text = text.trimmed();
    if (out.isDetached() || out.isEmpty())
        out.resize(text.size());
    else
        out = QString(text.size(), Qt::Uninitialized);
    QChar *d = out.data();
    quint32 h = 2166136261u;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c >= 0x80) {
            out = text.toString().toCaseFolded();
            return HashOf(out);
        }
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        d[i] = QChar(c);
        h = (h ^ c) * 16777619u;
    }
    return h;
}

} // namespace

TQuickFill::TQuickFill(TRegisterTable &table) : FTable(table)
{
    FTable.AddObserver(this);
    Rebuild();
}

TQuickFill::~TQuickFill() { FTable.RemoveObserver(this); }

QString TQuickFill::Fold(QStringView text)
{
    QString out;
    FoldInto(text, out);
    return out;
}

void TQuickFill::TKeyIndex::Clear(size_t expected)
{
    FChars.clear();
    FEnds.clear();
    size_t room = 64;
    while (room < expected * 2)
        room *= 2;
    FSlots.assign(room, 0);
}

namespace {
// Spreads the bits of a hash over all its positions (the table takes the low ones).
quint32 Mix(quint32 h)
{
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}
}

int TQuickFill::TKeyIndex::Find(QStringView key, quint32 hash) const
{
    hash = Mix(hash);
    const size_t mask = FSlots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const quint64 slot = FSlots[i];
        if (slot == 0)
            return -1;
        const int id = int(quint32(slot) - 1);
        if (quint32(slot >> 32) == hash && Key(id) == key)
            return id;
    }
}

int TQuickFill::TKeyIndex::Add(QStringView key, quint32 hash)
{
    if ((FEnds.size() + 1) * 2 > FSlots.size())
        Grow();
    hash = Mix(hash);
    const int id = int(FEnds.size());
    FChars.insert(FChars.end(), key.utf16(), key.utf16() + key.size());
    FEnds.push_back(quint32(FChars.size()));
    Place(hash, quint32(id));
    return id;
}

void TQuickFill::TKeyIndex::Prefetch(quint32 hash) const
{
    __builtin_prefetch(&FSlots[Mix(hash) & (FSlots.size() - 1)]);
}

void TQuickFill::TKeyIndex::PrefetchKey(quint32 hash) const
{
    hash = Mix(hash);
    const quint64 slot = FSlots[hash & (FSlots.size() - 1)];
    if (slot != 0 && quint32(slot >> 32) == hash) {
        const quint32 id = quint32(slot) - 1;
        __builtin_prefetch(FChars.data() + (id == 0 ? 0 : FEnds[id - 1]));
    }
}

void TQuickFill::TKeyIndex::Place(quint32 hash, quint32 id)
{
    const size_t mask = FSlots.size() - 1;
    size_t i = hash & mask;
    while (FSlots[i] != 0)
        i = (i + 1) & mask;
    FSlots[i] = (quint64(hash) << 32) | (id + 1);
}

void TQuickFill::TKeyIndex::Grow()
{
    std::vector<quint64> old(std::max<size_t>(64, FSlots.size() * 2), 0);
    old.swap(FSlots);
    for (const quint64 slot : old)
        if (slot != 0)
            Place(quint32(slot >> 32), quint32(slot) - 1);
}

int TQuickFill::DescId(QStringView desc)
{
    const quint32 hash = FoldInto(desc, FScratch);
    if (FScratch.isEmpty())
        return -1;
    const int found = FDescIndex.Find(FScratch, hash);
    if (found >= 0)
        return found;
    FDescCount.push_back(0);
    return FDescIndex.Add(FScratch, hash);
}

int TQuickFill::CatCellId(QStringView cat)
{
    cat = cat.trimmed();
    return CatCellId(cat, HashOf(cat));
}

int TQuickFill::CatCellId(QStringView cat, quint32 hash)
{
    if (cat.isEmpty())
        return -1;
    const int found = FCatCellIndex.Find(cat, hash);
    if (found >= 0)
        return found;
    TCatCell cell;
    cell.firstName = quint32(FCellNames.size());
    auto addName = [&](QStringView item) {
        const qsizetype eq = item.indexOf(u'=');
        const QStringView name = (eq >= 0 ? item.left(eq) : item).trimmed();
        if (name.isEmpty())
            return;
        const quint32 h = FoldInto(name, FNameScratch);
        int id = FCatNameIndex.Find(FNameScratch, h);
        if (id < 0) {
            id = FCatNameIndex.Add(FNameScratch, h);
            FCatNames.push_back({name.toString(), 0});
        }
        if (std::find(FCellNames.begin() + cell.firstName, FCellNames.end(), id) == FCellNames.end())
            FCellNames.push_back(id);
    };
    if (cat.contains(u';'))
        ForEachDelimitedField(cat, QLatin1Char(';'), addName);
    else
        addName(cat);
    cell.endName = quint32(FCellNames.size());
    FCatCells.push_back(cell);
    return FCatCellIndex.Add(cat, hash);
}

void TQuickFill::AddNames(int catCell, int delta)
{
    TCatCell &cell = FCatCells[size_t(catCell)];
    const bool was = cell.count > 0;
    cell.count += delta;
    if (was == (cell.count > 0))
        return;
    for (quint32 k = cell.firstName; k < cell.endName; ++k)
        FCatNames[size_t(FCellNames[k])].count += cell.count > 0 ? 1 : -1;
    FCatListStale = true;
}

void TQuickFill::Scan(int row, bool counted)
{
    const int desc = DescId(FTable.CellView(colDesc, row));
    const int cat = CatCellId(FTable.CellView(colCat, row));
    qint32 &d = FDescIds[size_t(row)];
    qint32 &c = FCatIds[size_t(row)];
    if (counted && d == desc && c == cat)
        return;
    if (counted)
        Drop(row);
    d = desc;
    c = cat;
    if (desc >= 0)
        ++FDescCount[size_t(desc)];
    if (cat >= 0)
        AddNames(cat, 1);
}

void TQuickFill::Drop(int row)
{
    qint32 &d = FDescIds[size_t(row)];
    qint32 &c = FCatIds[size_t(row)];
    if (d >= 0)
        --FDescCount[size_t(d)];
    if (c >= 0)
        AddNames(c, -1);
    d = c = -1;
}

void TQuickFill::Rebuild()
{
    const int rows = FTable.RowCount();
    FDescIndex.Clear(size_t(rows) / 2);
    FDescCount.clear();
    FCatCellIndex.Clear(size_t(rows) / 4);
    FCatCells.clear();
    FCellNames.clear();
    FCatNameIndex.Clear();
    FCatNames.clear();
    FDescIds.assign(size_t(rows), -1);
    FCatIds.assign(size_t(rows), -1);
    // Rows go in batches: the index slots of a batch's descriptions are
    // fetched from memory together before any is looked at.
    constexpr int kBatch = 32;
    std::array<QString, kBatch> keys;
    std::array<quint32, kBatch> hashes{}, catHashes{};
    std::array<QStringView, kBatch> cats;
    for (int first = 1; first < rows; first += kBatch) {
        const int n = std::min(kBatch, rows - first);
        for (int i = 0; i < n; ++i) {
            hashes[size_t(i)] = FoldInto(FTable.CellView(colDesc, first + i), keys[size_t(i)]);
            FDescIndex.Prefetch(hashes[size_t(i)]);
            cats[size_t(i)] = FTable.CellView(colCat, first + i).trimmed();
            catHashes[size_t(i)] = HashOf(cats[size_t(i)]);
            FCatCellIndex.Prefetch(catHashes[size_t(i)]);
        }
        for (int i = 0; i < n; ++i) {
            FDescIndex.PrefetchKey(hashes[size_t(i)]);
            FCatCellIndex.PrefetchKey(catHashes[size_t(i)]);
        }
        for (int i = 0; i < n; ++i) {
            const int r = first + i;
            const QString &key = keys[size_t(i)];
            int desc = -1;
            if (!key.isEmpty()) {
                desc = FDescIndex.Find(key, hashes[size_t(i)]);
                if (desc < 0) {
                    FDescCount.push_back(0);
                    desc = FDescIndex.Add(key, hashes[size_t(i)]);
                }
                ++FDescCount[size_t(desc)];
            }
            FDescIds[size_t(r)] = desc;
            const int cat = CatCellId(cats[size_t(i)], catHashes[size_t(i)]);
            FCatIds[size_t(r)] = cat;
            if (cat >= 0)
                AddNames(cat, 1);
        }
    }
    FCatListStale = true;
    FStale = false;
}

void TQuickFill::EndResetTable()
{
    if (!OnStale) {
        Rebuild();
        return;
    }
    FStale = true;
    FDescIds.clear();
    FCatIds.clear();
    OnStale();
}

void TQuickFill::EnsureBuilt() const
{
    // The data is never const itself; only the questions are.
    if (FStale)
        const_cast<TQuickFill *>(this)->Rebuild();
}

void TQuickFill::BeginInsertRows(int first, int last)
{
    if (FStale)
        return;
    FInsertFirst = first;
    FInsertLast = last;
}

void TQuickFill::EndInsertRows()
{
    if (FStale || FInsertFirst < 1)
        return;
    const size_t n = size_t(FInsertLast - FInsertFirst + 1);
    FDescIds.insert(FDescIds.begin() + FInsertFirst, n, -1);
    FCatIds.insert(FCatIds.begin() + FInsertFirst, n, -1);
    for (int r = FInsertFirst; r <= FInsertLast; ++r)
        Scan(r, false);
    FInsertFirst = FInsertLast = -1;
}

void TQuickFill::BeginRemoveRows(int first, int last)
{
    if (FStale)
        return;
    first = qMax(first, 1);
    last = qMin(last, int(FDescIds.size()) - 1);
    if (first > last)
        return;
    for (int r = first; r <= last; ++r)
        Drop(r);
    FDescIds.erase(FDescIds.begin() + first, FDescIds.begin() + last + 1);
    FCatIds.erase(FCatIds.begin() + first, FCatIds.begin() + last + 1);
}

void TQuickFill::RowsChanged(int first, int last, int firstCol, int lastCol)
{
    if (FStale || lastCol < colCat || firstCol > colDesc)
        return;  // built afresh later, or neither the category nor the description (a recalculation)
    first = qMax(first, 1);
    last = qMin(last, int(FDescIds.size()) - 1);
    for (int r = first; r <= last; ++r)
        Scan(r, true);
}

QStringList TQuickFill::Descriptions(QStringView prefix, int limit) const
{
    EnsureBuilt();
    QStringList out;
    const QString key = Fold(prefix);
    if (key.isEmpty() || limit <= 0)
        return out;
    // 0: not looked at yet, 1: taken, 2: does not begin with the prefix.
    std::vector<quint8> seen(size_t(FDescIndex.Size()), 0);
    for (int r = int(FDescIds.size()) - 1; r >= 1; --r) {
        const qint32 id = FDescIds[size_t(r)];
        if (id < 0 || seen[size_t(id)])
            continue;
        if (FDescIndex.Key(id).startsWith(key)) {
            seen[size_t(id)] = 1;
            out.append(FTable.CellView(colDesc, r).trimmed().toString());
            if (out.size() >= limit)
                break;
        } else {
            seen[size_t(id)] = 2;
        }
    }
    return out;
}

int TQuickFill::LatestEntry(QStringView text) const
{
    EnsureBuilt();
    QString key;
    const quint32 hash = FoldInto(text, key);
    const qint32 id = key.isEmpty() ? -1 : FDescIndex.Find(key, hash);
    if (id < 0 || FDescCount[size_t(id)] <= 0)
        return -1;
    for (int r = int(FDescIds.size()) - 1; r >= 1; --r)
        if (FDescIds[size_t(r)] == id)
            return r;
    return -1;
}

QStringList TQuickFill::Categories() const
{
    EnsureBuilt();
    if (FCatListStale) {
        FCatList.clear();
        for (const TCatName &n : FCatNames)
            if (n.count > 0)
                FCatList.append(n.spelling);
        std::sort(FCatList.begin(), FCatList.end(), [](const QString &a, const QString &b) {
            const int c = a.compare(b, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a < b;
        });
        FCatListStale = false;
    }
    return FCatList;
}
