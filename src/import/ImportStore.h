// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the import remembers in the per-user settings store: the CSV layout
// chosen for each header line (group "ImportLayouts") and, for each
// register, the bank ids of the transactions imported into it (group
// "ImportedBankIds"). Value names are hashes of the header line and of the
// register's path, since those may hold "/" and "\", which the store reads
// as group separators. Bank ids are kept as hashes too.
#include "import/CsvLayout.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The 16-hex-digit name under which a text is kept.
QString ImportHashKey(const QString &text);

bool LoadCsvLayout(const QString &signature, TCsvLayout &layout);
void SaveCsvLayout(const QString &signature, const TCsvLayout &layout);

// Hashes (ImportHashKey) of the bank ids imported into the register.
QSet<QString> LoadImportedIds(const QString &registerPath);
void AddImportedIds(const QString &registerPath, const QStringList &bankIds);
