// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TTextReportForm, the "Ledgerbox to Text" dialog: the date range, auto fit or a line width,
// and stacking of multi-category cells for the register-as-text report.
#include "reports/Reports.h"
#include <QDialog>
#include <QVector>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QShowEvent;
class QSpinBox;
class TDatePicker;
class TRegisterTable;
class TSettings;

class TTextReportForm : public QDialog {
    Q_OBJECT
public:
    explicit TTextReportForm(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    TDatePicker *StartDate = nullptr;
    QLabel *Label2 = nullptr;
    TDatePicker *EndDate = nullptr;
    QCheckBox *cbAuto = nullptr;
    QLabel *Label3 = nullptr;
    QSpinBox *WidthEdit = nullptr;
    QCheckBox *cbStack = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The width box is usable exactly when auto fit is off.
    void cbAutoClick();
    void FormShow();

    // Fills the controls from the text report options; year is the year of
    // the default dates of an open range end.
    void LoadOptions(const TSettings &settings, int year);
    // Stores the chosen options.
    void StoreOptions(TSettings &settings) const;
    // The width box's value: its text read as a whole number brought into
    // 60 to 9999, or 60 for text that is not a whole number.
    int WidthValue() const;

protected:
    void showEvent(QShowEvent *event) override;
};

// Reports > Ledgerbox to Text: shows the dialog filled from the settings; on
// OK stores the options and writes the report (TextReport). columnWidths are
// the on-screen widths of the eight grid columns and gridWidth the width of
// the whole grid. True when the report was written. Failures to write the
// file are thrown (EFileError) for the main window's error report. With
// rows only those entries are written (see TextReport).
bool RunTextReportCommand(QWidget *owner, const TRegisterTable &table, TSettings &settings,
                          QVector<int> columnWidths, int gridWidth, const std::vector<int> *rows = nullptr,
                          const TReportWork &run = RunReportWorkHere);
