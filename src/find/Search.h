// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding an entry in the register: the options of a search and the walk
// over the register table that selects the first matching entry.
#include "register/RegisterTable.h"
#include "shell/Settings.h"
#include "support/Dates.h"

#include <QString>
#include <functional>
#include <vector>

class QObject;

// Which reconciled marks a search accepts.
enum TFindReconOpt { frAny = 0, frRec = 1, frUnrec = 2 };
// How an entry's date must compare with the search date.
enum TFindDateOpt { fdAny = 0, fdLess = 1, fdGreater = 2 };

struct TFindOptions {
    QString text;                  // the search text (never blank for a real search)
    TDateTime date = 0;            // compared as "yyyy-mm-dd" text
    TFindDateOpt dateOpt = fdAny;
    TFindReconOpt reconOpt = frAny;
    TFindDir dir = fdUp;
    bool wrap = true;
    // The rows searched, in rising order (the rows a filter shows), or null
    // for every entry row.
    const std::vector<int> *rows = nullptr;
};

// The find options the main window keeps for the whole run. The direction
// and the wrap switch are settings (FindDir, FindWrap) and live there.
struct TFindState {
    TFindState();                  // FFindDate = today

    QString FFindText;
    TDateTime FFindDate = 0;
    TFindDateOpt FFindDateOpt = fdAny;
    TFindReconOpt FFindReconOpt = frAny;
    // Where the rows to search come from (none: every entry row).
    std::function<const std::vector<int> *()> FRows;

    // The options of the next search: these values with the direction and
    // wrap switch of the settings.
    TFindOptions Options(const TSettings &settings) const;
};

// Upper case of the letters a to z only; every other character stays.
QString FindUpper(const QString &text);
void FindUpperInPlace(QString &text);

// Searches from the current row of the table (of options.rows, from the
// first of them below or at the current row), one row at a time, up or down,
// wrapping when asked, and selects the first entry that passes the filters
// and whose comma text holds the search text (letters a to z in either case).
// On a match the row becomes current and the current column moves to the
// first cell that holds the text (it stays when none does on its own). With
// no match the table is unchanged and an information box tells so. An empty
// search text does nothing. Returns true when an entry was found.
bool FindEntry(TRegisterTable &table, const TFindOptions &options, QObject *owner);
