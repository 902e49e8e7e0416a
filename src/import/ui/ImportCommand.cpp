// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/ui/ImportCommand.h"
#include "import/ImportRules.h"
#include "import/ImportStore.h"
#include "import/ui/ImportForm.h"
#include "register/RegisterDoc.h"
#include "support/AppError.h"
#include "support/Files.h"
#include "support/MsgDlg.h"
#include "support/ui/FileDialogs.h"

#include <QAction>

#include <memory>

TImportCommand::TImportCommand(QWidget *owner, TRegisterDoc &doc, TCommandRunner run)
    : QObject(owner), FOwner(owner), FDoc(doc)
{
    FAction = new QAction(QStringLiteral("&Import..."), this);
    FAction->setObjectName(QStringLiteral("mmFileImport"));
    FAction->setStatusTip(QStringLiteral("Add the transactions of a bank statement (QIF, OFX or CSV)"));
    run.Connect(FAction, &QAction::triggered, this, &TImportCommand::Run);
}

void TImportCommand::Run()
{
    FDoc.RequireOpen();
    const QString registerFile = FDoc.Settings().LastFile();
    const QString folder = ExtractFilePath(registerFile);
    const QString chosen = FileDialogs::instance().OpenFile(
        FOwner, TImportForm::Caption(), folder.isEmpty() ? CurrentDir() : folder,
        QStringLiteral("Bank Statements (*.qif *.ofx *.qfx *.csv *.txt);;All Files (*)"));
    if (chosen.isEmpty())
        return;

    TStatement statement;
    {
        TBusyScope busy(FDoc.View());
        // Read beside the window; nothing is written yet, so it may be cancelled.
        const TLongWork work(FDoc.View(), TImportForm::Caption());
        FDoc.View()->WorkBeside(
            [&] {
                statement = ReadStatementFile(
                    chosen, [](const QString &sig, TCsvLayout &l) { return LoadCsvLayout(sig, l); });
            },
            true);
    }
    if (statement.txns.empty() && statement.format != TStatementFormat::Csv) {
        InfoMsg(QStringLiteral("%1 holds no transactions.").arg(chosen), TImportForm::Caption(), FOwner);
        return;
    }
    auto form = std::make_unique<TImportForm>(FOwner, std::move(statement), FDoc.Table(), FDoc.Settings(),
                                              LoadImportedIds(registerFile));
    // The register's import rules; a file that does not read is left as it
    // is, and the import goes on without rules.
    TImportRulesFile rules(registerFile);
    try {
        rules.Load();
        form->UseRules(&rules);
    } catch (const EFileError &e) {
        WarningMsg(e.message() + QStringLiteral("\n\nThe import goes on without rules."), TImportForm::Caption(), FOwner);
    }
    if (form->exec() != QDialog::Accepted)
        return;
    if (form->IsCsv())
        SaveCsvLayout(form->LayoutSignature(), form->Layout());
    std::vector<TImportEntry> ticked = form->TickedEntries();
    // The preview goes first, and what it still had to do (such as offering
    // a rule for a category typed last) with it: the window runs its events
    // while the entering works beside it.
    form.reset();

    TImportChange change;
    {
        TBusyScope busy(FDoc.View());
        const TLongWork work(FDoc.View(), TImportForm::Caption());
        change = EnterImportedEntries(FDoc, std::move(ticked));
    }
    AddImportedIds(registerFile, change.bankIds);
}
