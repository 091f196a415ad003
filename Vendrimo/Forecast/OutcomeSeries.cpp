/*
 * Turns a forecast's histogram and dates into chart-ready values, and maps bands and provenance
 * tiers to their labels and colours. The histogram path runs in two steps: weekly() fills the gaps
 * between bins, and smoothed() can then average the evenly spaced result. The functions share no
 * state.
 */
#include "Forecast/OutcomeSeries.h"

#include <utility>

namespace OutcomeSeries {

std::vector<WeekPoint> weekly(const std::vector<HistogramBin>& histogram)
{
    if (histogram.empty())
        return {};
    // Bins are looked up by period; if two share one, the later bin replaces the earlier.
    std::map<int64_t, std::pair<double, HistogramBand>> bins;
    for (const HistogramBin& bin : histogram)
        bins[bin.period] = {double(bin.count), bin.band};
    // The front and back are taken as the earliest and latest period, so the bins must arrive in
    // ascending order.
    const int64_t first = histogram.front().period;
    const int64_t last = histogram.back().period;
    std::vector<WeekPoint> points;
    // Three more than the difference: bins from 10 to 12 give weeks 9 to 13, which is 12 - 10 + 3
    // = 5 points.
    points.reserve(std::size_t(last - first + 3));
    // Starting with the first bin's band gives the empty week before it a band too; later gaps
    // keep the band of the last bin passed.
    HistogramBand band = histogram.front().band;
    for (int64_t week = first - 1; week <= last + 1; ++week) {
        const auto found = bins.find(week);
        if (found != bins.end())
            band = found->second.second;
        points.push_back({week, found != bins.end() ? found->second.first : 0.0, band});
    }
    return points;
}

std::vector<WeekPoint> smoothed(const std::vector<WeekPoint>& weekly)
{
    if (weekly.size() < 3)
        return weekly;
    std::vector<WeekPoint> points = weekly;
    // Neighbours are read from the untouched input, not from points, or smoothed values would feed
    // into the next ones. Counts 0, 4, 0 become 1, 2, 1; as an end stands in for its missing
    // neighbour, the total of 4 is kept.
    for (std::size_t i = 0; i < weekly.size(); ++i) {
        const double before = weekly[i == 0 ? i : i - 1].count;
        const double after = weekly[i + 1 == weekly.size() ? i : i + 1].count;
        points[i].count = 0.5 * weekly[i].count + 0.25 * before + 0.25 * after;
    }
    return points;
}

std::vector<LevelMarker> markers(const std::map<int64_t, double>& periods)
{
    std::vector<LevelMarker> result;
    for (auto [level, colour] :
         {std::pair(int64_t(50), NamedColour::green), std::pair(int64_t(85), NamedColour::orange),
          std::pair(int64_t(95), NamedColour::red)}) {
        // Levels are looked up one by one, so any other level in the map, such as 70, gets no
        // marker, and the result is in rising order of level.
        const auto found = periods.find(level);
        if (found != periods.end())
            result.push_back({level, found->second, colour});
    }
    return result;
}

} // namespace OutcomeSeries

QString bandLabel(HistogramBand band)
{
    switch (band) {
    case HistogramBand::p50:
        return QStringLiteral("P50");
    case HistogramBand::p70:
        return QStringLiteral("P70");
    case HistogramBand::p85:
        return QStringLiteral("P85");
    case HistogramBand::p95:
        return QStringLiteral("P95");
    case HistogramBand::tail:
        // The tail leaves the switch for the final return, which also gives any value outside the
        // enumerators a label.
        break;
    }
    return QStringLiteral("Beyond P95");
}

NamedColour bandColour(HistogramBand band)
{
    switch (band) {
    case HistogramBand::p50:
        return NamedColour::green;
    case HistogramBand::p70:
        return NamedColour::yellow;
    case HistogramBand::p85:
        return NamedColour::orange;
    case HistogramBand::p95:
        return NamedColour::red;
    case HistogramBand::tail:
        break;
    }
    return NamedColour::grey;
}

QString sourceLabel(ProvenanceTier tier)
{
    switch (tier) {
    case ProvenanceTier::actual:
        return QStringLiteral("Finished work");
    case ProvenanceTier::userEstimated:
        return QStringLiteral("Your estimate");
    case ProvenanceTier::systemDefault:
        return QStringLiteral("Default estimate");
    case ProvenanceTier::carriedForward:
        break;
    }
    return QStringLiteral("Carried forward");
}

NamedColour sourceColour(ProvenanceTier tier)
{
    switch (tier) {
    case ProvenanceTier::actual:
        return NamedColour::blue;
    case ProvenanceTier::userEstimated:
        return NamedColour::orange;
    // Both tiers end up grey, so only sourceLabel() tells them apart.
    case ProvenanceTier::systemDefault:
    case ProvenanceTier::carriedForward:
        break;
    }
    return NamedColour::grey;
}
