// SPDX-License-Identifier: GPL-3.0-or-later
// OFX and QFX statements (SGML 1.x and XML 2.x) through libofx.
#include "import/Statement.h"
#include "support/AppError.h"
#include "support/TextEncoding.h"
#include "support/TextFile.h"

#include <QFile>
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

// What the file itself says of each transaction, in file order: the day
// of DTPOSTED as written, and the name of a PAYEE aggregate (which the
// library does not hand over).
struct TWritten {
    QDate posted;
    QString payee;
    int line = 1;  // where its STMTTRN starts
};

struct TOfxRead {
    std::vector<TBankTxn> txns;
    std::vector<TWritten> written;
    size_t seen = 0;
    long firstUnusable = -1;  // the first transaction without a date or an amount
};

std::vector<TWritten> ScanTransactions(const QString &text)
{
    static const QRegularExpression start(QStringLiteral("<STMTTRN>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression posted(QStringLiteral("<DTPOSTED>\\s*(\\d{4})(\\d{2})(\\d{2})"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression payee(QStringLiteral("<PAYEE>.*?<NAME>\\s*([^<\\r\\n]*)"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    std::vector<qsizetype> starts;
    for (auto it = start.globalMatch(text); it.hasNext();)
        starts.push_back(it.next().capturedEnd());
    std::vector<TWritten> out;
    int line = 1;
    qsizetype counted = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        QString block = text.mid(starts[i], end - starts[i]);
        const qsizetype close = block.indexOf(QLatin1String("</STMTTRN>"), 0, Qt::CaseInsensitive);
        if (close >= 0)
            block.truncate(close);
        TWritten w;
        line += int(QStringView(text).mid(counted, starts[i] - counted).count(u'\n'));
        counted = starts[i];
        w.line = line;
        const QRegularExpressionMatch d = posted.match(block);
        if (d.hasMatch())
            w.posted = QDate(d.captured(1).toInt(), d.captured(2).toInt(), d.captured(3).toInt());
        const QRegularExpressionMatch p = payee.match(block);
        if (p.hasMatch())
            w.payee = p.captured(1)
                          .replace(QLatin1String("&lt;"), QLatin1String("<"))
                          .replace(QLatin1String("&gt;"), QLatin1String(">"))
                          .replace(QLatin1String("&amp;"), QLatin1String("&"))
                          .trimmed();
        out.push_back(std::move(w));
    }
    return out;
}

int TransactionCb(const struct OfxTransactionData data, void *user)
{
    auto *read = static_cast<TOfxRead *>(user);
    const size_t index = read->seen++;
    const TWritten *written = index < read->written.size() ? &read->written[index] : nullptr;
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

std::vector<TBankTxn> ReadOfxFile(const QString &fileName)
{
    const QByteArray bytes = ReadFileBytes(fileName);
    const QByteArray upper = bytes.toUpper();
    if (!upper.contains("<OFX>"))
        throw EConvertError(
            QStringLiteral("Cannot read %1: line %2: the file has no <OFX> element.").arg(fileName).arg(LineOf(upper, "OFXHEADER")));

    // The library prints nothing of its own.
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg =
        ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
    TOfxRead read;
    read.written = ScanTransactions(DecodeText(bytes));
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
                                .arg(i < read.written.size() ? read.written[i].line : 1));
    }
    // A statement the library read only in part is not taken in part.
    if (!out.empty() && read.seen < read.written.size())
        throw EConvertError(QStringLiteral("Cannot read %1: line %2: the OFX statement could be read only in part "
                                           "(%3 of %4 transactions).")
                                .arg(fileName)
                                .arg(read.written[read.seen].line)
                                .arg(read.seen)
                                .arg(read.written.size()));
    if (out.empty()) {
        const bool hasTxn = upper.contains("<STMTTRN>");
        if (hasTxn || rc != 0)
            throw EConvertError(QStringLiteral("Cannot read %1: line %2: the OFX statement could not be read.")
                                    .arg(fileName)
                                    .arg(LineOf(upper, hasTxn ? "<STMTTRN>" : "<OFX>")));
    }
    return out;
}
