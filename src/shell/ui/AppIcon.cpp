// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/AppIcon.h"
#include "shell/AppInfo.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

// The installed icon's drawings, built into the program: sizes below 32
// come from the bolder one drawn on the 16-pixel grid.
QPixmap DrawIcon(int size)
{
    const QString file = QStringLiteral(":/icons/") + AppId() + (size < 32 ? QStringLiteral("-small.svg")
                                                                            : QStringLiteral(".svg"));
    QSvgRenderer svg(file);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, size, size));
    p.end();
    return QPixmap::fromImage(image);
}

} // namespace

QIcon LedgerboxIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(DrawIcon(size));
    return icon;
}
