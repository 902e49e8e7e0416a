// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TReportPages, a text report on paper: its lines as the report file holds
// them, in a monospaced font small enough for the widest line to fit the
// page (down to a least size, below which the ends are cut).
#include "export/ui/PageLayout.h"

#include <QStringList>

class TReportPages : public TPageLayout {
public:
    TReportPages(QStringList lines, QString title, QString subtitle);

    int PageCount() const override { return FPages; }
    size_t ItemCount() const override { return size_t(FText.size()); }

protected:
    void LayoutBody(const TExportProgress &progress) override;
    void PaintBody(QPainter &painter, int page) const override;

private:
    QStringList FText;
    QFont FMono;
    qreal FMonoLine = 0;
    int FPerPage = 1, FPages = 1;
};
