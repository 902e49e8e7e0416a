// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/MainUnit.h"
#include "register/RegisterModel.h"
#include "support/AppError.h"
#include "support/Clock.h"
#include "support/Files.h"
#include "support/MsgDlg.h"
#include "support/Strings.h"
#include "support/ui/CommandRunner.h"
#include "support/ui/DateCheckEdit.h"
#include "support/ui/FileDialogs.h"
#include "register/EntryPanel.h"
#include "find/Search.h"
#include "find/ui/FindUnit.h"
#include "register/ui/OneLineEdit.h"
#include "register/ui/RegisterColumns.h"
#include "register/ui/RegisterDelegate.h"
#include "register/ui/SplitUnit.h"
#include "register/ui/QuickFill.h"
#include "register/ui/ReconcileStatus.h"
#include "import/ui/ImportUnit.h"
#include "register/ui/UndoCommands.h"
#include "reports/Reports.h"
#include "reports/ui/ChartsWindow.h"
#include "reports/ui/TextUnit.h"
#include "shell/MRU.h"
#include "shell/ui/HelpMenu.h"
#include "shell/ui/MRUMenu.h"
#include "shell/ui/PrefsUnit.h"
#include "shell/ui/Welcome.h"
#include "shell/ui/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableView>
#include <QWindow>
#include <QTimer>

namespace {

// WM_FIRSTRUN lies in the range of application-defined event types.
// The per-user store of the settings, the window placement and the recent files.
const QString kRegistryKey = QStringLiteral("Software\\Corvane\\Ledgerbox");

const QEvent::Type FirstRunEvent = QEvent::Type(WM_FIRSTRUN);
static_assert(WM_FIRSTRUN > QEvent::User && WM_FIRSTRUN < QEvent::MaxUser, "WM_FIRSTRUN must be a user event type");

} // namespace

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent), FDoc(FSettings)
{
    FormCreate();
}

TMainForm::~TMainForm()
{
    // The widgets would otherwise outlive the document they show: members go
    // before the base class destroys the children.
    delete EditMenu;
    EditMenu = nullptr;
    delete QuickFill;
    QuickFill = nullptr;
    delete ReconStatus;
    ReconStatus = nullptr;
    delete FColumns;  // it follows the table and watches the grid
    FColumns = nullptr;
    // The grid is taken out of the event filter first: events it sends while
    // it is being destroyed must not reach a half-destroyed view.
    QTableView *grid = MainGrid;
    MainGrid = nullptr;
    if (grid) {
        grid->removeEventFilter(this);
        grid->viewport()->removeEventFilter(this);
    }
    delete grid;
    delete FModel;
    FModel = nullptr;
    FMRU.reset();
}

// ---------------------------------------------------------------------------
// Creation

void TMainForm::FormCreate()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Ledgerbox Register"));
    FAppTitle = QStringLiteral("Ledgerbox Register");
    FFind = std::make_unique<TFindState>();
    FDoc.SetView(this);
    const TCommandRunner run(this);
    FSettings.OnAutoSortChanged = [this](bool on) {
        if (mmDataAutoSort)
            mmDataAutoSort->setChecked(on);
    };

    CreateGrid();
    CreateBottomPanel();
    CreateMenus(run);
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
    ReconStatus = new TReconcileStatus(this, statusBar(), mmData, mmDataReconMode, FDoc, run);

    auto *central = new QWidget(this);
    auto *lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(MainGrid, 1);
    lay->addWidget(BottomPanel, 0);
    setCentralWidget(central);

    resize(872, 599);
    setMinimumSize(695, 200);

    FMRU = std::make_unique<TMRU>(kRegistryKey);
    new TMRUMenu(*FMRU, mmFileRecent, this);
    FMRU->OnClick = [this](const QString &path) { RunCommand([this, path] { MRUClicked(path); }); };
    FDoc.OnFileLoaded = [this](const QString &path) { FMRU->Update(path); };

    FDoc.FBackupDone = false;
    FDoc.FDirty = false;
    FDoc.FDirty.OnChanged = [this](bool dirty) { setWindowModified(dirty); };
    FSettings.AssignDefaults();  // also the factory column widths and "SaveColWidths"
    ApplyColWidths();
}

QAction *TMainForm::AddAction(QMenu *menu, const QString &name, const QString &caption,
                              const QKeySequence &shortcut, const QString &hint,
                              void (TMainForm::*handler)())
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    a->setStatusTip(hint);
    if (handler)
        connect(a, &QAction::triggered, this, [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    menu->addAction(a);
    return a;
}

void TMainForm::CreateMenus(const TCommandRunner &run)
{
    QMenuBar *bar = menuBar();
    mmFile = bar->addMenu(QStringLiteral("&File"));
    mmFile->setObjectName(QStringLiteral("mmFile"));
    mmFileNew = AddAction(mmFile, QStringLiteral("mmFileNew"), QStringLiteral("&New"), {}, {},
                          &TMainForm::mmFileNewClick);
    mmFileOpen = AddAction(mmFile, QStringLiteral("mmFileOpen"), QStringLiteral("&Open"), {}, {},
                           &TMainForm::mmFileOpenClick);
    mmFileReload = AddAction(mmFile, QStringLiteral("mmFileReload"), QStringLiteral("&Reload"),
                             QKeySequence(Qt::CTRL | Qt::Key_Z),
                             QStringLiteral("Reload the current file from the most recent save"),
                             &TMainForm::mmFileReloadClick);
    mmFileRecent = mmFile->addMenu(QStringLiteral("Recent &Files"));
    mmFileRecent->setObjectName(QStringLiteral("mmFileRecent"));
    mmFileSplit = AddAction(mmFile, QStringLiteral("mmFileSplit"), QStringLiteral("&Split..."), {}, {},
                            &TMainForm::mmFileSplitClick);
    FImport = new TImportCommand(this, FDoc, run);
    mmFile->addAction(FImport->Action());
    mmFile->addSeparator()->setObjectName(QStringLiteral("mmFileSep1"));
    mmFilePrefs = AddAction(mmFile, QStringLiteral("mmFilePrefs"), QStringLiteral("&Preferences..."), {}, {},
                            &TMainForm::mmFilePrefsClick);
    mmFile->addSeparator()->setObjectName(QStringLiteral("mmFileSep0"));
    mmFileExit = AddAction(mmFile, QStringLiteral("mmFileExit"), QStringLiteral("E&xit"), {}, {},
                           &TMainForm::mmFileExitClick);

    mmData = bar->addMenu(QStringLiteral("&Data"));
    mmData->setObjectName(QStringLiteral("mmData"));
    mmDataFind = AddAction(mmData, QStringLiteral("mmDataFind"), QStringLiteral("Find"),
                           QKeySequence(Qt::CTRL | Qt::Key_F), {}, &TMainForm::mmDataFindClick);
    mmDataFindNext = AddAction(mmData, QStringLiteral("mmDataFindNext"), QStringLiteral("Find &Next"),
                               QKeySequence(Qt::Key_F3), {}, &TMainForm::mmDataFindNextClick);
    mmDataRecalc = AddAction(mmData, QStringLiteral("mmDataRecalc"), QStringLiteral("&Recalculate"),
                             QKeySequence(Qt::CTRL | Qt::Key_R),
                             QStringLiteral("Recalculates the running balances."),
                             &TMainForm::mmDataRecalcClick);
    mmDataSortDate = AddAction(mmData, QStringLiteral("mmDataSortDate"), QStringLiteral("Sort by &Date"),
                               QKeySequence(Qt::CTRL | Qt::Key_D),
                               QStringLiteral("Sorts all entries by date and recaculates the balance."),
                               &TMainForm::mmDataSortDateClick);
    mmData->addSeparator()->setObjectName(QStringLiteral("mmDataSep0"));
    mmDataAutoSort = AddAction(mmData, QStringLiteral("mmDataAutoSort"), QStringLiteral("&Auto Sort by Date"),
                               QKeySequence(Qt::CTRL | Qt::Key_A),
                               QStringLiteral("Puts new entries in their proper position by date"),
                               &TMainForm::mmDataAutoSortClick);
    mmDataAutoSort->setCheckable(true);
    mmDataReconMode = AddAction(mmData, QStringLiteral("mmDataReconMode"), QStringLiteral("Reconciliation &Mode"),
                                QKeySequence(Qt::CTRL | Qt::Key_M),
                                QStringLiteral("Disables editing, double-click or spacebar to toggle reconciled."),
                                &TMainForm::mmDataReconModeClick);
    mmDataReconMode->setCheckable(true);

    mmReport = bar->addMenu(QStringLiteral("&Reports"));
    mmReport->setObjectName(QStringLiteral("mmReport"));
    mmReportCatSummary = AddAction(mmReport, QStringLiteral("mmReportCatSummary"),
                                   QStringLiteral("&Category Summary Report"), {}, {},
                                   &TMainForm::mmReportCatSummaryClick);
    mmReportCatDetail = AddAction(mmReport, QStringLiteral("mmReportCatDetail"),
                                  QStringLiteral("Category &Detail Report"), {}, {},
                                  &TMainForm::mmReportCatDetailClick);
    mmReportText = AddAction(mmReport, QStringLiteral("mmReportText"), QStringLiteral("Ledgerbox to &Text"), {}, {},
                             &TMainForm::mmReportTextClick);
    mmReportCharts = AddChartsAction(mmReport, this);
    connect(mmReportCharts, &QAction::triggered, this,
            [this] { RunCommand([this] { ShowChartsWindow(this, FDoc.Table(), FSettings, FModel); }); });

    // The grid's popup menu.
    pmMainGrid = new QMenu(this);
    pmMainGrid->setObjectName(QStringLiteral("pmMainGrid"));
    pmgRecon = AddAction(pmMainGrid, QStringLiteral("pmgRecon"), QStringLiteral("Reconciled (F8)"), {}, {},
                         &TMainForm::pmgReconClick);
    pmgRecon->setCheckable(true);
    pmgDelete = AddAction(pmMainGrid, QStringLiteral("pmgDelete"), QStringLiteral("Delete"), {}, {},
                          &TMainForm::pmgDeleteClick);
    pmgMoveUp = AddAction(pmMainGrid, QStringLiteral("pmgMoveUp"), QStringLiteral("Move Up"), {}, {},
                          &TMainForm::pmgMoveUpClick);
    pmgMoveDown = AddAction(pmMainGrid, QStringLiteral("pmgMoveDown"), QStringLiteral("Move Down"), {}, {},
                            &TMainForm::pmgMoveDownClick);
    connect(pmMainGrid, &QMenu::aboutToShow, this, &TMainForm::pmMainGridPopup);
}

void TMainForm::CreateGrid()
{
    MainGrid = new QTableView(this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    FModel = new TRegisterModel(FDoc, this);
    MainGrid->setModel(FModel);
    MainGrid->setItemDelegate(new TRegisterDelegate(this, MainGrid));
    MainGrid->setShowGrid(true);
    MainGrid->setWordWrap(false);
    MainGrid->setTextElideMode(Qt::ElideRight);
    MainGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    MainGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    MainGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
    MainGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MainGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MainGrid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    MainGrid->setContextMenuPolicy(Qt::NoContextMenu);
    MainGrid->setTabKeyNavigation(false);
    QHeaderView *h = MainGrid->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setSectionsMovable(false);
    h->setHighlightSections(false);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->setStretchLastSection(false);
    h->setMinimumSectionSize(4);
    QHeaderView *v = MainGrid->verticalHeader();
    v->setVisible(false);
    v->setSectionResizeMode(QHeaderView::Fixed);  // uniform rows: nothing is measured per row
    FColumns = new TRegisterColumns(MainGrid, static_cast<TRegisterDelegate *>(MainGrid->itemDelegate()),
                                    FDoc.Table(), FSettings, this);
    MainGrid->installEventFilter(this);
    MainGrid->viewport()->installEventFilter(this);
    connect(FModel, &TRegisterModel::currentCellChanged, this, &TMainForm::FollowCurrentCell);
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { FollowCurrentCell(FDoc.Row(), FDoc.Col()); });
    connect(MainGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TMainForm::GridCurrentChanged);
}

void TMainForm::CreateBottomPanel()
{
    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    auto *g = new QGridLayout(BottomPanel);
    g->setContentsMargins(8, 6, 8, 6);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(2);

    auto label = [this](const QString &caption, QWidget *buddy) {
        auto *l = new QLabel(caption, BottomPanel);
        l->setBuddy(buddy);
        return l;
    };

    DescEdit = new QLineEdit(BottomPanel);
    DescEdit->setObjectName(QStringLiteral("DescEdit"));
    DateEdit = new TDatePicker(false, BottomPanel);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    AmountEdit = new QLineEdit(BottomPanel);
    AmountEdit->setObjectName(QStringLiteral("AmountEdit"));
    AmountEdit->setAlignment(Qt::AlignRight);
    cbDeposit = new QCheckBox(QStringLiteral("D&eposit"), BottomPanel);
    cbDeposit->setObjectName(QStringLiteral("cbDeposit"));
    CheckNoEdit = new QLineEdit(BottomPanel);
    CheckNoEdit->setObjectName(QStringLiteral("CheckNoEdit"));
    CatEdit = new QLineEdit(BottomPanel);
    CatEdit->setObjectName(QStringLiteral("CatEdit"));
    MakeOneLine(DescEdit);
    MakeOneLine(CheckNoEdit);
    MakeOneLine(CatEdit);
    btnEnter = new QPushButton(QStringLiteral("Enter"), BottomPanel);
    btnEnter->setObjectName(QStringLiteral("btnEnter"));
    btnEnter->setDefault(true);
    btnEnter->setAutoDefault(false);
    cbClearFields = new QCheckBox(QStringLiteral("&Clear Fields"), BottomPanel);
    cbClearFields->setObjectName(QStringLiteral("cbClearFields"));
    cbClearFields->setChecked(true);

    g->addWidget(label(QStringLiteral("Descrip&tion"), DescEdit), 0, 0, 1, 8);
    g->addWidget(DescEdit, 1, 0, 1, 8);
    g->addWidget(label(QStringLiteral("&Date"), DateEdit), 2, 0);
    g->addWidget(DateEdit, 3, 0);
    g->addWidget(label(QStringLiteral("&Amount"), AmountEdit), 2, 1);
    g->addWidget(AmountEdit, 3, 1);
    g->addWidget(cbDeposit, 3, 2);
    g->addWidget(label(QStringLiteral("Check &Number"), CheckNoEdit), 2, 3);
    g->addWidget(CheckNoEdit, 3, 3);
    g->addWidget(label(QStringLiteral("Categ&ory"), CatEdit), 2, 4);
    g->addWidget(CatEdit, 3, 4);
    g->addWidget(btnEnter, 3, 5);
    g->addWidget(cbClearFields, 3, 6);
    g->setColumnStretch(0, 0);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(4, 3);
    g->setColumnStretch(7, 1);
    DateEdit->setMinimumWidth(DateEdit->sizeHint().width() + 8);
    AmountEdit->setMinimumWidth(AmountEdit->fontMetrics().horizontalAdvance(QStringLiteral("000,000.00")) + 16);

    QWidget::setTabOrder(DescEdit, DateEdit->edit());
    QWidget::setTabOrder(DateEdit->edit(), AmountEdit);
    QWidget::setTabOrder(AmountEdit, cbDeposit);
    QWidget::setTabOrder(cbDeposit, CheckNoEdit);
    QWidget::setTabOrder(CheckNoEdit, CatEdit);
    QWidget::setTabOrder(CatEdit, btnEnter);
    QWidget::setTabOrder(btnEnter, cbClearFields);

    connect(btnEnter, &QPushButton::clicked, this, [this] { RunCommand([this] { btnEnterClick(); }); });
    // Enter in any box of the panel presses the Enter button.
    for (QWidget *w : {static_cast<QWidget *>(DescEdit), static_cast<QWidget *>(DateEdit->edit()),
                       static_cast<QWidget *>(AmountEdit), static_cast<QWidget *>(cbDeposit),
                       static_cast<QWidget *>(CheckNoEdit), static_cast<QWidget *>(CatEdit),
                       static_cast<QWidget *>(cbClearFields)})
        w->installEventFilter(this);
    AmountEdit->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Showing and closing

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        RunCommand([this] { FormShow(); });
    }
}

void TMainForm::FormShow()
{
    // "[*]" stands for the mark of unsaved changes, shown while FDirty is set.
    setWindowTitle(windowTitle() + QStringLiteral(" ") + QStringLiteral("4.5") + QStringLiteral("[*]"));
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
    RunCommand([this] { FDoc.LoadRegister(FStartFile); });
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
    if (FDoc.FDirty) {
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
            if (!ConfirmYesNo(QStringLiteral("The register could not be saved.") + QStringLiteral("\r\n")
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
    } catch (const ECancelled &) {
        // Cancelled at a question: nothing to report.
    } catch (const AppError &e) {
        ReportError(e.message());
    } catch (const std::bad_alloc &) {
        ReportError(QStringLiteral("Out of memory."));
    } catch (const std::exception &e) {
        ReportError(QString::fromLocal8Bit(e.what()));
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
            if (FCommandDepth == 0 && !QApplication::activeModalWidget())
                RunCommand([this] { FDoc.CheckDiskChange(); });
        });
    }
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
    QString s = FSettings.LastFile();
    if (ReconMode())
        s += QStringLiteral(" - Reconciliation Mode");
    return s;
}

void TMainForm::ShowStatus(const QString &text)
{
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

QString TMainForm::CurrentFolder() const
{
    const QString last = FSettings.LastFile();
    const QString folder = ExtractFilePath(last);
    return folder.isEmpty() ? CurrentDir() : folder;
}

// ---------------------------------------------------------------------------
// Column widths

void TMainForm::ApplyColWidths() { FColumns->Apply(); }

void TMainForm::AssignDefaultColWidths()
{
    FSettings.StoreDefaultColWidths();
    ApplyColWidths();
}

void TMainForm::StoreCurrentColWidths()
{
    for (int c = 0; c < kRegisterCols; ++c)
        SetColWidth(c, FColumns->UserWidth(c));  // never the automatic widening
}

// ---------------------------------------------------------------------------
// File commands

void TMainForm::mmFileNewClick()
{
    const QString proposed = AddPathDelimiter(CurrentFolder()) + DtoS(3, Today()) + QStringLiteral(".lb");
    const QString chosen = FileDialogs::instance().SaveFile(this, QStringLiteral("New Ledgerbox Register"),
                                                            proposed, RegisterFileFilter(), QStringLiteral("lb"));
    if (chosen.isEmpty())
        return;
    // Unsaved changes reach their own file before the new one is opened.
    if (FDoc.FDirty)
        FDoc.RecalcBalances();
    CreateEmptyFile(chosen);
    FDoc.LoadRegister(chosen);
}

void TMainForm::mmFileOpenClick()
{
    const QString chosen = FileDialogs::instance().OpenFile(this, QString(), CurrentFolder(), RegisterFileFilter());
    if (chosen.isEmpty())
        return;
    if (FDoc.FDirty)
        FDoc.RecalcBalances();
    FDoc.LoadRegister(chosen);
}

void TMainForm::mmFileReloadClick()
{
    if (FSettings.LastFile().isEmpty())
        return;
    if (ConfirmYesNo(QStringLiteral("Reload the current file from the last save?"), QStringLiteral("Reload File"),
                     this))
        FDoc.LoadRegister();
}

void TMainForm::MRUClicked(const QString &path)
{
    if (FileExists(path)) {
        if (FDoc.FDirty)
            FDoc.RecalcBalances();
        FDoc.LoadRegister(path);
        return;
    }
    if (ConfirmYesNo(QStringLiteral("The recent file \"") + path + QStringLiteral("\" does not exist.")
                         + QStringLiteral("\r\n") + QStringLiteral("Delete it from the list?"),
                     QStringLiteral("File not Found"), this))
        FMRU->Delete(path);
}

void TMainForm::mmFileSplitClick() { RunSplitCommand(this, FDoc); }

void TMainForm::mmFilePrefsClick()
{
    RunPrefsCommand(this, FSettings, [this] { AssignDefaultColWidths(); });
}

void TMainForm::mmFileExitClick() { close(); }

// ---------------------------------------------------------------------------
// Data commands

void TMainForm::mmDataFindClick()
{
    if (RunFindCommand(this, FDoc.Table(), FSettings, *FFind))
        MainGrid->setFocus();
}

void TMainForm::mmDataFindNextClick()
{
    if (RunFindNextCommand(this, FDoc.Table(), FSettings, *FFind))
        MainGrid->setFocus();
}

void TMainForm::mmDataRecalcClick() { FDoc.RecalcBalances(); }

void TMainForm::mmDataSortDateClick() { FDoc.SortByDate(false); }

void TMainForm::mmDataAutoSortClick() { FSettings.SetAutoSort(!FSettings.AutoSort()); }

void TMainForm::mmDataReconModeClick() { SetReconMode(!FReconMode); }

bool TMainForm::ReconMode() const { return FReconMode; }

void TMainForm::SetReconMode(bool value)
{
    if (FReconMode == value) {
        mmDataReconMode->setChecked(value);
        return;
    }
    FReconMode = value;
    mmDataReconMode->setChecked(value);
    if (value) {
        // An open cell editor commits its text when it loses the focus.
        if (QWidget *fw = QApplication::focusWidget(); fw && MainGrid->viewport()->isAncestorOf(fw))
            MainGrid->setFocus();
        FModel->SetEditable(false);
        MainGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        MainGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    } else {
        FModel->SetEditable(true);
        MainGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
        MainGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::AnyKeyPressed);
    }
    const QModelIndex cur = MainGrid->currentIndex();
    if (cur.isValid())
        MainGrid->selectionModel()->setCurrentIndex(
            cur, QItemSelectionModel::ClearAndSelect
                     | (value ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    for (QObject *child : BottomPanel->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            w->setEnabled(!value);
    if (value)
        MainGrid->setFocus();
    else
        DescEdit->setFocus();
    AppHint();
}

// ---------------------------------------------------------------------------
// Reports

void TMainForm::mmReportCatSummaryClick() { CategorySummaryReport(FDoc.Table(), FSettings, this); }

void TMainForm::mmReportCatDetailClick() { RunCategoryDetailCommand(FDoc.Table(), FSettings, this); }

void TMainForm::mmReportTextClick()
{
    // The report scales its columns from the widths on screen.
    QVector<int> widths;
    for (int c = 0; c < kRegisterCols; ++c)
        widths.append(MainGrid->columnWidth(c));
    RunTextReportCommand(this, FDoc.Table(), FSettings, widths, MainGrid->width());
}

// ---------------------------------------------------------------------------
// The grid

void TMainForm::FollowCurrentCell(int row, int col)
{
    if (FSyncingCurrent || row < 1)
        return;
    FSyncingCurrent = true;
    const QModelIndex idx = FModel->IndexOf(row, col);
    if (idx.isValid()) {
        MainGrid->selectionModel()->setCurrentIndex(
            idx, QItemSelectionModel::ClearAndSelect
                     | (ReconMode() ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
        MainGrid->scrollTo(idx);
    }
    FSyncingCurrent = false;
}

void TMainForm::GridCurrentChanged()
{
    if (FSyncingCurrent)
        return;
    const QModelIndex idx = MainGrid->currentIndex();
    if (!idx.isValid())
        return;
    FSyncingCurrent = true;
    FDoc.Table().SetCurrent(TRegisterModel::TableRow(idx), idx.column());
    FSyncingCurrent = false;
}

void TMainForm::pmgReconClick() { FDoc.ToggleRecon(); }

void TMainForm::pmgDeleteClick() { FDoc.DeleteEntry(); }

void TMainForm::pmgMoveUpClick() { FDoc.MoveUpAndRecalc(); }

void TMainForm::pmgMoveDownClick() { FDoc.MoveDownAndRecalc(); }

void TMainForm::pmMainGridPopup()
{
    pmgRecon->setChecked(FDoc.Table().CellView(colRecon, FDoc.Row()) == QLatin1String("*"));
}

bool TMainForm::GridKeyPress(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier)
        || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        // The popup from the keyboard opens at the current cell.
        const QModelIndex idx = MainGrid->currentIndex();
        MainGrid->scrollTo(idx);
        const QRect cell = MainGrid->visualRect(idx).intersected(MainGrid->viewport()->rect());
        const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
        pmMainGrid->popup(MainGrid->viewport()->mapToGlobal(at));
        return true;
    }
    if (event->key() == Qt::Key_F8) {
        RunCommand([this] { pmgReconClick(); });
        return true;
    }
    if (ReconMode() && event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        RunCommand([this] {
            pmgReconClick();
            const int r = FDoc.Row();
            if (r < FDoc.Table().RowCount() - 1)
                FDoc.Table().SetCurrent(r + 1, FDoc.Col());
        });
        return true;
    }
    return false;
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (!MainGrid)
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The menu's shortcuts (Ctrl+Z reloads, Ctrl+A switches Auto Sort)
        // take precedence over a text box's own use of the same keys.
        auto *ke = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(ke->keyCombination());
        for (QAction *a : {mmFileReload, mmDataFind, mmDataFindNext, mmDataRecalc, mmDataSortDate, mmDataAutoSort,
                           mmDataReconMode})
            if (a && a->shortcut() == pressed)
                return true;  // not taken by the box: the shortcut runs
        return QMainWindow::eventFilter(watched, event);
    }
    if (watched == MainGrid && event->type() == QEvent::KeyPress) {
        if (GridKeyPress(static_cast<QKeyEvent *>(event)))
            return true;
    } else if (watched == MainGrid->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::RightButton) {
            // The cell under the pointer becomes current before the menu opens.
            const QModelIndex idx = MainGrid->indexAt(me->position().toPoint());
            if (idx.isValid())
                MainGrid->setCurrentIndex(idx);
            pmMainGrid->popup(me->globalPosition().toPoint());
            return true;
        }
    } else if (watched == MainGrid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // In Reconciliation Mode a double click ticks the entry off; otherwise
        // the grid's own handling (opening the cell editor) applies.
        if (ReconMode() && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            RunCommand([this] { pmgReconClick(); });
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && watched->isWidgetType()
               && BottomPanel->isAncestorOf(static_cast<QWidget *>(watched))) {
        // Enter in a box of the entry panel (not in a cell editor, which this
        // filter also watches) presses the Enter button.
        auto *ke = static_cast<QKeyEvent *>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            btnEnter->click();
            return true;
        }
    } else if (watched == AmountEdit && event->type() == QEvent::FocusOut) {
        AmountEditExit();
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// The entry panel

void TMainForm::btnEnterClick() { EnterEntry(); }

void TMainForm::EnterEntry()
{
    TNewEntry e;
    e.description = DescEdit->text();
    e.amountText = AmountEdit->text();
    e.checkNo = CheckNoEdit->text();
    e.category = CatEdit->text();
    e.date = DateEdit->Date();
    e.deposit = cbDeposit->isChecked();
    const TEnterResult r = FDoc.EnterEntry(e);
    if (r == TEnterResult::CategoryRequired) {
        CatEdit->setFocus();
        return;
    }
    if (r != TEnterResult::Entered)
        return;
    if (cbClearFields->isChecked())
        ResetEntryFields(false);
    DescEdit->setFocus();
}

void TMainForm::ResetEntryFields(bool resetDate)
{
    DescEdit->clear();
    AmountEdit->setText(QStringLiteral("0.00"));
    cbDeposit->setChecked(false);
    CheckNoEdit->clear();
    CatEdit->setText(FSettings.DefaultCategory());
    if (resetDate)
        DateEdit->SetDate(Today());
}

void TMainForm::AmountEditExit() { AmountEdit->setText(FormatAmountBoxText(AmountEdit->text())); }
