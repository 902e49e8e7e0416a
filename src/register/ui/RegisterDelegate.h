// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws the register's cells. An amount (Payment, Deposit, Balance) is shown
// whole or not at all: when it does not fit its column the cell shows the
// mark "###" and its tooltip the whole amount. Other cells that do not fit
// end in "…". Amounts are right-aligned, 4 pixels in from the right edge.
// A negative balance is drawn in red (its minus sign stays).
#include <QStyledItemDelegate>

class QFont;
class QPalette;
class QTableView;

class TRegisterDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // keyFilter watches every cell editor, so that the menu's shortcuts win
    // over the editor's own use of the same keys.
    TRegisterDelegate(QObject *keyFilter, QObject *parent);

    static bool IsAmountCol(int col);
    // The mark of an amount that does not fit.
    static QString NoFitMark() { return QStringLiteral("###"); }

    // What an amount cell shows in a text area of the given width: the whole
    // text when it fits, else as much of the mark "###" as fits (nothing in
    // a column too narrow for one "#"). whole tells which.
    static QString AmountDisplayText(const QString &text, int width, const QFont &font,
                                     bool *whole = nullptr);
    // Sets the palette's text colours to the red of a negative figure: one
    // that reads on the palette's base and one on its highlight.
    static void ShowNegative(QPalette &palette);
    // Whether a text is drawn whole in a text area of the given width.
    static bool Fits(const QString &text, int width, const QFont &font);

    // The width of a cell's text area, for a cell option as the grid gives it.
    int TextAreaWidth(const QStyleOptionViewItem &option, int col) const;
    // The column width at which a text of textWidth pixels is drawn whole in
    // column col of the grid (margins of the style and the grid line included).
    int ColumnWidthFor(const QTableView *grid, int col, int textWidth) const;
    // Whether the cell at index shows its whole text in the grid.
    bool ShowsWhole(const QTableView *grid, const QModelIndex &index) const;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    // The option of a cell as it is drawn: amounts 1 pixel further in.
    QStyleOptionViewItem CellOption(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QObject *FKeyFilter;
};
