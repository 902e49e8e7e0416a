// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The register table: 8 text columns, row 0 the header, rows 1..N the
// entries, never fewer than 2 rows. Each row keeps its eight cells one
// after the other with the end offset of every cell, so blank cells cost
// nothing of their own, and one byte a character wherever the text allows
// (a Windows-1252 register is such text throughout). The rows of a loaded
// file keep their text in large shared blocks (no allocation per row); a
// row that is changed later gets a buffer of its own. The table holds the
// cells, the rows, their text blocks and the observers told of changes;
// the register file is read and written by RegisterFile and RegisterLine,
// which build rows in the blocks and read rows through the private part
// (see the friends below).
#include "support/CellText.h"
#include "support/LargeAlloc.h"
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <utility>
#include <vector>

// Column indexes.
enum TRegisterCol {
    colDate = 0, colCheckNo = 1, colCat = 2, colDesc = 3, colRecon = 4,
    colPayment = 5, colDeposit = 6, colBalance = 7
};
constexpr int kRegisterCols = 8;

// Told of every change, so that a view can follow with narrow updates.
class TTableObserver {
public:
    virtual ~TTableObserver() = default;
    virtual void BeginResetTable() {}
    virtual void EndResetTable() {}
    virtual void BeginInsertRows(int first, int last) { Q_UNUSED(first) Q_UNUSED(last) }
    virtual void EndInsertRows() {}
    virtual void BeginRemoveRows(int first, int last) { Q_UNUSED(first) Q_UNUSED(last) }
    virtual void EndRemoveRows() {}
    // Cells of rows first..last (table rows, header = 0) changed.
    virtual void RowsChanged(int first, int last, int firstCol, int lastCol)
    {
        Q_UNUSED(first) Q_UNUSED(last) Q_UNUSED(firstCol) Q_UNUSED(lastCol)
    }
    virtual void CurrentCellChanged(int row, int col) { Q_UNUSED(row) Q_UNUSED(col) }
    // The rows moved (PermuteRows): row r + 1 now holds what row order[r]
    // held. Told at once, before the rows are reported changed; an observer
    // that keeps something per row can move it along here, and then learn
    // from ChangedOnlyByMoves that the change it is told of next needs no
    // more.
    virtual void RowsPermuted(const std::vector<int> &order) { Q_UNUSED(order) }
};

class TRegisterTable {
    class TRow;

public:
    TRegisterTable();

    int RowCount() const { return int(FRows.size()); }
    // Adds empty rows at the end or drops rows from the end; never fewer than 2.
    void SetRowCount(int count);

    QString Cell(int col, int row) const;
    // The cell's text where the table keeps it (valid until the table changes).
    TCellText CellView(int col, int row) const;
    void SetCell(int col, int row, const QString &text);
    void SetCellText(int col, int row, QStringView text);
    // Characters held by the cells of a row (for estimating file sizes).
    qsizetype RowTextSize(int row) const;
    // The eight cells of a row one after the other, with nothing between.
    TCellText RowText(int row) const;
    // Every character of the row ASCII and none NUL (known without a scan).
    bool RowPlain(int row) const { return row >= 0 && row < RowCount() && FRows[size_t(row)].Plain(); }

    // The row's cells as comma text, and a line read into a row.
    QString RowCommaText(int row) const;
    void AppendRowCommaText(int row, QString &out) const;
    void SetRowCommaText(int row, QStringView line);
    QStringList RowCells(int row) const;
    void SetRowCells(int row, const QStringList &cells);

    void ClearRow(int row);
    void SwapRows(int a, int b);
    // Puts the entry rows in a new order: entry position i + 1 takes the row
    // order[i] (a permutation of 1..RowCount()-1). Every entry row is
    // reported changed; the current cell stays where it is. With gather the
    // text of every row is copied into new blocks in the new order (after a
    // sort, so that walking the rows walks memory from start to end).
    void PermuteRows(const std::vector<int> &order, bool gather = false);
    // Rows written afresh into new blocks, worked out from a table that is
    // only read meanwhile (another thread, the view's, may read it too:
    // nothing of the table is written, not even the rows' cached
    // classification), then taken over on the table's thread in one quick
    // exchange, which tells the observers. When the table changed in
    // between, the exchange works the rows out again there. The exchange
    // leaves the table's old rows and blocks in the object, to be freed
    // where it suits (that takes time too: beside the table's thread).
    // Empty: nothing prepared.
    class TPreparedRows {
    public:
        TPreparedRows();
        ~TPreparedRows();
        TPreparedRows(TPreparedRows &&) noexcept;
        TPreparedRows &operator=(TPreparedRows &&) noexcept;
        explicit operator bool() const { return bool(F); }

    private:
        friend class TRegisterTable;
        struct TData;
        std::unique_ptr<TData> F;
    };
    // PermuteRows(order, true) in two halves: the rows gathered in the new
    // order, and the exchange (with the rows prepared by either of these).
    TPreparedRows PrepareGather(const std::vector<int> &order) const;
    void PermuteRows(const std::vector<int> &order, TPreparedRows &prepared);
    // The same for PermuteRows(order): the list of the rows in the new
    // order, their text left where it lies.
    TPreparedRows PrepareMove(const std::vector<int> &order) const;
    // Tells the observers now of the rows changed so far in an update (so
    // that rows set before a move are read where they stand before it).
    void NotifyPendingChanges();
    // New ASCII texts for cells of one column, in rising rows.
    struct TColumnTexts {
        std::vector<int, TLargePageAlloc<int>> rows;
        std::vector<char, TLargePageAlloc<char>> text;
        std::vector<quint32, TLargePageAlloc<quint32>> ends;   // where each row's text ends in text
        // Every text is the text of an amount (AmountBytesInto): its
        // quoting follows from its length, and it need not be scanned.
        bool amounts = false;
        void Add(int row, QLatin1StringView ascii);
    };
    // Sets the cells of column col to the texts of parts (the parts in
    // rising rows too, one after the other), as SetCellText would one cell
    // at a time, on a few threads. When many cells cannot take their new
    // text where it lies, every row is written afresh into new blocks.
    void SetColumnTexts(int col, const std::vector<TColumnTexts> &parts);
    // The same in two halves: when the texts would make every row be
    // written afresh, the rows so written (otherwise nothing: the texts
    // then go where they lie, which is quick); and the change itself.
    TPreparedRows PrepareColumnTexts(int col, const std::vector<TColumnTexts> &parts) const;
    void SetColumnTexts(int col, const std::vector<TColumnTexts> &parts, TPreparedRows &prepared);
    // Writes ASCII texts over cells of one column where they lie (the same
    // length, in room the table owns alone), as SetCellText would, from a
    // few threads at once, each on rows of its own. Write refuses a text
    // that cannot go there (for SetColumnTexts afterwards); the observers
    // hear of the cells written when Done is called, once, on the table's
    // thread. No row may be added or removed while a writer is in use.
    class TColumnWriter {
    public:
        TColumnWriter(TRegisterTable &table, int col);
        bool Write(int row, QLatin1StringView ascii) const;
        // The same for a text that AmountText writes, whose cell needs
        // quotes when it holds a comma (known without reading it).
        bool WriteAmount(int row, QLatin1StringView amount) const;
        // Cells of rows first..last were written (none: first above last).
        void Done(int first, int last);

    private:
        TRegisterTable &FTable;
        TRow *FRows;
        int FCol;
        bool FAlone;
    };
    // Removes one entry row; the rows below move up. The header row is never
    // removed, and removing the only entry leaves the empty register.
    void RemoveRow(int row);

    // The current cell.
    int Row() const { return FRow; }
    int Col() const { return FCol; }
    void SetCurrent(int row, int col);
    void SetRow(int row) { SetCurrent(row, FCol); }
    void SetCol(int col) { SetCurrent(FRow, col); }

    int FixedRows() const { return 1; }

    // Resets to the header row and one empty entry row.
    void ResetEmpty();
    // Tells every observer that the whole table may have changed (one reset).
    void NotifyReset();
    // During a reset by NotifyReset: the table holds the rows it held, each
    // as every observer was last told (the file was read again as it was
    // written), so an observer that kept in step may keep what it holds.
    bool ResetKeepsRows() const { return FResetKeepsRows; }
    // During RowsChanged: the cells of columns firstCol..lastCol of the rows
    // reported changed only by rows moving (PermuteRows, told as
    // RowsPermuted), not by a change of their text.
    bool ChangedOnlyByMoves(int firstCol, int lastCol) const
    {
        return FEditLastCol < firstCol || FEditFirstCol > lastCol;
    }
    // Takes over the rows of another table (a completed load); one reset.
    void Assign(TRegisterTable &&other);
    // Prepares for appending many rows read from a file.
    void Reserve(int rows) { FRows.reserve(size_t(rows)); }
    // Room for the text of size more bytes in one block (a load sized from
    // the file), so that the rows share few large blocks.
    void ReserveText(qsizetype size);
    // Appends a row read from a line (no notification; for building a fresh
    // table); returns the number of fields the line holds.
    int AppendLineRow(QStringView line);

    // Groups many cell changes into one notification (recalculation).
    void BeginUpdate();
    void EndUpdate();

    // Every observer is told of every change, in the order they were added
    // (the grid's model first). An observer removes itself before it goes.
    void AddObserver(TTableObserver *observer);
    void RemoveObserver(TTableObserver *observer);

    static const QStringList &HeaderTexts();

    // Every row's text is followed by this many bytes of its allocation, so
    // that it can be read sixteen bytes at a time past its end.
    static constexpr qsizetype kReadSlack = 16;

private:
    // The register file's reader and writer work on the storage itself,
    // and on nothing else past the public members: TRegisterLine appends a
    // row read from a line into the blocks (FRows, BlockSpace, BlockUsed,
    // TRow::InBlock and TRow::Own, or StoreParsed through FScratch) and
    // writes a row's line from its bytes (TRow); TRegisterFileReader reads
    // the parts of a file into part tables of their own (FBlockBytes,
    // FLargePages, the free room FBlockPos and FBlockLeft, the rows
    // classified on the reading thread), takes them over (AdoptRows) and
    // trims the room left over (TrimRoom).
    friend class TRegisterLine;
    friend class TRegisterFileReader;

    // A row's eight cells, one after the other, and the end of each. Text
    // whose characters all lie in U+0000 to U+00FF outside U+0080 to U+009F
    // takes one byte a character (its Windows-1252 bytes), any other text
    // UTF-16. The characters lie in a block of the table or in a buffer of
    // the row's own; the ends of a row of more than 65,535 characters stand
    // at the start of its buffer.
    class TRow {
    public:
        TRow() = default;
        ~TRow() { Free(); }
        TRow(const TRow &o);
        TRow &operator=(const TRow &o);
        TRow(TRow &&o) noexcept;
        TRow &operator=(TRow &&o) noexcept;

        // A row of its own: size characters at chars (one byte each unless
        // wide) with the cells' ends.
        static TRow Own(const void *chars, quint32 size, bool wide, const quint32 *ends);
        // The same with the characters still to be written (at Data()).
        static TRow Allocate(quint32 size, bool wide, const quint32 *ends);
        // The same from UTF-16, kept in one byte a character when it fits.
        static TRow OwnText(const char16_t *chars, quint32 size, const quint32 *ends);
        // A row whose characters lie in a block (at most 65,535 of them).
        static TRow InBlock(char *chars, quint32 size, bool wide, const quint32 *ends);
        // This row (not a long one) with its characters copied to chars, as
        // classified as it was.
        TRow CopiedTo(char *chars) const;

        bool Wide() const { return FFlags & kWide; }
        bool Owned() const { return FFlags & kOwned; }
        bool Long() const { return FFlags & kLong; }
        // Every character ASCII and none NUL (the same bytes in every
        // encoding the file may take).
        bool Plain() const
        {
            Classified();
            return FFlags & kPlain;
        }
        // The cells that must be quoted in comma text, and those of them
        // that hold a '"' (bit c for cell c).
        quint8 QuotedCells() const
        {
            Classified();
            return FQuoted;
        }
        quint8 QuoteCells() const
        {
            Classified();
            return FQuotes;
        }
        // The text changed: Plain() and the quoted cells are worked out
        // again when next asked for (the first save of a load).
        void Reclassify() { FFlags = quint8(FFlags & ~kClassified); }
        // Cell col alone changed (from a row classified as was): its bits
        // are worked out again, and the row stays plain only when it was
        // and the cell is. A row not plain stays so, which only costs the
        // general way of writing it.
        void ReclassifyCell(int col, quint8 wasFlags, quint8 wasQuoted, quint8 wasQuotes);
        // The same with what the cell's text holds known beforehand (scan:
        // what ScanCell finds in it).
        void ReclassifyCellAs(int col, unsigned scan, quint8 wasFlags, quint8 wasQuoted, quint8 wasQuotes);
        // Writes text over cell col where it lies (the same length, in this
        // row's own buffer or in blocks the table owns alone; one byte a
        // character only when the text allows) and reclassifies the cell;
        // with scan (what ScanCell finds in text), without reading it again.
        void OverwriteCell(int col, TCellText text, int scan = -1);
        quint8 Flags() const { return FFlags; }
        quint8 QuotedBits() const { return FQuoted; }
        quint8 QuoteBits() const { return FQuotes; }
        void Classified() const
        {
            if (!(FFlags & kClassified))
                Classify();
        }
        size_t Bytes() const { return size_t(FSize) * (Wide() ? 2 : 1); }
        void Ends(quint32 *ends) const
        {
            for (int c = 0; c < kRegisterCols; ++c)
                ends[c] = End(c);
        }
        quint32 Size() const { return FSize; }
        quint32 End(int col) const { return (FFlags & kLong) ? LongEnds()[col] : FEnd[size_t(col)]; }
        quint32 Begin(int col) const { return col == 0 ? 0 : End(col - 1); }
        char *Data() const { return FData; }
        TCellText Text() const { return Span(0, FSize); }
        TCellText Cell(int col) const
        {
            const quint32 b = Begin(col);
            return Span(b, End(col) - b);
        }
        TCellText Span(quint32 from, quint32 n) const
        {
            if (n == 0)
                return TCellText();
            if (Wide())
                return QStringView(reinterpret_cast<const char16_t *>(FData) + from, qsizetype(n));
            return QLatin1StringView(FData + from, qsizetype(n));
        }

    private:
        enum : quint8 { kWide = 1, kOwned = 2, kLong = 4, kPlain = 8, kClassified = 16 };
        void Classify() const;
        static constexpr size_t kLongHeader = kRegisterCols * sizeof(quint32);
        quint32 *LongEnds() const { return reinterpret_cast<quint32 *>(FData - kLongHeader); }
        void Free();

        char *FData = nullptr;
        quint32 FSize = 0;
        mutable quint8 FFlags = kPlain | kClassified;
        mutable quint8 FQuoted = 0;
        std::array<quint16, kRegisterCols> FEnd{};
        mutable quint8 FQuotes = 0;
    };
    static_assert(sizeof(void *) != 8 || sizeof(TRow) == 32, "a row takes 32 bytes");
    static TRow MakeRow(const QStringList &cells);
    // Stores size characters of UTF-16 read from a line as row (in a block).
    void StoreParsed(TRow &row, const char16_t *chars, qsizetype size, const quint32 *ends);
    void Changed(int first, int last, int firstCol, int lastCol);
    void NotifyRowsChanged(int first, int last, int firstCol, int lastCol);
    // Whether a text of size characters can be written over cell col of
    // row where the old one lies (alone: the table owns its blocks alone).
    static bool FitsInPlace(const TRow &row, int col, quint32 size, bool alone)
    {
        const quint32 n = row.End(col) - row.Begin(col);
        return n == size && n > 0 && (row.Owned() || alone);
    }
    // Every row written afresh into new blocks: row r the row order[r - 1]
    // (or r itself without order), with cell col set to its text in texts.
    void RebuildRows(const std::vector<int> *order, int col, const std::vector<TColumnTexts> &texts);
    void PermuteRows(const std::vector<int> &order, bool gather, TPreparedRows *prepared);
    // Its halves: the new rows and their blocks (the table only read), and
    // their exchange with the table's.
    TPreparedRows BuildRows(const std::vector<int> *order, int col, const std::vector<TColumnTexts> &texts) const;
    void TakeRows(TPreparedRows &built);
    // Whether SetColumnTexts writes every row afresh for these texts
    // (first and last: the rows they change).
    bool RebuildsForTexts(int col, const std::vector<TColumnTexts> &parts, int &first, int &last) const;

    // Gives room for size bytes in the text blocks (at an even address).
    char *BlockSpace(qsizetype size);
    void BlockUsed(qsizetype size)
    {
        size += size & 1;   // the next row may be UTF-16
        FBlockPos += size;
        FBlockLeft -= size;
    }
    bool BlocksOwnedAlone() const;
    // Takes over the entry rows and the blocks of a table read from a part
    // of a file.
    void AdoptRows(TRegisterTable &part);
    // Gives the pages of the free room at the end of a block (left bytes
    // at pos) back to the system, once nothing more is written there; left
    // shrinks to what stays.
    static void TrimRoom(char *pos, qsizetype &left);

    // Declared before the rows, which point into them, so that they go last.
    std::vector<std::shared_ptr<char[]>> FBlocks;
    char *FBlockPos = nullptr;
    qsizetype FBlockLeft = 0;
    qsizetype FBlockBytes = qsizetype(1) << 20;   // the size of a new block
    TLargePages FLargePages = TLargePages::WhenWhole;   // whether new blocks ask for large pages
    // A copy of the table shares the blocks' text but not the free room at
    // the end of the last block: it starts a block of its own for what it
    // adds (so does a table moved from), so that neither writes over the
    // other's new rows.
    struct TCopyMark {
        bool copied = false;
        TCopyMark() = default;
        TCopyMark(const TCopyMark &) : copied(true) {}
        TCopyMark(TCopyMark &&o) noexcept : copied(std::exchange(o.copied, true)) {}
        TCopyMark &operator=(const TCopyMark &)
        {
            copied = true;
            return *this;
        }
        TCopyMark &operator=(TCopyMark &&o) noexcept
        {
            copied = std::exchange(o.copied, true);
            return *this;
        }
    };
    TCopyMark FCopy;
    std::vector<TRow, TLargePageAlloc<TRow>> FRows;
    std::vector<char16_t> FScratch;
    int FUpdating = 0;
    bool FCurrentPending = false;  // the current cell moved during an update
    int FPendFirst = -1, FPendLast = -1, FPendFirstCol = 0, FPendLastCol = 0;
    // The columns changed, since the last RowsChanged, other than by rows
    // moving (none: first above last).
    int FEditFirstCol = kRegisterCols, FEditLastCol = -1;
    bool FMoving = false;          // PermuteRows reports its change
    // Counts the changes of the rows, so that prepared rows can tell
    // whether they still follow from the table.
    quint64 FChanges = 0;
    bool FResetKeepsRows = false;  // NotifyReset is telling the observers
    int FRow = 1;
    int FCol = 0;
    std::vector<TTableObserver *> FObservers;
    template <typename Fn>
    void Notify(Fn &&fn)
    {
        for (TTableObserver *o : FObservers)
            fn(o);
    }
};

// Keeps the table's notifications of one operation together: BeginUpdate
// when it is made, EndUpdate when it goes (also when a failure passes
// through), or earlier where End() is called.
class TTableUpdate {
public:
    explicit TTableUpdate(TRegisterTable &table) : FTable(&table) { table.BeginUpdate(); }
    ~TTableUpdate() { End(); }
    TTableUpdate(const TTableUpdate &) = delete;
    TTableUpdate &operator=(const TTableUpdate &) = delete;

    // The observers hear of the changes now, not at the end of the scope.
    void End()
    {
        if (FTable)
            std::exchange(FTable, nullptr)->EndUpdate();
    }

private:
    TRegisterTable *FTable;
};
