// SPDX-License-Identifier: GPL-3.0-or-later
#include "find/ui/FindUnit.h"
#include "support/ui/Named.h"
#include "register/RegisterTable.h"
#include "shell/Settings.h"
#include "support/Clock.h"
#include "support/Strings.h"
#include "support/ui/DatePicker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A titled group of radio items whose selection is read as an index.
QGroupBox *RadioGroup(QWidget *parent, const char *name, const QString &title,
                      const QStringList &items, QButtonGroup *&group, QBoxLayout *&itemsLayout)
{
    auto *box = Named(new QGroupBox(title, parent), name);
    group = new QButtonGroup(box);
    // The layout is handed back without a parent because the callers place it differently: the
    // reconciled group takes it as its own layout, the direction group nests it in a row beside
    // the Wrap box.
    itemsLayout = new QVBoxLayout;
    itemsLayout->setSpacing(2);
    for (int i = 0; i < items.size(); ++i) {
        auto *rb = new QRadioButton(items.at(i), box);
        rb->setObjectName(QLatin1String(name) + QString::number(i));
        // The position in items becomes the button id, so checkedId() gives the selection as an
        // index and button(id) finds the item again. Reordering the item texts would change what
        // the getters and setters below mean.
        group->addButton(rb, i);
        itemsLayout->addWidget(rb);
    }
    return box;
}

} // namespace

// Creates the widgets, nests them in layouts, and calls FormCreate last, because that writes to
// the date picker and to both button groups.
TFindForm::TFindForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindForm"));
    setWindowTitle(QStringLiteral("Find"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    Label1 = Named(new QLabel(QStringLiteral("Search For"), this), "Label1");
    FindEdit = Named(new QLineEdit(this), "FindEdit");
    Label1->setBuddy(FindEdit);

    gbDate = Named(new QGroupBox(QStringLiteral("Date"), this), "gbDate");
    dtpFindDate = Named(new TDatePicker(false, gbDate), "dtpFindDate");
    // The three date buttons need no QButtonGroup: radio buttons with the same parent exclude one
    // another, so they must stay children of gbDate.
    rbDateAny = Named(new QRadioButton(QStringLiteral("Any"), gbDate), "rbDateAny");
    rbDateLT = Named(new QRadioButton(QStringLiteral("Less Than"), gbDate), "rbDateLT");
    rbDateGT = Named(new QRadioButton(QStringLiteral("Greater Than"), gbDate), "rbDateGT");
    auto *dateLay = new QVBoxLayout(gbDate);
    dateLay->setSpacing(2);
    dateLay->addWidget(dtpFindDate);
    dateLay->addSpacing(4);
    dateLay->addWidget(rbDateAny);
    dateLay->addWidget(rbDateLT);
    dateLay->addWidget(rbDateGT);
    dateLay->addStretch(1);

    QBoxLayout *reconItems = nullptr;
    rgReconciled = RadioGroup(this, "rgReconciled", QStringLiteral("Reconciled"),
                              {QStringLiteral("Any"), QStringLiteral("Reconciled"),
                               QStringLiteral("Unreconciled")},
                              FReconItems, reconItems);
    rgReconciled->setLayout(reconItems);

    QBoxLayout *dirItems = nullptr;
    rgDirection = RadioGroup(this, "rgDirection", QStringLiteral("Direction"),
                             {QStringLiteral("Up"), QStringLiteral("Down")}, FDirItems, dirItems);
    cbWrap = Named(new QCheckBox(QStringLiteral("Wrap"), rgDirection), "cbWrap");
    auto *dirLay = new QHBoxLayout(rgDirection);
    dirLay->addLayout(dirItems);
    dirLay->addSpacing(12);
    dirLay->addWidget(cbWrap, 0, Qt::AlignVCenter);
    dirLay->addStretch(1);

    btnOK = Named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    btnCancel->setAutoDefault(false);
    // OK goes through btnOKClick instead of straight to accept(), so that a blank search text can
    // hold the dialog open.
    connect(btnOK, &QPushButton::clicked, this, &TFindForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(FindEdit, 1);

    auto *middle = new QVBoxLayout;
    middle->addWidget(rgReconciled);
    middle->addWidget(rgDirection);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);

    auto *body = new QHBoxLayout;
    body->addWidget(gbDate);
    body->addLayout(middle);
    body->addLayout(buttons);

    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(body);
    main->setSizeConstraint(QLayout::SetFixedSize);

    FormCreate();
}

// Search text and Wrap keep the widgets' own defaults, empty and unchecked. RunFindCommand
// replaces these and the values below before it shows the dialog.
void TFindForm::FormCreate()
{
    dtpFindDate->SetDate(Today());
    SetFindReconOpt(frAny);
    SetFindDateOpt(fdAny);
    SetFindDirection(fdDown);
}

QString TFindForm::FindText() const { return TrimBlanks(FindEdit->text()); }
void TFindForm::SetFindText(const QString &text) { FindEdit->setText(text); }

TDateTime TFindForm::FindDate() const { return dtpFindDate->Date(); }
void TFindForm::SetFindDate(TDateTime date) { dtpFindDate->SetDate(date); }

TFindDateOpt TFindForm::FindDateOpt() const
{
    if (rbDateLT->isChecked())
        return fdLess;
    if (rbDateGT->isChecked())
        return fdGreater;
    return fdAny;
}

void TFindForm::SetFindDateOpt(TFindDateOpt opt)
{
    switch (opt) {
    case fdLess: rbDateLT->setChecked(true); break;
    case fdGreater: rbDateGT->setChecked(true); break;
    default: rbDateAny->setChecked(true); break;
    }
}

TFindReconOpt TFindForm::FindReconOpt() const
{
    // checkedId() is -1 while nothing is checked, which reads as frAny just like id 0.
    const int i = FReconItems->checkedId();
    return i == 1 ? frRec : i == 2 ? frUnrec : frAny;
}

void TFindForm::SetFindReconOpt(TFindReconOpt opt)
{
    // The enum value serves as the button id: frUnrec = 2 is the third item. A value with no
    // button leaves the selection as it is.
    if (QAbstractButton *b = FReconItems->button(int(opt)))
        b->setChecked(true);
}

TFindDir TFindForm::FindDirection() const { return FDirItems->checkedId() == 1 ? fdDown : fdUp; }

void TFindForm::SetFindDirection(TFindDir dir)
{
    if (QAbstractButton *b = FDirItems->button(int(dir)))
        b->setChecked(true);
}

bool TFindForm::FindWrap() const { return cbWrap->isChecked(); }
void TFindForm::SetFindWrap(bool on) { cbWrap->setChecked(on); }

void TFindForm::btnOKClick()
{
    // FindText() is trimmed, so a text of blanks counts as empty too: the click then does nothing
    // and the dialog stays open.
    if (!FindText().isEmpty())
        accept();
}

bool RunFindCommand(QWidget *owner, TRegisterTable &table, TSettings &settings, TFindState &state)
{
    {
        // The dialog lives only until its options are taken back.
        TFindForm dlg(owner);
        dlg.SetFindText(state.FFindText);
        dlg.SetFindDate(state.FFindDate);
        dlg.SetFindDateOpt(state.FFindDateOpt);
        dlg.SetFindReconOpt(state.FFindReconOpt);
        dlg.SetFindDirection(settings.FindDir());
        dlg.SetFindWrap(settings.FindWrap());
        // On Cancel the function leaves before state or settings are touched, so Find Next still
        // repeats the previous search.
        if (dlg.exec() != QDialog::Accepted)
            return false;
        state.FFindText = dlg.FindText();
        state.FFindDate = dlg.FindDate();
        state.FFindDateOpt = dlg.FindDateOpt();
        state.FFindReconOpt = dlg.FindReconOpt();
        // These must reach the settings before the search below, since Options() reads the
        // direction and the wrap switch from there and not from state.
        settings.SetFindDir(dlg.FindDirection());
        settings.SetFindWrap(dlg.FindWrap());
    }
    return FindEntry(table, state.Options(settings), owner);
}

bool RunFindNextCommand(QWidget *owner, TRegisterTable &table, TSettings &settings,
                        TFindState &state)
{
    // The dialog does not accept an empty text, so once a search was confirmed this is filled,
    // even if that search found nothing.
    if (state.FFindText.isEmpty())
        return RunFindCommand(owner, table, settings, state);
    // FindEntry steps off the current row before it compares, so after a match the next call goes
    // on to the following one instead of stopping at the same row.
    return FindEntry(table, state.Options(settings), owner);
}
