#pragma once

#include "Model/UserFacingError.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// Runs a computation on a plain value on the thread pool and hands its result,
// or the sentence of its error, back on the main thread.
//
// The view that asks owns this object (as a child of its widget), so a view
// that has closed never hears of a run it started: its callbacks die with it.
// Every start takes a generation; invalidate() makes the runs started before
// it stale. A stale run is never cancelled (its work only reads its own copy
// of the input), but when it returns its result and error are dropped; only
// its end is reported, so that a view can tell when nothing is under way.
class BackgroundRun : public QObject {
    Q_OBJECT
public:
    using Generation = quint64;

    explicit BackgroundRun(QObject* owner);

    // Starts `work` (a callable taking nothing, run on the thread pool on what
    // it captured by value). On the main thread, if the run is still current
    // when it returns, `done` receives its result or `failed` the sentence of
    // what it threw. Returns the run's generation.
    template <class Work, class Done, class Failed>
    Generation start(Work work, Done done, Failed failed);

    // Makes every run started so far stale.
    void invalidate() { ++m_generation; }
    bool isCurrent(Generation generation) const { return generation == m_generation; }
    // Runs started and not yet returned, stale ones included.
    int runsUnderWay() const { return m_underWay; }
    bool isRunning() const { return m_underWay > 0; }

    // What a caught exception tells the user: the sentence of a refusal, the
    // text of any other standard exception, a generic sentence otherwise.
    static QString sentenceOf(std::exception_ptr error);

signals:
    // A run returned; `delivered` is false when it was stale and dropped.
    void ended(quint64 generation, bool delivered);

private:
    template <class Result>
    struct Outcome {
        std::optional<Result> value;
        QString error;
    };

    Generation m_generation = 0;
    int m_underWay = 0;
};

template <class Work, class Done, class Failed>
BackgroundRun::Generation BackgroundRun::start(Work work, Done done, Failed failed)
{
    using Result = std::decay_t<std::invoke_result_t<Work&>>;
    using Packed = Outcome<Result>;
    const Generation generation = m_generation;
    ++m_underWay;
    // The watcher is a child of this object: when the owner goes, the watcher
    // goes with it and Qt never calls back into the dead view.
    auto* watcher = new QFutureWatcher<Packed>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, generation, done = std::move(done), failed = std::move(failed)]() mutable {
                --m_underWay;
                const bool current = isCurrent(generation);
                if (current) {
                    Packed outcome = watcher->result();
                    if (outcome.value)
                        done(std::move(*outcome.value));
                    else
                        failed(outcome.error);
                }
                watcher->deleteLater();
                emit ended(generation, current);
            });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [work = std::move(work)]() mutable {
        Packed outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = sentenceOf(std::current_exception());
        }
        return outcome;
    }));
    return generation;
}
