// SPDX-License-Identifier: GPL-3.0-or-later
#include "filter/ui/FilterBar.h"
#include "support/Clock.h"
#include "support/Dates.h"
#include "support/ui/DatePicker.h"
#include "support/ui/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

QString DateBound(const TDatePicker *picker)
{
    return picker->Checked() ? picker->qdate().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

TFilterBar::TFilterBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FilterBar"));
    setAccessibleName(QStringLiteral("Filter"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // Two lines: the text, the category and the state; then the dates,
    // the mark and the amount.
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(8, 4, 8, 4);
    rows->setSpacing(4);
    auto *first = new QHBoxLayout;
    auto *second = new QHBoxLayout;
    for (QHBoxLayout *l : {first, second}) {
        l->setSpacing(6);
        rows->addLayout(l);
    }
    QHBoxLayout *lay = first;

    auto label = [this, &lay](const QString &caption, QWidget *buddy) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(buddy);
        lay->addWidget(l);
    };
    auto datePicker = [this](const char *name, const QString &accessible) {
        auto *p = Named(new TDatePicker(true, this), name);
        p->SetChecked(false);
        p->SetDate(Today());
        p->checkBox()->setAccessibleName(accessible);
        p->edit()->setAccessibleName(accessible);
        p->edit()->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) * 3 / 2);
        return p;
    };

    TextEdit = Named(new QLineEdit(this), "FilterTextEdit");
    TextEdit->setAccessibleName(QStringLiteral("Text"));
    TextEdit->setClearButtonEnabled(true);
    TextEdit->setPlaceholderText(QStringLiteral("Date, check #, category or description"));
    TextEdit->setToolTip(QStringLiteral("Shows the entries whose Date, Check #, Cat or Description holds every word"));
    FromEdit = datePicker("FilterFromEdit", QStringLiteral("Since"));
    ToEdit = datePicker("FilterToEdit", QStringLiteral("Until"));
    CatEdit = Named(new QLineEdit(this), "FilterCatEdit");
    CatEdit->setAccessibleName(QStringLiteral("Category"));
    CatEdit->setClearButtonEnabled(true);
    FCategories = new QStringListModel(this);
    auto *completer = new QCompleter(FCategories, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    CatEdit->setCompleter(completer);
    ClearedBox = Named(new QComboBox(this), "FilterClearedBox");
    ClearedBox->setAccessibleName(QStringLiteral("Cleared"));
    ClearedBox->addItems({QStringLiteral("All"), QStringLiteral("Reconciled"), QStringLiteral("Not reconciled")});
    AmountOpBox = Named(new QComboBox(this), "FilterAmountOpBox");
    AmountOpBox->setAccessibleName(QStringLiteral("Amount"));
    AmountOpBox->addItems(
        {QStringLiteral("any"), QStringLiteral("at least"), QStringLiteral("at most"), QStringLiteral("exactly")});
    AmountEdit = Named(new QLineEdit(this), "FilterAmountEdit");
    AmountEdit->setAccessibleName(QStringLiteral("Amount to compare with"));
    AmountEdit->setAlignment(Qt::AlignRight);
    AmountEdit->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0,000,000.00")) + 16);
    btnClear = Named(new QPushButton(QStringLiteral("Empt&y"), this), "FilterClearButton");
    btnClear->setToolTip(QStringLiteral("Empties every part of the filter"));
    btnClear->setAutoDefault(false);
    StateLabel = Named(new QLabel(this), "FilterStateLabel");
    StateLabel->setContentsMargins(6, 1, 6, 1);
    StateLabel->setAutoFillBackground(true);

    label(QStringLiteral("Te&xt"), TextEdit);
    lay->addWidget(TextEdit, 3);
    label(QStringLiteral("Cate&gory"), CatEdit);
    lay->addWidget(CatEdit, 2);
    lay->addWidget(btnClear);
    lay->addWidget(StateLabel);
    lay = second;
    label(QStringLiteral("&Since"), FromEdit->checkBox());
    lay->addWidget(FromEdit);
    label(QStringLiteral("&Until"), ToEdit->checkBox());
    lay->addWidget(ToEdit);
    label(QStringLiteral("C&leared"), ClearedBox);
    lay->addWidget(ClearedBox);
    label(QStringLiteral("A&mount"), AmountOpBox);
    lay->addWidget(AmountOpBox);
    lay->addWidget(AmountEdit);
    lay->addStretch(1);

    connect(TextEdit, &QLineEdit::textChanged, this, &TFilterBar::Changed);
    connect(CatEdit, &QLineEdit::textChanged, this, &TFilterBar::Changed);
    connect(AmountEdit, &QLineEdit::textChanged, this, &TFilterBar::Changed);
    for (TDatePicker *p : {FromEdit, ToEdit}) {
        connect(p, &TDatePicker::dateChanged, this, [this, p] {
            if (p->Checked())
                Changed();
        });
        connect(p, &TDatePicker::toggled, this, &TFilterBar::Changed);
    }
    connect(ClearedBox, &QComboBox::currentIndexChanged, this, &TFilterBar::Changed);
    connect(AmountOpBox, &QComboBox::currentIndexChanged, this, &TFilterBar::Changed);
    connect(btnClear, &QPushButton::clicked, this, &TFilterBar::Clear);
    CatEdit->installEventFilter(this);

    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &TFilterBar::CloseRequested);
    ShowState(false, false);
}

TFilterRules TFilterBar::Rules() const
{
    TFilterRules r;
    r.text = TextEdit->text();
    r.from = DateBound(FromEdit);
    r.to = DateBound(ToEdit);
    r.category = CatEdit->text();
    r.cleared = TClearedFilter(ClearedBox->currentIndex());
    r.amountOp = TAmountFilter(AmountOpBox->currentIndex());
    r.amount = AmountEdit->text();
    return r;
}

void TFilterBar::Clear()
{
    FClearing = true;
    TextEdit->clear();
    FromEdit->SetChecked(false);
    ToEdit->SetChecked(false);
    CatEdit->clear();
    ClearedBox->setCurrentIndex(0);
    AmountOpBox->setCurrentIndex(0);
    AmountEdit->clear();
    FClearing = false;
    emit RulesChanged();
}

void TFilterBar::Changed()
{
    if (!FClearing)
        emit RulesChanged();
}

void TFilterBar::ShowState(bool active, bool amountUnreadable)
{
    // The mark takes the colours of a selection, which every palette (light
    // or dark) keeps readable.
    QPalette pal = palette();
    if (active) {
        pal.setColor(QPalette::Window, palette().color(QPalette::Highlight));
        pal.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
    }
    StateLabel->setPalette(pal);
    if (amountUnreadable)
        StateLabel->setText(QStringLiteral("The amount is not a number: it is left out"));
    else
        StateLabel->setText(active ? QStringLiteral("Filter on") : QStringLiteral("Every entry shown"));
    StateLabel->setAccessibleName(StateLabel->text());
}

void TFilterBar::SetCategories(const QStringList &names)
{
    if (FCategories->stringList() != names)
        FCategories->setStringList(names);
}

bool TFilterBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CatEdit && event->type() == QEvent::FocusIn)
        emit CategoriesWanted();
    return QFrame::eventFilter(watched, event);
}
