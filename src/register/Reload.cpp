// SPDX-License-Identifier: GPL-3.0-or-later
// Reload as a step of the history: the table before it is kept whole, so
// that undoing the reload brings back unsaved changes and reconcile marks.
#include "register/RegisterDoc.h"

void TRegisterDoc::ReloadRegister()
{
    const TUndoScope step(*this, QStringLiteral("Reload"));
    // A copy of the rows; their text stays in the blocks both tables share.
    auto kept = std::make_shared<TRegisterTable>();
    kept->Assign(TRegisterTable(FTable));
    const bool dirtyBefore = FDirty;
    const TFileIdentity fileBefore = FKnown;
    LoadRegister();
    if (!FRecord || FRecord->UnaccountedResets != 1 || FSettings.LastFile().isEmpty())
        return;  // declined, or a load that lost the file: no step to take back
    --FRecord->UnaccountedResets;
    FRecord->NoteReplace(std::move(kept));
    // The table brought back differs from the file when the file changed
    // before the reload: it is unsaved then, whatever it was before.
    FRecord->DirtyBefore = dirtyBefore || FKnown != fileBefore ? 1 : 0;
    FRecord->DirtyAfter = FDirty ? 1 : 0;
}
