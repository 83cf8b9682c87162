/*
 * Runs the numbered items of one job on the caller and the pool's workers. run() publishes a
 * stack-held Job under mutex_, bumps generation_ and wakes the workers. Each thread, the caller
 * included, then takes indices from the Job's shared counter until they run out. The caller then
 * waits for active_ to fall to zero before the Job goes out of scope. Thread-local flags make
 * nested calls run inline, and ScopedPool swaps the pool that current() returns.
 */
#include "picture/WorkerPool.h"

#include <atomic>
#include <chrono>
#include <exception>

namespace pindle {

namespace {
// Set once in each worker thread, so that a run() called from inside an item runs inline.
thread_local bool insideWorker = false;
thread_local bool insideRun = false;  // the calling thread of a run, while it lasts
thread_local WorkerPool* poolOverride = nullptr;
}  // namespace

struct WorkerPool::Job {
    Job(std::int64_t n, const std::function<void(std::int64_t)>* work,
        const std::function<void()>* report)
        : count(n), item(work), onCaller(report) {}

    std::int64_t count;
    const std::function<void(std::int64_t)>* item;
    const std::function<void()>* onCaller;
    // Every thread fetch_adds this counter, and a value at or past count means no items are left.
    std::atomic<std::int64_t> next{0};
    // An item that throws (running out of memory, say) stops the handing out of items; the
    // exception of the lowest such item is thrown on the caller once every thread is out.
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    std::int64_t errorItem = 0;
    std::exception_ptr error;
};

WorkerPool::WorkerPool(int threads) {
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { workerLoop(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool(static_cast<int>(std::thread::hardware_concurrency()));
    return pool;
}

WorkerPool& WorkerPool::current() {
    return poolOverride != nullptr ? *poolOverride : shared();
}

void WorkerPool::work(Job& job, bool caller) {
    for (;;) {
        // Once an item has failed, items already taken still finish, but no new one starts.
        if (job.failed.load(std::memory_order_relaxed)) return;
        const std::int64_t i = job.next.fetch_add(1, std::memory_order_relaxed);
        if (i >= job.count) return;
        try {
            (*job.item)(i);
            if (caller && *job.onCaller) (*job.onCaller)();
        } catch (...) {
            std::lock_guard<std::mutex> lock(job.errorMutex);
            // Keeps the lowest failing index whatever the order of throwing: if item 7 throws
            // before item 3, item 3's exception replaces it.
            if (!job.error || i < job.errorItem) {
                job.error = std::current_exception();
                job.errorItem = i;
            }
            job.failed = true;
        }
    }
}

void WorkerPool::run(std::int64_t count, const std::function<void(std::int64_t)>& item,
                     const std::function<void()>& onCaller) {
    if (count <= 0) return;
    std::unique_lock<std::mutex> busy(busy_, std::defer_lock);
    // try_lock rather than lock, so a second thread runs its items alone instead of waiting for
    // the busy pool.
    if (workers_.empty() || count == 1 || insideWorker || insideRun || !busy.try_lock()) {
        for (std::int64_t i = 0; i < count; ++i) {
            item(i);
            if (onCaller) onCaller();
        }
        return;
    }
    struct Inside {
        Inside() { insideRun = true; }
        ~Inside() { insideRun = false; }
    } inside;
    Job job(count, &item, &onCaller);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        // A worker records the generation it served, so it does not join the same job again after
        // its work() returns.
        ++generation_;
    }
    wake_.notify_all();
    work(job, true);

    // No worker joins once every item is taken; those inside finish their last item. The
    // caller keeps reporting meanwhile.
    std::unique_lock<std::mutex> lock(mutex_);
    // Cleared before waiting so that no worker enters this Job, which dies when run() returns.
    job_ = nullptr;
    while (active_ > 0) {
        if (onCaller) {
            // Times out after 4 ms so that onCaller keeps running while the last items finish.
            finished_.wait_for(lock, std::chrono::milliseconds(4));
            lock.unlock();
            onCaller();
            lock.lock();
        } else {
            finished_.wait(lock);
        }
    }
    lock.unlock();
    // A failed job rethrows here and skips the final onCaller call.
    if (job.error) std::rethrow_exception(job.error);
    if (onCaller) onCaller();
}

void WorkerPool::workerLoop() {
    insideWorker = true;
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || (job_ != nullptr && generation_ != seen); });
        if (stopping_) return;
        seen = generation_;
        Job* job = job_;
        ++active_;
        lock.unlock();
        work(*job, false);
        lock.lock();
        if (--active_ == 0) finished_.notify_all();
    }
}

// The previous override is restored on destruction, so nested ScopedPools must end in reverse
// order.
ScopedPool::ScopedPool(WorkerPool& pool) : previous_(poolOverride) {
    poolOverride = &pool;
}

ScopedPool::~ScopedPool() {
    poolOverride = previous_;
}

}  // namespace pindle
