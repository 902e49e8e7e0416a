#pragma once
// How the main window reaches the dialogs and lists that live in their own
// modules: each function is one menu command's or one start-up step's
// connection to its module.
#include <QString>
#include <memory>

class TMainForm;
class TMRU;
struct TFindState;

std::shared_ptr<TFindState> CreateFindState();
std::shared_ptr<TMRU> CreateMRU(TMainForm &form);
void PruneRecentFiles(TMainForm &form);
void SaveRecentFiles(TMainForm &form);
void RemoveRecentFile(TMainForm &form, const QString &path);

// Loads the stored settings and window placement (FormShow) and stores them (closing).
void LoadStoredSettings(TMainForm &form);
void StoreSettings(TMainForm &form);

void RunFirstRunDialog(TMainForm &form);
void RunSplitDialog(TMainForm &form);
void RunPrefsDialog(TMainForm &form);
// Find (again = Find Next). True when an entry was found.
bool RunFindDialog(TMainForm &form, TFindState &state, bool again);
void RunSummaryReport(TMainForm &form);
void RunDetailReport(TMainForm &form);
void RunTextReport(TMainForm &form);
