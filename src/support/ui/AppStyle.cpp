// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ui/AppStyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

TAppStyle::TAppStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

int TAppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight: {
        // As tall as a capital letter and a little more: the box follows the font.
        const QFontMetrics fm = widget ? widget->fontMetrics() : option ? option->fontMetrics : QFontMetrics(QApplication::font());
        return qMax(base, qRound(fm.height() * 0.75));
    }
    default:
        return base;
    }
}

namespace {

void DrawFocusRing(QPainter *painter, const QRect &rect, const QPalette &palette, int radius)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(palette.color(QPalette::Highlight), TAppStyle::kFocusWidth);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const qreal half = TAppStyle::kFocusWidth / 2.0;
    painter->drawRoundedRect(QRectF(rect).adjusted(half, half, -half, -half), radius, radius);
    painter->restore();
}

} // namespace

void TAppStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButtonBevel && (option->state & State_HasFocus) && (option->state & State_Enabled)) {
        const int inset = 2;
        DrawFocusRing(painter, option->rect.adjusted(inset, inset, -inset, -inset), option->palette, 2);
    }
}

void TAppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // A focused list or table: a frame round the whole of it.
    if (element == PE_Frame && (option->state & State_HasFocus) && qobject_cast<const QAbstractItemView *>(widget))
        DrawFocusRing(painter, option->rect, option->palette, 0);
}

void InstallAppStyle()
{
    if (dynamic_cast<TAppStyle *>(QApplication::style()))
        return;
    QApplication::setStyle(new TAppStyle);
}
