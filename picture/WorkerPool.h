#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pindle {

// A small pool of threads that the passes share, living as long as the program: one thread
// per core, the calling thread being one of them (so a one-core machine starts none). run()
// hands out the items of one piece of work one at a time, in ascending order, to whichever
// thread is free; the caller works too, and between its items (and while it waits for the
// last ones) it calls the caller's own function, the only place where it may report
// progress. An item that throws stops the work: the exception of the lowest item that threw
// is thrown by run() once every thread has left the work.
//
// One piece of work runs at a time: a call made while the pool is busy (from a worker, or
// from a second thread) runs its items on the calling thread alone.
class WorkerPool {
  public:
    // threads counts the caller: 1 or less starts no worker.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The program's pool, one thread per core, started on first use.
    static WorkerPool& shared();
    // The pool the passes of this thread use: shared(), unless a ScopedPool says otherwise.
    static WorkerPool& current();

    int threadCount() const { return static_cast<int>(workers_.size()) + 1; }

    void run(std::int64_t count, const std::function<void(std::int64_t)>& item,
             const std::function<void()>& onCaller = {});

  private:
    struct Job;
    void workerLoop();
    static void work(Job& job, bool caller);

    std::vector<std::thread> workers_;
    std::mutex busy_;  // held by the caller for the time of one run
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    Job* job_ = nullptr;
    std::uint64_t generation_ = 0;
    int active_ = 0;  // workers inside the current job
    bool stopping_ = false;
};

// Makes the passes of the calling thread use another pool while it lives (tests run the
// passes on more threads than the machine has cores, or on one).
class ScopedPool {
  public:
    explicit ScopedPool(WorkerPool& pool);
    ~ScopedPool();
    ScopedPool(const ScopedPool&) = delete;
    ScopedPool& operator=(const ScopedPool&) = delete;

  private:
    WorkerPool* previous_;
};

}  // namespace pindle
