// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The entry panel under the register grid (BottomPanel): the description
// across the panel; below it the date, the amount, Deposit, the check
// number, the category, the Enter button (the window's default button, also
// pressed by Enter in any box of the panel) and Clear Fields.
#include "support/ui/CommandRunner.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TDatePicker;
class TRegisterDoc;

class TEntryPanel : public QWidget {
    Q_OBJECT
public:
    // keyFilter watches every box of the panel (the window's shortcuts win
    // over the box's own use of their keys).
    TEntryPanel(QWidget *window, TRegisterDoc &doc, QObject *keyFilter, TCommandRunner run);

    QLineEdit *DescEdit = nullptr;
    TDatePicker *DateEdit = nullptr;
    QLineEdit *AmountEdit = nullptr;
    QCheckBox *cbDeposit = nullptr;
    QLineEdit *CheckNoEdit = nullptr;
    QLineEdit *CatEdit = nullptr;
    QPushButton *btnEnter = nullptr;
    QCheckBox *cbClearFields = nullptr;

    void btnEnterClick();
    // Adds the panel's values as a new entry; then the panel is reset when
    // Clear Fields is ticked, and the description box has the focus.
    void EnterEntry();
    // Back to blank, the default category in its box; resetDate: today's date.
    void ResetEntryFields(bool resetDate);
    // The amount box reformats its text when the focus leaves it.
    void AmountEditExit();
    // Enables or disables every control of the panel, labels included.
    void SetControlsEnabled(bool on);

signals:
    // An entry was entered; it is the current row.
    void Entered();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Every box keeps room for its longest usual content at the font in
    // use (Category at least 16 average characters).
    void SizeBoxes();

    TRegisterDoc &FDoc;
};
