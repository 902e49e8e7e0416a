// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TPrintForm, the choices before printing or making a PDF: what
// (Register, Category Summary, Category Detail), the detail report's
// options, and the register's range.
#include "export/ui/RangeBox.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class TRegisterTable;

enum class TPrintWhat { Register, CategorySummary, CategoryDetail };

class TPrintForm : public QDialog {
    Q_OBJECT
public:
    // caption: "Print" or "Export as PDF"; okText the button that goes on.
    TPrintForm(QWidget *parent, const QString &caption, const QString &okText, const TRegisterTable &table,
               TShownRows shown);

    QComboBox *cbWhat = nullptr;
    QCheckBox *cbByMonth = nullptr, *cbByName = nullptr;
    TRangeBox *Range = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;

    TPrintWhat What() const;
    void SetWhat(TPrintWhat what);
    // The name of what is printed ("Category Summary"), for a page's head.
    QString WhatText() const;
};
