// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TSplitForm, the split dialog: the last date to keep in the current register and the
// name of the new register file. The split itself is TRegisterDoc::SplitRegister.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class TDatePicker;
class TRegisterDoc;

class TSplitForm : public QDialog {
    Q_OBJECT
public:
    explicit TSplitForm(QWidget *parent = nullptr);

    TDatePicker *DateEdit = nullptr;
    QLineEdit *NameEdit = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // Proposes to keep everything up to the end of last year and to name the
    // new file after this year.
    void FormShow();
    // Trims the name; closes with OK only for a date and a name.
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *FDateLabel = nullptr;
    QLabel *FNameLabel = nullptr;
};

// The File > Split... command: asks for the date and the name and splits
// the register when the dialog closes with OK.
void RunSplitCommand(QWidget *owner, TRegisterDoc &doc);
