// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A register's budget: per category an amount for every month, and amounts
// for single months that differ (a yearly bill). Names match without regard
// to letter case, as the reports' do. Payments without a category ("UNK")
// have a budget of their own, shown as "Other".
//
// Kept in the plain-text file beside the register (TSideFile, kind
// "budget"), one line per amount, the fields separated by a tab:
//
//   # Budget of Home.lb: a category and its amount for every month, or a
//   # category, a month (yyyy-mm) and its amount for that month alone.
//   Food	300.00
//   Insurance	2027-03	640.00
//
// Lines starting with "#" and empty lines are skipped; a hand-written line
// may separate its fields by blanks instead, when the name holds none.
#include "register/Amounts.h"
#include "reports/ChartData.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

class TBudget {
public:
    struct TLine {
        QString name;
        std::optional<TAmount> monthly;
        std::map<TMonthIndex, TAmount> months;   // single months that differ
    };

    bool IsEmpty() const { return FLines.empty(); }
    const std::vector<TLine> &Lines() const { return FLines; }
    // The line of that name, or nullptr.
    const TLine *Find(QStringView name) const;

    // The budget of a category for a month: the month's own amount, else
    // the monthly one; nothing when neither is set.
    std::optional<TAmount> For(QStringView name, TMonthIndex month) const;

    // Sets or clears (nullopt) the monthly amount, or a single month's.
    void SetMonthly(const QString &name, std::optional<TAmount> amount);
    void SetMonth(const QString &name, TMonthIndex month, std::optional<TAmount> amount);
    // The names in from become to: a rename moves their amounts, a merge
    // adds them up (month by month). False when no line was named so.
    bool Rename(const QStringList &from, const QString &to);

    // The file's text, and the budget read from one. A line that cannot be
    // read throws through error(lineNumber, why).
    QString ToText(const QString &registerName) const;
    template <typename Error>
    static TBudget FromText(const QString &text, Error &&error);

private:
    static std::optional<TBudget> Parse(const QString &text, int &badLine, QString &why);
    int IndexOf(QStringView name) const;
    TLine &LineFor(const QString &name);
    void DropEmpty();

    std::vector<TLine> FLines;
};

template <typename Error>
TBudget TBudget::FromText(const QString &text, Error &&error)
{
    int badLine = 0;
    QString why;
    std::optional<TBudget> budget = Parse(text, badLine, why);
    if (!budget)
        throw error(badLine, why);
    return *budget;
}

// A budget amount as typed or written in the file: digit grouping commas
// allowed, never below zero. False for any other text.
bool ReadBudgetAmount(const QString &text, TAmount &amount);

// Rounds to the cent, halves away from zero.
TAmount RoundToCent(TAmount amount);
