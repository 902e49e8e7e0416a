// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Settings.h"
#include "register/Amounts.h"
#include "support/Bool.h"
#include "support/Clock.h"
#include "support/Strings.h"

// Turns the text lines of the settings list into typed values and back. Most getters convert the
// text found under a fixed name and have a fallback for a missing line, and the setters write text
// through FList. That fallback can differ from the built-in default: AssignDefaults stores true
// for AutoSort, while the getter passes false. As empty text removes a line, "-" is stored where a
// category or a text date is not set.
TSettings::TSettings() = default;

// A missing line reads as empty text, which toInt rejects just like "12x" or a number too large
// for int, so all of these give fallback. Surrounding spaces are allowed: " 12 " reads as 12.
int TSettings::GetInt(const char *name, int fallback) const
{
    bool ok = false;
    const int v = Get(name).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// On an empty list the order of these calls becomes the order of the lines, because SetValue
// appends new names. Lines with other names stay, as the list is not cleared first.
void TSettings::AssignDefaults()
{
    SetAutoSort(true);
    SetBackupCount(10);
    SetBackupDate(NextDayOfMonth(1, Today()));
    SetBackupDir(QStringLiteral("."));
    SetCategoryRefunds(true);
    SetClearFields(true);
    SetDefaultCategory(QStringLiteral("-"));
    SetFindDir(fdUp);
    SetFindWrap(true);
    SetInitialEntry(QStringLiteral("Beginning Balance"));
    // The "-" keeps a line for this key in the list. LoadWindowSettings only looks up names that
    // already have a line, so without one a stored value would not be loaded.
    SetLastFile(QStringLiteral("-"));
    SetRequireCategory(false);
    SetTextDate1(0);
    SetTextDate2(0);
    SetTextStack(true);
    SetTextWidth(0);
    StoreDefaultColWidths();
    Set("SaveColWidths", QStringLiteral("1"));
}

bool TSettings::AutoSort() const { return SettingToBool(Get("AutoSort"), false); }
void TSettings::SetAutoSort(bool v)
{
    Set("AutoSort", BoolToSetting(v));
    // The list is written first, so a handler that calls AutoSort reads the new value. It is
    // called even when the value did not change; calling an empty std::function would throw.
    if (OnAutoSortChanged)
        OnAutoSortChanged(v);
}

int TSettings::BackupCount() const { return GetInt("BackupCount", 10); }
void TSettings::SetBackupCount(int v) { Set("BackupCount", QString::number(v)); }

TDateTime TSettings::BackupDate() const { return StoDDef(Get("AutoBackupDate"), 0); }
void TSettings::SetBackupDate(TDateTime v) { Set("AutoBackupDate", DtoS(5, v)); }

QString TSettings::BackupDir() const { return Get("AutoBackupDir"); }
void TSettings::SetBackupDir(const QString &v) { Set("AutoBackupDir", v); }

bool TSettings::CategoryRefunds() const { return SettingToBool(Get("CategoryRefunds"), true); }
void TSettings::SetCategoryRefunds(bool v) { Set("CategoryRefunds", BoolToSetting(v)); }

bool TSettings::ClearFields() const { return SettingToBool(Get("ClearFields"), false); }
void TSettings::SetClearFields(bool v) { Set("ClearFields", BoolToSetting(v)); }

// Reverses SetDefaultCategory, which stores blank text as "-". A category that is really named "-"
// therefore reads as none.
QString TSettings::DefaultCategory() const
{
    const QString v = Get("DefaultCategory");
    return v == QLatin1String("-") ? QString() : v;
}
void TSettings::SetDefaultCategory(const QString &v)
{
    Set("DefaultCategory", IsBlank(v) ? QStringLiteral("-") : v);
}

TFindDir TSettings::FindDir() const
{
    // Only 0 and 1 are ever written; anything else searches upward.
    return GetInt("FindDirection", 0) == 1 ? fdDown : fdUp;
}
void TSettings::SetFindDir(TFindDir v) { Set("FindDirection", QString::number(int(v))); }

bool TSettings::FindWrap() const { return SettingToBool(Get("FindWrap"), false); }
void TSettings::SetFindWrap(bool v) { Set("FindWrap", BoolToSetting(v)); }

QString TSettings::InitialEntry() const { return Get("InitialEntry"); }
void TSettings::SetInitialEntry(const QString &v)
{
    // Empty text is ignored and the previous entry stays; passed on, it would remove the line.
    if (!v.isEmpty())
        Set("InitialEntry", v);
}

QString TSettings::LastFile() const { return Get("LastFile"); }
void TSettings::SetLastFile(const QString &v) { Set("LastFile", v); }

bool TSettings::RequireCategory() const { return SettingToBool(Get("RequireCategory"), false); }
void TSettings::SetRequireCategory(bool v) { Set("RequireCategory", BoolToSetting(v)); }

TDateTime TSettings::TextDate1() const { return StoDDef(StripNonDigits(Get("TextDate1")), 0); }
void TSettings::SetTextDate1(TDateTime v)
{
    // A date of 0 or less means no date.
    Set("TextDate1", v <= 0 ? QStringLiteral("-") : DateText(v));
}

TDateTime TSettings::TextDate2() const { return StoDDef(StripNonDigits(Get("TextDate2")), 0); }
void TSettings::SetTextDate2(TDateTime v)
{
    Set("TextDate2", v <= 0 ? QStringLiteral("-") : DateText(v));
}

bool TSettings::TextStack() const { return SettingToBool(Get("TextStack"), false); }
void TSettings::SetTextStack(bool v) { Set("TextStack", BoolToSetting(v)); }

int TSettings::TextWidth() const
{
    // The limits apply on reading only, since the setter stores any number: 30 reads as 60, 20000
    // as 9999, and 0 or -5 stays as it is. A missing width reads as 120.
    const int v = GetInt("TextWidth", 120);
    return v <= 0 ? v : qBound(kMinTextWidth, v, kMaxTextWidth);
}
void TSettings::SetTextWidth(int v) { Set("TextWidth", QString::number(v)); }

int TSettings::GetColWidth(int index) const
{
    bool ok = false;
    // Index 3 reads "ColWidth3". The index is not checked, and a stored width is returned as it
    // is, even 0 or less.
    const int v = FList.Value(QStringLiteral("ColWidth") + QString::number(index)).trimmed().toInt(&ok);
    return ok ? v : 60;
}

void TSettings::SetColWidth(int index, int width)
{
    FList.SetValue(QStringLiteral("ColWidth") + QString::number(index), QString::number(width));
}

void TSettings::StoreDefaultColWidths()
{
    // The bound must match the length of kDefaultColWidths; change both together.
    for (int i = 0; i < 8; ++i)
        SetColWidth(i, kDefaultColWidths[i]);
}

bool TSettings::SaveColWidths() const { return SettingToBool(Get("SaveColWidths"), true); }
