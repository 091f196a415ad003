#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of worker threads that parallel loops borrow, so that loops
// started inside loops (a roadmap's epics, each forecast cut into parts)
// share the machine's cores instead of multiplying threads.
//
// The thread that starts a loop always works on it too, and waits only for
// indices that some other thread is already running. A loop therefore never
// waits for a free worker, and loops may nest to any depth without deadlock.
class TaskPool {
public:
    // A pool of `workers` threads besides the callers'; 0 runs every loop on
    // its caller.
    explicit TaskPool(int workers);
    ~TaskPool(); // waits for the workers to finish what they run
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // The process's pool: a worker for every core but the caller's.
    static TaskPool& shared();

    // The most threads a loop can use: the workers and its caller.
    int threadCount() const { return static_cast<int>(m_workers.size()) + 1; }

    // Runs body(0) ... body(count − 1), each once, on the calling thread and
    // on up to `threads` − 1 idle workers (every worker for 0), and returns
    // when all have run. Which thread runs which index is unspecified, so the
    // bodies must not depend on it. If bodies throw, every index still runs
    // and the failure of the lowest index is rethrown, the same whatever the
    // threads did.
    void forEachIndex(size_t count, int threads, const std::function<void(size_t)>& body);

private:
    struct Loop;

    void work();
    static void runIndices(Loop& loop);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Loop>> m_loops; // loops that still take helpers, oldest first
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};
