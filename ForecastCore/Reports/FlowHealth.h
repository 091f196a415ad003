#pragma once

// How a project's flow is doing, in numbers and in plain English: the trend of
// weekly throughput, the cycle time of the last 12 weeks, the work in progress
// that has grown old, the columns over their limit and how much of the history
// is real. A read-only query on the main thread.

#include "Forecast/FlowMetrics.h"
#include "Model/Instant.h"
#include "Reports/RiskReport.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class Project;

enum class ThroughputTrend { up, level, down };

inline constexpr std::array<ThroughputTrend, 3> allThroughputTrends = {ThroughputTrend::up, ThroughputTrend::level,
                                                                       ThroughputTrend::down};

// "up", "level", "down".
QString rawValue(ThroughputTrend trend);
std::optional<ThroughputTrend> throughputTrendFromRawValue(const QString& text);
// "Rising", "Steady", "Falling".
QString label(ThroughputTrend trend);

// Recent mean against prior mean: level when both are 0; up when above 1.2
// times the prior, down when below 0.8 times it (strictly), else level.
ThroughputTrend throughputTrend(double recent, double prior);

struct FlowHealth {
    double recentThroughput = 0; // mean a week over the last four weekly windows
    double priorThroughput = 0;  // mean a week over the four before them
    ThroughputTrend trend = ThroughputTrend::level;
    std::optional<CycleTimeSummary> cycle; // tickets finished in the 84 UTC days ending today
    int64_t inProgress = 0;
    int64_t ageingOverP85 = 0;
    std::vector<WIPBreach> wipBreaches;
    int64_t realWeeks = 0; // of the 12 windows, those starting at or after the project's creation
    QStringList notes;     // at least the trend and the cycle-time sentence

    friend bool operator==(const FlowHealth&, const FlowHealth&) = default;
};

// The sentences that read the numbers, in reading order.
QStringList flowHealthNotes(const FlowHealth& health);

FlowHealth flowHealth(const Project& project, Instant now);
