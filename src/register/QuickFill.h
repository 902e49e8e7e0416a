// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the entry panel completes from: the descriptions of the open
// register, most recent first, and the category names in use (also those
// inside multi-category cells). Follows the table as one of its observers:
// built once per load, kept up to date by every change after it.
//
// "Most recent" is the entry lowest in the register (the register is kept
// in date order; new entries go last or into their date's place).
// Descriptions and names compare without regard to case.
#include "register/RegisterTable.h"
#include "support/LargeAlloc.h"

#include <QString>
#include <QStringList>
#include <cstring>
#include <functional>
#include <vector>

// Storage for the large tables below: mapped directly and asked for large
// pages, since the index is read at random places and small pages would cost
// a translation miss nearly every time.
template <class T>
using TLargeVector = std::vector<T, TLargePageAlloc<T>>;

class TQuickFill : public TTableObserver {
public:
    explicit TQuickFill(TRegisterTable &table);
    ~TQuickFill() override;
    TQuickFill(const TQuickFill &) = delete;
    TQuickFill &operator=(const TQuickFill &) = delete;

    // The different descriptions that begin with prefix, the most recent
    // first, each spelt as in its latest entry; at most limit of them.
    QStringList Descriptions(QStringView prefix, int limit) const;
    // The latest entry (table row) whose description equals text; -1 when none.
    int LatestEntry(QStringView text) const;
    // The category names in use, sorted, each spelt as first met.
    QStringList Categories() const;

    // Reads the whole table again (done by every load).
    void Rebuild();
    // With OnStale set, a load does not read the table at once: it marks the
    // data stale and calls OnStale (the window builds it when it is idle);
    // the first question before that builds it.
    std::function<void()> OnStale;
    void EnsureBuilt() const;
    bool Stale() const { return FStale; }

    // The key under which a text is compared: blanks trimmed, case folded.
    static QString Fold(QStringView text);

private:
    void BeginResetTable() override {}
    void EndResetTable() override;
    void BeginInsertRows(int first, int last) override;
    void EndInsertRows() override;
    void BeginRemoveRows(int first, int last) override;
    void RowsChanged(int first, int last, int firstCol, int lastCol) override;
    void RowsPermuted(const std::vector<int> &order) override;

    // A text folded into a buffer reused from row to row, with its hash.
    struct TFolded {
        std::vector<char16_t> chars;
        QString other;  // text that is not plain ASCII, folded by Qt
        QStringView view;
        quint64 hash = 0;
        std::vector<char16_t> wide;  // one-byte text widened
    };
    static void FoldKey(QStringView text, TFolded &out);
    static void FoldKey(TCellText text, TFolded &out) { FoldKey(WideView(text, out.wide), out); }

    // Texts numbered in the order first met, found by a hash of their
    // characters in one flat table (no allocation per lookup). A text whose
    // characters all lie in U+0000 to U+00FF is kept one byte a character.
    class TKeyIndex {
    public:
        void Clear(size_t expected = 0);
        // The number of key, or -1.
        int Find(QStringView key, quint64 hash) const;
        int Add(QStringView key, quint64 hash);
        TCellText Key(int id) const { return KeyAt(FStarts[size_t(id)]); }
        int Size() const { return int(FStarts.size()); }
        // Gives back the room kept for keys still to come, once no more are
        // expected (after a build).
        void Trim();
        // Asks the memory for the slot of a hash, then for the key it holds.
        void Prefetch(quint64 hash) const
        {
            __builtin_prefetch(&FSlots[Home(hash)]);
        }
        void PrefetchKey(quint64 hash) const;

    private:
        // A key in FChars: a byte of its length (kLongKey: four bytes of
        // length follow) with kWideKey set for UTF-16, then its characters
        // (UTF-16 ones at an even place, after a byte of padding if need be).
        static constexpr uchar kWideKey = 0x80;
        static constexpr uchar kLongKey = 0x7f;
        TCellText KeyAt(quint32 start) const
        {
            const char *at = FChars.data() + start;
            const uchar head = uchar(*at++);
            quint32 len = head & ~kWideKey;
            if (len == kLongKey) {
                std::memcpy(&len, at, sizeof len);
                at += sizeof len;
            }
            if (head & kWideKey)
                return QStringView(reinterpret_cast<const char16_t *>(FChars.data() + ((at - FChars.data() + 1) & ~1)),
                                   qsizetype(len));
            return QLatin1StringView(at, qsizetype(len));
        }
        // Room for n keys at most three quarters full.
        static size_t SlotsFor(size_t n);
        void Rehash(size_t room);
        void Place(quint64 hash, quint32 id);
        // The first slot to look at for a key: the top bits of the high
        // half of its hash. A slot holds the key's number + 1 in as many
        // bits as a slot's number has (more than any number needs), and
        // above them, as its tag, the low bits of the hash.
        size_t Home(quint64 hash) const { return size_t(quint32(hash >> 32) >> FShift); }
        int IdBits() const { return 32 - FShift; }
        quint32 IdMask() const { return (quint32(1) << IdBits()) - 1; }
        quint32 Tag(quint64 hash) const { return quint32(hash) & ((quint32(1) << FShift) - 1); }
        TLargeVector<char> FChars;      // every key, one after the other
        std::vector<quint32> FStarts;   // where each key stands in FChars
        TLargeVector<quint32> FSlots;   // 0 is free
        int FShift = 26;                // 32 less the bits of a slot's number
    };

    // A number for each table row (-1: none), each in two, three or four
    // bytes, as few as the largest number needs.
    class TRowIds {
    public:
        size_t size() const { return FCount; }
        // n rows of none, room for numbers below limit without widening.
        void Reset(size_t n, size_t limit);
        void clear() { Reset(0, 0); }
        qint32 operator[](size_t row) const
        {
            const uchar *p = FBytes.data() + row * size_t(FWidth);
            if (FWidth == 2) {
                quint16 v;
                std::memcpy(&v, p, sizeof v);
                return v == 0xffff ? -1 : qint32(v);
            }
            if (FWidth == 3) {
                const quint32 v = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16;
                return v == 0xffffff ? -1 : qint32(v);
            }
            qint32 v;
            std::memcpy(&v, p, sizeof v);
            return v;
        }
        void Set(size_t row, qint32 id)
        {
            if (id >= 0 && quint32(id) >= None(FWidth)) [[unlikely]]
                Widen(quint32(id) < 0xffffff ? 3 : 4);
            const quint32 v = quint32(id);   // none: every bit set
            uchar *p = FBytes.data() + row * size_t(FWidth);
            if (FWidth == 2) {
                const quint16 low = quint16(v);
                std::memcpy(p, &low, sizeof low);
            } else if (FWidth == 3) {
                p[0] = uchar(v);
                p[1] = uchar(v >> 8);
                p[2] = uchar(v >> 16);
            } else {
                std::memcpy(p, &v, sizeof v);
            }
        }
        // n rows of none before row at.
        void Insert(size_t at, size_t n);
        void Erase(size_t from, size_t to);
        // Row i + 1 takes the number of row order[i]; row 0 keeps its own.
        void Permute(const std::vector<int> &order);

    private:
        static quint32 None(int width) { return width == 4 ? 0xffffffffu : (quint32(1) << (8 * width)) - 1; }
        void Widen(int width);
        template <int W>
        void PermuteAs(const std::vector<int> &order, TLargeVector<uchar> &moved) const;
        int FWidth = 2;
        size_t FCount = 0;
        TLargeVector<uchar> FBytes;   // FCount numbers of FWidth bytes, one after the other
    };

    int DescId(TCellText desc);
    int CatCellId(TCellText cat);
    int CatCellId(QStringView trimmedCat, quint64 hash);
    void Scan(int row, bool counted);
    void Drop(int row);
    void AddNames(int catCell, int delta);

    struct TCatCell {
        quint32 firstName = 0, endName = 0;  // its names in FCellNames
        int count = 0;
    };
    struct TCatName {
        QString spelling;
        int count = 0;
    };

    TRegisterTable &FTable;
    TRowIds FDescIds;  // per table row; -1: blank or header
    TRowIds FCatIds;   // per table row; -1: blank or header
    TKeyIndex FDescIndex;  // folded descriptions
    std::vector<int> FDescCount;
    TKeyIndex FCatCellIndex;  // category cells as written
    std::vector<TCatCell> FCatCells;
    std::vector<int> FCellNames;  // numbers in FCatNameIndex
    TKeyIndex FCatNameIndex;  // folded category names
    std::vector<TCatName> FCatNames;
    TFolded FScratch, FNameScratch;
    std::vector<char16_t> FCatWide;
    int FInsertFirst = -1, FInsertLast = -1;
    bool FStale = false;
    mutable bool FCatListStale = true;
    mutable QStringList FCatList;
};
