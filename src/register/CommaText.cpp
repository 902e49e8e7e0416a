// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/CommaText.h"

#include <cstring>

bool NeedsQuotes(QStringView field)
{
    using namespace CommaTextDetail;
    const char16_t *s = field.utf16();
    const qsizetype n = field.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8)
        if (StopMask8(s + i, u'"', u','))
            break;
    for (; i < n; ++i) {
        const char16_t u = s[i];
        if (u == u'"' || u == u',' || (u >= 1 && u <= 32))
            return true;
    }
    return false;
}

bool NeedsQuotes(TCellText field)
{
    if (!field.isLatin1())
        return NeedsQuotes(field.utf16());
    const QLatin1StringView s = field.latin1();
    // Where char is signed, characters above 127 are negative here; signed or not, they fall
    // outside 1 to 32.
    for (const char c : s)
        if ((c >= 1 && c <= 32) || c == '"' || c == ',')
            return true;
    return false;
}

char16_t *WriteCommaField(char16_t *d, QStringView field)
{
    const char16_t *s = field.utf16();
    const qsizetype n = field.size();
    if (!NeedsQuotes(field)) {
        // An empty view may hold a null pointer, which memcpy must not be given even for no bytes.
        if (n)
            std::memcpy(d, s, size_t(n) * sizeof(char16_t));
        return d + n;
    }
    *d++ = u'"';
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] == u'"')
            *d++ = u'"';
        *d++ = s[i];
    }
    *d++ = u'"';
    return d;
}

void AppendCommaField(QString &out, QStringView field)
{
    const qsizetype base = out.size();
    // Room for the worst case, a field of nothing but quotes: two of them become six characters.
    // The resize may move the text, so field must not be a view into out.
    out.resize(base + 2 * field.size() + 2);
    char16_t *d = reinterpret_cast<char16_t *>(out.data()) + base;
    const char16_t *end = WriteCommaField(d, field);
    out.truncate(base + (end - d));
}

char16_t *WriteCommaField(char16_t *d, TCellText field)
{
    if (!field.isLatin1())
        return WriteCommaField(d, field.utf16());
    // Unsigned, so that characters above 127 widen to 128 to 255 without sign extension.
    const auto *s = reinterpret_cast<const unsigned char *>(field.latin1().data());
    const qsizetype n = field.size();
    const bool quoted = NeedsQuotes(field);
    if (quoted)
        *d++ = u'"';
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] == '"')
            *d++ = u'"';
        *d++ = char16_t(s[i]);
    }
    if (quoted)
        *d++ = u'"';
    return d;
}

void AddCommaField(TLineEncoder &out, TCellText field)
{
    if (!field.isLatin1()) {
        AddCommaField(out, field.utf16());
        return;
    }
    const QLatin1StringView s = field.latin1();
    if (s.isEmpty())
        return;
    if (!NeedsQuotes(field)) {
        out.AddLatin1(s);
        return;
    }
    out.AddAscii('"');
    // Pieces overlap by the quote itself: a"b is sent as a" and then "b, which doubles it without
    // a copy of the field.
    qsizetype from = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('"')) {
            out.AddLatin1(s.mid(from, i + 1 - from));  // up to and with the quote
            from = i;                                   // the quote once more
        }
    }
    out.AddLatin1(s.mid(from));
    out.AddAscii('"');
}

void AddCommaField(TLineEncoder &out, QStringView field)
{
    if (field.isEmpty())
        return;
    if (!NeedsQuotes(field)) {
        out.AddText(field);
        return;
    }
    out.AddAscii('"');
    qsizetype from = 0;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == u'"') {
            out.AddText(field.mid(from, i + 1 - from));  // up to and with the quote
            from = i;                                    // the quote once more
        }
    }
    out.AddText(field.mid(from));
    out.AddAscii('"');
}

QString CommaText(const QStringList &fields)
{
    // Without this the list would give empty text, which reads back as no fields at all.
    if (fields.size() == 1 && fields.first().isEmpty())
        return QStringLiteral("\"\"");
    // A comma and two quotes are allowed for each field; doubled inner quotes may exceed this, and
    // the string then grows.
    qsizetype size = fields.size();
    for (const QString &f : fields)
        size += f.size() + 2;
    QString out;
    out.reserve(size);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.append(u',');
        AppendCommaField(out, fields.at(i));
    }
    return out;
}

QStringList ReadDelimited(QStringView text, QChar delimiter)
{
    QStringList out;
    ForEachDelimitedField(text, delimiter, [&](QStringView f) { out.append(f.toString()); });
    return out;
}
