// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Registry.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include <sys/stat.h>

namespace {

// QSettings reads "/" and "\" in a key as group separators; a value name of
// this store may hold either, so both (and the escape character itself) are
// written escaped.
QString EncodeName(const QString &name)
{
    // Most names need no escaping and are returned unchanged.
    if (!name.contains(QLatin1Char('%')) && !name.contains(QLatin1Char('/')) &&
        !name.contains(QLatin1Char('\\')))
        return name;
    // One pass over the characters, so an escape just written is not escaped again. "a/b" becomes
    // "a%2Fb", and a name that really contains "%2F" becomes "%252F", which DecodeName turns back
    // into "%2F".
    QString out;
    out.reserve(name.size() + 8);
    for (const QChar c : name) {
        if (c == QLatin1Char('%'))
            out += QLatin1String("%25");
        else if (c == QLatin1Char('/'))
            out += QLatin1String("%2F");
        else if (c == QLatin1Char('\\'))
            out += QLatin1String("%5C");
        else
            out += c;
    }
    return out;
}

QString DecodeName(const QString &key)
{
    if (!key.contains(QLatin1Char('%')))
        return key;
    QString out;
    out.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        // Near the end of the key this view is shorter than three characters and so matches none
        // of the codes.
        const QStringView code = QStringView(key).mid(i, 3);
        if (code == u"%25") {
            out += QLatin1Char('%');
            // Two here and one from the loop step past the three characters of the code.
            i += 2;
        } else if (code.compare(u"%2F", Qt::CaseInsensitive) == 0) {
            out += QLatin1Char('/');
            i += 2;
        } else if (code.compare(u"%5C", Qt::CaseInsensitive) == 0) {
            out += QLatin1Char('\\');
            i += 2;
        } else {
            // A percent sign that starts no known code is kept as it is, so a key put in by hand
            // still gets a name.
            out += key.at(i);
        }
    }
    return out;
}

// The form under which FNames files a name, which makes lookups ignore case.
QString Folded(const QString &name) { return name.toCaseFolded(); }

} // namespace

TRegistry::TRegistry() = default;

// Closing also syncs pending writes, but the result is lost here; a caller that needs it must call
// CloseKey itself.
TRegistry::~TRegistry() { CloseKey(); }

bool TRegistry::MapKeyPath(const QString &keyPath, QString &organization, QString &application,
                           QString &group)
{
    // Splits a registry-style path into the parts QSettings wants. "Software\Org\App\Part\Sub"
    // gives the organization Org, the application App and the group Part/Sub; with nothing after
    // App the group is empty.
    QString path = keyPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.front().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    // An organization and an application are both required; the outputs are left untouched on
    // failure.
    if (parts.size() < 2)
        return false;
    organization = parts.takeFirst();
    application = parts.takeFirst();
    group = parts.join(QLatin1Char('/'));
    return true;
}

bool TRegistry::OpenKey(const QString &keyPath, bool canCreate) { return Open(keyPath, true, canCreate); }

bool TRegistry::OpenKeyReadOnly(const QString &keyPath) { return Open(keyPath, false, false); }

bool TRegistry::Open(const QString &keyPath, bool write, bool canCreate)
{
    // The key open before is closed first, so after a failed open no key is open at all.
    CloseKey();
    QString organization, application, group;
    if (!MapKeyPath(keyPath, organization, application, group))
        return false;

    // Held in a local until every check has passed, so FSettings is never set to a store that was
    // refused.
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                organization, application);
    const QFileInfo file(settings->fileName());
    const bool exists = file.exists();
    // Creating needs both flags; a read of a store that does not exist yet fails here.
    if (!exists && !(write && canCreate))
        return false;
    if (exists && (!file.isFile() || !file.isReadable()))
        return false;
    if (settings->status() != QSettings::NoError)
        return false;
    if (write && !settings->isWritable())
        return false;
    if (!group.isEmpty()) {
        // An absent group is an absent key unless it may be created.
        const bool groupExists = [&] {
            settings->beginGroup(group);
            // QSettings keeps no record of an empty group, so a group counts as existing when it
            // holds a key or a subgroup.
            const bool found = !settings->childKeys().isEmpty() || !settings->childGroups().isEmpty();
            settings->endGroup();
            return found;
        }();
        if (!groupExists && !(write && canCreate))
            return false;
        // Stays in force for the life of the object, which makes all later names relative to the
        // group.
        settings->beginGroup(group);
    }

    FSettings = std::move(settings);
    FWritable = write;
    FWriteFailed = false;
    // Has to follow the move above, as it reads the names through FSettings.
    IndexNames();
    return true;
}

namespace {

// The store holds paths and hashed bank ids: its file is its owner's alone,
// from the start (the file written next to it is created so) and also when
// an older run left it readable by others.
void SyncPrivately(QSettings &settings)
{
    const QByteArray path = QFile::encodeName(settings.fileName());
    struct stat st;
    if (::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0077) != 0)
        ::chmod(path.constData(), st.st_mode & 0700);
    const mode_t old = ::umask(0077);
    settings.sync();
    ::umask(old);
}

} // namespace

bool TRegistry::Sync()
{
    if (!FSettings)
        return false;
    if (!FWritable)
        return true;
    SyncPrivately(*FSettings);
    if (FSettings->status() != QSettings::NoError)
        FWriteFailed = true;
    return !FWriteFailed;
}

bool TRegistry::CloseKey()
{
    if (!FSettings)
        return true;
    // Must run before the lines below, since Sync depends on both FSettings and FWritable.
    const bool ok = Sync();
    FSettings.reset();
    FNames.clear();
    FWritable = false;
    return ok;
}

QString TRegistry::FileName() const { return FSettings ? FSettings->fileName() : QString(); }

void TRegistry::IndexNames()
{
    FNames.clear();
    const QStringList keys = FSettings->childKeys();
    for (const QString &key : keys) {
        const QString name = DecodeName(key);
        // A store may hold "MRU0" and "mru0" side by side; both are listed under one folded name.
        FNames[Folded(name)].append(name);
    }
}

QString TRegistry::StoredName(const QString &name) const
{
    const auto it = FNames.constFind(Folded(name));
    if (it == FNames.constEnd() || it->isEmpty())
        return QString();
    // The exact spelling wins, and otherwise the first one indexed. An empty result means that no
    // such value is stored.
    return it->contains(name) ? name : it->front();
}

QStringList TRegistry::ValueNames() const
{
    QStringList names;
    if (FSettings) {
        const QStringList keys = FSettings->childKeys();
        for (const QString &key : keys)
            names.append(DecodeName(key));
    }
    return names;
}

bool TRegistry::ValueExists(const QString &name) const
{
    return FSettings && !StoredName(name).isEmpty();
}

QString TRegistry::ReadString(const QString &name) const
{
    if (!FSettings)
        return QString();
    const QString stored = StoredName(name);
    if (stored.isEmpty())
        return QString();
    const QVariant v = FSettings->value(EncodeName(stored));
    // An unquoted text with commas, edited into the file by hand, reads back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1String(", "));
    return v.toString();
}

int TRegistry::ReadInteger(const QString &name, bool *ok) const
{
    bool converted = false;
    int result = 0;
    if (FSettings) {
        const QString stored = StoredName(name);
        if (!stored.isEmpty()) {
            const QVariant v = FSettings->value(EncodeName(stored));
            // A store in text form gives numbers back as strings, and blanks around them are
            // allowed: " 12 " reads as 12. Other types are converted by QVariant.
            if (v.typeId() == QMetaType::QString)
                result = v.toString().trimmed().toInt(&converted);
            else
                result = v.toInt(&converted);
        }
    }
    if (ok)
        *ok = converted;
    // A failure also gives 0, so a caller that must tell it from a stored 0 has to pass ok.
    return converted ? result : 0;
}

int TRegistry::ReadInteger(const QString &name, int def) const
{
    bool ok = false;
    // Passing a pointer selects the other overload. A literal 0 as the second argument selects
    // this one, because int is its exact type.
    const int v = ReadInteger(name, &ok);
    return ok ? v : def;
}

void TRegistry::WriteValue(const QString &name, const QVariant &value)
{
    if (!IsWritable() || name.isEmpty())
        return;
    // Other spellings of the name are removed before the write, so that one value is left per
    // folded name. Writing "MRU0" over a stored "mru0" removes the old key. The reference points
    // into FNames, so the last line updates the index.
    QStringList &variants = FNames[Folded(name)];
    for (const QString &other : std::as_const(variants)) {
        if (other != name)
            FSettings->remove(EncodeName(other));
    }
    FSettings->setValue(EncodeName(name), value);
    variants = QStringList{name};
}

void TRegistry::WriteString(const QString &name, const QString &value) { WriteValue(name, value); }

void TRegistry::WriteInteger(const QString &name, int value) { WriteValue(name, QVariant(value)); }

bool TRegistry::DeleteValue(const QString &name)
{
    if (!IsWritable())
        return false;
    const auto it = FNames.find(Folded(name));
    if (it == FNames.end() || it->isEmpty())
        return false;
    // Every spelling goes, because one left behind would still be found by the next lookup.
    for (const QString &stored : std::as_const(*it))
        FSettings->remove(EncodeName(stored));
    // Erased after the loop, which walks the list that this iterator points to.
    FNames.erase(it);
    return true;
}
