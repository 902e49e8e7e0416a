#include "shell/ui/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap DrawIcon(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 64.0;
    p.scale(s, s);
    // The cover.
    QPainterPath cover;
    cover.addRoundedRect(QRectF(8, 4, 48, 56), 5, 5);
    p.fillPath(cover, QColor(0x2e, 0x7d, 0x32));
    p.setPen(QPen(QColor(0x1b, 0x5e, 0x20), 1.5));
    p.drawPath(cover);
    // The pages.
    p.fillRect(QRectF(16, 10, 34, 44), QColor(0xfa, 0xfa, 0xf5));
    // The ruled lines and the red margin.
    p.setPen(QPen(QColor(0x90, 0xa4, 0xae), 2));
    for (int y = 18; y <= 46; y += 7)
        p.drawLine(QPointF(19, y), QPointF(47, y));
    p.setPen(QPen(QColor(0xc6, 0x28, 0x28), 2));
    p.drawLine(QPointF(38, 12), QPointF(38, 52));
    // The spine.
    p.fillRect(QRectF(8, 4, 6, 56), QColor(0x1b, 0x5e, 0x20));
    return pm;
}

} // namespace

QIcon LedgerboxIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(DrawIcon(size));
    return icon;
}
