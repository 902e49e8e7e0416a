#include "register/RegisterDoc.h"

// Monthly and rolling backups come with the backup feature.
void TRegisterDoc::MonthlyBackup(const QString &fileName) { Q_UNUSED(fileName) }
void TRegisterDoc::RollingBackup(bool forceBackup) { Q_UNUSED(forceBackup) }
