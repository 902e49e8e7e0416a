// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ui/DatePicker.h"
#include "support/ui/DateBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QHBoxLayout>

TDatePicker::TDatePicker(bool hasCheckBox, QWidget *parent) : QWidget(parent)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);
    if (hasCheckBox) {
        FCheck = new QCheckBox(this);
        FCheck->setChecked(true);
        lay->addWidget(FCheck);
    }
    FEdit = new TDateBox(this);
    FEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    FEdit->setCalendarPopup(true);
    FEdit->setMinimumDate(QDate(1900, 1, 1));
    FEdit->setMaximumDate(QDate(9999, 12, 31));
    lay->addWidget(FEdit, 1);
    setFocusProxy(FEdit);
    connect(FEdit, &QDateEdit::dateChanged, this, &TDatePicker::dateChanged);
    if (FCheck) {
        FCheck->setFocusPolicy(Qt::StrongFocus);
        connect(FCheck, &QCheckBox::toggled, this, [this](bool on) {
            FEdit->setEnabled(on);
            emit toggled(on);
        });
    }
}

bool TDatePicker::Settle() { return FEdit->Settle(); }
TDateTime TDatePicker::Date() const
{
    FEdit->Settle();
    return FromQDate(FEdit->date());
}
void TDatePicker::SetDate(TDateTime d) { FEdit->setDate(ToQDate(d)); }
QDate TDatePicker::qdate() const
{
    FEdit->Settle();
    return FEdit->date();
}
void TDatePicker::setQDate(const QDate &d) { FEdit->setDate(d); }

bool TDatePicker::Checked() const { return !FCheck || FCheck->isChecked(); }
void TDatePicker::SetChecked(bool on)
{
    if (FCheck) {
        FCheck->setChecked(on);
        FEdit->setEnabled(on);
    }
}

bool TDatePicker::event(QEvent *event)
{
    if (event->type() == QEvent::Polish)
        NameParts();
    return QWidget::event(event);
}

void TDatePicker::NameParts()
{
    QString name = accessibleName();
    if (name.isEmpty() && window()) {
        for (const QLabel *l : window()->findChildren<QLabel *>())
            if (l->buddy() == this || l->buddy() == FEdit)
                name = l->text();
    }
    if (name.isEmpty())
        for (const QWidget *p = parentWidget(); p && name.isEmpty(); p = p->parentWidget())
            if (const auto *box = qobject_cast<const QGroupBox *>(p))
                name = box->title();
    name.remove(QLatin1Char('&'));
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("Date");
    if (FEdit->accessibleName().isEmpty())
        FEdit->setAccessibleName(name);
    if (FCheck && FCheck->accessibleName().isEmpty())
        FCheck->setAccessibleName(QStringLiteral("Use ") + name);
}
