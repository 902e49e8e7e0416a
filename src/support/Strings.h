// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text shaping. Lengths and positions count UTF-16 code units.
#include "support/CellText.h"
#include <QString>
#include <QStringList>

// The visible part of a text: what is drawn or measured of it anywhere (a
// cell, a tool tip, a list, a label), so that a text of any length costs a
// layout no more than a few thousand characters. A longer text is cut
// there (never inside a surrogate pair) and ends in "\u2026".
constexpr qsizetype kVisibleChars = 4096;
QString VisibleText(QStringView text, qsizetype max = kVisibleChars);
QString VisibleText(TCellText text, qsizetype max = kVisibleChars);
// The same in place.
void CutToVisible(QString &text, qsizetype max = kVisibleChars);

QString StripNonDigits(const QString &s);
QString FirstNonBlank(const QStringList &list);
// True when empty or every character is at most U+0020.
bool IsBlank(QStringView s);
bool IsBlank(TCellText s);
QString TailText(const QString &s, int n);
QString Abbreviate(const QString &s, int w, bool cutAtEnd);
QString PadLeft(const QString &s, int w, QChar fill = QLatin1Char(' '));
QString PadRight(const QString &s, int w, QChar fill = QLatin1Char(' '));
// The same appended to out.
void AppendPadLeft(QString &out, QStringView s, int w, QChar fill = QLatin1Char(' '));
void AppendPadRight(QString &out, QStringView s, int w, QChar fill = QLatin1Char(' '));
QString Spaces(int n);
// Removes leading and trailing characters at or below the space character.
QString TrimBlanks(const QString &s);
QStringView TrimBlanks(QStringView s);
TCellText TrimBlanks(TCellText s);
// The text with every line break (CR LF, a lone CR, a lone LF) turned into
// one space: a cell of the register must stay on its line of the file.
QString OneLineText(const QString &s);
