/*
 * Runs index loops on TaskPool and checks that each index runs exactly once, which threads take
 * part, that nested loops finish and which exception comes out. The callbacks run concurrently, so
 * what they share is atomic or guarded by a mutex. Results are read after forEachIndex returns,
 * which relies on it waiting for the whole loop.
 */
#include "TaskPool.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(TaskPool, RunsEveryIndexOnce)
{
    TaskPool pool(3);
    // The calling thread counts too: three workers and the caller make four.
    EXPECT_EQ(pool.threadCount(), 4);
    for (size_t count : {size_t(0), size_t(1), size_t(7), size_t(5000)}) {
        for (int threads : {0, 1, 2, 3, 8}) {
            SCOPED_TRACE(testing::Message() << count << " indices, " << threads << " threads");
            // Atomic counters make a repeated index show up as 2 instead of as a data race.
            std::vector<std::atomic<int>> runs(count);
            pool.forEachIndex(count, threads, [&](size_t i) { ++runs[i]; });
            for (size_t i = 0; i < count; ++i)
                ASSERT_EQ(runs[i].load(), 1) << "index " << i;
        }
    }
}

TEST(TaskPool, StaysOnTheCallerWhenAskedOrWithoutWorkers)
{
    const auto threadsUsed = [](TaskPool& pool, int threads) {
        std::mutex mutex;
        std::set<std::thread::id> used;
        pool.forEachIndex(200, threads, [&](size_t) {
            // The pause keeps the loop going long enough for workers to join in; otherwise the
            // caller might finish all 200 indices alone and hide a broken limit.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            std::lock_guard lock(mutex);
            used.insert(std::this_thread::get_id());
        });
        return used;
    };
    TaskPool pool(3);
    EXPECT_EQ(threadsUsed(pool, 1), std::set{std::this_thread::get_id()});
    TaskPool none(0);
    EXPECT_EQ(none.threadCount(), 1);
    EXPECT_EQ(threadsUsed(none, 0), std::set{std::this_thread::get_id()});
    // Only an upper bound holds, as a worker may wake too late to get an index.
    EXPECT_LE(threadsUsed(pool, 2).size(), 2u);
}

// Loops inside loops, more of them than workers, all busy at once: each
// caller works on its own loop, so none waits for a free worker.
TEST(TaskPool, NestedLoopsFinish)
{
    TaskPool pool(2);
    std::atomic<int64_t> sum{0};
    pool.forEachIndex(16, 0, [&](size_t outer) {
        pool.forEachIndex(16, 0, [&](size_t inner) {
            // The formula gives each of the 16 * 16 * 4 triples its own number from 0 to 1023, so
            // a lost or repeated call would normally shift the sum from 523776.
            pool.forEachIndex(4, 0, [&](size_t innermost) { sum += int64_t(outer * 64 + inner * 4 + innermost); });
        });
    });
    EXPECT_EQ(sum.load(), 1024 * 1023 / 2);
}

TEST(TaskPool, RethrowsTheLowestFailingIndexAfterRunningAll)
{
    TaskPool pool(3);
    // Repeated because the order in which the three failures happen varies with scheduling, while
    // the reported one must stay 41.
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::atomic<int> runs{0};
        try {
            pool.forEachIndex(100, 0, [&](size_t i) {
                ++runs;
                if (i == 97 || i == 41 || i == 60)
                    throw std::runtime_error(std::to_string(i));
            });
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& failure) {
            EXPECT_STREQ(failure.what(), "41");
        }
        // A failure does not cut the loop short: the other indices still run.
        EXPECT_EQ(runs.load(), 100);
    }
}

} // namespace
