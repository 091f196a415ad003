#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// Holds the import sheet's reads on their own thread at the points a test
// chooses (shares of the whole read), until the test lets them go on: what
// the window does while a read is under way is then seen however the
// scheduler shares out a busy machine. The window never waits for a read, so
// it turns, paints and takes keys while one is held. One that did wait would
// wait for good: a hold gives way after `bound`, says so, and holds nothing
// more, so that such a window fails its test rather than hang it.
//
// Hand watcher() to ImportView::setReadWatcher before the reads start; every
// read is held once at its first look at or past each point. Only the read
// at work looks: the others wait for their turn.
class HeldRead {
public:
    explicit HeldRead(std::vector<double> points, std::chrono::seconds bound = std::chrono::seconds(60))
        : m_state(std::make_shared<State>())
    {
        m_state->points = std::move(points);
        m_state->bound = bound;
    }
    ~HeldRead() { letGo(); }
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;

    // Called on the read's thread. The state is shared: a read may outlive
    // the test that held it.
    std::function<void(double)> watcher() const
    {
        return [state = m_state, next = std::size_t(0)](double fraction) mutable {
            std::unique_lock lock(state->mutex);
            if (state->open || next >= state->points.size() || fraction < state->points[next])
                return;
            // A piece that passed several points is held once.
            while (next < state->points.size() && fraction >= state->points[next])
                ++next;
            state->held = fraction;
            const int hold = ++state->holds;
            if (!state->changed.wait_for(lock, state->bound, [&] { return state->open || state->released >= hold; })) {
                state->gaveWay = true;
                state->open = true;
            }
            state->held.reset();
        };
    }

    // Where the read is held now, or none.
    std::optional<double> held() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->held;
    }
    // How many holds have begun.
    int holds() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->holds;
    }
    // Whether a hold gave way to its bound: what the window did while the
    // read was held waited for the read.
    bool gaveWay() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->gaveWay;
    }

    // Lets the read held go on to its next point.
    void release()
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->released = m_state->holds;
        }
        m_state->changed.notify_all();
    }
    // Lets every read go on and holds none any more.
    void letGo()
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->open = true;
        }
        m_state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<double> points;
        std::chrono::seconds bound{};
        std::optional<double> held;
        int holds = 0;
        int released = 0;
        bool open = false;
        bool gaveWay = false;
    };
    std::shared_ptr<State> m_state;
};
