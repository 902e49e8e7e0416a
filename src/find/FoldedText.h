// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text found without regard to the case of the letters a to z, on the
// register table's own cells (one byte or UTF-16 a character, as kept):
// the search of Find and of the register filter.
#include "register/RegisterTable.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QStringView>

// Where the needle (already upper case, see FindUpper) stands in text,
// folding a to z as it goes, from from on; -1 when nowhere. The first
// character is looked for eight (UTF-16) or sixteen (one-byte text) at a
// time; the one-byte needle holds one-byte characters only.
qsizetype FindFolded(QStringView text, QStringView needle, qsizetype from);
qsizetype FindFolded(QLatin1StringView text, QByteArrayView needle, qsizetype from);

// The folded needle for one-byte text: its bytes, or empty when a character
// of it is beyond them (such text cannot hold it).
QByteArray NarrowNeedle(QStringView needle);

// Whether one of the first cells cells of the row holds the folded needle
// (narrow is NarrowNeedle(needle)). The cells are searched as one text; a
// match across two cells does not count. For a needle with no comma and no
// quote, all eight cells hold it exactly when the row's comma text does
// (comma text adds only commas and quotes to the cells).
bool CellsHold(const TRegisterTable &table, int row, QStringView needle, QByteArrayView narrow,
               int cells = kRegisterCols);
