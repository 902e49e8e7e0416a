// SPDX-License-Identifier: GPL-3.0-or-later
// The fast kernels against their plain twins: every comparison on blocks that
// put each value that matters at every lane among every other such value,
// the stores, and the kernels given a length at every length up to 40 with
// the text ending at the end of readable memory (a read past it would fault).
// In a build without the kernels both sides are the plain twins, and the
// checks against the expected results still hold them to account.
#include "support/Simd.h"

#include <QtTest>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace {

// The bytes and characters at which a comparison's answer changes.
const unsigned char kBytes[] = {0x00, 0x01, '\n', '\r', 13, 14, 31, 32, 33, '"', ',', 'A', 'Z',
                                'a', 'z', 0x7F, 0x80, 0x9F, 0xA0, 0xC0, 0xDF, 0xE0, 0xFF};
const char16_t kChars[] = {0x0000, 0x0001, u'\n', 13, 14, 32, 33, u'"', u',', u'A', u'a', 0x007F,
                           0x0080, 0x009F, 0x00A0, 0x00FF, 0x0100, 0x7FFF, 0x8000, 0xD7FF, 0xD800,
                           0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFF};

// Both masks a comparison gives, with the kernels and with their twins.
using TBytesCase = std::function<std::pair<unsigned, unsigned>(const unsigned char *block, unsigned char c)>;
using TCharsCase = std::function<std::pair<unsigned, unsigned>(const char16_t *block, char16_t c)>;

// expr over the block v and the value c, once in each namespace.
#define LB_BOTH(Load, expr)                                                      \
    [](const auto *p, [[maybe_unused]] auto c) {                                 \
        const unsigned vector = [&] {                                            \
            namespace K = Simd;                                                  \
            const auto v = K::Load(p);                                           \
            return expr;                                                         \
        }();                                                                     \
        const unsigned plain = [&] {                                             \
            namespace K = Simd::Plain;                                           \
            const auto v = K::Load(p);                                           \
            return expr;                                                         \
        }();                                                                     \
        return std::make_pair(vector, plain);                                    \
    }

// Memory that ends where an unreadable page begins.
class TGuardedEnd {
public:
    TGuardedEnd()
    {
        FPage = size_t(sysconf(_SC_PAGESIZE));
        FBase = static_cast<char *>(mmap(nullptr, 2 * FPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (FBase != MAP_FAILED)
            mprotect(FBase + FPage, FPage, PROT_NONE);
    }
    ~TGuardedEnd()
    {
        if (FBase != MAP_FAILED)
            munmap(FBase, 2 * FPage);
    }
    bool ok() const { return FBase != MAP_FAILED; }
    // n bytes ending at the unreadable page.
    char *last(size_t n) const { return FBase + FPage - n; }

private:
    size_t FPage = 0;
    char *FBase = nullptr;
};

} // namespace

Q_DECLARE_METATYPE(TBytesCase)
Q_DECLARE_METATYPE(TCharsCase)

class TestSimd : public QObject {
    Q_OBJECT

private slots:
    void byteLanes_data();
    void byteLanes();
    void charLanes_data();
    void charLanes();
    void stores();
    void lengths_data();
    void lengths();
    void countPastLaneRange();
};

void TestSimd::byteLanes_data()
{
    QTest::addColumn<TBytesCase>("compare");
    QTest::newRow("Equal") << TBytesCase(LB_BOTH(LoadBytes16, K::Bits(K::Equal(v, c))));
    QTest::newRow("AtMost") << TBytesCase(LB_BOTH(LoadBytes16, K::Bits(K::AtMost(v, c))));
    QTest::newRow("MaskedEqual") << TBytesCase(LB_BOTH(LoadBytes16, K::Bits(K::MaskedEqual(v, 0xE0, c))));
    QTest::newRow("EqualOr") << TBytesCase(LB_BOTH(LoadBytes16, K::Bits(K::EqualOr(v, 0x20, c))));
    QTest::newRow("HighBits") << TBytesCase(LB_BOTH(LoadBytes16, K::HighBits(v)));
    QTest::newRow("~ | &") << TBytesCase(
        LB_BOTH(LoadBytes16, K::Bits((~K::Equal(v, c) & K::AtMost(v, 32)) | K::Equal(v, ','))));
    QTest::newRow("bytes |") << TBytesCase(
        LB_BOTH(LoadBytes16, K::HighBits(v | K::LoadBytes16(p + 1)) | K::HighBits(K::ZeroBytes16())));
}

void TestSimd::byteLanes()
{
    QFETCH(TBytesCase, compare);
    unsigned char block[17];
    for (const unsigned char fill : kBytes) {
        for (int at = 0; at < 16; ++at) {
            for (const unsigned char x : kBytes) {
                std::fill(block, block + 17, fill);
                block[at] = x;
                for (const unsigned char c : kBytes) {
                    const auto [vector, plain] = compare(block, c);
                    if (vector != plain)
                        QFAIL(qPrintable(QStringLiteral("0x%1 at %2 among 0x%3, c 0x%4: %5 against %6")
                                             .arg(x, 0, 16).arg(at).arg(fill, 0, 16).arg(c, 0, 16)
                                             .arg(vector, 0, 2).arg(plain, 0, 2)));
                }
            }
        }
    }
}

void TestSimd::charLanes_data()
{
    QTest::addColumn<TCharsCase>("compare");
    QTest::newRow("Equal") << TCharsCase(LB_BOTH(LoadChars8, K::Bits(K::Equal(v, c))));
    QTest::newRow("AtMost") << TCharsCase(LB_BOTH(LoadChars8, K::Bits(K::AtMost(v, c))));
    QTest::newRow("MaskedEqual FF80") << TCharsCase(LB_BOTH(LoadChars8, K::Bits(K::MaskedEqual(v, 0xFF80, c))));
    QTest::newRow("MaskedEqual F800") << TCharsCase(LB_BOTH(LoadChars8, K::Bits(K::MaskedEqual(v, 0xF800, c))));
    QTest::newRow("EqualOr") << TCharsCase(LB_BOTH(LoadChars8, K::Bits(K::EqualOr(v, 0x20, c))));
    QTest::newRow("Below") << TCharsCase(LB_BOTH(LoadChars8, K::Bits(K::Below(v, qint16(c)))));
    QTest::newRow("~ | &") << TCharsCase(
        LB_BOTH(LoadChars8, K::Bits((~K::MaskedEqual(v, 0xFF00, 0) & ~K::Equal(v, c)) | K::AtMost(v, 13))));
}

void TestSimd::charLanes()
{
    QFETCH(TCharsCase, compare);
    char16_t block[8];
    for (const char16_t fill : kChars) {
        for (int at = 0; at < 8; ++at) {
            for (const char16_t x : kChars) {
                std::fill(block, block + 8, fill);
                block[at] = x;
                for (const char16_t c : kChars) {
                    const auto [vector, plain] = compare(block, c);
                    if (vector != plain)
                        QFAIL(qPrintable(QStringLiteral("U+%1 at %2 among U+%3, c U+%4: %5 against %6")
                                             .arg(quint16(x), 4, 16, QChar(u'0')).arg(at)
                                             .arg(quint16(fill), 4, 16, QChar(u'0'))
                                             .arg(quint16(c), 4, 16, QChar(u'0'))
                                             .arg(vector, 0, 2).arg(plain, 0, 2)));
                }
            }
        }
    }
}

// Each store writes what its twin writes and nothing beyond its width.
void TestSimd::stores()
{
    unsigned char bytes[16];
    for (int k = 0; k < 16; ++k)
        bytes[k] = kBytes[(k * 7) % std::size(kBytes)];
    char16_t chars[8];
    for (const char16_t x : kChars) {
        for (int k = 0; k < 8; ++k)
            chars[k] = k % 2 ? x : kChars[(k * 5) % std::size(kChars)];

        char narrow[2][10];
        std::fill(&narrow[0][0], &narrow[0][0] + 20, '#');
        Simd::StoreNarrowed8(narrow[0], Simd::LoadChars8(chars));
        Simd::Plain::StoreNarrowed8(narrow[1], Simd::Plain::LoadChars8(chars));
        QCOMPARE(QByteArray(narrow[0], 10), QByteArray(narrow[1], 10));
        QCOMPARE(narrow[0][8], '#');
        for (int k = 0; k < 8; ++k)   // a character below 256 is its byte
            if (chars[k] < 0x100)
                QCOMPARE(quint8(narrow[0][k]), quint8(chars[k]));
    }

    char16_t wide[2][18];
    std::fill(&wide[0][0], &wide[0][0] + 36, u'#');
    Simd::StoreWidened16(wide[0], Simd::LoadBytes16(bytes));
    Simd::Plain::StoreWidened16(wide[1], Simd::Plain::LoadBytes16(bytes));
    for (int k = 0; k < 16; ++k)
        QCOMPARE(quint16(wide[0][k]), quint16(bytes[k]));
    QCOMPARE(QStringView(wide[0], 18), QStringView(wide[1], 18));
    QCOMPARE(wide[0][16], u'#');

    unsigned char copy[2][18];
    std::fill(&copy[0][0], &copy[0][0] + 36, '#');
    Simd::StoreBytes16(copy[0], Simd::LoadBytes16(bytes));
    Simd::Plain::StoreBytes16(copy[1], Simd::Plain::LoadBytes16(bytes));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(copy[0]), 18), QByteArray(reinterpret_cast<char *>(copy[1]), 18));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(copy[0]), 16), QByteArray(reinterpret_cast<char *>(bytes), 16));
}

void TestSimd::lengths_data()
{
    QTest::addColumn<int>("n");
    for (int n = 0; n <= 40; ++n)
        QTest::addRow("%d", n) << n;
}

// WidenLatin1 and CountByte read no further than n: the text ends at an
// unreadable page.
void TestSimd::lengths()
{
    QFETCH(int, n);
    TGuardedEnd mem;
    QVERIFY(mem.ok());
    char *s = mem.last(size_t(n));
    for (int k = 0; k < n; ++k)
        s[k] = char(kBytes[(k * 3 + n) % std::size(kBytes)]);
    const auto *u = reinterpret_cast<const unsigned char *>(s);

    QVarLengthArray<char16_t, 48> wide(n + 1), plain(n + 1);
    wide[n] = plain[n] = u'#';
    Simd::WidenLatin1(s, n, wide.data());
    Simd::Plain::WidenLatin1(s, n, plain.data());
    QCOMPARE(QStringView(wide.data(), n + 1), QStringView(plain.data(), n + 1));
    QCOMPARE(QStringView(wide.data(), n), QString::fromLatin1(s, n));
    QCOMPARE(wide[n], u'#');

    for (const unsigned char c : {0x0A, 0x0D, 0x41, 0xFF, 0x00}) {
        const qsizetype expected = std::count(u, u + n, c);
        QCOMPARE(Simd::CountByte(u, n, c), expected);
        QCOMPARE(Simd::Plain::CountByte(u, n, c), expected);
    }
}

// Every byte a match, for longer than a byte lane can count.
void TestSimd::countPastLaneRange()
{
    const QByteArray lines(16 * 255 * 3 + 21, '\n');
    const auto *p = reinterpret_cast<const unsigned char *>(lines.constData());
    QCOMPARE(Simd::CountByte(p, lines.size(), '\n'), lines.size());
    QCOMPARE(Simd::CountByte(p + 3, lines.size() - 3, '\r'), qsizetype(0));
}

QTEST_GUILESS_MAIN(TestSimd)
#include "tst_simd.moc"
