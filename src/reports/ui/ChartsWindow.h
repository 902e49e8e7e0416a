// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Charts" window: the running balance over time, income and spending per
// month with the net, and spending by category, for a range of months chosen
// with two month pickers and quick buttons. It is not modal and follows the
// register as it changes; each chart can be saved as PNG or SVG and copied.
#include "register/RegisterTable.h"
#include "reports/ChartData.h"

#include <QWidget>
#include <array>
#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class TSettings;
class QChartView;
class TBalanceForecast;
class TChartTable;

// Opens the window over owner, or brings the open one to the front. guard is
// an object that goes before the table does (the grid's model): the window
// stops following the table and closes when it goes. The window also closes
// when owner is closed.
void ShowChartsWindow(QWidget *owner, TRegisterTable &table, const TSettings &settings, QObject *guard);

class TChartsWindow : public QWidget, private TTableObserver {
    Q_OBJECT
public:
    TChartsWindow(QWidget *owner, TRegisterTable &table, const TSettings &settings, QObject *guard);
    ~TChartsWindow() override;

    TMonthRange Range() const { return FRange; }
    void SetRange(const TMonthRange &range);
    void SetQuickRange(TQuickRange kind);
    // Redraws now instead of at the next turn of the event loop.
    void Refresh();

    // The chart on the visible tab, as an image at the window's scale, and
    // its file: PNG, or SVG when the name ends in ".svg". Throws EFileError.
    QImage ChartImage();
    void SaveChart(const QString &path);
    void SaveImageClick();
    void CopyClick();

    QDateEdit *dtpFrom = nullptr;
    QDateEdit *dtpTo = nullptr;
    QPushButton *btnThisYear = nullptr, *btnLastYear = nullptr, *btnLast12 = nullptr, *btnAll = nullptr;
    QTabWidget *Tabs = nullptr;
    QChartView *BalanceView = nullptr, *MonthView = nullptr, *CategoryView = nullptr;
    // The Categories tab: spending by category and, below it, money in by category.
    QWidget *CategoryPage = nullptr;
    QChartView *MoneyInView = nullptr;
    QLabel *NoteLabel = nullptr;
    QPushButton *btnSave = nullptr, *btnCopy = nullptr, *btnClose = nullptr;
    TChartTable *FigureTable = nullptr;  // the figures of the chart shown, as a table

signals:
    // The figures were drawn anew (another range, a change of the register).
    void Redrawn();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // TTableObserver
    void EndResetTable() override;
    void BeginInsertRows(int first, int last) override;
    void EndInsertRows() override;
    void BeginRemoveRows(int first, int last) override;
    void RowsChanged(int first, int last, int firstCol, int lastCol) override;

    void Detach();
    void ScheduleRefresh();
    void PickersChanged();
    void ShowRange();
    void DrawCurrent();
    void DrawBalance();
    void DrawMonths();
    void DrawCategories();
    void DrawCategoryBars(QChartView *view, const std::vector<TCategoryFigure> &figures,
                          const QString &title, const QColor &colour, bool spending);
    void SettleChart();
    // Works out a chart's figures (work reads FData and the table only):
    // over a large register beside the window, which keeps painting the
    // chart shown meanwhile, and a redraw asked for then comes after.
    void Figures(const std::function<void()> &work);
    bool FFiguring = false;
    bool FRefreshAfter = false;
    QChartView *CurrentView() const;
    QString ChartName() const;

    TRegisterTable *FTable;
    const TSettings &FSettings;
    QWidget *FOwner;
    std::unique_ptr<TChartData> FData;
    TMonthRange FRange;
    QSize FRoom;
    std::array<bool, 3> FStale{{true, true, true}};
    QTimer *FRefreshTimer = nullptr;
    bool FSettingPickers = false;
    int FInsertFirst = 0, FInsertLast = 0;
    // What the tooltips read: the balance steps and their x positions, the months.
    std::vector<TBalancePoint> FBalance;
    std::vector<double> FBalanceX;
    TBalanceStep FStep = TBalanceStep::Day;
    TAmount FOpening = 0;
    std::vector<TMonthFigures> FMonths;
    std::vector<TCategoryFigure> FCategories;
    TAmount FCategoryTotal = 0;
    TBalanceForecast *FForecast = nullptr;  // the dashed line past today (recurring entries)
    std::vector<TCategoryFigure> FMoneyIn;
};
