// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The printed pages of the register or of a report: TPageLayout lays them
// out for one paper size and resolution and paints any one page; the frame
// every page shares (the register's name and what the pages hold at the
// head, "Page 3 of 12" at the foot) is drawn here, the content by each kind.
#include "export/ExportEntry.h"

#include <QFont>
#include <QRectF>
#include <QString>

class QPagedPaintDevice;
class QPainter;

class TPageLayout {
public:
    // title: the register's name; subtitle: what the pages hold
    // ("All entries", "2024-01-01 to 2024-03-31", "Category Summary").
    TPageLayout(QString title, QString subtitle) : FTitle(std::move(title)), FSubtitle(std::move(subtitle)) {}
    virtual ~TPageLayout() = default;
    TPageLayout(const TPageLayout &) = delete;
    TPageLayout &operator=(const TPageLayout &) = delete;

    // Lays the pages out for the device's page size and resolution. Told
    // how many entries or lines are done; ECancelled when it says stop.
    void Layout(QPagedPaintDevice &device, const TExportProgress &progress = {});
    virtual int PageCount() const = 0;
    // Paints page (0-based) with the painter's origin at the top left of
    // the printable area.
    void PaintPage(QPainter &painter, int page) const;
    // How many entries or lines the pages hold (for the progress).
    virtual size_t ItemCount() const = 0;

protected:
    // The content's own layout, in the area under the head and over the foot.
    virtual void LayoutBody(const TExportProgress &progress) = 0;
    virtual void PaintBody(QPainter &painter, int page) const = 0;

    QPagedPaintDevice *FDevice = nullptr;
    QRectF FBody;       // device pixels
    QFont FFont;        // the text of the body
    QFont FBold;
    qreal FLine = 0;    // the height of one line of FFont

private:
    QString FTitle, FSubtitle;
    QFont FTitleFont;
    QRectF FPage;
};

// Paints the pages from (0-based, inclusive) to on the device, a new page
// before every page but the first; progress told the pages done.
void PaintPages(QPagedPaintDevice &device, const TPageLayout &layout, int from, int to,
                const TExportProgress &progress = {});
