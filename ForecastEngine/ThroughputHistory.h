#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "CivilDate.h"

// The weekly throughput history a forecast samples: consecutive windows ending
// on the as-of day, each with the number of tickets finished in it, or with a
// stored cold-start count where the project did not exist yet. Every count
// says where it comes from, so that views can tell how much rests on real work.

enum class ProvenanceTier { actual, userEstimated, systemDefault, carriedForward };

// "actual", "user_estimated", "system_default", "carried_forward": the stored form.
std::string_view rawValue(ProvenanceTier tier);
// Exactly one of the stored texts, or no value: no trimming, case matters.
std::optional<ProvenanceTier> provenanceTierFromRawValue(std::string_view raw);

// Both days belong to the window.
struct PeriodWindow {
    CivilDate start;
    CivilDate end;

    friend bool operator==(const PeriodWindow&, const PeriodWindow&) = default;
};

struct PeriodCount {
    PeriodWindow window;
    int64_t count = 0;
    ProvenanceTier provenance = ProvenanceTier::actual;

    friend bool operator==(const PeriodCount&, const PeriodCount&) = default;
};

namespace ThroughputHistory {

// One count per window of `ColdStart::windows(asOf, periods, periodDays)`,
// oldest first. A window that starts before the project's creation day takes
// filler[i] (i its position) with `fillerTier`, even where tickets finished in
// it; the others count the finished days they contain. `filler` holds one
// count per period.
std::vector<PeriodCount> build(std::span<const CivilDate> completionDatesUTC, CivilDate asOf,
                               CivilDate projectCreatedUTC, std::span<const int64_t> filler, ProvenanceTier fillerTier,
                               int64_t periods, int64_t periodDays);

// The counts as doubles, in the same order: the samples of a forecast.
std::vector<double> samples(std::span<const PeriodCount> history);

} // namespace ThroughputHistory
