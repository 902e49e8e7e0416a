// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TExportMenu, the File menu's "&Export...", "Prin&t..." (Ctrl+P) and
// "Export as P&DF..." commands. Export asks with the "Export Register"
// dialog, for the file, and writes it with a progress dialog that can
// cancel; the other two go through PrintCommands.
#include "export/RegisterExport.h"
#include "export/ui/RangeBox.h"
#include "support/ui/CommandRunner.h"

#include <QObject>

class QAction;
class QMenu;
class QWidget;
class TRegisterDoc;

class TExportMenu : public QObject {
    Q_OBJECT
public:
    // Puts its items into the File menu before the separator above
    // "&Preferences...".
    TExportMenu(QWidget *window, QMenu *fileMenu, TRegisterDoc &doc, TCommandRunner run);

    QAction *mmFileExport = nullptr, *mmFilePrint = nullptr, *mmFileExportPdf = nullptr;

    // The rows the grid shows while a filter is active; an empty function
    // (the default) when there is no filter.
    void SetShownRows(TShownRows shown) { FShown = std::move(shown); }

    void mmFileExportClick();
    void mmFilePrintClick();
    void mmFileExportPdfClick();

private:
    // The register file, its unsaved changes saved first; throws when none is open.
    QString CurrentRegister(const QString &what) const;

    QWidget *FWindow;
    TRegisterDoc &FDoc;
    TShownRows FShown;
};
