// SPDX-License-Identifier: GPL-3.0-or-later
// Changing existing entries (in-place edits, the reconciled mark, delete and
// move) and adding new ones from the entry panel.
//
// Every change to the table sets FDirty at the moment it is made; only a save
// that succeeded clears it. So when the save that ends a command fails, the
// table still counts as unsaved and the change is not lost at the next close.
#include "register/RegisterDoc.h"
#include "support/MsgDlg.h"
#include "support/Strings.h"

void TRegisterDoc::ToggleRecon()
{
    RequireOpen();
    const TUndoScope step(*this, QStringLiteral("Reconciled Mark"));
    const int r = FTable.Row();
    if (r < 1 || r >= FTable.RowCount())
        return;
    const bool reconciled = FTable.CellView(colRecon, r) == u"*";
    RecSetCell(colRecon, r, reconciled ? QStringLiteral(" ") : QStringLiteral("*"));
    FDirty = true;
}

bool TRegisterDoc::DeleteEntry()
{
    RequireOpen();
    const TUndoScope step(*this, QStringLiteral("Delete Entry"));
    const int r = FTable.Row();
    if (r < 1 || r >= FTable.RowCount())
        return false;
    const QString question = QStringLiteral("Are you sure you want to delete the \"")
                             + FTable.Cell(colDesc, r) + QStringLiteral("\" entry?");
    if (!ConfirmYesNo(question, QStringLiteral("Delete Entry"), Owner()))
        return false;

    if (FTable.RowCount() <= 2) {
        // The only entry: the register becomes the header and one blank row.
        for (int c = 0; c < kRegisterCols; ++c)
            RecSetCell(c, r, QString());
    } else {
        RecRemoveRow(r);
    }
    FDirty = true;
    // The same index stays current, or the new last row when the last one went.
    FTable.SetCurrent(qMin(r, FTable.RowCount() - 1), FTable.Col());
    RecalcBalances();
    return true;
}

void TRegisterDoc::MoveEntryUp()
{
    RequireOpen();
    const TUndoScope step(*this, QStringLiteral("Move Up"));
    const int r = FTable.Row();
    if (r < 2 || r >= FTable.RowCount())
        return;
    RecSwapRows(r, r - 1);
    FTable.SetCurrent(r - 1, FTable.Col());
    FDirty = true;
}

void TRegisterDoc::MoveEntryDown()
{
    RequireOpen();
    const TUndoScope step(*this, QStringLiteral("Move Down"));
    const int r = FTable.Row();
    if (r < 1 || r >= FTable.RowCount() - 1)
        return;
    RecSwapRows(r, r + 1);
    FTable.SetCurrent(r + 1, FTable.Col());
    FDirty = true;
}

void TRegisterDoc::MoveUpAndRecalc()
{
    const TUndoScope step(*this, QStringLiteral("Move Up"));
    MoveEntryUp();
    RecalcBalances();
}

void TRegisterDoc::MoveDownAndRecalc()
{
    const TUndoScope step(*this, QStringLiteral("Move Down"));
    MoveEntryDown();
    RecalcBalances();
}

void TRegisterDoc::CellEdited(int col, int row, const QString &text)
{
    // With no register open the grid refuses to begin an edit.
    if (!IsOpen() || !CellEditable(col, row) || col < 0 || col >= kRegisterCols || row >= FTable.RowCount())
        return;
    const TUndoScope step(*this, QStringLiteral("Cell Edit"));
    // Free text: nothing is checked, reformatted or recomputed here; the
    // balances follow at the next recalculation.
    // A line break would split the entry in two when the file is read back.
    RecSetCell(col, row, OneLineText(text));
    FDirty = true;
}

TEnterResult TRegisterDoc::EnterEntry(const TNewEntry &entry)
{
    RequireOpen();
    // Pasted line breaks would split the entry in two in the file.
    const QString description = TrimBlanks(OneLineText(entry.description));
    if (description.isEmpty())
        return TEnterResult::Ignored;
    const TAmount amount = ReadAmountText(entry.amountText);
    if (amount <= 0)
        return TEnterResult::Ignored;
    const QString category = TrimBlanks(OneLineText(entry.category));
    if (FSettings.RequireCategory() && category.isEmpty() && !entry.deposit)
        return TEnterResult::CategoryRequired;
    const TUndoScope step(*this, QStringLiteral("New Entry"));

    // The blank row of an empty register takes the entry; a row read from a
    // file holds " " in its Date cell and stays, the entry going below it.
    if (FTable.RowCount() > 2 || !FTable.CellView(colDate, 1).isEmpty())
        RecAppendRow();
    const int r = FTable.RowCount() - 1;
    FDirty = true;
    {
        const TTableUpdate group(FTable);
        RecSetCell(colDate, r, DateText(entry.date));
        RecSetCell(colCheckNo, r, TrimBlanks(OneLineText(entry.checkNo)));
        RecSetCell(colCat, r, category);
        RecSetCell(colDesc, r, description);
        RecSetCell(colRecon, r, QString());

        const TAmount previous = r == 1 ? 0 : CellAmount(colBalance, r - 1);
        TAmount balance;
        if (entry.deposit) {
            RecSetCell(colDeposit, r, AmountText(amount));
            balance = AddAmounts(previous, amount);
        } else {
            RecSetCell(colPayment, r, AmountText(amount));
            balance = SubAmounts(previous, amount);
        }
        RecSetCell(colBalance, r, AmountText(balance));
    }
    FTable.SetCurrent(r, colBalance);

    if (FSettings.AutoSort())
        PlaceNewEntry();
    SaveRegister();
    return TEnterResult::Entered;
}

void TRegisterDoc::PlaceNewEntry()
{
    int r = FTable.RowCount() - 1;
    if (r < 2)
        return;
    // The new entry is the last row and the current one.
    FTable.SetCurrent(r, FTable.Col());

    const TTableUpdate group(FTable);
    bool moved = false;
    // Equal dates stop the walk: a new entry goes after the others of its day.
    while (r > 1 && FTable.CellView(colDate, r - 1).compare(FTable.CellView(colDate, r)) > 0) {
        MoveEntryUp();
        --r;
        moved = true;
    }
    if (!moved)
        return;

    // Recompute from the new position down; the rows above keep their balances.
    TUndoRecord::RecomputeBalances(FTable, r, FRecord.get());
}
