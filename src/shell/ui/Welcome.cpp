// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/Welcome.h"
#include "support/ui/Named.h"
#include "register/Amounts.h"
#include "register/RegisterDoc.h"
#include "shell/FirstRun.h"
#include "support/Files.h"
#include "support/MsgDlg.h"
#include "support/Strings.h"
#include "support/ui/DatePicker.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The dialog was laid out for a 13-pixel line; larger fonts grow it alike.
double FontScale(const QWidget *w) { return qMax(1.0, w->fontMetrics().height() / 13.0); }

} // namespace

// Builds the first-run dialog, whose boxes RunFirstRun fills with a proposal before showing it and
// reads back once it is accepted. The widgets are children of the dialog, which deletes them. The
// event filter tidies the balance as focus leaves its box, and btnOKClick decides whether the
// entries are good enough to close on.
TWelcomeForm::TWelcomeForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WelcomeForm"));
    setWindowTitle(QStringLiteral("Welcome!"));
    // Replaces the whole set of window flags, so the title bar and close button have to be asked
    // for by name.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    auto *main = new QVBoxLayout(this);
    main->setSpacing(4);
    const char *lines[] = {
        "This appears to be the first time you have used the program.",
        "If you would like to create a new ledgerbox file, just fill out the beginning balance below.",
        "You can change the location or name of the file if you wish.",
        "Press Cancel if you do not wish to create a new ledgerbox file."};
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(QString::fromLatin1(lines[i]), this);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        main->addWidget(l);
    }
    main->addSpacing(8);

    auto *fileLabel = Named(new QLabel(QStringLiteral("Ledgerbox File"), this), "Label5");
    FileEdit = Named(new QLineEdit(this), "FileEdit");
    fileLabel->setBuddy(FileEdit);
    main->addWidget(fileLabel);
    main->addWidget(FileEdit);
    main->addSpacing(6);

    auto *row = new QGridLayout;
    row->setHorizontalSpacing(10);
    row->setVerticalSpacing(2);
    DateEdit = Named(new TDatePicker(false, this), "DateEdit");
    BalanceEdit = Named(new QLineEdit(this), "BalanceEdit");
    BalanceEdit->setAlignment(Qt::AlignRight);
    DescEdit = Named(new QLineEdit(this), "DescEdit");
    const char *captions[] = {"Date", "Balance", "Description"};
    // Same order as captions: the loop pairs label and box by index, and the index is also the
    // grid column.
    QWidget *boxes[] = {DateEdit, BalanceEdit, DescEdit};
    for (int c = 0; c < 3; ++c) {
        auto *l = new QLabel(QString::fromLatin1(captions[c]), this);
        // Continues the numbering after Label5, giving Label6 to Label8.
        l->setObjectName(QStringLiteral("Label%1").arg(c + 6));
        l->setBuddy(boxes[c]);
        row->addWidget(l, 0, c);
        row->addWidget(boxes[c], 1, c);
    }
    // A 26-pixel line gives 2.0, which makes the balance box 180 wide and the designed size 910 x
    // 456; a line under 13 pixels still gives 1.0.
    const double s = FontScale(this);
    // At least as wide as the whole date in the font that a style sheet gives
    // the picker once it is polished.
    DateEdit->ensurePolished();
    DateEdit->setFixedWidth(qMax(int(110 * s), DateEdit->sizeHint().width()));
    BalanceEdit->setFixedWidth(int(90 * s));
    row->setColumnStretch(2, 1);
    main->addLayout(row);
    main->addStretch(1);

    btnOK = Named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    // Otherwise Cancel would become the default button while it has the focus, and Enter would
    // press it.
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TWelcomeForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    main->addLayout(buttons);

    // A focus-out event carries the reason for the loss, which eventFilter needs to tell leaving
    // the box from switching windows.
    BalanceEdit->installEventFilter(this);

    // Fixed size: the designed 455 x 228, grown with the font, and never
    // smaller than the contents need.
    const QSize designed(int(455 * s), int(228 * s));
    // Done last, because sizeHint only covers what is already in the layout.
    setFixedSize(designed.expandedTo(sizeHint()));
}

bool TWelcomeForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == BalanceEdit && event->type() == QEvent::FocusOut) {
        // Only a move to another control of the dialog is leaving the box;
        // switching windows or opening a pop-up menu is not.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            BalanceEditExit();
    }
    // The event is watched, not consumed: the line edit still has to handle its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

void TWelcomeForm::BalanceEditExit()
{
    TAmount v = 0;
    if (ParseAmount(BalanceEdit->text(), v))
        BalanceEdit->setText(AmountTextPlain(v));
    else
        BalanceEdit->setText(QStringLiteral("0.00"));
}

// Each check that fails returns without accept(), which leaves the dialog open with the entries as
// typed, apart from the trimmed file name.
void TWelcomeForm::btnOKClick()
{
    const QString name = TrimBlanks(FileEdit->text());
    // RunFirstRun reads the name from the box again, so the trimmed form has to be put back there.
    FileEdit->setText(name);
    if (name.isEmpty())
        return;
    if (FileExists(name)) {
        InfoMsg(QStringLiteral("The file you have chosen already exists!"), QStringLiteral("New File"),
                this);
        return;
    }
    // The question is asked only when the balance comes out as zero, and answering No keeps the
    // dialog open. The box is read afresh here because Enter can press OK without moving the
    // focus, in which case BalanceEditExit has not run.
    if (FirstRunBalance(BalanceEdit->text()) != 0
        || ConfirmYesNo(QStringLiteral("Are you sure you want to start with a zero balance?"),
                        QStringLiteral("New File"), this))
        accept();
}

void RunFirstRun(QWidget *owner, TRegisterDoc &doc)
{
    const TFirstRunProposal proposal = ProposeFirstRun(doc.Settings());
    TWelcomeForm dlg(owner);
    dlg.FileEdit->setText(proposal.fileName);
    dlg.DateEdit->SetDate(proposal.date);
    dlg.BalanceEdit->setText(proposal.balance);
    dlg.DescEdit->setText(proposal.description);
    // Cancel, Escape and the close button all end here, before CreateFirstRegister is reached.
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The controls can still be read after exec() returns, since dlg lives until the end of this
    // function.
    CreateFirstRegister(doc, dlg.FileEdit->text(), dlg.DateEdit->Date(), dlg.BalanceEdit->text(),
                        dlg.DescEdit->text());
}
