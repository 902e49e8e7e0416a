// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/ui/RegisterDelegate.h"
#include "register/RegisterModel.h"
#include "support/Strings.h"
#include "register/RegisterTable.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <QToolTip>
#include <QtMath>
#include <cmath>

namespace {

// Draws the grid's cells through the widget's style and answers how much text a cell can hold.
// Measuring and drawing share initStyleOption and the style's own text rectangle, so the mark, the
// tooltip and the computed column widths agree with each other. TextAreaWidth is the centre of
// this: paint, helpEvent and ShowsWhole compare a text with it through Fits, and ColumnWidthFor
// runs it backwards to get from a text width to a column width. The amount columns' extra pixel
// must be taken off once per measurement.
const QStyle *StyleOf(const QWidget *widget) { return widget ? widget->style() : QApplication::style(); }

// A cell option as the grid makes one for drawing.
QStyleOptionViewItem GridOption(const QTableView *grid)
{
    // Needed where no paint call supplies an option. initFrom copies only general widget state, so
    // the item view fields are set by hand.
    QStyleOptionViewItem opt;
    opt.initFrom(grid);
    opt.widget = grid;
    opt.font = grid->font();
    opt.fontMetrics = grid->fontMetrics();
    if (grid->iconSize().isValid()) {
        opt.decorationSize = grid->iconSize();
    } else {
        const int pm = grid->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, grid);
        opt.decorationSize = QSize(pm, pm);
    }
    opt.decorationPosition = QStyleOptionViewItem::Left;
    opt.decorationAlignment = Qt::AlignCenter;
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    opt.textElideMode = grid->textElideMode();
    opt.showDecorationSelected = grid->style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, grid);
    opt.locale = grid->locale();
    // Matches what Qt's item views do: a number converted with this locale reads 1234567, without
    // separators, so the measured text is the drawn one.
    opt.locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return opt;
}

} // namespace

TRegisterDelegate::TRegisterDelegate(QObject *keyFilter, QObject *parent)
    : QStyledItemDelegate(parent), FKeyFilter(keyFilter)
{
}

// Relies on the amount columns standing next to each other in the column order.
bool TRegisterDelegate::IsAmountCol(int col) { return col >= colPayment && col <= colBalance; }

// Both the fractional and the whole-pixel measurement must fit. An advance of 40.2 counts as 41,
// so a width of 40 is refused.
bool TRegisterDelegate::Fits(const QString &text, int width, const QFont &font)
{
    // The text layout places glyphs at fractional positions: round up.
    return qCeil(QFontMetricsF(font).horizontalAdvance(text)) <= width
        && QFontMetrics(font).horizontalAdvance(text) <= width;
}

QString TRegisterDelegate::AmountDisplayText(const QString &text, int width, const QFont &font, bool *whole)
{
    const bool fits = Fits(text, width, font);
    if (whole)
        *whole = fits;
    if (fits)
        return text;
    QString mark = NoFitMark();
    // With "#" 7 pixels wide and a width of 15, "###" (21) is cut to "##" (14); a width of 5
    // leaves nothing. The isEmpty test also ends the loop for a negative width, which not even an
    // empty text fits.
    while (!mark.isEmpty() && !Fits(mark, width, font))
        mark.chop(1);
    return mark;
}

QWidget *TRegisterDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    // A line editor holds at most 32,767 characters: a longer cell would be
    // cut when the edit is committed, so it is not opened for editing.
    const QVariant length = index.data(TRegisterModel::kLengthRole);
    if (length.isValid() && length.toLongLong() > 32767)
        return nullptr;
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor && FKeyFilter)
        editor->installEventFilter(FKeyFilter);
    return editor;
}

void TRegisterDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    CutToVisible(option->text);   // what is drawn and measured, whatever the model gives
    if (IsAmountCol(index.column())) {
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        option->textElideMode = Qt::ElideNone;  // whole or the mark, never a part
    } else {
        option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option->textElideMode = Qt::ElideRight;
    }
}

QStyleOptionViewItem TRegisterDelegate::CellOption(const QStyleOptionViewItem &option,
                                                   const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    if (IsAmountCol(index.column()))
        opt.rect.adjust(0, 0, -1, 0);  // with the style's own margin, 4 pixels in all
    return opt;
}

// Expects the cell's full rectangle. It takes off the amount pixel itself, so an option from
// CellOption would lose that pixel twice.
int TRegisterDelegate::TextAreaWidth(const QStyleOptionViewItem &option, int col) const
{
    QStyleOptionViewItem opt(option);
    if (opt.text.isEmpty())
        opt.text = QStringLiteral("0");
    opt.features |= QStyleOptionViewItem::HasDisplay;
    // The whole text area, not only the part a short text takes.
    opt.showDecorationSelected = true;
    if (IsAmountCol(col))
        opt.rect.adjust(0, 0, -1, 0);
    const QStyle *style = StyleOf(opt.widget);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    // The style draws the text this far in from both sides of its area.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    return textRect.width() - 2 * margin;
}

int TRegisterDelegate::ColumnWidthFor(const QTableView *grid, int col, int textWidth) const
{
    QStyleOptionViewItem opt = GridOption(grid);
    opt.features = QStyleOptionViewItem::HasDisplay;
    opt.displayAlignment = IsAmountCol(col) ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter);
    // The probe's size cancels out; it only has to be far wider than the margins. If 993 of 1000
    // pixels are left for text, the padding is 7, and a 60 pixel text with a grid line needs a
    // column of 68.
    const int probe = 1000;
    const int gridLine = grid->showGrid() ? 1 : 0;
    opt.rect = QRect(0, 0, probe, grid->verticalHeader()->defaultSectionSize() - gridLine);
    const int padding = probe - TextAreaWidth(opt, col);
    return textWidth + padding + gridLine;
}

bool TRegisterDelegate::ShowsWhole(const QTableView *grid, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = GridOption(grid);
    opt.rect = grid->visualRect(index);
    // Uses initStyleOption and not CellOption, since TextAreaWidth accounts for the amount pixel.
    initStyleOption(&opt, index);
    return Fits(opt.text, TextAreaWidth(opt, index.column()), opt.font);
}

void TRegisterDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = CellOption(option, index);
    if (IsAmountCol(index.column())) {
        QStyleOptionViewItem measure(option);
        initStyleOption(&measure, index);
        opt.text = AmountDisplayText(opt.text, TextAreaWidth(measure, index.column()), opt.font);
    }
    if (index.column() == colBalance && opt.text.startsWith(u'-'))
        ShowNegative(opt.palette);
    const QWidget *widget = opt.widget;
    StyleOf(widget)->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

namespace {

double Luminance(const QColor &c)
{
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

double Contrast(const QColor &a, const QColor &b)
{
    const double x = Luminance(a), y = Luminance(b);
    return (qMax(x, y) + 0.05) / (qMin(x, y) + 0.05);
}

// A plain red where it reads well on the background; otherwise the darker
// or the lighter red, whichever stands out more.
QColor RedOn(const QColor &background)
{
    const QColor mid(0xc0, 0x00, 0x00), dark(0x60, 0x00, 0x00), light(0xff, 0x8a, 0x8a);
    if (Contrast(mid, background) >= 4.5)
        return mid;
    return Contrast(dark, background) >= Contrast(light, background) ? dark : light;
}

} // namespace

void TRegisterDelegate::ShowNegative(QPalette &palette)
{
    palette.setColor(QPalette::Text, RedOn(palette.color(QPalette::Base)));
    palette.setColor(QPalette::HighlightedText, RedOn(palette.color(QPalette::Highlight)));
}

bool TRegisterDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        QStyleOptionViewItem opt(option);
        // This fills in the model's full text, not the mark, so the tooltip can show the whole
        // amount. Cells that fit fall through to the base class and its usual tooltip.
        initStyleOption(&opt, index);
        if (!opt.text.isEmpty() && !Fits(opt.text, TextAreaWidth(opt, index.column()), opt.font)) {
            // The whole text of a cell that shows only its mark or a part.
            QToolTip::showText(event->globalPos(), opt.text, view, view->visualRect(index));
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
