#include "register/CommaText.h"

namespace {
inline bool IsBlankChar(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }
} // namespace

bool NeedsQuotes(QStringView field)
{
    for (QChar c : field) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u',' || (u >= 1 && u <= 32))
            return true;
    }
    return false;
}

void AppendCommaField(QString &out, QStringView field)
{
    if (!NeedsQuotes(field)) {
        out.append(field);
        return;
    }
    out.append(u'"');
    for (QChar c : field) {
        if (c == u'"')
            out.append(u'"');
        out.append(c);
    }
    out.append(u'"');
}

QString CommaText(const QStringList &fields)
{
    if (fields.size() == 1 && fields.first().isEmpty())
        return QStringLiteral("\"\"");
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.append(u',');
        AppendCommaField(out, fields.at(i));
    }
    return out;
}

void ForEachDelimitedField(QStringView text, QChar delimiter,
                           const std::function<void(QStringView)> &fn)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    QString quoted;
    auto skipBlanks = [&] {
        while (i < n && IsBlankChar(text[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        if (text[i] == u'"') {
            ++i;
            quoted.clear();
            qsizetype segStart = i;
            bool simple = true;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        quoted.append(text.mid(segStart, i + 1 - segStart));
                        simple = false;
                        i += 2;
                        segStart = i;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            if (simple) {
                fn(text.mid(segStart, i - segStart));
            } else {
                quoted.append(text.mid(segStart, i - segStart));
                fn(quoted);
            }
            if (i < n)
                ++i;  // the closing quote
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != delimiter && !IsBlankChar(text[i]))
                ++i;
            fn(text.mid(start, i - start));
        }
        skipBlanks();
        if (i < n && text[i] == delimiter) {
            ++i;
            if (i == n)
                fn(QStringView());
            skipBlanks();
        }
    }
}

QStringList ReadDelimited(QStringView text, QChar delimiter)
{
    QStringList out;
    ForEachDelimitedField(text, delimiter, [&](QStringView f) { out.append(f.toString()); });
    return out;
}
