// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LargeAlloc.h"

#include <new>

#include <sys/mman.h>

namespace {
// Serves requests of 1048576 bytes or more by mmap and smaller ones by operator new. LargeRelease
// picks the matching call from the size alone, so it must be given the same size as LargeAllocate.
constexpr std::size_t kMapped = std::size_t(1) << 20;
}

void *LargeAllocate(std::size_t bytes)
{
    if (bytes >= kMapped) {
        void *p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        ::madvise(p, bytes, MADV_HUGEPAGE);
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
