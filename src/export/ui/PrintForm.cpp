// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ui/PrintForm.h"
#include "support/ui/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TPrintForm::TPrintForm(QWidget *parent, const QString &caption, const QString &okText, const TRegisterTable &table,
                       TShownRows shown)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintForm"));
    setWindowTitle(caption);
    setModal(true);

    cbWhat = Named(new QComboBox(this), "cbWhat");
    cbWhat->addItem(QStringLiteral("Register"), int(TPrintWhat::Register));
    cbWhat->addItem(QStringLiteral("Category Summary"), int(TPrintWhat::CategorySummary));
    cbWhat->addItem(QStringLiteral("Category Detail"), int(TPrintWhat::CategoryDetail));
    cbWhat->setAccessibleName(QStringLiteral("What"));
    auto *whatLabel = new QLabel(QStringLiteral("&What:"), this);
    whatLabel->setBuddy(cbWhat);
    cbByMonth = Named(new QCheckBox(QStringLiteral("Group by &month"), this), "cbByMonth");
    cbByName = Named(new QCheckBox(QStringLiteral("Sort entries by &name"), this), "cbByName");
    Range = new TRangeBox(table, std::move(shown), this);

    auto *buttons = new QDialogButtonBox(this);
    btnOK = Named(buttons->addButton(okText, QDialogButtonBox::AcceptRole), "btnOK");
    btnCancel = Named(buttons->addButton(QDialogButtonBox::Cancel), "btnCancel");
    btnOK->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *top = new QFormLayout;
    top->addRow(whatLabel, cbWhat);
    auto *detail = new QHBoxLayout;
    detail->addWidget(cbByMonth);
    detail->addWidget(cbByName);
    detail->addStretch(1);
    top->addRow(QString(), detail);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Range);
    lay->addStretch(1);
    lay->addWidget(buttons);

    auto follow = [this] {
        const TPrintWhat what = What();
        cbByMonth->setEnabled(what == TPrintWhat::CategoryDetail);
        cbByName->setEnabled(what == TPrintWhat::CategoryDetail);
        // The reports cover the whole register.
        Range->setEnabled(what == TPrintWhat::Register);
    };
    connect(cbWhat, &QComboBox::currentIndexChanged, this, follow);
    follow();
    cbWhat->setFocus();
}

TPrintWhat TPrintForm::What() const { return TPrintWhat(cbWhat->currentData().toInt()); }

void TPrintForm::SetWhat(TPrintWhat what) { cbWhat->setCurrentIndex(qMax(0, cbWhat->findData(int(what)))); }

QString TPrintForm::WhatText() const { return cbWhat->currentText(); }
