// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/ImportStore.h"
#include "shell/Registry.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace {

const QString kLayoutsKey = QStringLiteral("Software\\Corvane\\Ledgerbox\\ImportLayouts");
const QString kIdsKey = QStringLiteral("Software\\Corvane\\Ledgerbox\\ImportedBankIds");

QString RegisterKey(const QString &registerPath)
{
    // The absolute path gives a register one name however it was opened. A moved or renamed
    // register gets another name, and its earlier ids are no longer found.
    const QFileInfo info(registerPath);
    return ImportHashKey(info.absoluteFilePath());
}

void WriteIds(const QString &registerPath, const QSet<QString> &ids)
{
    TRegistry reg;
    if (!reg.OpenKey(kIdsKey, true))
        return;
    const QString name = RegisterKey(registerPath);
    if (ids.isEmpty()) {
        reg.DeleteValue(name);
        return;
    }
    QStringList list(ids.begin(), ids.end());
    // A QSet has no fixed order; sorting makes equal sets give equal text. Hex hashes hold no
    // blanks, so a space can separate them.
    list.sort();
    reg.WriteString(name, list.join(QLatin1Char(' ')));
}

} // namespace

QString ImportHashKey(const QString &text)
{
    // Both value names and stored ids come from here, so any change makes saved layouts and ids
    // unfindable.
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

bool LoadCsvLayout(const QString &signature, TCsvLayout &layout)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(kLayoutsKey))
        return false;
    const QString text = reg.ReadString(ImportHashKey(signature));
    // An empty text counts as no saved layout, and the caller's layout then stays as it was.
    return !text.isEmpty() && layout.FromText(text);
}

void SaveCsvLayout(const QString &signature, const TCsvLayout &layout)
{
    TRegistry reg;
    if (reg.OpenKey(kLayoutsKey, true))
        reg.WriteString(ImportHashKey(signature), layout.ToText());
}

QSet<QString> LoadImportedIds(const QString &registerPath)
{
    QSet<QString> ids;
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(kIdsKey))
        return ids;
    const QString text = reg.ReadString(RegisterKey(registerPath));
    for (const QString &id : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        ids.insert(id);
    return ids;
}

void AddImportedIds(const QString &registerPath, const QStringList &bankIds)
{
    if (bankIds.isEmpty())
        return;
    // The value is rewritten whole, so the earlier ids must be loaded first or they would be lost.
    QSet<QString> ids = LoadImportedIds(registerPath);
    for (const QString &id : bankIds)
        ids.insert(ImportHashKey(id));
    WriteIds(registerPath, ids);
}
