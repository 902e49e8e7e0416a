// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The register grid (MainGrid): the table view over the document with its
// model, the drawing of its cells and its column widths; its popup menu
// (pmMainGrid) on the current entry, and the gestures: F8 ticks the entry
// off, the right button and the menu key open the popup; in tick-off mode
// (Reconciliation Mode) whole rows are selected, no cell is edited, and
// space and a double click tick the entry off.
#include "support/ui/CommandRunner.h"

#include <QObject>

class QAction;
class QKeyEvent;
class QMenu;
class QTableView;
class QWidget;
class TRegisterColumns;
class TRegisterDoc;
class TRegisterModel;
class TSettings;

class TRegisterGrid : public QObject {
    Q_OBJECT
public:
    // keyFilter watches the grid and every cell editor (the window's
    // shortcuts win over the editor's own use of their keys).
    TRegisterGrid(QWidget *window, TRegisterDoc &doc, TSettings &settings, QObject *keyFilter, TCommandRunner run);
    // Destroys the column widths, the grid and its model, in that order.
    ~TRegisterGrid() override;

    QTableView *MainGrid = nullptr;
    TRegisterModel *Model = nullptr;
    TRegisterColumns *Columns = nullptr;
    QMenu *pmMainGrid = nullptr;
    QAction *pmgRecon = nullptr, *pmgDelete = nullptr, *pmgMoveUp = nullptr, *pmgMoveDown = nullptr;

    // The popup's commands on the current entry.
    void pmgReconClick();
    void pmgDeleteClick();
    void pmgMoveUpClick();
    void pmgMoveDownClick();
    // The popup is opening: its check mark shows the current entry's.
    void pmMainGridPopup();

    bool TickOff() const { return FTickOff; }
    // Switches tick-off mode; an open cell editor commits its text first.
    void SetTickOff(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FollowCurrentCell(int row, int col);
    // When a filter hides the current entry, a shown one becomes current.
    void ScheduleShownCurrent();
    bool CurrentShown() const;
    void GridCurrentChanged();
    bool GridKeyPress(QKeyEvent *event);
    // Whether the event would begin an edit of a cell (a double click, F2
    // or a typed character).
    bool StartsEdit(QObject *watched, QEvent *event) const;

    TRegisterDoc &FDoc;
    QObject *FKeyFilter;
    TCommandRunner FRun;
    bool FTickOff = false;
    bool FSyncingCurrent = false;
    bool FFixPending = false;
};
