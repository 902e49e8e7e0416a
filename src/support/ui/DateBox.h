// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TDateBox, a date box that takes a date as it is typed. Typing replaces
// the date from the part chosen (the whole date when the box was entered
// with Tab or an access key) and shows the text as typed; the text is read
// when the box is left, on Enter, or at a key that is not typing
// ("2026-12-01", "20261201", "2026-1-5"; see ReadTypedDate). A text that
// is no date is refused: the box keeps its last date, beeps and shows
// why. Up and Down change the part chosen, Left and Right choose a part,
// Tab and Shift+Tab leave the box in one press. Backspace takes back a
// typed character, Escape the whole typed text.
#include <QDateEdit>

class TDateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit TDateBox(QWidget *parent = nullptr);

    // Reads the typed text, if any: true when the box now shows a date
    // (the typed one, or nothing was typed), false when the text was refused.
    bool Settle();
    // Whether typed text waits to be read.
    bool Typing() const { return FTyping; }
    // Why the last typed text was refused; empty when it was not.
    QString Problem() const { return FProblem; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void stepBy(int steps) override;
    bool focusNextPrevChild(bool next) override;
    QValidator::State validate(QString &input, int &pos) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowTyped();
    void ShowDate();
    void Refuse(const QString &why);

    QString FTyped;       // the characters typed, from part FFrom on
    QString FPrefix;      // the parts before FFrom, as shown
    bool FTyping = false;
    bool FSettling = false;  // the typed date is being set
    int FFrom = 0;
    QString FProblem;
};
