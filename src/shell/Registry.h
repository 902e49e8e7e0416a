// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-user key-value store in which the program keeps its settings, its
// window placement and its recent-files list.
//
// A key path such as "Software\Corvane\Ledgerbox" names the store of the
// organisation "Corvane" and the application "Ledgerbox": on Linux the file
// ~/.config/Corvane/Ledgerbox.conf (following XDG_CONFIG_HOME). Path parts
// after the application name select a group inside that store.
//
// Value names are compared without regard to case, as in a registry: a value
// written as "autosort" is found by "AutoSort", and writing "AutoSort"
// replaces it. Names are written in the case given.
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

class TRegistry {
public:
    TRegistry();
    ~TRegistry();  // closes the key (pending writes are flushed)
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    // Opens the key for reading and writing. With canCreate the store is
    // created when it does not exist yet; without it an absent store fails.
    // False when the store cannot be written.
    bool OpenKey(const QString &keyPath, bool canCreate);
    // Opens an existing key for reading only. False when it does not exist
    // or cannot be read.
    bool OpenKeyReadOnly(const QString &keyPath);
    // Writes pending changes and releases the key. False when writing failed.
    bool CloseKey();
    // Writes pending changes now; false when the store could not be written.
    bool Sync();

    bool IsOpen() const { return FSettings != nullptr; }
    bool IsWritable() const { return FSettings != nullptr && FWritable; }
    // The file that holds the store (empty when no key is open).
    QString FileName() const;

    bool ValueExists(const QString &name) const;
    // The names of the values under the key, as stored.
    QStringList ValueNames() const;
    // Text of a value; empty when it does not exist.
    QString ReadString(const QString &name) const;
    // Integer value; def when it does not exist or holds no integer.
    int ReadInteger(const QString &name, int def = 0) const;
    // Sets ok to whether the value exists and holds an integer.
    int ReadInteger(const QString &name, bool *ok) const;
    // The writers and DeleteValue do nothing on a key opened read-only.
    void WriteString(const QString &name, const QString &value);
    void WriteInteger(const QString &name, int value);
    // Removes the value (in whatever case it was stored); false when there was none.
    bool DeleteValue(const QString &name);

    // Splits a key path into organisation, application and group; false when
    // it names no application ("Software\" in front is optional).
    static bool MapKeyPath(const QString &keyPath, QString &organization, QString &application,
                           QString &group);

private:
    bool Open(const QString &keyPath, bool write, bool canCreate);
    // The stored name matching name without regard to case (an exact match
    // first), or empty when there is none.
    QString StoredName(const QString &name) const;
    void WriteValue(const QString &name, const QVariant &value);
    void IndexNames();

    std::unique_ptr<QSettings> FSettings;
    bool FWritable = false;
    bool FWriteFailed = false;
    // Folded name -> stored names of that folding (usually one).
    QHash<QString, QStringList> FNames;
};
