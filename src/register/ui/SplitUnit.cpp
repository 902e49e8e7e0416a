// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/ui/SplitUnit.h"
#include "register/RegisterDoc.h"
#include "support/Clock.h"
#include "support/Dates.h"
#include "support/Strings.h"
#include "support/ui/DatePicker.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Asks for a cut-off date and a new file name, then passes both to the document to split the
// register. Showing the dialog runs FormShow, which fills in the suggestions; btnOKClick accepts
// only when both boxes hold something usable; RunSplitCommand then reads the boxes and calls
// SplitRegister. The form itself changes no register data, so cancelling has no effect on the
// document.
TSplitForm::TSplitForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SplitForm"));
    setWindowTitle(QStringLiteral("Split Ledgerbox Register"));
    // A fixed dialog with a close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    FDateLabel = new QLabel(QStringLiteral("Last date to keep in current file"), this);
    DateEdit = new TDatePicker(false, this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    FDateLabel->setBuddy(DateEdit);

    FNameLabel = new QLabel(QStringLiteral("Name of new file (no extension)"), this);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setMinimumWidth(220);
    FNameLabel->setBuddy(NameEdit);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Without this, Cancel would take over the Enter key from OK whenever it had the focus.
    btnCancel->setAutoDefault(false);

    // Labels above their boxes on the left, the buttons in a column on the right.
    auto *fields = new QVBoxLayout;
    fields->setSpacing(4);
    fields->addWidget(FDateLabel);
    fields->addWidget(DateEdit);
    fields->addSpacing(8);
    fields->addWidget(FNameLabel);
    fields->addWidget(NameEdit);
    fields->addStretch(1);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);

    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(16);
    grid->addLayout(fields, 0, 0);
    grid->addLayout(buttons, 0, 1);
    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(DateEdit->edit(), NameEdit);
    setTabOrder(NameEdit, btnOK);
    setTabOrder(btnOK, btnCancel);

    connect(btnOK, &QPushButton::clicked, this, &TSplitForm::btnOKClick);
    // Esc closes the dialog with Cancel as well (QDialog's own handling).
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSplitForm::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for instance on restoring a minimized
    // window, and must not overwrite what the user has typed.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TSplitForm::FormShow()
{
    const QDate today = ToQDate(Today());
    // On any day in 2024 the suggestions are 2023-12-31 and the name "2024": the finished years
    // stay and the current one moves.
    DateEdit->setQDate(QDate(today.year() - 1, 12, 31));
    NameEdit->setText(QString::number(today.year()));
    DateEdit->setFocus();
}

void TSplitForm::btnOKClick()
{
    // Trimmed before the test, so a name of blanks only counts as empty. When a value is missing
    // the dialog just stays open, without a message.
    NameEdit->setText(TrimBlanks(NameEdit->text()));
    if (DateEdit->Date() > 0 && !NameEdit->text().isEmpty())
        accept();
}

void RunSplitCommand(QWidget *owner, TRegisterDoc &doc)
{
    QString name;
    TDateTime date = 0;
    {
        // Gone before the split, whose long steps let the window run its events.
        TSplitForm form(owner);
        if (form.exec() != QDialog::Accepted)
            return;
        name = form.NameEdit->text();
        date = form.DateEdit->Date();
    }
    doc.SplitRegister(name, date);
}
