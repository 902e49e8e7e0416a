// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/OfxExport.h"
#include "export/ExportParts.h"
#include "support/Threads.h"
#include "support/Files.h"

#include <QCryptographicHash>
#include <QDate>
#include <QLocale>

#include <algorithm>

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

// A hash of the entry's texts and amount: the part of its FITID after the day.
quint64 FitKey(const TExportEntry &e, QCryptographicHash &hash)
{
    hash.reset();
    for (const QString *part : {&e.date, &e.checkNo, &e.category, &e.description}) {
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(part->utf16()), part->size() * 2));
        hash.addData(QByteArrayView("\x1f\0", 2));
    }
    const qint64 amount = e.Signed();
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&amount), sizeof amount));
    const QByteArrayView digest = hash.resultView();
    quint64 key = 0;
    for (int i = 0; i < 8; ++i)
        key = key << 8 | quint8(digest[i]);
    return key;
}

// The day and the key; the "-2" and on of the second and later of
// identical entries is added afterwards (AddRepeats).
void AppendFitId(QString &out, quint64 key, const QDate &day)
{
    AppendOfxDate(out, day);
    out += QLatin1Char('-');
    static const char hex[] = "0123456789abcdef";
    for (int shift = 60; shift >= 0; shift -= 4)
        out += QLatin1Char(hex[(key >> shift) & 15]);
}

// What a part of the transactions tells besides its bytes.
struct TOfxPart {
    QDate first, last;              // the span of its days
    std::vector<quint64> keys;      // each entry's key, in order
    std::vector<qsizetype> marks;   // where each entry's FITID ends in the part's bytes
};

// The entries after the first of each key, as (part, entry of the part,
// how many of the key up to it), found in parts of the keys side by side.
struct TRepeat {
    size_t part, entry;
    int count;
};
std::vector<TRepeat> RepeatedKeys(const std::vector<TOfxPart> &parts)
{
    size_t total = 0;
    for (const TOfxPart &p : parts)
        total += p.keys.size();
    // Each group of keys (by their low bits) is counted on one thread, over
    // every entry in order, in a table of its own.
    const int groups = RangeParts(int(std::min<size_t>(total, 1u << 30)), 65536);
    std::vector<std::vector<TRepeat>> found(static_cast<size_t>(groups));
    RunParts(0, groups, groups, [&](int, int from, int to) {
        for (int g = from; g < to; ++g) {
            size_t room = 16;
            while (room < 2 * (total / size_t(groups) + 1))
                room *= 2;
            std::vector<std::pair<quint64, int>> table(room, {0, 0});   // count 0: free
            const size_t mask = room - 1;
            std::vector<TRepeat> repeats;
            for (size_t p = 0; p < parts.size(); ++p) {
                const std::vector<quint64> &keys = parts[p].keys;
                for (size_t i = 0; i < keys.size(); ++i) {
                    const quint64 key = keys[i];
                    if (key % quint64(groups) != quint64(g))
                        continue;
                    size_t at = size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
                    while (table[at].second != 0 && table[at].first != key)
                        at = (at + 1) & mask;
                    table[at].first = key;
                    const int n = ++table[at].second;
                    if (n > 1)
                        repeats.push_back({p, i, n});
                }
            }
            found[size_t(g)] = std::move(repeats);
        }
    });
    std::vector<TRepeat> all;
    for (std::vector<TRepeat> &f : found)
        all.insert(all.end(), f.begin(), f.end());
    std::sort(all.begin(), all.end(), [](const TRepeat &a, const TRepeat &b) {
        return a.part != b.part ? a.part < b.part : a.entry < b.entry;
    });
    return all;
}

// The parts with "-n" after the FITID of each repeated entry.
void AddRepeats(std::vector<QByteArray> &bytes, const std::vector<TOfxPart> &parts)
{
    const std::vector<TRepeat> repeats = RepeatedKeys(parts);
    for (size_t k = 0; k < repeats.size();) {
        const size_t p = repeats[k].part;
        const QByteArray &old = bytes[p];
        QByteArray made;
        made.reserve(old.size() + 16 * qsizetype(repeats.size() - k));
        qsizetype from = 0;
        for (; k < repeats.size() && repeats[k].part == p; ++k) {
            const qsizetype at = parts[p].marks[repeats[k].entry];
            made.append(old.constData() + from, at - from);
            made += '-';
            made += QByteArray::number(repeats[k].count);
            from = at;
        }
        made.append(old.constData() + from, old.size() - from);
        bytes[p] = std::move(made);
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

std::vector<QByteArray> OfxExportParts(const TRegisterTable &table, const std::vector<int> &rows,
                                       const TOfxAccount &account, const TExportProgress &progress)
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
    // The transactions first, in parts of their own, so that the span of
    // their dates is known for the head.
    std::vector<TOfxPart> parts(static_cast<size_t>(ExportPartCount(rows.size())));
    std::vector<QByteArray> body =
        MakeExportParts(rows.size(), progress, [&](int part, size_t from, size_t to, TExportPartProgress &told) {
            TOfxPart &info = parts[size_t(part)];
            info.keys.reserve(to - from);
            info.marks.reserve(to - from);
            QCryptographicHash hash(QCryptographicHash::Sha1);
            char16_t buffer[kAmountTextMax];
            TExportText text("\n");
            for (size_t i = from; i < to; ++i) {
                const TExportEntry e = ReadExportEntry(table, rows[i]);
                const QDate day = ExportDate(e);
                if (i == from) {
                    info.first = info.last = day;
                } else {
                    info.first = qMin(info.first, day);
                    info.last = qMax(info.last, day);
                }
                text.AddLine(u"<STMTTRN>");
                Element(text, "TRNTYPE",
                        QStringView(e.payment ? (e.checkNo.isEmpty() ? u"DEBIT" : u"CHECK") : u"CREDIT"));
                QString &posted = text.Line();
                posted += QLatin1String("<DTPOSTED>");
                AppendOfxDate(posted, day);
                posted += QLatin1String("120000.000[0:GMT]</DTPOSTED>");
                text.EndLine();
                Element(text, "TRNAMT", AmountTextInto(e.Signed(), buffer, false));
                const quint64 key = FitKey(e, hash);
                info.keys.push_back(key);
                QString &fitId = text.Line();
                fitId += QLatin1String("<FITID>");
                AppendFitId(fitId, key, day);
                text.Mark();
                fitId += QLatin1String("</FITID>");
                text.EndLine();
                if (!e.checkNo.isEmpty())
                    Element(text, "CHECKNUM", e.checkNo, true);
                if (!e.description.isEmpty()) {
                    const QString name = CutText(e.description, kOfxNameMax);
                    Element(text, "NAME", name, true);
                    if (name.size() != e.description.size())
                        Element(text, "MEMO", e.description, true);
                }
                text.AddLine(u"</STMTTRN>");
                told.RowDone();
            }
            QByteArray bytes = text.Take();
            info.marks = text.TakeMarks();
            return bytes;
        });
    AddRepeats(body, parts);
    for (const TOfxPart &p : parts) {
        if (p.keys.empty())
            continue;
        first = qMin(first, p.first);
        last = qMax(last, p.last);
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
    Element(out, "CURDEF", account.currency, true);
    out.AddLine(u"<BANKACCTFROM>");
    Element(out, "BANKID", QStringLiteral("000000000"));
    Element(out, "ACCTID", account.accountId, true);
    Element(out, "ACCTTYPE", QStringLiteral("CHECKING"));
    out.AddLine(u"</BANKACCTFROM>");
    out.AddLine(u"<BANKTRANLIST>");
    Element(out, "DTSTART", dtStart);
    Element(out, "DTEND", dtEnd);
    std::vector<QByteArray> bytes;
    bytes.reserve(body.size() + 2);
    bytes.push_back(out.Take());
    for (QByteArray &b : body)
        bytes.push_back(std::move(b));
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
    bytes.push_back(tail.Take());
    return bytes;
}

QByteArray OfxExportBytes(const TRegisterTable &table, const std::vector<int> &rows, const TOfxAccount &account,
                          const TExportProgress &progress)
{
    return JoinExportParts(OfxExportParts(table, rows, account, progress));
}
