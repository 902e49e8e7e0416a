// SPDX-License-Identifier: GPL-3.0-or-later
#include "budget/ui/BudgetBarDelegate.h"

#include "budget/ui/BudgetModel.h"

#include <QApplication>
#include <QPainter>

QColor TBudgetBarDelegate::BarColour(double share, const QPalette &palette)
{
    const bool dark = palette.color(QPalette::Base).lightness() < 128;
    if (share > 1.0)
        return dark ? QColor(0xef, 0x9a, 0x9a) : QColor(0xc6, 0x28, 0x28);
    if (share > 0.9)
        return dark ? QColor(0xff, 0xcc, 0x80) : QColor(0xef, 0x8f, 0x00);
    return dark ? QColor(0x81, 0xc7, 0x84) : QColor(0x2e, 0x7d, 0x32);
}

void TBudgetBarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    const double share = index.data(TBudgetModel::kShareRole).toDouble();
    if (share < 0)
        return;
    painter->save();
    const QRect frame = opt.rect.adjusted(4, 4, -4, -4);
    const QColor colour = BarColour(share, opt.palette);
    QColor track = opt.palette.color(QPalette::Mid);
    track.setAlpha(90);
    painter->setPen(Qt::NoPen);
    painter->setBrush(track);
    painter->drawRect(frame);
    QRect filled = frame;
    filled.setWidth(int(frame.width() * std::min(share, 1.0)));
    painter->setBrush(colour);
    painter->drawRect(filled);
    // The text on the bar: dark on the light bar colours, light on the dark ones.
    painter->setPen(colour.lightness() > 140 ? QColor(0x10, 0x10, 0x10) : QColor(0xff, 0xff, 0xff));
    QRect textRect = frame;
    if (filled.width() < opt.fontMetrics.horizontalAdvance(text) + 8) {
        // Too little bar for the text: beside it, in the view's own colour.
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        textRect.setLeft(filled.right() + 4);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    } else {
        painter->drawText(filled.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter->restore();
}

QSize TBudgetBarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setWidth(std::max(s.width(), option.fontMetrics.horizontalAdvance(QStringLiteral("0000%")) * 3));
    return s;
}
