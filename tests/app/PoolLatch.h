#pragma once

#include <QSemaphore>
#include <QThreadPool>

// Keeps every thread of the pool busy until released, so that a run started
// meanwhile waits before it even begins.
struct PoolLatch {
    QSemaphore gate;
    int held = QThreadPool::globalInstance()->maxThreadCount();
    PoolLatch()
    {
        for (int i = 0; i < held; ++i)
            QThreadPool::globalInstance()->start([this] { gate.acquire(); });
    }
    void release()
    {
        gate.release(held);
        held = 0;
    }
    ~PoolLatch()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
    }
};
