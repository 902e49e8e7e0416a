// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>

TWindowPlacement ReadWindowPlacement(const QWidget *window)
{
    TWindowPlacement p;
    p.maximized = window->isMaximized();
    p.minimized = window->isMinimized();
    const QRect normal = window->normalGeometry();
    p.normalBounds = (p.IsNormal() || !normal.isValid()) ? window->geometry() : normal;
    return p;
}

void ApplyWindowPlacement(QWidget *window, const TWindowPlacement &placement)
{
    // Stored bounds, or the window's own (the first start): either way the
    // window is fitted to the available area of its screen, its minimum size
    // applied first, so that it can always be reached.
    const QRect bounds = placement.boundsLoaded ? placement.normalBounds : window->geometry();
    QScreen *screen = QGuiApplication::screenAt(bounds.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Leave the window's frame on the screen too (known once it is shown).
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
                           frame.right() - inner.right(), frame.bottom() - inner.bottom());
    const bool framed = window->isVisible() && margins.left() >= 0 && margins.top() >= 0 &&
                        margins.right() >= 0 && margins.bottom() >= 0;
    const QRect fitted = screen ? FitWindowOnArea(bounds, window->minimumSize(), framed ? margins : QMargins(),
                                                  screen->availableGeometry())
                                : bounds;
    if (placement.boundsLoaded || fitted != bounds) {
        if (window->isMaximized() || window->isMinimized())
            window->setWindowState(window->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        window->setGeometry(fitted);
    }
    if (placement.placed && placement.maximized)
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

QSize FirstWindowSize(const QWidget *window, const QTableView *grid, const QWidget *panel)
{
    int columns = 0;
    for (int c = 0; c < grid->horizontalHeader()->count(); ++c)
        columns += grid->columnWidth(c);
    // The grid's frame, its scroll bar, and the window's room around it.
    const int around = window->width() - grid->width();
    const int gridWidth = columns + grid->verticalScrollBar()->sizeHint().width() + 2 * grid->frameWidth() + 2;
    const int width = qMax(gridWidth, panel->minimumSizeHint().width()) + qMax(0, around);
    // A dozen rows over the panel, the menu and the status line.
    const int rows = grid->horizontalHeader()->sizeHint().height()
                     + 12 * grid->verticalHeader()->defaultSectionSize();
    const int height = window->height() - grid->height() - panel->height() + rows + panel->sizeHint().height();
    return window->size().expandedTo(QSize(width, height));
}

bool SaveWindowSettings(const QString &keyPath, const QWidget *window, const TSettingsList &list)
{
    return SaveWindowSettings(keyPath, ReadWindowPlacement(window), list);
}

bool LoadWindowSettings(const QString &keyPath, QWidget *window, TSettingsList &list)
{
    TWindowPlacement placement = ReadWindowPlacement(window);
    placement.maximized = false;  // only a stored flag maximizes
    const bool placed = LoadWindowSettings(keyPath, placement, list);
    ApplyWindowPlacement(window, placement);
    return placed;
}

void ShowBeside(QWidget *window, bool created)
{
    if (created)
        window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    if (created)
        ApplyWindowPlacement(window, TWindowPlacement());
    window->raise();
    window->activateWindow();
}
