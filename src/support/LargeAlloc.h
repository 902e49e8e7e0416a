// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Storage for large tables: from 1 MB on mapped directly (and asked for
// large pages), so that it goes back to the system as soon as it is freed
// and pages never written take no memory; smaller amounts come from the
// heap.
#include <cstddef>

void *LargeAllocate(std::size_t bytes);
void LargeRelease(void *p, std::size_t bytes);

template <class T>
struct TLargePageAlloc {
    using value_type = T;
    TLargePageAlloc() = default;
    template <class U>
    TLargePageAlloc(const TLargePageAlloc<U> &) {}
    T *allocate(std::size_t n) { return static_cast<T *>(LargeAllocate(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) { LargeRelease(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const TLargePageAlloc<U> &) const { return true; }
    template <class U>
    bool operator!=(const TLargePageAlloc<U> &) const { return false; }
};
