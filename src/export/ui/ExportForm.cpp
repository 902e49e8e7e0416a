// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ui/ExportForm.h"
#include "support/ui/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TExportForm::TExportForm(QWidget *parent, const TRegisterTable &table, TShownRows shown) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportForm"));
    setWindowTitle(Caption());
    setModal(true);

    cbFormat = Named(new QComboBox(this), "cbFormat");
    cbFormat->addItem(QStringLiteral("CSV (spreadsheets)"), int(TExportFormat::Csv));
    cbFormat->addItem(QStringLiteral("QIF (finance programs)"), int(TExportFormat::Qif));
    cbFormat->addItem(QStringLiteral("OFX (bank statement)"), int(TExportFormat::Ofx));
    cbFormat->setAccessibleName(QStringLiteral("Format"));
    auto *formatLabel = new QLabel(QStringLiteral("&Format:"), this);
    formatLabel->setBuddy(cbFormat);

    Range = new TRangeBox(table, std::move(shown), this);

    gbCsv = Named(new QGroupBox(QStringLiteral("CSV"), this), "gbCsv");
    cbDelimiter = Named(new QComboBox(gbCsv), "cbDelimiter");
    cbDelimiter->addItem(QStringLiteral("Comma ( , )"), QStringLiteral(","));
    cbDelimiter->addItem(QStringLiteral("Semicolon ( ; )"), QStringLiteral(";"));
    cbDelimiter->addItem(QStringLiteral("Tab"), QStringLiteral("\t"));
    cbDelimiter->setAccessibleName(QStringLiteral("Delimiter"));
    cbDecimal = Named(new QComboBox(gbCsv), "cbDecimal");
    cbDecimal->addItem(QStringLiteral("Point ( 1234.56 )"), QStringLiteral("."));
    cbDecimal->addItem(QStringLiteral("Comma ( 1234,56 )"), QStringLiteral(","));
    cbDecimal->setAccessibleName(QStringLiteral("Decimal separator"));
    cbBalance = Named(new QCheckBox(QStringLiteral("Include the &Balance column"), gbCsv), "cbBalance");
    cbBalance->setChecked(true);
    auto *csvForm = new QFormLayout(gbCsv);
    auto *delimiterLabel = new QLabel(QStringLiteral("De&limiter:"), gbCsv);
    delimiterLabel->setBuddy(cbDelimiter);
    auto *decimalLabel = new QLabel(QStringLiteral("Decimal &separator:"), gbCsv);
    decimalLabel->setBuddy(cbDecimal);
    csvForm->addRow(delimiterLabel, cbDelimiter);
    csvForm->addRow(decimalLabel, cbDecimal);
    csvForm->addRow(cbBalance);

    auto *buttons = new QDialogButtonBox(this);
    btnExport = Named(buttons->addButton(QStringLiteral("&Export..."), QDialogButtonBox::AcceptRole), "btnExport");
    btnCancel = Named(buttons->addButton(QDialogButtonBox::Cancel), "btnCancel");
    btnExport->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *top = new QFormLayout;
    top->addRow(formatLabel, cbFormat);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Range);
    lay->addWidget(gbCsv);
    lay->addStretch(1);
    lay->addWidget(buttons);

    connect(cbFormat, &QComboBox::currentIndexChanged, this,
            [this] { gbCsv->setEnabled(Request().format == TExportFormat::Csv); });
    cbFormat->setFocus();
}

TExportRequest TExportForm::Request() const
{
    TExportRequest r;
    r.format = TExportFormat(cbFormat->currentData().toInt());
    r.csv.delimiter = cbDelimiter->currentData().toString().front();
    r.csv.decimal = cbDecimal->currentData().toString().front();
    r.csv.balance = cbBalance->isChecked();
    return r;
}

void TExportForm::SetRequest(const TExportRequest &request)
{
    cbFormat->setCurrentIndex(qMax(0, cbFormat->findData(int(request.format))));
    cbDelimiter->setCurrentIndex(qMax(0, cbDelimiter->findData(QString(request.csv.delimiter))));
    cbDecimal->setCurrentIndex(qMax(0, cbDecimal->findData(QString(request.csv.decimal))));
    cbBalance->setChecked(request.csv.balance);
    gbCsv->setEnabled(request.format == TExportFormat::Csv);
}
