// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRegisterFilter, the register filter of the main window: Data > "&Filter"
// (Ctrl+Shift+F, checked while the filter bar shows), the bar above the
// grid, and the grid's model told which rows to show. While the bar's rules
// narrow the register the filter is active: the grid shows the matching
// entries in register order, the commands that act on the whole register
// (the ones given to HoldWhileActive) are disabled with a hint that says
// why, and the status bar gives what the shown entries add up to.
//
// The shown rows follow the register: a removed entry goes, an entry whose
// change makes it match appears, and one that an edit makes stop matching
// stays until the rules change (so that the row being worked on never
// disappears). When entries move (an import, an undo, a placement by date)
// the rows are found afresh.
#include "filter/RowSelection.h"
#include "register/RegisterTable.h"
#include "support/ui/CommandRunner.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QWidget;
class TFilterBar;
class TRegisterDoc;
class TRegisterModel;

class TRegisterFilter : public QObject, public TTableObserver {
    Q_OBJECT
public:
    // grid shows model; it takes the focus when the bar hides with the focus
    // in it.
    TRegisterFilter(QWidget *window, QMenu *dataMenu, TRegisterDoc &doc, TRegisterModel *model, QWidget *grid,
                    TCommandRunner run);
    ~TRegisterFilter() override;

    QAction *mmDataFilter = nullptr;
    TFilterBar *Bar() const { return FBar; }

    // Whether the filter narrows the grid now.
    bool Active() const { return FActive; }
    // The register rows shown, in order (table rows, the first entry 1);
    // every entry row while the filter is not active.
    std::vector<int> ShownRows() const;
    // The shown rows while active, otherwise null (no copy).
    const std::vector<int> *ActiveRows() const;
    // What the shown entries add up to.
    TRowTotals Totals() const { return FTotals; }
    // "Showing N of M entries   Payments: X   Deposits: Y   Net: Z" while
    // active, otherwise empty.
    QString StatusText() const;

    // Disables action while the filter is active, its hint (in the status
    // line and as the menu's tool tip) saying why.
    void HoldWhileActive(QAction *action);
    // Where the category names in use come from.
    void SetCategorySource(std::function<QStringList()> source) { FCategorySource = std::move(source); }
    // Where a message for the status line goes (empty: the usual status).
    void SetStatusSink(std::function<void(const QString &)> sink) { FStatusSink = std::move(sink); }
    // The entry panel entered an entry, now the current row: when the
    // filter hides it, the status line says so.
    void EntryEntered();

signals:
    // The shown rows, the totals or Active() changed.
    void Changed();

private:
    void SetBarShown(bool on);
    void Apply();
    void UpdateHolds();
    void ScheduleTotals();
    void UpdateTotals();

    void EndResetTable() override;
    void EndInsertRows() override { ScheduleTotals(); }
    void EndRemoveRows() override { ScheduleTotals(); }
    void RowsChanged(int first, int last, int firstCol, int lastCol) override;

    TRegisterDoc &FDoc;
    TRegisterModel *FModel;
    QWidget *FGrid;
    TFilterBar *FBar;
    bool FActive = false;
    std::unique_ptr<TRowMatcher> FMatcher;   // the rules applied now
    TFilterRules FShownRules;                 // the rules the grid's rows were found with
    TRowTotals FTotals;
    bool FTotalsPending = false;
    struct THeld {
        QAction *action;
        QString hint;
    };
    std::vector<THeld> FHeld;
    std::function<QStringList()> FCategorySource;
    std::function<void(const QString &)> FStatusSink;
    bool FHiddenTold = false;   // the status line says a new entry is hidden
};
