// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo: the record of the open command, and taking a recorded
// command back or doing it again.
#include "register/RegisterDoc.h"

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
    FTable.SetRowCount(row + 1);
    if (FRecord)
        FRecord->NoteInsert({row}, {FTable.RowCells(row)});
}

void TRegisterDoc::InsertRows(const std::vector<int> &positions, const std::vector<QStringList> &rows)
{
    const TUndoScope step(*this, QStringLiteral("Insert"));
    TUndoRecord::InsertRows(FTable, positions, rows);
    if (FRecord)
        FRecord->NoteInsert(positions, rows);
    FDirty = true;
}

void TRegisterDoc::ApplyRecord(const TUndoRecord &record, bool forward)
{
    FApplying = true;
    try {
        if (forward)
            record.Redo(FTable);
        else
            record.Undo(FTable);
    } catch (...) {
        FApplying = false;
        FDirty = true;
        throw;
    }
    FApplying = false;
    const int dirty = forward ? record.DirtyAfter : record.DirtyBefore;
    FDirty = dirty < 0 || dirty == 1;
    // The file is left as the command left it: saved again when the command
    // saved, otherwise only marked changed.
    if (record.Saved)
        SaveRegister();
}

void TRegisterDoc::UndoRecord(const TUndoRecord &record) { ApplyRecord(record, false); }

void TRegisterDoc::RedoRecord(const TUndoRecord &record) { ApplyRecord(record, true); }
