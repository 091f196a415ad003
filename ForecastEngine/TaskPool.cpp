/*
 * Runs the indices of a loop on the calling thread and on pool workers that join it. The caller
 * queues a shared Loop, wakes helpers and then takes indices itself; everyone draws from one
 * atomic counter, so no index runs twice. The caller leaves only once the finished count reaches
 * the total, and then rethrows the failure that was kept, if there is one.
 */
#include "TaskPool.h"

#include <algorithm>
#include <atomic>
#include <exception>

struct TaskPool::Loop {
    // Points at the caller's function, which outlives its use: a helper that arrives late gets an
    // index past count and never calls it.
    const std::function<void(size_t)>* body = nullptr;
    size_t count = 0;
    int helpersWanted = 0; // guarded by the pool's mutex
    std::atomic<size_t> next{0};
    std::atomic<size_t> finished{0};
    std::mutex failureMutex;
    size_t failedIndex = 0;
    std::exception_ptr failure;
};

TaskPool::TaskPool(int workers)
{
    m_workers.reserve(static_cast<size_t>(std::max(workers, 0)));
    for (int i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

TaskPool::~TaskPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

TaskPool& TaskPool::shared()
{
    // hardware_concurrency may return 0; the max turns that into a pool without workers, not a
    // negative count.
    static TaskPool pool(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) - 1);
    return pool;
}

void TaskPool::forEachIndex(size_t count, int threads, const std::function<void(size_t)>& body)
{
    if (count == 0)
        return;
    const auto loop = std::make_shared<Loop>();
    loop->body = &body;
    loop->count = count;
    const size_t allowed = threads <= 0 ? m_workers.size() : static_cast<size_t>(threads - 1);
    // The caller takes one index itself, so count - 1 helpers are enough: 3 indices, 8 workers and
    // threads 0 give min(8, 8, 2) = 2.
    const auto helpers = static_cast<int>(std::min({allowed, m_workers.size(), count - 1}));
    loop->helpersWanted = helpers;
    const bool queued = helpers > 0;
    if (queued) {
        {
            std::lock_guard lock(m_mutex);
            m_loops.push_back(loop);
        }
        for (int i = 0; i < helpers; ++i)
            m_wake.notify_one();
    }

    runIndices(*loop);

    if (queued) {
        // Every index is taken: a worker that comes now would find nothing.
        std::lock_guard lock(m_mutex);
        // The last wanted helper may already have removed the loop, so not finding it is normal.
        const auto position = std::find(m_loops.begin(), m_loops.end(), loop);
        if (position != m_loops.end())
            m_loops.erase(position);
    }
    for (size_t done = loop->finished.load(std::memory_order_acquire); done != count;
         done = loop->finished.load(std::memory_order_acquire))
        loop->finished.wait(done, std::memory_order_acquire);
    if (loop->failure)
        std::rethrow_exception(loop->failure);
}

void TaskPool::runIndices(Loop& loop)
{
    for (size_t i = loop.next.fetch_add(1, std::memory_order_relaxed); i < loop.count;
         i = loop.next.fetch_add(1, std::memory_order_relaxed)) {
        try {
            (*loop.body)(i);
        } catch (...) {
            std::lock_guard lock(loop.failureMutex);
            if (!loop.failure || i < loop.failedIndex) {
                loop.failure = std::current_exception();
                loop.failedIndex = i;
            }
        }
        // Release here pairs with the caller's acquire, which lets it read failure without the
        // mutex.
        if (loop.finished.fetch_add(1, std::memory_order_acq_rel) + 1 == loop.count)
            loop.finished.notify_all();
    }
}

void TaskPool::work()
{
    for (;;) {
        std::shared_ptr<Loop> loop;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_loops.empty(); });
            if (m_stopping)
                return;
            // The shared pointer keeps the Loop alive after the caller has returned.
            loop = m_loops.front();
            if (--loop->helpersWanted == 0)
                m_loops.pop_front();
        }
        runIndices(*loop);
    }
}
