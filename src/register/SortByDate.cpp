#include "register/RegisterDoc.h"

void TRegisterDoc::SortByDate(bool forceBackup) { Q_UNUSED(forceBackup) }
