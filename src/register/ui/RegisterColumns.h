// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The widths of the register grid's columns. The stored widths (the
// "ColWidth" settings) are pixels at the register's original small font;
// on screen they are scaled to the grid's actual font, whatever sets it,
// and a column is widened where its header text, a date ("0000-00-00") or
// the widest amount of the register would not fit; the Cat column is
// widened for its widest text (up to kMaxCatChars characters) from the room
// Description does not need, Description narrowed by as much. The widening
// is never stored: the user's width is the stored one, or the one the user
// dragged.
#include "register/AmountWidths.h"

#include <QObject>
#include <array>
#include <functional>

class QModelIndex;
class QTableView;
class TRegisterDelegate;
class TSettings;

class TRegisterColumns : public QObject {
    Q_OBJECT
public:
    TRegisterColumns(QTableView *grid, TRegisterDelegate *delegate, TRegisterTable &table,
                     TSettings &settings, QObject *parent);
    ~TRegisterColumns() override;

    // Takes every column's stored width as the user's width and shows it,
    // widened where needed (a load, the preferences' reset).
    void Apply();
    // The user's width of a column, in stored units, for storing at close.
    int UserWidth(int col) const { return FUser[size_t(col)]; }

    // Stored units to screen pixels and back, at the grid's font.
    int ScreenWidth(int storedWidth) const;
    int StoredWidth(int screenWidth) const;
    double Scale() const { return FScale; }
    // The screen width below which the column's header (and for the Date
    // column a date) would not fit.
    int MinimumWidth(int col) const;
    // The screen width at which an amount text of length characters fits in
    // an amount column, up to the width of the longest amount there is.
    int AmountWidth(int col, int length) const;
    const TAmountWidths &Widths() const { return FWidths; }
    // Shows the cell at index; the Date column stays at the left whenever
    // the cell fits in view with it.
    static void ShowCell(QTableView *grid, const QModelIndex &index);

    // A stored width below this reads as the factory width.
    static constexpr int kMinStoredWidth = 8;
    // Amount columns are widened for at most this many characters.
    static constexpr int kMaxAmountChars = 24;
    // The Cat column is widened for at most this many characters.
    static constexpr int kMaxCatChars = 24;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Measure();
    void Show(int col, bool widenOnly);
    void ShowCatAndDesc();
    // The screen width at which a text of chars ordinary characters fits in column col.
    int TextWidth(int col, int chars) const;
    void SetWidth(int col, int width);
    void WidestGrew(int col, int widest, bool reset);

    QTableView *FGrid;
    TRegisterDelegate *FDelegate;
    TSettings &FSettings;
    TAmountWidths FWidths;
    TAmountWidths FTextWidths;  // Cat and Description
    std::array<int, kRegisterCols> FUser{};
    double FScale = 1.0;
    double FDigitWidth = 0;  // the widest digit at the grid's font
    double FCharWidth = 0;   // an ordinary letter at the grid's font, a little generous
    bool FSetting = false;   // a width is being set here, not dragged
    bool FScrollPending = false;  // show the current cell when the grid has its size
};
