// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws the share spent of a budget row as a bar filled to that share, in
// one colour up to 90%, another past 90% and a third past 100%, chosen for
// the palette (light or dark), with the share as text over it.
#include <QStyledItemDelegate>

class TBudgetBarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The bar's colour for a share on a palette.
    static QColor BarColour(double share, const QPalette &palette);
};
