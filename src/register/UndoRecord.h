// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one command changed in the register table, kept so that it can be
// taken back and done again exactly.
//
// A record is the list of the command's changes in the order they were
// made: cells set (with their old and new text), rows inserted or removed
// in batches (with their cells), two rows exchanged, all entry rows put in a
// new order (a permutation of row numbers, not a copy of the rows), or the
// running balances recomputed from a row down. For balances only the runs of
// rows that changed are kept, and the old text of a balance only when it was
// not the balance of the row above plus the row's own amount (so a delete in
// a register whose balances were right keeps a few numbers, not a column);
// redoing recomputes them. A record may also hold the text of a file beside
// the register (recurring entries) before and after the command changed it.
// Undoing runs the inverse of each change from the last to the first;
// redoing runs them again from the first. A step costs memory in proportion
// to what the command changed.
//
// TRegisterDoc fills a record while a TUndoScope is open (see RegisterDoc.h)
// and hands the finished record to its OnRecorded callback; the window keeps
// the records on its undo stack.
#include "register/RegisterTable.h"
#include "support/CellText.h"
#include "support/LargeAlloc.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TUndoRecord {
public:
    explicit TUndoRecord(QString name) : FName(std::move(name)) {}

    // The command's name as the Edit menu shows it ("Delete Entry").
    const QString &Name() const { return FName; }
    bool IsEmpty() const { return FSteps.empty(); }

    // Whether the command ended with a save of the register (then undo and
    // redo save again); otherwise it only marked the register changed.
    bool Saved = false;
    // The current cell before and after the command.
    int RowBefore = 1, ColBefore = 0, RowAfter = 1, ColAfter = 0;
    // Table resets (loads) during the command that no step accounts for: a
    // record with any cannot be undone, and the history before it is lost.
    int UnaccountedResets = 0;
    // The mark of unsaved changes to set after undoing and after redoing
    // (-1: the register is marked changed, as after any other step).
    int DirtyBefore = -1, DirtyAfter = -1;

    // The changes, in the order they were made. Each is applied to the
    // table by the caller first (or, for the batches, through Apply below).
    void NoteCell(int col, int row, TCellText before, TCellText after);
    // Many cells of one column set at once (rows rising, one text per row),
    // kept as two texts and their ends rather than a step per cell.
    void NoteColumnCells(int col, const std::vector<int> &rows, const TRegisterTable &before,
                         const std::vector<QString> &after);
    void NoteSwap(int a, int b);
    // rows[i] went in at position positions[i] (ascending; positions in the
    // table after the insert).
    void NoteInsert(std::vector<int> positions, std::vector<QStringList> rows);
    // The rows at positions (ascending; positions before the removal) were
    // taken out; rows holds their cells.
    void NoteRemove(std::vector<int> positions, std::vector<QStringList> rows);
    // Entry k (0 = table row 1) of the new order was entry order[k] of the old.
    void NotePermutation(std::vector<quint32> order);
    // The whole table was replaced (a reload); other holds the table as it
    // was. Undoing and redoing exchange the two (the rows share their text
    // blocks: nothing is copied but the rows themselves).
    void NoteReplace(std::shared_ptr<TRegisterTable> other);
    // The balances from fromRow down are about to be recomputed; the ones
    // that change are noted in TBalanceNotes (one for each range of rows,
    // so that a few threads can note at once) and added in rising rows,
    // each with its old text when that does not follow from the row above
    // (derived false). restore false: undoing the step leaves the balances
    // to an earlier step (NoteOldBalances before a reordering).
    void BeginBalances(int fromRow, bool restore = true);
    struct TBalanceNotes {
        std::vector<quint32> runs;
        std::vector<int, TLargePageAlloc<int>> positions;
        // The kept texts one after the other, one byte a character: those
        // of plain ASCII. Any other (rare: a balance cell typed over) is
        // kept whole in others, at the place of its position, with nothing
        // in before.
        std::vector<char, TLargePageAlloc<char>> before;
        std::vector<quint32, TLargePageAlloc<quint32>> ends;
        std::vector<std::pair<quint32, QString>> others;   // (index in positions, text)
        void Note(int row, TCellText text, bool derived);
    };
    void AddBalances(std::vector<TBalanceNotes> &&parts);
    // Keeps the balances of all entries as they stand (in the same way),
    // for a command that reorders the rows and then recomputes: undoing
    // restores them after the rows are back. Its recomputation then keeps
    // nothing of its own (OldBalancesKept).
    void NoteOldBalances(const TRegisterTable &table);
    bool OldBalancesKept = false;

    // The text of the file of kind beside the register ("recurring") before
    // and after the command replaced it. No change of the table: undoing and
    // redoing leave it to the document, which writes the text back through
    // the handler of its kind (TRegisterDoc::SetSideTextHandler).
    void NoteSideText(const QString &kind, QString before, QString after);
    // The text each side file takes when the command is taken back (forward
    // false: the first note's old text) or done again (the last note's new
    // text), one pair (kind, text) a kind, in the order first noted.
    std::vector<std::pair<QString, QString>> SideTexts(bool forward) const;
    // Whether any step changes the table (a record may change side files alone).
    bool ChangesTable() const;

    // beside, when given, runs the heavy part of a step over all rows (the
    // new order of the rows, the balances' texts and the rows they write
    // afresh, which only read the table) beside the table's thread and
    // returns when it is done (TRegisterView::WorkBeside); the changes
    // themselves are made here.
    using TBeside = std::function<void(const std::function<void()> &)>;
    void Undo(TRegisterTable &table, const TBeside &beside = {}) const;
    void Redo(TRegisterTable &table, const TBeside &beside = {}) const;

    // Batch operations with the table's public functions, in time
    // proportional to the table (a few row exchanges per row).
    static void InsertRows(TRegisterTable &table, const std::vector<int> &positions,
                           const std::vector<QStringList> &rows);
    static void RemoveRows(TRegisterTable &table, const std::vector<int> &positions);
    static void Permute(TRegisterTable &table, const std::vector<quint32> &order);
    static std::vector<quint32> Inverse(const std::vector<quint32> &order);
    // The running balances from fromRow down, as the recalculation computes
    // them (start: the balance of the row above, 0 for row 1). With a
    // record, the balances that change are noted in it.
    static void RecomputeBalances(TRegisterTable &table, int fromRow, TUndoRecord *record);
    // The same in two halves: the new texts (and, with keep, the old ones
    // an undo needs) worked out from a table that is only read, so that
    // other threads may read it meanwhile; then set in the same table,
    // unchanged since but for empty cells that became a space (with
    // emptyAsSpace, an empty cell counts as one already).
    struct TBalancePlan {
        int fromRow = 1;
        bool keep = false;
        std::vector<TRegisterTable::TColumnTexts> texts;
        std::vector<TBalanceNotes> notes;
        // The rows written afresh for the texts, when they need it
        // (PrepareBalances); once applied, the table's old rows, freed
        // with the plan.
        TRegisterTable::TPreparedRows rows;
        bool recorded = false;   // the notes are in the record already
    };
    static TBalancePlan PlanBalances(const TRegisterTable &table, int fromRow, bool keep, bool emptyAsSpace = false);
    // The heavy part of ApplyBalances, which only reads the table (so that
    // it may run beside the thread that shows it): the rows written afresh
    // when the new texts need it. The table must not change before
    // ApplyBalances (when it does, ApplyBalances works them out again).
    // With a record, the plan's notes go there now (they too only read the
    // table), and ApplyBalances only writes.
    static void PrepareBalances(const TRegisterTable &table, TBalancePlan &plan, TUndoRecord *record = nullptr);
    // The plan's notes go to the record; the rest of it (the texts, and the
    // old rows when it held rows written afresh) is freed with it, which
    // may be done beside the table's thread.
    static void ApplyBalances(TRegisterTable &table, TBalancePlan &&plan, TUndoRecord *record);

private:
    // Move: the row at row went to row2 step by step (adjacent exchanges).
    enum class TKind { Cell, Swap, Move, Insert, Remove, Permute, Balances, SideText, ColumnCells, Replace };
    // Numbers below their count (a new order of the entries), each in as
    // few bits as the largest needs.
    struct TPackedOrder {
        std::vector<quint64> words;
        size_t count = 0;
        int bits = 1;
        void Pack(const std::vector<quint32> &numbers);
        // The numbers, or with inverse where each number stands among them.
        std::vector<quint32> Unpack(bool inverse) const;
    };
    struct TStep {
        TKind kind = TKind::Cell;
        int col = 0, row = 0, row2 = 0;
        QString before, after;
        std::vector<int> positions;
        std::vector<QStringList> rows;
        std::vector<quint32> order;   // ColumnCells: the ends of the texts
        TPackedOrder packed;          // Permute: the new order
        std::vector<TBalanceNotes> balances;   // Balances: the changed rows, in rising rows
        bool restore = true;          // Balances: undo restores the old balances
        QString side;                 // SideText: the file's kind (texts in before, after)
        // ColumnCells: the rows in positions, their old and new texts one
        // after the other in before and after, each text's end in order
        // (old ends, then new ends).
        std::shared_ptr<TRegisterTable> table;  // Replace: the table not shown
    };
    void Apply(TRegisterTable &table, const TStep &step, bool forward, const TBeside &beside) const;
    // The balances just noted, when they follow a reorder of every entry
    // (with only cells set since): kept instead as the balances of the order
    // before it, taken back after the rows, where nearly all of them follow
    // from the row above and need no text.
    void NoteBalancesBeforeReorder(const TRegisterTable &table);
    static void RestoreBalances(TRegisterTable &table, const TStep &step, const TBeside &beside);
    // The plan's notes into the record, once (none without a change).
    static void RecordBalances(const TRegisterTable &table, TBalancePlan &plan, TUndoRecord *record);
    static void RestoredTexts(const TRegisterTable &table, const TStep &s,
                              std::vector<TRegisterTable::TColumnTexts> &texts,
                              std::vector<std::pair<int, QString>> &later);
    // The same for one long run of rows, in parts on a few threads; false
    // (nothing worked out) for any other step.
    static bool RestoredTextsInParts(const TRegisterTable &table, const TStep &s,
                                     std::vector<TRegisterTable::TColumnTexts> &texts,
                                     std::vector<std::pair<int, QString>> &later);
    // The table rows (from 1) of an order of entries (from 0).
    static std::vector<int> TableRows(const std::vector<quint32> &order);
    static void PermuteBeside(TRegisterTable &table, const TPackedOrder &order, bool inverse, const TBeside &beside);
    static void Exchange(TRegisterTable &shown, TRegisterTable &kept);

    QString FName;
    std::vector<TStep> FSteps;
};
