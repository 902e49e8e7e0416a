// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TMainForm, the main window: it owns the settings, the open register and the
// recent-files list, creates the register grid, the entry panel, the menus
// of the subsystems and the status bar, and connects them. Its handlers,
// named as in the program's form, forward to the objects that carry them out.
#include "register/RegisterDoc.h"
#include "shell/Settings.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class TDataCommands;
class TDatePicker;
class TEditMenu;
class TEntryPanel;
class TFileMenu;
class TFindMenu;
class TMenuShortcuts;
class TMRU;
class TQuickFillBinder;
class TReconcileMode;
class TReconcileStatus;
class TRecurringMenu;
class TRecovery;
class TRegisterColumns;
class TRegisterGrid;
class TRegisterModel;
class TReportsMenu;
class TRegisterFilter;
class TBalanceStatus;
class TBackgroundCommands;
class TExportMenu;
class TCategoriesCommand;
class TBudgetCommand;
class TCommandRunner;
struct TFindState;

// The message the window posts itself on the first run (WM_APP + 1).
constexpr int WM_FIRSTRUN = 0x8001;

class TMainForm : public QMainWindow, public TRegisterView {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // The document and its settings.
    TRegisterDoc &Doc() { return FDoc; }
    TSettings &Settings() { return FSettings; }
    TMRU &MRU() { return *FMRU; }
    TFindState &FindState();
    QTableView *Grid() const { return MainGrid; }
    TRegisterModel *Model() const;
    TRegisterColumns *Columns() const;

    // The application title: "Ledgerbox " + the register's base name.
    QString ApplicationTitle() const { return FAppTitle; }
    QString StatusText() const;

    // Column widths.
    int GetColWidth(int index) const { return FSettings.GetColWidth(index); }
    void SetColWidth(int index, int width) { FSettings.SetColWidth(index, width); }
    void AssignDefaultColWidths();
    void StoreCurrentColWidths();

    // The register given on the command line, opened at start-up instead of
    // the last one, and why a register given could not be opened (shown
    // once the window is on screen). Set before the window is first shown.
    void SetStartFile(const QString &path, const QString &problem = QString());

    bool ReconMode() const;
    void SetReconMode(bool value);
    void MRUClicked(const QString &path);

    // The entry panel.
    void EnterEntry();
    void ResetEntryFields(bool resetDate);
    void AmountEditExit();

    // Runs a command; a failure that it does not handle itself is shown in
    // one error box and the program carries on. False when it failed.
    bool RunCommand(const std::function<void()> &command);

    // TRegisterView
    void ShowStatus(const QString &text) override;
    void SetAppTitle(const QString &title) override;
    void ApplyColWidths() override;
    void BeginBusy() override;
    void EndBusy() override;
    QObject *Owner() override { return this; }
    // The long commands' steps beside the window (support/ui/BackgroundWork).
    void BeginLongWork(const QString &what) override;
    void EndLongWork() override;
    void WorkBeside(const std::function<void()> &work, bool cancellable = false) override;

    // Menu commands.
    void mmFileNewClick();
    void mmFileOpenClick();
    void mmFileReloadClick();
    void mmFileSplitClick();
    void mmFilePrefsClick();
    void mmFileExitClick();
    void mmDataFindClick();
    void mmDataFindNextClick();
    void mmDataRecalcClick();
    void mmDataSortDateClick();
    void mmDataAutoSortClick();
    void mmDataReconModeClick();
    void mmReportCatSummaryClick();
    void mmReportCatDetailClick();
    void mmReportTextClick();
    // Grid popup commands.
    void pmgReconClick();
    void pmgDeleteClick();
    void pmgMoveUpClick();
    void pmgMoveDownClick();
    void pmMainGridPopup();
    void btnEnterClick();

    void WMFirstRun();
    // Updates the status line; hint is the text of the highlighted menu item.
    void AppHint(const QString &hint = QString());

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void customEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    bool OpenStartFile();
    bool FormCloseQuery();
    void ReportError(const QString &message);
    void CreateFilter();

    TSettings FSettings;
    TRegisterDoc FDoc;
    std::unique_ptr<TMRU> FMRU;
    std::unique_ptr<TRecovery> FRecovery;  // the unsaved changes kept recoverable (goes before FDoc)
    QString FAppTitle;
    QString FHint;
    bool FShown = false;
    int FBusy = 0;
    QString FStartFile;
    QString FStartProblem;
    int FCommandDepth = 0;  // commands running (a question of one may be open)
    std::unique_ptr<TBackgroundCommands> FLongWork;  // the long command running, with its progress window

    // What the window is made of.
    TMenuShortcuts *FMenuKeys = nullptr;  // the menu's shortcuts win over the boxes' own keys
    TRegisterGrid *FGrid = nullptr;
    TEntryPanel *FEntryPanel = nullptr;
    TFileMenu *FFileMenu = nullptr;
    TFindMenu *FFindMenu = nullptr;
    TDataCommands *FDataCommands = nullptr;
    TReconcileMode *FReconMode = nullptr;
    TReportsMenu *FReportsMenu = nullptr;
    TExportMenu *FExportMenu = nullptr;  // File > Export, Print, Export as PDF

    // Data > Categories and Reports > Budget; the budget follows a rename.
    void CreateCategoriesAndBudget(const TCommandRunner &run);
    TCategoriesCommand *FCategories = nullptr;
    TBudgetCommand *FBudget = nullptr;

public:
    // Controls and menu items, named as in the program's forms (they belong
    // to the objects above).
    QTableView *MainGrid = nullptr;
    QWidget *BottomPanel = nullptr;
    QLineEdit *DescEdit = nullptr;
    TDatePicker *DateEdit = nullptr;
    QLineEdit *AmountEdit = nullptr;
    QCheckBox *cbDeposit = nullptr;
    QLineEdit *CheckNoEdit = nullptr;
    QLineEdit *CatEdit = nullptr;
    QPushButton *btnEnter = nullptr;
    QCheckBox *cbClearFields = nullptr;
    QLabel *StatusLabel = nullptr;
    QMenu *mmFile = nullptr, *mmData = nullptr, *mmReport = nullptr, *mmFileRecent = nullptr;
    QMenu *pmMainGrid = nullptr;
    QAction *mmFileNew = nullptr, *mmFileOpen = nullptr, *mmFileReload = nullptr, *mmFileSplit = nullptr,
            *mmFilePrefs = nullptr, *mmFileExit = nullptr;
    QAction *mmDataFind = nullptr, *mmDataFindNext = nullptr, *mmDataRecalc = nullptr,
            *mmDataSortDate = nullptr, *mmDataAutoSort = nullptr, *mmDataReconMode = nullptr;
    QAction *mmReportCatSummary = nullptr, *mmReportCatDetail = nullptr, *mmReportText = nullptr;
    QAction *mmReportCharts = nullptr;
    QAction *mmReportShown = nullptr;
    QAction *mmDataCategories = nullptr, *mmReportBudget = nullptr;
    QAction *pmgRecon = nullptr, *pmgDelete = nullptr, *pmgMoveUp = nullptr, *pmgMoveDown = nullptr;
    TEditMenu *EditMenu = nullptr;  // the Edit menu and the undo history
    TQuickFillBinder *QuickFill = nullptr;  // completion and quick-fill of the entry panel
    TReconcileStatus *ReconStatus = nullptr;  // the statement balance and its status bar section
    TRegisterFilter *Filter = nullptr;  // Data > Filter, the filter bar and the rows the grid shows
    TBalanceStatus *BalanceStatus = nullptr;  // the status bar's balances, or the filter's totals
    TRecurringMenu *Recurring = nullptr;  // the recurring entries: Data and Edit menu items, what is due
};
