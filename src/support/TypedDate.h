// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a date as a person types it into a date box: the parts in the
// order the box shows them, separated by any of "-", "/", ".", "," or a
// space ("2026-12-01", "2026-1-5", "Mar 2026"), or digits alone at the
// parts' full widths ("20261201"). Typing may begin at a later part (the
// one chosen with the arrow keys); parts not typed keep the box's date.
// A text that is no date gives no date and the reason, never another date.
#include <QDate>
#include <QLocale>
#include <QString>
#include <vector>

enum class TDatePart { Year, Month, Day };

struct TTypedDate {
    QDate date;       // invalid when the text is no date
    QString problem;  // why, in a sentence, when the date is invalid
};

// parts: the box's parts in the order shown; from: the part typing began
// in; current: the box's date; first, last: the dates the box allows.
// Month names are read in locale's spelling (long or short) and in English.
TTypedDate ReadTypedDate(const QString &text, const std::vector<TDatePart> &parts, int from, const QDate &current,
                         const QDate &first, const QDate &last, const QLocale &locale);
