#pragma once

#include <QString>
#include <QUuid>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "CivilDate.h"
#include "ThroughputHistory.h"

// The roadmap forecast: every open epic simulated on the team's whole weekly
// throughput, each starting in every simulated run when the last epic it
// waits for is done and not before its own planned start. The input is a
// plain value built on the main thread; the run reads only that value.

struct RoadmapEpicNode {
    QUuid id;
    QString name;
    int64_t open = 0;            // open tickets
    int64_t startOffsetDays = 0; // from the as-of day to the planned start; 0 once started
    std::optional<CivilDate> dueDay;
    std::vector<QUuid> predecessors; // the epics it waits for, by name

    friend bool operator==(const RoadmapEpicNode&, const RoadmapEpicNode&) = default;
};

struct RoadmapMilestoneNode {
    QUuid id;
    CivilDate day;
    std::optional<QUuid> epicID;
    bool isDone = false;

    friend bool operator==(const RoadmapMilestoneNode&, const RoadmapMilestoneNode&) = default;
};

struct EpicSchedule {
    QUuid id;
    int64_t open = 0;
    std::optional<CivilDate> p50; // none without open tickets
    std::optional<CivilDate> p85;
    std::optional<CivilDate> dueDay;
    std::optional<double> chanceByDue;  // per cent of runs done by the due day
    std::optional<int64_t> p85SlipDays; // p85 − due day
    bool isOnLongestChain = false;

    bool isAtRisk() const { return p85SlipDays && *p85SlipDays > 0; }

    friend bool operator==(const EpicSchedule&, const EpicSchedule&) = default;
};

struct RoadmapForecast {
    CivilDate asOf;
    int64_t iterations = 0; // runs per epic; 0 when no epic is open
    std::map<QUuid, EpicSchedule> epics;
    std::map<int64_t, CivilDate> projectDates; // level → all open epics done
    std::vector<QUuid> longestChain;           // from its first epic to the last to finish
    std::map<QUuid, double> milestoneChances;  // milestone → per cent chance its epic is done by its day
    bool inconclusive = false;
    std::vector<PeriodCount> history;

    friend bool operator==(const RoadmapForecast&, const RoadmapForecast&) = default;
};

struct RoadmapForecastInput {
    CivilDate asOf;
    std::vector<PeriodCount> history;
    std::vector<RoadmapEpicNode> epics;
    std::vector<RoadmapMilestoneNode> milestones;

    // Simulates the open epics on every core. The result does not depend on
    // the number of threads. Throws ForecastException.
    RoadmapForecast run() const;
    // The same on at most `threads` threads (at least one).
    RoadmapForecast run(int threads) const;

    // Every id once, in layers: an epic after every epic it waits for, names
    // in plain text order within a layer. Epics that wait on each other in a
    // loop are released one at a time, the first by name first.
    static std::vector<QUuid> topologicalOrder(const std::vector<RoadmapEpicNode>& epics);

    friend bool operator==(const RoadmapForecastInput&, const RoadmapForecastInput&) = default;
};
