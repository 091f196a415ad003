/*
 * Turns simulated outcomes into histogram bars and maps confidence bands to and from their text
 * form. Outcomes are counted in an ordered map, then one ascending walk carries the running count
 * that yields each bar's band and cumulative share. An empty distribution gives no bars, so the
 * total is not divided by.
 */
#include "Histogram.h"

#include <map>

#include "NumberText.h"

namespace {

// Two decimals as "%.2f" writes them, read back: removes the noise of the
// division (7 of 10,000 is 0.06999999999999999 before, 0.07 after).
double roundedToHundredths(double value)
{
    return NumberText::parseDouble(NumberText::fixed(value, 2)).value_or(value);
}

// The limits are strict: a bar with exactly 50 percent before it is already p70. One that starts
// at 45 and ends at 65 stays p50.
HistogramBand bandStartingAt(double shareBefore)
{
    if (shareBefore < 50)
        return HistogramBand::p50;
    if (shareBefore < 70)
        return HistogramBand::p70;
    if (shareBefore < 85)
        return HistogramBand::p85;
    if (shareBefore < 95)
        return HistogramBand::p95;
    return HistogramBand::tail;
}

} // namespace

std::string_view rawValue(HistogramBand band)
{
    switch (band) {
    case HistogramBand::p50:
        return "p50";
    case HistogramBand::p70:
        return "p70";
    case HistogramBand::p85:
        return "p85";
    case HistogramBand::p95:
        return "p95";
    case HistogramBand::tail:
        break;
    }
    return "tail";
}

std::optional<HistogramBand> histogramBandFromRawValue(std::string_view raw)
{
    // Searching through rawValue keeps both directions in agreement; the match is exact, including
    // case.
    for (HistogramBand band :
         {HistogramBand::p50, HistogramBand::p70, HistogramBand::p85, HistogramBand::p95, HistogramBand::tail})
        if (rawValue(band) == raw)
            return band;
    return std::nullopt;
}

std::vector<HistogramBin> buildHistogram(std::span<const int64_t> periodsDistribution, int64_t iterations,
                                         CivilDate runAt, int64_t periodDays)
{
    // At most a few hundred distinct outcomes; an ordered map also walks them
    // in ascending order.
    std::map<int64_t, int64_t> counts;
    for (int64_t outcome : periodsDistribution)
        ++counts[outcome];
    const double total =
        static_cast<double>(iterations != 0 ? iterations : static_cast<int64_t>(periodsDistribution.size()));

    std::vector<HistogramBin> bins;
    bins.reserve(counts.size());
    int64_t before = 0;
    for (const auto& [period, count] : counts) {
        HistogramBin bin;
        bin.period = period;
        bin.count = count;
        // Must be read before this bar's count is added to the running count, since the band
        // depends on where the bar starts.
        bin.band = bandStartingAt(static_cast<double>(before) / total * 100);
        bin.probabilityPct = roundedToHundredths(static_cast<double>(count) / total * 100);
        before += count;
        // Rounded from the running count rather than summed from rounded shares: three equal
        // outcomes end at 100, not at 3 × 33.33 = 99.99.
        bin.cumulativePct = roundedToHundredths(static_cast<double>(before) / total * 100);
        bin.date = runAt.addingDays(periodDays * period);
        bins.push_back(bin);
    }
    return bins;
}
