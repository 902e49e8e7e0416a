// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ui/ChartsWindow.h"
#include "recurring/ui/BalanceForecast.h"
#include "reports/ui/ChartTable.h"

#include "shell/Settings.h"
#include "shell/ui/WindowPlacement.h"
#include "support/AppError.h"
#include "support/Clock.h"
#include "support/Files.h"
#include "support/MsgDlg.h"
#include "support/SafeSave.h"
#include "support/Strings.h"
#include "support/Threads.h"
#include "support/ui/BackgroundWork.h"
#include "support/ui/DateBox.h"
#include "support/ui/FileDialogs.h"

#include <QApplication>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QBarSeries>
#include <QBarCategoryAxis>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The most of a category name a label or a tip shows.
constexpr qsizetype kLabelChars = 80;

// Shows a register's balance, its income and spending per month and its spending by category as
// three charts in a window of their own, and saves or copies the chart shown. Register changes
// arrive as observer calls, which pass them on to FData and start a timer; when it fires, Refresh
// marks all three charts stale and draws the one on the current tab. The drawing methods read
// FData for the months in FRange and keep the figures they drew in members, where the hover
// handlers find them again. FTable doubles as the sign of life: once Detach has cleared it,
// nothing is scheduled or drawn.
const QString kCaption = QStringLiteral("Charts");

// For positions in a chart. Labels and tips are made from the TAmount itself, so the rounding of a
// double does not show in any text.
double Units(TAmount a) { return double(a) / double(kAmountUnit); }

// The first day stands for the whole month. MonthOf goes the other way and drops the day, so any
// date of a month leads to the same month.
QDate MonthDate(TMonthIndex m) { return QDate(YearOfMonth(m), MonthOfYear(m), 1); }
TMonthIndex MonthOf(const QDate &d) { return MonthIndexOf(d.year(), d.month()); }

QString MonthName(TMonthIndex m) { return QLocale().toString(MonthDate(m), QStringLiteral("MMMM yyyy")); }
QString ShortMonth(TMonthIndex m) { return QLocale().toString(MonthDate(m), QStringLiteral("MMM yyyy")); }
QString DayName(qint64 day) { return QLocale().toString(QDate::fromJulianDay(day), QStringLiteral("d MMM yyyy")); }

// One month is named once ("March 2024"), several by their ends ("January 2024 to March 2024").
QString RangeText(const TMonthRange &r)
{
    if (r.first == r.last)
        return MonthName(r.first);
    return QStringLiteral("%1 to %2").arg(MonthName(r.first), MonthName(r.last));
}

// The x position of a day on the balance chart: its start in local time, in milliseconds since
// 1970. Days on which the clocks change are shorter or longer than 24 hours, so positions are made
// from the day number and not by adding a fixed length.
double DayX(qint64 day) { return double(QDate::fromJulianDay(day).startOfDay().toMSecsSinceEpoch()); }

// Colours for the charts, from the window's palette: text, lines and the
// background follow it, and the series take a lighter tone on dark themes.
struct TChartStyle {
    QColor background, text, grid, balance, income, spending, net, category, refund, moneyIn;
    QFont font, titleFont;

    explicit TChartStyle(const QWidget *w)
    {
        const QPalette &p = w->palette();
        background = p.color(QPalette::Window);
        text = p.color(QPalette::WindowText);
        const bool dark = background.lightness() < 128;
        grid = QColor::fromRgbF(text.redF() * 0.2f + background.redF() * 0.8f,
                                text.greenF() * 0.2f + background.greenF() * 0.8f,
                                text.blueF() * 0.2f + background.blueF() * 0.8f);
        balance = dark ? QColor(0x64, 0xb5, 0xf6) : QColor(0x15, 0x65, 0xc0);
        income = dark ? QColor(0x81, 0xc7, 0x84) : QColor(0x2e, 0x7d, 0x32);
        spending = dark ? QColor(0xef, 0x9a, 0x9a) : QColor(0xc6, 0x28, 0x28);
        net = dark ? QColor(0xff, 0xe0, 0x82) : QColor(0x30, 0x30, 0x30);
        category = dark ? QColor(0xff, 0xb7, 0x4d) : QColor(0xe6, 0x5c, 0x00);
        refund = dark ? QColor(0xb3, 0x9d, 0xdb) : QColor(0x5e, 0x35, 0xb1);
        moneyIn = income;
        font = w->font();
        titleFont = font;
        titleFont.setBold(true);
        titleFont.setPointSizeF(font.pointSizeF() * 1.15);
    }

    // Legend and title are part of the chart and take their colours here; axes are styled one by
    // one with the other Apply once they exist.
    void Apply(QChart *chart) const
    {
        chart->setBackgroundBrush(background);
        chart->setBackgroundRoundness(0);
        chart->setPlotAreaBackgroundVisible(false);
        chart->setTitleBrush(text);
        chart->setTitleFont(titleFont);
        chart->legend()->setLabelColor(text);
        chart->legend()->setFont(font);
        // Without animation a chart has its final shape as soon as it is laid out, which images
        // made right after a redraw depend on.
        chart->setAnimationOptions(QChart::NoAnimation);
        chart->setMargins(QMargins(6, 6, 6, 6));
    }

    void Apply(QAbstractAxis *axis) const
    {
        axis->setLabelsColor(text);
        axis->setLabelsFont(font);
        axis->setGridLineColor(grid);
        axis->setLinePenColor(grid);
        axis->setTitleBrush(text);
    }
};

// A new chart in the view, the old one gone with its series and axes.
QChart *FreshChart(QChartView *view)
{
    QChart *old = view->chart();
    auto *chart = new QChart;
    view->setChart(chart);
    // setChart hands the old chart back to the caller, so it is deleted here, and after the view
    // has let go of it. Its series and bar sets go too, and with them the hover connections made
    // for the last drawing.
    delete old;
    return chart;
}

// An axis labelled at the given values.
QCategoryAxis *LabelAxis(const std::vector<std::pair<double, QString>> &marks, double min, double max)
{
    // The marks must come in ascending order and with distinct labels: QCategoryAxis ignores a
    // label it already holds and a value not above the last one.
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setRange(min, max);
    axis->setStartValue(min);
    // Marks outside the axis are left out, such as a month label that would lie before the start
    // of the range.
    for (const auto &[value, label] : marks)
        if (value >= min && value <= max)
            axis->append(label, value);
    return axis;
}

// An amount axis from low to high, marks in the program's amount format.
QCategoryAxis *AmountAxis(TAmount low, TAmount high, int maxMarks)
{
    // The axis runs from the first mark to the last, not from low to high, so the marks decide how
    // much of the chart is visible. There must be at least one, as front and back are taken
    // unchecked.
    const std::vector<TAmount> marks = AxisMarks(low, high, maxMarks);
    std::vector<std::pair<double, QString>> labels;
    for (const TAmount m : marks)
        labels.push_back({Units(m), AmountText(m)});
    auto *axis = LabelAxis(labels, Units(marks.front()), Units(marks.back()));
    // The first mark lies on the axis minimum, which would leave its category without any width.
    // Starting the category slightly lower gives it one; the visible range stays as it was.
    axis->setStartValue(Units(marks.front()) - 1e-9);
    return axis;
}

// How many months one label of a month axis stands for, so that labels of
// labelWidth pixels fit into width.
int MonthLabelStep(int months, int width, int labelWidth)
{
    // Takes the smallest step whose labels fit, with 12 pixels between them. For 60 months, labels
    // of 60 pixels and a width of 820, step 4 needs 15 * 72 = 1080 and step 6 needs 10 * 72 = 720,
    // so the result is 6. The steps below 12 all divide 12, so the same calendar months are
    // labelled every year.
    for (const int step : {1, 2, 3, 4, 6, 12, 24, 60, 120, 240, 600, 1200})
        if (months / step * (labelWidth + 12) <= width)
            return step;
    return 1200;
}

// The months of the range that carry a label: every step-th calendar month.
std::vector<TMonthIndex> LabelledMonths(const TMonthRange &r, int step)
{
    std::vector<TMonthIndex> out;
    // The test is on the month index itself, not on the distance from the start of the range, so
    // labels stay on the same months when the range moves.
    for (TMonthIndex m = r.first; m <= r.last; ++m)
        if (m % step == 0)
            out.push_back(m);
    // A range shorter than the step may hold no such month; its first month is labelled then, so
    // that the axis is not left bare.
    if (out.empty())
        out.push_back(r.first);
    return out;
}

QString MonthLabel(TMonthIndex m, int step)
{
    // From one label a year upwards the year alone is enough, and still distinct for each label.
    return step >= 12 ? QString::number(YearOfMonth(m)) : ShortMonth(m);
}

int MaxAmountMarks(const QSize &room, const QFont &font)
{
    // 120 pixels of the height are set aside, and each mark gets three text heights. A view 560
    // high with a 16 pixel font gives 440 / 48 = 9 marks; a very low one still gets 3, a very high
    // one no more than 11.
    const int height = std::max(room.height() - 120, 100);
    return std::clamp(height / (QFontMetrics(font).height() * 3), 3, 11);
}

QChartView *MakeView(const QString &name, QWidget *parent)
{
    // This empty chart is a placeholder: the first drawing of the tab replaces it through
    // FreshChart.
    auto *chart = new QChart;
    auto *view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFocusPolicy(Qt::NoFocus);
    return view;
}

// An empty text takes the tip away, which is how the hover handlers report that the pointer has
// left.
void ShowTip(const QString &text)
{
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(QCursor::pos(), text);
}

} // namespace

// --- Window creation -----------------------------------------------------------

void ShowChartsWindow(QWidget *owner, TRegisterTable &table, const TSettings &settings, QObject *guard)
{
    // A closed window is on its way out (it is deleted on close): a new one takes its place.
    TChartsWindow *w = nullptr;
    // A visible window is brought to the front again with the table, settings and guard it was
    // made with; the arguments of this call are then not used.
    for (TChartsWindow *c : owner->findChildren<TChartsWindow *>(QString(), Qt::FindDirectChildrenOnly))
        if (c->isVisible())
            w = c;
    const bool created = !w;
    if (created) {
        w = new TChartsWindow(owner, table, settings, guard);
        // The window frees itself when closed, and its destructor takes it off the table's list of
        // observers.
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    w->show();
    // A new window lies wholly within the screen's available area, however
    // large the scale factor or small the screen, so its buttons can be reached.
    if (created)
        ApplyWindowPlacement(w, TWindowPlacement());
    w->raise();
    w->activateWindow();
}

TChartsWindow::TChartsWindow(QWidget *owner, TRegisterTable &table, const TSettings &settings, QObject *guard)
    : QWidget(owner, Qt::Window), FTable(&table), FSettings(settings), FOwner(owner)
{
    setObjectName(QStringLiteral("ChartsWindow"));
    setWindowTitle(kCaption);

    auto *fromLabel = new QLabel(QStringLiteral("&From:"), this);
    dtpFrom = new TDateBox(this);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    auto *toLabel = new QLabel(QStringLiteral("&To:"), this);
    dtpTo = new TDateBox(this);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit *e : {dtpFrom, dtpTo}) {
        e->setDisplayFormat(QStringLiteral("MMM yyyy"));
        e->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
        e->setKeyboardTracking(false);
        connect(e, &QDateEdit::dateChanged, this, &TChartsWindow::PickersChanged);
    }
    fromLabel->setBuddy(dtpFrom);
    toLabel->setBuddy(dtpTo);
    auto makeButton = [this](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    btnThisYear = makeButton(QStringLiteral("This &Year"), "btnThisYear");
    btnLastYear = makeButton(QStringLiteral("&Last Year"), "btnLastYear");
    btnLast12 = makeButton(QStringLiteral("Last 12 &Months"), "btnLast12");
    btnAll = makeButton(QStringLiteral("&All"), "btnAll");
    connect(btnThisYear, &QPushButton::clicked, this, [this] { SetQuickRange(TQuickRange::ThisYear); });
    connect(btnLastYear, &QPushButton::clicked, this, [this] { SetQuickRange(TQuickRange::LastYear); });
    connect(btnLast12, &QPushButton::clicked, this, [this] { SetQuickRange(TQuickRange::Last12); });
    connect(btnAll, &QPushButton::clicked, this, [this] { SetQuickRange(TQuickRange::All); });

    auto *top = new QHBoxLayout;
    top->addWidget(fromLabel);
    top->addWidget(dtpFrom);
    top->addSpacing(8);
    top->addWidget(toLabel);
    top->addWidget(dtpTo);
    top->addSpacing(16);
    top->addWidget(btnThisYear);
    top->addWidget(btnLastYear);
    top->addWidget(btnLast12);
    top->addWidget(btnAll);
    top->addStretch(1);

    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    BalanceView = MakeView(QStringLiteral("BalanceChart"), Tabs);
    MonthView = MakeView(QStringLiteral("MonthChart"), Tabs);
    // The Categories tab: spending by category above, money in by category below.
    CategoryPage = new QWidget(Tabs);
    CategoryPage->setObjectName(QStringLiteral("CategoryPage"));
    CategoryView = MakeView(QStringLiteral("CategoryChart"), CategoryPage);
    MoneyInView = MakeView(QStringLiteral("MoneyInChart"), CategoryPage);
    auto *categoryLayout = new QVBoxLayout(CategoryPage);
    categoryLayout->setContentsMargins(0, 0, 0, 0);
    categoryLayout->setSpacing(0);
    categoryLayout->addWidget(CategoryView, 2);
    categoryLayout->addWidget(MoneyInView, 1);
    Tabs->addTab(BalanceView, QStringLiteral("&Balance"));
    Tabs->addTab(MonthView, QStringLiteral("&Income and Spending"));
    Tabs->addTab(CategoryPage, QStringLiteral("Cat&egories"));
    connect(Tabs, &QTabWidget::currentChanged, this, &TChartsWindow::DrawCurrent);

    NoteLabel = new QLabel(this);
    NoteLabel->setObjectName(QStringLiteral("NoteLabel"));
    btnSave = makeButton(QStringLiteral("&Save Image..."), "btnSave");
    btnCopy = makeButton(QStringLiteral("&Copy"), "btnCopy");
    btnClose = makeButton(QStringLiteral("Cl&ose"), "btnClose");
    btnSave->setToolTip(QStringLiteral("Saves the chart shown as a PNG or SVG image (Ctrl+S)"));
    btnCopy->setToolTip(QStringLiteral("Copies the chart shown to the clipboard (Ctrl+C)"));
    connect(btnSave, &QPushButton::clicked, this, &TChartsWindow::SaveImageClick);
    connect(btnCopy, &QPushButton::clicked, this, &TChartsWindow::CopyClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    auto *save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, &TChartsWindow::SaveImageClick);
    auto *copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this, &TChartsWindow::CopyClick);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(NoteLabel, 1);
    bottom->addWidget(btnSave);
    bottom->addWidget(btnCopy);
    bottom->addWidget(btnClose);
    FForecast = new TBalanceForecast(this, owner, bottom, 1, [this] {
        FStale[0] = true;
        DrawCurrent();
    });

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Tabs, 1);
    lay->addLayout(bottom);

    FRefreshTimer = new QTimer(this);
    FRefreshTimer->setSingleShot(true);
    FRefreshTimer->setInterval(0);
    connect(FRefreshTimer, &QTimer::timeout, this, &TChartsWindow::Refresh);

    FData = std::make_unique<TChartData>(table, settings.CategoryRefunds());
    FData->SetOpeningTexts({settings.InitialEntry()});
    FTable->AddObserver(this);
    FigureTable = AddChartTable(this, *FData, lay, bottom);
    if (guard)
        connect(guard, &QObject::destroyed, this, [this] {
            Detach();
            hide();
            deleteLater();
        });
    owner->installEventFilter(this);

    resize(960, 640);
    FRange = QuickRange(TQuickRange::Last12, FData->EntryMonths(), MonthOf(ToQDate(Today())));
    ShowRange();
    Refresh();
}

TChartsWindow::~TChartsWindow() { Detach(); }

// May run twice, from the guard's handler and again from the destructor; the second time FTable is
// null and the table is left alone. Charts already drawn stay as they are.
void TChartsWindow::Detach()
{
    if (FTable)
        FTable->RemoveObserver(this);
    FTable = nullptr;
    FRefreshTimer->stop();
}

// --- Following the register ------------------------------------------------------

void TChartsWindow::EndResetTable()
{
    // Comes before EntryMonths is asked, so that the months are those of the new rows.
    FData->Rebuild();
    // A register loaded (or sorted, which loads it again): the range stays
    // while it still meets the register's months, else its last twelve.
    const TMonthRange months = FData->EntryMonths();
    // The two ranges do not meet when one ends before the other begins: with January to December
    // 2024 shown and a register starting in March 2025, the range moves.
    if (months.IsEmpty() || FRange.last < months.first || FRange.first > months.last)
        FRange = QuickRange(TQuickRange::Last12, months, MonthOf(ToQDate(Today())));
    ShowRange();
    ScheduleRefresh();
}

// The new rows are not in the table yet, so their numbers are kept until EndInsertRows, when FData
// can read them.
void TChartsWindow::BeginInsertRows(int first, int last)
{
    FInsertFirst = first;
    FInsertLast = last;
}

void TChartsWindow::EndInsertRows()
{
    FData->RowsInserted(FInsertFirst, FInsertLast);
    ScheduleRefresh();
}

// Unlike an insertion this is handled before the fact, while the rows to be removed can still be
// read.
void TChartsWindow::BeginRemoveRows(int first, int last)
{
    FData->RowsRemoving(first, last);
    ScheduleRefresh();
}

void TChartsWindow::RowsChanged(int first, int last, int firstCol, int lastCol)
{
    FData->RowsChanged(first, last, firstCol, lastCol);
    // FData hears of every change, but one that lies wholly in columns after colDeposit causes no
    // redraw.
    if (firstCol <= colDeposit)
        ScheduleRefresh();
}

void TChartsWindow::ScheduleRefresh()
{
    if (FTable)
        FRefreshTimer->start();
}

// The setting is compared first, so that merely switching to the window does not redraw it.
// Refresh then passes the new value to FData.
bool TChartsWindow::event(QEvent *e)
{
    // The refunds setting may have changed in the preferences meanwhile.
    if (e->type() == QEvent::WindowActivate && FTable && FData->CategoryRefunds() != FSettings.CategoryRefunds())
        ScheduleRefresh();
    return QWidget::event(e);
}

// A spontaneous hide comes from the window system, for example on minimising, and leaves this
// window open. The close is put off until the owner has finished hiding, and is dropped if this
// window is gone by then.
bool TChartsWindow::eventFilter(QObject *watched, QEvent *e)
{
    // The main window closed: so does this one.
    if (watched == FOwner && e->type() == QEvent::Hide && !e->spontaneous())
        QTimer::singleShot(0, this, &QWidget::close);
    return QWidget::eventFilter(watched, e);
}

// Colours and fonts are copied into a chart when it is drawn, so a change of theme shows after a
// redraw.
void TChartsWindow::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::FontChange
        || e->type() == QEvent::StyleChange)
        ScheduleRefresh();
}

void TChartsWindow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    ScheduleRefresh();   // the axes' marks depend on the room
}

// --- The range -------------------------------------------------------------------

void TChartsWindow::SetRange(const TMonthRange &range)
{
    // Ends given in reverse are swapped: June to March becomes March to June. The loops over the
    // months need first not to lie after last.
    FRange = range.IsEmpty() ? TMonthRange{range.last, range.first} : range;
    ShowRange();
    ScheduleRefresh();
}

void TChartsWindow::SetQuickRange(TQuickRange kind)
{
    // Today is read at the click, so a window left open into a new month still gives the right
    // months.
    SetRange(QuickRange(kind, FData->EntryMonths(), MonthOf(ToQDate(Today()))));
}

void TChartsWindow::ShowRange()
{
    // setDate emits dateChanged, and PickersChanged must not act on half of a new range. Going
    // from 2023 to 2024, the pickers would for a moment read January 2024 to December 2023; it
    // would take that for a crossed range and overwrite FRange with January 2024 alone.
    FSettingPickers = true;
    dtpFrom->setDate(MonthDate(FRange.first));
    dtpTo->setDate(MonthDate(FRange.last));
    FSettingPickers = false;
}

void TChartsWindow::PickersChanged()
{
    if (FSettingPickers)
        return;
    TMonthRange r{MonthOf(dtpFrom->date()), MonthOf(dtpTo->date())};
    // Moving one end past the other takes the other along.
    if (r.IsEmpty()) {
        // With January to March shown, setting From to May gives May to May. sender() tells the
        // pickers apart, so this method has to be called by their signal.
        if (sender() == dtpFrom)
            r.last = r.first;
        else
            r.first = r.last;
    }
    // Also writes the range back to the pickers, which puts both on the first of their month.
    SetRange(r);
}

// --- Drawing ---------------------------------------------------------------------

void TChartsWindow::Figures(const std::function<void()> &work)
{
    constexpr int kBesideEntries = 50000;
    if (FData->EntryCount() < kBesideEntries || TReadingBeside::Any()) {
        work();
        return;
    }
    FFiguring = true;
    try {
        RunInBackground(this, kCaption, work);
    } catch (...) {
        FFiguring = false;
        throw;
    }
    FFiguring = false;
    if (std::exchange(FRefreshAfter, false))
        ScheduleRefresh();
}

void TChartsWindow::Refresh()
{
    FRefreshTimer->stop();
    if (FFiguring) {
        FRefreshAfter = true;
        return;
    }
    if (!FTable)
        return;
    FData->SetCategoryRefunds(FSettings.CategoryRefunds());
    FData->SetOpeningTexts({FSettings.InitialEntry()});
    // Only the chart shown is drawn; the others when their tab is chosen.
    FRoom = Tabs->currentWidget()->size();
    FStale = {true, true, true};
    DrawCurrent();
    const int undated = FData->UndatedCount();
    NoteLabel->setText(undated == 0 ? QString()
                       : undated == 1
                           ? QStringLiteral("1 entry without a date is not shown")
                           : QStringLiteral("%1 entries without a date are not shown").arg(QLocale().toString(undated)));
    emit Redrawn();
}

void TChartsWindow::DrawBalance()
{
    const TChartStyle style(this);
    QChart *chart = FreshChart(BalanceView);
    style.Apply(chart);
    chart->legend()->hide();

    FStep = BalanceStepFor(FRange);
    FBalance = FData->Balance(FRange, FStep);
    FOpening = FData->OpeningBalance(FRange);
    FBalanceX.clear();
    const double x0 = DayX(FirstDayOfMonth(FRange.first));
    double x1 = DayX(LastDayOfMonth(FRange.last) + 1);
    // Before the register's first entry there is no balance: the line starts
    // at that entry (the opening balance, when the register has one).
    const qint64 firstDay = FData->FirstDay();
    const bool startsInRange = firstDay != kNoDay && firstDay >= FirstDayOfMonth(FRange.first)
                               && firstDay <= LastDayOfMonth(FRange.last);

    // A step line: the balance holds until the next step, where it moves
    // through the step's first balance, its low and high in the order they
    // came, and its last balance.
    auto *series = new QLineSeries;
    series->setName(QStringLiteral("Balance"));
    QPen pen(style.balance);
    pen.setWidthF(1.6);
    series->setPen(pen);
    QList<QPointF> points;
    points.reserve(qsizetype(FBalance.size()) * 5 + 2);
    const bool fromFirst = startsInRange && !FBalance.empty();
    TAmount current = fromFirst ? FBalance.front().first : FOpening;
    TAmount low = current, high = current;
    auto add = [&](double x, TAmount v) {
        if (!points.isEmpty() && points.back() == QPointF(x, Units(v)))
            return;
        points.append(QPointF(x, Units(v)));
    };
    if (!fromFirst)
        add(x0, FOpening);
    for (const TBalancePoint &p : FBalance) {
        const double x = DayX(p.day);
        FBalanceX.push_back(x);
        if (!points.isEmpty())
            add(x, current);
        add(x, p.first);
        add(x, p.lowFirst ? p.low : p.high);
        add(x, p.lowFirst ? p.high : p.low);
        add(x, p.last);
        current = p.last;
        low = std::min(low, p.low);
        high = std::max(high, p.high);
    }
    // Past the last step, the forecast when the range reaches today.
    const TBalanceForecast::TLine forecast = FForecast->Plan(
        *FTable, FRange, FBalance.empty() ? FirstDayOfMonth(FRange.first) : FBalance.back().day, current);
    TMonthRange shown = FRange;
    if (forecast.shown) {
        x1 = std::max(x1, forecast.endX);
        shown.last = std::max(shown.last, forecast.lastMonth);
        low = std::min(low, forecast.low);
        high = std::max(high, forecast.high);
    }
    add(forecast.shown ? forecast.startX : x1, current);
    series->replace(points);
    chart->addSeries(series);

    const int labelWidth = QFontMetrics(style.font).horizontalAdvance(QStringLiteral("Mmm 0000"));
    const int step = MonthLabelStep(shown.Count(), FRoom.width() - 140, labelWidth);
    std::vector<std::pair<double, QString>> xMarks;
    for (const TMonthIndex m : LabelledMonths(shown, step))
        xMarks.push_back({DayX(FirstDayOfMonth(m)), MonthLabel(m, step)});
    QCategoryAxis *xAxis = LabelAxis(xMarks, x0, x1);
    xAxis->setStartValue(x0 - 1);
    QCategoryAxis *yAxis = AmountAxis(low, high, MaxAmountMarks(FRoom, style.font));
    style.Apply(xAxis);
    style.Apply(yAxis);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
    chart->setTitle(FBalance.empty() ? QStringLiteral("Balance, %1 (no entries in this range)").arg(RangeText(FRange))
                                     : QStringLiteral("Balance, %1").arg(RangeText(FRange)));
    FForecast->Draw(chart, forecast, xAxis, yAxis, style.balance, style.text);

    connect(series, &QLineSeries::hovered, this, [this](const QPointF &point, bool state) {
        if (!state) {
            ShowTip(QString());
            return;
        }
        // The step at or before the pointer; before the first, the opening balance.
        const auto it = std::upper_bound(FBalanceX.begin(), FBalanceX.end(), point.x() + 1);
        if (it == FBalanceX.begin()) {
            ShowTip(QStringLiteral("Balance at the start of %1: %2").arg(MonthName(FRange.first), AmountText(FOpening)));
            return;
        }
        const TBalancePoint &p = FBalance[size_t(it - FBalanceX.begin() - 1)];
        QString when = FStep == TBalanceStep::Day ? DayName(p.day)
                       : FStep == TBalanceStep::Week ? QStringLiteral("Week of %1").arg(DayName(p.day))
                                                     : MonthName(MonthOfDay(p.day));
        QString text = QStringLiteral("%1\nBalance: %2").arg(when, AmountText(p.last));
        if (p.low != p.high)
            text += QStringLiteral("\nLowest: %1\nHighest: %2").arg(AmountText(p.low), AmountText(p.high));
        text += p.entries == 1 ? QStringLiteral("\n1 entry") : QStringLiteral("\n%1 entries").arg(p.entries);
        ShowTip(text);
    });
}

void TChartsWindow::DrawMonths()
{
    std::vector<TMonthFigures> months;
    const TMonthRange range = FRange;
    Figures([&] { months = FData->Months(range); });
    FMonths = std::move(months);

    const TChartStyle style(this);
    QChart *chart = FreshChart(MonthView);
    style.Apply(chart);
    chart->legend()->show();
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto *income = new QBarSet(QStringLiteral("Income"));
    auto *spending = new QBarSet(QStringLiteral("Spending"));
    income->setColor(style.income);
    income->setBorderColor(style.income);
    spending->setColor(style.spending);
    spending->setBorderColor(style.spending);
    // Refunds are neither income nor spending: a series of their own, when there are any.
    const bool anyRefunds = std::any_of(FMonths.begin(), FMonths.end(), [](const TMonthFigures &f) { return f.refunds != 0; });
    QBarSet *refunds = nullptr;
    if (anyRefunds) {
        refunds = new QBarSet(QStringLiteral("Refunds"));
        refunds->setColor(style.refund);
        refunds->setBorderColor(style.refund);
    }
    auto *net = new QLineSeries;
    net->setName(QStringLiteral("Net"));
    QPen pen(style.net);
    pen.setWidthF(1.6);
    net->setPen(pen);
    net->setPointsVisible(FRange.Count() <= 48);   // beyond, the markers would cover each other
    net->setMarkerSize(6);
    TAmount low = 0, high = 0;
    for (size_t i = 0; i < FMonths.size(); ++i) {
        const TMonthFigures &f = FMonths[i];
        income->append(Units(f.income));
        spending->append(Units(f.spending));
        if (refunds)
            refunds->append(Units(f.refunds));
        net->append(double(i), Units(f.net));
        low = std::min({low, f.income, f.spending, f.refunds, f.net});
        high = std::max({high, f.income, f.spending, f.refunds, f.net});
    }
    auto *bars = new QBarSeries;
    bars->append(income);
    bars->append(spending);
    if (refunds)
        bars->append(refunds);
    bars->setBarWidth(0.8);
    chart->addSeries(bars);
    chart->addSeries(net);

    const int n = int(FMonths.size());
    const int labelWidth = QFontMetrics(style.font).horizontalAdvance(QStringLiteral("Mmm 0000"));
    const int step = MonthLabelStep(n, FRoom.width() - 140, labelWidth);
    std::vector<std::pair<double, QString>> xMarks;
    for (const TMonthIndex m : LabelledMonths(FRange, step))
        xMarks.push_back({double(m - FRange.first), MonthLabel(m, step)});
    QCategoryAxis *xAxis = LabelAxis(xMarks, -0.5, n - 0.5);
    xAxis->setStartValue(-0.5);
    xAxis->setGridLineVisible(false);
    QCategoryAxis *yAxis = AmountAxis(low, high, MaxAmountMarks(FRoom, style.font));
    style.Apply(xAxis);
    style.Apply(yAxis);
    xAxis->setGridLineVisible(false);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    bars->attachAxis(xAxis);
    bars->attachAxis(yAxis);
    net->attachAxis(xAxis);
    net->attachAxis(yAxis);
    const bool none = std::all_of(FMonths.begin(), FMonths.end(), [](const TMonthFigures &f) { return f.entries == 0; });
    chart->setTitle(QStringLiteral("Income and spending per month, %1%2")
                        .arg(RangeText(FRange), none ? QStringLiteral(" (no entries in this range)") : QString()));

    auto monthTip = [this](int index) {
        if (index < 0 || index >= int(FMonths.size()))
            return QString();
        const TMonthFigures &f = FMonths[size_t(index)];
        QString text = QStringLiteral("%1\nIncome: %2\nSpending: %3").arg(MonthName(f.month), AmountText(f.income), AmountText(f.spending));
        if (f.refunds != 0)
            text += QStringLiteral("\nRefunds: %1").arg(AmountText(f.refunds));
        return text + QStringLiteral("\nNet: %1").arg(AmountText(f.net));
    };
    for (QBarSet *set : {income, spending, refunds})
        if (set)
            connect(set, &QBarSet::hovered, this, [monthTip](bool state, int index) {
                ShowTip(state ? monthTip(index) : QString());
            });
    connect(net, &QLineSeries::hovered, this, [monthTip](const QPointF &point, bool state) {
        ShowTip(state ? monthTip(int(std::lround(point.x()))) : QString());
    });
}

void TChartsWindow::DrawCategoryBars(QChartView *view, const std::vector<TCategoryFigure> &figures,
                                     const QString &title, const QColor &colour, bool spending)
{
    const TChartStyle style(this);
    QChart *chart = FreshChart(view);
    style.Apply(chart);
    chart->legend()->hide();

    TAmount total = 0;
    for (const TCategoryFigure &c : figures)
        total = AddAmounts(total, c.amount);
    auto *set = new QBarSet(spending ? QStringLiteral("Spending") : QStringLiteral("Money in"));
    set->setColor(colour);
    set->setBorderColor(colour);
    QStringList names;
    TAmount high = 0;
    // Horizontal bars go upwards: the largest is added last, to stand on top.
    for (auto it = figures.rbegin(); it != figures.rend(); ++it) {
        const QString name = it->name == kUnknownCategory ? QStringLiteral("UNK (no category)")
                             : it->name == kIncomeCategory ? QStringLiteral("+++ (no category)")
                                                           : VisibleText(it->name, kLabelChars);
        names << QStringLiteral("%1  %2").arg(name, AmountText(it->amount));
        set->append(Units(it->amount));
        high = std::max(high, it->amount);
    }
    auto *bars = new QHorizontalBarSeries;
    bars->append(set);
    bars->setBarWidth(0.7);
    chart->addSeries(bars);
    auto *yAxis = new QBarCategoryAxis;
    yAxis->append(names.isEmpty() ? QStringList{QStringLiteral(" ")} : names);
    const int markWidth = QFontMetrics(style.font).horizontalAdvance(AmountText(high)) + 24;
    QCategoryAxis *xAxis = AmountAxis(0, high, std::clamp((FRoom.width() - 300) / markWidth, 3, 10));
    // Room on the right for half of the last mark's label.
    chart->setMargins(QMargins(6, 6, 6 + markWidth / 2, 6));
    style.Apply(xAxis);
    style.Apply(yAxis);
    yAxis->setGridLineVisible(false);
    chart->addAxis(yAxis, Qt::AlignLeft);
    chart->addAxis(xAxis, Qt::AlignBottom);
    bars->attachAxis(yAxis);
    bars->attachAxis(xAxis);
    chart->setTitle(title);

    connect(set, &QBarSet::hovered, this, [figures, total, spending](bool state, int index) {
        const int i = int(figures.size()) - 1 - index;
        if (!state || i < 0 || i >= int(figures.size())) {
            ShowTip(QString());
            return;
        }
        const TCategoryFigure &c = figures[size_t(i)];
        const QString name = VisibleText(c.name, kLabelChars);
        QString text = c.categories > 1 ? QStringLiteral("%1 (%2 categories): %3").arg(name).arg(c.categories).arg(AmountText(c.amount))
                                        : QStringLiteral("%1: %2").arg(name, AmountText(c.amount));
        if (total > 0)
            text += (spending ? QStringLiteral("\n%1% of all spending in the range")
                              : QStringLiteral("\n%1% of all money in by category in the range"))
                        .arg(QLocale().toString(100.0 * double(c.amount) / double(total), 'f', 1));
        ShowTip(text);
    });
}

void TChartsWindow::DrawCategories()
{
    const TChartStyle style(this);
    // The fifteen largest and "Other" of each part, fewer when the labels
    // would not fit; the room is shared by the number of rows.
    const int lineHeight = QFontMetrics(style.font).height();
    const int fit = std::max((FRoom.height() - 8 * lineHeight - 120) / (lineHeight + 6), 4);
    std::vector<TCategoryFigure> spending, moneyIn;
    const TMonthRange months = FRange;
    Figures([&] {
        spending = FData->Categories(months, 15);
        moneyIn = FData->MoneyIn(months, 15);
        const int wanted = int(spending.size() + moneyIn.size());
        if (wanted > fit) {
            const int spendRows = std::clamp(fit * int(spending.size()) / std::max(wanted, 1), 4, fit);
            spending = FData->Categories(months, std::max(spendRows - 1, 3));
            moneyIn = FData->MoneyIn(months, std::max(fit - spendRows - 1, 3));
        }
    });
    FCategories = std::move(spending);
    FMoneyIn = std::move(moneyIn);
    const QString range = RangeText(FRange);
    DrawCategoryBars(CategoryView, FCategories,
                     FCategories.empty() ? QStringLiteral("No spending, %1").arg(range)
                                         : QStringLiteral("Spending by category, %1").arg(range),
                     style.category, true);
    MoneyInView->setVisible(!FMoneyIn.empty());
    if (!FMoneyIn.empty())
        DrawCategoryBars(MoneyInView, FMoneyIn, QStringLiteral("Money in by category, %1").arg(range),
                         style.moneyIn, false);
    // Each part's height follows its number of rows.
    auto *lay = static_cast<QVBoxLayout *>(CategoryPage->layout());
    lay->setStretch(0, std::max(int(FCategories.size()), 1) + 3);
    lay->setStretch(1, int(FMoneyIn.size()) + 3);
}

// Runs after a refresh and on every change of tab; a chart drawn since the last refresh is kept.
// The numbers follow the order in which the constructor adds the tabs, and a new tab has to be
// added here and in FStale as well.
void TChartsWindow::DrawCurrent()
{
    const int tab = Tabs->currentIndex();
    if (tab < 0 || tab > 2 || !FStale[size_t(tab)] || !FTable)
        return;
    FStale[size_t(tab)] = false;
    if (tab == 0)
        DrawBalance();
    else if (tab == 1)
        DrawMonths();
    else
        DrawCategories();
}

// --- Save and copy ----------------------------------------------------------------

QChartView *TChartsWindow::CurrentView() const
{
    QWidget *page = Tabs->currentWidget();
    if (page == CategoryPage)
        return CategoryView;
    return qobject_cast<QChartView *>(page);
}

QString TChartsWindow::ChartName() const
{
    QChartView *v = CurrentView();
    if (v == BalanceView)
        return QStringLiteral("Balance");
    if (v == MonthView)
        return QStringLiteral("Income and Spending");
    return QStringLiteral("Categories");
}

void TChartsWindow::SettleChart()
{
    // A change still waiting for the timer is drawn first, so the image shows the register and
    // range as they are now.
    if (FRefreshTimer->isActive())
        Refresh();
    // A chart lays out its axes and legend in posted events: let them run,
    // so that an image made right after a redraw is complete.
    QCoreApplication::sendPostedEvents();
}

QImage TChartsWindow::ChartImage()
{
    SettleChart();
    return Tabs->currentWidget()->grab().toImage();
}

void TChartsWindow::SaveChart(const QString &path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        SettleChart();
        QChartView *view = CurrentView();
        QWidget *page = Tabs->currentWidget();
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(page->size());
        svg.setViewBox(QRect(QPoint(0, 0), page->size()));
        svg.setTitle(view->chart()->title());
        svg.setDescription(QStringLiteral("Made by Ledgerbox"));
        QPainter painter(&svg);
        page->render(&painter);
        painter.end();
    } else {
        ChartImage().save(&buffer, "PNG");
    }
    buffer.close();
    SaveFileSafely(path, bytes);
}

void TChartsWindow::SaveImageClick()
{
    const QString registerPath = FSettings.LastFile();
    QString base = BaseFileName(registerPath);
    // With a base name of "Home" and the balance shown, the proposal is "Home Balance.png", next
    // to the register file. Without a register file it is "Balance.png" with no folder.
    base = (base.isEmpty() ? QString() : base + QLatin1Char(' ')) + ChartName() + QStringLiteral(".png");
    const QString proposed = registerPath.isEmpty() ? base : ExtractFilePath(registerPath) + base;
    const QString path = FileDialogs::instance().SaveFile(
        this, QStringLiteral("Save Image"), proposed,
        QStringLiteral("PNG image (*.png);;SVG image (*.svg)"), QStringLiteral("png"));
    // An empty path means that the dialog was cancelled.
    if (path.isEmpty())
        return;
    try {
        SaveChart(path);
    } catch (const AppError &e) {
        ErrorMsg(e.message(), QStringLiteral("Save Image"), this);
    }
}

// Copies pixels whichever chart is shown; the SVG form exists for files alone.
void TChartsWindow::CopyClick() { QApplication::clipboard()->setImage(ChartImage()); }
