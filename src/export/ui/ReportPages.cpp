// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ui/ReportPages.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {
constexpr qreal kLargest = 9, kLeast = 5;
} // namespace

TReportPages::TReportPages(QStringList lines, QString title, QString subtitle)
    : TPageLayout(std::move(title), std::move(subtitle)), FText(std::move(lines))
{
}

void TReportPages::LayoutBody(const TExportProgress &progress)
{
    qsizetype widest = 1;
    for (qsizetype i = 0; i < FText.size(); ++i) {
        ReportExportProgress(progress, size_t(i));
        widest = qMax(widest, FText[i].size());
    }
    FMono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    FMono.setStyleHint(QFont::Monospace);
    FMono.setPointSizeF(kLargest);
    const qreal perChar = QFontMetricsF(FMono, FDevice).horizontalAdvance(QLatin1Char('0'));
    const qreal fit = kLargest * FBody.width() / (perChar * qreal(widest));
    FMono.setPointSizeF(qBound(kLeast, fit, kLargest));
    FMonoLine = QFontMetricsF(FMono, FDevice).lineSpacing();
    FPerPage = qMax(1, int(FBody.height() / FMonoLine));
    FPages = qMax<int>(1, int((FText.size() + FPerPage - 1) / FPerPage));
}

void TReportPages::PaintBody(QPainter &p, int page) const
{
    p.setFont(FMono);
    p.setPen(Qt::black);
    const QFontMetricsF fm(FMono, FDevice);
    const qsizetype first = qsizetype(page) * FPerPage;
    const qsizetype last = qMin<qsizetype>(FText.size(), first + FPerPage);
    qreal y = FBody.top() + fm.ascent();
    for (qsizetype i = first; i < last; ++i, y += FMonoLine)
        p.drawText(QPointF(FBody.left(), y), FText[i]);
}
