// SPDX-License-Identifier: GPL-3.0-or-later
#include "recurring/ui/RecurringEditor.h"
#include "register/ui/OneLineValidator.h"
#include "support/Clock.h"
#include "support/MsgDlg.h"
#include "support/Strings.h"
#include "support/ui/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QDateEdit *MakeDateEdit(QWidget *parent, const char *name)
{
    auto *e = Named(new QDateEdit(parent), name);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    e->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
    return e;
}

} // namespace

TRecurringEditor::TRecurringEditor(QWidget *parent, const TRecurringEntry &entry, const QString &caption)
    : QDialog(parent), FEntry(entry)
{
    setObjectName(QStringLiteral("RecurringEditor"));
    setWindowTitle(caption);

    DescEdit = Named(new QLineEdit(this), "DescEdit");
    CatEdit = Named(new QLineEdit(this), "CatEdit");
    AmountEdit = Named(new QLineEdit(this), "AmountEdit");
    for (QLineEdit *e : {DescEdit, CatEdit, AmountEdit})
        MakeOneLine(e);
    cbDeposit = Named(new QCheckBox(QStringLiteral("De&posit"), this), "cbDeposit");
    cbCheckRule = Named(new QComboBox(this), "cbCheckRule");
    cbCheckRule->addItems({QStringLiteral("None"), QStringLiteral("Next number")});
    dtpFirst = MakeDateEdit(this, "dtpFirst");

    seEvery = Named(new QSpinBox(this), "seEvery");
    seEvery->setRange(1, kMaxRepeatEvery);
    cbUnit = Named(new QComboBox(this), "cbUnit");
    cbUnit->addItems({QStringLiteral("days"), QStringLiteral("weeks"), QStringLiteral("months"), QStringLiteral("years")});
    cbDay = Named(new QComboBox(this), "cbDay");
    cbDay->addItem(QStringLiteral("the first date's day"), 0);
    for (int d = 1; d <= 31; ++d)
        cbDay->addItem(QStringLiteral("the %1").arg(OrdinalText(d)), d);
    cbDay->addItem(QStringLiteral("the last day of the month"), kLastDayOfMonth);

    rbNever = Named(new QRadioButton(QStringLiteral("Ne&ver"), this), "rbNever");
    rbOnDate = Named(new QRadioButton(QStringLiteral("&On"), this), "rbOnDate");
    rbAfter = Named(new QRadioButton(QStringLiteral("Af&ter"), this), "rbAfter");
    dtpLast = MakeDateEdit(this, "dtpLast");
    seCount = Named(new QSpinBox(this), "seCount");
    seCount->setRange(1, 100000);
    seCount->setSuffix(QStringLiteral(" times"));
    cbAutomatic = Named(new QCheckBox(QStringLiteral("Enter &without asking"), this), "cbAutomatic");
    cbAutomatic->setToolTip(QStringLiteral("Enters each occurrence when the register is opened on or after its "
                                           "date, and says so in the status bar"));
    lblNext = Named(new QLabel(this), "lblNext");

    DescEdit->setAccessibleName(QStringLiteral("Description"));
    CatEdit->setAccessibleName(QStringLiteral("Category"));
    AmountEdit->setAccessibleName(QStringLiteral("Amount"));
    cbCheckRule->setAccessibleName(QStringLiteral("Check number"));
    dtpFirst->setAccessibleName(QStringLiteral("First date"));
    seEvery->setAccessibleName(QStringLiteral("Repeat every"));
    cbUnit->setAccessibleName(QStringLiteral("Repeat unit"));
    cbDay->setAccessibleName(QStringLiteral("Day of the month"));
    dtpLast->setAccessibleName(QStringLiteral("Last date"));
    seCount->setAccessibleName(QStringLiteral("Number of occurrences"));

    auto *form = new QFormLayout;
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(label(QStringLiteral("&Description:"), DescEdit), DescEdit);
    form->addRow(label(QStringLiteral("C&ategory:"), CatEdit), CatEdit);
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(AmountEdit, 1);
    amountRow->addWidget(cbDeposit);
    form->addRow(label(QStringLiteral("A&mount:"), AmountEdit), amountRow);
    form->addRow(label(QStringLiteral("C&heck number:"), cbCheckRule), cbCheckRule);
    form->addRow(label(QStringLiteral("&First date:"), dtpFirst), dtpFirst);
    auto *repeatRow = new QHBoxLayout;
    repeatRow->addWidget(seEvery);
    repeatRow->addWidget(cbUnit);
    repeatRow->addWidget(cbDay, 1);
    form->addRow(label(QStringLiteral("&Repeat every:"), seEvery), repeatRow);

    auto *endBox = new QGroupBox(QStringLiteral("Ends"), this);
    auto *endGrid = new QGridLayout(endBox);
    endGrid->addWidget(rbNever, 0, 0);
    endGrid->addWidget(rbOnDate, 1, 0);
    endGrid->addWidget(dtpLast, 1, 1);
    endGrid->addWidget(rbAfter, 2, 0);
    endGrid->addWidget(seCount, 2, 1);
    endGrid->setColumnStretch(2, 1);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(endBox);
    lay->addWidget(cbAutomatic);
    lay->addWidget(lblNext);
    lay->addWidget(Buttons);

    // The entry's values.
    DescEdit->setText(entry.description);
    CatEdit->setText(entry.category);
    AmountEdit->setText(entry.amount > 0 ? AmountText(entry.amount) : QString());
    cbDeposit->setChecked(entry.deposit);
    cbCheckRule->setCurrentIndex(entry.check == TCheckNumberRule::Next ? 1 : 0);
    dtpFirst->setDate(entry.first.isValid() ? entry.first : ToQDate(Today()));
    seEvery->setValue(qBound(1, entry.every, kMaxRepeatEvery));
    cbUnit->setCurrentIndex(int(entry.unit));
    cbDay->setCurrentIndex(qMax(0, cbDay->findData(entry.day)));
    rbNever->setChecked(entry.end == TRecurringEnd::Never);
    rbOnDate->setChecked(entry.end == TRecurringEnd::OnDate);
    rbAfter->setChecked(entry.end == TRecurringEnd::AfterCount);
    dtpLast->setDate(entry.lastDate.isValid() ? entry.lastDate : dtpFirst->date().addYears(1));
    seCount->setValue(qMax(1, entry.count == 0 ? 12 : entry.count));
    cbAutomatic->setChecked(entry.automatic);

    connect(AmountEdit, &QLineEdit::textChanged, this, &TRecurringEditor::UpdateControls);
    connect(cbCheckRule, &QComboBox::currentIndexChanged, this, &TRecurringEditor::UpdateControls);
    connect(cbUnit, &QComboBox::currentIndexChanged, this, &TRecurringEditor::UpdateControls);
    connect(cbDay, &QComboBox::currentIndexChanged, this, &TRecurringEditor::UpdateControls);
    connect(seEvery, &QSpinBox::valueChanged, this, &TRecurringEditor::UpdateControls);
    connect(seCount, &QSpinBox::valueChanged, this, &TRecurringEditor::UpdateControls);
    connect(dtpFirst, &QDateEdit::dateChanged, this, &TRecurringEditor::UpdateControls);
    connect(dtpLast, &QDateEdit::dateChanged, this, &TRecurringEditor::UpdateControls);
    for (QRadioButton *b : {rbNever, rbOnDate, rbAfter})
        connect(b, &QRadioButton::toggled, this, &TRecurringEditor::UpdateControls);
    UpdateControls();
    DescEdit->setFocus();
}

TRecurringEntry TRecurringEditor::Entry() const
{
    TRecurringEntry e = FEntry;
    e.description = TrimBlanks(DescEdit->text());
    e.category = TrimBlanks(CatEdit->text());
    e.amount = ReadAmountText(AmountEdit->text());
    e.deposit = cbDeposit->isChecked();
    e.check = cbCheckRule->currentIndex() == 1 ? TCheckNumberRule::Next : TCheckNumberRule::None;
    e.first = dtpFirst->date();
    e.every = seEvery->value();
    e.unit = TRepeatUnit(cbUnit->currentIndex());
    e.day = e.unit == TRepeatUnit::Months ? cbDay->currentData().toInt() : 0;
    e.end = rbOnDate->isChecked() ? TRecurringEnd::OnDate
            : rbAfter->isChecked() ? TRecurringEnd::AfterCount
                                   : TRecurringEnd::Never;
    e.lastDate = e.end == TRecurringEnd::OnDate ? dtpLast->date() : QDate();
    e.count = e.end == TRecurringEnd::AfterCount ? seCount->value() : 0;
    e.automatic = cbAutomatic->isChecked();
    return e;
}

QString TRecurringEditor::Problem() const
{
    const TRecurringEntry e = Entry();
    if (e.description.isEmpty())
        return QStringLiteral("Enter a description.");
    if (RoundToCents(e.amount) <= 0)
        return QStringLiteral("Enter an amount above zero, such as 25.00.");
    if (e.end == TRecurringEnd::OnDate && e.lastDate < e.first)
        return QStringLiteral("The last date comes before the first date.");
    return QString();
}

void TRecurringEditor::UpdateControls()
{
    const bool monthly = cbUnit->currentIndex() == int(TRepeatUnit::Months);
    cbDay->setVisible(monthly);
    dtpLast->setEnabled(rbOnDate->isChecked());
    seCount->setEnabled(rbAfter->isChecked());
    const TRecurringEntry e = Entry();
    const QDate next = e.NextDate();
    lblNext->setText(!e.first.isValid() || (e.end == TRecurringEnd::OnDate && e.lastDate < e.first)
                         ? QString()
                     : next.isValid() ? QStringLiteral("%1; next on %2.").arg(e.RepeatText(), next.toString(Qt::ISODate))
                                      : QStringLiteral("%1; no occurrence is left.").arg(e.RepeatText()));
}

void TRecurringEditor::accept()
{
    const QString problem = Problem();
    if (!problem.isEmpty()) {
        WarningMsg(problem, windowTitle(), this);
        return;
    }
    QDialog::accept();
}
