// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/ui/RegisterColumns.h"
#include "register/ui/RegisterDelegate.h"
#include "shell/Settings.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QtMath>

TRegisterColumns::TRegisterColumns(QTableView *grid, TRegisterDelegate *delegate, TRegisterTable &table,
                                   TSettings &settings, QObject *parent)
    : QObject(parent), FGrid(grid), FDelegate(delegate), FSettings(settings), FWidths(table),
      FTextWidths(table, {colCat, colDesc})
{
    for (int c = 0; c < kRegisterCols; ++c)
        FUser[size_t(c)] = TSettings::kDefaultColWidths[c];
    Measure();
    FWidths.OnWidestGrew = [this](int col, int widest, bool reset) { WidestGrew(col, widest, reset); };
    FTextWidths.OnWidestGrew = [this](int col, int widest, bool reset) {
        if (col == colCat)  // one call for the pair
            WidestGrew(col, widest, reset);
    };
    connect(FGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (!FSetting && col >= 0 && col < kRegisterCols)
            FUser[size_t(col)] = StoredWidth(size);  // the user dragged it
    });
    FGrid->installEventFilter(this);
    FGrid->horizontalHeader()->installEventFilter(this);
}

TRegisterColumns::~TRegisterColumns() = default;

void TRegisterColumns::Measure()
{
    // Uniform rows, tall enough for the font: nothing is measured per row.
    QHeaderView *v = FGrid->verticalHeader();
    v->setMinimumSectionSize(FGrid->fontMetrics().height() + 2);
    v->setDefaultSectionSize(FGrid->fontMetrics().height() + 6);
    const QFontMetricsF fm(FGrid->font());
    // A date and its margins took 62 pixels in the font the stored widths were made for.
    FScale = qMax(1.0, (fm.horizontalAdvance(QStringLiteral("0000-00-00")) + 8) / 62.0);
    FDigitWidth = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        FDigitWidth = qMax(FDigitWidth, fm.horizontalAdvance(QString(10, QChar(d))) / 10.0);
    // Mixed case, so that a name with capitals still fits.
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    FCharWidth = fm.horizontalAdvance(letters) / double(letters.size());
}

int TRegisterColumns::ScreenWidth(int storedWidth) const { return qMax(0, qRound(storedWidth * FScale)); }

int TRegisterColumns::StoredWidth(int screenWidth) const { return qRound(screenWidth / FScale); }

int TRegisterColumns::MinimumWidth(int col) const
{
    int w = FGrid->horizontalHeader()->sectionSizeHint(col);
    if (col == colDate)
        w = qMax(w, FDelegate->ColumnWidthFor(FGrid, col, FGrid->fontMetrics().horizontalAdvance(
                                                              QStringLiteral("0000-00-00"))));
    return w;
}

int TRegisterColumns::AmountWidth(int col, int length) const
{
    if (length <= 0 || !TAmountWidths::IsAmountCol(col))
        return 0;
    // Every character counted as wide as the widest digit: commas, stops
    // and minus signs are narrower, so the text always fits.
    const int chars = qMin(length, int(kMaxAmountChars));
    return FDelegate->ColumnWidthFor(FGrid, col, qCeil(chars * FDigitWidth));
}

void TRegisterColumns::SetWidth(int col, int width)
{
    FSetting = true;
    FGrid->setColumnWidth(col, width);
    FSetting = false;
}

int TRegisterColumns::TextWidth(int col, int chars) const
{
    return chars <= 0 ? 0 : FDelegate->ColumnWidthFor(FGrid, col, qCeil(chars * FCharWidth));
}

void TRegisterColumns::ShowCatAndDesc()
{
    int cat = qMax(ScreenWidth(FUser[size_t(colCat)]), MinimumWidth(colCat));
    int desc = qMax(ScreenWidth(FUser[size_t(colDesc)]), MinimumWidth(colDesc));
    const int catNeeds = TextWidth(colCat, qMin(FTextWidths.Widest(colCat), int(kMaxCatChars)));
    const int descNeeds = qMax(MinimumWidth(colDesc), TextWidth(colDesc, FTextWidths.Widest(colDesc)));
    if (catNeeds > cat && desc > descNeeds) {
        const int take = qMin(catNeeds - cat, desc - descNeeds);
        cat += take;
        desc -= take;
    }
    if (cat != FGrid->columnWidth(colCat))
        SetWidth(colCat, cat);
    if (desc != FGrid->columnWidth(colDesc))
        SetWidth(colDesc, desc);
}

void TRegisterColumns::ShowCell(QTableView *grid, const QModelIndex &index)
{
    if (!index.isValid())
        return;
    grid->scrollTo(index);
    const int right = grid->horizontalHeader()->sectionPosition(index.column()) + grid->columnWidth(index.column());
    if (right <= grid->viewport()->width())
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->minimum());
}

void TRegisterColumns::Show(int col, bool widenOnly)
{
    if (col == colCat || col == colDesc) {
        ShowCatAndDesc();
        return;
    }
    int w = qMax(ScreenWidth(FUser[size_t(col)]), MinimumWidth(col));
    w = qMax(w, AmountWidth(col, FWidths.Widest(col)));
    if (widenOnly)
        w = qMax(w, FGrid->columnWidth(col));
    if (w != FGrid->columnWidth(col))
        SetWidth(col, w);
}

void TRegisterColumns::Apply()
{
    const QScreen *screen = FGrid->screen() ? FGrid->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 0;
    for (int c = 0; c < kRegisterCols; ++c) {
        int stored = FSettings.GetColWidth(c);
        // A column that would vanish, or wider than the screen, takes the factory width.
        if (stored < kMinStoredWidth || (screenWidth > 0 && stored > screenWidth))
            stored = TSettings::kDefaultColWidths[c];
        FUser[size_t(c)] = stored;
        Show(c, false);
    }
}

void TRegisterColumns::WidestGrew(int col, int widest, bool reset)
{
    Q_UNUSED(widest)
    // A load shows the user's widths anew; a changed entry only widens.
    const int before = FGrid->columnWidth(col);
    Show(col, !reset);
    // The current cell stays in view when its column moved.
    if (FGrid->columnWidth(col) != before && FGrid->currentIndex().isValid()) {
        FGrid->doItemsLayout();  // the scroll range follows the new width first
        ShowCell(FGrid, FGrid->currentIndex());
    }
    // The window may still take its size on the screen after a load.
    if (reset)
        FScrollPending = true;
}

bool TRegisterColumns::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FGrid && event->type() == QEvent::Resize && FScrollPending) {
        FScrollPending = false;
        ShowCell(FGrid, FGrid->currentIndex());
    }
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // A new font (the desktop's, a style sheet's): the same user widths,
        // scaled and widened for it.
        Measure();
        for (int c = 0; c < kRegisterCols; ++c)
            Show(c, false);
    }
    return QObject::eventFilter(watched, event);
}
