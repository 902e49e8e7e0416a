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
void AppendXml(QString &out, QStringView s)
{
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
}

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
void AppendOfxDate(QString &out, const QDate &d)
{
    AppendDigits(out, d.year(), 4);
    AppendDigits(out, d.month(), 2);
    AppendDigits(out, d.day(), 2);
}

QString OfxDate(const QDate &d)
{
    QString s;
    AppendOfxDate(s, d);
    return s + QStringLiteral("120000.000[0:GMT]");
}

// The day and a hash of the entry's texts and amount; "-2" and on for the
// second and later of identical entries.
void AppendFitId(QString &out, const TExportEntry &e, const QDate &day, QHash<quint64, int> &seen)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString *part : {&e.date, &e.checkNo, &e.category, &e.description}) {
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(part->utf16()), part->size() * 2));
        hash.addData(QByteArrayView("\x1f\0", 2));
    }
    const qint64 amount = e.Signed();
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&amount), sizeof amount));
    const QByteArray digest = hash.result();
    quint64 key = 0;
    for (int i = 0; i < 8; ++i)
        key = key << 8 | quint8(digest[i]);
    const int n = ++seen[key];
    AppendOfxDate(out, day);
    out += QLatin1Char('-');
    static const char hex[] = "0123456789abcdef";
    for (int shift = 60; shift >= 0; shift -= 4)
        out += QLatin1Char(hex[(key >> shift) & 15]);
    if (n > 1) {
        out += QLatin1Char('-');
        AppendDigits(out, n, 1);
    }
}

// <TAG>value</TAG> as one line; the value escaped when asked.
void Element(TExportText &out, const char *tag, QStringView value, bool escape = false)
{
    QString &l = out.Line();
    l += QLatin1Char('<');
    l += QLatin1String(tag);
    l += QLatin1Char('>');
    if (escape)
        AppendXml(l, value);
    else
        l += value;
    l += QLatin1String("</");
    l += QLatin1String(tag);
    l += QLatin1Char('>');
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
    QHash<quint64, int> seen;
    char16_t buffer[kAmountTextMax];
    ForEachExportEntry(table, rows, progress, [&](const TExportEntry &e) {
        const QDate day = ExportDate(e);
        first = qMin(first, day);
        last = qMax(last, day);
        body.AddLine(u"<STMTTRN>");
        Element(body, "TRNTYPE",
                QStringView(e.payment ? (e.checkNo.isEmpty() ? u"DEBIT" : u"CHECK") : u"CREDIT"));
        QString &posted = body.Line();
        posted += QLatin1String("<DTPOSTED>");
        AppendOfxDate(posted, day);
        posted += QLatin1String("120000.000[0:GMT]</DTPOSTED>");
        body.EndLine();
        Element(body, "TRNAMT", AmountTextInto(e.Signed(), buffer, false));
        QString &fitId = body.Line();
        fitId += QLatin1String("<FITID>");
        AppendFitId(fitId, e, day, seen);
        fitId += QLatin1String("</FITID>");
        body.EndLine();
        if (!e.checkNo.isEmpty())
            Element(body, "CHECKNUM", e.checkNo, true);
        if (!e.description.isEmpty()) {
            const QString name = CutText(e.description, kOfxNameMax);
            Element(body, "NAME", name, true);
            if (name.size() != e.description.size())
                Element(body, "MEMO", e.description, true);
        }
        body.AddLine(u"</STMTTRN>");
    });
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
    Element(out, "CURDEF", account.currency, true);
    out.AddLine(u"<BANKACCTFROM>");
    Element(out, "BANKID", QStringLiteral("000000000"));
    Element(out, "ACCTID", account.accountId, true);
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
