// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A date-only picker showing "yyyy-MM-dd" with a calendar pop-up, and
// optionally a tick box in front that enables it.
#include "support/Dates.h"
#include <QWidget>

class QCheckBox;
class QDateEdit;

class TDatePicker : public QWidget {
    Q_OBJECT
public:
    // With hasCheckBox the picker is enabled only while its box is ticked.
    explicit TDatePicker(bool hasCheckBox, QWidget *parent = nullptr);

    TDateTime Date() const;
    void SetDate(TDateTime d);
    QDate qdate() const;
    void setQDate(const QDate &d);

    bool Checked() const;
    void SetChecked(bool on);
    bool HasCheckBox() const { return FCheck != nullptr; }

    QDateEdit *edit() const { return FEdit; }
    QCheckBox *checkBox() const { return FCheck; }

signals:
    void dateChanged(const QDate &d);
    void toggled(bool on);

private:
    QCheckBox *FCheck = nullptr;
    QDateEdit *FEdit = nullptr;
};
