// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fast kernels, sixteen bytes (or eight UTF-16 characters) at a time, each
// beside its plain twin of the same name that gives the same result lane by
// lane. This is the one place that asks for the vector instructions: with
// LEDGERBOX_NO_SIMD defined (the build option LEDGERBOX_SIMD=OFF), or where
// SSE2 is missing, Simd:: names the plain twins and no vector instruction is
// compiled. The plain twins are compiled in every build as Simd::Plain, so
// that a test can hold each kernel against its twin.
//
// The blocks: TBytes16 holds sixteen bytes, TChars8 eight 16-bit lanes (UTF-16
// characters, or any quint16). A comparison gives TLanes, each lane set or
// clear, combined with |, & and ~; Bits() turns it into a mask with bit k
// for byte k, or bits 2k and 2k+1 both for character k (as the vector
// instruction gives it: a caller halves the count of trailing zeros).
//
// Reads and writes past the end: every Load reads exactly 16 bytes from
// where it points, StoreBytes16 and StoreWidened16 write exactly 16 bytes and
// 16 characters, StoreNarrowed8 exactly 8 bytes; the caller sees to it that
// they are there. A kernel given a length stays within it, unless its
// comment says otherwise.
#include <QtGlobal>
#include <cstring>

#if defined(__SSE2__) && !defined(LEDGERBOX_NO_SIMD)
#define LB_SIMD 1
#include <emmintrin.h>
#else
#define LB_SIMD 0
#endif

// Every kernel is inlined where it is used, as the vector code it replaces.
#if defined(__GNUC__)
#define LB_KERNEL inline __attribute__((always_inline))
#else
#define LB_KERNEL inline
#endif

namespace Simd {

// Whether Simd:: names the vector kernels (false: the plain twins).
inline constexpr bool kVector = LB_SIMD;

// --- The plain twins ----------------------------------------------------------

namespace Plain {

struct TLanes {
    unsigned bits;  // the mask Bits() gives
};
struct TBytes16 {
    unsigned char b[16];
};
struct TChars8 {
    quint16 c[8];
};

LB_KERNEL TLanes operator|(TLanes a, TLanes b) { return {a.bits | b.bits}; }
LB_KERNEL TLanes operator&(TLanes a, TLanes b) { return {a.bits & b.bits}; }
LB_KERNEL TLanes operator~(TLanes a) { return {~a.bits & 0xFFFFu}; }
LB_KERNEL unsigned Bits(TLanes l) { return l.bits; }

template <typename Test>
LB_KERNEL TLanes ByteLanes(const TBytes16 &v, Test test)
{
    unsigned m = 0;
    for (int k = 0; k < 16; ++k)
        m |= test(v.b[k]) ? 1u << k : 0u;
    return {m};
}
template <typename Test>
LB_KERNEL TLanes CharLanes(const TChars8 &v, Test test)
{
    unsigned m = 0;
    for (int k = 0; k < 8; ++k)
        m |= test(v.c[k]) ? 3u << (2 * k) : 0u;
    return {m};
}

// Sixteen bytes: reads 16 bytes at p.
LB_KERNEL TBytes16 LoadBytes16(const void *p)
{
    TBytes16 v;
    std::memcpy(v.b, p, 16);
    return v;
}
// Writes 16 bytes at p.
LB_KERNEL void StoreBytes16(void *p, TBytes16 v) { std::memcpy(p, v.b, 16); }
LB_KERNEL TBytes16 ZeroBytes16() { return TBytes16{}; }
LB_KERNEL TBytes16 operator|(TBytes16 a, TBytes16 b)
{
    for (int k = 0; k < 16; ++k)
        a.b[k] |= b.b[k];
    return a;
}
// Bytes equal to c.
LB_KERNEL TLanes Equal(TBytes16 v, unsigned char c)
{
    return ByteLanes(v, [c](unsigned char x) { return x == c; });
}
// Bytes from 0 to c.
LB_KERNEL TLanes AtMost(TBytes16 v, unsigned char c)
{
    return ByteLanes(v, [c](unsigned char x) { return x <= c; });
}
// Bytes x with (x & m) == c.
LB_KERNEL TLanes MaskedEqual(TBytes16 v, unsigned char m, unsigned char c)
{
    return ByteLanes(v, [m, c](unsigned char x) { return (x & m) == c; });
}
// Bytes x with (x | set) == c: with set 0x20 and c a small letter, the
// letter in either case.
LB_KERNEL TLanes EqualOr(TBytes16 v, unsigned char set, unsigned char c)
{
    return ByteLanes(v, [set, c](unsigned char x) { return (x | set) == c; });
}
// The mask of the bytes above 127 (their top bits).
LB_KERNEL unsigned HighBits(TBytes16 v) { return Bits(ByteLanes(v, [](unsigned char x) { return x >= 0x80; })); }
// The sixteen bytes as sixteen characters U+0000 to U+00FF at d.
LB_KERNEL void StoreWidened16(char16_t *d, TBytes16 v)
{
    for (int k = 0; k < 16; ++k)
        d[k] = char16_t(v.b[k]);
}

// Eight 16-bit lanes: reads 16 bytes at p.
LB_KERNEL TChars8 LoadChars8(const void *p)
{
    TChars8 v;
    std::memcpy(v.c, p, 16);
    return v;
}
LB_KERNEL TLanes Equal(TChars8 v, char16_t c)
{
    return CharLanes(v, [c](quint16 x) { return x == c; });
}
LB_KERNEL TLanes AtMost(TChars8 v, char16_t c)
{
    return CharLanes(v, [c](quint16 x) { return x <= c; });
}
LB_KERNEL TLanes MaskedEqual(TChars8 v, quint16 m, quint16 c)
{
    return CharLanes(v, [m, c](quint16 x) { return (x & m) == c; });
}
LB_KERNEL TLanes EqualOr(TChars8 v, quint16 set, char16_t c)
{
    return CharLanes(v, [set, c](quint16 x) { return quint16(x | set) == c; });
}
// Lanes below x, both taken as signed 16-bit numbers.
LB_KERNEL TLanes Below(TChars8 v, qint16 x)
{
    return CharLanes(v, [x](quint16 l) { return qint16(l) < x; });
}
// The eight lanes as eight bytes at d, each saturated to 0..255 as a signed
// 16-bit number (so that a character below 256 is its byte).
LB_KERNEL void StoreNarrowed8(char *d, TChars8 v)
{
    for (int k = 0; k < 8; ++k) {
        const qint16 x = qint16(v.c[k]);
        d[k] = char(x < 0 ? 0 : x > 255 ? 255 : x);
    }
}

// Widens n one-byte characters at s into d (U+0000 to U+00FF).
LB_KERNEL void WidenLatin1(const char *s, qsizetype n, char16_t *d)
{
    for (qsizetype i = 0; i < n; ++i)
        d[i] = char16_t(static_cast<unsigned char>(s[i]));
}

// How many of the bytes p[0, n) equal c.
inline qsizetype CountByte(const unsigned char *p, qsizetype n, unsigned char c)
{
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i)
        k += p[i] == c;
    return k;
}

} // namespace Plain

// --- The vector kernels -------------------------------------------------------

#if LB_SIMD
namespace Vector {

struct TLanes {
    __m128i v;  // each byte all ones or zero
};
struct TBytes16 {
    __m128i v;
};
struct TChars8 {
    __m128i v;
};

LB_KERNEL TLanes operator|(TLanes a, TLanes b) { return {_mm_or_si128(a.v, b.v)}; }
LB_KERNEL TLanes operator&(TLanes a, TLanes b) { return {_mm_and_si128(a.v, b.v)}; }
LB_KERNEL TLanes operator~(TLanes a) { return {_mm_xor_si128(a.v, _mm_set1_epi16(-1))}; }
LB_KERNEL unsigned Bits(TLanes l) { return unsigned(_mm_movemask_epi8(l.v)); }

LB_KERNEL TBytes16 LoadBytes16(const void *p) { return {_mm_loadu_si128(static_cast<const __m128i *>(p))}; }
LB_KERNEL void StoreBytes16(void *p, TBytes16 v) { _mm_storeu_si128(static_cast<__m128i *>(p), v.v); }
LB_KERNEL TBytes16 ZeroBytes16() { return {_mm_setzero_si128()}; }
LB_KERNEL TBytes16 operator|(TBytes16 a, TBytes16 b) { return {_mm_or_si128(a.v, b.v)}; }
LB_KERNEL TLanes Equal(TBytes16 v, unsigned char c) { return {_mm_cmpeq_epi8(v.v, _mm_set1_epi8(char(c)))}; }
// min(x, c) == x.
LB_KERNEL TLanes AtMost(TBytes16 v, unsigned char c)
{
    return {_mm_cmpeq_epi8(_mm_min_epu8(v.v, _mm_set1_epi8(char(c))), v.v)};
}
LB_KERNEL TLanes MaskedEqual(TBytes16 v, unsigned char m, unsigned char c)
{
    return {_mm_cmpeq_epi8(_mm_and_si128(v.v, _mm_set1_epi8(char(m))), _mm_set1_epi8(char(c)))};
}
LB_KERNEL TLanes EqualOr(TBytes16 v, unsigned char set, unsigned char c)
{
    return {_mm_cmpeq_epi8(_mm_or_si128(v.v, _mm_set1_epi8(char(set))), _mm_set1_epi8(char(c)))};
}
LB_KERNEL unsigned HighBits(TBytes16 v) { return unsigned(_mm_movemask_epi8(v.v)); }
// Writes 16 characters (32 bytes) at d.
LB_KERNEL void StoreWidened16(char16_t *d, TBytes16 v)
{
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_unpacklo_epi8(v.v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 8), _mm_unpackhi_epi8(v.v, zero));
}

LB_KERNEL TChars8 LoadChars8(const void *p) { return {_mm_loadu_si128(static_cast<const __m128i *>(p))}; }
LB_KERNEL TLanes Equal(TChars8 v, char16_t c) { return {_mm_cmpeq_epi16(v.v, _mm_set1_epi16(short(c)))}; }
// x - c, saturated at 0, is 0.
LB_KERNEL TLanes AtMost(TChars8 v, char16_t c)
{
    return {_mm_cmpeq_epi16(_mm_subs_epu16(v.v, _mm_set1_epi16(short(c))), _mm_setzero_si128())};
}
LB_KERNEL TLanes MaskedEqual(TChars8 v, quint16 m, quint16 c)
{
    return {_mm_cmpeq_epi16(_mm_and_si128(v.v, _mm_set1_epi16(short(m))), _mm_set1_epi16(short(c)))};
}
LB_KERNEL TLanes EqualOr(TChars8 v, quint16 set, char16_t c)
{
    return {_mm_cmpeq_epi16(_mm_or_si128(v.v, _mm_set1_epi16(short(set))), _mm_set1_epi16(short(c)))};
}
LB_KERNEL TLanes Below(TChars8 v, qint16 x) { return {_mm_cmpgt_epi16(_mm_set1_epi16(x), v.v)}; }
// Writes 8 bytes at d.
LB_KERNEL void StoreNarrowed8(char *d, TChars8 v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i *>(d), _mm_packus_epi16(v.v, v.v));
}

// Sixteen at a time, then one by one: reads and writes no further than n.
LB_KERNEL void WidenLatin1(const char *s, qsizetype n, char16_t *d)
{
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16)
        StoreWidened16(d + i, LoadBytes16(s + i));
    for (; i < n; ++i)
        d[i] = char16_t(static_cast<unsigned char>(s[i]));
}

// Each match subtracts one from its byte lane; the lanes are added up
// before any of them can overflow. Reads no further than n.
inline qsizetype CountByte(const unsigned char *p, qsizetype n, unsigned char c)
{
    qsizetype k = 0, i = 0;
    const __m128i v = _mm_set1_epi8(char(c));
    while (i + 16 <= n) {
        __m128i acc = _mm_setzero_si128();
        for (int r = 0; r < 255 && i + 16 <= n; ++r, i += 16)
            acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)), v));
        const __m128i sums = _mm_sad_epu8(acc, _mm_setzero_si128());
        k += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
    for (; i < n; ++i)
        k += p[i] == c;
    return k;
}

} // namespace Vector
using namespace Vector;
#else
using namespace Plain;
#endif

} // namespace Simd
