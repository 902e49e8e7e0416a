// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/MainUnit.h"
#include "filter/ui/FilterBar.h"
#include "filter/ui/RegisterFilter.h"
#include "export/ui/ExportMenu.h"
#include "find/ui/FindMenu.h"
#include "register/RegisterModel.h"
#include "register/ui/BalanceStatus.h"
#include "register/Recovery.h"
#include "register/ui/DataCommands.h"
#include "register/ui/EntryPanel.h"
#include "register/ui/QuickFillBinder.h"
#include "register/ui/ReconcileMode.h"
#include "register/ui/ReconcileStatus.h"
#include "register/ui/RegisterColumns.h"
#include "register/ui/RegisterGrid.h"
#include "register/ui/EditMenu.h"
#include "reports/ui/ReportsMenu.h"
#include "recurring/ui/RecurringMenu.h"
#include "categories/ui/CategoriesCommand.h"
#include "budget/ui/BudgetCommand.h"
#include "shell/MRU.h"
#include "shell/ui/FileMenu.h"
#include "shell/ui/HelpMenu.h"
#include "shell/ui/Welcome.h"
#include "shell/ui/WindowPlacement.h"
#include "support/AppError.h"
#include "support/MsgDlg.h"
#include "support/ui/BackgroundWork.h"
#include "support/ui/CommandRunner.h"
#include "support/ui/MenuShortcuts.h"
#include "support/ui/Named.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// WM_FIRSTRUN lies in the range of application-defined event types.
// The per-user store of the settings, the window placement and the recent files.
const QString kRegistryKey = QStringLiteral("Software\\Corvane\\Ledgerbox");

// FormShow posts this event to the window itself. Qt hands event types from QEvent::User upwards
// to customEvent, which is where it is picked up.
const QEvent::Type FirstRunEvent = QEvent::Type(WM_FIRSTRUN);
static_assert(WM_FIRSTRUN > QEvent::User && WM_FIRSTRUN < QEvent::MaxUser, "WM_FIRSTRUN must be a user event type");

} // namespace

// Members are initialised in the order of their declaration, so FSettings has to be declared
// before FDoc, which is given it here. Only the window is built at this point; the stored settings
// and the register are loaded when it is first shown.
TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent), FDoc(FSettings)
{
    FormCreate();
}

TMainForm::~TMainForm()
{
    // The widgets would otherwise outlive the document they show: members go
    // before the base class destroys the children.
    delete Recurring;   // before the document whose loads it follows
    Recurring = nullptr;
    delete EditMenu;
    EditMenu = nullptr;
    delete QuickFill;
    QuickFill = nullptr;
    delete ReconStatus;
    ReconStatus = nullptr;
    delete BalanceStatus;
    BalanceStatus = nullptr;
    delete Filter;
    Filter = nullptr;
    MainGrid = nullptr;
    delete FGrid;  // the column widths, the grid and its model
    FGrid = nullptr;
    FMRU.reset();
}

// ---------------------------------------------------------------------------
// Creation

void TMainForm::FormCreate()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Ledgerbox Register"));
    FAppTitle = QStringLiteral("Ledgerbox Register");
    FDoc.SetView(this);
    const TCommandRunner run(this);

    // The grid and the entry panel under it; then the menus in the order of
    // the menu bar, the Data menu gathering the items of find, of the
    // register and of reconciliation.
    FMenuKeys = new TMenuShortcuts(this);
    FGrid = new TRegisterGrid(this, FDoc, FSettings, FMenuKeys, run);
    FEntryPanel = new TEntryPanel(this, FDoc, FMenuKeys, run);
    FMRU = std::make_unique<TMRU>(kRegistryKey);
    FFileMenu = new TFileMenu(this, FDoc, *FMRU, [this] { AssignDefaultColWidths(); }, run);
    mmData = Named(menuBar()->addMenu(QStringLiteral("&Data")), "mmData");
    FFindMenu = new TFindMenu(this, mmData, FDoc.Table(), FSettings, FGrid->MainGrid, run);
    FDataCommands = new TDataCommands(this, mmData, FDoc, run);
    FReconMode = new TReconcileMode(this, mmData, FGrid, FEntryPanel, run);
    FReportsMenu = new TReportsMenu(this, FDoc.Table(), FSettings, FGrid->MainGrid, FGrid->Model, run);
    // File > Export..., Print... and Export as PDF... (the shown entries
    // while the filter is on: CreateFilter).
    FExportMenu = new TExportMenu(this, FFileMenu->mmFile, FDoc, run);
    CreateCategoriesAndBudget(run);

    // Their controls and items under the names of the window's form.
    MainGrid = FGrid->MainGrid;
    pmMainGrid = FGrid->pmMainGrid;
    pmgRecon = FGrid->pmgRecon;
    pmgDelete = FGrid->pmgDelete;
    pmgMoveUp = FGrid->pmgMoveUp;
    pmgMoveDown = FGrid->pmgMoveDown;
    BottomPanel = FEntryPanel;
    DescEdit = FEntryPanel->DescEdit;
    DateEdit = FEntryPanel->DateEdit;
    AmountEdit = FEntryPanel->AmountEdit;
    cbDeposit = FEntryPanel->cbDeposit;
    CheckNoEdit = FEntryPanel->CheckNoEdit;
    CatEdit = FEntryPanel->CatEdit;
    btnEnter = FEntryPanel->btnEnter;
    cbClearFields = FEntryPanel->cbClearFields;
    mmFile = FFileMenu->mmFile;
    mmFileNew = FFileMenu->mmFileNew;
    mmFileOpen = FFileMenu->mmFileOpen;
    mmFileReload = FFileMenu->mmFileReload;
    mmFileRecent = FFileMenu->mmFileRecent;
    mmFileSplit = FFileMenu->mmFileSplit;
    mmFilePrefs = FFileMenu->mmFilePrefs;
    mmFileExit = FFileMenu->mmFileExit;
    mmDataFind = FFindMenu->mmDataFind;
    mmDataFindNext = FFindMenu->mmDataFindNext;
    mmDataRecalc = FDataCommands->mmDataRecalc;
    mmDataSortDate = FDataCommands->mmDataSortDate;
    mmDataAutoSort = FDataCommands->mmDataAutoSort;
    mmDataReconMode = FReconMode->mmDataReconMode;
    mmReport = FReportsMenu->mmReport;
    mmReportCatSummary = FReportsMenu->mmReportCatSummary;
    mmReportCatDetail = FReportsMenu->mmReportCatDetail;
    mmReportText = FReportsMenu->mmReportText;
    mmReportCharts = FReportsMenu->mmReportCharts;

    // Ctrl+Z reloads and Ctrl+A switches Auto Sort, also in a text box.
    FMenuKeys->Add({mmFileReload, mmDataFind, mmDataFindNext, mmDataRecalc, mmDataSortDate, mmDataAutoSort,
                    mmDataReconMode});
    EditMenu = new TEditMenu(this, menuBar(), mmData, MainGrid, FDoc,
                             {run, [this] { pmgDeleteClick(); }, [this] { pmgMoveUpClick(); },
                              [this] { pmgMoveDownClick(); }});
    QuickFill = new TQuickFillBinder(FDoc, {DescEdit, AmountEdit, CheckNoEdit, CatEdit, cbDeposit},
                                     [this] { return FSettings.DefaultCategory(); }, this);
    new THelpMenu(this, run);

    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusBar"));
    StatusLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    statusBar()->addWidget(StatusLabel, 1);
    statusBar()->setSizeGripEnabled(true);
    if (auto *grip = statusBar()->findChild<QSizeGrip *>())
        grip->setAccessibleName(QStringLiteral("Drag to resize the window"));
    ReconStatus = new TReconcileStatus(this, statusBar(), mmData, mmDataReconMode, FDoc, run);
    connect(FReconMode, &TReconcileMode::Changed, this, [this] { AppHint(); });

    auto *central = new QWidget(this);
    auto *lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(MainGrid, 1);
    lay->addWidget(BottomPanel, 0);
    setCentralWidget(central);

    resize(872, 599);
    setMinimumSize(695, 200);

    FRecovery = std::make_unique<TRecovery>(FDoc);
    FDoc.OnFileLoaded = [this](const QString &path) {
        FMRU->Update(path);
        FRecovery->Offer(path);
    };
    // Recurring entries: Data and Edit menu items, the grid's popup, what is due at a load.
    Recurring = new TRecurringMenu(this, mmData, EditMenu->Menu(), pmMainGrid, FDoc, run);
    FDoc.SetBackupDone(false);
    FDoc.SetDirty(false);
    FDoc.SetOnDirtyChanged([this](bool dirty) {
        setWindowModified(dirty);
        FRecovery->DirtyChanged(dirty);
    });
    FSettings.AssignDefaults();  // also the factory column widths and "SaveColWidths"
    ApplyColWidths();
    CreateFilter();
}

// The filter bar above the grid, Data > Filter, and the status bar's
// balances (or the filter's totals while it is on).
void TMainForm::CreateFilter()
{
    Filter = new TRegisterFilter(this, mmData, FDoc, FGrid->Model, MainGrid, TCommandRunner(this));
    static_cast<QVBoxLayout *>(centralWidget()->layout())->insertWidget(0, Filter->Bar());
    for (QAction *a : {pmgMoveUp, pmgMoveDown, EditMenu->mmEditMoveUp, EditMenu->mmEditMoveDown, mmDataSortDate,
                       mmFileSplit})
        Filter->HoldWhileActive(a);
    Filter->SetCategorySource([this] { return QuickFill->Data().Categories(); });
    Filter->SetStatusSink([this](const QString &text) {
        if (text.isEmpty())
            AppHint();
        else
            ShowStatus(text);
    });
    connect(FEntryPanel, &TEntryPanel::Entered, Filter, &TRegisterFilter::EntryEntered);
    FFindMenu->State().FRows = [this] { return Filter->ActiveRows(); };
    FMenuKeys->Add({Filter->mmDataFilter});
    BalanceStatus = new TBalanceStatus(this, statusBar(), mmDataReconMode, FDoc);
    BalanceStatus->SetOwner([this] { return Filter->StatusText(); });
    connect(Filter, &TRegisterFilter::Changed, BalanceStatus, &TBalanceStatus::Update);
    FReportsMenu->AddShownEntriesReport([this] { return Filter->ActiveRows(); }, TCommandRunner(this));
    mmReportShown = FReportsMenu->mmReportShown;
    connect(Filter, &TRegisterFilter::Changed, FReportsMenu, [this] { FReportsMenu->SetShownEnabled(Filter->Active()); });
    // Export, print and PDF offer the shown entries while the filter is on.
    connect(Filter, &TRegisterFilter::Changed, FExportMenu, [this] {
        FExportMenu->SetShownRows(Filter->Active() ? TShownRows([this] { return Filter->ShownRows(); }) : TShownRows());
    });
}

// ---------------------------------------------------------------------------
// Showing and closing

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!FShown) {
        // Show events come again, for instance after the window was minimised. The flag is set
        // before FormShow runs, so a message box opened from there cannot start it a second time.
        FShown = true;
        RunCommand([this] { FormShow(); });
    }
}

void TMainForm::FormShow()
{
    // "[*]" stands for the mark of unsaved changes, shown while FDirty is set.
    setWindowTitle(windowTitle() + QStringLiteral(" ") + QStringLiteral("4.5") + QStringLiteral("[*]"));
    resize(FirstWindowSize(this, MainGrid, BottomPanel));  // a stored size takes its place
    LoadWindowSettings(kRegistryKey, this, FSettings.List());
    FMRU->RemoveDeletedFiles();
    mmDataAutoSort->setChecked(FSettings.AutoSort());
    cbClearFields->setChecked(FSettings.ClearFields());
    statusBar()->setFont(font());
    ResetEntryFields(true);
    const QString last = FSettings.LastFile();
    if (OpenStartFile()) {
        // The register of the command line takes the place of the last one.
    } else if (last == QLatin1String("-")) {
        FSettings.SetLastFile(QString());
        QCoreApplication::postEvent(this, new QEvent(FirstRunEvent));
    } else if (!last.isEmpty()) {
        FDoc.LoadRegister();
    }
    AppHint();
    DescEdit->setFocus();
}

void TMainForm::SetStartFile(const QString &path, const QString &problem)
{
    // Only stores the values. FormShow reads them once, on the first show, so this has to be
    // called before then.
    FStartFile = path;
    FStartProblem = problem;
}

bool TMainForm::OpenStartFile()
{
    if (!FStartProblem.isEmpty()) {
        // Told once the window is on screen; the start goes on as without a file.
        QMetaObject::invokeMethod(
            this, [this] { WarningMsg(FStartProblem, QStringLiteral("Ledgerbox"), this); }, Qt::QueuedConnection);
    }
    if (FStartFile.isEmpty())
        return false;
    // Opened as File, Open opens a file; on a first run it spares the welcome.
    if (FSettings.LastFile() == QLatin1String("-"))
        FSettings.SetLastFile(QString());
    // A failed load is reported by this inner RunCommand and does not end FormShow, which can go
    // on to the last file or the first-run dialog.
    RunCommand([this] { FDoc.LoadRegister(FStartFile); });
    // Success is judged by the setting: it has to name the start file after the load. Any other
    // name gives false, and FormShow carries on as without a start file.
    return FSettings.LastFile() == FStartFile;
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TMainForm::FormCloseQuery()
{
    if (FDoc.Dirty()) {
        bool cancelled = false;
        const bool saved = RunCommand([&] {
            try {
                FDoc.RecalcBalances();
            } catch (const ECancelled &) {
                cancelled = true;  // the user chose to keep the window and the changes
            }
        });
        if (cancelled)
            return false;
        if (!saved) {
            // The register could not be saved: the window stays open unless
            // the user chooses to leave without the changes.
            if (!ConfirmYesNoDefaultNo(QStringLiteral("The register could not be saved.") + QStringLiteral("\r\n")
                                  + QStringLiteral("Close Ledgerbox anyway and lose the unsaved changes?"),
                              QStringLiteral("Close"), this))
                return false;
        }
    }
    FSettings.SetClearFields(cbClearFields->isChecked());
    if (FSettings.SaveColWidths())
        StoreCurrentColWidths();
    SaveWindowSettings(kRegistryKey, this, FSettings.List());
    FMRU->Save();
    return true;
}

void TMainForm::customEvent(QEvent *event)
{
    if (event->type() == FirstRunEvent) {
        RunCommand([this] { WMFirstRun(); });
        return;
    }
    QMainWindow::customEvent(event);
}

void TMainForm::WMFirstRun() { RunFirstRun(this, FDoc); }

// ---------------------------------------------------------------------------
// Errors, status line, title

bool TMainForm::RunCommand(const std::function<void()> &command)
{
    struct TDepth {
        int &d;
        explicit TDepth(int &x) : d(x) { ++d; }
        ~TDepth() { --d; }
    } depth(FCommandDepth);
    try {
        command();
        return true;
    } catch (const std::exception &) {
        const TFailure failure = FailureOf();
        if (!failure.Cancelled())   // cancelled at a question: nothing to report
            ReportError(failure.message);
    }
    return false;
}

void TMainForm::ReportError(const QString &message) { ErrorMsg(message, FAppTitle, this); }

bool TMainForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && FShown) {
        // Another program may have changed the register meanwhile. Asked
        // once the activation is over, never in the middle of a command.
        QTimer::singleShot(0, this, [this] {
            // A command may be waiting in a dialog with its own event loop, where this timer can
            // fire too. The check is then dropped, not delayed; the next activation of the window
            // brings another one.
            if (FCommandDepth == 0 && !QApplication::activeModalWidget())
                RunCommand([this] { FDoc.CheckDiskChange(); });
        });
    }
    // Returning true keeps QMainWindow from showing the tip itself as a temporary message, which
    // would cover the label. An empty tip, sent when the pointer leaves a menu item, brings back
    // the normal text.
    if (event->type() == QEvent::StatusTip) {
        AppHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::AppHint(const QString &hint)
{
    FHint = hint;
    StatusLabel->setText(StatusText());
}

QString TMainForm::StatusText() const
{
    if (!FHint.isEmpty())
        return FHint;
    QString s = FDoc.IsOpen() ? FSettings.LastFile() : TRegisterDoc::NoRegisterText();
    if (!FDoc.SaveProblem().isEmpty())
        s += QStringLiteral(" - ") + FDoc.SaveProblem();
    if (ReconMode())
        s += QStringLiteral(" - Reconciliation Mode");
    return s;
}

void TMainForm::ShowStatus(const QString &text)
{
    // The text is not stored, so it stays only until the next AppHint call works the line out
    // anew.
    FHint.clear();
    StatusLabel->setText(text);
}

void TMainForm::SetAppTitle(const QString &title)
{
    FAppTitle = title;
    QGuiApplication::setApplicationDisplayName(title);
    // The desktop joins the caption and the application title when the
    // caption is set: set it again, so that it names the register now open.
    if (QWindow *w = windowHandle())
        w->setTitle(w->title());
}

void TMainForm::BeginBusy()
{
    // Calls may be nested: Qt keeps override cursors on a stack, and each BeginBusy needs its own
    // EndBusy. The count lets EndBusy ignore a surplus call, which could otherwise remove a cursor
    // set elsewhere.
    ++FBusy;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TMainForm::EndBusy()
{
    if (FBusy > 0) {
        --FBusy;
        QApplication::restoreOverrideCursor();
    }
}

void TMainForm::BeginLongWork(const QString &what)
{
    if (!FLongWork)
        FLongWork = std::make_unique<TBackgroundCommands>(this);
    FLongWork->Begin(what);
}

void TMainForm::EndLongWork()
{
    if (FLongWork)
        FLongWork->End();
}

void TMainForm::WorkBeside(const std::function<void()> &work, bool cancellable)
{
    if (FLongWork)
        FLongWork->Beside(work, cancellable);
    else
        work();
}

// ---------------------------------------------------------------------------
// Column widths

void TMainForm::ApplyColWidths() { FGrid->Columns->Apply(); }

void TMainForm::AssignDefaultColWidths()
{
    FSettings.StoreDefaultColWidths();
    ApplyColWidths();
}

void TMainForm::StoreCurrentColWidths()
{
    for (int c = 0; c < kRegisterCols; ++c)
        SetColWidth(c, FGrid->Columns->UserWidth(c));  // never the automatic widening
}

// ---------------------------------------------------------------------------
// The handlers of the window's form, carried out by the objects that hold
// the menus, the grid and the entry panel

TFindState &TMainForm::FindState() { return FFindMenu->State(); }
TRegisterModel *TMainForm::Model() const { return FGrid->Model; }
TRegisterColumns *TMainForm::Columns() const { return FGrid->Columns; }

void TMainForm::mmFileNewClick() { FFileMenu->mmFileNewClick(); }
void TMainForm::mmFileOpenClick() { FFileMenu->mmFileOpenClick(); }
void TMainForm::mmFileReloadClick() { FFileMenu->mmFileReloadClick(); }
void TMainForm::MRUClicked(const QString &path) { FFileMenu->MRUClicked(path); }
void TMainForm::mmFileSplitClick() { FFileMenu->mmFileSplitClick(); }
void TMainForm::mmFilePrefsClick() { FFileMenu->mmFilePrefsClick(); }
void TMainForm::mmFileExitClick() { FFileMenu->mmFileExitClick(); }

void TMainForm::mmDataFindClick() { FFindMenu->mmDataFindClick(); }
void TMainForm::mmDataFindNextClick() { FFindMenu->mmDataFindNextClick(); }
void TMainForm::mmDataRecalcClick() { FDataCommands->mmDataRecalcClick(); }
void TMainForm::mmDataSortDateClick() { FDataCommands->mmDataSortDateClick(); }
void TMainForm::mmDataAutoSortClick() { FDataCommands->mmDataAutoSortClick(); }
void TMainForm::mmDataReconModeClick() { FReconMode->mmDataReconModeClick(); }
bool TMainForm::ReconMode() const { return FReconMode->ReconMode(); }
void TMainForm::SetReconMode(bool value) { FReconMode->SetReconMode(value); }

void TMainForm::mmReportCatSummaryClick() { FReportsMenu->mmReportCatSummaryClick(); }
void TMainForm::mmReportCatDetailClick() { FReportsMenu->mmReportCatDetailClick(); }
void TMainForm::mmReportTextClick() { FReportsMenu->mmReportTextClick(); }

void TMainForm::pmgReconClick() { FGrid->pmgReconClick(); }
void TMainForm::pmgDeleteClick() { FGrid->pmgDeleteClick(); }
void TMainForm::pmgMoveUpClick() { FGrid->pmgMoveUpClick(); }
void TMainForm::pmgMoveDownClick() { FGrid->pmgMoveDownClick(); }
void TMainForm::pmMainGridPopup() { FGrid->pmMainGridPopup(); }

void TMainForm::btnEnterClick() { FEntryPanel->btnEnterClick(); }
void TMainForm::EnterEntry() { FEntryPanel->EnterEntry(); }
void TMainForm::ResetEntryFields(bool resetDate) { FEntryPanel->ResetEntryFields(resetDate); }
void TMainForm::AmountEditExit() { FEntryPanel->AmountEditExit(); }

// ---------------------------------------------------------------------------
// Categories and budget

void TMainForm::CreateCategoriesAndBudget(const TCommandRunner &run)
{
    FCategories = new TCategoriesCommand(this, mmData, FDoc, FGrid->Model, run);
    mmDataCategories = FCategories->mmDataCategories;
    FBudget = new TBudgetCommand(this, FReportsMenu->mmReport, FDoc, FGrid->Model, run);
    mmReportBudget = FBudget->mmReportBudget;
    FCategories->OnRenamed = [this](const QStringList &from, const QString &to) { FBudget->CategoriesRenamed(from, to); };
}
