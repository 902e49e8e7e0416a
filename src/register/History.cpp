// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo: the record of the open command, and taking a recorded
// command back or doing it again.
#include "register/RegisterDoc.h"

#include <algorithm>
#include <exception>

// Records the table changes of one command and plays them back for undo and redo. The outermost
// TUndoScope opens the record, the Rec methods note their changes in it, and the scope's
// destructor passes it to OnRecorded. Inner scopes are merely counted, so a new entry that is then
// moved up by date remains one step. During a replay FApplying keeps scopes from opening records.
TUndoScope::TUndoScope(TRegisterDoc &doc, const QString &name) : FDoc(doc)
{
    if (FDoc.FApplying)
        return;
    FCounted = true;
    if (FDoc.FScopes++ > 0)
        return;
    FOuter = true;
    FSavesBefore = FDoc.FSaves;
    FDoc.FRecord = std::make_unique<TUndoRecord>(name);
    FDoc.FRecord->RowBefore = FDoc.FTable.Row();
    FDoc.FRecord->ColBefore = FDoc.FTable.Col();
}

TUndoScope::~TUndoScope()
{
    if (!FCounted)
        return;
    --FDoc.FScopes;
    if (!FOuter)
        return;
    std::unique_ptr<TUndoRecord> record = std::move(FDoc.FRecord);
    record->Saved = FDoc.FSaves != FSavesBefore;
    record->RowAfter = FDoc.FTable.Row();
    record->ColAfter = FDoc.FTable.Col();
    // Runs while a failure may be on its way out: nothing may throw here.
    try {
        if (record->UnaccountedResets > 0) {
            if (FDoc.OnHistoryLost)
                FDoc.OnHistoryLost();
        } else if (!record->IsEmpty() && FDoc.OnRecorded) {
            FDoc.OnRecorded(std::move(record));
        } else if (record->IsEmpty() && record->Saved && FDoc.OnSavedUnchanged) {
            FDoc.OnSavedUnchanged();
        }
    } catch (...) {
    }
}

void TRegisterDoc::TResetWatch::EndResetTable()
{
    if (FDoc.FApplying)
        return;
    if (FDoc.FRecord)
        ++FDoc.FRecord->UnaccountedResets;
    else if (FDoc.OnHistoryLost)
        FDoc.OnHistoryLost();
}

void TRegisterDoc::RecSetCell(int col, int row, const QString &text)
{
    // Noted before the change, while the table still holds the old text.
    if (FRecord)
        FRecord->NoteCell(col, row, FTable.CellView(col, row), QStringView(text));
    FTable.SetCell(col, row, text);
}

void TRegisterDoc::RecSwapRows(int a, int b)
{
    if (FRecord)
        FRecord->NoteSwap(a, b);
    FTable.SwapRows(a, b);
}

void TRegisterDoc::RecRemoveRow(int row)
{
    if (FRecord)
        FRecord->NoteRemove({row}, {FTable.RowCells(row)});
    FTable.RemoveRow(row);
}

void TRegisterDoc::RecAppendRow()
{
    const int row = FTable.RowCount();
    // Here the row must exist before its cells can be noted.
    FTable.SetRowCount(row + 1);
    if (FRecord)
        FRecord->NoteInsert({row}, {FTable.RowCells(row)});
}

void TRegisterDoc::InsertRows(const std::vector<int> &positions, const std::vector<QStringList> &rows)
{
    RequireOpen();
    const TUndoScope step(*this, QStringLiteral("Insert"));
    TUndoRecord::InsertRows(FTable, positions, rows);
    if (FRecord)
        FRecord->NoteInsert(positions, rows);
    FDirty = true;
}

void TRegisterDoc::SetSideTextHandler(const QString &kind, std::function<void(const QString &)> handler)
{
    auto it = std::find_if(FSideHandlers.begin(), FSideHandlers.end(), [&](const auto &h) { return h.first == kind; });
    if (it != FSideHandlers.end())
        FSideHandlers.erase(it);
    if (handler)
        FSideHandlers.emplace_back(kind, std::move(handler));
}

void TRegisterDoc::ApplySideTexts(const TUndoRecord &record, bool forward)
{
    for (const auto &[kind, text] : record.SideTexts(forward)) {
        auto it = std::find_if(FSideHandlers.begin(), FSideHandlers.end(),
                               [&](const auto &h) { return h.first == kind; });
        if (it != FSideHandlers.end())
            it->second(text);
    }
}

void TRegisterDoc::ApplyRecord(const TUndoRecord &record, bool forward)
{
    // Taking a step back undoes its side files first, doing it again writes
    // them last: a side file never claims what the register does not hold.
    // A side file that cannot be written back does not stop the table's
    // step (the history would no longer fit the table); its failure is
    // reported after it.
    std::exception_ptr sideFailure;
    if (!forward) {
        try {
            ApplySideTexts(record, false);
        } catch (...) {
            sideFailure = std::current_exception();
        }
    }
    if (record.ChangesTable()) {
        // Over a large register a step (a sort taken back) takes long: its
        // heavy parts and its save run beside the window, which keeps
        // painting (TLongWork).
        const TLongWork work(FView, (forward ? QStringLiteral("Redo ") : QStringLiteral("Undo ")) + record.Name());
        const auto beside = [this](const std::function<void()> &fn) { FView->WorkBeside(fn); };
        FApplying = true;
        try {
            if (forward)
                record.Redo(FTable, beside);
            else
                record.Undo(FTable, beside);
        } catch (...) {
            FApplying = false;
            FDirty = true;
            throw;
        }
        FApplying = false;
        const int dirty = forward ? record.DirtyAfter : record.DirtyBefore;
        FDirty = dirty < 0 || dirty == 1;
        // The file is left as the command left it: saved again when the
        // command saved, otherwise only marked changed.
        if (record.Saved)
            SaveRegister();
    }
    if (forward)
        ApplySideTexts(record, true);
    if (sideFailure)
        std::rethrow_exception(sideFailure);
}

void TRegisterDoc::UndoRecord(const TUndoRecord &record) { ApplyRecord(record, false); }

void TRegisterDoc::RedoRecord(const TUndoRecord &record) { ApplyRecord(record, true); }
