// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The comma text of a list of fields, and the reading of delimited text.
//
// Writing: a field holding a double quote, a comma or any character from 1
// to 32 is quoted (inner quotes doubled); any other field is written as it
// is (characters above 255 never cause quoting); fields are joined by ",";
// a list of one empty field is written "".
//
// Reading: blanks (characters 1 to 32) before a field are skipped; a field
// that begins with a double quote runs to the next lone quote (a doubled
// quote stands for one; with no closing quote it runs to the end); any other
// field runs to the next delimiter or blank. After a field blanks are
// skipped; a delimiter is consumed, and when it was the last character an
// empty field is added. An empty or blank text gives no fields.
#include "support/LineEncoder.h"
#include "support/Simd.h"
#include <QString>
#include <QStringList>
#include <cstring>

// True when the field must be quoted in comma text.
bool NeedsQuotes(QStringView field);
bool NeedsQuotes(TCellText field);
// Writes one field in comma-text form at d, which must have room for
// 2 * field.size() + 2 characters; returns the end of what was written.
char16_t *WriteCommaField(char16_t *d, QStringView field);
char16_t *WriteCommaField(char16_t *d, TCellText field);
// Appends one field in comma-text form.
void AppendCommaField(QString &out, QStringView field);
// Adds one field in comma-text form to the line being encoded.
void AddCommaField(TLineEncoder &out, QStringView field);
void AddCommaField(TLineEncoder &out, TCellText field);
QString CommaText(const QStringList &fields);

namespace CommaTextDetail {
inline bool IsBlank(char16_t c) { return c >= 1 && c <= 32; }

// Bit 2k (and 2k + 1) set when character k of the eight at s is a blank (or
// NUL), or c1, or c2. Reads sixteen bytes at s.
inline unsigned StopMask8(const char16_t *s, char16_t c1, char16_t c2)
{
    const Simd::TChars8 v = Simd::LoadChars8(s);
    return Simd::Bits(Simd::AtMost(v, 32) | (Simd::Equal(v, c1) | Simd::Equal(v, c2)));
}

// The end of an unquoted field: the next delimiter or blank from i.
inline qsizetype ScanPlain(const char16_t *s, qsizetype i, qsizetype n, char16_t delim)
{
    for (; i + 8 <= n; i += 8)
        if (StopMask8(s + i, delim, delim))
            break;
    while (i < n && s[i] != delim && !IsBlank(s[i]))
        ++i;
    return i;
}

// The next double quote from i, or n.
inline qsizetype ScanQuote(const char16_t *s, qsizetype i, qsizetype n)
{
    for (; i + 8 <= n; i += 8)
        if (const unsigned m = Simd::Bits(Simd::Equal(Simd::LoadChars8(s + i), u'"')))
            return i + __builtin_ctz(m) / 2;
    while (i < n && s[i] != u'"')
        ++i;
    return i;
}
} // namespace CommaTextDetail

// Calls fn(QStringView field) for every field of a delimited line, in order.
// A field's view is valid only during its call.
template <typename Fn>
void ForEachDelimitedField(QStringView text, QChar delimiter, Fn &&fn)
{
    using CommaTextDetail::IsBlank;
    const char16_t *s = text.utf16();
    const char16_t delim = delimiter.unicode();
    const qsizetype n = text.size();
    qsizetype i = 0;
    QString quoted;  // a quoted field with doubled quotes inside
    while (i < n && IsBlank(s[i]))
        ++i;
    while (i < n) {
        if (s[i] == u'"') {
            ++i;
            qsizetype segStart = i;
            bool simple = true;
            for (;;) {
                i = CommaTextDetail::ScanQuote(s, i, n);
                if (i + 1 < n && s[i + 1] == u'"') {
                    if (simple)
                        quoted.truncate(0);
                    quoted.append(QStringView(s + segStart, i + 1 - segStart));
                    simple = false;
                    i += 2;
                    segStart = i;
                    continue;
                }
                break;
            }
            if (simple) {
                fn(QStringView(s + segStart, i - segStart));
            } else {
                quoted.append(QStringView(s + segStart, i - segStart));
                fn(QStringView(quoted));
            }
            if (i < n)
                ++i;  // the closing quote
        } else {
            const qsizetype start = i;
            i = CommaTextDetail::ScanPlain(s, i, n, delim);
            fn(QStringView(s + start, i - start));
        }
        while (i < n && IsBlank(s[i]))
            ++i;
        if (i < n && s[i] == delim) {
            ++i;
            if (i == n)
                fn(QStringView());
            while (i < n && IsBlank(s[i]))
                ++i;
        }
    }
}
QStringList ReadDelimited(QStringView text, QChar delimiter);
