// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Bool.h"

namespace {

inline bool IsDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// Reads text as a floating-point number with "." as the decimal separator,
// whatever the machine's locale: blanks (characters at or below U+0020)
// around it, an optional sign, digits with an optional fraction, an optional
// exponent. Returns false when the text is not such a number; otherwise
// nonZero tells whether its value differs from zero (decided from the digits,
// so no range or rounding question arises).
bool ParseNumber(QStringView s, bool &nonZero)
{
    qsizetype i = 0;
    qsizetype n = s.size();
    while (i < n && s[i].unicode() <= 0x20)
        ++i;
    while (n > i && s[n - 1].unicode() <= 0x20)
        --n;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    int digits = 0;
    nonZero = false;
    while (i < n && IsDigit(s[i])) {
        nonZero = nonZero || s[i] != u'0';
        ++digits;
        ++i;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && IsDigit(s[i])) {
            nonZero = nonZero || s[i] != u'0';
            ++digits;
            ++i;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        int expDigits = 0;
        while (i < n && IsDigit(s[i])) {
            ++expDigits;
            ++i;
        }
        if (expDigits == 0)
            return false;
    }
    return i == n;
}

} // namespace

QString BoolToSetting(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

bool SettingToBool(const QString &text, bool def)
{
    if (text.isEmpty())
        return def;
    if (text == u"0")
        return false;
    const QChar first = text.front();
    if (QStringView(u"FfNn").contains(first))
        return false;
    if (QStringView(u"123456789TtYy+*").contains(first))
        return true;
    bool nonZero = false;
    return ParseNumber(text, nonZero) && nonZero;
}

int IfThenInt(bool cond, int a, int b) { return cond ? a : b; }
