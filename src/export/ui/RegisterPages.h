// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRegisterPages, the register on paper as a bank statement: the eight
// columns under a bold head on every page, amounts right-aligned, a line
// between entries, long categories and descriptions wrapped within their
// column, page breaks only between entries, and the totals of payments and
// deposits after the last entry.
#include "export/ui/PageLayout.h"
#include "register/RegisterTable.h"

#include <array>
#include <vector>

class QFontMetricsF;

class TRegisterPages : public TPageLayout {
public:
    TRegisterPages(const TRegisterTable &table, std::vector<int> rows, QString title, QString subtitle);

    int PageCount() const override { return int(FPageStart.size()) - 1; }
    size_t ItemCount() const override { return FRows.size(); }
    // The entries of a page: indexes into the rows, from first to last (exclusive).
    std::pair<size_t, size_t> PageEntries(int page) const { return {FPageStart[size_t(page)], FPageStart[size_t(page) + 1]}; }
    const TExportTotals &Totals() const { return FTotals; }

protected:
    void LayoutBody(const TExportProgress &progress) override;
    void PaintBody(QPainter &painter, int page) const override;

private:
    qreal EntryHeight(size_t index) const { return FLines[index] * FLine + 2 * FPad; }
    qreal ColumnX(int col) const { return FColX[size_t(col)]; }
    qreal ColumnWidth(int col) const { return FColX[size_t(col) + 1] - FColX[size_t(col)]; }
    // The width of a text in the body's font: for ASCII text the sum of the
    // characters' advances (no shaping; kerning left out), otherwise shaped.
    qreal TextWidth(const QString &text, const QFontMetricsF &fm) const;

    const TRegisterTable &FTable;
    std::vector<int> FRows;
    TExportTotals FTotals;
    std::vector<quint8> FLines;        // the lines each entry takes (at most 255)
    std::vector<size_t> FPageStart;    // the first entry of every page, and the end
    bool FTotalsAlone = false;         // the totals took a page of their own
    std::vector<qreal> FColX;          // the left edge of every column, and the right edge
    qreal FPad = 0, FHeadHeight = 0;
    std::array<qreal, 128> FAdvance{};   // of every ASCII character in the body's font
};
