// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Storage for large tables and text: from 1 MiB on mapped directly, so that
// it goes back to the system as soon as it is freed and pages never written
// take no memory; smaller amounts come from the heap.
#include <cstddef>
#include <memory>

// Whether a mapping asks for large pages, so that filling it takes few page
// faults.
enum class TLargePages {
    No,
    // Only when it can hold one (2 MiB): for room that may stay partly
    // unused, since a smaller mapping would take a large page only together
    // with the mappings next to it, and fill pages nothing uses.
    WhenWhole,
    // For storage that is filled as soon as it is had (a table's lists),
    // which gains from sharing large pages with its neighbours too.
    Yes,
};

// Large buffers of the heap (a save's encoded text, a report's bytes, a
// plan of a million balances) are mapped and go back to the system when
// freed. Without it the C library raises its own mapping threshold after
// each large free, and later buffers of that size stay in its arenas (one
// per worker thread) long after they are freed. Called once at the start,
// before any thread.
void ReturnLargeFreesToSystem();

void *LargeAllocate(std::size_t bytes, TLargePages large = TLargePages::Yes);
void LargeRelease(void *p, std::size_t bytes);

// A block of bytes from LargeAllocate, released when its last owner goes.
std::shared_ptr<char[]> LargeBlock(std::size_t bytes, TLargePages large);

// Gives the whole pages in [p, p + bytes) of a block back to the system, for
// room that is never written again, and returns how many bytes from p stay
// (up to the first page given back, or all of them). Pages never written
// take no memory, and giving them back would still cost every processor a
// flush: so they go back only when one of them was written.
std::size_t GiveBackPages(char *p, std::size_t bytes);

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
