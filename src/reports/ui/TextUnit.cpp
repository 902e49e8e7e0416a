// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ui/TextUnit.h"

#include "reports/Reports.h"
#include "shell/Settings.h"
#include "support/Clock.h"
#include "support/Dates.h"
#include "support/ui/DatePicker.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Both bounds come from TSettings, and the spin box, LoadOptions and WidthValue share them, so a
// width is held to the same limits on its way in and out.
constexpr int kMinWidth = TSettings::kMinTextWidth;
constexpr int kMaxWidth = TSettings::kMaxTextWidth;
// Shown when the stored width means auto fit, because LoadOptions then leaves the box alone.
constexpr int kInitialWidth = 120;
} // namespace

TTextReportForm::TTextReportForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TextReportForm"));
    setWindowTitle(QStringLiteral("Ledgerbox to Text"));
    // A fixed dialog with a close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Date &Range"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    StartDate = new TDatePicker(true, this);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    Label1->setBuddy(StartDate);
    Label2 = new QLabel(QStringLiteral("&to"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    EndDate = new TDatePicker(true, this);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    Label2->setBuddy(EndDate);

    cbAuto = new QCheckBox(QStringLiteral("&Auto fit all data"), this);
    cbAuto->setObjectName(QStringLiteral("cbAuto"));
    cbStack = new QCheckBox(QStringLiteral("&Stack Multi-Categories"), this);
    cbStack->setObjectName(QStringLiteral("cbStack"));

    Label3 = new QLabel(QStringLiteral("&Width in Characters"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    WidthEdit = new QSpinBox(this);
    WidthEdit->setObjectName(QStringLiteral("WidthEdit"));
    // The range has to be set before the value: a new QSpinBox stops at 99 and would cut the
    // initial 120 down to that.
    WidthEdit->setRange(kMinWidth, kMaxWidth);
    WidthEdit->setSingleStep(10);
    WidthEdit->setValue(kInitialWidth);
    // A number left outside the bounds becomes the nearer bound.
    WidthEdit->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    WidthEdit->setAlignment(Qt::AlignRight);
    Label3->setBuddy(WidthEdit);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // In a QDialog a focused auto-default button takes over the Enter key. With this off, Enter
    // still means OK while Cancel has the focus.
    btnCancel->setAutoDefault(false);

    // The date range on one row: start, "to", end.
    auto *range = new QHBoxLayout;
    range->setSpacing(8);
    range->addWidget(StartDate);
    range->addWidget(Label2);
    range->addWidget(EndDate);

    // Check boxes on the left, the width label and box on the right.
    auto *options = new QGridLayout;
    options->setHorizontalSpacing(24);
    options->setVerticalSpacing(6);
    options->addWidget(cbAuto, 0, 0);
    options->addWidget(cbStack, 1, 0);
    options->addWidget(Label3, 0, 1);
    options->addWidget(WidthEdit, 1, 1);
    options->setColumnStretch(0, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);

    auto *main = new QVBoxLayout(this);
    main->setSpacing(6);
    main->addWidget(Label1);
    main->addLayout(range);
    main->addSpacing(10);
    main->addLayout(options);
    main->addSpacing(12);
    main->addLayout(buttons);
    // Keeps the dialog at its layout's size hint, so the user cannot resize it on any platform;
    // the window flag above covers only Windows.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Each call links one pair, so the chain must be built from first to last. It visits the width
    // box between the two check boxes, unlike the order in which they were created.
    setTabOrder(StartDate->checkBox(), StartDate->edit());
    setTabOrder(StartDate->edit(), EndDate->checkBox());
    setTabOrder(EndDate->checkBox(), EndDate->edit());
    setTabOrder(EndDate->edit(), cbAuto);
    setTabOrder(cbAuto, WidthEdit);
    setTabOrder(WidthEdit, cbStack);
    setTabOrder(cbStack, btnOK);
    setTabOrder(btnOK, btnCancel);

    // toggled also fires when code changes the box, so the width box follows LoadOptions as well
    // as the user's clicks.
    connect(cbAuto, &QCheckBox::toggled, this, &TTextReportForm::cbAutoClick);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TTextReportForm::cbAutoClick() { WidthEdit->setEnabled(!cbAuto->isChecked()); }

void TTextReportForm::FormShow() { cbAutoClick(); }

void TTextReportForm::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // needs no new set-up.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TTextReportForm::LoadOptions(const TSettings &settings, int year)
{
    // A stored date of 0 or less means an open end: the picker is left unchecked but still holds
    // the fallback. With year 2024 and nothing stored, the pickers hold 1 January and 31 December
    // 2024, both unchecked.
    auto load = [](TDatePicker *picker, TDateTime stored, TDateTime fallback) {
        const bool set = stored > 0;
        picker->SetDate(set ? stored : fallback);
        picker->SetChecked(set);
    };
    load(StartDate, settings.TextDate1(), EncodeDate(year, 1, 1));
    load(EndDate, settings.TextDate2(), EncodeDate(year, 12, 31));
    const int width = settings.TextWidth();
    // A width of 0 or less stands for auto fit; StoreOptions writes 0 for it.
    if (width <= 0) {
        cbAuto->setChecked(true);
    } else {
        WidthEdit->setValue(qBound(kMinWidth, width, kMaxWidth));
        cbAuto->setChecked(false);
    }
    cbStack->setChecked(settings.TextStack());
    // Called directly because toggled stays silent when setChecked does not change the state.
    cbAutoClick();
}

int TTextReportForm::WidthValue() const
{
    bool ok = false;
    // Parsed as 64 bits so that a number too large for int still clamps: 3000000000 gives the
    // upper bound. Text too long even for 64 bits fails to parse and gives the lower bound.
    const qint64 v = WidthEdit->cleanText().trimmed().toLongLong(&ok);
    if (!ok)
        return kMinWidth;
    return int(std::clamp<qint64>(v, kMinWidth, kMaxWidth));
}

void TTextReportForm::StoreOptions(TSettings &settings) const
{
    // An unchecked end is stored as 0, which LoadOptions reads back as open; the date left in the
    // picker is not kept.
    settings.SetTextDate1(StartDate->Checked() ? DateOf(StartDate->Date()) : 0);
    settings.SetTextDate2(EndDate->Checked() ? DateOf(EndDate->Date()) : 0);
    settings.SetTextWidth(cbAuto->isChecked() ? 0 : WidthValue());
    settings.SetTextStack(cbStack->isChecked());
}

bool RunTextReportCommand(QWidget *owner, const TRegisterTable &table, TSettings &settings,
                          QVector<int> columnWidths, int gridWidth, const std::vector<int> *rows,
                          const TReportWork &run)
{
    TTextReportForm form(owner);
    int year = 0, month = 0, day = 0;
    DecodeDate(Today(), year, month, day);
    form.LoadOptions(settings, year);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.StoreOptions(settings);
    return TextReport(table, settings, columnWidths, gridWidth, owner, rows, run);
}
