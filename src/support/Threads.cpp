// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Threads.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
// More threads than this wait on each other (for memory, and in the kernel)
// more than they gain.
constexpr unsigned kMostThreads = 8;
}

namespace {
std::atomic<int> readingBeside{0};
}

TReadingBeside::TReadingBeside() { ++readingBeside; }
TReadingBeside::~TReadingBeside() { --readingBeside; }
bool TReadingBeside::Any() { return readingBeside.load() > 0; }

int WorkerThreads()
{
    static const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads));
    return threads;
}

struct TOrderedRun::TShared {
    std::function<bool(int)> take;
    std::function<void(int, int)> work;
    size_t places = 1;     // slots for the items on their way
    std::mutex lock;
    std::condition_variable mayTake;   // for the workers: an item may be taken
    std::condition_variable itemDone;  // for the calling thread: an item is finished, or the end
    std::vector<char> finished;        // for each slot: its item is finished
    size_t taken = 0;      // items taken
    size_t given = 0;      // items given by Next()
    size_t returned = 0;   // items whose slot came back
    bool taking = false;   // a worker is taking an item
    bool ended = false;    // no item is taken any more
    std::exception_ptr failure;
    std::vector<std::thread> workers;
    bool threaded = false;   // the items are made on the workers

    void Stop(std::exception_ptr e)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (e && !failure)
            failure = e;
        ended = true;
        mayTake.notify_all();
        itemDone.notify_all();
    }
    void Join()
    {
        for (std::thread &t : workers)
            t.join();
        workers.clear();
    }
    void Work(int worker);
    int NextInTurn();
};

void TOrderedRun::TShared::Work(int worker)
{
    try {
        for (;;) {
            size_t index = 0;
            {
                std::unique_lock<std::mutex> hold(lock);
                mayTake.wait(hold, [&] { return ended || (!taking && taken - returned < places); });
                if (ended)
                    break;
                taking = true;
                index = taken;
            }
            const int slot = int(index % places);
            bool got = false;
            std::exception_ptr takeFailure;
            try {
                got = take(slot);
            } catch (...) {
                takeFailure = std::current_exception();
            }
            {
                // No worker takes on after the end or a failure.
                std::lock_guard<std::mutex> hold(lock);
                taking = false;
                if (got)
                    ++taken;
                else
                    ended = true;
                if (takeFailure && !failure)
                    failure = takeFailure;
                if (got) {
                    mayTake.notify_one();
                } else {
                    mayTake.notify_all();
                    itemDone.notify_all();
                }
            }
            if (!got)
                break;
            work(slot, worker);
            std::lock_guard<std::mutex> hold(lock);
            finished[size_t(slot)] = 1;
            if (index == given)
                itemDone.notify_one();
        }
    } catch (...) {
        Stop(std::current_exception());
    }
}

int TOrderedRun::TShared::NextInTurn()
{
    // One item at a time in the first slot, on the first worker's state.
    if (ended)
        return -1;
    bool got = false;
    try {
        got = take(0);
        if (got)
            work(0, 0);
    } catch (...) {
        ended = true;
        throw;
    }
    if (!got)
        ended = true;
    return got ? 0 : -1;
}

TOrderedRun::TOrderedRun(int threads, int inFlight, std::function<bool(int)> take, std::function<void(int, int)> work)
    : FShared(std::make_unique<TShared>())
{
    TShared &s = *FShared;
    s.take = std::move(take);
    s.work = std::move(work);
    s.places = size_t(std::max(1, inFlight));
    s.finished.assign(s.places, 0);
    if (threads < 2)
        return;
    s.workers.reserve(size_t(threads));
    try {
        for (int t = 0; t < threads; ++t)
            s.workers.emplace_back([&s, t] { s.Work(t); });
    } catch (...) {
        // Fewer threads than asked for; with none, the items are made in turn.
    }
    s.threaded = !s.workers.empty();
}

TOrderedRun::~TOrderedRun()
{
    FShared->Stop(nullptr);
    FShared->Join();
}

int TOrderedRun::Next()
{
    TShared &s = *FShared;
    if (!s.threaded)
        return s.NextInTurn();
    int slot = -1;
    {
        std::unique_lock<std::mutex> hold(s.lock);
        if (s.returned < s.given) {   // the item given before is done with
            s.finished[s.returned % s.places] = 0;
            ++s.returned;
            s.mayTake.notify_one();
        }
        s.itemDone.wait(hold, [&] {
            return s.failure || s.finished[s.given % s.places] || (s.ended && !s.taking && s.given == s.taken);
        });
        if (!s.failure && s.finished[s.given % s.places])
            slot = int(s.given++ % s.places);
    }
    if (slot >= 0)
        return slot;
    s.Join();
    if (s.failure)
        std::rethrow_exception(s.failure);
    return -1;
}

void TOrderedRun::Fail(std::exception_ptr failure)
{
    FShared->Stop(std::move(failure));   // kept unless a worker's came first
    FShared->Join();
    std::rethrow_exception(FShared->failure);
}
