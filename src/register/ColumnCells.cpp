// SPDX-License-Identifier: GPL-3.0-or-later
// Many cells of one column changed by one command: one undo step, one save.
#include "register/RegisterDoc.h"

void TRegisterDoc::ReplaceColumnCells(int col, const std::vector<int> &rows, const std::vector<QString> &texts,
                                      const QString &name)
{
    RequireOpen();
    if (rows.empty())
        return;
    const TUndoScope step(*this, name);
    if (FRecord)
        FRecord->NoteColumnCells(col, rows, FTable, texts);
    {
        // The observers hear of the whole change at once.
        const TTableUpdate group(FTable);
        for (size_t i = 0; i < rows.size(); ++i)
            FTable.SetCell(col, rows[i], texts[i]);
    }
    FDirty = true;
    SaveRegister();
}
