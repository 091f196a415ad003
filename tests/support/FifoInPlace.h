#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A named pipe where a file belongs, with no writer: a read that opens it
// the ordinary way waits for good. So that such a fault fails its test rather
// than hanging the suite, a watchdog gives up waiting for the test after a
// while and then feeds the pipe a few bytes and its end, again and again,
// until the pipe is taken away: the waiting read goes on, and waited() says
// it waited. Code that refuses the pipe at once never meets the watchdog.
class FifoInPlace {
public:
    explicit FifoInPlace(QString path) : m_path(std::move(path))
    {
        QFile::remove(m_path);
        m_made = ::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0;
        if (m_made)
            m_watchdog = std::thread([this] { watch(); });
    }
    FifoInPlace(const FifoInPlace&) = delete;
    FifoInPlace& operator=(const FifoInPlace&) = delete;
    ~FifoInPlace()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_watchdog.joinable())
            m_watchdog.join();
        if (m_made)
            ::unlink(QFile::encodeName(m_path).constData());
    }

    const QString& path() const { return m_path; }
    bool made() const { return m_made; }
    // True when something held the pipe open for reading until the watchdog fed it.
    bool waited() const { return m_fed.load(); }
    // Still a pipe, not replaced by a file.
    bool isStillAPipe() const
    {
        struct stat status {};
        return ::lstat(QFile::encodeName(m_path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
    }

private:
    void watch()
    {
        // The reader may close its end before a feed is written whole.
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::seconds(15), [this] { return m_done; }))
            return;
        const QByteArray name = QFile::encodeName(m_path);
        while (!m_done) {
            // Opened without waiting: it succeeds only while a reader holds the pipe.
            const int descriptor = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (descriptor >= 0) {
                m_fed = true;
                (void)!::write(descriptor, "not a file\n", 11);
                ::close(descriptor);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; });
        }
        const timespec now{0, 0};
        sigtimedwait(&brokenPipe, nullptr, &now);
    }

    QString m_path;
    bool m_made = false;
    std::atomic<bool> m_fed{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_watchdog;
};
