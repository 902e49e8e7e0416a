// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TExportForm, the "Export Register" dialog: the format (CSV, QIF, OFX),
// the range, and for CSV the delimiter, the decimal separator and whether
// the Balance column goes with it.
#include "export/RegisterExport.h"
#include "export/ui/RangeBox.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class TRegisterTable;

class TExportForm : public QDialog {
    Q_OBJECT
public:
    TExportForm(QWidget *parent, const TRegisterTable &table, TShownRows shown);

    static QString Caption() { return QStringLiteral("Export Register"); }

    QComboBox *cbFormat = nullptr, *cbDelimiter = nullptr, *cbDecimal = nullptr;
    QCheckBox *cbBalance = nullptr;
    QGroupBox *gbCsv = nullptr;
    TRangeBox *Range = nullptr;
    QPushButton *btnExport = nullptr, *btnCancel = nullptr;

    // What the dialog's choices make.
    TExportRequest Request() const;
    void SetRequest(const TExportRequest &request);
    std::vector<int> Rows() const { return Range->Rows(); }
};
