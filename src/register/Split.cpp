#include "register/RegisterDoc.h"

void TRegisterDoc::SplitRegister(const QString &newName, TDateTime splitDate)
{
    Q_UNUSED(newName) Q_UNUSED(splitDate)
}
