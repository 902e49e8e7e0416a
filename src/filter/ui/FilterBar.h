// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TFilterBar (FilterBar), the bar above the grid that asks what the register
// filter lets through: words of text, a date range, a category, the
// reconciled mark and an amount, with a button that empties every part.
// It tells of every change at once (there is no Apply button); Esc in it
// asks to hide it.
#include "filter/FilterRules.h"

#include <QFrame>
#include <QStringList>

class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;
class TDatePicker;

class TFilterBar : public QFrame {
    Q_OBJECT
public:
    explicit TFilterBar(QWidget *parent = nullptr);

    TFilterRules Rules() const;
    // Empties every part (one change).
    void Clear();
    // Marks the bar while its rules narrow the register, and says when the
    // amount part is left out because its text is not an amount.
    void ShowState(bool active, bool amountUnreadable);
    // The category names the category box completes from.
    void SetCategories(const QStringList &names);

    QLineEdit *TextEdit = nullptr;
    TDatePicker *FromEdit = nullptr, *ToEdit = nullptr;
    QLineEdit *CatEdit = nullptr;
    QComboBox *ClearedBox = nullptr;
    QComboBox *AmountOpBox = nullptr;
    QLineEdit *AmountEdit = nullptr;
    QPushButton *btnClear = nullptr;
    QLabel *StateLabel = nullptr;

signals:
    void RulesChanged();
    void CloseRequested();
    // The category box is about to be used: its names may be given again.
    void CategoriesWanted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Changed();

    QStringListModel *FCategories = nullptr;
    bool FClearing = false;
};
