// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Budget" window: for a chosen month, per category its budget, what was
// spent, what is left and a bar of the share spent, with totals; a "Year"
// tab with the twelve months of the month's year. A budget amount is typed
// in the table, for every month or for the chosen month alone; "&Fill from
// Last 12 Months" gives every category without a budget its average. The
// budget is kept in the file beside the register. The window is not modal
// and follows the register as it changes; Copy puts the table shown on the
// clipboard as tab-separated text.
#include "budget/BudgetFigures.h"
#include "register/RegisterTable.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class TBudgetFile;
class TTableFollower;
class TBudgetModel;
class TRegisterDoc;

// Opens the window over owner, or brings the open one to the front. guard
// goes before the table does (the grid's model): the window closes with it.
void ShowBudgetWindow(QWidget *owner, TRegisterDoc &doc, QObject *guard);
// The open budget window of owner, or nullptr.
class TBudgetWindow;
TBudgetWindow *OpenBudgetWindow(QWidget *owner);

class TBudgetWindow : public QWidget {
    Q_OBJECT
public:
    TBudgetWindow(QWidget *owner, TRegisterDoc &doc, QObject *guard);
    ~TBudgetWindow() override;

    TMonthIndex Month() const { return FMonth; }
    void SetMonth(TMonthIndex month);
    // Redraws now instead of at the next turn of the event loop.
    void Refresh();
    const TBudget &Budget() const { return FBudget; }
    // Sets the budget of the category shown in row (text as typed, empty to
    // clear), for every month or, with the check box on, the chosen month
    // alone, and saves the file. Throws EConvertError for an amount that
    // does not read.
    void SetBudgetText(int row, const QString &text);
    // The names went and became to (a rename or merge of categories).
    void CategoriesRenamed(const QStringList &from, const QString &to);
    // The text Copy puts on the clipboard: the tab shown.
    QString TableText() const;

    void FillClick();
    void CopyClick();

    QDateEdit *dtpMonth = nullptr;
    QPushButton *btnThisMonth = nullptr;
    QCheckBox *cbMonthOnly = nullptr;
    QTabWidget *Tabs = nullptr;
    QTableView *MonthTable = nullptr, *YearTable = nullptr;
    QLabel *NoteLabel = nullptr;
    QPushButton *btnFill = nullptr, *btnCopy = nullptr, *btnClose = nullptr;

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ScheduleRefresh();
    void LoadBudget();
    void SaveBudget();
    void ShowMonth();

    TRegisterDoc &FDoc;
    TTableFollower *FFollower = nullptr;
    std::unique_ptr<TChartData> FData;
    std::unique_ptr<TBudgetFile> FFile;
    QString FFilePath;
    QString FLoadProblem;   // why the file could not be read
    TBudget FBudget;
    TMonthIndex FMonth = 0;
    TBudgetMonthView FMonthView;
    TBudgetYearView FYearView;
    TBudgetModel *FMonthModel = nullptr, *FYearModel = nullptr;
    bool FSettingPicker = false;
};
