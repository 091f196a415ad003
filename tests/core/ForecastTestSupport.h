#pragma once

#include <QString>
#include <QUuid>

#include <ostream>
#include <vector>

#include "ColdStart.h"
#include "EngineTestSupport.h"
#include "ThroughputHistory.h"

// Shared fixtures of the forecast tests.

inline void PrintTo(const QUuid& id, std::ostream* out) { *out << id.toString().toStdString(); }

// A history of one weekly window per count, the last ending on asOf, each
// with its count in turn and provenance actual.
inline std::vector<PeriodCount> historyOf(CivilDate asOf, const std::vector<int64_t>& counts)
{
    std::vector<PeriodCount> history;
    const auto windows = ColdStart::windows(asOf, static_cast<int64_t>(counts.size()), 7);
    for (size_t i = 0; i < windows.size(); ++i)
        history.push_back({windows[i], counts[i], ProvenanceTier::actual});
    return history;
}

// Twelve weeks of exactly `perWeek` finished tickets: every simulated week
// draws the same count, so every simulation gives the same answer.
inline std::vector<PeriodCount> constantHistory(CivilDate asOf, int64_t perWeek = 5)
{
    return historyOf(asOf, std::vector<int64_t>(12, perWeek));
}

// A stable id from a small number, for readable fixtures.
inline QUuid testID(int n)
{
    return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}
