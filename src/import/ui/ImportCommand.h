// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TImportCommand, the File > Import... command: asks for a bank statement
// file, reads it, shows the "Import Bank Statement" preview and enters the
// ticked transactions.
#include "support/ui/CommandRunner.h"

#include <QObject>

class QAction;
class QWidget;
class TRegisterDoc;

// The File > Import... command.
class TImportCommand : public QObject {
    Q_OBJECT
public:
    TImportCommand(QWidget *owner, TRegisterDoc &doc, TCommandRunner run);

    // The menu item "&Import...".
    QAction *Action() const { return FAction; }
    // Asks for the file, shows the preview and enters what is ticked.
    void Run();


private:
    QWidget *FOwner;
    TRegisterDoc &FDoc;
    QAction *FAction = nullptr;
};
