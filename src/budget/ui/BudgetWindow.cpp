// SPDX-License-Identifier: GPL-3.0-or-later
#include "budget/ui/BudgetWindow.h"

#include "budget/BudgetFile.h"
#include "budget/ui/BudgetBarDelegate.h"
#include "budget/ui/BudgetModel.h"
#include "register/RegisterDoc.h"
#include "register/TableFollower.h"
#include "reports/Categories.h"
#include "shell/Settings.h"
#include "shell/ui/WindowPlacement.h"
#include "support/AppError.h"
#include "support/Clock.h"
#include "support/Dates.h"
#include "support/MsgDlg.h"
#include "support/ui/Named.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QDate MonthDate(TMonthIndex m) { return QDate(YearOfMonth(m), MonthOfYear(m), 1); }
TMonthIndex MonthOf(const QDate &d) { return MonthIndexOf(d.year(), d.month()); }
TMonthIndex ThisMonth() { return MonthOf(ToQDate(Today())); }
QString MonthName(TMonthIndex m) { return QLocale().toString(MonthDate(m), QStringLiteral("MMMM yyyy")); }

QTableView *MakeTable(const char *name, const QString &accessible, QAbstractItemModel *model, QWidget *parent)
{
    auto *view = Named(new QTableView(parent), name);
    view->setAccessibleName(accessible);
    view->setModel(model);
    view->setItemDelegateForColumn(TBudgetModel::colShare, new TBudgetBarDelegate(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    view->setTabKeyNavigation(false);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setSectionResizeMode(TBudgetModel::colName, QHeaderView::Stretch);
    for (int c = TBudgetModel::colBudget; c < TBudgetModel::kColumns; ++c)
        view->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    view->setWordWrap(false);
    return view;
}

} // namespace

TBudgetWindow *OpenBudgetWindow(QWidget *owner)
{
    for (TBudgetWindow *w : owner->findChildren<TBudgetWindow *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            return w;
    return nullptr;
}

void ShowBudgetWindow(QWidget *owner, TRegisterDoc &doc, QObject *guard)
{
    ShowWindowOf<TBudgetWindow>(owner, [&] { return new TBudgetWindow(owner, doc, guard); });
}

TBudgetWindow::TBudgetWindow(QWidget *owner, TRegisterDoc &doc, QObject *guard)
    : QWidget(owner, Qt::Window), FDoc(doc)
{
    setObjectName(QStringLiteral("BudgetWindow"));
    setWindowTitle(QStringLiteral("Budget"));

    auto *monthLabel = new QLabel(QStringLiteral("Mont&h:"), this);
    dtpMonth = Named(new QDateEdit(this), "dtpMonth");
    dtpMonth->setDisplayFormat(QStringLiteral("MMM yyyy"));
    dtpMonth->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    dtpMonth->setKeyboardTracking(false);
    dtpMonth->setAccessibleName(QStringLiteral("Month"));
    monthLabel->setBuddy(dtpMonth);
    connect(dtpMonth, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!FSettingPicker)
            SetMonth(MonthOf(d));
    });
    btnThisMonth = Named(new QPushButton(QStringLiteral("&This Month"), this), "btnThisMonth");
    connect(btnThisMonth, &QPushButton::clicked, this, [this] { SetMonth(ThisMonth()); });
    cbMonthOnly = Named(new QCheckBox(QStringLiteral("Amounts typed are for this month &only"), this), "cbMonthOnly");
    cbMonthOnly->setToolTip(QStringLiteral("Off: an amount typed is the budget of every month. On: of the chosen "
                                           "month alone, such as a yearly bill."));
    auto *top = new QHBoxLayout;
    top->addWidget(monthLabel);
    top->addWidget(dtpMonth);
    top->addWidget(btnThisMonth);
    top->addSpacing(16);
    top->addWidget(cbMonthOnly);
    top->addStretch(1);

    FMonthModel = new TBudgetModel(QStringLiteral("Category"), this);
    FYearModel = new TBudgetModel(QStringLiteral("Month"), this);
    FMonthModel->OnBudgetTyped = [this](int row, const QString &text) {
        try {
            SetBudgetText(row, text);
        } catch (const AppError &e) {
            ErrorMsg(e.message(), QStringLiteral("Budget"), this);
        }
    };
    Tabs = Named(new QTabWidget(this), "Tabs");
    MonthTable = MakeTable("MonthTable", QStringLiteral("Budget by category"), FMonthModel, Tabs);
    YearTable = MakeTable("YearTable", QStringLiteral("Budget by month"), FYearModel, Tabs);
    Tabs->addTab(MonthTable, QStringLiteral("By &Category"));
    Tabs->addTab(YearTable, QStringLiteral("&Year"));

    NoteLabel = Named(new QLabel(this), "NoteLabel");
    NoteLabel->setWordWrap(true);
    auto makeButton = [this](const QString &caption, const char *name) {
        auto *b = Named(new QPushButton(caption, this), name);
        b->setAutoDefault(false);
        return b;
    };
    btnFill = makeButton(QStringLiteral("&Fill from Last 12 Months"), "btnFill");
    btnFill->setToolTip(QStringLiteral("Gives every category without a budget its average monthly spending over "
                                       "the twelve months before the chosen month"));
    btnCopy = makeButton(QStringLiteral("Co&py"), "btnCopy");
    btnCopy->setToolTip(QStringLiteral("Copies the table shown as tab-separated text (Ctrl+C)"));
    btnClose = makeButton(QStringLiteral("Cl&ose"), "btnClose");
    connect(btnFill, &QPushButton::clicked, this, [this] {
        try {
            FillClick();
        } catch (const AppError &e) {
            ErrorMsg(e.message(), QStringLiteral("Budget"), this);
        }
    });
    connect(btnCopy, &QPushButton::clicked, this, &TBudgetWindow::CopyClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    auto *copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this, &TBudgetWindow::CopyClick);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(NoteLabel, 1);
    bottom->addWidget(btnFill);
    bottom->addWidget(btnCopy);
    bottom->addWidget(btnClose);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Tabs, 1);
    lay->addLayout(bottom);

    FData = std::make_unique<TChartData>(doc.Table(), FDoc.Settings().CategoryRefunds());
    FData->SetOpeningTexts({FDoc.Settings().InitialEntry()});
    FFollower = new TTableFollower(doc.Table(), guard, this);
    FFollower->LastCol = colDeposit;
    FFollower->OnReset = [this] {
        FData->Rebuild();
        // Another register may have been loaded: its own budget.
        if (FDoc.Settings().LastFile() != FFilePath)
            LoadBudget();
    };
    FFollower->OnInserted = [this](int first, int last) { FData->RowsInserted(first, last); };
    FFollower->OnRemoving = [this](int first, int last) { FData->RowsRemoving(first, last); };
    FFollower->OnChanged = [this](int first, int last, int fc, int lc) { FData->RowsChanged(first, last, fc, lc); };
    FFollower->Settled = [this] { Refresh(); };
    FFollower->Gone = [this] {
        hide();
        deleteLater();
    };
    resize(720, 560);
    FMonth = ThisMonth();
    ShowMonth();
    LoadBudget();
    Refresh();
}

TBudgetWindow::~TBudgetWindow() = default;

// --- Following the register ------------------------------------------------------

void TBudgetWindow::ScheduleRefresh() { FFollower->Schedule(); }

bool TBudgetWindow::event(QEvent *e)
{
    // The refunds setting may have changed in the preferences, or the file
    // by hand, meanwhile.
    if (e->type() == QEvent::WindowActivate && FFollower->Table()) {
        if (FFile && FFile->ChangedOnDisk())
            LoadBudget();
        ScheduleRefresh();
    }
    return QWidget::event(e);
}

void TBudgetWindow::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::FontChange)
        ScheduleRefresh();
}

// --- The budget file ---------------------------------------------------------------

void TBudgetWindow::LoadBudget()
{
    FFilePath = FDoc.Settings().LastFile();
    FBudget = TBudget();
    FFile.reset();
    FLoadProblem.clear();
    if (FFilePath.isEmpty()) {
        NoteLabel->setText(QStringLiteral("The register has no file yet: a budget can be kept once it is saved."));
        return;
    }
    FFile = std::make_unique<TBudgetFile>(FFilePath);
    FLoadProblem.clear();
    try {
        FBudget = FFile->Load();
    } catch (const AppError &e) {
        // Shown, not overwritten: a budget typed now is refused until the
        // file is mended, so that the broken one is not lost.
        FLoadProblem = e.message();
    }
    NoteLabel->setText(FLoadProblem);
}

void TBudgetWindow::SaveBudget()
{
    if (!FFile)
        throw EFileError(QStringLiteral("The budget cannot be kept: the register has no file yet."));
    if (!FLoadProblem.isEmpty())
        throw EFileError(QStringLiteral("The budget cannot be kept while its file cannot be read: %1").arg(FLoadProblem));
    try {
        FFile->Save(FBudget, FDoc.HoldsLock());
    } catch (const ESideFileChanged &) {
        const TBudget mine = FBudget;
        if (ConfirmYesNo(QStringLiteral("%1 was changed by another program since Ledgerbox read it.\n\n"
                                        "Read that version and drop the change just made here?")
                             .arg(FFile->Path()),
                         QStringLiteral("Budget"), this)) {
            LoadBudget();
            ScheduleRefresh();
            return;
        }
        FFile->Save(mine, FDoc.HoldsLock());   // the answer was to replace it
    }
}

void TBudgetWindow::SetBudgetText(int row, const QString &text)
{
    if (row < 0 || row >= int(FMonthView.rows.size()))
        return;
    const QString name = FMonthView.rows[size_t(row)].name;
    std::optional<TAmount> amount;
    if (!text.trimmed().isEmpty()) {
        TAmount v = 0;
        if (!ReadBudgetAmount(text.trimmed(), v))
            throw EConvertError(QStringLiteral("\"%1\" is not an amount of money: type the budget as, for "
                                               "example, 250.00, or leave it empty for none.")
                                    .arg(text.trimmed()));
        amount = v;
    }
    const TBudget before = FBudget;
    if (cbMonthOnly->isChecked())
        FBudget.SetMonth(name, FMonth, amount);
    else
        FBudget.SetMonthly(name, amount);
    try {
        SaveBudget();
    } catch (...) {
        FBudget = before;   // nothing shown that is not kept
        ScheduleRefresh();
        throw;
    }
    Refresh();
}

void TBudgetWindow::CategoriesRenamed(const QStringList &from, const QString &to)
{
    if (!FBudget.Rename(from, to))
        return;
    try {
        SaveBudget();
    } catch (const AppError &e) {
        ErrorMsg(e.message(), QStringLiteral("Budget"), this);
    }
    ScheduleRefresh();
}

void TBudgetWindow::FillClick()
{
    const std::vector<std::pair<QString, TAmount>> averages = AveragesOfLast12(*FData, FMonth);
    const TBudget before = FBudget;
    int filled = 0;
    for (const auto &[name, amount] : averages) {
        const TBudget::TLine *line = FBudget.Find(name);
        if (line && line->monthly)
            continue;   // a budget set by hand stays
        FBudget.SetMonthly(name, amount);
        ++filled;
    }
    if (filled == 0) {
        InfoMsg(averages.empty() ? QStringLiteral("Nothing was spent in the twelve months before %1.").arg(MonthName(FMonth))
                                 : QStringLiteral("Every category spent in the twelve months before %1 has a budget "
                                                  "already.").arg(MonthName(FMonth)),
                QStringLiteral("Budget"), this);
        return;
    }
    try {
        SaveBudget();
    } catch (...) {
        FBudget = before;
        throw;
    }
    Refresh();
}

// --- Showing -----------------------------------------------------------------------

void TBudgetWindow::SetMonth(TMonthIndex month)
{
    FMonth = month;
    ShowMonth();
    Refresh();
}

void TBudgetWindow::ShowMonth()
{
    FSettingPicker = true;
    dtpMonth->setDate(MonthDate(FMonth));
    FSettingPicker = false;
    cbMonthOnly->setText(QStringLiteral("Amounts typed are for %1 &only").arg(MonthName(FMonth)));
    Tabs->setTabText(1, QStringLiteral("&Year %1").arg(YearOfMonth(FMonth)));
}

void TBudgetWindow::Refresh()
{
    if (!FFollower->Table())
        return;
    FData->SetCategoryRefunds(FDoc.Settings().CategoryRefunds());
    FData->SetOpeningTexts({FDoc.Settings().InitialEntry()});
    FMonthView = BudgetMonth(*FData, FBudget, FMonth);
    std::vector<TBudgetModelRow> rows;
    rows.reserve(FMonthView.rows.size());
    for (const TBudgetRow &r : FMonthView.rows) {
        TBudgetModelRow m{BudgetName(r.name), r.budget, r.spent, r.Left(), QString()};
        if (const TBudget::TLine *line = FBudget.Find(r.name)) {
            if (line->months.count(FMonth))
                m.budgetTip = line->monthly ? QStringLiteral("For %1 alone; every other month: %2")
                                                  .arg(MonthName(FMonth), AmountText(*line->monthly))
                                            : QStringLiteral("For %1 alone").arg(MonthName(FMonth));
            else if (line->monthly)
                m.budgetTip = QStringLiteral("Every month");
        }
        rows.push_back(std::move(m));
    }
    FMonthModel->SetRows(std::move(rows), {QStringLiteral("Total"), FMonthView.totals.Budget(), FMonthView.totals.spent,
                                           FMonthView.totals.Left(), QString()});

    FYearView = BudgetYear(*FData, FBudget, YearOfMonth(FMonth));
    std::vector<TBudgetModelRow> months;
    for (const auto &[month, t] : FYearView.months)
        months.push_back({QLocale().toString(MonthDate(month), QStringLiteral("MMMM")), t.Budget(), t.spent, t.Left(),
                          QString()});
    FYearModel->SetRows(std::move(months), {QStringLiteral("Total %1").arg(FYearView.year), FYearView.totals.Budget(),
                                            FYearView.totals.spent, FYearView.totals.Left(), QString()});
    setWindowTitle(QStringLiteral("Budget, %1").arg(MonthName(FMonth)));
}

QString TBudgetWindow::TableText() const
{
    return Tabs->currentWidget() == YearTable ? BudgetYearText(FYearView) : BudgetMonthText(FMonthView);
}

void TBudgetWindow::CopyClick() { QApplication::clipboard()->setText(TableText()); }
