// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

// Turns booleans into settings text and back, and selects between integers.
QString BoolToSetting(bool value);
bool SettingToBool(const QString &text, bool def);
int IfThenInt(bool cond, int a, int b);
