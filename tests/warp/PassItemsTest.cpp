// The pool that the passes share, and the runner of a pass's items: every item once, the
// error of the first failing item in order, progress in order from the calling thread only.
#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <cmath>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "picture/ArithmeticError.h"
#include "picture/WorkerPool.h"
#include "warp/PassItems.h"

namespace pindle {
namespace {

// A fault raised by arithmetic, as a pass raises it: the flag only, no exception.
void raiseByArithmetic(int flag) {
    volatile long double zero = 0, minusOne = -1, big = 1e4000L;
    volatile long double v = 0;
    if (flag == FE_INVALID) v = std::sqrt(minusOne);
    if (flag == FE_DIVBYZERO) v = 1 / zero;
    if (flag == FE_OVERFLOW) v = static_cast<double>(big);
    (void)v;
}

class StepRecorder final : public ProgressSink {
  public:
    void step() override {
        ++steps;
        if (std::this_thread::get_id() != owner) fromOtherThread = true;
    }
    void stepWrapping() override {
        ++wrapping;
        if (std::this_thread::get_id() != owner) fromOtherThread = true;
    }
    std::thread::id owner = std::this_thread::get_id();
    int steps = 0, wrapping = 0;
    bool fromOtherThread = false;
};

TEST(WorkerPool, RunsEveryItemOnceOnPoolsOfEverySize) {
    for (int threads : {1, 2, 7}) {
        WorkerPool pool(threads);
        EXPECT_EQ(pool.threadCount(), std::max(threads, 1));
        for (int count : {0, 1, 3, 1000}) {
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
            std::atomic<int> callerCalls{0};
            const std::thread::id caller = std::this_thread::get_id();
            std::atomic<bool> onCallerElsewhere{false};
            pool.run(
                count, [&](std::int64_t i) { ++runs[static_cast<std::size_t>(i)]; },
                [&] {
                    ++callerCalls;
                    if (std::this_thread::get_id() != caller) onCallerElsewhere = true;
                });
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 1)
                    << threads << " threads, item " << i << " of " << count;
            EXPECT_FALSE(onCallerElsewhere);
            if (count > 0) {
                EXPECT_GT(callerCalls.load(), 0);
            }
        }
    }
}

// A piece of work started inside an item (or from another thread while the pool is busy)
// runs on its own caller instead of waiting for the pool it is part of.
TEST(WorkerPool, WorkStartedInsideAnItemRunsInPlace) {
    WorkerPool pool(3);
    std::atomic<int> inner{0};
    pool.run(8, [&](std::int64_t) { pool.run(5, [&](std::int64_t) { ++inner; }); });
    EXPECT_EQ(inner.load(), 40);
}

// An item that throws (as an allocation that fails does) ends the work with its exception on
// the caller, on whichever thread it ran, and the pool goes on working afterwards.
TEST(WorkerPool, AnItemsExceptionReachesTheCaller) {
    for (int threads : {1, 2, 4}) {
        WorkerPool pool(threads);
        for (int failing : {0, 57, 199}) {
            std::string caught;
            try {
                pool.run(200, [&](std::int64_t i) {
                    if (i == failing) throw std::runtime_error("item " + std::to_string(i));
                });
            } catch (const std::runtime_error& e) {
                caught = e.what();
            }
            EXPECT_EQ(caught, "item " + std::to_string(failing)) << threads << " threads";
        }
        std::atomic<int> after{0};
        pool.run(100, [&](std::int64_t) { ++after; });
        EXPECT_EQ(after.load(), 100);
    }
}

TEST(WorkerPool, ScopedPoolChoosesThePoolOfThisThreadOnly) {
    WorkerPool pool(2);
    EXPECT_EQ(&WorkerPool::current(), &WorkerPool::shared());
    {
        ScopedPool use(pool);
        EXPECT_EQ(&WorkerPool::current(), &pool);
        WorkerPool* seenElsewhere = nullptr;
        std::thread([&] { seenElsewhere = &WorkerPool::current(); }).join();
        EXPECT_EQ(seenElsewhere, &WorkerPool::shared());
    }
    EXPECT_EQ(&WorkerPool::current(), &WorkerPool::shared());
}

// Items that fail: by an exception, or by a flag their arithmetic raised (on whichever thread
// ran them). The error is that of the first failing item; the progress counts the items before
// it; the caller's flags are clear afterwards.
TEST(PassItems, ReportsTheFirstFailingItemWithTheProgressBeforeIt) {
    struct Case {
        int failAt;
        int flag;  // 0: throws instead
        const char* text;
    };
    const Case cases[] = {
        {37, FE_DIVBYZERO, kFloatDivisionByZeroText},
        {0, FE_INVALID, kInvalidOperationText},
        {150, FE_OVERFLOW, kOverflowText},
        {99, 0, kIntegerDivisionByZeroText},
    };
    for (int threads : {1, 2, 5}) {
        WorkerPool pool(threads);
        ScopedPool use(pool);
        for (const Case& c : cases) {
            StepRecorder progress;
            std::string error;
            try {
                runPassItems(200, progress, ProgressStep::Step, [&](std::int64_t i) {
                    // Later items fail too, with other faults; only the first one counts.
                    if (i == c.failAt || i == c.failAt + 3) {
                        if (c.flag != 0 && i == c.failAt) raiseByArithmetic(c.flag);
                        if (c.flag == 0 || i != c.failAt) throwIntegerDivisionByZero();
                    }
                    if (i > c.failAt + 5) raiseByArithmetic(FE_INVALID);
                });
            } catch (const ArithmeticError& e) {
                error = e.what();
            }
            EXPECT_EQ(error, c.text) << threads << " threads, item " << c.failAt;
            EXPECT_EQ(progress.steps, c.failAt) << threads << " threads";
            EXPECT_FALSE(progress.fromOtherThread);
            EXPECT_EQ(fpflags::raised(), 0);
        }
    }
}

// A flag an item raises belongs to that item: the items after it on the same thread start
// clear, so a pass whose items all pass raises nothing, and the steps per item add up.
TEST(PassItems, FlagsDoNotLeakBetweenItemsAndStepsFollowTheItems) {
    WorkerPool pool(3);
    ScopedPool use(pool);
    fpflags::raise(FE_DIVBYZERO);  // left over from the caller's own work: not the items' fault
    StepRecorder progress;
    std::atomic<int> sawRaised{0};
    runPassItems(
        64, progress, ProgressStep::StepWrapping,
        [&](std::int64_t) {
            if (fpflags::raised() != 0) ++sawRaised;
        },
        [](std::int64_t i) { return static_cast<int>(i % 3); });
    EXPECT_EQ(sawRaised.load(), 0);
    int expected = 0;
    for (int i = 0; i < 64; ++i) expected += i % 3;
    EXPECT_EQ(progress.wrapping, expected);
    EXPECT_EQ(progress.steps, 0);
    EXPECT_FALSE(progress.fromOtherThread);
}

}  // namespace
}  // namespace pindle
