// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/Statement.h"
#include "support/AppError.h"
#include "support/Files.h"
#include "support/LineReader.h"
#include "support/Strings.h"
#include "support/TextEncoding.h"
#include "support/TextFile.h"

#include <QDate>
#include <QRegularExpression>

namespace {

// Turns a bank's statement file into a list of transactions. ReadStatementFile decodes the file,
// picks OFX, QIF or CSV from its first 4096 characters and its extension, and calls the matching
// reader; for CSV it also settles the column layout. ReadQif works in two passes: it collects raw
// records line by line, then fixes the day and month order from the collected dates and builds the
// final transactions. QIF amounts go through ParseBankAmount, which relies on IsGroupingChar to
// tell thousands separators from the decimal sign.
bool IsGroupingChar(QChar c, QChar decimal)
{
    return c == (decimal == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.')) || c == QLatin1Char(' ')
           || c == QLatin1Char('\'') || c == QChar(0x00A0) || c == QChar(0x202F);
}

} // namespace

// Peels currency marks, brackets and sign off the outside, then checks the digits one by one and
// hands ParseAmount a plain text: "1.234,56" with a decimal comma becomes "1234.56". value is
// written only on success.
bool ParseBankAmount(QStringView text, QChar decimal, TAmount &value)
{
    QStringView s = TrimBlanks(text);
    bool negative = false;
    // Currency signs and codes around the number.
    auto stripCurrency = [&] {
        // Takes one character per round from either end, so "EUR 12.00" and "12.00 kr" both shrink
        // to "12.00". A letter between digits is not reached and makes the digit loop below fail.
        for (;;) {
            s = TrimBlanks(s);
            if (!s.isEmpty() && (s.front().category() == QChar::Symbol_Currency || s.front().isLetter()))
                s = s.mid(1);
            else if (!s.isEmpty() && (s.back().category() == QChar::Symbol_Currency || s.back().isLetter()))
                s.chop(1);
            else
                break;
        }
    };
    stripCurrency();
    // Brackets mean a negative amount. The currency mark can also stand inside them, as in
    // "($12.00)", hence the second strip.
    if (s.size() >= 2 && s.front() == u'(' && s.back() == u')') {
        negative = true;
        s = s.mid(1, s.size() - 2);
        stripCurrency();
    }
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+' || s.front() == QChar(0x2212))) {
        // A minus flips what the brackets set instead of replacing it; a plus changes nothing.
        negative = negative != (s.front() != u'+');
        s = s.mid(1);
    } else if (!s.isEmpty() && s.back() == u'-') {
        negative = !negative;
        s.chop(1);
    }
    // Catches a currency mark that stood behind the sign, as in "-$5".
    stripCurrency();
    if (s.isEmpty())
        return false;

    // Digits, grouped in threes by the other separator, then the decimals.
    QString plain;
    plain.reserve(s.size());
    int groupDigits = -1;  // digits since the last grouping character, -1 before any
    int digitsBefore = 0;
    bool seenDecimal = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // isDigit also accepts the digits of other scripts; the limit of 128 keeps plain to ASCII.
        if (c.isDigit() && c.unicode() < 128) {
            plain += c;
            if (!seenDecimal) {
                ++digitsBefore;
                if (groupDigits >= 0)
                    ++groupDigits;
            }
        } else if (c == decimal && !seenDecimal) {
            // The group before the decimal sign must be full: "1,23.4" fails here with two digits.
            if (groupDigits >= 0 && groupDigits != 3)
                return false;
            seenDecimal = true;
            plain += QLatin1Char('.');
        } else if (!seenDecimal && IsGroupingChar(c, decimal)) {
            // A separator needs a digit before it and a full group since the previous separator,
            // so ",123" and "1,23,456" are refused.
            if (digitsBefore == 0 || (groupDigits >= 0 && groupDigits != 3))
                return false;
            if (c == QLatin1Char(' ') && i + 1 < s.size() && !s[i + 1].isDigit())
                return false;
            groupDigits = 0;
        } else {
            return false;
        }
    }
    // Without a decimal sign the last group is checked here. This is how "3,80" is refused when
    // the point is the decimal sign: the comma opens a group of only two digits.
    if (!seenDecimal && groupDigits >= 0 && groupDigits != 3)
        return false;
    if (plain.isEmpty() || plain == QLatin1String("."))
        return false;
    TAmount v = 0;
    if (!ParseAmount(plain, v))
        return false;
    value = negative ? NegateAmount(v) : v;
    return true;
}

// The payee is cleaned before it is tested, so one made of line breaks alone counts as missing and
// the memo takes over.
QString TxnDescription(const TBankTxn &t)
{
    auto clean = [](QString s) {
        s.replace(QLatin1Char('\r'), QLatin1Char(' '));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        s.replace(QLatin1Char('\t'), QLatin1Char(' '));
        return TrimBlanks(s);
    };
    const QString payee = clean(t.payee);
    return payee.isEmpty() ? clean(t.memo) : payee;
}

// ---------------------------------------------------------------------------
// QIF

namespace {

struct TQifDate {
    int a = 0, b = 0, year = 0;
    bool yearFirst = false;
    bool dotted = false;  // written with dots, as day.month.year
};

bool SplitQifDate(const QString &text, TQifDate &d)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,4})\\s*([/.\\-])\\s*(\\d{1,2})\\s*([/.\\-']|'\\s*)\\s*(\\d{1,4})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    const QString first = m.captured(1), last = m.captured(5);
    d.dotted = m.captured(2) == QLatin1String(".") || m.captured(4) == QLatin1String(".");
    if (first.size() == 4) {
        if (last.size() > 2)
            return false;
        d.yearFirst = true;
        d.year = first.toInt();
        d.a = m.captured(3).toInt();  // month
        d.b = last.toInt();           // day
        return true;
    }
    if (first.size() > 2 || last.size() == 3)
        return false;
    d.a = first.toInt();
    d.b = m.captured(3).toInt();
    int y = last.toInt();
    if (last.size() <= 2) {
        // An apostrophe marks the years from 2000 on.
        if (m.captured(4).trimmed() == QLatin1String("'"))
            y += 2000;
        else
            y += y < 70 ? 2000 : 1900;
    }
    d.year = y;
    return true;
}

QString CategoryItem(QString name)
{
    // ";" and "=" carry meaning in a category cell; inside a name they become blanks.
    name.replace(QLatin1Char(';'), QLatin1Char(' '));
    name.replace(QLatin1Char('='), QLatin1Char(' '));
    return TrimBlanks(name);
}

} // namespace

std::vector<TBankTxn> ReadQif(const QString &text, const QString &fileName, QStringList *accounts)
{
    auto fail = [&](int line, const QString &why) {
        throw EConvertError(QStringLiteral("Cannot read %1: line %2: %3").arg(fileName).arg(line).arg(why));
    };
    struct TSplit {
        QString category;
        TAmount amount = 0;
        bool hasAmount = false;
    };
    struct TRecord {
        TBankTxn txn;
        QString dateText;
        int dateLine = 0;
        bool hasAmount = false;
        std::vector<TSplit> splits;
    };
    std::vector<TRecord> records;
    TRecord cur;
    bool inRecord = false, bankSection = false, anySection = false;
    QString otherSection;
    int otherLine = 0;
    // The accounts named by !Account blocks; transactions belong to the
    // one named last.
    QStringList accountNames;
    int account = -1;
    bool inAccountBlock = false;
    QString accountName;

    auto readAmount = [&](const QString &v, int line) {
        TAmount a = 0;
        if (!ParseBankAmount(v, QLatin1Char('.'), a) && !ParseBankAmount(v, QLatin1Char(','), a))
            fail(line, QStringLiteral("\"%1\" is not an amount.").arg(TrimBlanks(v)));
        return a;
    };
    auto endRecord = [&](int line) {
        if (inRecord && bankSection) {
            if (cur.dateText.isEmpty())
                fail(cur.txn.line, QStringLiteral("the transaction has no date (D line)."));
            if (!cur.hasAmount)
                fail(cur.txn.line, QStringLiteral("the transaction has no amount (T line)."));
            cur.txn.account = qMax(0, account);
            records.push_back(std::move(cur));
        }
        Q_UNUSED(line)
        cur = TRecord();
        inRecord = false;
    };

    int lineNo = 0;
    ForEachLine(text, [&](QStringView lineView) {
        ++lineNo;
        const QString line = lineView.toString();
        if (IsBlank(line))
            return;
        if (line.startsWith(QLatin1Char('!'))) {
            endRecord(lineNo);
            const QString head = TrimBlanks(line).toLower();
            inAccountBlock = head == QLatin1String("!account");
            if (head.startsWith(QLatin1String("!type:"))) {
                anySection = true;
                const QString type = TrimBlanks(head.mid(6));
                bankSection = type == QLatin1String("bank") || type == QLatin1String("ccard")
                              || type == QLatin1String("cash") || type == QLatin1String("oth a")
                              || type == QLatin1String("oth l");
                if (!bankSection && otherSection.isEmpty()) {
                    otherSection = TrimBlanks(line);
                    otherLine = lineNo;
                }
            } else {
                // !Account, !Option and !Clear blocks hold no transactions.
                anySection = anySection || head.startsWith(QLatin1String("!account"))
                             || head.startsWith(QLatin1String("!option")) || head.startsWith(QLatin1String("!clear"));
                bankSection = false;
            }
            return;
        }
        if (!anySection)
            fail(lineNo, QStringLiteral("the file does not start with a !Type line."));
        const QChar code = line[0];
        const QString value = line.mid(1);
        if (inAccountBlock) {
            // N names the account; ^ ends its block.
            if (code.toUpper() == QLatin1Char('N')) {
                accountName = TrimBlanks(value);
            } else if (code == QLatin1Char('^')) {
                const int known = int(accountNames.indexOf(accountName));
                account = known >= 0 ? known : int(accountNames.size());
                if (known < 0)
                    accountNames << accountName;
                accountName.clear();
            }
            return;
        }
        if (code == QLatin1Char('^')) {
            endRecord(lineNo);
            return;
        }
        if (!bankSection)
            return;
        if (!inRecord) {
            inRecord = true;
            cur.txn.line = lineNo;
        }
        switch (code.toUpper().unicode()) {
        case 'D':
            cur.dateText = value;
            cur.dateLine = lineNo;
            break;
        case 'T':
            cur.txn.amount = readAmount(value, lineNo);
            cur.hasAmount = true;
            break;
        case 'U':
            if (!cur.hasAmount) {
                cur.txn.amount = readAmount(value, lineNo);
                cur.hasAmount = true;
            }
            break;
        case 'P': cur.txn.payee = TrimBlanks(value); break;
        case 'M': cur.txn.memo = TrimBlanks(value); break;
        case 'N': cur.txn.checkNo = TrimBlanks(value); break;
        case 'L': cur.txn.category = CategoryItem(value); break;
        case 'S': cur.splits.push_back(TSplit{CategoryItem(value)}); break;
        case '$':
            if (cur.splits.empty())
                cur.splits.push_back(TSplit());
            cur.splits.back().amount = readAmount(value, lineNo);
            cur.splits.back().hasAmount = true;
            break;
        default:
            break;  // E (split memo), C (cleared), A (address), % and others
        }
    });
    endRecord(lineNo);

    if (records.empty() && !otherSection.isEmpty())
        fail(otherLine, QStringLiteral("the file holds no bank, credit card or cash account."));

    // Day and month order: dots mean day.month.year; otherwise from the
    // whole file, a first field above 12 is a day; a second field above 12
    // is a day; otherwise month first.
    std::vector<TQifDate> parts(records.size());
    bool dayFirst = false, monthFirst = false;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!SplitQifDate(records[i].dateText, parts[i]))
            fail(records[i].dateLine, QStringLiteral("\"%1\" is not a date.").arg(TrimBlanks(records[i].dateText)));
        if (parts[i].yearFirst || parts[i].dotted)
            continue;
        if (parts[i].a > 12)
            dayFirst = true;
        if (parts[i].b > 12)
            monthFirst = true;
    }
    const bool useDayFirst = dayFirst && !monthFirst;

    std::vector<TBankTxn> out;
    out.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        TRecord &r = records[i];
        const TQifDate &d = parts[i];
        const bool dayFirst = !d.yearFirst && (d.dotted || useDayFirst);
        const int month = dayFirst ? d.b : d.a;
        const int day = dayFirst ? d.a : d.b;
        r.txn.date = QDate(d.year, month, day);
        if (!r.txn.date.isValid())
            fail(r.dateLine, QStringLiteral("\"%1\" is not a date.").arg(TrimBlanks(r.dateText)));
        if (r.splits.size() > 1) {
            // name=amount items, the last split the remainder; amounts count
            // in the direction of the whole transaction.
            QStringList items;
            for (size_t k = 0; k + 1 < r.splits.size(); ++k) {
                const TAmount part = r.txn.amount < 0 ? NegateAmount(r.splits[k].amount) : r.splits[k].amount;
                items << r.splits[k].category + QLatin1Char('=') + AmountTextPlain(part);
            }
            items << r.splits.back().category;
            r.txn.category = items.join(QLatin1Char(';'));
        } else if (r.splits.size() == 1 && !r.splits.front().category.isEmpty()) {
            r.txn.category = r.splits.front().category;
        }
        out.push_back(std::move(r.txn));
    }
    if (accounts)
        *accounts = accountNames;
    return out;
}

void ChooseAccount(TStatement &st, int account)
{
    if (st.accounts.size() < 2 || account < 0 || account >= int(st.accounts.size()))
        return;
    st.account = account;
    st.txns.clear();
    for (const TBankTxn &t : st.allTxns)
        if (t.account == account)
            st.txns.push_back(t);
}

int FindAccount(const TStatement &st, const QString &name)
{
    for (size_t i = 0; i < st.accounts.size(); ++i)
        if (st.accounts[i].name.compare(TrimBlanks(name), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

namespace {

// Splits the transactions of a file by the accounts it names, keeping the
// accounts that hold any and numbering them afresh.
void KeepAccounts(TStatement &st, const QStringList &names)
{
    if (names.size() < 2)
        return;
    std::vector<int> counts(size_t(names.size()), 0), renumber(size_t(names.size()), -1);
    for (const TBankTxn &t : st.txns)
        if (t.account >= 0 && t.account < names.size())
            ++counts[size_t(t.account)];
    for (int i = 0; i < names.size(); ++i)
        if (counts[size_t(i)] > 0) {
            renumber[size_t(i)] = int(st.accounts.size());
            st.accounts.push_back(TStatementAccount{names[i], counts[size_t(i)]});
        }
    if (st.accounts.size() < 2) {
        st.accounts.clear();
        return;
    }
    for (TBankTxn &t : st.txns)
        t.account = renumber[size_t(qBound(0, t.account, int(names.size()) - 1))];
    st.allTxns = std::move(st.txns);
    st.txns.clear();
    ChooseAccount(st, 0);
}

} // namespace

// ---------------------------------------------------------------------------
// Reading a file of any kind

namespace {

// UTF-16 without a byte-order mark: most characters of a statement are
// ASCII, so nearly every second byte is 0.
QString DecodeStatement(const QByteArray &bytes)
{
    const qsizetype pairs = qMin<qsizetype>(bytes.size(), 8192) / 2;
    if (pairs >= 4 && !bytes.startsWith("\xff\xfe") && !bytes.startsWith("\xfe\xff")) {
        qsizetype evenZero = 0, oddZero = 0;
        for (qsizetype i = 0; i < pairs; ++i) {
            evenZero += bytes[2 * i] == 0 ? 1 : 0;
            oddZero += bytes[2 * i + 1] == 0 ? 1 : 0;
        }
        const bool little = oddZero * 10 >= pairs * 9 && evenZero * 10 < pairs;
        const bool big = evenZero * 10 >= pairs * 9 && oddZero * 10 < pairs;
        if (little || big) {
            QString text(bytes.size() / 2, Qt::Uninitialized);
            for (qsizetype i = 0; i < text.size(); ++i) {
                const auto lo = uchar(bytes[2 * i + (little ? 0 : 1)]), hi = uchar(bytes[2 * i + (little ? 1 : 0)]);
                text[i] = QChar(char16_t(lo | (hi << 8)));
            }
            return text;
        }
    }
    return DecodeText(bytes);
}

} // namespace

TStatement ReadStatementFile(const QString &fileName, const TLayoutLookup &remembered)
{
    TStatement st;
    st.fileName = fileName;
    const QByteArray bytes = ReadFileBytes(fileName);
    const QString text = DecodeStatement(bytes);
    const QString head = text.left(4096);
    const QString ext = ExtractFileExt(fileName).toLower();

    const bool looksOfx = head.contains(QLatin1String("OFXHEADER"), Qt::CaseInsensitive)
                          || head.contains(QLatin1String("<OFX>"), Qt::CaseInsensitive)
                          || head.contains(QLatin1String("<?OFX"), Qt::CaseInsensitive);
    const QString firstLine = TrimBlanks(head.left(head.indexOf(QLatin1Char('\n')) < 0 ? head.size()
                                                                                         : head.indexOf(QLatin1Char('\n'))));
    const bool looksQif = firstLine.startsWith(QLatin1Char('!'))
                          && (firstLine.contains(QLatin1String("type:"), Qt::CaseInsensitive)
                              || firstLine.startsWith(QLatin1String("!Option"), Qt::CaseInsensitive)
                              || firstLine.startsWith(QLatin1String("!Account"), Qt::CaseInsensitive)
                              || firstLine.startsWith(QLatin1String("!Clear"), Qt::CaseInsensitive));

    if (looksOfx || ((ext == QLatin1String(".ofx") || ext == QLatin1String(".qfx")) && !looksQif)) {
        st.format = TStatementFormat::Ofx;
        QStringList accounts;
        st.txns = ReadOfxFile(fileName, &accounts);
        KeepAccounts(st, accounts);
        return st;
    }
    if (looksQif || ext == QLatin1String(".qif")) {
        st.format = TStatementFormat::Qif;
        QStringList accounts;
        st.txns = ReadQif(text, fileName, &accounts);
        KeepAccounts(st, accounts);
        return st;
    }

    st.format = TStatementFormat::Csv;
    st.csv = SplitCsv(text, DetectCsvDelimiter(text));
    if (st.csv.rows.empty())
        throw EConvertError(QStringLiteral("Cannot read %1: line 1: the file holds no transactions.").arg(fileName));
    if (st.csv.columns < 2)
        throw EConvertError(
            QStringLiteral("Cannot read %1: line %2: this is not a QIF, OFX or CSV bank statement.")
                .arg(fileName)
                .arg(st.csv.lines.front()));
    TCsvDetection detection;
    st.layout = DetectCsvLayout(st.csv, &detection);
    st.dateOrderAssumed = detection.dateOrderAssumed;
    // The layout chosen before for files with this header, when it still
    // fits and reads the file; otherwise the detected one.
    TCsvLayout chosen;
    if (remembered && remembered(CsvLayoutSignature(st.csv, st.layout), chosen)
        && chosen.delimiter == st.csv.delimiter && CsvLayoutFits(chosen, st.csv.columns)) {
        try {
            st.txns = ReadCsvTransactions(st.csv, chosen, fileName);
            st.layout = chosen;
            st.dateOrderAssumed = false;
            return st;
        } catch (const EConvertError &) {
        }
    }
    try {
        st.txns = ReadCsvTransactions(st.csv, st.layout, fileName);
    } catch (const EConvertError &e) {
        st.txns.clear();
        st.error = e.message();
    }
    return st;
}
