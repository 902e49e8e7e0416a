// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three plain-text reports of a register: the category summary by month,
// the category detail, and the register as a fixed-width text table. Each
// reads the register table as it stands (unsaved edits included), writes its
// file next to the register file (the settings' LastFile) and hands it to the
// desktop. None changes the register.
//
// Failures that end a report are thrown for the window layer's one error
// report: EFileError when the file cannot be written, EConvertError when a
// category name holds "=". Nothing is written or shown then.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>
#include <vector>

class QObject;
class TRegisterTable;
class TSettings;

// How a report's figures are worked out: run calls work and returns when it
// is done, throwing what work threw. By default on the calling thread; the
// window runs them beside its own thread (support/ui/BackgroundWork.h) so
// that it keeps painting. Questions stay on the calling thread; the detail
// and text reports also write their files in the work, the summary on the
// calling thread.
using TReportWork = std::function<void(const std::function<void()> &work)>;
void RunReportWorkHere(const std::function<void()> &work);

// File name suffixes of the category reports.
extern const QString kSummarySuffix;        // " Category Summary.txt"
extern const QString kDetailSuffix;         // " Category Detail.txt"
extern const QString kDetailByMonthSuffix;  // " Category Detail by Month.txt"
extern const QString kTextReportSuffix;     // ".txt"
extern const QString kShownTextReportSuffix;  // " (filtered).txt"

// Month by month the total of every category and the month's net, then the
// total and monthly average of every category. Amount columns are 10 (totals)
// and 12 (averages) characters wide, wider when a figure needs it, so that no
// amount is ever cut. Returns the path written.
QString CategorySummaryReport(const TRegisterTable &table, const TSettings &settings, QObject *owner,
                              const TReportWork &run = RunReportWorkHere);
// The bytes that CategorySummaryReport writes (also the command line's output).
QByteArray CategorySummaryBytes(const TRegisterTable &table, const TSettings &settings);
// The same with its pass over the rows cut into a given number of parts,
// which run side by side (CategorySummaryBytes chooses as suits the
// register's size): every number gives the same bytes.
QByteArray CategorySummaryBytesInParts(const TRegisterTable &table, const TSettings &settings, int parts);

// Every category's total followed by its entry lines, for the whole register
// or for every month. With byName the entry lines of a category are ordered
// by description (by character code, stable). A multi-category entry without
// a remainder category is named in a warning box ("Multi-Category Error") and
// ends the report with nothing written: the result is then false.
bool CategoryDetailReport(const TRegisterTable &table, const TSettings &settings, bool byMonth,
                          bool byName, QObject *owner, const TReportWork &run = RunReportWorkHere);
// The bytes that CategoryDetailReport writes; none after the Multi-Category
// Error warning.
std::optional<QByteArray> CategoryDetailBytes(const TRegisterTable &table, const TSettings &settings,
                                              bool byMonth, bool byName, QObject *owner);

// CategoryDetailBytes with its first pass over the rows cut into a given
// number of parts, which run side by side (CategoryDetailBytes chooses as
// suits the register's size): every number gives the same bytes. Instead of
// the warning, the row without a remainder category is given back.
std::optional<QByteArray> CategoryDetailBytesInParts(const TRegisterTable &table, const TSettings &settings,
                                                     bool byMonth, bool byName, int parts,
                                                     int *missingRemainder = nullptr);

// The Category Detail Report command: asks "Group expenses by month?" and
// "Sort entries by name?" (Yes, No, Cancel) and runs the report unless one of
// them is cancelled. True when a report was written.
bool RunCategoryDetailCommand(const TRegisterTable &table, const TSettings &settings, QObject *owner,
                              const TReportWork &run = RunReportWorkHere);

// The register as a text table, by the options TextDate1, TextDate2,
// TextWidth and TextStack. columnWidths holds the on-screen width of each of
// the eight register columns and gridWidth that of the whole grid, in one
// unit (only their ratio is used, and only for a fixed line width). Asks
// before replacing an existing file ("File Exists"). True when written.
// With rows (rising table rows, the entries a filter shows) only those
// entries are written, and the file's name ends in kShownTextReportSuffix.
bool TextReport(const TRegisterTable &table, const TSettings &settings,
                const QVector<int> &columnWidths, int gridWidth, QObject *owner,
                const std::vector<int> *rows = nullptr, const TReportWork &run = RunReportWorkHere);
// The bytes that TextReport writes (it asks nothing and writes nothing).
QByteArray TextReportBytes(const TRegisterTable &table, const TSettings &settings,
                           const QVector<int> &columnWidths, int gridWidth, const std::vector<int> *rows = nullptr);

// The column widths TextReport uses (eight, one per register column), fitted
// to the rows written.
QVector<int> TextReportColumnWidths(const TRegisterTable &table, const TSettings &settings,
                                    const QVector<int> &columnWidths, int gridWidth,
                                    const std::vector<int> *rows = nullptr);
