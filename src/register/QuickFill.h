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

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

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

    // Texts numbered in the order first met, found by a hash of their
    // characters in one flat table (no allocation per lookup).
    class TKeyIndex {
    public:
        void Clear(size_t expected = 0);
        // The number of key, or -1.
        int Find(QStringView key, quint32 hash) const;
        int Add(QStringView key, quint32 hash);
        QStringView Key(int id) const
        {
            const quint32 b = id == 0 ? 0 : FEnds[size_t(id - 1)];
            return QStringView(FChars.data() + b, qsizetype(FEnds[size_t(id)] - b));
        }
        int Size() const { return int(FEnds.size()); }
        // Asks the memory for the slot of a hash, then for the key it holds.
        void Prefetch(quint32 hash) const;
        void PrefetchKey(quint32 hash) const;

    private:
        void Grow();
        void Place(quint32 hash, quint32 id);
        std::vector<char16_t> FChars;  // every key, one after the other
        std::vector<quint32> FEnds;    // end of each key in FChars
        std::vector<quint64> FSlots;   // hash in the high half, id + 1 in the low; 0 is free
    };

    int DescId(QStringView desc);
    int CatCellId(QStringView cat);
    int CatCellId(QStringView trimmedCat, quint32 hash);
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
    std::vector<qint32> FDescIds;  // per table row; -1: blank or header
    std::vector<qint32> FCatIds;   // per table row; -1: blank or header
    TKeyIndex FDescIndex;  // folded descriptions
    std::vector<int> FDescCount;
    TKeyIndex FCatCellIndex;  // category cells as written
    std::vector<TCatCell> FCatCells;
    std::vector<int> FCellNames;  // numbers in FCatNameIndex
    TKeyIndex FCatNameIndex;  // folded category names
    std::vector<TCatName> FCatNames;
    QString FScratch, FNameScratch;
    int FInsertFirst = -1, FInsertLast = -1;
    bool FStale = false;
    mutable bool FCatListStale = true;
    mutable QStringList FCatList;
};
