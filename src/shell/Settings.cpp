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

int TSettings::GetInt(QLatin1String name, int fallback) const
{
    bool ok = false;
    const int v = Get(name).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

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
    SetLastFile(QStringLiteral("-"));
    SetRequireCategory(false);
    SetTextDate1(0);
    SetTextDate2(0);
    SetTextStack(true);
    SetTextWidth(0);
    StoreDefaultColWidths();
    Set(kSaveColWidths, QStringLiteral("1"));
}

bool TSettings::AutoSort() const { return SettingToBool(Get(kAutoSort), false); }
void TSettings::SetAutoSort(bool v)
{
    Set(kAutoSort, BoolToSetting(v));
    if (OnAutoSortChanged)
        OnAutoSortChanged(v);
}

int TSettings::BackupCount() const { return GetInt(kBackupCount, 10); }
void TSettings::SetBackupCount(int v) { Set(kBackupCount, QString::number(v)); }

TDateTime TSettings::BackupDate() const { return StoDDef(Get(kAutoBackupDate), 0); }
void TSettings::SetBackupDate(TDateTime v) { Set(kAutoBackupDate, DtoS(5, v)); }

QString TSettings::BackupDir() const { return Get(kAutoBackupDir); }
void TSettings::SetBackupDir(const QString &v) { Set(kAutoBackupDir, v); }

bool TSettings::CategoryRefunds() const { return SettingToBool(Get(kCategoryRefunds), true); }
void TSettings::SetCategoryRefunds(bool v) { Set(kCategoryRefunds, BoolToSetting(v)); }

bool TSettings::ClearFields() const { return SettingToBool(Get(kClearFields), false); }
void TSettings::SetClearFields(bool v) { Set(kClearFields, BoolToSetting(v)); }

QString TSettings::DefaultCategory() const
{
    const QString v = Get(kDefaultCategory);
    return v == QLatin1String("-") ? QString() : v;
}
void TSettings::SetDefaultCategory(const QString &v)
{
    Set(kDefaultCategory, IsBlank(v) ? QStringLiteral("-") : v);
}

TFindDir TSettings::FindDir() const
{
    // Only 0 and 1 are ever written; anything else searches upward.
    return GetInt(kFindDirection, 0) == 1 ? fdDown : fdUp;
}
void TSettings::SetFindDir(TFindDir v) { Set(kFindDirection, QString::number(int(v))); }

bool TSettings::FindWrap() const { return SettingToBool(Get(kFindWrap), false); }
void TSettings::SetFindWrap(bool v) { Set(kFindWrap, BoolToSetting(v)); }

QString TSettings::InitialEntry() const { return Get(kInitialEntry); }
void TSettings::SetInitialEntry(const QString &v)
{
    if (!v.isEmpty())
        Set(kInitialEntry, v);
}

QString TSettings::LastFile() const { return Get(kLastFile); }
void TSettings::SetLastFile(const QString &v) { Set(kLastFile, v); }

bool TSettings::RequireCategory() const { return SettingToBool(Get(kRequireCategory), false); }
void TSettings::SetRequireCategory(bool v) { Set(kRequireCategory, BoolToSetting(v)); }

TDateTime TSettings::TextDate1() const { return StoDDef(StripNonDigits(Get(kTextDate1)), 0); }
void TSettings::SetTextDate1(TDateTime v)
{
    Set(kTextDate1, v <= 0 ? QStringLiteral("-") : DateText(v));
}

TDateTime TSettings::TextDate2() const { return StoDDef(StripNonDigits(Get(kTextDate2)), 0); }
void TSettings::SetTextDate2(TDateTime v)
{
    Set(kTextDate2, v <= 0 ? QStringLiteral("-") : DateText(v));
}

bool TSettings::TextStack() const { return SettingToBool(Get(kTextStack), false); }
void TSettings::SetTextStack(bool v) { Set(kTextStack, BoolToSetting(v)); }

int TSettings::TextWidth() const
{
    const int v = GetInt(kTextWidth, 120);
    return v <= 0 ? v : qBound(kMinTextWidth, v, kMaxTextWidth);
}
void TSettings::SetTextWidth(int v) { Set(kTextWidth, QString::number(v)); }

int TSettings::GetColWidth(int index) const
{
    bool ok = false;
    const int v = FList.Value(kColWidth + QString::number(index)).trimmed().toInt(&ok);
    return ok ? v : 60;
}

void TSettings::SetColWidth(int index, int width)
{
    FList.SetValue(kColWidth + QString::number(index), QString::number(width));
}

void TSettings::StoreDefaultColWidths()
{
    // The bound must match the length of kDefaultColWidths; change both together.
    for (int i = 0; i < 8; ++i)
        SetColWidth(i, kDefaultColWidths[i]);
}

bool TSettings::SaveColWidths() const { return SettingToBool(Get(kSaveColWidths), true); }
