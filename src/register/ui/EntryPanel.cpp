// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/ui/EntryPanel.h"
#include "register/AmountBoxText.h"
#include "register/RegisterDoc.h"
#include "register/ui/OneLineValidator.h"
#include "support/Clock.h"
#include "support/ui/DatePicker.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TEntryPanel::TEntryPanel(QWidget *window, TRegisterDoc &doc, QObject *keyFilter, TCommandRunner run)
    : QWidget(window), FDoc(doc)
{
    setObjectName(QStringLiteral("BottomPanel"));
    auto *g = new QGridLayout(this);
    g->setContentsMargins(8, 6, 8, 6);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(2);

    auto label = [this](const QString &caption, QWidget *buddy) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(buddy);
        return l;
    };

    DescEdit = new QLineEdit(this);
    DescEdit->setObjectName(QStringLiteral("DescEdit"));
    DateEdit = new TDatePicker(false, this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    AmountEdit = new QLineEdit(this);
    AmountEdit->setObjectName(QStringLiteral("AmountEdit"));
    AmountEdit->setAlignment(Qt::AlignRight);
    cbDeposit = new QCheckBox(QStringLiteral("D&eposit"), this);
    cbDeposit->setObjectName(QStringLiteral("cbDeposit"));
    CheckNoEdit = new QLineEdit(this);
    CheckNoEdit->setObjectName(QStringLiteral("CheckNoEdit"));
    CatEdit = new QLineEdit(this);
    CatEdit->setObjectName(QStringLiteral("CatEdit"));
    MakeOneLine(DescEdit);
    MakeOneLine(CheckNoEdit);
    MakeOneLine(CatEdit);
    btnEnter = new QPushButton(QStringLiteral("Enter"), this);
    btnEnter->setObjectName(QStringLiteral("btnEnter"));
    btnEnter->setDefault(true);
    btnEnter->setAutoDefault(false);
    cbClearFields = new QCheckBox(QStringLiteral("&Clear Fields"), this);
    cbClearFields->setObjectName(QStringLiteral("cbClearFields"));
    cbClearFields->setChecked(true);

    g->addWidget(label(QStringLiteral("Descrip&tion"), DescEdit), 0, 0, 1, 8);
    g->addWidget(DescEdit, 1, 0, 1, 8);
    g->addWidget(label(QStringLiteral("&Date"), DateEdit), 2, 0);
    g->addWidget(DateEdit, 3, 0);
    g->addWidget(label(QStringLiteral("&Amount"), AmountEdit), 2, 1);
    g->addWidget(AmountEdit, 3, 1);
    g->addWidget(cbDeposit, 3, 2);
    g->addWidget(label(QStringLiteral("Check &Number"), CheckNoEdit), 2, 3);
    g->addWidget(CheckNoEdit, 3, 3);
    g->addWidget(label(QStringLiteral("Categ&ory"), CatEdit), 2, 4);
    g->addWidget(CatEdit, 3, 4);
    g->addWidget(btnEnter, 3, 5);
    g->addWidget(cbClearFields, 3, 6);
    g->setColumnStretch(0, 0);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(4, 3);
    g->setColumnStretch(7, 1);
    SizeBoxes();

    QWidget::setTabOrder(DescEdit, DateEdit->edit());
    QWidget::setTabOrder(DateEdit->edit(), AmountEdit);
    QWidget::setTabOrder(AmountEdit, cbDeposit);
    QWidget::setTabOrder(cbDeposit, CheckNoEdit);
    QWidget::setTabOrder(CheckNoEdit, CatEdit);
    QWidget::setTabOrder(CatEdit, btnEnter);
    QWidget::setTabOrder(btnEnter, cbClearFields);

    run.Connect(btnEnter, &QPushButton::clicked, this, &TEntryPanel::btnEnterClick);
    // Enter in any box of the panel presses the Enter button.
    for (QWidget *w : {static_cast<QWidget *>(DescEdit), static_cast<QWidget *>(DateEdit->edit()),
                       static_cast<QWidget *>(AmountEdit), static_cast<QWidget *>(cbDeposit),
                       static_cast<QWidget *>(CheckNoEdit), static_cast<QWidget *>(CatEdit),
                       static_cast<QWidget *>(cbClearFields)}) {
        w->installEventFilter(keyFilter);
        w->installEventFilter(this);
    }
}

namespace {

// The width at which a box shows text whole, its frame and margins as its
// own size hint has them.
int BoxWidthFor(const QLineEdit *box, const QString &text)
{
    const QFontMetrics fm = box->fontMetrics();
    const int padding = box->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
    return fm.horizontalAdvance(text) + qMax(padding, 8);
}

} // namespace

void TEntryPanel::SizeBoxes()
{
    // Room for the longest usual content at the font in use.
    DateEdit->setMinimumWidth(DateEdit->edit()->sizeHint().width() + 8);
    AmountEdit->setMinimumWidth(BoxWidthFor(AmountEdit, QStringLiteral("000,000.00")));
    CheckNoEdit->setMinimumWidth(BoxWidthFor(CheckNoEdit, QStringLiteral("000000")));
    CatEdit->setMinimumWidth(BoxWidthFor(CatEdit, QString(16, QLatin1Char('x')))
                             - 16 * CatEdit->fontMetrics().horizontalAdvance(QLatin1Char('x'))
                             + 16 * CatEdit->fontMetrics().averageCharWidth());
}

bool TEntryPanel::event(QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::FontChange || t == QEvent::StyleChange || t == QEvent::Polish)
        SizeBoxes();  // a style sheet sets the font only when the panel is polished
    return QWidget::event(event);
}

bool TEntryPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            btnEnter->click();
            return true;
        }
    } else if (watched == AmountEdit && event->type() == QEvent::FocusOut) {
        AmountEditExit();
    }
    return QWidget::eventFilter(watched, event);
}

void TEntryPanel::btnEnterClick() { EnterEntry(); }

void TEntryPanel::EnterEntry()
{
    TNewEntry e;
    e.description = DescEdit->text();
    e.amountText = AmountEdit->text();
    e.checkNo = CheckNoEdit->text();
    e.category = CatEdit->text();
    if (!DateEdit->Settle()) {  // a typed text that is no date enters nothing
        DateEdit->setFocus();
        return;
    }
    e.date = DateEdit->Date();
    e.deposit = cbDeposit->isChecked();
    const TEnterResult r = FDoc.EnterEntry(e);
    if (r == TEnterResult::CategoryRequired) {
        CatEdit->setFocus();
        return;
    }
    if (r != TEnterResult::Entered)
        return;
    emit Entered();
    if (cbClearFields->isChecked())
        ResetEntryFields(false);
    DescEdit->setFocus();
}

void TEntryPanel::ResetEntryFields(bool resetDate)
{
    DescEdit->clear();
    AmountEdit->setText(QStringLiteral("0.00"));
    cbDeposit->setChecked(false);
    CheckNoEdit->clear();
    CatEdit->setText(FDoc.Settings().DefaultCategory());
    if (resetDate)
        DateEdit->SetDate(Today());
}

void TEntryPanel::AmountEditExit() { AmountEdit->setText(FormatAmountBoxText(AmountEdit->text())); }

void TEntryPanel::SetControlsEnabled(bool on)
{
    for (QObject *child : children())
        if (auto *w = qobject_cast<QWidget *>(child))
            w->setEnabled(on);
}
