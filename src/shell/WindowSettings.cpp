// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/WindowSettings.h"
#include "shell/Registry.h"

namespace {

// Carries the window placement and the settings list to and from the per-user store, and fits
// window bounds onto a screen area. Saving first obeys the stored "SaveWindowPos". Loading only
// updates lines the list already has, so the list must be filled before LoadWindowSettings is
// called. These names serve both directions and must stay the same for old stores to be read.
const QString kSaveWindowPos = QStringLiteral("SaveWindowPos");
const QString kMaximized = QStringLiteral("Maximized");
const QString kTop = QStringLiteral("Top");
const QString kLeft = QStringLiteral("Left");
const QString kHeight = QStringLiteral("Height");
const QString kWidth = QStringLiteral("Width");

} // namespace

bool SaveWindowSettings(const QString &keyPath, const TWindowPlacement &window,
                        const TSettingsList &list)
{
    TRegistry reg;
    if (!reg.OpenKey(keyPath, true))
        return false;

    // Only an outside edit of the store turns saving off; a value that is
    // not an integer leaves it on.
    const bool save = !reg.ValueExists(kSaveWindowPos) || reg.ReadInteger(kSaveWindowPos, 1) != 0;
    // Writing the flag back creates it on the first save and turns any other integer, such as 5,
    // into 1.
    reg.WriteInteger(kSaveWindowPos, save ? 1 : 0);
    if (!save) {
        reg.CloseKey();
        // Here false means that saving is turned off, not that writing failed.
        return false;
    }

    reg.WriteInteger(kMaximized, window.maximized ? 1 : 0);
    // A maximized or minimized window leaves the bounds of an earlier save in the store.
    if (window.IsNormal()) {
        reg.WriteInteger(kTop, window.normalBounds.top());
        reg.WriteInteger(kLeft, window.normalBounds.left());
        reg.WriteInteger(kHeight, window.normalBounds.height());
        reg.WriteInteger(kWidth, window.normalBounds.width());
    }

    const QLatin1String deleteMarker(kDeleteSettingMarker);
    for (const QString &line : list.Lines()) {
        // This test must come first: a marked line also has a name, and the next branch would
        // store the marker as its value.
        if (TSettingsList::ValueOf(line) == deleteMarker) {
            reg.DeleteValue(TSettingsList::NameOf(line));
        } else if (TSettingsList::HasName(line)) {
            reg.WriteString(TSettingsList::NameOf(line), TSettingsList::ValueOf(line));
        } else if (!line.isEmpty()) {
            // A line without "=" is stored as a name with an empty value.
            reg.WriteString(line, QString());
        }
    }
    return reg.CloseKey();
}

bool LoadWindowSettings(const QString &keyPath, TWindowPlacement &window, TSettingsList &list)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(keyPath))
        return false;

    bool placed = false;
    // "Top" alone decides whether bounds are loaded; the other three are not looked at without it.
    if (reg.ValueExists(kTop)) {
        // A bound that is missing or not an integer keeps the window's own.
        QRect r = window.normalBounds;
        const int top = reg.ReadInteger(kTop, r.top());
        const int left = reg.ReadInteger(kLeft, r.left());
        const int height = reg.ReadInteger(kHeight, r.height());
        const int width = reg.ReadInteger(kWidth, r.width());
        window.normalBounds = QRect(left, top, width, height);
        window.boundsLoaded = true;
        placed = true;
    }
    if (reg.ValueExists(kMaximized)) {
        // A stored 0 does not clear a flag that is already set, but it still counts as a
        // placement.
        if (reg.ReadInteger(kMaximized, 0) != 0)
            window.maximized = true;
        placed = true;
    }

    for (int i = 0; i < list.Count(); ++i) {
        const QString &line = list.Line(i);
        const QString name = TSettingsList::HasName(line) ? TSettingsList::NameOf(line) : line;
        // Names that are not stored keep the value they have in the list, and the line keeps its
        // own spelling of the name.
        if (!name.isEmpty() && reg.ValueExists(name))
            list.SetLine(i, name + QLatin1Char('=') + reg.ReadString(name));
    }

    reg.CloseKey();
    window.placed = placed;
    return placed;
}

QRect FitRectOnArea(const QRect &bounds, const QRect &area)
{
    QRect r = bounds;
    // The right and bottom edges are handled before the left and top, so the latter win when
    // bounds are too large. With an area from 0 to 99, a rectangle 150 wide at 20 first moves to
    // -50 and then to 0.
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

QRect FitWindowOnArea(const QRect &bounds, const QSize &minimum, const QMargins &frame, const QRect &area)
{
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    // The last expandedTo lets the minimum win over the room. With a minimum of 400, a width of
    // 1200 becomes 1000 in a room of 1000, but 400 in a room of 300.
    const QSize size = bounds.size().expandedTo(minimum).boundedTo(room).expandedTo(minimum);
    // The frame is added so that it is kept inside the area too, then taken off again to return
    // bounds of the same kind as those passed in.
    const QRect outer = QRect(bounds.topLeft(), size).marginsAdded(frame);
    return FitRectOnArea(outer, area).marginsRemoved(frame);
}
