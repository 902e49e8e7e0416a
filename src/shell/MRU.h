// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recent-files list: the entries of the "Recent &Files" submenu, most
// recent first, kept in the per-user store ("MRUCount", "MRUMax", "MRU0"...).
//
// The list lives here as plain entries; the window layer (shell/ui/MRUMenu.h)
// shows them as menu actions and reports a chosen entry with MenuItemClick.
// An empty list holds exactly one entry, the disabled placeholder
// "(no items)" with the tag 999.
#include <QList>
#include <QString>
#include <functional>

struct TMRUEntry {
    QString caption;  // the full path of the file, or "(no items)"
    int tag = 0;      // TMRU::kPlaceholderTag for the placeholder
    bool enabled = true;

    bool operator==(const TMRUEntry &o) const
    {
        return caption == o.caption && tag == o.tag && enabled == o.enabled;
    }
};

class TMRU {
public:
    static constexpr int kPlaceholderTag = 999;
    static constexpr int kDefaultMaxItems = 10;
    static const QString &PlaceholderCaption();  // "(no items)"

    // Capacity 10, AutoSave off; builds the placeholder, then loads the list
    // stored under registryKey (an empty key: the list is not persisted).
    explicit TMRU(const QString &registryKey = QString());
    ~TMRU();
    TMRU(const TMRU &) = delete;
    TMRU &operator=(const TMRU &) = delete;

    const QString &RegistryKey() const { return FRegKey; }
    // Stores the key, then loads the list stored under it.
    void SetRegistryKey(const QString &key);
    int MaxItems() const { return FMaxItems; }
    void SetMaxItems(int n);
    bool AutoSave = false;

    // Called after every change, with the list.
    std::function<void(TMRU &sender)> OnChange;
    // Called when the user chooses an entry, with its file path (the entry
    // has already moved to the top).
    std::function<void(const QString &fileName)> OnClick;
    // For the window layer: the entries changed (rebuild the menu), and the
    // list is being destroyed (remove the menu's entries).
    std::function<void()> OnMenuChanged;
    std::function<void()> OnMenuReleased;

    // Number of files; 0 when only the placeholder is there.
    int Count() const;
    // The file path at index (0 = most recent); empty outside the list.
    QString Items(int index) const;
    // Every entry, the placeholder included.
    const QList<TMRUEntry> &Entries() const { return FEntries; }

    void Clear();
    void Update(const QString &fileName);
    void Delete(int index);
    void Delete(const QString &fileName);
    void RemoveDeletedFiles();
    void Load();
    void Save();
    void Erase();

    // The user chose the entry at index: the placeholder is ignored; a file
    // moves to the top and OnClick reports it.
    void MenuItemClick(int index);

    // True when a and b are equal with ASCII letters compared without regard to case.
    static bool SameFileName(const QString &a, const QString &b);

private:
    void Changed();
    void RemoveAt(int index);
    void AddPlaceholder();
    void NotifyMenu();

    QList<TMRUEntry> FEntries;
    int FMaxItems = kDefaultMaxItems;
    QString FRegKey;
    bool FLoading = false;  // the menu is told once, when a load is complete
};
