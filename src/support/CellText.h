// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of a register cell as the table keeps it: one byte a character
// (Latin-1, for text whose characters are all U+0000 to U+00FF outside
// U+0080 to U+009F, so that the bytes are also its Windows-1252 bytes) or
// UTF-16. A view, valid while the table holds the cell unchanged.
//
// It has no conversion to QStringView of its own: a function that needs one
// is given TWideText(cell), which widens one-byte text into a buffer of its
// own, and so a view never outlives the characters it shows.
#include "support/Simd.h"
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
class TCellText {
public:
    constexpr TCellText() noexcept = default;
    TCellText(QStringView s) noexcept : FData(s.utf16()), FSize(s.size()), FWide(true) {}
    TCellText(QLatin1StringView s) noexcept : FData(s.data()), FSize(s.size()), FWide(false) {}

    qsizetype size() const { return FSize; }
    bool isEmpty() const { return FSize == 0; }
    // One byte a character (latin1()), or UTF-16 (utf16()).
    bool isLatin1() const { return !FWide; }
    QLatin1StringView latin1() const
    {
        return FWide ? QLatin1StringView() : QLatin1StringView(static_cast<const char *>(FData), FSize);
    }
    QStringView utf16() const
    {
        return FWide ? QStringView(static_cast<const char16_t *>(FData), FSize) : QStringView();
    }
    char16_t at(qsizetype i) const
    {
        return FWide ? static_cast<const char16_t *>(FData)[i]
                     : char16_t(static_cast<const unsigned char *>(FData)[i]);
    }

    qsizetype indexOf(char16_t c, qsizetype from = 0) const
    {
        from = std::max<qsizetype>(from, 0);
        if (FWide)
            return utf16().indexOf(QChar(c), from);
        if (c > 0xFF || from >= FSize)
            return -1;
        const char *s = static_cast<const char *>(FData);
        const void *p = std::memchr(s + from, int(c), size_t(FSize - from));
        return p ? static_cast<const char *>(p) - s : -1;
    }
    bool contains(char16_t c) const { return indexOf(c) >= 0; }
    // Every character below 128.
    bool isAscii() const
    {
        if (FWide) {
            for (const QChar c : utf16())
                if (c.unicode() >= 0x80)
                    return false;
            return true;
        }
        const auto *s = static_cast<const unsigned char *>(FData);
        for (qsizetype i = 0; i < FSize; ++i)
            if (s[i] >= 0x80)
                return false;
        return true;
    }

    // fn(QLatin1StringView) or fn(QStringView), as the text is kept.
    template <typename Fn>
    decltype(auto) visit(Fn &&fn) const
    {
        return FWide ? fn(utf16()) : fn(latin1());
    }

    TCellText mid(qsizetype pos, qsizetype n = -1) const
    {
        pos = qBound(qsizetype(0), pos, FSize);
        n = (n < 0 || n > FSize - pos) ? FSize - pos : n;
        TCellText t = *this;
        t.FData = FWide ? static_cast<const void *>(static_cast<const char16_t *>(FData) + pos)
                        : static_cast<const void *>(static_cast<const char *>(FData) + pos);
        t.FSize = n;
        return t;
    }
    TCellText left(qsizetype n) const { return mid(0, n); }
    // Without leading and trailing white space (QChar::isSpace), as
    // QStringView::trimmed.
    TCellText trimmed() const
    {
        if (FWide)
            return TCellText(utf16().trimmed());
        // QLatin1StringView::trimmed takes only ASCII white space; U+00A0
        // (and U+0085) are white space too.
        const auto *s = static_cast<const unsigned char *>(FData);
        qsizetype b = 0, e = FSize;
        while (b < e && QChar::isSpace(char32_t(s[b])))
            ++b;
        while (e > b && QChar::isSpace(char32_t(s[e - 1])))
            --e;
        return mid(b, e - b);
    }

    QString toString() const { return FWide ? utf16().toString() : QString(latin1()); }
    void appendTo(QString &out) const
    {
        if (FWide)
            out.append(utf16());
        else
            out.append(latin1());
    }

    // Compares the characters one by one, as QStringView::compare does.
    int compare(TCellText other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        if (cs == Qt::CaseInsensitive && !FWide && !other.FWide) {
            // Latin-1 against Latin-1 folds case within Latin-1 only (U+00B5
            // stays, where QChar folds it to U+03BC): one side as UTF-16.
            QVarLengthArray<char16_t, 64> buf(other.FSize);
            for (qsizetype i = 0; i < other.FSize; ++i)
                buf[i] = other.at(i);
            return latin1().compare(QStringView(buf.constData(), buf.size()), cs);
        }
        return visit([&](auto a) { return other.visit([&](auto b) { return a.compare(b, cs); }); });
    }
    int compare(QStringView other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return compare(TCellText(other), cs);
    }
    int compare(const QString &other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return compare(TCellText(QStringView(other)), cs);
    }
    int compare(QLatin1StringView other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return compare(TCellText(other), cs);
    }
    friend bool operator==(TCellText a, TCellText b)
    {
        if (a.FSize != b.FSize)
            return false;
        if (a.FWide == b.FWide)
            return a.FSize == 0
                   || std::memcmp(a.FData, b.FData, size_t(a.FSize) * (a.FWide ? 2 : 1)) == 0;
        // One side in bytes, the other in UTF-16: character by character.
        const TCellText &bytes = a.FWide ? b : a, &wide = a.FWide ? a : b;
        const auto *s = static_cast<const unsigned char *>(bytes.FData);
        const auto *w = static_cast<const char16_t *>(wide.FData);
        for (qsizetype i = 0; i < a.FSize; ++i)
            if (char16_t(s[i]) != w[i])
                return false;
        return true;
    }
    friend bool operator!=(TCellText a, TCellText b) { return !(a == b); }
    friend bool operator==(TCellText a, QStringView b) { return a == TCellText(b); }
    friend bool operator!=(TCellText a, QStringView b) { return !(a == TCellText(b)); }
    friend bool operator==(TCellText a, QLatin1StringView b) { return a == TCellText(b); }
    friend bool operator!=(TCellText a, QLatin1StringView b) { return !(a == TCellText(b)); }
    friend bool operator==(TCellText a, const QString &b) { return a == TCellText(QStringView(b)); }
    friend bool operator!=(TCellText a, const QString &b) { return !(a == b); }
    friend bool operator<(TCellText a, TCellText b) { return a.compare(b) < 0; }
    friend bool operator>(TCellText a, TCellText b) { return a.compare(b) > 0; }

private:
    const void *FData = nullptr;
    qsizetype FSize = 0;
    bool FWide = true;
};

// The text as UTF-16: where it lies, or widened into buf, which must outlive
// the view (a buffer kept for the purpose, such as a vector of char16_t).
template <typename Buffer>
QStringView WideView(TCellText text, Buffer &buf)
{
    if (!text.isLatin1())
        return text.utf16();
    const QLatin1StringView s = text.latin1();
    if (qsizetype(buf.size()) < s.size())
        buf.resize(decltype(buf.size())(std::max<qsizetype>(s.size(), 64)));   // grows only
    Simd::WidenLatin1(s.data(), s.size(), buf.data());
    return QStringView(buf.data(), s.size());
}

// A cell's text as UTF-16, for a function that takes a QStringView: UTF-16
// text is shown where it lies, one-byte text is widened into the object's
// own buffer. The view is only to be had from a named object, so that it
// cannot outlive the buffer.
class TWideText {
public:
    explicit TWideText(TCellText text)
    {
        if (!text.isLatin1()) {
            FView = text.utf16();
            return;
        }
        const QLatin1StringView s = text.latin1();
        FBuf.resize(s.size());
        Simd::WidenLatin1(s.data(), s.size(), FBuf.data());
        FView = QStringView(FBuf.constData(), FBuf.size());
    }
    TWideText(const TWideText &) = delete;
    TWideText &operator=(const TWideText &) = delete;

    QStringView view() const & { return FView; }
    QStringView view() const && = delete;
    operator QStringView() const & { return FView; }
    operator QStringView() const && = delete;

private:
    QVarLengthArray<char16_t, 64> FBuf;
    QStringView FView;
};
