// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The placement of a real window: read for storing, applied after loading.
#include "shell/WindowSettings.h"

#include <QWidget>
class QSize;
class QTableView;

// The window's state and its normal bounds (when it is maximized or
// minimized, the bounds it returns to).
TWindowPlacement ReadWindowPlacement(const QWidget *window);

// Applies a loaded placement: the stored bounds, or without them the
// window's own, fitted to the available area of their screen (at least the
// minimum size, shrunk to the area, moved as little as needed to lie wholly
// on it), then the maximized state when asked.
void ApplyWindowPlacement(QWidget *window, const TWindowPlacement &placement);

// The size of the main window when none is stored: room for every column
// of the grid and for the panel under it at the font in use, never less
// than the window's own size (placing the window keeps it within the screen).
QSize FirstWindowSize(const QWidget *window, const QTableView *grid, const QWidget *panel);

// SaveWindowSettings and LoadWindowSettings for a window.
bool SaveWindowSettings(const QString &keyPath, const QWidget *window, const TSettingsList &list);
bool LoadWindowSettings(const QString &keyPath, QWidget *window, TSettingsList &list);

// Shows a window beside the main one and brings it to the front; a new one
// (created) is deleted when closed and placed wholly within the screen's
// available area, however large the scale factor or small the screen.
void ShowBeside(QWidget *window, bool created);
// The window W of owner (a direct child) that is shown already, else a new
// one from make(); shown by ShowBeside.
template <class W, class Make>
W *ShowWindowOf(QWidget *owner, Make &&make)
{
    // A closed window is on its way out (it is deleted on close): a new one takes its place.
    W *w = nullptr;
    for (W *c : owner->findChildren<W *>(QString(), Qt::FindDirectChildrenOnly))
        if (c->isVisible())
            w = c;
    const bool created = !w;
    if (created)
        w = make();
    ShowBeside(w, created);
    return w;
}
