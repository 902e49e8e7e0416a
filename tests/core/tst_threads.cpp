// SPDX-License-Identifier: GPL-3.0-or-later
// The threads layer: ranges shared out in parts, and the ordered pipeline
// (items in order, a bounded number on their way, one taker at a time, the
// first failure on the calling thread, and work in turn without threads).
#include "support/AppError.h"
#include "support/Threads.h"

#include <QtTest>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct TItem {
    int index = -1;
    long long value = 0;
};

// Work that takes longer for some items than for others, so that they are
// finished out of order.
long long Slow(int index)
{
    long long v = index;
    for (int k = 0; k < (index * 7919) % 5000; ++k)
        v = (v * 31 + k) % 1000003;
    return v;
}

} // namespace

class TestThreads : public QObject {
    Q_OBJECT
private slots:
    void partsCoverTheRange_data();
    void partsCoverTheRange();
    void firstFailureOfTheParts();
    void pipelineInOrder_data();
    void pipelineInOrder();
    void pipelineFailure_data();
    void pipelineFailure();
};

void TestThreads::partsCoverTheRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("parts");
    QTest::addColumn<bool>("beside");
    QTest::newRow("one part") << 1 << 10 << 1 << false;
    QTest::newRow("more parts than items") << 5 << 8 << 6 << false;
    QTest::newRow("uneven parts") << 1 << 1000 << 7 << false;
    QTest::newRow("empty range") << 3 << 3 << 4 << false;
    QTest::newRow("every part beside") << 1 << 1000 << 7 << true;
    QTest::newRow("one part beside") << 0 << 5 << 1 << true;
}

void TestThreads::partsCoverTheRange()
{
    // Consecutive ranges that cover the whole once, the first (or, beside,
    // the work meanwhile) on the calling thread.
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, parts);
    QFETCH(bool, beside);
    std::vector<std::pair<int, int>> ranges(static_cast<size_t>(parts), {-1, -1});
    std::vector<std::thread::id> where(static_cast<size_t>(parts));
    auto fn = [&](int part, int from, int to) {
        ranges[size_t(part)] = {from, to};
        where[size_t(part)] = std::this_thread::get_id();
    };
    std::thread::id meanwhile;
    if (beside)
        RunPartsBeside(first, last, parts, fn, [&] { meanwhile = std::this_thread::get_id(); });
    else
        RunParts(first, last, parts, fn);
    int at = first;
    for (const auto &[from, to] : ranges) {
        QCOMPARE(from, at);
        QVERIFY(to >= from);
        at = to;
    }
    QCOMPARE(at, last);
    if (beside)
        QCOMPARE(meanwhile, std::this_thread::get_id());
    else
        QCOMPARE(where[0], std::this_thread::get_id());
}

void TestThreads::firstFailureOfTheParts()
{
    // Every part fails: the first part's failure is the one thrown, once all
    // of them are done.
    std::atomic<int> done{0};
    try {
        RunParts(0, 40, 4, [&](int part, int, int) {
            ++done;
            throw AppError(QStringLiteral("part %1").arg(part));
        });
        QFAIL("no failure");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), QStringLiteral("part 0"));
    }
    QCOMPARE(done.load(), 4);
}

void TestThreads::pipelineInOrder_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("inFlight");
    QTest::addColumn<int>("items");
    QTest::newRow("no item") << 4 << 3 << 0;
    QTest::newRow("one item") << 4 << 3 << 1;
    QTest::newRow("many items, few places") << 4 << 2 << 500;
    QTest::newRow("many items, one place") << 3 << 1 << 200;
    QTest::newRow("more threads than places") << 8 << 3 << 500;
    QTest::newRow("one thread: in turn") << 1 << 3 << 200;
}

void TestThreads::pipelineInOrder()
{
    // The items come in the order they were taken, each finished; a taker
    // is alone at it; no more items are on their way than there are places,
    // which go round again; take is not called after it says the end.
    QFETCH(int, threads);
    QFETCH(int, inFlight);
    QFETCH(int, items);
    std::atomic<int> takers{0}, doneWith{0};
    std::atomic<bool> alone{true}, bounded{true}, afterEnd{false}, elsewhere{false};
    int taken = 0;
    bool ended = false;
    const std::thread::id caller = std::this_thread::get_id();
    std::set<const TItem *> places;
    {
        TOrderedPipeline<TItem, int> pipeline(
            threads, inFlight,
            [&](TItem &item) {
                if (++takers != 1)
                    alone = false;
                if (ended)
                    afterEnd = true;
                if (taken >= doneWith + inFlight)
                    bounded = false;
                if (std::this_thread::get_id() != caller)
                    elsewhere = true;
                const bool got = taken < items;
                if (got)
                    item.index = taken++;
                else
                    ended = true;
                --takers;
                return got;
            },
            [&](TItem &item, int &state) {
                item.value = Slow(item.index);
                ++state;
            });
        int expected = 0;
        while (const TItem *item = pipeline.Next()) {
            QCOMPARE(item->index, expected);
            QCOMPARE(item->value, Slow(expected));
            places.insert(item);
            doneWith = ++expected;
        }
        QCOMPARE(expected, items);
        QVERIFY(!pipeline.Next());   // and it stays at the end
        int worked = 0;
        for (const int n : pipeline.States())
            worked += n;
        QCOMPARE(worked, items);
    }
    QVERIFY(alone);
    QVERIFY(bounded);
    QVERIFY(!afterEnd);
    QVERIFY(ended);
    QVERIFY(int(places.size()) <= inFlight);
    QCOMPARE(elsewhere.load(), threads > 1);   // with one thread, all on this one
}

void TestThreads::pipelineFailure_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("failAt");
    for (const int threads : {1, 4}) {
        for (const char *where : {"take", "work", "caller"}) {
            for (const int failAt : {0, 7}) {
                QTest::addRow("%s fails at item %d, %d threads", where, failAt, threads)
                    << threads << QString::fromLatin1(where) << failAt;
            }
        }
    }
}

void TestThreads::pipelineFailure()
{
    // A failure anywhere ends the run with it, on the calling thread, and
    // nothing is taken after it; the items given before it came in order.
    QFETCH(int, threads);
    QFETCH(QString, where);
    QFETCH(int, failAt);
    std::atomic<bool> failed{false}, takenAfter{false};
    int taken = 0;
    int given = 0;
    try {
        TOrderedPipeline<TItem> pipeline(
            threads, 3,
            [&](TItem &item) {
                if (failed)
                    takenAfter = true;
                item.index = taken++;
                if (where == QLatin1String("take") && item.index == failAt) {
                    failed = true;
                    throw AppError(QStringLiteral("take failed"));
                }
                return item.index < 100;
            },
            [&](TItem &item, char &) {
                if (where == QLatin1String("work") && item.index == failAt) {
                    failed = true;
                    throw AppError(QStringLiteral("work failed"));
                }
            });
        try {
            while (const TItem *item = pipeline.Next()) {
                QCOMPARE(item->index, given++);
                if (where == QLatin1String("caller") && item->index == failAt) {
                    failed = true;
                    throw AppError(QStringLiteral("caller failed"));
                }
            }
        } catch (...) {
            pipeline.Fail(std::current_exception());
        }
        QFAIL("no failure");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), where + QStringLiteral(" failed"));
    }
    QVERIFY(given <= failAt + (where == QLatin1String("caller") ? 1 : 0));
    if (where == QLatin1String("take"))
        QVERIFY(!takenAfter);
}

QTEST_GUILESS_MAIN(TestThreads)
#include "tst_threads.moc"
