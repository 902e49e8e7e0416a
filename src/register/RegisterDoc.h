// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The open register: its table, its file and the state that belongs to it.
// The main window owns one and forwards its commands to it; everything here
// runs without widgets.
#include "register/Amounts.h"
#include "register/RegisterFile.h"
#include "register/RegisterLock.h"
#include "register/RegisterTable.h"
#include "register/UndoRecord.h"
#include "shell/Settings.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QObject;

// What the document needs of the window that shows it. Every call has an
// empty default, so the document also runs with no window at all.
class TRegisterView {
public:
    virtual ~TRegisterView() = default;
    virtual void ShowStatus(const QString &text) { Q_UNUSED(text) }
    virtual void SetAppTitle(const QString &title) { Q_UNUSED(title) }
    // Gives every grid column its stored width (GetColWidth).
    virtual void ApplyColWidths() {}
    // Shows and clears the wait cursor around long operations.
    virtual void BeginBusy() {}
    virtual void EndBusy() {}
    // The window over which messages are shown.
    virtual QObject *Owner() { return nullptr; }
    // A command that may take long on a large register (TLongWork): what
    // names it in the progress window. The calls nest; the outermost names
    // the command.
    virtual void BeginLongWork(const QString &what) { Q_UNUSED(what) }
    virtual void EndLongWork() {}
    // A long step of such a command that only reads the table (and reads or
    // writes files): the window runs it beside its own thread and keeps
    // painting meanwhile, taking no input; returns when work is done and
    // throws again what it threw. cancellable: nothing has been written
    // yet, so the user may cancel; then ECancelled is thrown once work is
    // done. Outside such a command, and by default, work runs here.
    virtual void WorkBeside(const std::function<void()> &work, bool cancellable = false)
    {
        Q_UNUSED(cancellable)
        work();
    }
};

// Marks a command that may take long for as long as it lives (BeginLongWork
// and EndLongWork), on every way out.
class TLongWork {
public:
    TLongWork(TRegisterView *view, const QString &what) : FView(view)
    {
        if (FView)
            FView->BeginLongWork(what);
    }
    ~TLongWork()
    {
        if (FView)
            FView->EndLongWork();
    }
    TLongWork(const TLongWork &) = delete;
    TLongWork &operator=(const TLongWork &) = delete;

private:
    TRegisterView *FView;
};

// Shows the view's wait cursor for as long as it lives, on every way out.
class TBusyScope {
public:
    explicit TBusyScope(TRegisterView *view) : FView(view)
    {
        if (FView)
            FView->BeginBusy();
    }
    ~TBusyScope()
    {
        if (FView)
            FView->EndBusy();
    }
    TBusyScope(const TBusyScope &) = delete;
    TBusyScope &operator=(const TBusyScope &) = delete;

private:
    TRegisterView *FView;
};

// The values typed into the entry panel.
struct TNewEntry {
    QString description;
    QString amountText;
    QString checkNo;
    QString category;
    TDateTime date = 0;
    bool deposit = false;
};

enum class TEnterResult { Ignored, CategoryRequired, Entered };

// A Boolean that tells whoever follows it when its value changes; it reads
// and is set like a plain bool.
class TNotifyingFlag {
public:
    TNotifyingFlag() = default;
    TNotifyingFlag(const TNotifyingFlag &) = delete;
    TNotifyingFlag &operator=(const TNotifyingFlag &) = delete;
    TNotifyingFlag &operator=(bool value)
    {
        if (value != FValue) {
            FValue = value;
            if (OnChanged)
                OnChanged(value);
        }
        return *this;
    }
    operator bool() const { return FValue; }
    std::function<void(bool)> OnChanged;

private:
    bool FValue = false;
};

class TRegisterDoc {
public:
    explicit TRegisterDoc(TSettings &settings);

    TRegisterTable &Table() { return FTable; }
    const TRegisterTable &Table() const { return FTable; }
    TSettings &Settings() { return FSettings; }

    void SetView(TRegisterView *view) { FView = view ? view : &FNoView; }
    TRegisterView *View() const { return FView; }
    // Called with the path of every register loaded (the recent-files list).
    std::function<void(const QString &)> OnFileLoaded;

    // Unsaved changes; the window's title shows them.
    bool Dirty() const { return FDirty; }
    void SetDirty(bool dirty) { FDirty = dirty; }
    // Called with the new value whenever Dirty changes (the window's "[*]" mark).
    void SetOnDirtyChanged(std::function<void(bool)> onChanged) { FDirty.OnChanged = std::move(onChanged); }
    // The rolling backup of this file was made in this run (its first save
    // makes it); opening another register starts without it.
    bool BackupDone() const { return FBackupDone; }
    void SetBackupDone(bool done) { FBackupDone = done; }

    int Row() const { return FTable.Row(); }
    int Col() const { return FTable.Col(); }

    // File.
    //
    // One writer per register: while a register is current its lock file is
    // held (TRegisterLock); opening a register that another holder has
    // locked asks first ("Register in Use"). Before every save of the current
    // register its file on disk is compared with what this document last
    // read or wrote (TFileIdentity): when another program changed it, the
    // user chooses between overwriting that version (kept as the newest
    // rolling backup) and cancelling, which throws ECancelled and leaves the
    // table and FDirty as they are.
    void LoadRegister(const QString &fileName = QString());
    // Loads the current file again as one step of the history, "Reload":
    // undoing it brings back the table and its unsaved changes as they
    // were, with the steps before it.
    void ReloadRegister();
    void SaveRegister(const QString &fileName = QString());
    // When the window becomes active: if the current register changed on
    // disk and the table holds no unsaved changes, asks whether to reload
    // it. A version the user declined is not asked about again.
    void CheckDiskChange();
    // True while this document holds the current register's lock.
    bool HoldsLock() const { return FLock && FLock->Held(); }
    // A register is open: a load succeeded (or a register was made), and no
    // declined or failed load of the current file came after it. While none
    // is, every command that would change or save entries refuses
    // (RequireOpen), so that nothing is ever saved over a file the table
    // does not hold.
    bool IsOpen() const { return !TSettings::IsNoFile(FSettings.LastFile()); }
    // Throws AppError(NoRegisterText()) when no register is open.
    void RequireOpen() const;
    static QString NoRegisterText();
    // The current file as this document last read or wrote it.
    const TFileIdentity &KnownDisk() const { return FKnown; }
    // Recovered rows (Recovery.h): how many entries the table would change
    // to take them (lines: row k holds the row rows[k - 1], or row k when
    // rows is empty and entries counts them all), and taking them as unsaved
    // changes in one undo step "Recover Unsaved Changes".
    int RecoveredDifference(int entries, const std::vector<int> &rows, const TRegisterTable &lines) const;
    void RestoreRows(int entries, const std::vector<int> &rows, const TRegisterTable &lines);
    // Why the open register cannot be saved where it is (its folder is
    // read-only, say), found when it was opened; empty when it can.
    QString SaveProblem() const { return FSaveProblem; }
    // Asks for another name to save the current register under, when it was
    // moved or deleted while open (a file dialog; empty: cancelled). Without
    // it that choice is not offered.
    std::function<QString(const QString &oldPath)> ChooseSaveName;

    // Amounts and balances.
    TAmount CellAmount(int col, int row) const { return ReadAmountText(FTable.CellView(col, row)); }
    void RecalcBalances();
    // The balances from fromRow down recomputed, as part of the open
    // command: worked out beside the window in a long command (with
    // meanwhile, which must only read the table), then set here.
    // cancellable: see TRegisterView::WorkBeside.
    void RecomputeBalancesBeside(int fromRow, bool cancellable = false,
                                 const std::function<void()> &meanwhile = {});

    // Grid editing and reconciliation (the current row).
    void ToggleRecon();                 // pmgReconClick
    bool DeleteEntry();                 // pmgDeleteClick; true when an entry was removed
    void MoveEntryUp();
    void MoveEntryDown();
    // The menu commands Move Up and Move Down (pmgMoveUpClick,
    // pmgMoveDownClick): the move, then RecalcBalances, which saves; also
    // when the entry cannot move. One undo step.
    void MoveUpAndRecalc();
    void MoveDownAndRecalc();
    void CellEdited(int col, int row, const QString &text);  // an in-place edit
    static bool CellEditable(int col, int row) { return row >= 1 && col != colBalance; }

    // Entry panel.
    TEnterResult EnterEntry(const TNewEntry &entry);
    void PlaceNewEntry();

    // Backups.
    void MonthlyBackup(const QString &fileName);
    void RollingBackup(bool forceBackup);
    // True when the path is one of the current register's rolling or monthly
    // backup names (which the backups would overwrite, shift or delete).
    bool IsBackupName(const QString &path) const;

    // Sort and split.
    void SortByDate(bool forceBackup);
    void SplitRegister(const QString &newName, TDateTime splitDate);

    // Undo history. While a TUndoScope is open every change the commands
    // make is noted in one record; the outermost scope hands it to
    // OnRecorded (nothing when the table did not change). A load or reset of
    // the table outside a command calls OnHistoryLost: the records no longer
    // fit the table.
    std::function<void(std::unique_ptr<TUndoRecord>)> OnRecorded;
    std::function<void()> OnHistoryLost;
    // A command saved without changing the table (a recalculation that
    // found every balance right): the changes of the last step done are now
    // in the file, so doing that step again saves too.
    std::function<void()> OnSavedUnchanged;
    TUndoRecord *Recording() const { return FRecord.get(); }
    // Takes a command back or does it again; saves when the command saved,
    // otherwise only sets FDirty.
    void UndoRecord(const TUndoRecord &record);
    void RedoRecord(const TUndoRecord &record);
    // Inserts rows at the given positions (ascending, positions after the
    // insert), as one change of the open command.
    void InsertRows(const std::vector<int> &positions, const std::vector<QStringList> &rows);
    // Who writes a file beside the register back when a step that changed it
    // (TUndoRecord::NoteSideText) is taken back or done again: handler gets
    // the text the file is to hold. Taking a step back writes the side files
    // before the register, doing it again after it (the reverse of the
    // command's own order). An empty handler removes the kind's.
    void SetSideTextHandler(const QString &kind, std::function<void(const QString &)> handler);
    // Sets the cells of column col in rows (rising) to texts, one for each,
    // as one undo step named name, and saves the register (ColumnCells.cpp).
    void ReplaceColumnCells(int col, const std::vector<int> &rows, const std::vector<QString> &texts,
                            const QString &name);

    // Builds a table from the bytes of a register file (encoding by the
    // reading rules), decoding one line at a time; asks about the
    // seven-field upgrade. False when the upgrade was declined.
    bool ReadRegisterBytes(const QString &path, const QByteArray &bytes, TRegisterTable &into,
                           bool &upgraded);

private:
    friend class TUndoScope;
    // Table changes that the open record notes.
    void RecSetCell(int col, int row, const QString &text);
    void RecSwapRows(int a, int b);
    void RecRemoveRow(int row);
    void RecAppendRow();
    void ApplyRecord(const TUndoRecord &record, bool forward);
    void ApplySideTexts(const TUndoRecord &record, bool forward);
    std::vector<std::pair<QString, std::function<void(const QString &)>>> FSideHandlers;
    // Sort by Date on the table itself, for a table whose file reads back
    // as its rows: writes the sorted rows and stands the table in for the
    // reload.
    void SortRowsAndWrite(const QString &file);
    // Sort by Date after its save, from one pass over the table: the rows in
    // the new order (rows as DateOrder gives them) are written, stand in for
    // the reload (emptyCells set to a space) and are recalculated and saved;
    // textRows: the rows with text beyond ASCII, splitRows: those whose
    // category holds a ";". A failed write of the sorted rows leaves the
    // table as it was before the sort, and the file as the save left it.
    void SortWriteAndRecalc(const QString &file, const std::vector<int> &rows,
                           const std::vector<std::pair<int, int>> &emptyCells, const std::vector<int> &textRows,
                           const std::vector<int> &splitRows);
    // Sort by Date of a table that does not read back as written: the
    // sorted lines of its file (bytes) stand in for a reload of the file.
    void ReloadSorted(const QString &file, const QByteArray &bytes);
    // The recalculation and save that put the sorted rows in the file; a
    // failure leaves them shown and unsaved.
    void RecalcSortedAndSave();
    void NoteSortReload(std::vector<quint32> &order, const std::vector<std::pair<int, int>> &emptyCells,
                        int lineCount);

    // Counts the table's resets, so that a load inside a command is known.
    class TResetWatch : public TTableObserver {
    public:
        explicit TResetWatch(TRegisterDoc &doc) : FDoc(doc) {}
        void EndResetTable() override;

    private:
        TRegisterDoc &FDoc;
    };

    QObject *Owner() const { return FView ? FView->Owner() : nullptr; }
    // Asks whether to convert a register file of the older seven-field
    // layout ("Format Upgrade"), over the view's window.
    TUpgradeQuestion UpgradeQuestion() const;
    // Takes the register's lock for a load of file, as LoadRegister does
    // (reopening: the register the table already holds, which never asks).
    // False when the user declined to open a register in use elsewhere.
    bool TakeLockFor(const QString &file, bool reopening, std::unique_ptr<TRegisterLock> &lock);
    // LoadRegister once the file is known to be there: the lock, the
    // monthly backup, the read and the checks. False when the user declined
    // it; reading: the read itself has begun.
    bool LoadFile(const QString &file, bool isCurrent, bool reopening, bool &reading);
    // Why nothing can be read at a path where an entry stands (a loop of
    // symbolic links, a folder on the way that cannot be searched); empty
    // when nothing stands there or the file can be reached.
    static QString UnreachableReason(const QString &path);
    // Asks whether to open a file that a save would not write back as it
    // stands (a NUL, control characters, lines of another number of
    // fields, half a character); No is the default.
    bool AskToOpenOddFile(const QString &file, const TRegisterOddities &odd) const;
    // Before the first save of such a file: keeps it whole beside the
    // register (KeepCopyBeside, "original") and says where.
    void KeepOriginalIfAsked(const QString &target);
    QString FKeepOriginalOf;  // the file whose first save keeps it first
    // What follows a load that replaced the table: the current file, its
    // lock and what was read, the status, the title, the recent-files list.
    void FinishLoad(const QString &file, bool isCurrent, bool upgraded, const TFileIdentity &identity,
                    std::unique_ptr<TRegisterLock> lock);
    // What this document last read or wrote at path.
    void RememberDisk(const QString &path, const TFileIdentity &identity);
    // Asks before a save would replace another program's version; throws
    // ECancelled when the user cancels.
    void CheckBeforeSave(const QString &target);
    // A save in two halves: the checks and the rolling backup that come
    // before writing (returns the target; current: it is the current
    // file; backup false: the caller makes the rolling backup next), and
    // the writing itself.
    QString PrepareSave(const QString &fileName, bool &current, bool backup = true);
    void CompleteSave(const QString &target, bool current);
    // The entries whose multi-category cell lacks a remainder category, as
    // the message lists them (empty when there are none), and that message.
    // splitRows: the rows (rising) whose category cell holds a ";", when
    // they are known.
    QString MissingRemainders(const std::vector<int> *splitRows = nullptr) const;
    void ReportMissingRemainders(const QString &errors);

    // The guard of a save against another program's writes (OutsideChanges.cpp).
    // Writes the current register through write, with checks that keep
    // what another program wrote after `expected` (the file as this save
    // may replace it) as a copy beside it; then remembers the new file and
    // says where any copy was kept.
    void WriteCurrent(const QString &target, const TFileIdentity &expected,
                      const std::function<void(const TReplaceChecks &)> &write);
    void BeforeReplace(const QString &target, bool exchange);
    void KeepReplaced(const QString &target, const QString &replaced);
    // Where the version on disk is kept when the user saves over it: the
    // newest rolling backup when one can be made, else a copy beside the
    // register; and keeping it there (the copy when the backup fails).
    QString OtherVersionPlace(const QString &target) const;
    QString KeepOtherVersion(const QString &target, const QString &place);
    // Puts back the current register's lock file when it was deleted.
    void RestoreLock();
    // The current register is no longer at its path (moved or deleted
    // while open): asks whether to save it there again or elsewhere, and
    // returns where; throws ECancelled when the user cancels.
    QString AskWhereAfterMove(const QString &target);
    // Creates the file where the register is saved after it was moved away,
    // with the register's permission bits, when nothing is there.
    void StartFileLikeCurrent(const QString &path);
    // Makes path the current register's file (another name chosen for it).
    void MoveCurrentTo(const QString &path);
    // The newest rolling backup's path, when backups are on and their
    // folder can take one; empty otherwise (Backups.cpp).
    QString RollingBackupPlace() const;
    TFileIdentity FExpected;     // the file the next save of the current register may replace
    TFileIdentity FLastLook;     // the file as the last look before replacing it found it
    bool FChangedLate = false;   // that look found another program's version
    QString FKeptOnPurpose;      // where the version the user saved over is kept
    QStringList FKeptLate;       // copies of versions written while a save ran

    std::unique_ptr<TRegisterLock> FLock;  // the current register's lock, when held
    QString FLockPath;
    QString FKnownPath;                    // the file FKnown belongs to
    TFileIdentity FKnown;                  // that file as last read or written here
    TFileIdentity FDeclined;               // a changed version the user chose not to reload
    bool FAskingReload = false;

    // A load of the current file that stopped early: the table no longer
    // holds the file's entries, so no file is current any more.
    void DropCurrentFile();
    // Notes in FSaveProblem whether a save could replace file (a temporary
    // file must be made in its folder).
    void CheckSaveable(const QString &file);
    QString FSaveProblem;

    TSettings &FSettings;
    TRegisterTable FTable;
    TNotifyingFlag FDirty;  // Dirty, SetDirty
    bool FBackupDone = false;  // BackupDone, SetBackupDone
    TRegisterView *FView = nullptr;
    TRegisterView FNoView;
    std::unique_ptr<TUndoRecord> FRecord;
    int FScopes = 0;
    int FSaves = 0;        // saves that succeeded (a command that saved is undone with a save)
    bool FApplying = false;
    TResetWatch FResetWatch{*this};
};

// Groups the changes of one command into one undo step; nested scopes join
// the outermost one. Commands open their own; a menu command that runs
// several opens one around them.
class TUndoScope {
public:
    TUndoScope(TRegisterDoc &doc, const QString &name);
    ~TUndoScope();
    TUndoScope(const TUndoScope &) = delete;
    TUndoScope &operator=(const TUndoScope &) = delete;

private:
    TRegisterDoc &FDoc;
    int FSavesBefore = 0;
    bool FCounted = false;
    bool FOuter = false;
};
