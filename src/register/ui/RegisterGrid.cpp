// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/ui/RegisterGrid.h"
#include "register/RegisterDoc.h"
#include "register/RegisterModel.h"
#include "register/ui/RegisterColumns.h"
#include "register/ui/RegisterDelegate.h"
#include "support/ui/MenuItem.h"
#include "support/ui/Named.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>

TRegisterGrid::TRegisterGrid(QWidget *window, TRegisterDoc &doc, TSettings &settings, QObject *keyFilter,
                             TCommandRunner run)
    : QObject(window), FDoc(doc), FKeyFilter(keyFilter), FRun(run)
{
    MainGrid = new QTableView(window);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->setAccessibleName(QStringLiteral("Register"));
    Model = new TRegisterModel(FDoc, window);
    MainGrid->setModel(Model);
    MainGrid->setItemDelegate(new TRegisterDelegate(keyFilter, MainGrid));
    MainGrid->setShowGrid(true);
    MainGrid->setWordWrap(false);
    MainGrid->setTextElideMode(Qt::ElideRight);
    MainGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    MainGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    MainGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
    MainGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MainGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MainGrid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    MainGrid->setContextMenuPolicy(Qt::NoContextMenu);
    MainGrid->setTabKeyNavigation(false);
    QHeaderView *h = MainGrid->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setSectionsMovable(false);
    h->setHighlightSections(false);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->setStretchLastSection(false);
    h->setMinimumSectionSize(4);
    QHeaderView *v = MainGrid->verticalHeader();
    v->setVisible(false);
    v->setSectionResizeMode(QHeaderView::Fixed);  // uniform rows: nothing is measured per row
    Columns = new TRegisterColumns(MainGrid, static_cast<TRegisterDelegate *>(MainGrid->itemDelegate()),
                                   FDoc.Table(), settings, window);
    for (QObject *watched : {static_cast<QObject *>(MainGrid), static_cast<QObject *>(MainGrid->viewport())}) {
        watched->installEventFilter(keyFilter);
        watched->installEventFilter(this);
    }
    connect(Model, &TRegisterModel::currentCellChanged, this, &TRegisterGrid::FollowCurrentCell);
    connect(Model, &QAbstractItemModel::modelReset, this, [this] { FollowCurrentCell(FDoc.Row(), FDoc.Col()); });
    connect(MainGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TRegisterGrid::GridCurrentChanged);

    pmMainGrid = Named(new QMenu(window), "pmMainGrid");
    pmgRecon = AddMenuItem(pmMainGrid, window, "pmgRecon", QStringLiteral("Reconciled (F8)"));
    pmgRecon->setCheckable(true);
    pmgDelete = AddMenuItem(pmMainGrid, window, "pmgDelete", QStringLiteral("Delete"));
    pmgMoveUp = AddMenuItem(pmMainGrid, window, "pmgMoveUp", QStringLiteral("Move Up"));
    pmgMoveDown = AddMenuItem(pmMainGrid, window, "pmgMoveDown", QStringLiteral("Move Down"));
    run.Connect(pmgRecon, &QAction::triggered, this, &TRegisterGrid::pmgReconClick);
    run.Connect(pmgDelete, &QAction::triggered, this, &TRegisterGrid::pmgDeleteClick);
    run.Connect(pmgMoveUp, &QAction::triggered, this, &TRegisterGrid::pmgMoveUpClick);
    run.Connect(pmgMoveDown, &QAction::triggered, this, &TRegisterGrid::pmgMoveDownClick);
    connect(pmMainGrid, &QMenu::aboutToShow, this, &TRegisterGrid::pmMainGridPopup);
}

TRegisterGrid::~TRegisterGrid()
{
    delete Columns;  // it follows the table and watches the grid
    Columns = nullptr;
    // The grid is taken out of the event filters first: events it sends
    // while it is being destroyed must not reach a half-destroyed view.
    QTableView *grid = MainGrid;
    MainGrid = nullptr;
    for (QObject *watched : {static_cast<QObject *>(grid), static_cast<QObject *>(grid->viewport())}) {
        watched->removeEventFilter(this);
        watched->removeEventFilter(FKeyFilter);
    }
    delete grid;
    delete Model;
    Model = nullptr;
}

// ---------------------------------------------------------------------------
// The current cell: the table's and the grid's follow each other.

void TRegisterGrid::FollowCurrentCell(int row, int col)
{
    if (FSyncingCurrent || row < 1)
        return;
    FSyncingCurrent = true;
    const QModelIndex idx = Model->IndexOf(row, col);
    if (!idx.isValid())
        ScheduleShownCurrent();
    if (idx.isValid()) {
        MainGrid->selectionModel()->setCurrentIndex(
            idx, QItemSelectionModel::ClearAndSelect
                     | (FTickOff ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
        TRegisterColumns::ShowCell(MainGrid, idx);
    }
    FSyncingCurrent = false;
}

void TRegisterGrid::ScheduleShownCurrent()
{
    // Not at once: the command that moved the current row may go on
    // working on it.
    if (FFixPending)
        return;
    FFixPending = true;
    QTimer::singleShot(0, this, [this] {
        FFixPending = false;
        if (!CurrentShown()) {
            const int row = Model->ShownRowNear(FDoc.Row());
            if (row >= 1)
                FDoc.Table().SetCurrent(row, FDoc.Col());
        }
    });
}

bool TRegisterGrid::CurrentShown() const { return Model->IndexOf(FDoc.Row(), FDoc.Col()).isValid(); }

void TRegisterGrid::GridCurrentChanged()
{
    if (FSyncingCurrent)
        return;
    const QModelIndex idx = MainGrid->currentIndex();
    if (!idx.isValid())
        return;
    FSyncingCurrent = true;
    FDoc.Table().SetCurrent(Model->TableRow(idx), idx.column());
    FSyncingCurrent = false;
}

// ---------------------------------------------------------------------------
// The popup's commands

// A command on the current entry acts only on an entry the grid shows.
void TRegisterGrid::pmgReconClick()
{
    if (CurrentShown())
        FDoc.ToggleRecon();
}

void TRegisterGrid::pmgDeleteClick()
{
    if (CurrentShown())
        FDoc.DeleteEntry();
}

void TRegisterGrid::pmgMoveUpClick() { FDoc.MoveUpAndRecalc(); }

void TRegisterGrid::pmgMoveDownClick() { FDoc.MoveDownAndRecalc(); }

void TRegisterGrid::pmMainGridPopup()
{
    pmgRecon->setChecked(FDoc.Table().CellView(colRecon, FDoc.Row()) == QLatin1String("*"));
}

// ---------------------------------------------------------------------------
// Tick-off mode

void TRegisterGrid::SetTickOff(bool on)
{
    FTickOff = on;
    if (on) {
        // An open cell editor commits its text when it loses the focus.
        if (QWidget *fw = QApplication::focusWidget(); fw && MainGrid->viewport()->isAncestorOf(fw))
            MainGrid->setFocus();
        Model->SetEditable(false);
        MainGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        MainGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    } else {
        Model->SetEditable(true);
        MainGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
        MainGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::AnyKeyPressed);
    }
    const QModelIndex cur = MainGrid->currentIndex();
    if (cur.isValid())
        MainGrid->selectionModel()->setCurrentIndex(
            cur, QItemSelectionModel::ClearAndSelect | (on ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
}

// ---------------------------------------------------------------------------
// Gestures

bool TRegisterGrid::GridKeyPress(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier)
        || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        // The popup from the keyboard opens at the current cell.
        const QModelIndex idx = MainGrid->currentIndex();
        MainGrid->scrollTo(idx);
        const QRect cell = MainGrid->visualRect(idx).intersected(MainGrid->viewport()->rect());
        const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
        pmMainGrid->popup(MainGrid->viewport()->mapToGlobal(at));
        return true;
    }
    if (event->key() == Qt::Key_F8) {
        FRun([this] { pmgReconClick(); });
        return true;
    }
    if (FTickOff && event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        FRun([this] {
            pmgReconClick();
            // The next row of the grid, which a filter may show in place of
            // the next row of the register.
            const QModelIndex at = Model->IndexOf(FDoc.Row(), FDoc.Col());
            if (at.isValid() && at.row() + 1 < Model->rowCount())
                FDoc.Table().SetCurrent(Model->TableRow(at.siblingAtRow(at.row() + 1)), FDoc.Col());
        });
        return true;
    }
    return false;
}

bool TRegisterGrid::StartsEdit(QObject *watched, QEvent *event) const
{
    if (watched == MainGrid->viewport() && event->type() == QEvent::MouseButtonDblClick)
        return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    if (watched != MainGrid || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_F2)
        return true;
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool TRegisterGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (!MainGrid)
        return QObject::eventFilter(watched, event);
    if (!FDoc.IsOpen() && StartsEdit(watched, event)) {
        // No register is open: no edit begins, and the user is told why.
        FRun([this] { FDoc.RequireOpen(); });
        return true;
    }
    if (watched == MainGrid && event->type() == QEvent::KeyPress) {
        if (GridKeyPress(static_cast<QKeyEvent *>(event)))
            return true;
    } else if (watched == MainGrid->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::RightButton) {
            // The cell under the pointer becomes current before the menu opens.
            const QModelIndex idx = MainGrid->indexAt(me->position().toPoint());
            if (idx.isValid())
                MainGrid->setCurrentIndex(idx);
            pmMainGrid->popup(me->globalPosition().toPoint());
            return true;
        }
    } else if (watched == MainGrid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // In tick-off mode a double click ticks the entry off; otherwise the
        // grid's own handling (opening the cell editor) applies.
        if (FTickOff && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            FRun([this] { pmgReconClick(); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
