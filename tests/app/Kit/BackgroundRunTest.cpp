/*
 * Checks how BackgroundRun brings the outcome of work done on another thread back to the thread
 * that started it. start() takes the work, a callback for its value and one for an error sentence,
 * and returns an id for the run. Waiting on the ended signal spins the event loop, which lets the
 * callbacks run on the test's own thread. Where the order of finishing matters, a Gate holds the
 * work back.
 */
#include "Kit/BackgroundRun.h"

#include "Forecast/ForecastServiceError.h"

#include <QObject>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

// A gate the background work waits at until the test opens it.
struct Gate {
    // Starts with no permits, so pass() blocks until open(), and an open() that comes first still
    // counts.
    QSemaphore semaphore;
    void open() { semaphore.release(); }
    void pass() { semaphore.acquire(); }
};

} // namespace

TEST(BackgroundRun, DeliversTheResultOnTheMainThread)
{
    QObject owner;
    auto* run = new BackgroundRun(&owner);
    QSignalSpy ended(run, &BackgroundRun::ended);
    QThread* workThread = nullptr;
    QThread* doneThread = nullptr;
    int result = 0;
    run->start(
        [&workThread] {
            workThread = QThread::currentThread();
            return 6 * 7;
        },
        [&](int value) {
            result = value;
            doneThread = QThread::currentThread();
        },
        [](const QString&) { FAIL() << "no error expected"; });
    // The event loop has not spun since start(), so the run counts as running even if its work has
    // already returned.
    EXPECT_TRUE(run->isRunning());
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_EQ(result, 42);
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(doneThread, QThread::currentThread());
    EXPECT_FALSE(run->isRunning());
    EXPECT_EQ(ended.first().at(1).toBool(), true);
}

TEST(BackgroundRun, ErrorsArriveAsSentences)
{
    struct Case {
        std::function<int()> work;
        QString sentence;
    };
    // One case for each way to fail: the app's own error, a standard exception whose what() is
    // passed on, and a thrown int, which carries no text and gets the general sentence.
    const std::vector<Case> cases = {
        {[]() -> int { throw ForecastServiceError::targetNotInFuture(); }, "Choose a date after today."},
        {[]() -> int { throw std::runtime_error("disk on fire"); }, "disk on fire"},
        {[]() -> int { throw 7; }, "The operation could not be completed."},
    };
    for (const Case& c : cases) {
        QObject owner;
        auto* run = new BackgroundRun(&owner);
        QSignalSpy ended(run, &BackgroundRun::ended);
        QString error;
        bool delivered = false;
        run->start(
            c.work, [&](int) { delivered = true; }, [&](const QString& sentence) { error = sentence; });
        ASSERT_TRUE(ended.wait(5000));
        EXPECT_FALSE(delivered);
        EXPECT_EQ(error, c.sentence);
    }
}

TEST(BackgroundRun, AStaleRunIsDroppedButItsEndIsReported)
{
    QObject owner;
    auto* run = new BackgroundRun(&owner);
    QSignalSpy ended(run, &BackgroundRun::ended);
    auto gate = std::make_shared<Gate>();
    std::vector<int> results;
    int errors = 0;
    const auto first = run->start(
        [gate] {
            gate->pass();
            return 1;
        },
        [&](int v) { results.push_back(v); }, [&](const QString&) { ++errors; });
    // The first run loses its standing here, but its work still waits at the gate.
    run->invalidate();
    EXPECT_FALSE(run->isCurrent(first));
    const auto second =
        run->start([] { return 2; }, [&](int v) { results.push_back(v); }, [&](const QString&) { ++errors; });
    EXPECT_TRUE(run->isCurrent(second));
    // Only the second run can end while the gate is shut, which leaves one under way.
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_EQ(results, std::vector<int>{2});
    EXPECT_EQ(run->runsUnderWay(), 1);

    gate->open();
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_EQ(results, std::vector<int>{2}) << "the stale result must not land";
    EXPECT_EQ(errors, 0);
    // The late end carries the first run's id, with false because its value was dropped.
    EXPECT_EQ(ended.last().at(0).toULongLong(), first);
    EXPECT_FALSE(ended.last().at(1).toBool());
    EXPECT_FALSE(run->isRunning());
}

TEST(BackgroundRun, AClosedOwnerHearsNothing)
{
    auto gate = std::make_shared<Gate>();
    auto calls = std::make_shared<int>(0);
    {
        // Leaving this scope destroys the run while its work is blocked. Destruction must not wait
        // for the work, since the gate opens only afterwards.
        QObject owner;
        auto* run = new BackgroundRun(&owner);
        run->start(
            [gate] {
                gate->pass();
                return 1;
            },
            [calls](int) { ++*calls; }, [calls](const QString&) { ++*calls; });
    }
    gate->open();
    // Let the work finish and any stray delivery arrive.
    QThreadPool::globalInstance()->waitForDone(5000);
    // Calls queued to this thread would run only here, so without this the count would prove
    // nothing.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(*calls, 0);
}
