// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/MRU.h"
#include "shell/Registry.h"
#include "support/Files.h"

#include <algorithm>
#include <climits>
#include <exception>

namespace {

// Keeps a list of file paths in memory, newest first, and mirrors it in the per-user store. Edits
// work on FEntries and end in Changed, which saves when AutoSave is on, then tells the menu, then
// calls OnChange. Load rebuilds the list by passing the stored names through Update with saving
// switched off. Since an empty list still holds the placeholder, code that wants real files must
// go by its tag or by Count.
const QString kCountName = QStringLiteral("MRUCount");
const QString kMaxName = QStringLiteral("MRUMax");

QString ItemName(int index) { return QStringLiteral("MRU") + QString::number(index); }

inline char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// One more than the highest index of a stored "MRU" entry, so that a count
// edited into the store by hand cannot make the walks over the indices long.
int StoredIndexLimit(const TRegistry &reg)
{
    int limit = 0;
    const QStringList names = reg.ValueNames();
    for (const QString &name : names) {
        if (name.size() <= 3 || name.left(3).compare(QLatin1String("MRU"), Qt::CaseInsensitive) != 0)
            continue;
        const QString digits = name.mid(3);
        bool ok = false;
        const int index = digits.toInt(&ok);
        // Converting back rejects spellings that ItemName would not produce: "MRU07" reads as 7,
        // but "7" differs from "07". INT_MAX is left out so that index + 1 cannot overflow.
        if (ok && index >= 0 && index < INT_MAX && QString::number(index) == digits)
            limit = std::max(limit, index + 1);
    }
    return limit;
}

// Guards a flag for the length of a scope.
class FlagGuard {
public:
    // Remembers the old value instead of assuming false, so nested guards on one flag unwind
    // correctly.
    explicit FlagGuard(bool &flag) : FFlag(flag), FOld(flag) { FFlag = true; }
    ~FlagGuard() { FFlag = FOld; }

private:
    bool &FFlag;
    bool FOld;
};

} // namespace

const QString &TMRU::PlaceholderCaption()
{
    static const QString caption = QStringLiteral("(no items)");
    return caption;
}

bool TMRU::SameFileName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (AsciiLower(a.at(i).unicode()) != AsciiLower(b.at(i).unicode()))
            return false;
    }
    return true;
}

TMRU::TMRU(const QString &registryKey)
{
    // Without a key yet this only builds the placeholder.
    Clear();
    SetRegistryKey(registryKey);
}

TMRU::~TMRU()
{
    // The callbacks are dropped first so that the release call below cannot lead back into them
    // while the object is going away. OnMenuReleased is moved out before it is called.
    OnChange = nullptr;
    OnClick = nullptr;
    OnMenuChanged = nullptr;
    if (const auto released = std::move(OnMenuReleased))
        released();
}

void TMRU::SetRegistryKey(const QString &key)
{
    FRegKey = key;
    Load();
}

int TMRU::Count() const
{
    if (FEntries.size() == 1 && FEntries.front().tag == kPlaceholderTag)
        return 0;
    return int(FEntries.size());
}

QString TMRU::Items(int index) const
{
    if (index < 0 || index >= FEntries.size())
        return QString();
    return FEntries.at(index).caption;
}

void TMRU::NotifyMenu()
{
    if (!FLoading && OnMenuChanged)
        OnMenuChanged();
}

void TMRU::Changed()
{
    if (AutoSave)
        Save();
    NotifyMenu();
    if (OnChange)
        OnChange(*this);
}

void TMRU::AddPlaceholder()
{
    FEntries.append(TMRUEntry{PlaceholderCaption(), kPlaceholderTag, false});
}

void TMRU::RemoveAt(int index) { FEntries.removeAt(index); }

void TMRU::Clear()
{
    FEntries.clear();
    AddPlaceholder();
    Changed();
}

void TMRU::Update(const QString &fileName)
{
    // With no capacity nothing is recorded, and the placeholder stays.
    if (FMaxItems == 0)
        return;

    // Walk from the oldest entry to the newest; placeholders passed on the
    // way are dropped.
    int match = -1;
    // Going backwards, a removal does not shift the entries still to be visited. The caption is
    // compared before the tag, so a stored "(no items)" matches the placeholder and changes
    // nothing.
    for (int i = int(FEntries.size()) - 1; i >= 0; --i) {
        if (SameFileName(FEntries.at(i).caption, fileName)) {
            match = i;
            break;
        }
        if (FEntries.at(i).tag == kPlaceholderTag)
            RemoveAt(i);
    }
    // Already at the top: the entry keeps its spelling, and there is no save and no notification.
    if (match == 0)
        return;

    // Either way one place is freed before the prepend. With capacity 3 and the list A, B, C,
    // updating B gives B, A, C, while updating D drops C and gives D, A, B.
    if (match > 0)
        RemoveAt(match);
    else if (FEntries.size() >= FMaxItems)
        RemoveAt(int(FEntries.size()) - 1);
    FEntries.prepend(TMRUEntry{fileName, 0, true});
    Changed();
}

void TMRU::Delete(int index)
{
    if (index < 0 || index >= FEntries.size())
        return;
    RemoveAt(index);
    // Clear puts the placeholder back and calls Changed itself, so each path notifies once.
    if (FEntries.isEmpty())
        Clear();
    else
        Changed();
}

void TMRU::Delete(const QString &fileName)
{
    for (int i = int(FEntries.size()) - 1; i >= 0; --i) {
        // The size is tested again because Delete runs the callbacks, and a handler may have
        // shortened the list.
        if (i < FEntries.size() && SameFileName(FEntries.at(i).caption, fileName))
            Delete(i);
    }
}

void TMRU::SetMaxItems(int n)
{
    if (n < 0 || n == FMaxItems)
        return;
    FMaxItems = n;
    if (n == 0) {
        Clear();
        return;
    }
    // Cutting the tail drops the oldest entries. A larger capacity removes nothing and so raises
    // no notification.
    if (FEntries.size() > n) {
        FEntries.resize(n);
        Changed();
    }
}

void TMRU::RemoveDeletedFiles()
{
    const bool oldAutoSave = AutoSave;
    // Keeps each Delete from saving; the single Changed at the end does it once for all removals.
    AutoSave = false;
    bool changed = false;
    for (int i = Count() - 1; i >= 0; --i) {
        try {
            // Count is asked again since Delete runs callbacks that may change the list. It also
            // keeps the placeholder from being tested as a file.
            if (i < Count() && !FileExists(FEntries.at(i).caption)) {
                Delete(i);
                changed = true;
            }
        } catch (const std::exception &) {
            // One entry that cannot be checked or removed does not stop the others.
        }
    }
    AutoSave = oldAutoSave;
    if (changed)
        Changed();
}

void TMRU::Load()
{
    if (FRegKey.isEmpty())
        return;

    // The handler is set aside and saving is off while the list is rebuilt. With saving on, the
    // Clear below would write an empty list over the stored one before it had been read.
    const auto onChange = std::move(OnChange);
    OnChange = nullptr;
    const bool oldAutoSave = AutoSave;
    AutoSave = false;
    {
        FlagGuard loading(FLoading);
        Clear();
        TRegistry reg;
        if (reg.OpenKeyReadOnly(FRegKey)) {
            int n = 0;
            if (reg.ValueExists(kCountName)) {
                n = std::max(0, reg.ReadInteger(kCountName, 0));
                // A missing, unreadable or negative capacity keeps the current one.
                const int max = reg.ReadInteger(kMaxName, -1);
                // Taken over before the entries are added, so that Update already applies the
                // stored capacity.
                if (max >= 0)
                    FMaxItems = max;
            }
            // Oldest first, so that "MRU0" ends at the top and a list longer
            // than the capacity loses its oldest entries.
            for (int i = std::min(n, StoredIndexLimit(reg)) - 1; i >= 0; --i) {
                if (reg.ValueExists(ItemName(i)))
                    Update(reg.ReadString(ItemName(i)));
            }
            reg.CloseKey();
        }
    }
    OnChange = onChange;
    // Runs after the handler is back but before AutoSave is, so a load reports one change and does
    // not write the list back.
    Changed();
    AutoSave = oldAutoSave;
}

void TMRU::Save()
{
    if (FRegKey.isEmpty())
        return;
    TRegistry reg;
    if (!reg.OpenKey(FRegKey, true))
        return;
    // Read before the count is overwritten, as it tells how many old entries may have to be
    // removed.
    const int oldCount = reg.ValueExists(kCountName) ? reg.ReadInteger(kCountName, 0) : 0;
    const int count = int(FEntries.size());
    reg.WriteInteger(kCountName, count);
    reg.WriteInteger(kMaxName, FMaxItems);
    for (int i = 0; i < count; ++i)
        reg.WriteString(ItemName(i), FEntries.at(i).caption);
    // Entries beyond the new list are removed: if 7 were stored and 5 remain, MRU5 and MRU6 go.
    // The limit bounds the loop when the stored count is far too high.
    const int stale = std::min(oldCount, StoredIndexLimit(reg));
    for (int i = count; i < stale; ++i)
        reg.DeleteValue(ItemName(i));
    reg.CloseKey();
}

void TMRU::Erase()
{
    if (FRegKey.isEmpty())
        return;
    // Switched off for good, or the next change would write the erased list back.
    AutoSave = false;
    TRegistry reg;
    if (!reg.OpenKey(FRegKey, false))
        return;
    if (reg.ValueExists(kCountName)) {
        const int n = std::min(reg.ReadInteger(kCountName, 0), StoredIndexLimit(reg));
        reg.DeleteValue(kCountName);
        reg.DeleteValue(kMaxName);
        for (int i = 0; i < n; ++i)
            reg.DeleteValue(ItemName(i));
    }
    reg.CloseKey();
}

void TMRU::MenuItemClick(int index)
{
    if (index < 0 || index >= FEntries.size() || FEntries.at(index).tag == kPlaceholderTag)
        return;
    // A copy, because Update reorders FEntries and the index would then point at another entry.
    const QString fileName = FEntries.at(index).caption;
    Update(fileName);
    if (OnClick)
        OnClick(fileName);
}
