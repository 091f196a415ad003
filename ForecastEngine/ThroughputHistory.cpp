/*
 * Builds the series of counts per period that a forecast samples, and maps provenance tiers to and
 * from their stored texts. Completion dates become sorted day numbers, so each window is counted
 * with two binary searches. Windows that start before the project's creation take a filler count
 * instead, and samples then strips the history down to plain numbers.
 */
#include "ThroughputHistory.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "ColdStart.h"

namespace {

// Both conversions read this one table, so a new tier needs its row here to survive a round trip.
constexpr std::array<std::pair<ProvenanceTier, std::string_view>, 4> tierTexts = {{
    {ProvenanceTier::actual, "actual"},
    {ProvenanceTier::userEstimated, "user_estimated"},
    {ProvenanceTier::systemDefault, "system_default"},
    {ProvenanceTier::carriedForward, "carried_forward"},
}};

} // namespace

std::string_view rawValue(ProvenanceTier tier)
{
    for (const auto& [candidate, text] : tierTexts)
        if (candidate == tier)
            return text;
    // Reached only by a tier without a row, which then reads as "actual".
    return tierTexts.front().second;
}

std::optional<ProvenanceTier> provenanceTierFromRawValue(std::string_view raw)
{
    for (const auto& [tier, text] : tierTexts)
        if (text == raw)
            return tier;
    return std::nullopt;
}

namespace ThroughputHistory {

std::vector<PeriodCount> build(std::span<const CivilDate> completionDatesUTC, CivilDate asOf,
                               CivilDate projectCreatedUTC, std::span<const int64_t> filler, ProvenanceTier fillerTier,
                               int64_t periods, int64_t periodDays)
{
    const std::vector<PeriodWindow> windows = ColdStart::windows(asOf, periods, periodDays);
    const int64_t createdDay = projectCreatedUTC.daysSinceEpoch();

    std::vector<int64_t> finishedDays;
    finishedDays.reserve(completionDatesUTC.size());
    for (const CivilDate& date : completionDatesUTC)
        finishedDays.push_back(date.daysSinceEpoch());
    // The binary searches below need ascending order; the caller may pass dates in any order.
    std::sort(finishedDays.begin(), finishedDays.end());

    std::vector<PeriodCount> history;
    history.reserve(windows.size());
    for (size_t i = 0; i < windows.size(); ++i) {
        const PeriodWindow& window = windows[i];
        const int64_t startDay = window.start.daysSinceEpoch();
        // The comparison is strict: for a window of days 10 to 16, creation on day 10 counts real
        // work, while creation on day 12 uses the filler.
        if (startDay < createdDay) {
            // A filler of the wrong length is the caller's fault; fail loudly
            // rather than read past its end.
            if (i >= filler.size())
                throw std::invalid_argument("the cold-start filler has fewer counts than periods");
            history.push_back({window, filler[i], fillerTier});
            continue;
        }
        const int64_t endDay = window.end.daysSinceEpoch();
        // With finished days 3, 5, 5, 9 and a window of 5 to 8, first is at position 1 and last at
        // 3, so the count is 2. Duplicates count separately, and both end days are included.
        const auto first = std::lower_bound(finishedDays.begin(), finishedDays.end(), startDay);
        const auto last = std::upper_bound(first, finishedDays.end(), endDay);
        history.push_back({window, static_cast<int64_t>(last - first), ProvenanceTier::actual});
    }
    return history;
}

std::vector<double> samples(std::span<const PeriodCount> history)
{
    std::vector<double> result;
    result.reserve(history.size());
    for (const PeriodCount& period : history)
        result.push_back(static_cast<double>(period.count));
    return result;
}

} // namespace ThroughputHistory
