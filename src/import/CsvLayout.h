// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CSV files as banks export them: the cells, the layout that says which
// column holds what, the detection of that layout from the values, and its
// text form for the settings store.
#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

struct TBankTxn;

// The cells of a CSV file, split with one delimiter.
struct TCsvTable {
    QString text;                   // the whole decoded file
    QChar delimiter = QLatin1Char(',');
    std::vector<QStringList> rows;  // the non-empty records
    std::vector<int> lines;         // the line each record starts on (1-based)
    int columns = 0;                // the usual number of cells in a record
};

// What the columns hold. Column numbers start at 0; -1 is "none".
struct TCsvLayout {
    QChar delimiter = QLatin1Char(',');
    bool header = true;
    int dateCol = -1;
    QString dateFormat = QStringLiteral("yyyy-MM-dd");
    QChar decimal = QLatin1Char('.');
    bool debitCredit = false;  // separate debit and credit columns
    int amountCol = -1;        // the signed amount (debitCredit false)
    int debitCol = -1;         // money out (debitCredit true)
    int creditCol = -1;        // money in (debitCredit true)
    int descCol = -1;
    int memoCol = -1;
    int checkCol = -1;
    int catCol = -1;
    // A column that marks each amount as money out or in ("S"/"H",
    // "Debit"/"Credit"), read beside a signed amount column; -1 when none.
    int signCol = -1;

    bool operator==(const TCsvLayout &o) const;
    bool operator!=(const TCsvLayout &o) const { return !(*this == o); }

    // "key=value" items joined by "|", and back; false when text holds no
    // usable layout (then the layout is unchanged).
    QString ToText() const;
    bool FromText(const QString &text);
};

// Every column the layout names lies within the given number of columns.
bool CsvLayoutFits(const TCsvLayout &layout, int columns);

// The date formats offered and detected.
const QStringList &CsvDateFormats();
// Reads a date in one of those formats ("d" and "M" also take one digit;
// two-digit years are 1970 to 2069). Invalid QDate when it does not read.
class QDate;
QDate ParseCsvDate(QStringView text, const QString &format);

// Splits the text into records (quotes may hold delimiters, doubled quotes
// and line breaks). Records whose cells are all blank are left out.
TCsvTable SplitCsv(const QString &text, QChar delimiter);
// The delimiter among ',', ';' and tab that gives the most records with the
// same number (above one) of cells.
QChar DetectCsvDelimiter(const QString &text);
// What the detection could not tell from the file.
struct TCsvDetection {
    // No date read in only one order of day and month: the order of the
    // user's locale was taken.
    bool dateOrderAssumed = false;
};
// Whether the user's locale writes the day before the month.
bool LocaleDayFirst();
// Finds the layout of a table from its header words and its values. Dates
// whose day and month could be either way round are read day first when
// dayFirst is set (by default as the user's locale writes them).
TCsvLayout DetectCsvLayout(const TCsvTable &table, TCsvDetection *detection = nullptr);
TCsvLayout DetectCsvLayout(const TCsvTable &table, bool dayFirst, TCsvDetection *detection);
// Where the records of transactions start: past a header row and past lines
// before it that do not have the table's number of cells.
int CsvFirstDataRow(const TCsvTable &table, const TCsvLayout &layout);
// The text that names a layout in the settings store: the header row, or for
// a file without one the number of cells and the delimiter.
QString CsvLayoutSignature(const TCsvTable &table, const TCsvLayout &layout);
// The transactions of the table read with the layout. Records with neither
// a date nor an amount are skipped; a record whose date or amount does not
// read throws EConvertError naming the file and the line.
std::vector<TBankTxn> ReadCsvTransactions(const TCsvTable &table, const TCsvLayout &layout,
                                          const QString &fileName);
