// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way work runs on threads: how many threads there are, work over a
// range cut into parts, a task that runs beside the calling thread, and an
// ordered pipeline whose items are made on threads and taken in order. When
// no thread can be had, the work runs in turn on the calling thread.
#include <algorithm>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <utility>
#include <vector>

// How many threads work at once: one for each core, at most a few. Work that
// is small asks for fewer (see RangeParts).
int WorkerThreads();

// Marks, for as long as it lives, work that reads the register on a thread
// beside the window's (a report worked out while the window keeps painting).
// Meanwhile the window's thread only reads the register as well: what would
// also work out the rows' cached quoting (an encoding of rows, such as the
// recovery file) waits until Any() is false again.
class TReadingBeside {
public:
    TReadingBeside();
    ~TReadingBeside();
    TReadingBeside(const TReadingBeside &) = delete;
    TReadingBeside &operator=(const TReadingBeside &) = delete;
    static bool Any();
};

// How many parts of at least minCount items count items are cut into, one
// for each of at most WorkerThreads() threads.
inline int RangeParts(int count, int minCount)
{
    if (count <= 0)
        return 1;
    return std::clamp(count / std::max(1, minCount), 1, WorkerThreads());
}

// Runs fn on a thread of its own, beside the calling thread, or (when no
// thread can be had) when its result is asked for. The future's get() gives
// fn's result, or throws what fn threw.
template <typename Fn>
auto RunBeside(Fn &&fn)
{
    return std::async(std::launch::async | std::launch::deferred, std::forward<Fn>(fn));
}

namespace threads_detail {

// Parts fromPart to parts - 1 of [first, last) run beside the calling
// thread, which runs here meanwhile; then every part is waited for. The
// first failure is thrown again: here's, then the parts' in their order.
template <typename Fn, typename Here>
void RunPartsWith(int first, int last, int parts, int fromPart, Fn &fn, Here &&here)
{
    const int count = std::max(0, last - first);
    std::vector<std::future<void>> done;
    done.reserve(size_t(parts - fromPart));
    std::exception_ptr failure;
    try {
        for (int p = fromPart; p < parts; ++p) {
            const int from = first + int((long long)count * p / parts);
            const int to = first + int((long long)count * (p + 1) / parts);
            done.push_back(RunBeside([&fn, p, from, to] { fn(p, from, to); }));
        }
        here();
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

} // namespace threads_detail

// Calls fn(part, from, to) for each of parts consecutive ranges that cover
// [first, last), the first on the calling thread and the others beside it.
// Returns when every part is done; an exception of any part is thrown again
// then (the first part's first).
template <typename Fn>
void RunParts(int first, int last, int parts, Fn &&fn)
{
    parts = std::max(1, parts);
    const int firstEnd = first + int((long long)std::max(0, last - first) / parts);
    threads_detail::RunPartsWith(first, last, parts, 1, fn, [&] { fn(0, first, firstEnd); });
}

// The same with every part beside the calling thread, which runs meanwhile()
// in the while (it must not touch what the parts change). A failure of
// meanwhile is thrown again before those of the parts.
template <typename Fn, typename Meanwhile>
void RunPartsBeside(int first, int last, int parts, Fn &&fn, Meanwhile &&meanwhile)
{
    threads_detail::RunPartsWith(first, last, std::max(1, parts), 0, fn, std::forward<Meanwhile>(meanwhile));
}

// The workings of TOrderedPipeline, on the places (slots) of its items.
class TOrderedRun {
public:
    // take(slot) makes the next item in slot and returns false at the end;
    // work(slot, worker) finishes the item in slot on the given worker.
    TOrderedRun(int threads, int inFlight, std::function<bool(int)> take, std::function<void(int, int)> work);
    ~TOrderedRun();
    TOrderedRun(const TOrderedRun &) = delete;
    TOrderedRun &operator=(const TOrderedRun &) = delete;

    // The slot of the next item in order, or -1 at the end.
    int Next();
    [[noreturn]] void Fail(std::exception_ptr failure);

private:
    struct TShared;
    std::unique_ptr<TShared> FShared;
};

// Items made on a few worker threads and taken over in order by the calling
// thread. Each worker in turn takes the next item (take(item) fills it and
// returns false at the end; it is called by one thread at a time, in order,
// and not again after it returns false or throws), then finishes it
// (work(item, state), with the state of that worker, on all the workers at
// once). Next() gives the items in the order they were taken, each when it
// is finished. At most inFlight items are on their way at once, the one Next()
// gave last among them; their places go round again, so that what they
// hold (a buffer) serves a later item.
//
// A failure (of take, of work, or one given to Fail) stops every worker
// before it takes another item, and the first one is thrown again from
// Next() or Fail(). With fewer than two threads, or none to be had, each
// item is taken and finished in turn by Next() itself, on the first
// worker's state.
template <typename TItem, typename TState = char>
class TOrderedPipeline {
public:
    template <typename Take, typename Work>
    TOrderedPipeline(int threads, int inFlight, Take take, Work work)
        : FItems(size_t(std::max(1, inFlight))),
          FStates(size_t(std::max(1, threads))),
          FRun(threads, int(FItems.size()),
               [this, take = std::move(take)](int slot) mutable { return take(FItems[size_t(slot)]); },
               [this, work = std::move(work)](int slot, int worker) mutable {
                   work(FItems[size_t(slot)], FStates[size_t(worker)]);
               })
    {
    }

    // The next item in order, or null at the end (then every worker is done
    // and the states may be read). The item given before goes back for
    // another item.
    TItem *Next()
    {
        const int slot = FRun.Next();
        return slot < 0 ? nullptr : &FItems[size_t(slot)];
    }
    // Ends the run with a failure of the calling thread: the workers stop,
    // and the first failure (this one unless a worker's came first) is
    // thrown again.
    [[noreturn]] void Fail(std::exception_ptr failure) { FRun.Fail(std::move(failure)); }
    // What the workers left, one for each; read once Next() gave null.
    std::vector<TState> &States() { return FStates; }

private:
    // Declared before the run, so that its threads end before these go.
    std::vector<TItem> FItems;
    std::vector<TState> FStates;
    TOrderedRun FRun;
};
