// SPDX-License-Identifier: GPL-3.0-or-later
// OFX and QFX statements (SGML 1.x and XML 2.x) through libofx.
#include "import/Statement.h"
#include "support/AppError.h"
#include "support/TextEncoding.h"
#include "support/TextFile.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <ctime>
#include <libofx/libofx.h>

namespace {

QString OfxText(const char *s)
{
    // libofx hands over the file's own bytes (UTF-8 or a Windows code page).
    return DecodeText(QByteArray(s)).trimmed();
}

// What the file itself says of each bank or card transaction, in file
// order: the day of DTPOSTED as written, the name of a PAYEE aggregate
// (which the library does not hand over) and the statement it is in.
// Investment statements are passed over: the library reports their
// transactions apart, and a check register does not keep them.
struct TWritten {
    QDate posted;
    QString payee;
    int line = 1;       // where its STMTTRN starts
    int statement = 0;  // index into TOfxScan::statements
};

struct TOfxScan {
    std::vector<TWritten> txns;
    QStringList statements;  // each bank or card statement by its account, as the file names it
    int investmentLine = 0;  // where the first investment statement starts, 0 when none
};

struct TOfxRead {
    std::vector<TBankTxn> txns;
    const TOfxScan *scan = nullptr;
    size_t seen = 0;          // bank and card transactions reported
    long firstUnusable = -1;  // the first transaction without a date or an amount
};

QString Unescaped(QString s)
{
    return s.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"))
        .trimmed();
}

// The text of an element: up to the next tag or line end.
QString ElementText(const QString &text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && text[end] != QLatin1Char('<') && text[end] != QLatin1Char('\n')
           && text[end] != QLatin1Char('\r'))
        ++end;
    return Unescaped(text.mid(from, end - from));
}

QString AccountName(const QString &kind, const QString &type, const QString &id)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("CHECKING"), QStringLiteral("Checking")},
        {QStringLiteral("SAVINGS"), QStringLiteral("Savings")},
        {QStringLiteral("MONEYMRKT"), QStringLiteral("Money market")},
        {QStringLiteral("CREDITLINE"), QStringLiteral("Credit line")},
        {QStringLiteral("CD"), QStringLiteral("Certificate of deposit")}};
    const QString what = kind == QLatin1String("CCSTMTRS") ? QStringLiteral("Credit card")
                                                           : names.value(type.toUpper(), QStringLiteral("Account"));
    return id.isEmpty() ? what : what + QLatin1Char(' ') + id;
}

TOfxScan ScanTransactions(const QString &text)
{
    static const QRegularExpression tags(
        QStringLiteral("<(/?)(STMTRS|CCSTMTRS|INVSTMTRS|STMTTRN|ACCTID|ACCTTYPE|DTPOSTED|PAYEE|NAME)>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression day(QStringLiteral("^\\s*(\\d{4})(\\d{2})(\\d{2})"));
    TOfxScan scan;
    QString kind;            // the statement the scan is in, "" outside any
    QString type, id;        // of its account
    int statement = -1;      // its index in scan.statements once named
    bool inTxn = false, inPayee = false;
    TWritten cur;
    int line = 1;
    qsizetype counted = 0;
    auto nameStatement = [&] {
        if (statement < 0 && !kind.isEmpty() && kind != QLatin1String("INVSTMTRS")) {
            statement = int(scan.statements.size());
            scan.statements << AccountName(kind, type, id);
        }
    };
    auto endTxn = [&] {
        if (inTxn) {
            nameStatement();
            cur.statement = statement;
            scan.txns.push_back(cur);
        }
        inTxn = inPayee = false;
    };
    for (auto it = tags.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        line += int(QStringView(text).mid(counted, m.capturedStart() - counted).count(u'\n'));
        counted = m.capturedStart();
        const bool closing = !m.captured(1).isEmpty();
        const QString tag = m.captured(2).toUpper();
        if (tag == QLatin1String("STMTRS") || tag == QLatin1String("CCSTMTRS") || tag == QLatin1String("INVSTMTRS")) {
            endTxn();
            if (!closing) {
                kind = tag;
                type.clear();
                id.clear();
                statement = -1;
                if (tag == QLatin1String("INVSTMTRS") && scan.investmentLine == 0)
                    scan.investmentLine = line;
            } else {
                nameStatement();
                kind.clear();
            }
        } else if (kind == QLatin1String("INVSTMTRS")) {
            continue;
        } else if (tag == QLatin1String("STMTTRN")) {
            endTxn();
            if (!closing) {
                inTxn = true;
                cur = TWritten();
                cur.line = line;
            }
        } else if (closing) {
            if (tag == QLatin1String("PAYEE"))
                inPayee = false;
        } else if (tag == QLatin1String("PAYEE")) {
            inPayee = inTxn;
        } else if (tag == QLatin1String("DTPOSTED") && inTxn) {
            const QRegularExpressionMatch d = day.match(ElementText(text, m.capturedEnd()));
            if (d.hasMatch())
                cur.posted = QDate(d.captured(1).toInt(), d.captured(2).toInt(), d.captured(3).toInt());
        } else if (tag == QLatin1String("NAME") && inPayee && cur.payee.isEmpty()) {
            cur.payee = ElementText(text, m.capturedEnd());
        } else if (!inTxn && tag == QLatin1String("ACCTID") && id.isEmpty()) {
            id = ElementText(text, m.capturedEnd());
        } else if (!inTxn && tag == QLatin1String("ACCTTYPE") && type.isEmpty()) {
            type = ElementText(text, m.capturedEnd());
        }
    }
    endTxn();
    return scan;
}

int TransactionCb(const struct OfxTransactionData data, void *user)
{
    // Investment transactions (a stock bought, cash moved in a brokerage
    // account) have no STMTTRN of a bank statement of their own.
    if (data.invtransactiontype_valid
        || (data.account_ptr && data.account_ptr->account_type_valid
            && data.account_ptr->account_type == OfxAccountData::OFX_INVESTMENT))
        return 0;
    auto *read = static_cast<TOfxRead *>(user);
    const size_t index = read->seen++;
    const TWritten *written = index < read->scan->txns.size() ? &read->scan->txns[index] : nullptr;
    if (!data.date_posted_valid || !data.amount_valid || (written && !written->posted.isValid())) {
        if (read->firstUnusable < 0)
            read->firstUnusable = long(index);
        return 0;
    }
    TBankTxn t;
    // The day as the bank wrote it: a time with a zone could otherwise fall
    // on another day here.
    if (written) {
        t.date = written->posted;
        t.account = qMax(0, written->statement);
    } else {
        const time_t posted = data.date_posted;
        struct tm local {};
        localtime_r(&posted, &local);
        t.date = QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    }
    t.amount = TAmount(std::llround(data.amount * double(kAmountUnit)));
    if (data.name_valid)
        t.payee = OfxText(data.name);
    if (t.payee.isEmpty() && written)
        t.payee = written->payee;
    if (data.memo_valid)
        t.memo = OfxText(data.memo);
    // A NAME that is the MEMO cut at the format's 32 characters stands for
    // the whole MEMO.
    if (!t.payee.isEmpty() && t.memo.size() > 32 && t.memo.startsWith(t.payee)
        && QStringView(t.memo).left(32).trimmed() == t.payee)
        t.payee = t.memo;
    if (data.check_number_valid)
        t.checkNo = OfxText(data.check_number);
    if (data.fi_id_valid)
        t.bankId = OfxText(data.fi_id);
    read->txns.push_back(std::move(t));
    return 0;
}

// The line of the first transaction, so that an error can point at it.
int LineOf(const QByteArray &bytes, const char *tag)
{
    const qsizetype at = bytes.indexOf(tag);
    if (at < 0)
        return 1;
    return int(bytes.left(at).count('\n')) + 1;
}

} // namespace

std::vector<TBankTxn> ReadOfxFile(const QString &fileName, QStringList *accounts)
{
    const QByteArray bytes = ReadFileBytes(fileName);
    const QByteArray upper = bytes.toUpper();
    if (!upper.contains("<OFX>"))
        throw EConvertError(
            QStringLiteral("Cannot read %1: line %2: the file has no <OFX> element.").arg(fileName).arg(LineOf(upper, "OFXHEADER")));

    // The library prints nothing of its own.
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg =
        ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
    const TOfxScan scan = ScanTransactions(DecodeText(bytes));
    TOfxRead read;
    read.scan = &scan;
    LibofxContextPtr ctx = libofx_get_new_context();
    ofx_set_transaction_cb(ctx, TransactionCb, &read);
    const QByteArray path = QFile::encodeName(fileName);
    const int rc = libofx_proc_file(ctx, path.constData(), OFX);
    libofx_free_context(ctx);

    std::vector<TBankTxn> &out = read.txns;
    if (read.firstUnusable >= 0) {
        const size_t i = size_t(read.firstUnusable);
        throw EConvertError(QStringLiteral("Cannot read %1: line %2: the transaction has no readable date or amount.")
                                .arg(fileName)
                                .arg(i < scan.txns.size() ? scan.txns[i].line : 1));
    }
    // A statement the library read only in part is not taken in part.
    if (!out.empty() && read.seen < scan.txns.size())
        throw EConvertError(QStringLiteral("Cannot read %1: line %2: the OFX statement could be read only in part "
                                           "(%3 of %4 transactions).")
                                .arg(fileName)
                                .arg(scan.txns[read.seen].line)
                                .arg(read.seen)
                                .arg(scan.txns.size()));
    if (out.empty() && scan.txns.empty() && scan.investmentLine > 0)
        throw EConvertError(QStringLiteral("Cannot read %1: line %2: the file holds only investment transactions, "
                                           "which a check register does not keep.")
                                .arg(fileName)
                                .arg(scan.investmentLine));
    if (out.empty()) {
        const bool hasTxn = upper.contains("<STMTTRN>");
        if (hasTxn || rc != 0)
            throw EConvertError(QStringLiteral("Cannot read %1: line %2: the OFX statement could not be read.")
                                    .arg(fileName)
                                    .arg(LineOf(upper, hasTxn ? "<STMTTRN>" : "<OFX>")));
    }
    if (accounts)
        *accounts = scan.statements;
    return out;
}
