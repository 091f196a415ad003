#pragma once

// Logged forecasts judged against what happened: each "when" forecast by the
// day its work finished (or that it is still open), each "by_date" forecast
// whose whole weeks have passed by the tickets really finished in them, and
// per confidence level the share that came true. Days are UTC days; the end
// of a day is midnight UTC at the start of the next. A read-only query.

#include "Model/Instant.h"

#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "CivilDate.h"

class Project;

inline constexpr std::array<int64_t, 4> accuracyLevels = {50, 70, 85, 95};

struct WhenVerdict {
    enum class Kind { stillOpen, pastP95, withinP50, withinP70, withinP85, withinP95, later };

    Kind kind = Kind::stillOpen;
    int64_t remaining = 0; // open tickets; stillOpen and pastP95 only, else 0

    static WhenVerdict stillOpen(int64_t remaining) { return {Kind::stillOpen, remaining}; }
    static WhenVerdict pastP95(int64_t remaining) { return {Kind::pastP95, remaining}; }
    static WhenVerdict finished(Kind kind) { return {kind, 0}; }

    // "By the 70% date", "Still open, 3 left", "Past the 95% date, 3 left", ...
    QString label() const;
    // All work of the forecast is finished.
    bool isFinished() const { return kind != Kind::stillOpen && kind != Kind::pastP95; }

    friend bool operator==(const WhenVerdict&, const WhenVerdict&) = default;
};

struct WhenOutcome {
    QUuid id; // the forecast record's
    CivilDate asOf;
    std::vector<CivilDate> dates;        // the days at 50, 70, 85 and 95%
    int64_t backlogThen = 0;             // the tickets of the forecast's scope, recounted
    int64_t addedSince = 0;              // created after the as-of day, not archived
    std::optional<CivilDate> finishedOn; // the day the last scope ticket finished; none while work is open
    WhenVerdict verdict;

    friend bool operator==(const WhenOutcome&, const WhenOutcome&) = default;
};

struct ByDateOutcome {
    QUuid id; // the forecast record's
    CivilDate asOf;
    CivilDate target;
    int64_t wholeWeeks = 0;      // from the as-of day to the target; the judged period
    std::vector<int64_t> counts; // "at least" counts at 50, 70, 85 and 95%
    int64_t actual = 0;          // tickets finished in the judged period

    // The levels, in order, whose count `actual` reached.
    std::vector<int64_t> levelsReached() const;

    friend bool operator==(const ByDateOutcome&, const ByDateOutcome&) = default;
};

struct CalibrationRow {
    int64_t level = 0;
    int64_t hits = 0;
    int64_t total = 0;

    // hits / total × 100, unrounded; 0 when total is 0.
    double hitPct() const;

    friend bool operator==(const CalibrationRow&, const CalibrationRow&) = default;
};

struct AccuracyReport {
    std::vector<WhenOutcome> whenOutcomes;         // newest as-of day first
    std::vector<ByDateOutcome> byDateOutcomes;     // newest as-of day first
    std::vector<CalibrationRow> whenCalibration;   // levels 50, 70, 85, 95
    std::vector<CalibrationRow> byDateCalibration; // levels 50, 70, 85, 95

    bool isEmpty() const { return whenOutcomes.empty() && byDateOutcomes.empty(); }

    friend bool operator==(const AccuracyReport&, const AccuracyReport&) = default;
};

// Judged afresh on every call; records that cannot be judged are skipped.
AccuracyReport accuracyReport(const Project& project, Instant now);
