/*
 * Measures a project's flow and puts the result into sentences. flowHealth takes one list of
 * tickets from the project and derives throughput, cycle time and ages from it, then adds the
 * column breaches and the count of real weeks. The trend is judged from two four-week means.
 * flowHealthNotes runs last because it reads the other fields, and it works from the FlowHealth
 * alone, without the project.
 */
#include "Reports/FlowHealth.h"

#include "Forecast/FlowMetricsSnapshot.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"

#include <algorithm>

#include "NumberText.h"

namespace {

QString oneDecimal(double value) { return QString::fromStdString(NumberText::fixed(value, 1)); }

// Days to one decimal below 10, whole days from 10 on.
QString cycleDaysText(double days) { return QString::fromStdString(NumberText::fixed(days, days < 10 ? 1 : 0)); }

// Mean count of the windows in [first, last). The divisor is at least 1, so an empty range gives 0
// instead of dividing by zero.
double meanCount(std::vector<WeekThroughput>::const_iterator first, std::vector<WeekThroughput>::const_iterator last)
{
    int64_t sum = 0;
    for (auto it = first; it != last; ++it)
        sum += it->count;
    const auto windows = static_cast<double>(std::max<std::ptrdiff_t>(last - first, 1));
    return static_cast<double>(sum) / windows;
}

} // namespace

QString rawValue(ThroughputTrend trend)
{
    switch (trend) {
    case ThroughputTrend::up:
        return QStringLiteral("up");
    case ThroughputTrend::level:
        return QStringLiteral("level");
    case ThroughputTrend::down:
        return QStringLiteral("down");
    }
    return {};
}

// Tries each listed trend against rawValue, so a new trend must also enter allThroughputTrends to
// be read back. Unknown text gives none.
std::optional<ThroughputTrend> throughputTrendFromRawValue(const QString& text)
{
    for (ThroughputTrend trend : allThroughputTrends)
        if (rawValue(trend) == text)
            return trend;
    return std::nullopt;
}

QString label(ThroughputTrend trend)
{
    switch (trend) {
    case ThroughputTrend::up:
        return QStringLiteral("Rising");
    case ThroughputTrend::level:
        return QStringLiteral("Steady");
    case ThroughputTrend::down:
        return QStringLiteral("Falling");
    }
    return {};
}

// With a prior mean of 5, a recent 6.5 is up and 3.5 is down, while 6 and 4 lie on the limits and
// stay level.
ThroughputTrend throughputTrend(double recent, double prior)
{
    if (prior == 0)
        return recent == 0 ? ThroughputTrend::level : ThroughputTrend::up;
    if (recent > 1.2 * prior)
        return ThroughputTrend::up;
    if (recent < 0.8 * prior)
        return ThroughputTrend::down;
    return ThroughputTrend::level;
}

// The trend is taken as stored in health and not worked out again from the means, which are
// rounded here for display. A caller that fills a FlowHealth by hand must therefore set the trend
// too.
QStringList flowHealthNotes(const FlowHealth& health)
{
    QStringList notes;
    const QString recent = oneDecimal(health.recentThroughput);
    const QString prior = oneDecimal(health.priorThroughput);
    switch (health.trend) {
    case ThroughputTrend::up:
        notes.append(QStringLiteral("Throughput is rising: ") + recent
                     + QStringLiteral(" tickets a week over the last four weeks, against ") + prior
                     + QStringLiteral(" in the four before."));
        break;
    case ThroughputTrend::down:
        notes.append(QStringLiteral("Throughput is falling: ") + recent
                     + QStringLiteral(" tickets a week over the last four weeks, against ") + prior
                     + QStringLiteral(" in the four before."));
        break;
    case ThroughputTrend::level:
        notes.append(QStringLiteral("Throughput is steady at about ") + recent
                     + QStringLiteral(" tickets a week over the last four weeks (") + prior
                     + QStringLiteral(" in the four before)."));
        break;
    }

    // Both percentiles come from the same optional summary, so it must be tested before either is
    // read.
    if (!health.cycle) {
        notes.append(QStringLiteral("No ticket has finished in the last 12 weeks, so there is no cycle time yet."));
    } else {
        notes.append(
            QStringLiteral("Half of the tickets finished in the last 12 weeks took ") + cycleDaysText(health.cycle->p50)
            + QStringLiteral(" days or less from start to finish, and 85% took ") + cycleDaysText(health.cycle->p85)
            + QStringLiteral(" days or less (") + plainIntegerText(health.cycle->count)
            + (health.cycle->count == 1 ? QStringLiteral(" ticket).") : QStringLiteral(" tickets).")));
    }

    // The reassuring sentence needs both work in progress and a cycle time: without an 85% mark
    // nothing was compared, and silence is the honest answer.
    if (health.ageingOverP85 > 0) {
        const bool one = health.ageingOverP85 == 1;
        notes.append(plainIntegerText(health.ageingOverP85)
                     + (one ? QStringLiteral(" ticket in progress is") : QStringLiteral(" tickets in progress are"))
                     + QStringLiteral(" older than 85% of finished work and probably need attention."));
    } else if (health.inProgress > 0 && health.cycle) {
        notes.append(QStringLiteral("No in-progress ticket is older than 85% of finished work."));
    }

    for (const WIPBreach& breach : health.wipBreaches)
        notes.append(breach.columnName + QStringLiteral(" holds ") + plainIntegerText(breach.count)
                     + QStringLiteral(" tickets against a limit of ") + plainIntegerText(breach.limit)
                     + QStringLiteral("."));

    // With fewer than four real weeks, the four recent windows cannot all have begun after the
    // project was created, so their mean includes time before it existed.
    if (health.realWeeks < 4)
        notes.append(QStringLiteral("Only ") + plainIntegerText(health.realWeeks)
                     + (health.realWeeks == 1 ? QStringLiteral(" week") : QStringLiteral(" weeks"))
                     + QStringLiteral(" of real history exist, so read the trends with caution."));
    return notes;
}

FlowHealth flowHealth(const Project& project, Instant now)
{
    if (project.modelContext())
        project.modelContext()->requireOwningThread();

    // Windows and cycle time are counted in UTC days, so the numbers do not depend on the reader's
    // time zone. Ages below use the exact moment instead.
    const CivilDate asOf = civilDateUTC(now);
    const std::vector<FlowTicket> tickets = flowTickets(project);
    const std::vector<WeekThroughput> weeks = FlowMetrics::weeklyThroughput(tickets, asOf, 12);

    FlowHealth health;
    const auto n = static_cast<std::ptrdiff_t>(weeks.size());
    // Of 12 windows, positions 8 to 11 are recent and 4 to 7 prior; the first four play no part in
    // the trend. The lower bound of 0 keeps the iterators inside a shorter list: with 6 windows
    // the prior range has just 2, and meanCount divides by 2.
    const auto recentBegin = weeks.begin() + std::max<std::ptrdiff_t>(n - 4, 0);
    const auto priorBegin = weeks.begin() + std::max<std::ptrdiff_t>(n - 8, 0);
    health.recentThroughput = meanCount(recentBegin, weeks.end());
    health.priorThroughput = meanCount(priorBegin, recentBegin);
    health.trend = throughputTrend(health.recentThroughput, health.priorThroughput);

    // Today is itself one of the 84 days, so the period begins 83 days back, at midnight UTC.
    health.cycle = FlowMetrics::summary(FlowMetrics::cycleTimes(tickets, utcMidnight(asOf.addingDays(-83))));
    const std::vector<AgePoint> ages = FlowMetrics::ages(tickets, now);
    health.inProgress = static_cast<int64_t>(ages.size());
    // Without a cycle time there is no 85% mark, and the count stays 0. A ticket exactly at the
    // mark is not counted as ageing.
    if (health.cycle)
        health.ageingOverP85 =
            std::count_if(ages.begin(), ages.end(), [&](const AgePoint& p) { return p.ageDays > health.cycle->p85; });
    health.wipBreaches = wipBreaches(project);
    // A window already under way when the project was created is not real: for a project created
    // at noon, the window that began at midnight of that day does not count.
    health.realWeeks = std::count_if(weeks.begin(), weeks.end(), [&](const WeekThroughput& week) {
        return utcMidnight(week.start) >= project.createdAt();
    });
    health.notes = flowHealthNotes(health);
    return health;
}
