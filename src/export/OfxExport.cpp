// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/OfxExport.h"
#include "export/ExportText.h"
#include "support/Files.h"

#include <QCryptographicHash>
#include <QDate>
#include <QHash>
#include <QLocale>

namespace {

// Element content: the markup characters escaped, characters XML cannot
// hold as blanks.
QString XmlText(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
                out += QLatin1Char(' ');
            else
                out += c;
        }
    }
    return out;
}

// The first max characters, a surrogate pair never cut, blanks at the end left off.
QString CutText(const QString &s, int max)
{
    if (s.size() <= max)
        return s;
    qsizetype n = max;
    if (s[n - 1].isHighSurrogate())
        --n;
    return s.left(n).trimmed();
}

// Noon UTC of the day: a reader in any time zone sees the same day.
QString OfxDate(const QDate &d) { return d.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("120000.000[0:GMT]"); }

QString FitId(const TExportEntry &e, const QDate &day, QHash<QByteArray, int> &seen)
{
    const QString key = e.date + QChar(0x1f) + e.checkNo + QChar(0x1f) + e.category + QChar(0x1f) + e.description
                        + QChar(0x1f) + QString::number(e.Signed());
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    const int n = ++seen[hash];
    QString id = day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') + QString::fromLatin1(hash);
    if (n > 1)
        id += QLatin1Char('-') + QString::number(n);
    return id;
}

void Element(TExportText &out, const char *tag, const QString &value)
{
    out.Line() += QLatin1Char('<') + QLatin1String(tag) + QLatin1Char('>') + value + QLatin1String("</")
                  + QLatin1String(tag) + QLatin1Char('>');
    out.EndLine();
}

} // namespace

TOfxAccount OfxAccountFor(const QString &registerPath)
{
    TOfxAccount a;
    a.accountId = CutText(BaseFileName(registerPath), 22);
    if (a.accountId.isEmpty())
        a.accountId = QStringLiteral("Ledgerbox");
    const QString code = QLocale::system().currencySymbol(QLocale::CurrencyIsoCode);
    a.currency = code.size() == 3 ? code : QStringLiteral("XXX");
    return a;
}

QByteArray OfxExportBytes(const TRegisterTable &table, const std::vector<int> &rows, const TOfxAccount &account,
                          const TExportProgress &progress)
{
    // The balance is the last entry's; entries out of date order make the
    // statement span the earliest to the latest day.
    QDate first, last, balanceDay;
    QString balance = QStringLiteral("0.00");
    if (!rows.empty()) {
        const TExportEntry lastEntry = ReadExportEntry(table, rows.back());
        first = last = balanceDay = ExportDate(lastEntry);
        balance = AmountTextPlain(ReadAmountText(lastEntry.balance));
    }
    TExportText out("\n");
    out.AddLine(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
    out.AddLine(u"<?OFX OFXHEADER=\"200\" VERSION=\"220\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>");
    // The transactions first, into a text of their own, so that the span
    // of their dates is known for the head.
    TExportText body("\n");
    QHash<QByteArray, int> seen;
    size_t done = 0;
    for (const int r : rows) {
        ReportExportProgress(progress, done++);
        const TExportEntry e = ReadExportEntry(table, r);
        const QDate day = ExportDate(e);
        first = qMin(first, day);
        last = qMax(last, day);
        body.AddLine(u"<STMTTRN>");
        Element(body, "TRNTYPE",
                QLatin1String(e.payment ? (e.checkNo.isEmpty() ? "DEBIT" : "CHECK") : "CREDIT"));
        Element(body, "DTPOSTED", OfxDate(day));
        Element(body, "TRNAMT", AmountTextPlain(e.Signed()));
        Element(body, "FITID", XmlText(FitId(e, day, seen)));
        if (!e.checkNo.isEmpty())
            Element(body, "CHECKNUM", XmlText(e.checkNo));
        if (!e.description.isEmpty()) {
            const QString name = CutText(e.description, kOfxNameMax);
            Element(body, "NAME", XmlText(name));
            if (name != e.description)
                Element(body, "MEMO", XmlText(e.description));
        }
        body.AddLine(u"</STMTTRN>");
    }
    const QString dtStart = OfxDate(first);
    const QString dtEnd = OfxDate(last);

    out.AddLine(u"<OFX>");
    out.AddLine(u"<SIGNONMSGSRSV1>");
    out.AddLine(u"<SONRS>");
    out.AddLine(u"<STATUS>");
    Element(out, "CODE", QStringLiteral("0"));
    Element(out, "SEVERITY", QStringLiteral("INFO"));
    out.AddLine(u"</STATUS>");
    Element(out, "DTSERVER", dtEnd);
    Element(out, "LANGUAGE", QStringLiteral("ENG"));
    out.AddLine(u"</SONRS>");
    out.AddLine(u"</SIGNONMSGSRSV1>");
    out.AddLine(u"<BANKMSGSRSV1>");
    out.AddLine(u"<STMTTRNRS>");
    Element(out, "TRNUID", QStringLiteral("0"));
    out.AddLine(u"<STATUS>");
    Element(out, "CODE", QStringLiteral("0"));
    Element(out, "SEVERITY", QStringLiteral("INFO"));
    out.AddLine(u"</STATUS>");
    out.AddLine(u"<STMTRS>");
    Element(out, "CURDEF", XmlText(account.currency));
    out.AddLine(u"<BANKACCTFROM>");
    Element(out, "BANKID", QStringLiteral("000000000"));
    Element(out, "ACCTID", XmlText(account.accountId));
    Element(out, "ACCTTYPE", QStringLiteral("CHECKING"));
    out.AddLine(u"</BANKACCTFROM>");
    out.AddLine(u"<BANKTRANLIST>");
    Element(out, "DTSTART", dtStart);
    Element(out, "DTEND", dtEnd);
    QByteArray bytes = out.Take();
    bytes += body.Take();
    TExportText tail("\n");
    tail.AddLine(u"</BANKTRANLIST>");
    tail.AddLine(u"<LEDGERBAL>");
    Element(tail, "BALAMT", balance);
    Element(tail, "DTASOF", OfxDate(balanceDay));
    tail.AddLine(u"</LEDGERBAL>");
    tail.AddLine(u"</STMTRS>");
    tail.AddLine(u"</STMTTRNRS>");
    tail.AddLine(u"</BANKMSGSRSV1>");
    tail.AddLine(u"</OFX>");
    bytes += tail.Take();
    return bytes;
}
