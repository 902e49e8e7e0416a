// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Strings.h"

#include <QtGlobal>

#include <algorithm>

namespace {

// Tabs, line breaks and other control characters count as blank; a no-break space, U+00A0, does
// not.
inline bool IsBlankChar(QChar c) { return c.unicode() <= 0x20; }

// Widths arrive as int; their absolute value and differences are worked out
// in 64 bits so that extreme widths cannot overflow.
inline qint64 Abs64(int n) { return n < 0 ? -qint64(n) : qint64(n); }

} // namespace

QString StripNonDigits(const QString &s)
{
    QString result;
    result.reserve(s.size());
    for (const QChar c : s) {
        // Only ASCII digits pass; QChar::isDigit would also keep the decimal digits of other
        // scripts.
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            result.append(c);
    }
    return result;
}

// The match is returned untrimmed; a null string means the list is empty or wholly blank.
QString FirstNonBlank(const QStringList &list)
{
    for (const QString &s : list) {
        if (!IsBlank(s))
            return s;
    }
    return QString();
}

bool IsBlank(QStringView s)
{
    for (const QChar c : s) {
        if (!IsBlankChar(c))
            return false;
    }
    return true;
}

bool IsBlank(TCellText s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (!IsBlankChar(QChar(s.at(i))))
            return false;
    }
    return true;
}

// A non-negative n keeps the last n characters, a negative one drops that many from the front:
// "abcdef" gives "ef" for 2 and "cdef" for -2.
QString TailText(const QString &s, int n)
{
    const qsizetype len = s.size();
    if (n >= len)
        return s;
    if (n >= 0)
        return s.right(n);
    const qint64 drop = Abs64(n);
    if (drop >= len)
        return QString();
    return s.mid(qsizetype(drop));
}

// The dots count towards w: "abcdefgh" at 5 becomes "ab..." when cut at the end and "...gh"
// otherwise.
QString Abbreviate(const QString &s, int w, bool cutAtEnd)
{
    if (s.size() <= w)
        return s;
    static const QString dots = QStringLiteral("...");
    const qint64 keep = qint64(w) - 3;
    if (cutAtEnd)
        return s.left(qsizetype(qMax<qint64>(keep, 0))) + dots;
    // keep < 0 drops characters from the front; anything beyond the whole
    // text leaves nothing.
    const qint64 clamped = qMax<qint64>(keep, -qint64(s.size()));
    // For a w near the lowest int, w - 3 lies outside int; the clamp to the text's length comes
    // before the narrowing for that reason.
    return dots + TailText(s, int(clamped));
}

// A non-negative w is an exact width, a negative one only a minimum: "abc" gives "bc" for 2 but
// stays whole for -2. s must not view out, whose buffer the resize may move.
void AppendPadLeft(QString &out, QStringView s, int w, QChar fill)
{
    const qint64 d = Abs64(w) - s.size();
    if (d > 0) {
        out.resize(out.size() + qsizetype(d), fill);
        out.append(s);
    } else {
        out.append(w >= 0 ? s.right(w) : s);
    }
}

void AppendPadRight(QString &out, QStringView s, int w, QChar fill)
{
    const qint64 d = Abs64(w) - s.size();
    // Text that is too long loses its end here, where AppendPadLeft cuts the front.
    out.append(d <= 0 && w >= 0 ? s.left(w) : s);
    if (d > 0)
        out.resize(out.size() + qsizetype(d), fill);
}

QString PadLeft(const QString &s, int w, QChar fill)
{
    QString out;
    AppendPadLeft(out, s, w, fill);
    return out;
}

QString PadRight(const QString &s, int w, QChar fill)
{
    QString out;
    AppendPadRight(out, s, w, fill);
    return out;
}

QString Spaces(int n)
{
    if (n <= 0)
        return QString();
    return QString(n, QLatin1Char(' '));
}

// The result points into the characters of s and must not outlive them.
QStringView TrimBlanks(QStringView s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && IsBlankChar(s[first]))
        ++first;
    while (last > first && IsBlankChar(s[last - 1]))
        --last;
    return s.sliced(first, last - first);
}

TCellText TrimBlanks(TCellText s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && IsBlankChar(QChar(s.at(first))))
        ++first;
    while (last > first && IsBlankChar(QChar(s.at(last - 1))))
        --last;
    return s.mid(first, last - first);
}

QString TrimBlanks(const QString &s)
{
    const QStringView trimmed = TrimBlanks(QStringView(s));
    if (trimmed.size() == s.size())
        return s;   // shares the data, no copy
    return trimmed.toString();
}

QString OneLineText(const QString &s)
{
    if (!s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n')))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out += QLatin1Char(' ');
            // CR LF is consumed as a pair, so "a\r\n\r\nb" yields two spaces, not four.
            if (c == QLatin1Char('\r') && i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {
// Where a text longer than max is cut: before a surrogate pair that max would split.
qsizetype VisibleCut(QStringView text, qsizetype max)
{
    return max > 0 && text[max - 1].isHighSurrogate() ? max - 1 : max;
}
} // namespace

QString VisibleText(QStringView text, qsizetype max)
{
    if (text.size() <= max)
        return text.toString();
    return text.left(VisibleCut(text, max)).toString() + QChar(0x2026);
}

QString VisibleText(TCellText text, qsizetype max)
{
    QString out;
    text.left(std::min(text.size(), max + 1)).appendTo(out);
    CutToVisible(out, max);
    return out;
}

void CutToVisible(QString &text, qsizetype max)
{
    if (text.size() <= max)
        return;
    text.truncate(VisibleCut(text, max));
    text += QChar(0x2026);
}
