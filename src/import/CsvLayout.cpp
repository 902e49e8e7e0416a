// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/CsvLayout.h"
#include "import/Statement.h"
#include "support/AppError.h"
#include "support/Strings.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>

namespace {

QString Trimmed(const QString &s) { return TrimBlanks(s); }

// The header's cell holds one of the words (lower case).
bool HeaderHas(const QString &cell, std::initializer_list<const char *> words)
{
    // The words are matched anywhere in the cell, so "Account Balance" hits "balance". An empty
    // cell holds none of them, which makes the header tests below answer false when there is no
    // header.
    const QString h = cell.toLower();
    for (const char *w : words)
        if (h.contains(QString::fromUtf8(w)))
            return true;
    return false;
}

bool IsBalanceHeader(const QString &h)
{
    return HeaderHas(h, {"balance", "saldo", "kontostand", "solde"});
}
bool IsDebitHeader(const QString &h)
{
    return HeaderHas(h, {"debit", "withdraw", "soll", "paid out", "money out", "outflow", "spent", "ausgang"});
}
bool IsCreditHeader(const QString &h)
{
    return HeaderHas(h, {"credit", "deposit", "haben", "paid in", "money in", "inflow", "received", "eingang"});
}
// A header can belong to two kinds at once: "Debit amount" is an amount header and a debit header.
// DetectCsvLayout therefore asks for all three kinds before it takes a column as a plain amount.
bool IsAmountHeader(const QString &h) { return HeaderHas(h, {"amount", "betrag", "montant", "importe"}); }

// Votes for the decimal separator of a number-like cell: the last "." or ","
// when exactly one or two digits follow it and nothing but a sign does.
int DecimalVote(const QString &cellText)
{
    // Returns -1 for a comma, 1 for a point and 0 for no opinion, so the caller can simply add the
    // votes up. "1.234,56" gives -1: its last separator is the comma and two digits follow.
    // "1,234" gives 0, since three digits may as well be a thousands group.
    const QString cell = Trimmed(cellText);
    int lastSep = -1;
    for (int i = int(cell.size()) - 1; i >= 0; --i) {
        const QChar c = cell[i];
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            lastSep = i;
            break;
        }
    }
    // The separator needs a digit right before it, so ".50" and "No. 5" do not vote.
    if (lastSep < 1 || !cell[lastSep - 1].isDigit())
        return 0;
    int digits = 0;
    int i = lastSep + 1;
    while (i < cell.size() && cell[i].isDigit()) {
        ++digits;
        ++i;
    }
    if (digits < 1 || digits > 2)
        return 0;
    // Besides a sign, blanks, letters, a closing bracket and currency symbols may follow the
    // digits, so "12,50 EUR" and "(12.50)" still vote. Other characters, such as the percent sign
    // in "1,5%", cancel the vote.
    for (; i < cell.size(); ++i)
        if (!cell[i].isSpace() && cell[i] != QLatin1Char('-') && cell[i] != QLatin1Char(')')
            && !cell[i].isLetter() && cell[i].category() != QChar::Symbol_Currency)
            return 0;
    return cell[lastSep] == QLatin1Char(',') ? -1 : 1;
}

// What DetectCsvLayout learns about one column from its trimmed, non-blank cells, the presumed
// header record left out. Later steps choose the date, amount and description columns from these
// facts without reading the cells again, except to test pairs of amount columns.
struct TColumnFacts {
    int values = 0;          // non-blank cells
    // Values that differ in letter case alone count once.
    int distinct = 0;
    qint64 length = 0;       // characters of all values
    bool numeric = false;    // nearly every value reads as an amount
    bool fractions = false;  // some value has a decimal part
    // Helps to tell a debit column from a credit column when the headers do not.
    bool negatives = false;
    // Empty when no format fits enough of the values.
    QString dateFormat;      // nearly every value reads as a date in it
};

// At least four fifths, in whole numbers: 8 of 10 passes (40 >= 40), 7 of 10 does not (35 < 40). A
// column without values is never mostly anything.
bool Mostly(int good, int all) { return all > 0 && good * 5 >= all * 4; }

} // namespace

// A field added to the layout has to be added here as well as in ToText and FromText, or two
// different layouts compare equal and the field is lost when stored as text.
bool TCsvLayout::operator==(const TCsvLayout &o) const
{
    return delimiter == o.delimiter && header == o.header && dateCol == o.dateCol
           && dateFormat == o.dateFormat && decimal == o.decimal && debitCredit == o.debitCredit
           && amountCol == o.amountCol && debitCol == o.debitCol && creditCol == o.creditCol
           && descCol == o.descCol && memoCol == o.memoCol && checkCol == o.checkCol && catCol == o.catCol;
}

// Writes key=value items joined by "|", for example
// "delimiter=;|header=1|date=0|format=dd.MM.yyyy|decimal=,|...". A column of -1 is one not in use.
// The tab is spelled out, and neither the delimiters nor the formats FromText accepts contain a
// "|", so the text splits back cleanly.
QString TCsvLayout::ToText() const
{
    const QString delim = delimiter == QLatin1Char('\t') ? QStringLiteral("tab") : QString(delimiter);
    QStringList items;
    items << QStringLiteral("delimiter=") + delim << QStringLiteral("header=%1").arg(header ? 1 : 0)
          << QStringLiteral("date=%1").arg(dateCol) << QStringLiteral("format=") + dateFormat
          << QStringLiteral("decimal=") + QString(decimal)
          << QStringLiteral("debitcredit=%1").arg(debitCredit ? 1 : 0)
          << QStringLiteral("amount=%1").arg(amountCol) << QStringLiteral("debit=%1").arg(debitCol)
          << QStringLiteral("credit=%1").arg(creditCol) << QStringLiteral("description=%1").arg(descCol)
          << QStringLiteral("memo=%1").arg(memoCol) << QStringLiteral("check=%1").arg(checkCol)
          << QStringLiteral("category=%1").arg(catCol);
    return items.join(QLatin1Char('|'));
}

// Reads into a fresh layout and copies it over this one at the very end, so a false return leaves
// the object unchanged. The items may come in any order, unknown keys are ignored, and of a
// repeated key the last one counts.
bool TCsvLayout::FromText(const QString &text)
{
    TCsvLayout l;
    QHash<QString, QString> v;
    for (const QString &item : text.split(QLatin1Char('|'))) {
        const int eq = int(item.indexOf(QLatin1Char('=')));
        if (eq > 0)
            v.insert(item.left(eq), item.mid(eq + 1));
    }
    const QString delim = v.value(QStringLiteral("delimiter"));
    if (delim == QLatin1String("tab"))
        l.delimiter = QLatin1Char('\t');
    else if (delim == QLatin1String(",") || delim == QLatin1String(";"))
        l.delimiter = delim[0];
    else
        return false;
    const QString format = v.value(QStringLiteral("format"));
    if (!CsvDateFormats().contains(format))
        return false;
    l.dateFormat = format;
    const QString dec = v.value(QStringLiteral("decimal"));
    if (dec != QLatin1String(".") && dec != QLatin1String(","))
        return false;
    l.decimal = dec[0];
    auto num = [&](const char *key, int &into) {
        bool ok = false;
        const int n = v.value(QLatin1String(key)).toInt(&ok);
        // A missing key yields an empty string, which fails toInt, so each key asked for below
        // must be present. The value -1 is let through because it marks a column not in use.
        if (!ok || n < -1 || n > 1000)
            return false;
        into = n;
        return true;
    };
    int header = 0, dc = 0;
    if (!num("header", header) || !num("debitcredit", dc) || !num("date", l.dateCol) || !num("amount", l.amountCol)
        || !num("debit", l.debitCol) || !num("credit", l.creditCol) || !num("description", l.descCol)
        || !num("memo", l.memoCol) || !num("check", l.checkCol) || !num("category", l.catCol))
        return false;
    l.header = header != 0;
    l.debitCredit = dc != 0;
    // A layout needs a date column and a source of amounts: with debitCredit one of the two
    // columns is enough, otherwise the amount column is required. ReadCsvTransactions insists on
    // the same rule.
    if (l.dateCol < 0 || (l.debitCredit ? (l.debitCol < 0 && l.creditCol < 0) : l.amountCol < 0))
        return false;
    *this = l;
    return true;
}

bool CsvLayoutFits(const TCsvLayout &l, int columns)
{
    // Unused columns are -1 and pass this test. With 5 columns, index 4 still fits and index 5
    // does not.
    for (int c : {l.dateCol, l.amountCol, l.debitCol, l.creditCol, l.descCol, l.memoCol, l.checkCol, l.catCol})
        if (c >= columns)
            return false;
    return l.dateCol >= 0;
}

const QStringList &CsvDateFormats()
{
    // The order matters: DetectCsvLayout takes the first format that fits, or the first fitting
    // one that starts with the preferred day or month. FromText accepts no format outside this
    // list.
    static const QStringList formats = {
        QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd.MM.yyyy"), QStringLiteral("dd/MM/yyyy"),
        QStringLiteral("MM/dd/yyyy"), QStringLiteral("dd-MM-yyyy"), QStringLiteral("MM-dd-yyyy"),
        QStringLiteral("yyyy/MM/dd"), QStringLiteral("yyyy.MM.dd"), QStringLiteral("yyyyMMdd"),
        QStringLiteral("dd.MM.yy"),   QStringLiteral("dd/MM/yy"),   QStringLiteral("MM/dd/yy"),
    };
    return formats;
}

// Walks the format from left to right with pos as the place reached in the text. Gives an invalid
// QDate as soon as something does not match.
QDate ParseCsvDate(QStringView text, const QString &format)
{
    text = TrimBlanks(text);
    int year = -1, month = -1, day = -1;
    qsizetype pos = 0;
    for (qsizetype f = 0; f < format.size();) {
        const QChar fc = format[f];
        // Characters other than y, M and d are separators and must stand in the text exactly as
        // they do in the format.
        if (fc != QLatin1Char('y') && fc != QLatin1Char('M') && fc != QLatin1Char('d')) {
            if (pos >= text.size() || text[pos] != fc)
                return QDate();
            ++pos;
            ++f;
            continue;
        }
        qsizetype run = 0;
        while (f + run < format.size() && format[f + run] == fc)
            ++run;
        // Years have their exact width; day and month take one or two
        // digits, unless the format has no separators at all.
        const bool compact = !format.contains(QLatin1Char('.')) && !format.contains(QLatin1Char('/'))
                             && !format.contains(QLatin1Char('-'));
        // With "dd/MM/yyyy", "5/3/2024" reads as day 5, month 3. With "yyyyMMdd" nothing marks
        // where a part ends, so "20240305" must supply exactly 4, 2 and 2 digits.
        const qsizetype maxDigits = (fc == QLatin1Char('y') || compact) ? run : 2;
        qsizetype digits = 0;
        while (pos + digits < text.size() && text[pos + digits].isDigit() && digits < maxDigits)
            ++digits;
        if (digits == 0 || ((fc == QLatin1Char('y') || compact) && digits != run))
            return QDate();
        const int value = text.mid(pos, digits).toInt();
        pos += digits;
        f += run;
        // Two-digit years turn over at 70: "69" becomes 2069 and "70" becomes 1970.
        if (fc == QLatin1Char('y'))
            year = run == 2 ? (value < 70 ? 2000 + value : 1900 + value) : value;
        else if (fc == QLatin1Char('M'))
            month = value;
        else
            day = value;
    }
    // A time of day may follow after a blank or a "T".
    if (pos < text.size() && !(text[pos].isSpace() || text[pos] == QLatin1Char('T')))
        return QDate();
    // QDate checks the ranges itself: 31.02.2024 matches its format but still comes out invalid.
    return QDate(year, month, day);
}

// Splits the text in one pass, character by character, with quoted telling whether the place is
// inside quotes. Records without content are dropped; rows and lines stay parallel, so lines[i] is
// the line of the file, counted from 1, on which rows[i] begins.
TCsvTable SplitCsv(const QString &text, QChar delimiter)
{
    TCsvTable t;
    t.text = text;
    t.delimiter = delimiter;
    QStringList cells;
    QString cell;
    // cellStarted turns true at the first quote or non-blank character of a cell, and decides
    // whether a quote opens a quoted part or is plain text.
    bool quoted = false, cellStarted = false;
    int line = 1, recordLine = 1;
    auto endRecord = [&] {
        cells.append(cell);
        cell.clear();
        bool blank = true;
        for (const QString &c : cells)
            if (!IsBlank(c))
                blank = false;
        // Both vectors grow together or not at all, since error messages look up the line by the
        // row's index.
        if (!blank) {
            t.rows.push_back(cells);
            t.lines.push_back(recordLine);
        }
        cells.clear();
        cellStarted = false;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one: "a ""b""" in the file becomes a
                // "b" in the cell.
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Line breaks inside quotes belong to the cell but still count, so later line
                // numbers stay right. A CR followed by LF is counted once, at the LF.
                if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !(i + 1 < n && text[i + 1] == QLatin1Char('\n'))))
                    ++line;
                cell += c;
            }
            continue;
        }
        // A quote after other text is an ordinary character, as in 5" pipe. Blanks before an
        // opening quote do not prevent it from opening and remain in the cell.
        if (c == QLatin1Char('"') && !cellStarted) {
            quoted = true;
            // This test must come before the one for blanks below, since a tab delimiter is itself
            // a space character.
            cellStarted = true;
        } else if (c == delimiter) {
            cells.append(cell);
            cell.clear();
            cellStarted = false;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endRecord();
            ++line;
            recordLine = line;
        } else {
            if (!c.isSpace())
                cellStarted = true;
            cell += c;
        }
    }
    // The last record may end without a line break. A quote left open has by then taken the rest
    // of the text into its cell.
    if (!cell.isEmpty() || !cells.isEmpty())
        endRecord();

    // The column count is the most frequent record size, so a few lines of account details around
    // the table do not disturb it. The map runs from small to large and ">=" lets the larger size
    // win a tie: two records of 3 cells and two of 5 give 5.
    std::map<int, int> counts;
    for (const QStringList &r : t.rows)
        ++counts[int(r.size())];
    int best = 0;
    for (const auto &[size, count] : counts)
        if (count >= best) {
            best = count;
            t.columns = size;
        }
    return t;
}

QChar DetectCsvDelimiter(const QString &text)
{
    // The first lines are enough to tell.
    qsizetype cut = 0;
    // Cuts after the 200th line feed, or takes the whole text when it has fewer.
    for (int lines = 0; cut < text.size() && lines < 200; ++lines) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), cut);
        cut = nl < 0 ? text.size() : nl + 1;
    }
    const QString head = text.left(cut);
    QChar best = QLatin1Char(',');
    // bestRows starts at -1 so that the comma, tried first, is taken even with 0 columns. On a
    // full tie the earlier candidate stays.
    int bestColumns = 0, bestRows = -1;
    for (const QChar d : {QChar(QLatin1Char(',')), QChar(QLatin1Char(';')), QChar(QLatin1Char('\t'))}) {
        const TCsvTable t = SplitCsv(head, d);
        int rows = 0;
        for (const QStringList &r : t.rows)
            if (r.size() == t.columns)
                ++rows;
        // Most records must agree; then more columns win, then more agreeing records.
        const bool consistent = t.columns > 1 && rows * 2 >= int(t.rows.size());
        // For the lines "a;b;c" and "1,50;x;y" the comma gives records of 1 and 2 cells, so 2
        // columns with one of two records agreeing, which just passes. The semicolon gives 3
        // columns in both and wins.
        const int columns = consistent ? t.columns : 0;
        if (columns > bestColumns || (columns == bestColumns && rows > bestRows)) {
            best = d;
            bestColumns = columns;
            bestRows = rows;
        }
    }
    return best;
}

// Records before the first one with the usual number of cells are passed over as lines above the
// table; a header is that first record. When no record fits, the result is at or past the end, so
// callers must compare it with the row count.
int CsvFirstDataRow(const TCsvTable &table, const TCsvLayout &layout)
{
    int first = 0;
    while (first < int(table.rows.size()) && table.rows[size_t(first)].size() != table.columns)
        ++first;
    return layout.header ? first + 1 : first;
}

// Names the shape of a file and not its contents: files with the same header cells get the same
// text, whatever rows follow. Without a header the column count and the delimiter have to do, as
// in "5 columns, no header, delimiter ;".
QString CsvLayoutSignature(const TCsvTable &table, const TCsvLayout &layout)
{
    int first = 0;
    while (first < int(table.rows.size()) && table.rows[size_t(first)].size() != table.columns)
        ++first;
    if (layout.header && first < int(table.rows.size())) {
        QStringList cells;
        for (const QString &c : table.rows[size_t(first)])
            cells << Trimmed(c);
        return cells.join(table.delimiter);
    }
    const QString delim = table.delimiter == QLatin1Char('\t') ? QStringLiteral("tab") : QString(table.delimiter);
    return QStringLiteral("%1 columns, no header, delimiter %2").arg(table.columns).arg(delim);
}

// Works in steps that build on one another: the decimal separator is needed to read amounts, the
// column facts to find the date, the date column to recognise a header, and the header texts to
// assign the remaining columns. Columns that cannot be determined keep the layout's initial
// values, so the result may be incomplete.
TCsvLayout DetectCsvLayout(const TCsvTable &table)
{
    TCsvLayout l;
    l.delimiter = table.delimiter;
    const int cols = table.columns;
    std::vector<const QStringList *> rows;
    // Records of another size are ignored throughout, which also makes indexing by column valid
    // for the ones kept.
    for (const QStringList &r : table.rows)
        if (r.size() == cols)
            rows.push_back(&r);
    if (rows.empty() || cols < 2)
        return l;
    // The first record may be a header: the values are judged without it.
    const QStringList *first = rows.front();
    // A single record is judged itself, since nothing else is there to go by.
    std::vector<const QStringList *> data(rows.size() > 1 ? rows.begin() + 1 : rows.begin(), rows.end());

    // Decimal separator: the votes of every number-like cell.
    int votes = 0;
    for (const QStringList *r : data)
        for (const QString &c : *r)
            votes += DecimalVote(c);
    // The majority decides; a tie or no votes at all gives the point.
    l.decimal = votes < 0 ? QLatin1Char(',') : QLatin1Char('.');

    std::vector<TColumnFacts> facts(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) {
        TColumnFacts &f = facts[size_t(c)];
        QSet<QString> distinct;
        int numbers = 0;
        std::vector<int> dateHits(size_t(CsvDateFormats().size()), 0);
        for (const QStringList *r : data) {
            const QString v = Trimmed(r->at(c));
            if (v.isEmpty())
                continue;
            ++f.values;
            f.length += v.size();
            distinct.insert(v.toLower());
            TAmount a = 0;
            if (ParseBankAmount(v, l.decimal, a)) {
                ++numbers;
                if (v.contains(l.decimal))
                    f.fractions = true;
                if (a < 0)
                    f.negatives = true;
            }
            // A value may count for several formats: "03/04/2024" is a hit for both dd/MM/yyyy and
            // MM/dd/yyyy.
            for (int k = 0; k < CsvDateFormats().size(); ++k)
                if (ParseCsvDate(v, CsvDateFormats()[k]).isValid())
                    ++dateHits[size_t(k)];
        }
        f.distinct = int(distinct.size());
        f.numeric = Mostly(numbers, f.values);
        QStringList fits;
        for (int k = 0; k < CsvDateFormats().size(); ++k)
            if (Mostly(dateHits[size_t(k)], f.values))
                fits << CsvDateFormats()[k];
        if (!fits.isEmpty()) {
            // Day and month in either order: a European decimal comma
            // settles it for day first, otherwise month first.
            f.dateFormat = fits.first();
            // If both slash formats fit, dd/MM/yyyy comes first in the list, but with a decimal
            // point this loop moves on to MM/dd/yyyy. Formats that start with the year are kept
            // when no other kind fits.
            for (const QString &fmt : fits)
                if (fmt.startsWith(l.decimal == QLatin1Char(',') ? QLatin1String("dd") : QLatin1String("MM"))) {
                    f.dateFormat = fmt;
                    break;
                }
        }
    }

    // The leftmost column that reads as dates and not as numbers is taken.
    for (int c = 0; c < cols; ++c)
        if (!facts[size_t(c)].dateFormat.isEmpty() && !facts[size_t(c)].numeric) {
            l.dateCol = c;
            l.dateFormat = facts[size_t(c)].dateFormat;
            break;
        }
    if (l.dateCol < 0)  // dates without separators read as numbers too
        for (int c = 0; c < cols; ++c)
            if (!facts[size_t(c)].dateFormat.isEmpty()) {
                l.dateCol = c;
                l.dateFormat = facts[size_t(c)].dateFormat;
                break;
            }

    // Header: the first record's date cell is no date.
    l.header = rows.size() > 1 && l.dateCol >= 0 && !ParseCsvDate(first->at(l.dateCol), l.dateFormat).isValid();
    // With no date column there is nothing to test, so the first of several records is assumed to
    // be a header.
    if (l.dateCol < 0)
        l.header = rows.size() > 1;
    auto headerText = [&](int c) { return l.header ? Trimmed(first->at(c)) : QString(); };

    for (int c = 0; c < cols; ++c) {
        const QString h = headerText(c);
        // The else chain gives a column at most one of these roles, and the leftmost matching
        // column keeps each role.
        if (l.checkCol < 0 && HeaderHas(h, {"check", "cheque", "chk"}))
            l.checkCol = c;
        else if (l.catCol < 0 && HeaderHas(h, {"category", "kategorie", "catégorie", "categoría"}))
            l.catCol = c;
        else if (l.memoCol < 0 && HeaderHas(h, {"memo", "note"}))
            l.memoCol = c;
    }

    // Amounts: number columns, those with decimals first, balances left out.
    std::vector<int> amounts;
    // The second pass, which admits columns of whole numbers, runs only if the first found no
    // column with decimals.
    for (int pass = 0; pass < 2 && amounts.empty(); ++pass)
        for (int c = 0; c < cols; ++c) {
            const TColumnFacts &f = facts[size_t(c)];
            if (c == l.dateCol || c == l.checkCol || !f.numeric || f.values == 0 || IsBalanceHeader(headerText(c)))
                continue;
            if (pass == 0 && !f.fractions)
                continue;
            amounts.push_back(c);
        }
    // Two columns of which a record fills at most one: debit and credit.
    for (size_t i = 0; i < amounts.size() && !l.debitCredit; ++i)
        for (size_t j = i + 1; j < amounts.size() && !l.debitCredit; ++j) {
            const int a = amounts[i], b = amounts[j];
            bool apart = true;
            for (const QStringList *r : data) {
                TAmount x = 0, y = 0;
                // Blank and zero both count as not filled, so the rows "12.50 | 0.00" and " |
                // 30.00" keep the two columns apart. One record with both filled rules the pair
                // out.
                const bool hasA = ParseBankAmount(r->at(a), l.decimal, x) && x != 0;
                const bool hasB = ParseBankAmount(r->at(b), l.decimal, y) && y != 0;
                if (hasA && hasB) {
                    apart = false;
                    break;
                }
            }
            if (!apart)
                continue;
            // A column headed just "Amount" already holds the full amount and is not paired with
            // another number column.
            if (IsAmountHeader(headerText(a)) && !IsDebitHeader(headerText(a)) && !IsCreditHeader(headerText(a)))
                continue;
            // Setting this ends both loops, so the first suitable pair from the left is used.
            l.debitCredit = true;
            // The left column is taken as the debit unless a header says otherwise or the right
            // one alone holds negative values.
            const bool swap = IsCreditHeader(headerText(a)) || IsDebitHeader(headerText(b))
                              || (facts[size_t(b)].negatives && !facts[size_t(a)].negatives);
            l.debitCol = swap ? b : a;
            l.creditCol = swap ? a : b;
        }
    if (!l.debitCredit && !amounts.empty()) {
        l.amountCol = amounts.front();
        // The leftmost candidate stands unless a header names an amount.
        for (int c : amounts)
            if (IsAmountHeader(headerText(c))) {
                l.amountCol = c;
                break;
            }
    }

    // The description: the text column with the most distinct values; of
    // columns with as many, one whose header names a payee, else the one
    // with the longer texts.
    auto payeeHeader = [&](int c) {
        return HeaderHas(headerText(c), {"payee", "description", "name", "merchant", "beneficiary", "counterparty",
                                         "empf", "auftraggeber", "beg\u00fcnstigt", "b\u00e9n\u00e9ficiaire",
                                         "libell"});
    };
    // Candidates have at least one distinct value, so the first one beats -1 and sets descCol. The
    // tie case below relies on that when it indexes facts by descCol.
    int bestDistinct = -1;
    for (int c = 0; c < cols; ++c) {
        const TColumnFacts &f = facts[size_t(c)];
        if (c == l.dateCol || c == l.amountCol || c == l.debitCol || c == l.creditCol || c == l.checkCol
            || c == l.catCol || c == l.memoCol || f.numeric || !f.dateFormat.isEmpty() || f.values == 0)
            continue;
        bool better = f.distinct > bestDistinct;
        if (f.distinct == bestDistinct) {
            const TColumnFacts &b = facts[size_t(l.descCol)];
            const bool hint = payeeHeader(c), bestHint = payeeHeader(l.descCol);
            // Compares average lengths by cross-multiplying instead of dividing: 300 characters in
            // 10 values against 250 in 10 gives 3000 > 2500, so the new column wins. Equal
            // averages keep the column further left.
            better = hint != bestHint ? hint : f.length * b.values > b.length * f.values;
        }
        if (better) {
            bestDistinct = f.distinct;
            l.descCol = c;
        }
    }
    return l;
}

// Turns the data records into transactions in file order. The first unreadable record throws
// EConvertError with its line number, so the caller gets the complete list or none.
std::vector<TBankTxn> ReadCsvTransactions(const TCsvTable &table, const TCsvLayout &layout,
                                          const QString &fileName)
{
    auto fail = [&](int line, const QString &why) {
        throw EConvertError(QStringLiteral("Cannot read %1: line %2: %3").arg(fileName).arg(line).arg(why));
    };
    if (layout.dateCol < 0)
        fail(table.lines.empty() ? 1 : table.lines.front(), QStringLiteral("no column holds dates."));
    if (layout.debitCredit ? (layout.debitCol < 0 && layout.creditCol < 0) : layout.amountCol < 0)
        fail(table.lines.empty() ? 1 : table.lines.front(), QStringLiteral("no column holds amounts."));

    std::vector<TBankTxn> out;
    const int firstRow = CsvFirstDataRow(table, layout);
    // Gives an empty text for a column not in use (-1) and for a record too short to have it, so
    // no caller has to check the index.
    auto cell = [](const QStringList &r, int c) { return c >= 0 && c < r.size() ? TrimBlanks(r[c]) : QString(); };
    for (int i = firstRow; i < int(table.rows.size()); ++i) {
        const QStringList &r = table.rows[size_t(i)];
        const int line = table.lines[size_t(i)];
        const QString dateText = cell(r, layout.dateCol);
        // With debit and credit the joined text serves only to see whether both are blank; the
        // amounts are parsed one by one below.
        const QString amountText = layout.debitCredit ? cell(r, layout.debitCol) + cell(r, layout.creditCol)
                                                      : cell(r, layout.amountCol);
        if (dateText.isEmpty() && amountText.isEmpty())
            continue;  // a separator or total line
        TBankTxn t;
        t.line = line;
        t.date = ParseCsvDate(dateText, layout.dateFormat);
        if (!t.date.isValid()) {
            // Lines around the table with another number of cells (account
            // details, totals) are no transactions.
            if (r.size() != table.columns)
                continue;
            // A record of the usual size with a bad date stops the import, because skipping it
            // would silently lose a transaction.
            fail(line, QStringLiteral("\"%1\" is not a date in the form %2.").arg(dateText, layout.dateFormat));
        }
        auto amountOf = [&](int c, TAmount &v) {
            const QString text = cell(r, c);
            if (text.isEmpty()) {
                // Blank means zero here, which suits the unfilled side of a debit and credit pair.
                // The single amount column is tested for blank before it gets here.
                v = 0;
                return;
            }
            if (!ParseBankAmount(text, layout.decimal, v))
                fail(line, QStringLiteral("\"%1\" is not an amount with \"%2\" as the decimal separator.")
                               .arg(text, QString(layout.decimal)));
        };
        if (layout.debitCredit) {
            TAmount debit = 0, credit = 0;
            amountOf(layout.debitCol, debit);
            amountOf(layout.creditCol, credit);
            // Dropping the signs makes files that write debits as "12.50" and as "-12.50" come out
            // alike, at -12.50, while a credit of 30.00 gives +30.00.
            t.amount = SubAmounts(qAbs(credit), qAbs(debit));
        } else {
            if (amountText.isEmpty())
                fail(line, QStringLiteral("the transaction has no amount."));
            amountOf(layout.amountCol, t.amount);
        }
        t.payee = cell(r, layout.descCol);
        t.memo = cell(r, layout.memoCol);
        t.checkNo = cell(r, layout.checkCol);
        t.category = cell(r, layout.catCol);
        out.push_back(std::move(t));
    }
    return out;
}
