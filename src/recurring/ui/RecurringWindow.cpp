// SPDX-License-Identifier: GPL-3.0-or-later
#include "recurring/ui/RecurringWindow.h"
#include "recurring/Forecast.h"
#include "recurring/RecurringBook.h"
#include "recurring/ui/RecurringEditor.h"
#include "register/RegisterDoc.h"
#include "support/AppError.h"
#include "support/Clock.h"
#include "support/MsgDlg.h"
#include "support/ui/Named.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Recurring Entries");

} // namespace

TRecurringWindow::TRecurringWindow(QWidget *parent, TRecurringBook &book, TRegisterDoc &doc, TCommandRunner run)
    : QDialog(parent), FBook(book), FDoc(doc), FRun(run)
{
    setObjectName(QStringLiteral("RecurringWindow"));
    setWindowTitle(kCaption);

    EntryList = Named(new QTableWidget(this), "EntryList");
    EntryList->setAccessibleName(QStringLiteral("Recurring entries"));
    EntryList->setColumnCount(5);
    EntryList->setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("Amount"),
                                          QStringLiteral("Repeat"), QStringLiteral("Next Date"),
                                          QStringLiteral("Status")});
    EntryList->verticalHeader()->hide();
    EntryList->setSelectionBehavior(QAbstractItemView::SelectRows);
    EntryList->setSelectionMode(QAbstractItemView::SingleSelection);
    EntryList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EntryList->setTabKeyNavigation(false);
    EntryList->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    EntryList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(EntryList, &QTableWidget::itemDoubleClicked, this, [this] { btnEditClick(); });
    connect(EntryList, &QTableWidget::currentCellChanged, this, &TRecurringWindow::UpdateButtons);

    btnNew = Named(new QPushButton(QStringLiteral("&New..."), this), "btnNew");
    btnEdit = Named(new QPushButton(QStringLiteral("&Edit..."), this), "btnEdit");
    btnDelete = Named(new QPushButton(QStringLiteral("&Delete"), this), "btnDelete");
    btnEnterNow = Named(new QPushButton(QStringLiteral("Enter &Now"), this), "btnEnterNow");
    btnClose = Named(new QPushButton(QStringLiteral("&Close"), this), "btnClose");
    btnEnterNow->setToolTip(QStringLiteral("Enters the next occurrence of the chosen entry in the register, on its date"));
    for (QPushButton *b : {btnNew, btnEdit, btnDelete, btnEnterNow, btnClose})
        b->setAutoDefault(false);
    connect(btnNew, &QPushButton::clicked, this, &TRecurringWindow::btnNewClick);
    connect(btnEdit, &QPushButton::clicked, this, &TRecurringWindow::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TRecurringWindow::btnDeleteClick);
    connect(btnEnterNow, &QPushButton::clicked, this, &TRecurringWindow::btnEnterNowClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    StatusLabel = Named(new QLabel(this), "StatusLabel");
    StatusLabel->setFrameShape(QFrame::StyledPanel);
    StatusLabel->setFrameShadow(QFrame::Sunken);

    auto *side = new QVBoxLayout;
    for (QPushButton *b : {btnNew, btnEdit, btnDelete, btnEnterNow})
        side->addWidget(b);
    side->addStretch(1);
    side->addWidget(btnClose);
    auto *body = new QHBoxLayout;
    body->addWidget(EntryList, 1);
    body->addLayout(side);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(body, 1);
    lay->addWidget(StatusLabel);

    // Room for the columns at the window's font, within the screen.
    const QFontMetrics fm(font());
    QSize size(qMax(760, fm.horizontalAdvance(QStringLiteral("x")) * 120), qMax(380, fm.height() * 16));
    if (const QScreen *screen = parent ? parent->screen() : nullptr)
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
    Refresh();
    EntryList->setFocus();
}

int TRecurringWindow::CurrentIndex() const
{
    const int r = EntryList->currentRow();
    return r >= 0 && size_t(r) < FBook.Entries().size() ? r : -1;
}

void TRecurringWindow::UpdateButtons()
{
    const int i = CurrentIndex();
    btnEdit->setEnabled(i >= 0);
    btnDelete->setEnabled(i >= 0);
    btnEnterNow->setEnabled(i >= 0 && FBook.Entries()[size_t(i)].NextDate().isValid());
}

void TRecurringWindow::Refresh()
{
    const int keep = EntryList->currentRow();
    QString problem;
    try {
        FBook.Sync();
    } catch (const std::exception &) {
        problem = FailureOf().message;
    }
    const QDate today = ToQDate(Today());
    const auto &entries = FBook.Entries();
    EntryList->setRowCount(int(entries.size()));
    for (int r = 0; r < int(entries.size()); ++r) {
        const TRecurringEntry &e = entries[size_t(r)];
        const QDate next = e.NextDate();
        const QStringList cells{e.description, (e.deposit ? QString() : QStringLiteral("-")) + AmountText(e.amount),
                                e.RepeatText(), next.isValid() ? next.toString(Qt::ISODate) : QString(),
                                DueStatusText(next, today)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c == 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            EntryList->setItem(r, c, item);
        }
    }
    if (!entries.empty())
        EntryList->setCurrentCell(qBound(0, keep, int(entries.size()) - 1), 0);

    if (!problem.isEmpty()) {
        StatusLabel->setText(problem);
    } else if (!FBook.HasRegister()) {
        StatusLabel->setText(QStringLiteral("Open a register to keep recurring entries for it."));
    } else if (entries.empty()) {
        StatusLabel->setText(QStringLiteral("No recurring entries yet: New adds one."));
    } else {
        const QDate end = QDate(today.year(), today.month(), 1).addMonths(2).addDays(-1);
        const TForecast f = ForecastBalance(FDoc.Table(), entries, today, BalanceOn(FDoc.Table(), today), end);
        StatusLabel->setText(QStringLiteral("Forecast balance at the end of %1: %2")
                                 .arg(QLocale().toString(end, QStringLiteral("MMMM yyyy")),
                                      f.IsEmpty() ? QString() : AmountText(f.points.back().balance)));
    }
    btnNew->setEnabled(problem.isEmpty() && FBook.HasRegister());
    UpdateButtons();
}

void TRecurringWindow::btnNewClick()
{
    TRecurringEntry e;
    e.first = ToQDate(Today());
    TRecurringEditor editor(this, e, QStringLiteral("New Recurring Entry"));
    if (editor.exec() != QDialog::Accepted)
        return;
    FRun([&] { FBook.Add(editor.Entry()); });
    Refresh();
    EntryList->setCurrentCell(EntryList->rowCount() - 1, 0);
}

void TRecurringWindow::btnEditClick()
{
    const int i = CurrentIndex();
    if (i < 0)
        return;
    const TRecurringEntry was = FBook.Entries()[size_t(i)];
    TRecurringEditor editor(this, was, QStringLiteral("Edit Recurring Entry"));
    if (editor.exec() != QDialog::Accepted)
        return;
    FRun([&] { FBook.Replace(i, was, editor.Entry()); });
    Refresh();
}

void TRecurringWindow::btnDeleteClick()
{
    const int i = CurrentIndex();
    if (i < 0)
        return;
    const TRecurringEntry was = FBook.Entries()[size_t(i)];
    if (!ConfirmYesNo(QStringLiteral("Delete the recurring entry \"%1\"? The entries it made stay in the register.")
                          .arg(was.description),
                      kCaption, this))
        return;
    FRun([&] { FBook.Remove(i, was); });
    Refresh();
}

void TRecurringWindow::btnEnterNowClick()
{
    const int i = CurrentIndex();
    if (i < 0)
        return;
    const TRecurringEntry &e = FBook.Entries()[size_t(i)];
    const QDate next = e.NextDate();
    if (!next.isValid())
        return;
    const QString desc = e.description;
    QStringList names;
    if (!FRun([&] { names = FBook.Enter({TOccurrence{i, next, e.amount}}, QStringLiteral("Enter Recurring Entry")); }))
        return;
    const QString done = names.isEmpty()
                             ? QStringLiteral("%1 of %2 is in the register already.").arg(desc, next.toString(Qt::ISODate))
                             : QStringLiteral("Entered %1 on %2.").arg(desc, next.toString(Qt::ISODate));
    Refresh();
    StatusLabel->setText(done + QLatin1Char(' ') + StatusLabel->text());
}
