// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File > Print... and File > Export as PDF...: the choices (TPrintForm),
// the pages (TRegisterPages or TReportPages), Qt's print preview and print
// dialog, and the PDF written safely with a progress dialog that can cancel.
#include "export/ExportEntry.h"
#include "export/ui/PrintForm.h"

#include <memory>

class QWidget;
class TPageLayout;
class TRegisterDoc;

// The pages of what the form chose; none after the detail report's
// Multi-Category Error warning.
std::unique_ptr<TPageLayout> MakePages(const TPrintForm &form, TRegisterDoc &doc, const QString &registerPath,
                                       QWidget *owner);

// Asks what to print, then shows the print preview (which prints through
// the print dialog).
void PrintRegister(QWidget *owner, TRegisterDoc &doc, const QString &registerPath, const TShownRows &shown);
// Asks what to put into the PDF and for its file, then writes it.
void ExportRegisterPdf(QWidget *owner, TRegisterDoc &doc, const QString &registerPath, const TShownRows &shown);
// Writes the pages as a PDF file (A4, or Letter where the locale measures
// in inches); the progress told the entries laid out, then the pages.
QByteArray PdfBytes(TPageLayout &pages, const QString &title, const TExportProgress &progress = {});
