// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work over a range of rows shared out to a few threads. When no thread can
// be had, the work runs in turn on the calling thread.
#include <algorithm>
#include <exception>
#include <future>
#include <thread>
#include <vector>

// On a thread of its own, or (when no thread can be had) when its result
// is asked for.
constexpr std::launch kRunSoon = std::launch::async | std::launch::deferred;

// How many parts of at least minCount items count items are cut into, for
// at most maxThreads threads (and one on a machine with one core).
inline int RangeParts(int count, int maxThreads, int minCount)
{
    const int threads = int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1u, unsigned(std::max(1, maxThreads))));
    if (count <= 0)
        return 1;
    return std::clamp(count / std::max(1, minCount), 1, threads);
}

// Calls fn(part, from, to) for each of parts consecutive ranges that cover
// [first, last), the first on the calling thread and the others on threads
// of their own. Returns when every part is done; an exception of any part
// is thrown again then (the first part's first).
template <typename Fn>
void RunParts(int first, int last, int parts, Fn &&fn)
{
    parts = std::max(1, parts);
    const int count = std::max(0, last - first);
    auto bound = [&](int part) { return first + int((long long)count * part / parts); };
    std::vector<std::future<void>> done;
    done.reserve(size_t(parts - 1));
    std::exception_ptr failure;
    try {
        for (int p = 1; p < parts; ++p)
            done.push_back(std::async(kRunSoon, [&fn, p, from = bound(p), to = bound(p + 1)] { fn(p, from, to); }));
        fn(0, first, bound(1));
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::future<void> &d : done) {
        try {
            d.get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}
