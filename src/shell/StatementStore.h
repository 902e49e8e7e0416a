// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bank statement's ending balance of each register file, kept in the
// per-user store under the group "StatementBalances". A value is named by
// the SHA-1 of the file's full path (hexadecimal), since the path's "/"
// would separate groups and the store compares names without case.
#include "register/Amounts.h"
#include <QString>

// The value name for a register file.
QString StatementBalanceKey(const QString &path);
// False when none is stored for the file (or it does not read).
bool ReadStatementBalance(const QString &path, TAmount &balance);
// Stores the balance, or with set false removes it. False when the store
// could not be written.
bool StoreStatementBalance(const QString &path, bool set, TAmount balance);
