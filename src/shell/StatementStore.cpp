// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/StatementStore.h"
#include "shell/Registry.h"

#include <QCryptographicHash>

namespace {
// Reads, writes and removes one balance per register file, with both directions sharing this key
// and the value name from StatementBalanceKey.
const QString kStatementKey = QStringLiteral("Software\\Corvane\\Ledgerbox\\StatementBalances");
}

// The path is hashed as given, so another spelling of the same file's path names another value.
QString StatementBalanceKey(const QString &path)
{
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
}

bool ReadStatementBalance(const QString &path, TAmount &balance)
{
    if (path.isEmpty())
        return false;
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(kStatementKey))
        return false;
    const QString name = StatementBalanceKey(path);
    if (!reg.ValueExists(name))
        return false;
    QString text = reg.ReadString(name);
    // Grouping commas are dropped before parsing: "1,234.50" becomes "1234.50".
    text.remove(u',');
    return ParseAmount(text, balance);
}

bool StoreStatementBalance(const QString &path, bool set, TAmount balance)
{
    if (path.isEmpty())
        return false;
    TRegistry reg;
    if (!reg.OpenKey(kStatementKey, true))
        return false;
    const QString name = StatementBalanceKey(path);
    if (set)
        reg.WriteString(name, AmountTextPlain(balance));
    else
        reg.DeleteValue(name);
    // Removing a balance that was not there still counts as success; only the closing write
    // decides the result.
    return reg.CloseKey();
}
