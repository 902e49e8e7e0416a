// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/FileMenu.h"
#include "import/ui/ImportCommand.h"
#include "register/RegisterDoc.h"
#include "register/ui/SplitUnit.h"
#include "shell/MRU.h"
#include "shell/ui/MRUMenu.h"
#include "shell/ui/PrefsUnit.h"
#include "support/Clock.h"
#include "support/Files.h"
#include "support/MsgDlg.h"
#include "support/ui/FileDialogs.h"
#include "support/ui/MenuItem.h"
#include "support/ui/Named.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>

TFileMenu::TFileMenu(QMainWindow *window, TRegisterDoc &doc, TMRU &mru, std::function<void()> resetColumns,
                     TCommandRunner run)
    : QObject(window), FWindow(window), FDoc(doc), FMRU(mru), FResetColumns(std::move(resetColumns))
{
    mmFile = Named(window->menuBar()->addMenu(QStringLiteral("&File")), "mmFile");
    mmFileNew = AddMenuItem(mmFile, window, "mmFileNew", QStringLiteral("&New"));
    mmFileOpen = AddMenuItem(mmFile, window, "mmFileOpen", QStringLiteral("&Open"));
    mmFileReload = AddMenuItem(mmFile, window, "mmFileReload", QStringLiteral("&Reload"),
                               QKeySequence(Qt::CTRL | Qt::Key_Z),
                               QStringLiteral("Reload the current file from the most recent save"));
    mmFileRecent = Named(mmFile->addMenu(QStringLiteral("Recent &Files")), "mmFileRecent");
    mmFileSplit = AddMenuItem(mmFile, window, "mmFileSplit", QStringLiteral("&Split..."));
    Import = new TImportCommand(window, FDoc, run);
    mmFile->addAction(Import->Action());
    mmFile->addSeparator()->setObjectName(QStringLiteral("mmFileSep1"));
    mmFilePrefs = AddMenuItem(mmFile, window, "mmFilePrefs", QStringLiteral("&Preferences..."));
    mmFile->addSeparator()->setObjectName(QStringLiteral("mmFileSep0"));
    mmFileExit = AddMenuItem(mmFile, window, "mmFileExit", QStringLiteral("E&xit"));
    run.Connect(mmFileNew, &QAction::triggered, this, &TFileMenu::mmFileNewClick);
    run.Connect(mmFileOpen, &QAction::triggered, this, &TFileMenu::mmFileOpenClick);
    run.Connect(mmFileReload, &QAction::triggered, this, &TFileMenu::mmFileReloadClick);
    run.Connect(mmFileSplit, &QAction::triggered, this, &TFileMenu::mmFileSplitClick);
    run.Connect(mmFilePrefs, &QAction::triggered, this, &TFileMenu::mmFilePrefsClick);
    run.Connect(mmFileExit, &QAction::triggered, this, &TFileMenu::mmFileExitClick);

    new TMRUMenu(FMRU, mmFileRecent, window);
    // A register moved away while open may be saved under another name.
    FDoc.ChooseSaveName = [this](const QString &oldPath) {
        return FileDialogs::instance().SaveFile(FWindow, QStringLiteral("Save Register As"), oldPath,
                                                RegisterFileFilter(), QStringLiteral("lb"));
    };
    FMRU.OnClick = [this, run](const QString &path) { run([this, path] { MRUClicked(path); }); };
}

QString TFileMenu::CurrentFolder() const
{
    const QString folder = ExtractFilePath(FDoc.Settings().LastFile());
    return folder.isEmpty() ? CurrentDir() : folder;
}

void TFileMenu::SaveChangesFirst()
{
    if (FDoc.Dirty())
        FDoc.RecalcBalances();
}

void TFileMenu::mmFileNewClick()
{
    const QString proposed = AddPathDelimiter(CurrentFolder()) + DtoS(3, Today()) + QStringLiteral(".lb");
    const QString chosen = FileDialogs::instance().SaveFile(FWindow, QStringLiteral("New Ledgerbox Register"),
                                                            proposed, RegisterFileFilter(), QStringLiteral("lb"));
    if (chosen.isEmpty())
        return;
    SaveChangesFirst();
    CreateEmptyFile(chosen);
    FDoc.LoadRegister(chosen);
}

void TFileMenu::mmFileOpenClick()
{
    const QString chosen =
        FileDialogs::instance().OpenFile(FWindow, QString(), CurrentFolder(), RegisterFileFilter());
    if (chosen.isEmpty())
        return;
    SaveChangesFirst();
    FDoc.LoadRegister(chosen);
}

void TFileMenu::mmFileReloadClick()
{
    if (FDoc.Settings().LastFile().isEmpty())
        return;
    if (ConfirmYesNo(QStringLiteral("Reload the current file from the last save?"), QStringLiteral("Reload File"),
                     FWindow))
        FDoc.ReloadRegister();  // Edit > Undo Reload takes it back
}

void TFileMenu::MRUClicked(const QString &path)
{
    if (FileExists(path)) {
        SaveChangesFirst();
        FDoc.LoadRegister(path);
        return;
    }
    if (ConfirmYesNo(QStringLiteral("The recent file \"") + path + QStringLiteral("\" does not exist.")
                         + QStringLiteral("\r\n") + QStringLiteral("Delete it from the list?"),
                     QStringLiteral("File not Found"), FWindow))
        FMRU.Delete(path);
}

void TFileMenu::mmFileSplitClick()
{
    FDoc.RequireOpen();   // refused before the dialog, as every command that saves
    RunSplitCommand(FWindow, FDoc);
}

void TFileMenu::mmFilePrefsClick() { RunPrefsCommand(FWindow, FDoc.Settings(), FResetColumns); }

void TFileMenu::mmFileExitClick() { FWindow->close(); }
