/*
 * Turns a project's logged forecasts into a time series and puts a new forecast into plain
 * sentences. forecastHistory filters and sorts the records, previousForecast picks from that
 * series the point to compare with, and ForecastNarrative::lines uses that point to tell how far
 * the 85% date has moved. The run order set by the first step matters to the second, which lets
 * the last match win.
 */
#include "Reports/ForecastHistory.h"

#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"

#include <algorithm>
#include <cstdlib>

#include "NumberText.h"

std::vector<ForecastHistoryPoint> forecastHistory(const Project& project)
{
    // The thread check goes through the model context, so a project that has none is read without
    // it.
    if (project.modelContext())
        project.modelContext()->requireOwningThread();

    std::vector<ForecastHistoryPoint> points;
    for (const ForecastRecord* record : project.forecasts()) {
        if (record->kind() == ForecastKind::byDate)
            continue;
        // Days are read by position: an unreadable day leaves the record out
        // rather than moving a later day onto its level.
        const std::vector<std::optional<CivilDate>> days = record->resultDates();
        // The length is tested first, which keeps the reads by position within the list. The 70%
        // day at position 1 must be readable too, although no point stores it.
        if (days.size() < 4
            || !std::all_of(days.begin(), days.begin() + 4, [](const auto& d) { return d.has_value(); }))
            continue;
        const std::optional<CivilDate> asOf = record->asOf();
        if (!asOf)
            continue;
        points.push_back({record->id(), record->runAt(), *asOf, record->backlog(), *days[0], *days[2], *days[3],
                          record->commitment(), record->confidencePct()});
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const ForecastHistoryPoint& a, const ForecastHistoryPoint& b) { return a.runAt < b.runAt; });
    return points;
}

// Walks the whole history without stopping, so the latest run wins even when its as-of day is not
// the latest. With as-of days 3, 8 and 7 May in run order and `asOf` 9 May, the answer is the
// point of 7 May. No earlier day, or an empty history, gives none.
std::optional<ForecastHistoryPoint> previousForecast(const std::vector<ForecastHistoryPoint>& history, CivilDate asOf)
{
    std::optional<ForecastHistoryPoint> previous;
    for (const ForecastHistoryPoint& point : history)
        if (point.asOf.daysSinceEpoch() < asOf.daysSinceEpoch())
            previous = point;
    return previous;
}

QStringList ForecastNarrative::lines(const WhenForecast& forecast, const std::optional<ForecastHistoryPoint>& previous)
{
    // Tested before the dates are looked up, so finished work is not reported as too little
    // history when the dates are absent.
    const int64_t backlog = forecast.backlog;
    if (backlog == 0)
        return {QStringLiteral("Nothing remains: all of the planned work is done.")};
    const auto p50 = forecast.dates.find(50);
    const auto p85 = forecast.dates.find(85);
    const auto p95 = forecast.dates.find(95);
    if (p50 == forecast.dates.end() || p85 == forecast.dates.end() || p95 == forecast.dates.end())
        return {QStringLiteral("There is not enough finished work yet to give a reliable date.")};

    QStringList lines;
    if (forecast.inconclusive)
        lines.append(QStringLiteral(
            "The history holds too little finished work for a reliable date; treat the dates below as rough."));
    lines.append(QStringLiteral("We are 85% confident the remaining ") + plainIntegerText(backlog)
                 + (backlog == 1 ? QStringLiteral(" ticket") : QStringLiteral(" tickets"))
                 + QStringLiteral(" will be finished by ") + displayText(p85->second) + QStringLiteral("."));
    lines.append(QStringLiteral("Half of the simulated outcomes finish by ") + displayText(p50->second)
                 + QStringLiteral(", and 95% finish by ") + displayText(p95->second) + QStringLiteral("."));
    if (forecast.commitment && forecast.commitmentConfidencePct) {
        // Rounded before the word is chosen, so that the two agree: 84.6 prints as 85% and reads
        // "high", 49.4 prints as 49% and reads "low".
        const double chance = NumberText::roundHalfAwayFromZero(*forecast.commitmentConfidencePct);
        const QString word = chance < 50   ? QStringLiteral("low")
                             : chance < 85 ? QStringLiteral("moderate")
                                           : QStringLiteral("high");
        lines.append(QStringLiteral("The agreed date is ") + displayText(*forecast.commitment)
                     + QStringLiteral(". The chance of meeting it is ")
                     + QString::fromStdString(NumberText::fixed(chance, 0)) + QStringLiteral("% (") + word
                     + QStringLiteral(" confidence)."));
    }
    if (!previous)
        return lines;

    // Positive when the new date is the later one: 10 May then and 13 May now give 3, "later by 3
    // days"; 9 May now gives -1, "earlier by 1 day".
    const int64_t moved = daysSince(p85->second, previous->p85);
    if (moved == 0) {
        lines.append(QStringLiteral("The 85% date has not moved since the forecast of ") + displayText(previous->asOf)
                     + QStringLiteral("."));
    } else {
        const int64_t days = std::llabs(moved);
        lines.append(QStringLiteral("Since the forecast of ") + displayText(previous->asOf)
                     + QStringLiteral(", the 85% date has moved ")
                     + (moved > 0 ? QStringLiteral("later") : QStringLiteral("earlier")) + QStringLiteral(" by ")
                     + plainIntegerText(days) + (days == 1 ? QStringLiteral(" day.") : QStringLiteral(" days.")));
    }
    return lines;
}
