// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ui/PrintCommands.h"
#include "export/RegisterExport.h"
#include "export/ui/ExportProgress.h"
#include "export/ui/RegisterPages.h"
#include "export/ui/ReportPages.h"
#include "register/RegisterDoc.h"
#include "reports/Reports.h"
#include "support/AppError.h"
#include "support/Files.h"
#include "support/SafeSave.h"
#include "support/TextEncoding.h"
#include "support/LineReader.h"
#include "support/ui/FileDialogs.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <exception>

namespace {

const QString kPrintCaption = QStringLiteral("Print");
// The preview holds a picture of every page it shows: of a long register it
// shows the first pages (and says so), and Print prints them all.
constexpr int kPreviewPages = 50;
const QString kPdfCaption = QStringLiteral("Export as PDF");

QStringList ReportLines(const QByteArray &bytes)
{
    QStringList lines = SplitLines(DecodeText(bytes));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QPageSize LocalPaper()
{
    return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                         : QPageSize::A4);
}

// The progress of laying out and then painting the pages, as one run.
TExportProgress TwoPhases(const TExportProgress &progress, const TPageLayout &pages, bool painting)
{
    if (!progress)
        return {};
    const size_t items = qMax<size_t>(1, pages.ItemCount());
    if (!painting)
        return progress;
    return [progress, items, &pages](size_t page) {
        return progress(items + page * items / size_t(qMax(1, pages.PageCount())));
    };
}

} // namespace

std::unique_ptr<TPageLayout> MakePages(const TPrintForm &form, TRegisterDoc &doc, const QString &registerPath,
                                       QWidget *owner)
{
    const QString title = BaseFileName(registerPath);
    const TRegisterTable &table = doc.Table();
    switch (form.What()) {
    case TPrintWhat::CategorySummary:
        return std::make_unique<TReportPages>(ReportLines(CategorySummaryBytes(table, doc.Settings())), title,
                                              form.WhatText());
    case TPrintWhat::CategoryDetail: {
        const std::optional<QByteArray> bytes = CategoryDetailBytes(
            table, doc.Settings(), form.cbByMonth->isChecked(), form.cbByName->isChecked(), owner);
        if (!bytes)
            return nullptr;
        return std::make_unique<TReportPages>(ReportLines(*bytes), title, form.WhatText());
    }
    case TPrintWhat::Register: break;
    }
    std::vector<int> rows = form.Range->Rows();
    if (rows.empty())
        throw AppError(QStringLiteral("No entries lie in the chosen range, so there is nothing to print."));
    return std::make_unique<TRegisterPages>(table, std::move(rows), title, form.Range->Description());
}

namespace {

// The pages of what the form chose; none when it was cancelled.
std::unique_ptr<TPageLayout> AskForPages(TPrintForm &form, TRegisterDoc &doc, const QString &registerPath,
                                         QWidget *owner)
{
    if (form.exec() != QDialog::Accepted)
        return nullptr;
    return MakePages(form, doc, registerPath, owner);
}

} // namespace

QByteArray PdfBytes(TPageLayout &pages, const QString &title, const TExportProgress &progress)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Ledgerbox"));
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(LocalPaper(), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                         QPageLayout::Millimeter));
        pages.Layout(writer, TwoPhases(progress, pages, false));
        PaintPages(writer, pages, 0, pages.PageCount() - 1, TwoPhases(progress, pages, true));
    }
    return buffer.data();
}

void PrintRegister(QWidget *owner, TRegisterDoc &doc, const QString &registerPath, const TShownRows &shown)
{
    TPrintForm form(owner, kPrintCaption, QStringLiteral("&Preview..."), doc.Table(), shown);
    const std::unique_ptr<TPageLayout> pages = AskForPages(form, doc, registerPath, owner);
    if (!pages)
        return;

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(BaseFileName(registerPath));
    printer.setPageLayout(QPageLayout(LocalPaper(), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                      QPageLayout::Millimeter));
    QPrintPreviewDialog preview(&printer, owner);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(QStringLiteral("Print Preview"));
    // A failure inside the preview's request ends the preview and is
    // reported once it has closed.
    std::exception_ptr failure;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter *target) {
        try {
            TExportProgressDialog progress(&preview, kPrintCaption, QStringLiteral("Laying out the pages..."),
                                           2 * qMax<size_t>(1, pages->ItemCount()));
            pages->Layout(*target, TwoPhases(progress.Callback(), *pages, false));
            int from = 0, to = pages->PageCount() - 1;
            const bool previewing = target->paintEngine() && target->paintEngine()->type() == QPaintEngine::Picture;
            if (previewing && pages->PageCount() > kPreviewPages) {
                to = kPreviewPages - 1;
                preview.setWindowTitle(QStringLiteral("Print Preview: the first %1 of %2 pages (Print prints them all)")
                                           .arg(kPreviewPages)
                                           .arg(QLocale().toString(pages->PageCount())));
            } else if (previewing) {
                preview.setWindowTitle(QStringLiteral("Print Preview"));
            } else if (target->printRange() == QPrinter::PageRange && target->fromPage() > 0) {
                from = qBound(0, target->fromPage() - 1, to);
                to = qBound(from, target->toPage() - 1, to);
            }
            PaintPages(*target, *pages, from, to, TwoPhases(progress.Callback(), *pages, true));
        } catch (...) {
            failure = std::current_exception();
            QMetaObject::invokeMethod(&preview, &QDialog::reject, Qt::QueuedConnection);
        }
    });
    preview.exec();
    if (failure)
        std::rethrow_exception(failure);
}

void ExportRegisterPdf(QWidget *owner, TRegisterDoc &doc, const QString &registerPath, const TShownRows &shown)
{
    TPrintForm form(owner, kPdfCaption, QStringLiteral("&Save..."), doc.Table(), shown);
    const std::unique_ptr<TPageLayout> pages = AskForPages(form, doc, registerPath, owner);
    if (!pages)
        return;
    QString proposed = StripExt(registerPath);
    if (form.What() != TPrintWhat::Register)
        proposed += QLatin1Char(' ') + form.WhatText();
    const QString path = FileDialogs::instance().SaveFile(owner, kPdfCaption, proposed + QStringLiteral(".pdf"),
                                                          QStringLiteral("PDF Files (*.pdf);;All Files (*)"),
                                                          QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    TBusyScope busy(doc.View());
    TExportProgressDialog progress(owner, kPdfCaption, QStringLiteral("Writing the PDF..."),
                                   2 * qMax<size_t>(1, pages->ItemCount()));
    const QByteArray bytes = PdfBytes(*pages, BaseFileName(registerPath), progress.Callback());
    WriteExportFile(path, bytes, registerPath);
    if (TRegisterView *view = doc.View())
        view->ShowStatus(QStringLiteral("Wrote %1 pages to %2").arg(pages->PageCount()).arg(path));
}
