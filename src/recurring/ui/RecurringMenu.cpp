// SPDX-License-Identifier: GPL-3.0-or-later
#include "recurring/ui/RecurringMenu.h"
#include "recurring/ui/DueForm.h"
#include "recurring/ui/RecurringEditor.h"
#include "recurring/ui/RecurringWindow.h"
#include "register/RegisterDoc.h"
#include "support/AppError.h"
#include "support/Clock.h"
#include "support/Strings.h"
#include "support/Threads.h"
#include "support/ui/MenuItem.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>

TRecurringMenu::TRecurringMenu(QWidget *window, QMenu *dataMenu, QMenu *editMenu, QMenu *gridMenu,
                               TRegisterDoc &doc, TCommandRunner run)
    : QObject(window), FWindow(window), FDoc(doc), FRun(run), FBook(std::make_unique<TRecurringBook>(doc))
{
    setObjectName(QStringLiteral("RecurringMenu"));
    // Queued: a change may come in the middle of a command.
    FBook->OnChanged = [this] { QMetaObject::invokeMethod(this, &TRecurringMenu::Changed, Qt::QueuedConnection); };
    dataMenu->addSeparator();
    mmDataRecurring = AddMenuItem(dataMenu, window, "mmDataRecurring", QStringLiteral("Recurring &Entries..."), {},
                                  QStringLiteral("Lists the register's recurring entries: rent, pay, bills"));
    run.Connect(mmDataRecurring, &QAction::triggered, this, &TRecurringMenu::mmDataRecurringClick);
    if (editMenu) {
        editMenu->addSeparator();
        mmEditMakeRecurring = AddMenuItem(editMenu, window, "mmEditMakeRecurring", QStringLiteral("Make Re&curring..."),
                                          {}, QStringLiteral("Makes a recurring entry from the current entry"));
        run.Connect(mmEditMakeRecurring, &QAction::triggered, this, &TRecurringMenu::mmEditMakeRecurringClick);
    }
    if (gridMenu) {
        gridMenu->addSeparator();
        pmgMakeRecurring = AddMenuItem(gridMenu, window, "pmgMakeRecurring", QStringLiteral("Make Re&curring..."));
        run.Connect(pmgMakeRecurring, &QAction::triggered, this, &TRecurringMenu::mmEditMakeRecurringClick);
    }

    // Every load offers what is due, after the other followers of the load.
    FPreviousLoaded = FDoc.OnFileLoaded;
    FDoc.OnFileLoaded = [this](const QString &path) {
        if (FPreviousLoaded)
            FPreviousLoaded(path);
        CheckDueSoon();
    };
    FDay = ToQDate(Today());
    FDayTimer = new QTimer(this);
    FDayTimer->setInterval(60 * 1000);
    connect(FDayTimer, &QTimer::timeout, this, &TRecurringMenu::CheckDate);
    FDayTimer->start();
}

TRecurringMenu::~TRecurringMenu() { FDoc.OnFileLoaded = FPreviousLoaded; }

TRecurringMenu *TRecurringMenu::Of(QWidget *window)
{
    return window ? window->findChild<TRecurringMenu *>(QStringLiteral("RecurringMenu"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

TRecurringBook *TRecurringMenu::BookOf(QWidget *window)
{
    TRecurringMenu *menu = Of(window);
    return menu ? menu->FBook.get() : nullptr;
}

void TRecurringMenu::CheckDueSoon()
{
    QTimer::singleShot(0, this, [this] { CheckDue(); });
}

void TRecurringMenu::CheckDate()
{
    const QDate today = ToQDate(Today());
    if (today != FDay)
        CheckDue();
}

void TRecurringMenu::CheckDue()
{
    if (FChecking)
        return;
    // Never over another dialog or in the middle of a command (also one
    // whose long step runs beside the window, which keeps painting).
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || TReadingBeside::Any()) {
        QTimer::singleShot(500, this, [this] { CheckDue(); });
        return;
    }
    FDay = ToQDate(Today());
    // A second window on the same register (opened although it was in use)
    // leaves the entering to the first.
    if (!FDoc.HoldsLock())
        return;
    FChecking = true;
    FRun([this] {
        auto split = [this](std::vector<TOccurrence> &automatic, std::vector<TOccurrence> &asked) {
            automatic.clear();
            asked.clear();
            for (const TOccurrence &o : FBook->Due(FDay))
                (FBook->Entries()[size_t(o.entry)].automatic ? automatic : asked).push_back(o);
        };
        std::vector<TOccurrence> automatic, asked;
        split(automatic, asked);
        if (!automatic.empty()) {
            const QStringList names = FBook->Enter(automatic);
            if (!names.isEmpty())
                FDoc.View()->ShowStatus(QStringLiteral("%1 entered: %2").arg(RecurringCountText(int(names.size())),
                                                                              names.join(QStringLiteral(", "))));
            split(automatic, asked);   // as the file now stands
        }
        if (asked.empty())
            return;
        TDueForm form(FWindow, *FBook, std::move(asked), FRun);
        if (form.exec() == QDialog::Accepted && !form.Entered().isEmpty())
            FDoc.View()->ShowStatus(QStringLiteral("%1 entered: %2").arg(RecurringCountText(int(form.Entered().size())),
                                                                          form.Entered().join(QStringLiteral(", "))));
    });
    FChecking = false;
}

void TRecurringMenu::mmDataRecurringClick()
{
    FDoc.RequireOpen();
    TRecurringWindow window(FWindow, *FBook, FDoc, FRun);
    window.exec();
}

void TRecurringMenu::mmEditMakeRecurringClick()
{
    FDoc.RequireOpen();
    FBook->Sync();
    if (!FBook->HasRegister())
        throw AppError(QStringLiteral("Open a register first: recurring entries belong to a register."));
    const TRegisterTable &t = FDoc.Table();
    const int r = FDoc.Row();
    TRecurringEntry e;
    if (r >= 1 && r < t.RowCount()) {
        e.description = TrimBlanks(t.Cell(colDesc, r));
        e.category = TrimBlanks(t.Cell(colCat, r));
        const bool payment = IsPaymentText(t.CellView(colPayment, r));
        e.deposit = !payment;
        const TAmount a = ReadAmountText(t.CellView(payment ? colPayment : colDeposit, r));
        e.amount = a > 0 ? a : 0;
        const QDate date = QDate::fromString(TrimBlanks(t.Cell(colDate, r)), QStringLiteral("yyyy-MM-dd"));
        // Monthly on the entry's day, the first one month after it.
        const QDate from = date.isValid() ? date : ToQDate(Today());
        e.unit = TRepeatUnit::Months;
        e.every = 1;
        e.day = from.day();
        e.first = from.addMonths(1);
    } else {
        e.first = ToQDate(Today()).addMonths(1);
    }
    TRecurringEditor editor(FWindow, e, QStringLiteral("Make Recurring"));
    if (editor.exec() != QDialog::Accepted)
        return;
    FBook->Add(editor.Entry(), QStringLiteral("Make Recurring"));
    FDoc.View()->ShowStatus(QStringLiteral("%1 repeats %2; next on %3.")
                                .arg(editor.Entry().description, editor.Entry().RepeatText().toLower(),
                                     editor.Entry().NextDate().toString(Qt::ISODate)));
}
