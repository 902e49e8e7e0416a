// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TWelcomeForm, the welcome dialog of the first run, which creates the first register.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TDatePicker;
class TRegisterDoc;

class TWelcomeForm : public QDialog {
    Q_OBJECT
public:
    explicit TWelcomeForm(QWidget *parent = nullptr);

    QLineEdit *FileEdit;
    TDatePicker *DateEdit;
    QLineEdit *BalanceEdit;
    QLineEdit *DescEdit;
    QPushButton *btnOK;
    QPushButton *btnCancel;

public slots:
    // Leaving the balance box: the amount again as "0.00", or "0.00" when it does not read.
    void BalanceEditExit();
    void btnOKClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The first-run message: proposes a register, and when the user confirms,
// creates it with its beginning balance and loads it into doc. Cancel
// creates nothing and leaves LastFile as it was. A register that cannot be
// written throws EFileError for the window's error report.
void RunFirstRun(QWidget *owner, TRegisterDoc &doc);
