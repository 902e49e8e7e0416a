// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TExportProgressDialog: the progress of an export or of the pages of a
// PDF over many entries, with a Cancel button. It appears only when the
// work takes longer than a moment.
#include "export/ExportEntry.h"

#include <QString>

class QProgressDialog;
class QWidget;

class TExportProgressDialog {
public:
    TExportProgressDialog(QWidget *owner, const QString &caption, const QString &label, size_t total);
    ~TExportProgressDialog();
    TExportProgressDialog(const TExportProgressDialog &) = delete;
    TExportProgressDialog &operator=(const TExportProgressDialog &) = delete;

    // Shows how many are done; false once Cancel has been pressed.
    bool Step(size_t done);
    // The same as the exports' progress callback.
    TExportProgress Callback();

private:
    QProgressDialog *FDialog;
    size_t FTotal;
};
