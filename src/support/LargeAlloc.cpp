// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LargeAlloc.h"

#include <algorithm>
#include <cstdint>
#include <new>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr std::size_t kMapped = std::size_t(1) << 20;
constexpr std::size_t kLargePage = std::size_t(2) << 20;
}

void ReturnLargeFreesToSystem()
{
#ifdef __GLIBC__
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void *LargeAllocate(std::size_t bytes, TLargePages large)
{
    if (bytes >= kMapped) {
        void *p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        if (large == TLargePages::Yes || (large == TLargePages::WhenWhole && bytes >= kLargePage))
            ::madvise(p, bytes, MADV_HUGEPAGE);
#else
        (void)large;
#endif
        return p;
    }
    return ::operator new(bytes);
}

void LargeRelease(void *p, std::size_t bytes)
{
    if (!p)
        return;
    if (bytes >= kMapped)
        ::munmap(p, bytes);
    else
        ::operator delete(p);
}

std::shared_ptr<char[]> LargeBlock(std::size_t bytes, TLargePages large)
{
    return std::shared_ptr<char[]>(static_cast<char *>(LargeAllocate(bytes, large)),
                                   [bytes](char *p) { LargeRelease(p, bytes); });
}

std::size_t GiveBackPages(char *p, std::size_t bytes)
{
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t from = (uintptr_t(p) + page - 1) & ~(page - 1);
    const uintptr_t to = (uintptr_t(p) + bytes) & ~(page - 1);
    if (to <= from)
        return bytes;
    bool written = false;
    unsigned char there[1024];
    for (uintptr_t at = from; at < to && !written; at += sizeof there * page) {
        const uintptr_t len = std::min<uintptr_t>(to - at, sizeof there * page);
        if (::mincore(reinterpret_cast<void *>(at), len, there) != 0) {
            written = true;   // not known: given back all the same
            break;
        }
        written = std::any_of(there, there + len / page, [](unsigned char c) { return c & 1; });
    }
    if (written)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
    return std::size_t(from - uintptr_t(p));
}
