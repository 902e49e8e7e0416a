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

    // Amounts and balances.
    TAmount CellAmount(int col, int row) const { return ReadAmountText(FTable.CellView(col, row)); }
    void RecalcBalances();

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
    TUndoRecord *Recording() const { return FRecord.get(); }
    // Takes a command back or does it again; saves when the command saved,
    // otherwise only sets FDirty.
    void UndoRecord(const TUndoRecord &record);
    void RedoRecord(const TUndoRecord &record);
    // Inserts rows at the given positions (ascending, positions after the
    // insert), as one change of the open command.
    void InsertRows(const std::vector<int> &positions, const std::vector<QStringList> &rows);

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

    std::unique_ptr<TRegisterLock> FLock;  // the current register's lock, when held
    QString FLockPath;
    QString FKnownPath;                    // the file FKnown belongs to
    TFileIdentity FKnown;                  // that file as last read or written here
    TFileIdentity FDeclined;               // a changed version the user chose not to reload
    bool FAskingReload = false;

    // A load of the current file that stopped early: the table no longer
    // holds the file's entries, so no file is current any more.
    void DropCurrentFile();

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
