// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRecurringEditor, the "Recurring Entry" dialog: what a recurring entry
// enters and when. OK is refused (with a message that says why) while the
// description is empty, the amount is not above zero or the end comes
// before the first date.
#include "recurring/RecurringEntry.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class TRecurringEditor : public QDialog {
    Q_OBJECT
public:
    TRecurringEditor(QWidget *parent, const TRecurringEntry &entry, const QString &caption);

    // The entry as the dialog shows it (the record of what was dealt with
    // kept from the entry it was given).
    TRecurringEntry Entry() const;
    // Why OK would be refused, or empty.
    QString Problem() const;

    QLineEdit *DescEdit = nullptr, *CatEdit = nullptr, *AmountEdit = nullptr;
    QCheckBox *cbDeposit = nullptr, *cbAutomatic = nullptr;
    QComboBox *cbCheckRule = nullptr, *cbUnit = nullptr, *cbDay = nullptr;
    QDateEdit *dtpFirst = nullptr, *dtpLast = nullptr;
    QSpinBox *seEvery = nullptr, *seCount = nullptr;
    QRadioButton *rbNever = nullptr, *rbOnDate = nullptr, *rbAfter = nullptr;
    QLabel *lblNext = nullptr;
    QDialogButtonBox *Buttons = nullptr;

    void accept() override;

private:
    void UpdateControls();

    TRecurringEntry FEntry;
};
