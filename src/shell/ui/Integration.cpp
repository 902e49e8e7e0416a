/*
 * Connects the main window to the dialogs, reports and recent-files list that live in other
 * modules. The functions take the form, pick out its document, table, settings or list, and hand
 * these to a module call. CreateMRU also wires callbacks both ways: a click on a recent file
 * returns to the form as a command, and a loaded file is passed to the list. The list and the
 * stored window settings share one storage key.
 */
#include "shell/ui/Integration.h"

#include "find/Search.h"
#include "find/ui/FindUnit.h"
#include "register/ui/SplitUnit.h"
#include "reports/Reports.h"
#include "reports/ui/TextUnit.h"
#include "shell/MRU.h"
#include "shell/ui/MainUnit.h"
#include "shell/ui/MRUMenu.h"
#include "shell/ui/PrefsUnit.h"
#include "shell/ui/Welcome.h"
#include "shell/ui/WindowPlacement.h"

#include <QTableView>

namespace {
// The per-user store of the settings, the window placement and the recent files.
const QString kRegistryKey = QStringLiteral("Software\\Corvane\\Ledgerbox");
} // namespace

std::shared_ptr<TFindState> CreateFindState() { return std::make_shared<TFindState>(); }

std::shared_ptr<TMRU> CreateMRU(TMainForm &form)
{
    auto mru = std::make_shared<TMRU>(kRegistryKey);
    new TMRUMenu(*mru, form.mmFileRecent, &form);
    TMainForm *f = &form;
    // The path is copied into the command, because opening the file updates the list that the
    // reference may come from.
    mru->OnClick = [f](const QString &path) { f->RunCommand([f, path] { f->MRUClicked(path); }); };
    TMRU *list = mru.get();
    // The callback holds a plain pointer, so the returned list has to stay alive as long as the
    // document can load files.
    form.Doc().OnFileLoaded = [list](const QString &path) { list->Update(path); };
    return mru;
}

void PruneRecentFiles(TMainForm &form) { form.MRU().RemoveDeletedFiles(); }
void SaveRecentFiles(TMainForm &form) { form.MRU().Save(); }
void RemoveRecentFile(TMainForm &form, const QString &path) { form.MRU().Delete(path); }

void LoadStoredSettings(TMainForm &form)
{
    LoadWindowSettings(kRegistryKey, &form, form.Settings().List());
}

void StoreSettings(TMainForm &form)
{
    SaveWindowSettings(kRegistryKey, &form, form.Settings().List());
}

void RunFirstRunDialog(TMainForm &form) { RunFirstRun(&form, form.Doc()); }

void RunSplitDialog(TMainForm &form) { RunSplitCommand(&form, form.Doc()); }

void RunPrefsDialog(TMainForm &form)
{
    TMainForm *f = &form;
    RunPrefsCommand(&form, form.Settings(), [f] { f->AssignDefaultColWidths(); });
}

bool RunFindDialog(TMainForm &form, TFindState &state, bool again)
{
    if (again)
        return RunFindNextCommand(&form, form.Doc().Table(), form.Settings(), state);
    return RunFindCommand(&form, form.Doc().Table(), form.Settings(), state);
}

void RunSummaryReport(TMainForm &form) { CategorySummaryReport(form.Doc().Table(), form.Settings(), &form); }

void RunDetailReport(TMainForm &form) { RunCategoryDetailCommand(form.Doc().Table(), form.Settings(), &form); }

void RunTextReport(TMainForm &form)
{
    QVector<int> widths;
    for (int c = 0; c < kRegisterCols; ++c)
        widths.append(form.Grid()->columnWidth(c));
    RunTextReportCommand(&form, form.Doc().Table(), form.Settings(), widths, form.Grid()->width());
}
