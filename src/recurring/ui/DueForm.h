// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TDueForm, "Recurring Entries Due": one row for each occurrence due, oldest
// first, with its date, a tick (ticked at first) and its amount, which may
// be changed (a bill that varies). Enter (the default button) enters the
// ticked ones as one undo step with one save; Skip passes over the unticked
// ones for good and leaves the others in the list; Later closes and asks
// again next time.
#include "recurring/DueOccurrences.h"
#include "support/ui/CommandRunner.h"

#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class TRecurringBook;

class TDueForm : public QDialog {
    Q_OBJECT
public:
    TDueForm(QWidget *parent, TRecurringBook &book, std::vector<TOccurrence> due, TCommandRunner run);

    // The rows as shown: ticked or not, amounts as typed (an amount that
    // does not read is 0).
    std::vector<TOccurrence> Rows(bool ticked) const;
    // What Enter entered (the descriptions), for the status line.
    const QStringList &Entered() const { return FEntered; }

    void btnEnterClick();
    void btnSkipClick();

    QTableWidget *DueGrid = nullptr;
    QLabel *lblHelp = nullptr;
    QPushButton *btnEnter = nullptr, *btnSkip = nullptr, *btnLater = nullptr;

private:
    void Fill();
    void UpdateButtons();
    // False (after a message) when a ticked row's amount is not above zero.
    bool AmountsRead(const std::vector<TOccurrence> &rows);

    TRecurringBook &FBook;
    std::vector<TOccurrence> FDue;
    TCommandRunner FRun;
    QStringList FEntered;
};
