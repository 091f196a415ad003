#pragma once

// What a read of a file the user chose shares with the window that waits for
// it: the stop the user asked for, and how far the read has come. The read
// runs off the window's thread and looks at its control between pieces, so a
// window that stays responsive can stop it within a piece's time and show
// its progress.

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>

// Thrown by a read whose control was told to stop. It is nobody's failure:
// the read keeps nothing and the window says nothing of it.
class ReadStopped : public std::exception {
public:
    const char* what() const noexcept override { return "The read was stopped."; }
};

class ReadControl {
public:
    ReadControl() = default;
    ReadControl(const ReadControl&) = delete;
    ReadControl& operator=(const ReadControl&) = delete;

    // From any thread: the read ends at its next look with ReadStopped.
    void stop() { m_stopped.store(true, std::memory_order_relaxed); }
    bool stopped() const { return m_stopped.load(std::memory_order_relaxed); }
    void throwIfStopped() const
    {
        if (stopped())
            throw ReadStopped();
    }

    // The read's thread: the step at hand covers the share of the whole read
    // from `from` to `to` (0 to 1), and `done` of its `total` units are done.
    void beginStep(double from, double to)
    {
        m_from = std::clamp(from, 0.0, 1.0);
        m_to = std::clamp(to, m_from, 1.0);
        store(m_from);
    }
    void report(qint64 done, qint64 total)
    {
        if (total > 0)
            store(m_from + (m_to - m_from) * std::clamp(double(done) / double(total), 0.0, 1.0));
    }

    // For whoever follows a read piece by piece (a test, a benchmark): called
    // on the read's thread with the fraction each time the read moves it on.
    // Set before the read starts.
    void setWatcher(std::function<void(double fraction)> watcher) { m_watcher = std::move(watcher); }

    // The read's thread: the share of the whole read the step at hand covers.
    double stepFrom() const { return m_from; }
    double stepTo() const { return m_to; }

    // Any thread: the share of the whole read done, 0 to 1; it never goes back.
    double fraction() const { return m_fraction.load(std::memory_order_relaxed); }

private:
    void store(double fraction)
    {
        double seen = m_fraction.load(std::memory_order_relaxed);
        while (fraction > seen && !m_fraction.compare_exchange_weak(seen, fraction, std::memory_order_relaxed)) {
        }
        if (m_watcher)
            m_watcher(m_fraction.load(std::memory_order_relaxed));
    }

    std::atomic<bool> m_stopped{false};
    std::atomic<double> m_fraction{0.0};
    // Touched by the read's thread alone.
    double m_from = 0.0;
    double m_to = 1.0;
    std::function<void(double)> m_watcher;
};
