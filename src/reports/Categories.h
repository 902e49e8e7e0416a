// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the category reports share: how an entry is classified and split into
// categories with amounts, the case-insensitive category table, the order of
// names and month keys, and how a report's lines are named, written and shown.
#include "register/Amounts.h"
#include "register/RegisterTable.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class QObject;
class TSettings;

// Pseudo-category names: income, and a payment without a category.
extern const QString kIncomeCategory;   // "+++"
extern const QString kUnknownCategory;  // "UNK"

// One entry as the reports see it: its category text (the trimmed Cat cell or
// a pseudo-category), its signed amount and the text the detail report prints
// for it when it has a single category.
struct TEntryClass {
    QString category;
    TAmount amount = 0;
    QString display;
};

// A payment (Payment cell of at least 4 characters) keeps its category, "UNK"
// when it has none. With refunds on, a deposit with a category is a refund:
// minus the deposit, shown with a leading "-". Every other deposit is income,
// also one whose category is "+++" itself (booking it as a refund to "+++"
// would count the income negative).
TEntryClass ClassifyEntry(const TRegisterTable &table, int row, bool categoryRefunds);
// Whether a deposit with the (trimmed) category cell cat is a refund.
bool IsRefundCategory(QStringView cat, bool categoryRefunds);
bool IsRefundCategory(TCellText cat, bool categoryRefunds);

// The items of a category text: delimited text with ";" as the delimiter
// (a blank also ends an unquoted item; a trailing ";" adds an empty item).
QStringList SplitCategoryItems(QStringView text);

// Summary mode splits every category text into items; detail mode splits only
// a text holding ";" and wants a bare remainder category as the last item.
enum class TAllocMode { Summary, Detail };

struct TAllocation {
    QString name;
    TAmount amount = 0;
    QString display;
};

// The allocations of one entry, in item order, into out (cleared first); their
// amounts add up to the entry's amount. Every item but the last books the
// amount after its "=" (0.01 when that is empty or unreadable; negated while
// the remainder is below zero); the last item takes the remainder. Returns
// false, with out empty, for a detail-mode multi-category error: the last
// item is empty or holds "=".
bool AllocateEntry(const TRegisterTable &table, int row, TAllocMode mode, bool categoryRefunds,
                   std::vector<TAllocation> &out);
// The same on an already classified entry.
bool AllocateClassified(const TEntryClass &entry, TAllocMode mode, std::vector<TAllocation> &out);

// The order of category names and month keys, the same on every machine:
// the texts are compared character by character after case folding, and a
// text that is the beginning of a longer one comes first. Characters are
// ranked in three classes, each ordered by character code within itself:
// everything that is neither a letter nor a digit (blanks, punctuation and
// symbols such as "+", "-", "="), then digits, then letters. So "+++" comes
// before every name that begins with a letter or a digit, "10" before "9a"
// before "Apple", "Food" before "food stuff" before "Foods", and month keys
// "yyyy-mm" sort by date after the empty key. Returns <0, 0 or >0; 0 only for
// texts that are equal after case folding.
int CompareCategoryNames(QStringView a, QStringView b);
// The key under which names match without regard to letter case.
QString CategoryKey(QStringView name);

// One entry line of the detail report, kept as the register row it came from
// and the text it shows as its amount: a text of its own, or the row's
// Payment cell, its Deposit cell, or its Deposit cell after a "-" (an entry
// of one category, whose amount is shown as the register holds it).
struct TDetailItem {
    enum TShown : unsigned char { Own, Payment, Deposit, MinusDeposit };
    int row = 0;
    TShown shown = Own;
    QString display;   // the text shown, for Own
};

class TCategoryTable {
public:
    struct TRow {
        QString name;
        TAmount total = 0;
        std::vector<TDetailItem> items;   // detail report only
    };

    // Adds amount to the row of that name (appending a row when there is
    // none) and returns the row's index.
    int Add(const QString &name, TAmount amount);
    // The same for a name whose folded form (CategoryKey) is known: the
    // key is kept as it is, shared.
    int Add(const QString &name, const QString &key, TAmount amount);
    // Index of the row of that name, or -1.
    int IndexOf(QStringView name) const;

    int Count() const { return int(FRows.size()); }
    const TRow &At(int i) const { return FRows[size_t(i)]; }
    // The folded name of row i.
    const QString &Key(int i) const { return FKeys[size_t(i)]; }
    TRow &At(int i) { return FRows[size_t(i)]; }

    // Orders the rows by CompareCategoryNames, the income category "+++"
    // first (also before the empty name and names such as "!Tip" or "(Misc)").
    void Sort();

private:
    int AddTo(int index, const QString &name, TAmount amount);
    int Insert(const QString &name, const QString &key, TAmount amount);
    std::vector<TRow> FRows;
    std::vector<QString> FKeys;   // folded name of each row
    QHash<QString, int> FIndex;   // folded name -> row
    QString FScratch;             // the folded form of the name being added
};

// Refuses a category name holding "=" (such a name cannot be a category of a
// report): throws EConvertError naming the name and the entry it came from.
void CheckCategoryName(const QString &name, const TRegisterTable &table, int row);

// The month key of a Date cell: its first seven characters ("2024-03").
QString MonthKey(QStringView date);

// A report's path: the register's path less its extension followed by the
// suffix (" Category Summary.txt"; ".txt" for the register as text). An
// empty register path gives the suffix alone, in the working folder.
QString ReportPath(const QString &registerPath, const QString &suffix);

// Report lines held in one text buffer, so that a million short lines cost
// no more than their characters.
class TReportLines {
public:
    void Add(QStringView line)
    {
        FText.append(line);
        EndLine();
    }
    // For building a line in pieces: append to Text(), then EndLine().
    QString &Text() { return FText; }
    void EndLine() { FEnds.push_back(FText.size()); }

    qsizetype Count() const { return qsizetype(FEnds.size()); }
    qsizetype TextSize() const { return FText.size(); }
    QStringView Line(qsizetype i) const
    {
        const qsizetype b = i == 0 ? 0 : FEnds[size_t(i - 1)];
        return QStringView(FText).mid(b, FEnds[size_t(i)] - b);
    }
    QStringList ToList() const;

private:
    QString FText;
    std::vector<qsizetype> FEnds;
};

// Writes a report safely (temporary file and rename), CR LF after every line,
// in Windows-1252, or as UTF-8 with a byte-order mark when a character does
// not fit. The report gets the permission bits and group of the register it
// is made from (registerPath), so a private register gives a private report.
// Throws EFileError when the file cannot be written.
void SaveReportLines(const QStringList &lines, const QString &path, const QString &registerPath = QString());
void SaveReportLines(const TReportLines &lines, const QString &path, const QString &registerPath = QString());

// Hands a written report to the desktop's default application. When the
// desktop cannot show it, a message names the written file.
void OpenWithDefaultApp(const QString &path, QObject *owner);
