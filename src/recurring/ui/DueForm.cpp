// SPDX-License-Identifier: GPL-3.0-or-later
#include "recurring/ui/DueForm.h"
#include "recurring/RecurringBook.h"
#include "support/MsgDlg.h"
#include "support/ui/Named.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

enum { colDueDate, colDueDesc, colDueAmount, colDueKind };
const QString kCaption = QStringLiteral("Recurring Entries Due");

} // namespace

TDueForm::TDueForm(QWidget *parent, TRecurringBook &book, std::vector<TOccurrence> due, TCommandRunner run)
    : QDialog(parent), FBook(book), FDue(std::move(due)), FRun(run)
{
    setObjectName(QStringLiteral("DueForm"));
    setWindowTitle(kCaption);

    lblHelp = Named(new QLabel(QStringLiteral("Enter adds the ticked entries to the register. Skip passes over the "
                                              "unticked ones for good; Later asks again next time."), this),
                    "lblHelp");
    lblHelp->setWordWrap(true);
    DueGrid = Named(new QTableWidget(this), "DueGrid");
    DueGrid->setAccessibleName(QStringLiteral("Recurring entries due"));
    DueGrid->setColumnCount(4);
    DueGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Date"), QStringLiteral("Description"), QStringLiteral("Amount"), QStringLiteral("Type")});
    DueGrid->verticalHeader()->hide();
    DueGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DueGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DueGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    DueGrid->setTabKeyNavigation(false);
    DueGrid->horizontalHeader()->setSectionResizeMode(colDueDesc, QHeaderView::Stretch);

    btnEnter = Named(new QPushButton(QStringLiteral("&Enter"), this), "btnEnter");
    btnSkip = Named(new QPushButton(QStringLiteral("&Skip"), this), "btnSkip");
    btnLater = Named(new QPushButton(QStringLiteral("&Later"), this), "btnLater");
    btnEnter->setDefault(true);
    btnEnter->setToolTip(QStringLiteral("Enters the ticked entries in the register"));
    btnSkip->setToolTip(QStringLiteral("Marks the unticked entries as skipped: they are not offered again"));
    btnLater->setToolTip(QStringLiteral("Closes this list; the entries are offered again next time"));
    connect(btnEnter, &QPushButton::clicked, this, &TDueForm::btnEnterClick);
    connect(btnSkip, &QPushButton::clicked, this, &TDueForm::btnSkipClick);
    connect(btnLater, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnEnter);
    buttons->addWidget(btnSkip);
    buttons->addWidget(btnLater);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(lblHelp);
    lay->addWidget(DueGrid, 1);
    lay->addLayout(buttons);

    Fill();
    connect(DueGrid, &QTableWidget::itemChanged, this, &TDueForm::UpdateButtons);
    const QFontMetrics fm(font());
    resize(qMax(560, fm.horizontalAdvance(QStringLiteral("x")) * 80), qMax(320, fm.height() * 14));
    DueGrid->setFocus();
}

void TDueForm::Fill()
{
    const QSignalBlocker block(DueGrid);
    const auto &entries = FBook.Entries();
    FDue.erase(std::remove_if(FDue.begin(), FDue.end(),
                              [&](const TOccurrence &o) { return o.entry < 0 || size_t(o.entry) >= entries.size(); }),
               FDue.end());
    DueGrid->setRowCount(int(FDue.size()));
    for (int r = 0; r < int(FDue.size()); ++r) {
        const TOccurrence &o = FDue[size_t(r)];
        const TRecurringEntry &e = entries[size_t(o.entry)];
        auto *date = new QTableWidgetItem(o.date.toString(Qt::ISODate));
        date->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        date->setCheckState(Qt::Checked);
        auto *desc = new QTableWidgetItem(e.description);
        desc->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto *amount = new QTableWidgetItem(AmountText(o.amount));
        amount->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        amount->setToolTip(QStringLiteral("Type another amount for a bill that varies"));
        auto *kind = new QTableWidgetItem(e.deposit ? QStringLiteral("deposit") : QStringLiteral("payment"));
        kind->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        DueGrid->setItem(r, colDueDate, date);
        DueGrid->setItem(r, colDueDesc, desc);
        DueGrid->setItem(r, colDueAmount, amount);
        DueGrid->setItem(r, colDueKind, kind);
    }
    DueGrid->resizeColumnToContents(colDueDate);
    DueGrid->resizeColumnToContents(colDueAmount);
    DueGrid->resizeColumnToContents(colDueKind);
    if (DueGrid->rowCount() > 0)
        DueGrid->setCurrentCell(0, colDueDate);
    UpdateButtons();
}

std::vector<TOccurrence> TDueForm::Rows(bool ticked) const
{
    std::vector<TOccurrence> rows;
    for (int r = 0; r < DueGrid->rowCount(); ++r) {
        if ((DueGrid->item(r, colDueDate)->checkState() == Qt::Checked) != ticked)
            continue;
        TOccurrence o = FDue[size_t(r)];
        TAmount a = 0;
        o.amount = ParseAmount(DueGrid->item(r, colDueAmount)->text().remove(QLatin1Char(',')).trimmed(), a) ? a : 0;
        rows.push_back(o);
    }
    return rows;
}

void TDueForm::UpdateButtons()
{
    btnEnter->setEnabled(!Rows(true).empty());
    btnSkip->setEnabled(!Rows(false).empty());
}

bool TDueForm::AmountsRead(const std::vector<TOccurrence> &rows)
{
    for (const TOccurrence &o : rows) {
        if (RoundToCents(o.amount) > 0)
            continue;
        const auto &entries = FBook.Entries();
        const QString desc = size_t(o.entry) < entries.size() ? entries[size_t(o.entry)].description : QString();
        WarningMsg(QStringLiteral("The amount of %1 on %2 is not an amount above zero.")
                       .arg(desc, o.date.toString(Qt::ISODate)),
                   kCaption, this);
        return false;
    }
    return true;
}

void TDueForm::btnEnterClick()
{
    // A cell being edited gives its text first (its editor commits when it
    // loses the focus), also when the button was reached by its key.
    btnEnter->setFocus();
    const std::vector<TOccurrence> rows = Rows(true);
    if (rows.empty() || !AmountsRead(rows))
        return;
    QStringList entered;
    if (!FRun([&] { entered = FBook.Enter(rows); }))
        return;
    FEntered = entered;
    accept();
}

void TDueForm::btnSkipClick()
{
    btnSkip->setFocus();
    const std::vector<TOccurrence> rows = Rows(false);
    if (rows.empty() || !FRun([&] { FBook.Skip(rows); }))
        return;
    // The ticked ones stay, as typed, to be entered or left for later.
    {
        const QSignalBlocker block(DueGrid);
        for (int r = DueGrid->rowCount(); r-- > 0;)
            if (DueGrid->item(r, colDueDate)->checkState() != Qt::Checked) {
                DueGrid->removeRow(r);
                FDue.erase(FDue.begin() + r);
            }
    }
    if (FDue.empty()) {
        accept();
        return;
    }
    UpdateButtons();
}
