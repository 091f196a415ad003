#pragma once

#include "Model/Instant.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

#include "CivilDate.h"

// How work moves through a board, from a flat snapshot of a project's
// non-archived tickets: weekly throughput, cycle times and their summary, the
// age of work in progress and the cumulative flow. Pure functions of their
// arguments, callable from any thread; only the snapshot reads the model.

// One non-archived ticket as the metrics see it.
struct FlowTicket {
    QUuid id;
    QString reference;
    QString title;
    Instant createdAt;
    std::optional<Instant> startedAt;
    std::optional<Instant> completedAt;
    std::optional<double> cycleDays; // completed − started, in days; unrounded, may be negative
    bool inProgressNow = false;      // its column is of type In Progress now

    friend bool operator==(const FlowTicket&, const FlowTicket&) = default;
};

// (completed − started) in days when both are set.
std::optional<double> cycleDaysBetween(std::optional<Instant> startedAt, std::optional<Instant> completedAt);

struct WeekThroughput {
    CivilDate start;
    CivilDate end; // included
    int64_t count = 0;

    friend bool operator==(const WeekThroughput&, const WeekThroughput&) = default;
};

struct CycleTimePoint {
    QUuid id;
    QString reference;
    QString title;
    Instant completedAt;
    double days = 0;

    friend bool operator==(const CycleTimePoint&, const CycleTimePoint&) = default;
};

struct CycleTimeSummary {
    int64_t count = 0;
    double average = 0;
    double p50 = 0;
    double p70 = 0;
    double p85 = 0;
    double p95 = 0;

    friend bool operator==(const CycleTimeSummary&, const CycleTimeSummary&) = default;
};

struct AgePoint {
    QUuid id;
    QString reference;
    QString title;
    Instant startedAt;
    double ageDays = 0; // never negative

    friend bool operator==(const AgePoint&, const AgePoint&) = default;
};

struct FlowDay {
    CivilDate date;
    int64_t backlog = 0;    // created, not started by the end of the day
    int64_t inProgress = 0; // started, not finished by the end of the day
    int64_t done = 0;       // finished by the end of the day

    int64_t total() const { return backlog + inProgress + done; }

    friend bool operator==(const FlowDay&, const FlowDay&) = default;
};

namespace FlowMetrics {

// `weeks` windows of 7 days, oldest first, the last ending on asOf, each with
// the tickets whose UTC finish day falls in it. Empty for 0 weeks or fewer.
std::vector<WeekThroughput> weeklyThroughput(const std::vector<FlowTicket>& tickets, CivilDate asOf, int64_t weeks);

// Finished tickets with a cycle time, finished at or after `since` when given,
// oldest finish first; equal finishes keep their list order.
std::vector<CycleTimePoint> cycleTimes(const std::vector<FlowTicket>& tickets, std::optional<Instant> since = {});

// Count, mean and linear-interpolation percentiles; none for no points.
std::optional<CycleTimeSummary> summary(const std::vector<CycleTimePoint>& points);

// Tickets in progress now and not finished, oldest work first; equal ages keep
// their list order.
std::vector<AgePoint> ages(const std::vector<FlowTicket>& tickets, Instant now);

// The `days` UTC days ending on asOf, oldest first, with what stood where at
// the end of each. Fewer than 1 day gives the as-of day alone.
std::vector<FlowDay> cumulativeFlow(const std::vector<FlowTicket>& tickets, CivilDate asOf, int64_t days);

} // namespace FlowMetrics
