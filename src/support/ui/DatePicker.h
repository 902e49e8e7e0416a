// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A date-only picker showing "yyyy-MM-dd" with a calendar pop-up, and
// optionally a tick box in front that enables it. Its box takes a date as
// it is typed (TDateBox); reading the date reads the text typed so far.
#include "support/Dates.h"
#include "support/ui/DateBox.h"
#include <QWidget>

class QCheckBox;
class QDateEdit;


class TDatePicker : public QWidget {
    Q_OBJECT
public:
    // With hasCheckBox the picker is enabled only while its box is ticked.
    explicit TDatePicker(bool hasCheckBox, QWidget *parent = nullptr);

    // Reads the text typed into the box, if any: false when it was refused
    // (the box keeps its last date and shows why).
    bool Settle();
    TDateTime Date() const;
    void SetDate(TDateTime d);
    QDate qdate() const;
    void setQDate(const QDate &d);

    bool Checked() const;
    void SetChecked(bool on);
    bool HasCheckBox() const { return FCheck != nullptr; }

    QDateEdit *edit() const { return FEdit; }
    QCheckBox *checkBox() const { return FCheck; }

protected:
    bool event(QEvent *event) override;

signals:
    void dateChanged(const QDate &d);
    void toggled(bool on);

private:
    // Names the box and its tick box for a screen reader after the label
    // that names the picker (or its group), unless they have names.
    void NameParts();

    QCheckBox *FCheck = nullptr;
    TDateBox *FEdit = nullptr;
};
