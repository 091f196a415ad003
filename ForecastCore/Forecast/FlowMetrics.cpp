#include "Forecast/FlowMetrics.h"

#include <algorithm>
#include <cmath>

#include "ColdStart.h"
#include "MonteCarlo.h"

namespace {

constexpr double secondsPerDay = 86'400.0;
// Day numbers beyond this are no real dates and would overflow an integer.
constexpr double dayNumberLimit = 1e15;

// floor(seconds / 86,400); none for an instant that is not finite.
std::optional<int64_t> utcDayNumber(Instant instant)
{
    const double day = std::floor(instant.secondsSince1970 / secondsPerDay);
    if (!(std::fabs(day) <= dayNumberLimit))
        return std::nullopt;
    return static_cast<int64_t>(day);
}

// The first index i in 0 ..< days at whose day's end (UTC midnight after
// firstDay + i) the instant lies in the past; `days` when at none.
int64_t firstDayEndAfter(std::optional<Instant> instant, int64_t firstDay, int64_t days)
{
    if (!instant || std::isnan(instant->secondsSince1970))
        return days;
    const double seconds = instant->secondsSince1970;
    if (seconds / secondsPerDay < -dayNumberLimit)
        return 0;
    if (seconds / secondsPerDay > dayNumberLimit)
        return days;
    // Start from the floor and settle on the exact comparison the rule names,
    // seconds < end of day, so rounding in the division cannot move a ticket.
    int64_t day = static_cast<int64_t>(std::floor(seconds / secondsPerDay));
    while (seconds >= static_cast<double>(day + 1) * secondsPerDay)
        ++day;
    while (seconds < static_cast<double>(day) * secondsPerDay)
        --day;
    return std::clamp<int64_t>(day - firstDay, 0, days);
}

} // namespace

std::optional<double> cycleDaysBetween(std::optional<Instant> startedAt, std::optional<Instant> completedAt)
{
    if (!startedAt || !completedAt)
        return std::nullopt;
    return completedAt->secondsSince(*startedAt) / secondsPerDay;
}

namespace FlowMetrics {

std::vector<WeekThroughput> weeklyThroughput(const std::vector<FlowTicket>& tickets, CivilDate asOf, int64_t weeks)
{
    if (weeks <= 0)
        return {};
    std::vector<WeekThroughput> result;
    result.reserve(static_cast<size_t>(weeks));
    for (const PeriodWindow& window : ColdStart::windows(asOf, weeks, 7))
        result.push_back({window.start, window.end, 0});

    // The windows are contiguous, so a finish day picks its window by division.
    const int64_t firstDay = result.front().start.daysSinceEpoch();
    const int64_t lastDay = asOf.daysSinceEpoch();
    for (const FlowTicket& ticket : tickets) {
        if (!ticket.completedAt)
            continue;
        const auto day = utcDayNumber(*ticket.completedAt);
        if (!day || *day < firstDay || *day > lastDay)
            continue;
        ++result[static_cast<size_t>((*day - firstDay) / 7)].count;
    }
    return result;
}

std::vector<CycleTimePoint> cycleTimes(const std::vector<FlowTicket>& tickets, std::optional<Instant> since)
{
    std::vector<CycleTimePoint> points;
    for (const FlowTicket& ticket : tickets) {
        if (!ticket.completedAt || !ticket.cycleDays)
            continue;
        if (since && *ticket.completedAt < *since)
            continue;
        points.push_back({ticket.id, ticket.reference, ticket.title, *ticket.completedAt, *ticket.cycleDays});
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const CycleTimePoint& a, const CycleTimePoint& b) { return a.completedAt < b.completedAt; });
    return points;
}

std::optional<CycleTimeSummary> summary(const std::vector<CycleTimePoint>& points)
{
    if (points.empty())
        return std::nullopt;
    std::vector<double> days;
    days.reserve(points.size());
    for (const CycleTimePoint& point : points)
        days.push_back(point.days);
    std::sort(days.begin(), days.end());

    double sum = 0;
    for (double value : days)
        sum += value;
    CycleTimeSummary result;
    result.count = static_cast<int64_t>(days.size());
    result.average = sum / static_cast<double>(days.size());
    result.p50 = percentile(days, 50);
    result.p70 = percentile(days, 70);
    result.p85 = percentile(days, 85);
    result.p95 = percentile(days, 95);
    return result;
}

std::vector<AgePoint> ages(const std::vector<FlowTicket>& tickets, Instant now)
{
    std::vector<AgePoint> points;
    for (const FlowTicket& ticket : tickets) {
        if (!ticket.inProgressNow || ticket.completedAt || !ticket.startedAt)
            continue;
        const double age = now.secondsSince(*ticket.startedAt) / secondsPerDay;
        points.push_back({ticket.id, ticket.reference, ticket.title, *ticket.startedAt, age > 0 ? age : 0.0});
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const AgePoint& a, const AgePoint& b) { return a.ageDays > b.ageDays; });
    return points;
}

std::vector<FlowDay> cumulativeFlow(const std::vector<FlowTicket>& tickets, CivilDate asOf, int64_t days)
{
    const int64_t dayCount = std::max<int64_t>(days, 1);
    const int64_t firstDay = asOf.daysSinceEpoch() - (dayCount - 1);

    // Each state holds from the first day whose end passes its instant, so a
    // ticket contributes one interval per state: mark where each begins and
    // ends, then add the marks up in one sweep.
    std::vector<int64_t> backlogMarks(static_cast<size_t>(dayCount) + 1);
    std::vector<int64_t> progressMarks(static_cast<size_t>(dayCount) + 1);
    std::vector<int64_t> doneMarks(static_cast<size_t>(dayCount) + 1);
    for (const FlowTicket& ticket : tickets) {
        const int64_t done = firstDayEndAfter(ticket.completedAt, firstDay, dayCount);
        const int64_t started = std::min(firstDayEndAfter(ticket.startedAt, firstDay, dayCount), done);
        const int64_t created = std::min(firstDayEndAfter(ticket.createdAt, firstDay, dayCount), started);
        ++doneMarks[static_cast<size_t>(done)];
        ++progressMarks[static_cast<size_t>(started)];
        --progressMarks[static_cast<size_t>(done)];
        ++backlogMarks[static_cast<size_t>(created)];
        --backlogMarks[static_cast<size_t>(started)];
    }

    std::vector<FlowDay> result;
    result.reserve(static_cast<size_t>(dayCount));
    int64_t backlog = 0;
    int64_t inProgress = 0;
    int64_t done = 0;
    for (int64_t i = 0; i < dayCount; ++i) {
        const auto index = static_cast<size_t>(i);
        backlog += backlogMarks[index];
        inProgress += progressMarks[index];
        done += doneMarks[index];
        result.push_back({CivilDate::fromDaysSinceEpoch(firstDay + i), backlog, inProgress, done});
    }
    return result;
}

} // namespace FlowMetrics
