// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings list: ordered name=value lines, names compared without regard
// to case; writing empty text removes a line.
#include <QString>
#include <QStringList>

class TSettingsList {
public:
    // Value of the first line with that name, or empty text.
    QString Value(const QString &name) const;
    // Replaces (or appends) name=value; empty text removes the line.
    void SetValue(const QString &name, const QString &value);
    bool Contains(const QString &name) const { return IndexOfName(name) >= 0; }
    int IndexOfName(const QString &name) const;

    int Count() const { return int(FLines.size()); }
    const QString &Line(int i) const { return FLines.at(i); }
    void SetLine(int i, const QString &line) { FLines[i] = line; }
    // The name of a line (text before its first "="), or empty when it has no "=".
    static QString NameOf(const QString &line);
    static QString ValueOf(const QString &line);
    static bool HasName(const QString &line) { return line.indexOf(QLatin1Char('=')) > 0; }
    const QStringList &Lines() const { return FLines; }
    void Clear() { FLines.clear(); }

private:
    QStringList FLines;
};
