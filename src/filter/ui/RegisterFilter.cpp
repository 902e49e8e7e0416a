// SPDX-License-Identifier: GPL-3.0-or-later
#include "filter/ui/RegisterFilter.h"
#include "filter/ui/FilterBar.h"
#include "register/RegisterDoc.h"
#include "register/RegisterModel.h"
#include "support/ui/MenuItem.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <numeric>

TRegisterFilter::TRegisterFilter(QWidget *window, QMenu *dataMenu, TRegisterDoc &doc, TRegisterModel *model,
                                 QWidget *grid, TCommandRunner run)
    : QObject(window), FDoc(doc), FModel(model), FGrid(grid)
{
    mmDataFilter = AddMenuItem(dataMenu, window, "mmDataFilter", QStringLiteral("&Filter"),
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
                               QStringLiteral("Shows only the entries that match, and what they add up to"));
    mmDataFilter->setCheckable(true);
    FBar = new TFilterBar(window);
    FBar->hide();
    connect(mmDataFilter, &QAction::toggled, this, [this, run](bool on) { run([this, on] { SetBarShown(on); }); });
    connect(FBar, &TFilterBar::RulesChanged, this, [this, run] { run([this] { Apply(); }); });
    connect(FBar, &TFilterBar::CloseRequested, mmDataFilter, [this] { mmDataFilter->setChecked(false); });
    connect(FBar, &TFilterBar::CategoriesWanted, this, [this] {
        if (FCategorySource)
            FBar->SetCategories(FCategorySource());
    });
    FDoc.Table().AddObserver(this);
}

TRegisterFilter::~TRegisterFilter() { FDoc.Table().RemoveObserver(this); }

std::vector<int> TRegisterFilter::ShownRows() const
{
    if (FActive)
        return FModel->ShownRows();
    std::vector<int> rows(size_t(std::max(0, FDoc.Table().RowCount() - 1)));
    std::iota(rows.begin(), rows.end(), 1);
    return rows;
}

const std::vector<int> *TRegisterFilter::ActiveRows() const { return FActive ? &FModel->ShownRows() : nullptr; }

QString TRegisterFilter::StatusText() const
{
    if (!FActive)
        return QString();
    // Counts grouped as amounts are, the same on every machine.
    const QLocale grouped(QLocale::English, QLocale::UnitedStates);
    return QStringLiteral("Showing %1 of %2 entries   Payments: %3   Deposits: %4   Net: %5")
        .arg(grouped.toString(qlonglong(FModel->ShownRows().size())),
             grouped.toString(qlonglong(FDoc.Table().RowCount() - 1)))
        .arg(AmountText(FTotals.payments), AmountText(FTotals.deposits), AmountText(FTotals.Net()));
}

void TRegisterFilter::HoldWhileActive(QAction *action)
{
    FHeld.push_back({action, action->statusTip()});
    // A menu shows no status line hint for a disabled item: its tool tip
    // says why instead.
    for (QObject *o : action->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(o))
            menu->setToolTipsVisible(true);
    UpdateHolds();
}

void TRegisterFilter::SetBarShown(bool on)
{
    if (FBar->isVisible() == on && on == mmDataFilter->isChecked())
        return;
    const bool hadFocus = FBar->isAncestorOf(QApplication::focusWidget());
    FBar->setVisible(on);
    if (on)
        FBar->TextEdit->setFocus();
    else if (hadFocus)
        FGrid->setFocus();
    Apply();
}

namespace {

// Whether the rules now let through no entry that the rules before hid: the
// text made longer at its end (each word of it then stands in at least as
// few entries), the other parts as they were.
bool OnlyNarrower(const TFilterRules &before, const TFilterRules &now)
{
    TFilterRules same = now;
    same.text = before.text;
    return now.text.size() > before.text.size() && now.text.startsWith(before.text) && same == before;
}

} // namespace

void TRegisterFilter::Apply()
{
    const TFilterRules rules = FBar->Rules();
    FMatcher = std::make_unique<TRowMatcher>(rules);
    const bool active = FBar->isVisibleTo(FBar->parentWidget()) && FMatcher->Narrows();
    FBar->ShowState(active, FMatcher->AmountUnreadable());
    if (active) {
        const TRegisterTable &table = FDoc.Table();
        // A key typed at the end of the text only narrows what is shown:
        // the rows shown (every entry the rules before let through, and
        // those edited since) are enough to look at.
        std::vector<int> rows = FActive && OnlyNarrower(FShownRules, rules)
                                    ? SelectRows(table, *FMatcher, FModel->ShownRows())
                                    : SelectRows(table, *FMatcher, 1, table.RowCount() - 1);
        FShownRules = rules;
        const bool currentShown = std::binary_search(rows.begin(), rows.end(), table.Row());
        const int last = rows.empty() ? -1 : rows.back();
        FActive = true;
        FModel->SetShownRows(std::move(rows));
        // When the filter hides the current entry, the last shown one
        // becomes current, so that a command acts on an entry in sight.
        if (!currentShown && last >= 1)
            FDoc.Table().SetCurrent(last, FDoc.Col());
    } else if (FActive) {
        FActive = false;
        FModel->ShowAllRows();
    }
    UpdateHolds();
    UpdateTotals();
}

void TRegisterFilter::UpdateHolds()
{
    for (const THeld &h : FHeld) {
        const QString why = QStringLiteral("Not while the filter is on: %1 acts on the whole register. "
                                           "Hide the filter (Ctrl+Shift+F) to use it.")
                                .arg(QString(h.action->text()).remove(u'&').remove(QStringLiteral("...")));
        h.action->setEnabled(!FActive);
        h.action->setStatusTip(FActive ? why : h.hint);
        h.action->setToolTip(FActive ? why : QString());
    }
}

void TRegisterFilter::EntryEntered()
{
    const bool hidden = FActive && !FModel->IndexOf(FDoc.Row(), 0).isValid();
    if (!FStatusSink || (!hidden && !FHiddenTold))
        return;
    FHiddenTold = hidden;
    // Said once the command is over, after the status line names the saved
    // register; an entry in sight takes the word back.
    QTimer::singleShot(0, this, [this, hidden] {
        if (FStatusSink)
            FStatusSink(hidden ? QStringLiteral("The new entry is in the register, but the filter hides it.")
                               : QString());
    });
}

void TRegisterFilter::ScheduleTotals()
{
    if (FTotalsPending || !FActive)
        return;
    FTotalsPending = true;
    QTimer::singleShot(0, this, [this] {
        FTotalsPending = false;
        UpdateTotals();
    });
}

void TRegisterFilter::UpdateTotals()
{
    FTotals = FActive ? TotalsOf(FDoc.Table(), FModel->ShownRows()) : TRowTotals();
    emit Changed();
}

void TRegisterFilter::EndResetTable()
{
    // Another register, or this one read again: the rules are applied anew.
    if (FActive)
        Apply();
}

void TRegisterFilter::RowsChanged(int first, int last, int firstCol, int lastCol)
{
    if (!FActive || firstCol > colDeposit || lastCol < colDate)
        return;
    const TRegisterTable &table = FDoc.Table();
    if (first == last) {
        // One entry changed (an edit, a mark): shown when it matches now,
        // and never hidden by the change.
        FModel->ShowMoreRows(SelectRows(table, *FMatcher, first, last));
    } else {
        // Entries moved (an import, a placement by date, an undo): the rows
        // are found afresh, as what each row holds may have changed.
        std::vector<int> rows = SelectRows(table, *FMatcher, 1, table.RowCount() - 1);
        if (rows != FModel->ShownRows())
            FModel->SetShownRows(std::move(rows));
    }
    ScheduleTotals();
}
