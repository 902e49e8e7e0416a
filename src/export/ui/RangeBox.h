// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRangeBox, the "Range" group of the export and print dialogs: all
// entries, the entries from one date to another, or the entries the grid
// shows while a filter is active.
#include <QGroupBox>
#include <QString>
#include <functional>
#include <vector>

class QRadioButton;
class TDatePicker;
class TRegisterTable;

// The register rows the grid shows, in order; an empty function: no filter.
using TShownRows = std::function<std::vector<int>()>;

class TRangeBox : public QGroupBox {
    Q_OBJECT
public:
    // shown gives the rows of the active filter; without it the choice of
    // the shown entries is disabled. The dates start at the first and the
    // last entry of the register.
    TRangeBox(const TRegisterTable &table, TShownRows shown, QWidget *parent);

    QRadioButton *rbAll = nullptr, *rbDates = nullptr, *rbShown = nullptr;
    TDatePicker *dtpFrom = nullptr, *dtpTo = nullptr;

    // The register rows of the chosen range.
    std::vector<int> Rows() const;
    // "yyyy-mm-dd" bounds of the date range, empty for the other choices.
    QString From() const;
    QString To() const;
    // How the range reads in a printed header: "All entries",
    // "2024-01-01 to 2024-03-31", "Shown entries".
    QString Description() const;

private:
    const TRegisterTable &FTable;
    TShownRows FShown;
};
