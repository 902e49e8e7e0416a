// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRecurringWindow, "Recurring Entries": the register's recurring entries
// (description, amount, repeat in words, next date, status: due, overdue by
// N days, upcoming or ended) with New, Edit, Delete and Enter Now; its
// status bar gives the forecast balance at the end of next month. Every
// change is one undo step of the register's history.
#include "support/ui/CommandRunner.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
class TRecurringBook;
class TRegisterDoc;

class TRecurringWindow : public QDialog {
    Q_OBJECT
public:
    TRecurringWindow(QWidget *parent, TRecurringBook &book, TRegisterDoc &doc, TCommandRunner run);

    void Refresh();
    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnEnterNowClick();

    QTableWidget *EntryList = nullptr;
    QPushButton *btnNew = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnEnterNow = nullptr,
                *btnClose = nullptr;
    QLabel *StatusLabel = nullptr;

private:
    int CurrentIndex() const;
    void UpdateButtons();

    TRecurringBook &FBook;
    TRegisterDoc &FDoc;
    TCommandRunner FRun;
};
