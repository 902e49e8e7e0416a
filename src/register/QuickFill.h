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

#include <QHash>
#include <QString>
#include <QStringList>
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

    // The key under which a text is compared: blanks trimmed, case folded.
    static QString Fold(QStringView text);

private:
    void BeginResetTable() override {}
    void EndResetTable() override { Rebuild(); }
    void BeginInsertRows(int first, int last) override;
    void EndInsertRows() override;
    void BeginRemoveRows(int first, int last) override;
    void RowsChanged(int first, int last, int firstCol, int lastCol) override;

    int DescId(QStringView desc);
    int CatCellId(QStringView cat);
    void Scan(int row, bool counted);
    void Drop(int row);
    void AddNames(int catCell, int delta);

    struct TCatCell {
        QStringList names;  // folded
        int count = 0;
    };
    struct TCatName {
        QString spelling;
        int count = 0;
    };

    TRegisterTable &FTable;
    std::vector<qint32> FDescIds;  // per table row; -1: blank or header
    std::vector<qint32> FCatIds;   // per table row; -1: blank or header
    QHash<QString, int> FDescIndex;
    std::vector<QString> FDescKeys;
    std::vector<int> FDescCount;
    QHash<QString, int> FCatCellIndex;
    std::vector<TCatCell> FCatCells;
    QHash<QString, TCatName> FCatNames;
    QString FScratch;
    int FInsertFirst = -1, FInsertLast = -1;
    mutable bool FCatListStale = true;
    mutable QStringList FCatList;
};
