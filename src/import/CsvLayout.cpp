// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/CsvLayout.h"
#include "import/Statement.h"
#include "support/AppError.h"
#include "support/Strings.h"

#include <QDate>
#include <QHash>
#include <QLocale>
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
    return HeaderHas(h, {"balance", "saldo", "kontostand", "solde", "guthaben", "egyenleg"});
}
bool IsDebitHeader(const QString &h)
{
    return HeaderHas(h, {"debit", "withdraw", "soll", "paid out", "money out", "outflow", "spent", "ausgang",
                         "lastschrift", "belastung"});
}
bool IsCreditHeader(const QString &h)
{
    return HeaderHas(h, {"credit", "deposit", "haben", "paid in", "money in", "inflow", "received", "eingang",
                         "gutschrift"});
}
bool IsAmountHeader(const QString &h)
{
    return HeaderHas(h, {"amount", "betrag", "brutto", "umsatz", "montant", "importe", "\u00f6sszeg"});
}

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

// What the values of one column are like (the header row left out).
struct TColumnFacts {
    int values = 0;          // non-blank cells
    int distinct = 0;
    qint64 length = 0;       // characters of all values
    bool numeric = false;    // nearly every value reads as an amount
    bool fractions = false;  // some value has a decimal part
    bool negatives = false;
    bool nonZero = false;    // some value is not 0
    bool flags = true;       // every value is 0 or 1, written without decimals
    bool marks = true;       // every value marks money out or in
    bool marksOut = false, marksIn = false;
    QString dateFormat;      // nearly every value reads as a date in it
    std::vector<bool> filled;  // per data record: a non-zero amount
};

// Values that mark an amount as money out (-1) or in (1); 0 for others.
int DebitCreditMark(const QString &value)
{
    const QString v = value.toLower();
    for (const char *w : {"s", "soll", "d", "dr", "db", "debit", "-"})
        if (v == QLatin1String(w))
            return -1;
    for (const char *w : {"h", "haben", "c", "cr", "credit", "+"})
        if (v == QLatin1String(w))
            return 1;
    return 0;
}

// The formats that differ only in the order of day and month.
int DateOrderTwin(int format)
{
    const QStringList &f = CsvDateFormats();
    QString twin = f[format];
    if (twin.startsWith(QLatin1String("dd")))
        twin = QStringLiteral("MM") + twin.mid(2, 1) + QStringLiteral("dd") + twin.mid(5);
    else if (twin.startsWith(QLatin1String("MM")))
        twin = QStringLiteral("dd") + twin.mid(2, 1) + QStringLiteral("MM") + twin.mid(5);
    else
        return -1;
    return int(f.indexOf(twin));
}

// At least four fifths, in whole numbers: 8 of 10 passes (40 >= 40), 7 of 10 does not (35 < 40). A
// column without values is never mostly anything.
bool Mostly(int good, int all) { return all > 0 && good * 5 >= all * 4; }

} // namespace

bool TCsvLayout::operator==(const TCsvLayout &o) const
{
    return delimiter == o.delimiter && header == o.header && dateCol == o.dateCol
           && dateFormat == o.dateFormat && decimal == o.decimal && debitCredit == o.debitCredit
           && amountCol == o.amountCol && debitCol == o.debitCol && creditCol == o.creditCol
           && descCol == o.descCol && memoCol == o.memoCol && checkCol == o.checkCol && catCol == o.catCol
           && signCol == o.signCol;
}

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
    if (signCol >= 0)
        items << QStringLiteral("sign=%1").arg(signCol);
    return items.join(QLatin1Char('|'));
}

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
    if (v.contains(QStringLiteral("sign")) && !num("sign", l.signCol))
        return false;
    l.header = header != 0;
    l.debitCredit = dc != 0;
    if (l.dateCol < 0 || (l.debitCredit ? (l.debitCol < 0 && l.creditCol < 0) : l.amountCol < 0))
        return false;
    *this = l;
    return true;
}

bool CsvLayoutFits(const TCsvLayout &l, int columns)
{
    for (int c : {l.dateCol, l.amountCol, l.debitCol, l.creditCol, l.descCol, l.memoCol, l.checkCol, l.catCol,
                  l.signCol})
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

QDate ParseCsvDate(QStringView text, const QString &format)
{
    text = TrimBlanks(text);
    int year = -1, month = -1, day = -1;
    qsizetype pos = 0;
    for (qsizetype f = 0; f < format.size();) {
        const QChar fc = format[f];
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
        const qsizetype maxDigits = (fc == QLatin1Char('y') || compact) ? run : 2;
        qsizetype digits = 0;
        while (pos + digits < text.size() && text[pos + digits].isDigit() && digits < maxDigits)
            ++digits;
        if (digits == 0 || ((fc == QLatin1Char('y') || compact) && digits != run))
            return QDate();
        const int value = text.mid(pos, digits).toInt();
        pos += digits;
        f += run;
        if (fc == QLatin1Char('y'))
            year = run == 2 ? (value < 70 ? 2000 + value : 1900 + value) : value;
        else if (fc == QLatin1Char('M'))
            month = value;
        else
            day = value;
    }
    // A closing dot may end a date written with dots ("2025.11.03."); a
    // time of day may follow after a blank or a "T".
    if (pos < text.size() && text[pos] == QLatin1Char('.') && format.contains(QLatin1Char('.')))
        ++pos;
    if (pos < text.size() && !(text[pos].isSpace() || text[pos] == QLatin1Char('T')))
        return QDate();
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

bool LocaleDayFirst()
{
    const QString f = QLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype d = f.indexOf(QLatin1Char('d')), m = f.indexOf(QLatin1Char('M'));
    return d < 0 || m < 0 || d < m;
}

TCsvLayout DetectCsvLayout(const TCsvTable &table, TCsvDetection *detection)
{
    return DetectCsvLayout(table, LocaleDayFirst(), detection);
}

TCsvLayout DetectCsvLayout(const TCsvTable &table, bool dayFirst, TCsvDetection *detection)
{
    if (detection)
        *detection = TCsvDetection();
    TCsvLayout l;
    l.delimiter = table.delimiter;
    const int cols = table.columns;
    std::vector<const QStringList *> rows;
    for (const QStringList &r : table.rows)
        if (r.size() == cols)
            rows.push_back(&r);
    if (rows.empty() || cols < 2)
        return l;
    // The first record may be a header: the values are judged without it.
    const QStringList *first = rows.front();
    std::vector<const QStringList *> data(rows.size() > 1 ? rows.begin() + 1 : rows.begin(), rows.end());
    const size_t records = data.size();

    // Every cell is looked at a fixed number of times, so that the work grows
    // with the size of the file alone.
    const QStringList &formats = CsvDateFormats();
    const int formatCount = int(formats.size());
    std::vector<int> twins(size_t(formatCount), -1);
    for (int k = 0; k < formatCount; ++k)
        twins[size_t(k)] = DateOrderTwin(k);

    // Dates first: a date column never votes on the decimal separator. Of
    // two formats that differ in the order of day and month, one value that
    // only one of them reads decides for the whole column.
    std::vector<TColumnFacts> facts(static_cast<size_t>(cols));
    std::vector<bool> orderAssumed(size_t(cols), false);
    int votes = 0;
    std::vector<int> hits(static_cast<size_t>(formatCount)), only(static_cast<size_t>(formatCount));
    std::vector<char> reads(static_cast<size_t>(formatCount));
    for (int c = 0; c < cols; ++c) {
        TColumnFacts &f = facts[size_t(c)];
        std::fill(hits.begin(), hits.end(), 0);
        std::fill(only.begin(), only.end(), 0);
        int columnVotes = 0;
        for (const QStringList *r : data) {
            const QString v = Trimmed(r->at(c));
            if (v.isEmpty())
                continue;
            ++f.values;
            columnVotes += DecimalVote(v);
            if (!v.front().isDigit())
                continue;
            for (int k = 0; k < formatCount; ++k) {
                reads[size_t(k)] = ParseCsvDate(v, formats[k]).isValid() ? 1 : 0;
                hits[size_t(k)] += reads[size_t(k)];
            }
            for (int k = 0; k < formatCount; ++k)
                if (reads[size_t(k)] && twins[size_t(k)] >= 0 && !reads[size_t(twins[size_t(k)])])
                    ++only[size_t(k)];
        }
        int best = -1;
        for (int k = 0; k < formatCount; ++k)
            if (Mostly(hits[size_t(k)], f.values) && (best < 0 || hits[size_t(k)] > hits[size_t(best)]))
                best = k;
        if (best < 0) {
            votes += columnVotes;
            continue;
        }
        const int twin = twins[size_t(best)];
        if (twin >= 0) {
            const int mine = only[size_t(best)], theirs = only[size_t(twin)];
            if (mine == 0 && theirs > 0) {
                best = twin;
            } else if (mine == 0 && theirs == 0) {
                // Nothing in the file tells: the user's own order.
                if (formats[best].startsWith(QLatin1String("dd")) != dayFirst)
                    best = twin;
                orderAssumed[size_t(c)] = true;
            }
        }
        f.dateFormat = formats[best];
    }
    l.decimal = votes < 0 ? QLatin1Char(',') : QLatin1Char('.');

    // Then the numbers, read with that separator.
    for (int c = 0; c < cols; ++c) {
        TColumnFacts &f = facts[size_t(c)];
        QSet<QString> distinct;
        int numbers = 0;
        f.filled.assign(records, false);
        for (size_t i = 0; i < records; ++i) {
            const QString v = Trimmed(data[i]->at(c));
            if (v.isEmpty())
                continue;
            f.length += v.size();
            distinct.insert(v.toLower());
            const int mark = DebitCreditMark(v);
            f.marks = f.marks && mark != 0;
            f.marksOut = f.marksOut || mark < 0;
            f.marksIn = f.marksIn || mark > 0;
            TAmount a = 0;
            if (!ParseBankAmount(v, l.decimal, a)) {
                f.flags = false;
                continue;
            }
            ++numbers;
            const bool decimals = v.contains(l.decimal);
            f.fractions = f.fractions || decimals;
            f.negatives = f.negatives || a < 0;
            if (a != 0) {
                f.nonZero = true;
                f.filled[i] = true;
            }
            if (decimals || (a != 0 && a != kAmountUnit))
                f.flags = false;
        }
        f.distinct = int(distinct.size());
        f.numeric = Mostly(numbers, f.values);
        if (f.values == 0)
            f.flags = f.marks = false;
    }

    auto takeDate = [&](int c) {
        l.dateCol = c;
        l.dateFormat = facts[size_t(c)].dateFormat;
        if (detection)
            detection->dateOrderAssumed = orderAssumed[size_t(c)];
    };
    for (int c = 0; c < cols && l.dateCol < 0; ++c)
        if (!facts[size_t(c)].dateFormat.isEmpty() && !facts[size_t(c)].numeric)
            takeDate(c);
    // Dates without separators read as numbers too.
    for (int c = 0; c < cols && l.dateCol < 0; ++c)
        if (!facts[size_t(c)].dateFormat.isEmpty())
            takeDate(c);

    // Header: the first record's date cell is no date.
    l.header = rows.size() > 1 && l.dateCol >= 0 && !ParseCsvDate(first->at(l.dateCol), l.dateFormat).isValid();
    if (l.dateCol < 0)
        l.header = rows.size() > 1;
    auto headerText = [&](int c) { return l.header ? Trimmed(first->at(c)) : QString(); };

    for (int c = 0; c < cols; ++c) {
        const QString h = headerText(c);
        if (l.checkCol < 0 && HeaderHas(h, {"check", "cheque", "chk"}))
            l.checkCol = c;
        else if (l.catCol < 0 && HeaderHas(h, {"category", "kategorie", "catégorie", "categoría"}))
            l.catCol = c;
        else if (l.memoCol < 0 && HeaderHas(h, {"memo", "note"}))
            l.memoCol = c;
    }

    // Amounts. A column that is 0 in every record or holds only 0 and 1
    // is no amount; whole numbers are.
    std::vector<int> amounts;
    for (int c = 0; c < cols; ++c) {
        const TColumnFacts &f = facts[size_t(c)];
        if (c != l.dateCol && c != l.checkCol && c != l.catCol && f.numeric && f.nonZero && !f.flags
            && f.dateFormat.isEmpty() && !IsBalanceHeader(headerText(c)))
            amounts.push_back(c);
    }
    auto apart = [&](int a, int b) {
        const std::vector<bool> &x = facts[size_t(a)].filled, &y = facts[size_t(b)].filled;
        for (size_t i = 0; i < records; ++i)
            if (x[i] && y[i])
                return false;
        return true;
    };
    auto takeDebitCredit = [&](int debit, int credit) {
        l.debitCredit = true;
        l.debitCol = debit;
        l.creditCol = credit;
    };
    // Header words decide before the values: a debit and a credit column,
    // else a column named as the amount.
    int namedDebit = -1, namedCredit = -1, namedAmount = -1;
    for (int c : amounts) {
        const QString h = headerText(c);
        const bool debit = IsDebitHeader(h), credit = IsCreditHeader(h);
        if (debit && !credit && namedDebit < 0)
            namedDebit = c;
        else if (credit && !debit && namedCredit < 0)
            namedCredit = c;
        else if (!debit && !credit && IsAmountHeader(h) && namedAmount < 0)
            namedAmount = c;
    }
    if (namedDebit >= 0 && namedCredit >= 0 && apart(namedDebit, namedCredit))
        takeDebitCredit(namedDebit, namedCredit);
    else if (namedAmount >= 0)
        l.amountCol = namedAmount;
    if (!l.debitCredit && l.amountCol < 0) {
        // Two neighbouring number columns, each filled in some records and
        // never both in one, are debit and credit.
        for (size_t i = 0; i + 1 < amounts.size() && !l.debitCredit; ++i) {
            const int a = amounts[i], b = amounts[i + 1];
            if (!(facts[size_t(a)].fractions || facts[size_t(b)].fractions) || !apart(a, b))
                continue;
            const bool swap = IsCreditHeader(headerText(a)) || IsDebitHeader(headerText(b))
                              || (facts[size_t(b)].negatives && !facts[size_t(a)].negatives);
            takeDebitCredit(swap ? b : a, swap ? a : b);
        }
    }
    if (!l.debitCredit && l.amountCol < 0 && !amounts.empty()) {
        l.amountCol = amounts.front();
        for (int c : amounts)
            if (facts[size_t(c)].fractions) {
                l.amountCol = c;
                break;
            }
    }
    // A signed amount beside a column that marks each amount as out or in.
    if (!l.debitCredit && l.amountCol >= 0) {
        for (int c = 0; c < cols && l.signCol < 0; ++c) {
            const TColumnFacts &f = facts[size_t(c)];
            const QString h = headerText(c);
            const bool named = (IsDebitHeader(h) && IsCreditHeader(h))
                               || HeaderHas(h, {"s/h", "d/c", "dr/cr", "+/-"});
            if (c != l.amountCol && f.marks && (named || (f.marksOut && f.marksIn)))
                l.signCol = c;
        }
    }

    // The description: a column whose header names the payee, else one
    // that names a description, else the text column with the most distinct
    // values (of columns with as many, the one with the longer texts).
    // Addresses, account numbers and codes are no description.
    auto rank = [&](int c) {
        const QString h = headerText(c);
        if (HeaderHas(h, {"e-mail", "email", "iban", "bic", "konto", "account", "nummer", "number", "code",
                          "currency", "w\u00e4hrung", "status", "sz\u00e1mla"}))
            return -1;
        if (HeaderHas(h, {"payee", "name", "merchant", "beneficiary", "counterparty", "empf", "auftraggeber",
                          "beg\u00fcnstigt", "b\u00e9n\u00e9ficiaire", "partner"}))
            return 2;
        if (HeaderHas(h, {"description", "beschreibung", "buchungstext", "verwendungszweck", "libell",
                          "narrative", "k\u00f6zlem\u00e9ny"}))
            return 1;
        return 0;
    };
    int bestRank = -2, bestDistinct = -1;
    for (int c = 0; c < cols; ++c) {
        const TColumnFacts &f = facts[size_t(c)];
        if (c == l.dateCol || c == l.amountCol || c == l.debitCol || c == l.creditCol || c == l.checkCol
            || c == l.catCol || c == l.memoCol || c == l.signCol || f.numeric || !f.dateFormat.isEmpty()
            || f.values == 0)
            continue;
        const int r = rank(c);
        bool better = r > bestRank || (r == bestRank && f.distinct > bestDistinct);
        if (r == bestRank && f.distinct == bestDistinct) {
            const TColumnFacts &b = facts[size_t(l.descCol)];
            better = f.length * b.values > b.length * f.values;
        }
        if (better) {
            bestRank = r;
            bestDistinct = f.distinct;
            l.descCol = c;
        }
    }
    return l;
}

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
    auto cell = [](const QStringList &r, int c) { return c >= 0 && c < r.size() ? TrimBlanks(r[c]) : QString(); };
    for (int i = firstRow; i < int(table.rows.size()); ++i) {
        const QStringList &r = table.rows[size_t(i)];
        const int line = table.lines[size_t(i)];
        const QString dateText = cell(r, layout.dateCol);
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
            fail(line, QStringLiteral("\"%1\" is not a date in the form %2.").arg(dateText, layout.dateFormat));
        }
        auto amountOf = [&](int c, TAmount &v) {
            const QString text = cell(r, c);
            if (text.isEmpty()) {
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
            t.amount = SubAmounts(qAbs(credit), qAbs(debit));
        } else {
            if (amountText.isEmpty())
                fail(line, QStringLiteral("the transaction has no amount."));
            amountOf(layout.amountCol, t.amount);
            if (layout.signCol >= 0) {
                const QString mark = cell(r, layout.signCol);
                const int out = DebitCreditMark(mark);
                if (out == 0)
                    fail(line, QStringLiteral("\"%1\" does not say whether the amount went out or came in.").arg(mark));
                t.amount = out < 0 ? -qAbs(t.amount) : qAbs(t.amount);
            }
        }
        t.payee = cell(r, layout.descCol);
        t.memo = cell(r, layout.memoCol);
        t.checkNo = cell(r, layout.checkCol);
        t.category = cell(r, layout.catCol);
        out.push_back(std::move(t));
    }
    return out;
}
