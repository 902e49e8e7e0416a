#include "register/RegisterDoc.h"

void TRegisterDoc::ToggleRecon() {}
bool TRegisterDoc::DeleteEntry() { return false; }
void TRegisterDoc::MoveEntryUp() {}
void TRegisterDoc::MoveEntryDown() {}
void TRegisterDoc::CellEdited(int col, int row, const QString &text)
{
    Q_UNUSED(col) Q_UNUSED(row) Q_UNUSED(text)
}
TEnterResult TRegisterDoc::EnterEntry(const TNewEntry &entry)
{
    Q_UNUSED(entry)
    return TEnterResult::Ignored;
}
void TRegisterDoc::PlaceNewEntry() {}
