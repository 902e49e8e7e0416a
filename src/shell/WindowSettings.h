// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Storing the settings list and the main window's placement in the per-user
// store, and loading them back at the next start.
#include "shell/SettingsList.h"
#include <QMargins>
#include <QRect>
#include <QString>

// The placement of a window, apart from the window itself.
struct TWindowPlacement {
    bool maximized = false;
    bool minimized = false;
    // Position and size in screen pixels of the window in its normal state
    // (the bounds it returns to when it is restored).
    QRect normalBounds;
    // Set by LoadWindowSettings: a stored position or maximized flag was applied.
    bool placed = false;
    // Set by LoadWindowSettings: normalBounds came from the store, so the
    // window is to be moved there.
    bool boundsLoaded = false;

    bool IsNormal() const { return !maximized && !minimized; }
};

// The value the settings list holds for a key whose stored value is to be
// removed at close.
inline constexpr char kDeleteSettingMarker[] = "$$sfpOtherInfoDelete$$";

// Writes "SaveWindowPos" and, when it allows, "Maximized", the normal bounds
// (only when the window is in its normal state) and every line of the list.
// True when the placement and the settings were written.
bool SaveWindowSettings(const QString &keyPath, const TWindowPlacement &window,
                        const TSettingsList &list);

// Reads the stored bounds and maximized flag into window and replaces the
// value of every line of the list whose name is stored. True when a stored
// position or maximized flag was applied. A key that does not exist changes
// nothing.
bool LoadWindowSettings(const QString &keyPath, TWindowPlacement &window, TSettingsList &list);

// Moves bounds as little as needed to lie wholly inside area; bounds larger
// than the area end at its left or top edge.
QRect FitRectOnArea(const QRect &bounds, const QRect &area);

// The bounds of a window that can always be reached: at least its minimum
// size, no larger than the area (less the frame) unless the minimum is,
// and moved as little as needed for the window and its frame to lie inside
// the area (a window larger than the area keeps its top left corner there).
QRect FitWindowOnArea(const QRect &bounds, const QSize &minimum, const QMargins &frame, const QRect &area);
