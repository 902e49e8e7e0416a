// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ui/ExportMenu.h"
#include "export/ExportStore.h"
#include "export/ui/ExportForm.h"
#include "export/ui/ExportProgress.h"
#include "export/ui/PrintCommands.h"
#include "register/RegisterDoc.h"
#include "support/AppError.h"
#include "support/ui/FileDialogs.h"
#include "support/ui/MenuItem.h"

#include <QAction>
#include <QMenu>

namespace {

// The separator above "&Preferences...", or none.
QAction *SeparatorAbovePrefs(QMenu *menu)
{
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String("mmFileSep1"))
            return a;
    return nullptr;
}

QString FormatFilter(TExportFormat format)
{
    switch (format) {
    case TExportFormat::Qif: return QStringLiteral("QIF Files (*.qif);;All Files (*)");
    case TExportFormat::Ofx: return QStringLiteral("OFX Files (*.ofx);;All Files (*)");
    case TExportFormat::Csv: break;
    }
    return QStringLiteral("CSV Files (*.csv);;All Files (*)");
}

} // namespace

TExportMenu::TExportMenu(QWidget *window, QMenu *fileMenu, TRegisterDoc &doc, TCommandRunner run)
    : QObject(window), FWindow(window), FDoc(doc)
{
    QAction *before = SeparatorAbovePrefs(fileMenu);
    auto add = [&](const char *name, const QString &caption, const QKeySequence &key, const QString &hint) {
        QAction *a = AddMenuItem(fileMenu, window, name, caption, key, hint);
        if (before) {
            fileMenu->removeAction(a);
            fileMenu->insertAction(before, a);
        }
        return a;
    };
    mmFileExport = add("mmFileExport", QStringLiteral("&Export..."), {},
                       QStringLiteral("Write the register as CSV, QIF or OFX for another program"));
    mmFilePrint = add("mmFilePrint", QStringLiteral("Prin&t..."), QKeySequence(Qt::CTRL | Qt::Key_P),
                      QStringLiteral("Print the register or a category report, with a preview"));
    mmFileExportPdf = add("mmFileExportPdf", QStringLiteral("Export as P&DF..."), {},
                          QStringLiteral("Write the pages that Print makes into a PDF file"));
    run.Connect(mmFileExport, &QAction::triggered, this, &TExportMenu::mmFileExportClick);
    run.Connect(mmFilePrint, &QAction::triggered, this, &TExportMenu::mmFilePrintClick);
    run.Connect(mmFileExportPdf, &QAction::triggered, this, &TExportMenu::mmFileExportPdfClick);
}

QString TExportMenu::CurrentRegister(const QString &what) const
{
    const QString path = FDoc.Settings().LastFile();
    if (TSettings::IsNoFile(path))
        throw AppError(QStringLiteral("No register is open to %1. Use File > New or File > Open first.").arg(what));
    // The balances and the file as the grid shows them.
    if (FDoc.Dirty())
        FDoc.RecalcBalances();
    return path;
}

void TExportMenu::mmFileExportClick()
{
    const QString registerPath = CurrentRegister(QStringLiteral("export"));
    TExportForm form(FWindow, FDoc.Table(), FShown);
    form.SetRequest(LoadExportChoices());
    if (form.exec() != QDialog::Accepted)
        return;
    const TExportRequest request = form.Request();
    SaveExportChoices(request);
    const std::vector<int> rows = form.Rows();
    if (rows.empty())
        throw AppError(QStringLiteral("No entries lie in the chosen range, so there is nothing to export."));
    const QString path = FileDialogs::instance().SaveFile(
        FWindow, TExportForm::Caption(), DefaultExportPath(registerPath, request.format), FormatFilter(request.format),
        ExportFormatName(request.format));
    if (path.isEmpty())
        return;
    {
        TBusyScope busy(FDoc.View());
        TExportProgressDialog progress(FWindow, TExportForm::Caption(),
                                       QStringLiteral("Exporting %1 entries...").arg(rows.size()), rows.size());
        const std::vector<QByteArray> parts = ExportParts(FDoc.Table(), rows, request, registerPath, progress.Callback());
        WriteExportFile(path, parts, registerPath);
    }
    if (TRegisterView *view = FDoc.View())
        view->ShowStatus(QStringLiteral("Exported %1 entries to %2").arg(rows.size()).arg(path));
}

void TExportMenu::mmFilePrintClick() { PrintRegister(FWindow, FDoc, CurrentRegister(QStringLiteral("print")), FShown); }

void TExportMenu::mmFileExportPdfClick()
{
    ExportRegisterPdf(FWindow, FDoc, CurrentRegister(QStringLiteral("make a PDF of")), FShown);
}
