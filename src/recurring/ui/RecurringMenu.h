// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRecurringMenu: the recurring entries of the main window's register. It
// adds Data > "Recurring &Entries..." (the managing window), and "Make
// Re&curring..." to the Edit menu and the grid's popup (the editor filled
// from the current entry: monthly on its day, first one month after it).
//
// It offers what is due when a register is loaded and when the date changes
// while the window is open: those marked "enter without asking" are entered
// at once and named in the status bar, the others are shown in "Recurring
// Entries Due". Never while another dialog or command is running: then it
// asks again a moment later.
#include "recurring/RecurringBook.h"
#include "support/ui/CommandRunner.h"

#include <QDate>
#include <QObject>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTimer;
class QWidget;
class TRegisterDoc;

class TRecurringMenu : public QObject {
    Q_OBJECT
public:
    TRecurringMenu(QWidget *window, QMenu *dataMenu, QMenu *editMenu, QMenu *gridMenu, TRegisterDoc &doc,
                   TCommandRunner run);
    ~TRecurringMenu() override;

    TRecurringBook &Book() { return *FBook; }
    // The recurring entries of the window's register, for other windows
    // (the Charts window's forecast); nullptr when window has none.
    static TRecurringBook *BookOf(QWidget *window);
    static TRecurringMenu *Of(QWidget *window);

    void mmDataRecurringClick();
    void mmEditMakeRecurringClick();
    // Offers what is due today (at a load, at a change of the date).
    void CheckDue();
    // Checks whether the date changed since the last check (the timer's tick).
    void CheckDate();

    QAction *mmDataRecurring = nullptr, *mmEditMakeRecurring = nullptr, *pmgMakeRecurring = nullptr;

signals:
    // The recurring entries changed (the forecast is drawn again).
    void Changed();

private:
    void CheckDueSoon();

    QWidget *FWindow;
    TRegisterDoc &FDoc;
    TCommandRunner FRun;
    std::unique_ptr<TRecurringBook> FBook;
    std::function<void(const QString &)> FPreviousLoaded;  // the load's follower before this one
    QTimer *FDayTimer = nullptr;
    QDate FDay;           // the day of the last check
    bool FChecking = false;
};
