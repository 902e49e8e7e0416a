// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ui/ExportProgress.h"

#include <QProgressDialog>

TExportProgressDialog::TExportProgressDialog(QWidget *owner, const QString &caption, const QString &label,
                                             size_t total)
    : FDialog(new QProgressDialog(label, QStringLiteral("Cancel"), 0, 1000, owner)), FTotal(total)
{
    FDialog->setObjectName(QStringLiteral("ExportProgress"));
    FDialog->setWindowTitle(caption);
    FDialog->setWindowModality(Qt::WindowModal);
    FDialog->setMinimumDuration(400);
    FDialog->setAutoReset(false);
    FDialog->setAutoClose(false);
    FDialog->setAccessibleName(label);
    FDialog->setValue(0);
}

TExportProgressDialog::~TExportProgressDialog() { delete FDialog; }

bool TExportProgressDialog::Step(size_t done)
{
    FDialog->setValue(FTotal == 0 ? 0 : int(qMin<size_t>(done * 1000 / FTotal, 999)));
    return !FDialog->wasCanceled();
}

TExportProgress TExportProgressDialog::Callback()
{
    return [this](size_t done) { return Step(done); };
}
