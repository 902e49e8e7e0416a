// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SettingsList.h"

// Splits and searches "name=value" lines. The first "=" separates, so a value may contain more of
// them: "a=b=c" has the name "a" and the value "b=c". Value and SetValue both rely on IndexOfName,
// which finds the first match.
QString TSettingsList::NameOf(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq);
}

QString TSettingsList::ValueOf(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

int TSettingsList::IndexOfName(const QString &name) const
{
    for (int i = 0; i < FLines.size(); ++i) {
        const QString &l = FLines.at(i);
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        // A line without "=" has eq -1, which equals no name length, so it is never found.
        if (eq == name.size() && QStringView(l).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TSettingsList::Value(const QString &name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? QString() : ValueOf(FLines.at(i));
}

void TSettingsList::SetValue(const QString &name, const QString &value)
{
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            FLines.removeAt(i);
        return;
    }
    const QString line = name + QLatin1Char('=') + value;
    // Replacing in place keeps the line's position; the name takes the case given now.
    if (i >= 0)
        FLines[i] = line;
    else
        FLines.append(line);
}
