// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ui/PageLayout.h"
#include "support/AppError.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {
constexpr qreal kBodyPoints = 8.5;
constexpr qreal kTitlePoints = 13;
} // namespace

void TPageLayout::Layout(QPagedPaintDevice &device, const TExportProgress &progress)
{
    FDevice = &device;
    const QRect area = device.pageLayout().paintRectPixels(device.logicalDpiX());
    FPage = QRectF(0, 0, area.width(), area.height());
    FFont = QApplication::font();
    FFont.setPointSizeF(kBodyPoints);
    FBold = FFont;
    FBold.setBold(true);
    FTitleFont = FBold;
    FTitleFont.setPointSizeF(kTitlePoints);
    const QFontMetricsF body(FFont, &device), title(FTitleFont, &device);
    FLine = body.height();
    // The head: the title line and a gap; the foot: a gap and the page number.
    const qreal head = title.height() + FLine * 0.8;
    const qreal foot = FLine * 1.8;
    FBody = QRectF(0, head, FPage.width(), FPage.height() - head - foot);
    LayoutBody(progress);
}

void TPageLayout::PaintPage(QPainter &p, int page) const
{
    p.save();
    p.setPen(Qt::black);
    p.setFont(FTitleFont);
    const QFontMetricsF title(FTitleFont, FDevice);
    const QRectF headLine(0, 0, FPage.width(), title.height());
    p.drawText(headLine, Qt::AlignLeft | Qt::AlignVCenter,
               title.elidedText(FTitle, Qt::ElideRight, FPage.width() * 0.6));
    p.setFont(FFont);
    const QFontMetricsF body(FFont, FDevice);
    p.drawText(headLine, Qt::AlignRight | Qt::AlignVCenter,
               body.elidedText(FSubtitle, Qt::ElideLeft, FPage.width() * 0.38));
    p.setPen(QPen(Qt::black, FLine * 0.08));
    const qreal rule = headLine.bottom() + FLine * 0.3;
    p.drawLine(QPointF(0, rule), QPointF(FPage.width(), rule));
    p.setPen(Qt::black);
    p.drawText(QRectF(0, FPage.height() - FLine, FPage.width(), FLine), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("Page %1 of %2").arg(page + 1).arg(PageCount()));
    p.restore();
    p.save();
    p.setClipRect(FBody);
    PaintBody(p, page);
    p.restore();
}

void PaintPages(QPagedPaintDevice &device, const TPageLayout &layout, int from, int to,
                const TExportProgress &progress)
{
    QPainter p;
    if (!p.begin(&device))
        throw AppError(QStringLiteral("The printer or the PDF file could not be started."));
    for (int page = from; page <= to; ++page) {
        if (progress && !progress(size_t(page - from))) {
            p.end();
            throw ECancelled();
        }
        if (page > from)
            device.newPage();
        layout.PaintPage(p, page);
    }
    p.end();
}
