// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ui/DateBox.h"
#include "support/TypedDate.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolTip>

TDateBox::TDateBox(QWidget *parent) : QDateEdit(parent)
{
    lineEdit()->installEventFilter(this);
    // A date set from elsewhere while typing (a step, the program) wins
    // over the text typed so far.
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (FTyping && !FSettling)
            FTyping = false;
    });
}

void TDateBox::stepBy(int steps)
{
    Settle();
    QDateEdit::stepBy(steps);
}

void TDateBox::keyPressEvent(QKeyEvent *event)
{
    const QString t = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && t.size() == 1 && t.at(0).isPrint() && isEnabled() && !isReadOnly()) {
        if (!FTyping) {
            // A part chosen (selected) is typed over from its start; the whole
            // date otherwise (entered with Tab, all selected, or clicked into).
            QLineEdit *le = lineEdit();
            const bool part = le->hasSelectedText() && le->selectedText() != le->text() && currentSectionIndex() > 0;
            FFrom = part ? currentSectionIndex() : 0;
            FPrefix = part ? le->text().left(le->selectionStart()) : QString();
            FTyped.clear();
            FTyping = true;
            FProblem.clear();
            setToolTip(QString());
            QToolTip::hideText();
        }
        FTyped += t;
        ShowTyped();
        event->accept();
        return;
    }
    if (FTyping) {
        if (event->key() == Qt::Key_Backspace && plain) {
            FTyped.chop(1);
            if (FTyped.isEmpty()) {
                FTyping = false;
                ShowDate();
            } else {
                ShowTyped();
            }
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            FTyping = false;
            ShowDate();
            event->accept();
            return;
        }
        // Enter, the arrows, Tab … act on the date typed. Enter on a text
        // that is no date goes no further (a dialog stays open to mend it).
        if (!Settle() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            event->accept();
            return;
        }
    }
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && event->modifiers() == Qt::NoModifier
        && sectionCount() > 1) {
        // Left and Right go from part to part; from the whole date selected
        // to its first or last part.
        QLineEdit *le = lineEdit();
        const bool whole = le->hasSelectedText() && le->selectedText() == le->text();
        const bool right = (event->key() == Qt::Key_Right) != (layoutDirection() == Qt::RightToLeft);
        int i = qMax(0, currentSectionIndex());
        if (whole)
            i = right ? sectionCount() - 1 : 0;
        else
            i = qBound(0, i + (right ? 1 : -1), sectionCount() - 1);
        setCurrentSectionIndex(i);
        setSelectedSection(sectionAt(i));
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

bool TDateBox::Settle()
{
    if (!FTyping)
        return true;
    FTyping = false;
    std::vector<TDatePart> parts;
    for (int i = 0; i < sectionCount(); ++i) {
        switch (sectionAt(i)) {
        case YearSection:
            parts.push_back(TDatePart::Year);
            break;
        case MonthSection:
            parts.push_back(TDatePart::Month);
            break;
        case DaySection:
            parts.push_back(TDatePart::Day);
            break;
        default:
            break;
        }
    }
    const TTypedDate r = ReadTypedDate(FTyped, parts, FFrom, date(), minimumDate(), maximumDate(), locale());
    if (!r.date.isValid()) {
        Refuse(r.problem);
        return false;
    }
    if (r.date != date()) {
        FSettling = true;
        setDate(r.date);
        FSettling = false;
    }
    ShowDate();
    return true;
}

void TDateBox::Refuse(const QString &why)
{
    FProblem = why + QStringLiteral(" The box keeps %1.").arg(textFromDateTime(dateTime()));
    ShowDate();
    setToolTip(FProblem);
    QApplication::beep();
    QToolTip::showText(mapToGlobal(QPoint(0, height())), FProblem, this);
}

void TDateBox::ShowTyped()
{
    QLineEdit *le = lineEdit();
    // The spin box's own handling of its text stays out of the typing.
    const QSignalBlocker block(le);
    le->setText(FPrefix + FTyped);
    le->setCursorPosition(int(le->text().size()));
    update();
}

void TDateBox::ShowDate()
{
    const QSignalBlocker block(lineEdit());
    lineEdit()->setText(textFromDateTime(dateTime()));
    setSelectedSection(currentSection());
    update();
}

void TDateBox::focusInEvent(QFocusEvent *event)
{
    QDateEdit::focusInEvent(event);
    const Qt::FocusReason r = event->reason();
    // Entered from the keyboard: typing replaces the whole date.
    if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason)
        lineEdit()->selectAll();
}

void TDateBox::focusOutEvent(QFocusEvent *event)
{
    if (event->reason() != Qt::PopupFocusReason)
        Settle();
    QDateEdit::focusOutEvent(event);
}

void TDateBox::mousePressEvent(QMouseEvent *event)
{
    Settle();
    QDateEdit::mousePressEvent(event);
}

void TDateBox::wheelEvent(QWheelEvent *event)
{
    Settle();
    QDateEdit::wheelEvent(event);
}

bool TDateBox::focusNextPrevChild(bool next)
{
    // Tab leaves the box; its parts are reached with Left and Right.
    return QWidget::focusNextPrevChild(next);
}

QValidator::State TDateBox::validate(QString &input, int &pos) const
{
    if (FTyping)
        return QValidator::Intermediate;  // read when the typing ends
    return QDateEdit::validate(input, pos);
}

bool TDateBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && (event->type() == QEvent::MouseButtonPress
                                  || event->type() == QEvent::MouseButtonDblClick))
        Settle();
    return QDateEdit::eventFilter(watched, event);
}
