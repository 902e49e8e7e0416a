// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The typed settings of the program over the settings list.
#include "shell/SettingsList.h"
#include "support/Dates.h"
#include <functional>

enum TFindDir { fdUp = 0, fdDown = 1 };

class TSettings {
public:
    TSettings();

    TSettingsList &List() { return FList; }
    const TSettingsList &List() const { return FList; }

    // Fills the list with the built-in defaults, in their fixed order.
    void AssignDefaults();

    bool AutoSort() const;
    void SetAutoSort(bool v);
    int BackupCount() const;
    void SetBackupCount(int v);
    TDateTime BackupDate() const;
    void SetBackupDate(TDateTime v);
    QString BackupDir() const;
    void SetBackupDir(const QString &v);
    bool CategoryRefunds() const;
    void SetCategoryRefunds(bool v);
    bool ClearFields() const;
    void SetClearFields(bool v);
    QString DefaultCategory() const;
    void SetDefaultCategory(const QString &v);
    TFindDir FindDir() const;
    void SetFindDir(TFindDir v);
    bool FindWrap() const;
    void SetFindWrap(bool v);
    QString InitialEntry() const;
    void SetInitialEntry(const QString &v);
    QString LastFile() const;
    void SetLastFile(const QString &v);
    // No register file: the empty name, or "-", the first-run marker of LastFile.
    static bool IsNoFile(const QString &file) { return file.isEmpty() || file == QLatin1String("-"); }
    bool RequireCategory() const;
    void SetRequireCategory(bool v);
    TDateTime TextDate1() const;
    void SetTextDate1(TDateTime v);
    TDateTime TextDate2() const;
    void SetTextDate2(TDateTime v);
    bool TextStack() const;
    void SetTextStack(bool v);
    // The text report's line width: 0 or less fits the data; any other stored
    // value reads within kMinTextWidth to kMaxTextWidth, the range the
    // report's dialog offers (a huge width would not fit in memory).
    int TextWidth() const;
    void SetTextWidth(int v);
    static constexpr int kMinTextWidth = 60;
    static constexpr int kMaxTextWidth = 9999;
    // The stored text of a date-range key ("-" or "yyyy-mm-dd").
    QString TextDate1Text() const { return Get(kTextDate1); }
    void SetTextDate1Text(const QString &v) { Set(kTextDate1, v); }
    QString TextDate2Text() const { return Get(kTextDate2); }
    void SetTextDate2Text(const QString &v) { Set(kTextDate2, v); }

    // Column widths: "ColWidth" + index, 60 when missing or not an integer.
    int GetColWidth(int index) const;
    void SetColWidth(int index, int width);
    // Writes the factory widths 70, 60, 45, 300, 18, 60, 60, 60.
    void StoreDefaultColWidths();
    bool SaveColWidths() const;

    // Called with the new value whenever AutoSort is written (the menu's check mark follows it).
    std::function<void(bool)> OnAutoSortChanged;

    static constexpr int kDefaultColWidths[8] = {70, 60, 45, 300, 18, 60, 60, 60};

    // The names of the settings in the list, for code that edits the list
    // itself (the preferences dialog); everything else uses the properties.
    static constexpr QLatin1String kAutoBackupDate{"AutoBackupDate"};
    static constexpr QLatin1String kAutoBackupDir{"AutoBackupDir"};
    static constexpr QLatin1String kAutoSort{"AutoSort"};
    static constexpr QLatin1String kBackupCount{"BackupCount"};
    static constexpr QLatin1String kCategoryRefunds{"CategoryRefunds"};
    static constexpr QLatin1String kClearFields{"ClearFields"};
    static constexpr QLatin1String kColWidth{"ColWidth"};  // followed by the column's index
    static constexpr QLatin1String kDefaultCategory{"DefaultCategory"};
    static constexpr QLatin1String kFindDirection{"FindDirection"};
    static constexpr QLatin1String kFindWrap{"FindWrap"};
    static constexpr QLatin1String kInitialEntry{"InitialEntry"};
    static constexpr QLatin1String kLastFile{"LastFile"};
    static constexpr QLatin1String kRequireCategory{"RequireCategory"};
    static constexpr QLatin1String kSaveColWidths{"SaveColWidths"};
    static constexpr QLatin1String kTextDate1{"TextDate1"};
    static constexpr QLatin1String kTextDate2{"TextDate2"};
    static constexpr QLatin1String kTextStack{"TextStack"};
    static constexpr QLatin1String kTextWidth{"TextWidth"};

private:
    QString Get(QLatin1String name) const { return FList.Value(name); }
    void Set(QLatin1String name, const QString &v) { FList.SetValue(name, v); }
    int GetInt(QLatin1String name, int fallback) const;

    TSettingsList FList;
};
