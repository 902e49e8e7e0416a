// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/QuickFill.h"
#include "register/CommaText.h"
#include "support/Threads.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <type_traits>



namespace {

// A hash of UTF-16 text, four units at a time; its low bits choose a slot,
// its high half tells keys in the same slot apart.
inline quint64 HashStart(size_t n) { return 0x9e3779b97f4a7c15ull ^ (quint64(n) * 0xff51afd7ed558ccdull); }
inline quint64 HashStep(quint64 h, quint64 w)
{
    h = (h ^ w) * 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 29);
}
template <typename TUnit>
inline quint64 HashTail(quint64 h, const TUnit *p, size_t left)
{
    if (left > 0) {
        quint64 w = 0;  // by hand: a short copy to the stack and a long read back stall
        for (size_t k = 0; k < left; ++k)
            w |= quint64(std::make_unsigned_t<TUnit>(p[k])) << (16 * k);
        h = HashStep(h, w);
    }
    h ^= h >> 32;
    h *= 0x94d049bb133111ebull;
    return h ^ (h >> 29);
}

// Four characters as the hash reads them: UTF-16 units side by side.
inline quint64 Word(const char16_t *p)
{
    quint64 w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
inline quint64 Word(const char *p)
{
    return quint64(uchar(p[0])) | quint64(uchar(p[1])) << 16 | quint64(uchar(p[2])) << 32
           | quint64(uchar(p[3])) << 48;
}

template <typename TUnit>
quint64 HashUnits(const TUnit *p, size_t n)
{
    quint64 h = HashStart(n);
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        h = HashStep(h, Word(p + i));
    return HashTail(h, p + i, n - i);
}

quint64 HashOf(QStringView s) { return HashUnits(s.utf16(), size_t(s.size())); }
// The same hash of one-byte text, as if widened to UTF-16.
quint64 HashOf(QLatin1StringView s) { return HashUnits(s.data(), size_t(s.size())); }

// One-byte characters against UTF-16 ones, four at a time.
inline bool SameUnits(const char *bytes, const char16_t *wide, size_t n)
{
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        if (Word(bytes + i) != Word(wide + i))
            return false;
    for (; i < n; ++i)
        if (char16_t(uchar(bytes[i])) != wide[i])
            return false;
    return true;
}

// Blanks trimmed as QStringView::trimmed does, without the call when both
// ends are plain ASCII letters, digits or punctuation.
QStringView Trim(QStringView s)
{
    if (s.isEmpty())
        return s;
    // Any other end character goes to Qt, which also knows blanks outside ASCII, such as the
    // no-break space.
    const char16_t f = s.front().unicode(), l = s.back().unicode();
    if (f > 0x20 && f < 0x7f && l > 0x20 && l < 0x7f)
        return s;
    return s.trimmed();
}


} // namespace

// Blanks trimmed, case folded: ASCII by hand (four units at a time), the
// rest by Qt.
void TQuickFill::FoldKey(QStringView text, TFolded &out)
{
    text = Trim(text);
    const size_t n = size_t(text.size());
    // The buffer only grows, so a TFolded used again for many rows soon stops allocating.
    if (out.chars.size() < n)
        out.chars.resize(std::max<size_t>(n, 64));
    const char16_t *s = text.utf16();
    char16_t *d = out.chars.data();
    size_t i = 0;
    bool ascii = true;
    quint64 h = HashStart(n);  // the same as HashOf over the folded text
    for (; i + 4 <= n; i += 4) {
        quint64 w;
        std::memcpy(&w, s + i, sizeof w);
        // Any bit from 7 up in one of the four units means a character outside ASCII.
        if (w & 0xff80ff80ff80ff80ull) {
            ascii = false;
            break;
        }
        // Per unit: bit 7 of unit + 0x3f is set from 'A' on, of unit + 0x25 from '[' on.
        const quint64 upper = (w + 0x003f003f003f003full) & ~(w + 0x0025002500250025ull) & 0x0080008000800080ull;
        // Bit 7 moved down by two is 0x20, the step to lower case. For 'A', 0x41 + 0x3f = 0x80 has
        // the bit and 0x41 + 0x25 = 0x66 does not, so it becomes 0x61; for '[', 0x5b + 0x25 = 0x80
        // cancels it.
        w |= upper >> 2;
        std::memcpy(d + i, &w, sizeof w);
        h = HashStep(h, w);
    }
    // The hash so far covers the whole groups, so the tail must be hashed from here.
    const size_t words = i;
    for (; ascii && i < n; ++i) {
        char16_t c = s[i];
        if (c >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        d[i] = c;
    }
    if (ascii) {
        // The view points into out's own storage and lasts until out is folded into again.
        out.view = QStringView(d, qsizetype(n));
        out.hash = HashTail(h, d + words, n - words);
    } else {
        // One character outside ASCII discards the part done by hand: the whole text is folded by
        // Qt and hashed afresh.
        out.other = text.toString().toCaseFolded();
        out.view = out.other;
        out.hash = HashOf(out.view);
    }
}

TQuickFill::TQuickFill(TRegisterTable &table) : FTable(table)
{
    // The table must outlive this object, whose destructor calls it to unregister.
    FTable.AddObserver(this);
    Rebuild();
}

TQuickFill::~TQuickFill() { FTable.RemoveObserver(this); }

QString TQuickFill::Fold(QStringView text)
{
    TFolded out;
    FoldKey(text, out);
    return out.view.toString();
}

size_t TQuickFill::TKeyIndex::SlotsFor(size_t n)
{
    size_t room = 64;
    while (room * 3 < n * 4)
        room *= 2;
    return room;
}

void TQuickFill::TKeyIndex::Clear(size_t expected)
{
    FChars.clear();
    FStarts.clear();
    FSlots.clear();
    Rehash(SlotsFor(expected));
}

int TQuickFill::TKeyIndex::Find(QStringView key, quint64 hash) const
{
    const size_t mask = FSlots.size() - 1;
    const quint32 tag = Tag(hash);
    for (size_t i = Home(hash);; i = (i + 1) & mask) {
        const quint32 slot = FSlots[i];
        if (slot == 0)
            return -1;
        if ((slot >> IdBits()) != tag)
            continue;
        const int id = int((slot & IdMask()) - 1);
        const TCellText k = Key(id);
        if (k.size() != key.size())
            continue;
        const bool same = k.isLatin1() ? SameUnits(k.latin1().data(), key.utf16(), size_t(key.size()))
                                       : std::memcmp(k.utf16().data(), key.utf16(), size_t(key.size()) * 2) == 0;
        if (same)
            return id;
    }
}

int TQuickFill::TKeyIndex::Add(QStringView key, quint64 hash)
{
    if ((FStarts.size() + 1) * 4 > FSlots.size() * 3)
        Rehash(FSlots.size() * 2);
    const size_t n = size_t(key.size());
    const bool wide = std::any_of(key.begin(), key.end(), [](QChar c) { return c.unicode() > 0xff; });
    const size_t start = FChars.size();
    const size_t head = n < kLongKey ? 1 : 1 + sizeof(quint32);
    const size_t chars = wide ? ((start + head + 1) & ~size_t(1)) - start : head;
    const size_t bytes = chars + n * (wide ? 2 : 1);
    if (start + bytes >= 0xffffffffu || FStarts.size() >= 0x3fffffffu)
        throw std::bad_alloc();
    FChars.resize(start + bytes);
    char *at = FChars.data() + start;
    at[0] = char(uchar(n < kLongKey ? n : kLongKey) | (wide ? kWideKey : 0));
    if (n >= kLongKey) {
        const quint32 len = quint32(n);
        std::memcpy(at + 1, &len, sizeof len);
    }
    if (wide) {
        std::memcpy(at + chars, key.utf16(), n * sizeof(char16_t));
    } else {
        for (size_t k = 0; k < n; ++k)
            at[chars + k] = char(key[qsizetype(k)].unicode());
    }
    const int id = int(FStarts.size());
    FStarts.push_back(quint32(start));
    Place(hash, quint32(id));
    return id;
}

void TQuickFill::TKeyIndex::Trim()
{
    // (Room of the lists never written takes no memory.)
    if (const size_t fit = SlotsFor(FStarts.size()); fit < FSlots.size())
        Rehash(fit);
}

void TQuickFill::TKeyIndex::PrefetchKey(quint64 hash) const
{
    const quint32 slot = FSlots[Home(hash)];
    if (slot != 0 && (slot >> IdBits()) == Tag(hash))
        __builtin_prefetch(FChars.data() + FStarts[(slot & IdMask()) - 1]);
}

void TQuickFill::TKeyIndex::Place(quint64 hash, quint32 id)
{
    const size_t mask = FSlots.size() - 1;
    size_t i = Home(hash);
    while (FSlots[i] != 0)
        i = (i + 1) & mask;
    FSlots[i] = (Tag(hash) << IdBits()) | (id + 1);
}

void TQuickFill::TKeyIndex::Rehash(size_t room)
{
    // A slot holds too little of its key's hash to find the key's new
    // place: the keys are hashed again, read in the order they are kept.
    TLargeVector<quint32> fresh(std::max<size_t>(64, room), 0);
    FSlots.swap(fresh);
    fresh = TLargeVector<quint32>();
    FShift = 32;
    for (size_t n = FSlots.size(); n > 1; n /= 2)
        --FShift;
    for (size_t id = 0; id < FStarts.size(); ++id)
        Place(Key(int(id)).visit([](auto k) { return HashOf(k); }), quint32(id));
}

void TQuickFill::TRowIds::Reset(size_t n, size_t limit)
{
    FWidth = limit < 0xffff ? 2 : limit < 0xffffff ? 3 : 4;
    FCount = n;
    FBytes.assign(n * size_t(FWidth), uchar(0xff));
}

void TQuickFill::TRowIds::Widen(int width)
{
    TRowIds out;
    out.FWidth = width;
    out.FCount = FCount;
    out.FBytes.resize(FCount * size_t(width));
    for (size_t r = 0; r < FCount; ++r)
        out.Set(r, (*this)[r]);
    *this = std::move(out);
}

void TQuickFill::TRowIds::Insert(size_t at, size_t n)
{
    FBytes.insert(FBytes.begin() + std::ptrdiff_t(at * size_t(FWidth)), n * size_t(FWidth), uchar(0xff));
    FCount += n;
}

void TQuickFill::TRowIds::Erase(size_t from, size_t to)
{
    FBytes.erase(FBytes.begin() + std::ptrdiff_t(from * size_t(FWidth)),
                 FBytes.begin() + std::ptrdiff_t(to * size_t(FWidth)));
    FCount -= to - from;
}

template <int W>
void TQuickFill::TRowIds::PermuteAs(const std::vector<int> &order, TLargeVector<uchar> &moved) const
{
    const uchar *from = FBytes.data();
    uchar *to = moved.data();
    std::memcpy(to, from, W);
    // On a few threads at once: the numbers are read from all over.
    const int count = int(order.size());
    RunParts(0, count, RangeParts(count, 32768), [&](int, int first, int last) {
        for (int i = first; i < last; ++i)
            std::memcpy(to + size_t(i + 1) * W, from + size_t(order[size_t(i)]) * W, W);
    });
}

void TQuickFill::TRowIds::Permute(const std::vector<int> &order)
{
    TLargeVector<uchar> moved(FBytes.size());
    if (FCount > 0) {
        if (FWidth == 2)
            PermuteAs<2>(order, moved);
        else if (FWidth == 3)
            PermuteAs<3>(order, moved);
        else
            PermuteAs<4>(order, moved);
    }
    FBytes.swap(moved);
}

int TQuickFill::DescId(TCellText desc)
{
    FoldKey(desc, FScratch);
    if (FScratch.view.isEmpty())
        return -1;
    const int found = FDescIndex.Find(FScratch.view, FScratch.hash);
    if (found >= 0)
        return found;
    // Keeps the counts as long as the index, so that the new id has its entry.
    FDescCount.push_back(0);
    return FDescIndex.Add(FScratch.view, FScratch.hash);
}

// The cell text is not folded here: "Food" and "food" are two cells that share one name id.
int TQuickFill::CatCellId(TCellText cell)
{
    const QStringView cat = Trim(WideView(cell, FCatWide));
    return CatCellId(cat, HashOf(cat));
}

// Splits each distinct cell text once and keeps its name ids as a range of FCellNames.
// "Food=10;food=5;Car" yields two names, Food and Car: the part from "=" on is cut off and names
// are matched without regard to case.
int TQuickFill::CatCellId(QStringView cat, quint64 hash)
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
        FoldKey(name, FNameScratch);
        int id = FCatNameIndex.Find(FNameScratch.view, FNameScratch.hash);
        if (id < 0) {
            // The id from the index is also the position in FCatNames, so both must grow together.
            // The spelling met first is the one shown.
            id = FCatNameIndex.Add(FNameScratch.view, FNameScratch.hash);
            FCatNames.push_back({name.toString(), 0});
        }
        // A name repeated within a cell is kept once, or AddNames would count it twice.
        if (std::find(FCellNames.begin() + cell.firstName, FCellNames.end(), id) == FCellNames.end())
            FCellNames.push_back(id);
    };
    // A cell without ";" is one name, blanks included; the delimited reader would end an unquoted
    // "Dining out" at the blank.
    if (cat.contains(u';'))
        ForEachDelimitedField(cat, QLatin1Char(';'), addName);
    else
        addName(cat);
    cell.endName = quint32(FCellNames.size());
    FCatCells.push_back(cell);
    return FCatCellIndex.Add(cat, hash);
}

// A name's count is the number of distinct cell texts in use that hold it, not of rows. It
// therefore moves only when a cell text gains its first row or loses its last: five rows of "Food"
// and one of "Food;Car" give Food 2 and Car 1.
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
    if (counted && FDescIds[size_t(row)] == desc && FCatIds[size_t(row)] == cat)
        return;
    if (counted)
        Drop(row);
    FDescIds.Set(size_t(row), desc);
    FCatIds.Set(size_t(row), cat);
    if (desc >= 0)
        ++FDescCount[size_t(desc)];
    if (cat >= 0)
        AddNames(cat, 1);
}

void TQuickFill::Drop(int row)
{
    const qint32 d = FDescIds[size_t(row)];
    const qint32 c = FCatIds[size_t(row)];
    if (d >= 0)
        --FDescCount[size_t(d)];
    if (c >= 0)
        AddNames(c, -1);
    FDescIds.Set(size_t(row), -1);
    FCatIds.Set(size_t(row), -1);
}

void TQuickFill::Rebuild()
{
    const int rows = FTable.RowCount();
    FDescIndex.Clear(size_t(rows) / 4);
    FDescCount.clear();
    FCatCellIndex.Clear();  // a few different cells: small enough to stay in the cache
    FCatCells.clear();
    FCellNames.clear();
    FCatNameIndex.Clear();
    FCatNames.clear();
    FDescIds.Reset(size_t(rows), size_t(rows));
    FCatIds.Reset(size_t(rows), 0);
    // A row's cells are folded and hashed kAhead rows before it is looked up,
    // and the key its slot points to is fetched half way, so that the index
    // memory is on its way while the rows between are read.
    constexpr int kRing = 32, kAhead = 16;
    struct TPending {
        TFolded desc;
        QStringView cat;
        std::vector<char16_t> catWide;  // one-byte text widened
    };
    // Most category cells are one of a few names: a small table keyed by a
    // cheap mix of the cell's length and some of its characters finds them
    // before any hash is computed.
    std::array<qint32, 256> recentCat;
    recentCat.fill(-1);
    std::array<TPending, kRing> ring;
    auto prepare = [&](int r) {
        TPending &p = ring[size_t(r & (kRing - 1))];
        FoldKey(FTable.CellView(colDesc, r), p.desc);
        FDescIndex.Prefetch(p.desc.hash);
        p.cat = Trim(WideView(FTable.CellView(colCat, r), p.catWide));
    };
    for (int r = 1; r < rows && r <= kAhead; ++r)
        prepare(r);
    for (int r = 1; r < rows; ++r) {
        if (r + kAhead < rows)
            prepare(r + kAhead);
        if (r + kAhead / 2 < rows)
            FDescIndex.PrefetchKey(ring[size_t((r + kAhead / 2) & (kRing - 1))].desc.hash);
        const TPending &p = ring[size_t(r & (kRing - 1))];
        int desc = -1;
        if (!p.desc.view.isEmpty()) {
            desc = FDescIndex.Find(p.desc.view, p.desc.hash);
            if (desc < 0)
                desc = FDescIndex.Add(p.desc.view, p.desc.hash);
        }
        FDescIds.Set(size_t(r), desc);
        qint32 cat = -1;
        if (const qsizetype n = p.cat.size(); n > 0) {
            const size_t slot = (size_t(n) * 131 + p.cat[0].unicode() * 31 + p.cat[n / 2].unicode() * 7
                                 + p.cat[n - 1].unicode()) & (recentCat.size() - 1);
            cat = recentCat[slot];
            if (cat < 0 || FCatCellIndex.Key(cat) != p.cat) {
                cat = CatCellId(p.cat, HashOf(p.cat));
                recentCat[slot] = cat;
            }
        }
        FCatIds.Set(size_t(r), cat);
    }
    // Counted afterwards: one pass each, with no lookup waiting on them.
    FDescCount.assign(size_t(FDescIndex.Size()), 0);
    for (int r = 1; r < rows; ++r)
        if (const qint32 d = FDescIds[size_t(r)]; d >= 0)
            ++FDescCount[size_t(d)];
    for (int r = 1; r < rows; ++r)
        if (const qint32 c = FCatIds[size_t(r)]; c >= 0)
            ++FCatCells[size_t(c)].count;
    for (const TCatCell &cell : FCatCells)
        if (cell.count > 0)
            for (quint32 k = cell.firstName; k < cell.endName; ++k)
                ++FCatNames[size_t(FCellNames[k])].count;
    // Room kept for keys still to come is given back.
    FDescIndex.Trim();
    FDescCount.shrink_to_fit();
    FCatListStale = true;
    FStale = false;
}

void TQuickFill::EndResetTable()
{
    // The table read again as it stands (after a sort): the data followed
    // every change, the moves of the rows too.
    if (FTable.ResetKeepsRows() && !FStale && FDescIds.size() == size_t(FTable.RowCount()))
        return;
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
    // The new rows are read in EndInsertRows, once the table has them.
    FInsertFirst = first;
    FInsertLast = last;
}

void TQuickFill::EndInsertRows()
{
    if (FStale || FInsertFirst < 1)
        return;
    const size_t n = size_t(FInsertLast - FInsertFirst + 1);
    FDescIds.Insert(size_t(FInsertFirst), n);
    FCatIds.Insert(size_t(FInsertFirst), n);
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
    FDescIds.Erase(size_t(first), size_t(last) + 1);
    FCatIds.Erase(size_t(first), size_t(last) + 1);
}

void TQuickFill::RowsPermuted(const std::vector<int> &order)
{
    if (FStale || FDescIds.size() != order.size() + 1)
        return;
    // The numbers of each row's description and category go with the row;
    // what the rows hold is unchanged, so the counts stay as they are.
    FDescIds.Permute(order);
    FCatIds.Permute(order);
}

void TQuickFill::RowsChanged(int first, int last, int firstCol, int lastCol)
{
    if (FStale || lastCol < colCat || firstCol > colDesc)
        return;  // built afresh later, or neither the category nor the description (a recalculation)
    if (FTable.ChangedOnlyByMoves(colCat, colDesc))
        return;  // the rows moved, and their numbers with them (RowsPermuted)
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
    auto matches = [&](int id) { return FDescIndex.Key(id).visit([&key](auto k) { return k.startsWith(key); }); };
    // 0: not looked at yet, 1: taken, 2: does not begin with the prefix,
    // 3: begins with it, not met yet.
    std::vector<quint8> seen(size_t(FDescIndex.Size()), 0);
    // The rows from the last up, each different description looked up as
    // it comes; a prefix that a few of them hold is answered so.
    constexpr int kLookedUpAsMet = 4096;
    int lookedUp = 0;
    int r = int(FDescIds.size()) - 1;
    for (; r >= 1 && lookedUp < kLookedUpAsMet; --r) {
        const qint32 id = FDescIds[size_t(r)];
        if (id < 0 || seen[size_t(id)])
            continue;
        ++lookedUp;
        if (matches(id)) {
            seen[size_t(id)] = 1;
            out.append(FTable.CellView(colDesc, r).trimmed().toString());
            if (out.size() >= limit)
                return out;
        } else {
            seen[size_t(id)] = 2;
        }
    }
    if (r < 1)
        return out;
    // A rarer prefix: every description not met yet is looked at once, in
    // the order they are kept (memory read from start to end, instead of
    // each fetched from anywhere as its row comes), and the rows above are
    // then walked only until every one that begins with it is met.
    qsizetype left = 0;
    for (int id = 0; id < FDescIndex.Size(); ++id) {
        if (seen[size_t(id)] == 0 && FDescCount[size_t(id)] > 0 && matches(id)) {
            seen[size_t(id)] = 3;
            ++left;
        }
    }
    for (; r >= 1 && left > 0; --r) {
        const qint32 id = FDescIds[size_t(r)];
        if (id < 0 || seen[size_t(id)] != 3)
            continue;
        seen[size_t(id)] = 1;
        --left;
        out.append(FTable.CellView(colDesc, r).trimmed().toString());
        if (out.size() >= limit)
            break;
    }
    return out;
}

int TQuickFill::LatestEntry(QStringView text) const
{
    EnsureBuilt();
    TFolded key;
    FoldKey(text, key);
    const qint32 id = key.view.isEmpty() ? -1 : FDescIndex.Find(key.view, key.hash);
    // A key stays in the index after its last row is gone; its count of 0 then saves a walk
    // through all rows.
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
    // The sorted list is kept between calls and made again after AddNames or Rebuild has marked it
    // stale.
    if (FCatListStale) {
        FCatList.clear();
        // Names no longer in use stay in FCatNames until the next rebuild, so they are left out
        // here.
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
