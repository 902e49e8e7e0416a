// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ui/RegisterPages.h"

#include "support/Strings.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace {

// The share of the width each column takes.
constexpr qreal kColumnShare[kRegisterCols] = {0.11, 0.085, 0.165, 0.28, 0.025, 0.11, 0.11, 0.115};

bool IsAmountColumn(int col) { return col >= colPayment; }
bool IsWrapped(int col) { return col == colCat || col == colDesc; }

// Lays text out in lines of the width, at word boundaries where it can;
// the number of lines.
int WrapText(QTextLayout &layout, qreal width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    qreal y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
    }
    layout.endLayout();
    return qMax(1, lines);
}

// A multi-category list may break after each ";" (a zero-width space).
QString Breakable(QString category)
{
    if (category.contains(QLatin1Char(';')))
        category.replace(QLatin1Char(';'), QStringLiteral(";\u200B"));
    return category;
}

// The text a cell shows on paper.
QString CellText(const TExportEntry &e, int col)
{
    switch (col) {
    case colDate: return e.date;
    case colCheckNo: return e.checkNo;
    case colCat: return Breakable(e.category);
    case colDesc: return e.description;
    case colRecon: return e.reconciled ? QStringLiteral("*") : QString();
    case colPayment: return e.payment ? AmountText(e.amount) : QString();
    case colDeposit: return e.payment ? QString() : AmountText(e.amount);
    default: break;
    }
    return e.balance.isEmpty() ? QString() : AmountText(ReadAmountText(e.balance));
}

} // namespace

TRegisterPages::TRegisterPages(const TRegisterTable &table, std::vector<int> rows, QString title, QString subtitle)
    : TPageLayout(std::move(title), std::move(subtitle)), FTable(table), FRows(std::move(rows))
{
    FTotals = ExportTotals(FTable, FRows);
}

qreal TRegisterPages::TextWidth(const QString &text, const QFontMetricsF &fm) const
{
    qreal w = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 128)
            return fm.horizontalAdvance(text);
        w += FAdvance[c.unicode()];
    }
    return w;
}

void TRegisterPages::LayoutBody(const TExportProgress &progress)
{
    const QFontMetricsF fm(FFont, FDevice);
    for (int c = 0; c < 128; ++c)
        FAdvance[size_t(c)] = c < 32 ? 0 : fm.horizontalAdvance(QChar(c));
    FPad = FLine * 0.18;
    FHeadHeight = FLine + 2 * FPad;
    FColX.assign(1, 0);
    for (const qreal share : kColumnShare)
        FColX.push_back(FColX.back() + share * FBody.width());

    // How many lines each entry takes: most fit on one, and only those
    // wider than their column are laid out.
    FLines.assign(FRows.size(), 1);
    // Laid out with the device's metrics, as it is painted.
    QTextLayout layout(QString(), FFont, FDevice);
    QHash<QString, quint8> wrapped[2];
    for (size_t i = 0; i < FRows.size(); ++i) {
        ReportExportProgress(progress, i);
        for (const int col : {colCat, colDesc}) {
            const TCellText cell = TrimBlanks(FTable.CellView(col, FRows[i]));
            if (cell.isEmpty())
                continue;
            const qreal width = ColumnWidth(col) - 2 * FPad;
            // Most cells are one-byte ASCII text that fits: measured in place.
            if (cell.isLatin1()) {
                qreal w = 0;
                bool ascii = true;
                for (const char c : cell.latin1()) {
                    if (uchar(c) >= 128) {
                        ascii = false;
                        break;
                    }
                    w += FAdvance[uchar(c)];
                }
                if (ascii && w <= width)
                    continue;
            }
            const QString text = col == colCat ? Breakable(cell.toString()) : cell.toString();
            if (TextWidth(text, fm) <= width)
                continue;
            // Categories and descriptions come back often: each text is laid out once.
            QHash<QString, quint8> &known = wrapped[col == colCat ? 0 : 1];
            auto it = known.constFind(text);
            if (it == known.constEnd()) {
                layout.setText(text);
                it = known.insert(text, quint8(qMin(255, WrapText(layout, width))));
            }
            FLines[i] = qMax(FLines[i], *it);
        }
    }

    // Pages: as many whole entries as fit under the column head.
    const qreal room = FBody.height() - FHeadHeight;
    FPageStart.assign(1, 0);
    qreal used = 0;
    for (size_t i = 0; i < FRows.size(); ++i) {
        const qreal h = EntryHeight(i);
        if (used > 0 && used + h > room) {
            FPageStart.push_back(i);
            used = 0;
        }
        used += h;
    }
    // The totals after the last entry, on a page of their own when they do not fit.
    const qreal totals = FLine * 2 + 2 * FPad;
    FTotalsAlone = used > 0 && used + totals > room;
    if (FTotalsAlone)
        FPageStart.push_back(FRows.size());
    FPageStart.push_back(FRows.size());
}

void TRegisterPages::PaintBody(QPainter &p, int page) const
{
    const QFontMetricsF fm(FFont, FDevice);
    const qreal left = FBody.left();
    const qreal right = FBody.right();
    qreal y = FBody.top();
    const qreal thin = FLine * 0.04;
    auto cellRect = [&](int col, qreal top, qreal height) {
        return QRectF(left + ColumnX(col) + FPad, top + FPad, ColumnWidth(col) - 2 * FPad, height - 2 * FPad);
    };

    // The column head.
    p.setFont(FBold);
    p.setPen(Qt::black);
    const QStringList &heads = TRegisterTable::HeaderTexts();
    for (int col = 0; col < kRegisterCols; ++col)
        p.drawText(cellRect(col, y, FHeadHeight),
                   Qt::AlignVCenter | (IsAmountColumn(col) ? Qt::AlignRight : col == colRecon ? Qt::AlignHCenter : Qt::AlignLeft),
                   heads[col]);
    y += FHeadHeight;
    p.setPen(QPen(Qt::black, thin * 2));
    p.drawLine(QPointF(left, y), QPointF(right, y));

    // The entries.
    p.setFont(FFont);
    const QPen text(Qt::black), rule(QColor(160, 160, 160), thin);
    QTextLayout layout(QString(), FFont, FDevice);
    const auto [first, last] = PageEntries(page);
    const qreal ascent = fm.ascent();
    for (size_t i = first; i < last; ++i) {
        const TExportEntry e = ReadExportEntry(FTable, FRows[i]);
        const qreal h = EntryHeight(i);
        p.setPen(text);
        for (int col = 0; col < kRegisterCols; ++col) {
            const QString s = CellText(e, col);
            if (s.isEmpty())
                continue;
            const QRectF r = cellRect(col, y, h);
            const qreal width = TextWidth(s, fm);
            const qreal baseline = r.top() + ascent;
            if (IsAmountColumn(col)) {
                // Never cut: a figure wider than its column reaches to the left.
                p.drawText(QPointF(r.right() - width, baseline), s);
            } else if (width <= r.width()) {
                p.drawText(QPointF(col == colRecon ? r.center().x() - width / 2 : r.left(), baseline), s);
            } else if (IsWrapped(col)) {
                layout.setText(s);
                WrapText(layout, r.width());
                layout.draw(&p, r.topLeft());
            } else {
                p.drawText(QPointF(r.left(), baseline), fm.elidedText(s, Qt::ElideRight, r.width()));
            }
        }
        y += h;
        p.setPen(rule);
        p.drawLine(QPointF(left, y), QPointF(right, y));
    }

    // The totals, on the last page.
    if (page != PageCount() - 1)
        return;
    p.setPen(QPen(Qt::black, thin * 2));
    p.drawLine(QPointF(left, y), QPointF(right, y));
    p.setPen(text);
    p.setFont(FBold);
    const qreal h = FLine + 2 * FPad;
    const QString count = FRows.size() == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(FRows.size());
    p.drawText(cellRect(colDesc, y, h), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Totals (%1)").arg(count));
    p.drawText(cellRect(colPayment, y, h), Qt::AlignRight | Qt::AlignTop, AmountText(FTotals.payments));
    p.drawText(cellRect(colDeposit, y, h), Qt::AlignRight | Qt::AlignTop, AmountText(FTotals.deposits));
}
