/*
 * Runs a pass's items on the worker pool while keeping the outcome of an in-order run. Each item
 * has an atomic slot marked Pending, Done or Failed, and its exception is kept by index.
 * firstFailure holds the lowest failing index. The report closure steps progress only across the
 * leading run of Done items, and it is called once more after the pool returns. Finally the first
 * failure's exception is rethrown.
 */
#include "warp/PassItems.h"

#include <atomic>
#include <exception>
#include <memory>
#include <vector>

#include "picture/ArithmeticError.h"
#include "picture/WorkerPool.h"

namespace pindle {

void runPassItems(std::int64_t count, ProgressSink& progress, ProgressStep kind,
                  const std::function<void(std::int64_t)>& item,
                  const std::function<int(std::int64_t)>& stepsOf) {
    if (count <= 0) return;
    enum : std::uint8_t { Pending, Done, Failed };
    const auto size = static_cast<std::size_t>(count);
    std::unique_ptr<std::atomic<std::uint8_t>[]> state(new std::atomic<std::uint8_t>[size]);
    for (std::size_t i = 0; i < size; ++i) state[i].store(Pending, std::memory_order_relaxed);
    std::vector<std::exception_ptr> errors(size);
    // The value count means no failure yet; any smaller value is the first failing item seen so
    // far.
    std::atomic<std::int64_t> firstFailure{count};

    std::int64_t reported = 0;
    auto report = [&] {
        // Stops at the first item not Done, whether pending or failed, so steps stay in item
        // order; the acquire load pairs with each release store.
        while (reported < count &&
               state[static_cast<std::size_t>(reported)].load(std::memory_order_acquire) == Done) {
            const int steps = stepsOf ? stepsOf(reported) : 1;
            for (int k = 0; k < steps; ++k) {
                if (kind == ProgressStep::Step)
                    progress.step();
                else
                    progress.stepWrapping();
            }
            ++reported;
        }
    };

    WorkerPool::current().run(
        count,
        [&](std::int64_t i) {
            const auto index = static_cast<std::size_t>(i);
            // An item after a failing one would count for nothing.
            if (i > firstFailure.load(std::memory_order_relaxed)) {
                state[index].store(Failed, std::memory_order_release);
                return;
            }
            try {
                fpflags::clear();
                item(i);
                fpflags::check();
                state[index].store(Done, std::memory_order_release);
            } catch (...) {
                // Clears the flags so the thread's next item starts clear.
                fpflags::clear();
                errors[index] = std::current_exception();
                std::int64_t first = firstFailure.load(std::memory_order_relaxed);
                // Lowers firstFailure to i unless a smaller index is already there; a failed weak
                // exchange reloads first and retries. Example: if items 7 and 3 fail in either
                // order, it ends at 3.
                while (i < first && !firstFailure.compare_exchange_weak(first, i)) {
                }
                state[index].store(Failed, std::memory_order_release);
            }
        },
        report);
    fpflags::clear();
    // Steps for items that completed after the pool's last report call.
    report();
    const std::int64_t failed = firstFailure.load();
    if (failed < count) std::rethrow_exception(errors[static_cast<std::size_t>(failed)]);
}

}  // namespace pindle
