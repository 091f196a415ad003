/*
 * Holds past forecasts against what the tickets did afterwards. accuracyReport builds one
 * TicketTimes from the project, then passes each record to judgeByDate or judgeWhen, which return
 * none when the record cannot be judged, or not yet. The outcomes are sorted newest first and then
 * counted into calibration rows, one per accuracy level and kind of forecast. Days are UTC days
 * throughout, and a forecast's own day belongs to the time before it: what happens from the next
 * midnight on counts as after.
 */
#include "Reports/ForecastAccuracy.h"

#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double secondsPerDay = 86'400.0;

// Midnight UTC at the start of the day after `day`.
double endOfDay(CivilDate day) { return static_cast<double>(day.daysSinceEpoch() + 1) * secondsPerDay; }

// Rounds down, not towards zero, so that a moment before 1970 lands on its own day: one second
// before the epoch is day -1, where a plain cast would give 0.
int64_t utcDayNumber(double seconds) { return static_cast<int64_t>(std::floor(seconds / secondsPerDay)); }

// The project's tickets as sorted times, so that each forecast is judged with
// a few binary searches instead of a walk over every ticket.
class TicketTimes {
public:
    // Takes a snapshot in one pass; later changes to the project are not seen. An archived ticket
    // still counts if it was finished, but an unfinished archived one enters no list.
    explicit TicketTimes(const Project& project)
    {
        const std::size_t n = project.tickets().items().size();
        m_openCreated.reserve(n);
        m_activeCreated.reserve(n);
        m_finishedByCreation.reserve(n);
        m_completed.reserve(n);
        for (const Ticket* ticket : project.tickets()) {
            const double created = ticket->createdAt().secondsSince1970;
            if (!ticket->isArchived())
                m_activeCreated.push_back(created);
            if (const auto& completedAt = ticket->completedAt()) {
                const double completed = completedAt->secondsSince1970;
                m_finishedByCreation.push_back({created, completed});
                m_completed.push_back(completed);
                // Kept apart because finishedCreatedBeforeAndCompletedFrom must correct its
                // subtraction for them.
                if (completed < created)
                    m_finishedBeforeCreated.push_back({created, completed});
            } else if (!ticket->isArchived()) {
                m_openCreated.push_back(created);
            }
        }
        std::sort(m_openCreated.begin(), m_openCreated.end());
        std::sort(m_activeCreated.begin(), m_activeCreated.end());
        std::sort(m_completed.begin(), m_completed.end());
        std::sort(m_finishedByCreation.begin(), m_finishedByCreation.end());
        // Must follow the sort, since each entry is the latest finish among the tickets up to that
        // position. Finishes 9, 5, 12 in order of creation give 9, 9, 12.
        m_latestCompletion.reserve(m_finishedByCreation.size());
        double latest = -HUGE_VAL;
        for (const Times& t : m_finishedByCreation)
            m_latestCompletion.push_back(latest = std::max(latest, t.completed));
    }

    // Not archived, never finished, created before `end`.
    int64_t openCreatedBefore(double end) const { return countBefore(m_openCreated, end); }

    // Not archived, created at or after `end`.
    int64_t activeCreatedFrom(double end) const
    {
        // Everything not created before `end` was created at or after it, so one search is enough.
        return static_cast<int64_t>(m_activeCreated.size()) - countBefore(m_activeCreated, end);
    }

    // Finished (archived or not) in [from, to).
    int64_t completedIn(double from, double to) const
    {
        // If `to` lies before `from` the difference would be negative; such a range counts as 0.
        return std::max<int64_t>(countBefore(m_completed, to) - countBefore(m_completed, from), 0);
    }

    // Answers two questions about the same tickets, how many and when the last one finished, from
    // a single search by creation time.
    struct FinishedScope {
        int64_t count = 0;
        double latestCompletion = 0; // meaningful when count > 0
    };

    // Created before `end` and finished at or after it, archived or not.
    FinishedScope finishedCreatedBeforeAndCompletedFrom(double end) const
    {
        // The number of tickets created before `end`, which is also the position just past the
        // last of them.
        const auto createdBefore =
            static_cast<std::size_t>(std::lower_bound(m_finishedByCreation.begin(), m_finishedByCreation.end(), end,
                                                      [](const Times& t, double value) { return t.created < value; })
                                     - m_finishedByCreation.begin());
        // Of those created before `end`, the ones finished before it. A ticket
        // finished before `end` was created before it too, unless its dates run
        // backwards; those few are counted apart.
        int64_t finishedBefore = countBefore(m_completed, end);
        // Takes out the tickets created at or after `end` but finished before it, as they are not
        // in createdBefore. With 5 created before `end`, 3 finished before it and one of those 3
        // running backwards, 2 remain to subtract and the count is 3.
        for (const Times& t : m_finishedBeforeCreated)
            if (t.completed < end && t.created >= end)
                --finishedBefore;
        FinishedScope scope;
        scope.count = static_cast<int64_t>(createdBefore) - finishedBefore;
        // When any of them finished at or after `end`, the latest finish of all
        // created before `end` is one of those.
        if (scope.count > 0)
            scope.latestCompletion = m_latestCompletion[createdBefore - 1];
        return scope;
    }

private:
    // Creation time must stay the first key of the order, because the search above looks for a
    // position by creation time alone.
    struct Times {
        double created;
        double completed;
        friend bool operator<(const Times& a, const Times& b)
        {
            return a.created < b.created || (a.created == b.created && a.completed < b.completed);
        }
    };

    // The list must be sorted. A time equal to `value` is not counted, which makes the ranges
    // built on this include their start and exclude their end.
    static int64_t countBefore(const std::vector<double>& sorted, double value)
    {
        return std::lower_bound(sorted.begin(), sorted.end(), value) - sorted.begin();
    }

    // Creation times in seconds since 1970, of tickets neither finished nor archived;
    // m_activeCreated also holds the finished ones that are not archived.
    std::vector<double> m_openCreated;
    std::vector<double> m_activeCreated;
    std::vector<double> m_completed;
    std::vector<Times> m_finishedByCreation;
    std::vector<double> m_latestCompletion; // running maximum along m_finishedByCreation
    // In no particular order, since it is walked in full for each forecast.
    std::vector<Times> m_finishedBeforeCreated;
};

// Takes the first date not passed, so the dates must run from the 50% level to the 95% one.
// Finishing on the date itself is within it, and `dates` must hold at least four.
WhenVerdict verdictFor(int64_t finishedDay, const std::vector<CivilDate>& dates)
{
    using Kind = WhenVerdict::Kind;
    constexpr Kind within[] = {Kind::withinP50, Kind::withinP70, Kind::withinP85, Kind::withinP95};
    for (std::size_t i = 0; i < 4; ++i)
        if (finishedDay <= dates[i].daysSinceEpoch())
            return WhenVerdict::finished(within[i]);
    return WhenVerdict::finished(Kind::later);
}

// Judges the tickets that existed at the end of the forecast's day and were unfinished then.
// Tickets added later are reported but do not change the verdict.
std::optional<WhenOutcome> judgeWhen(const ForecastRecord& record, CivilDate asOf, int64_t today,
                                     const TicketTimes& times)
{
    // Days are read by position: an unreadable day leaves the record out
    // rather than moving a later day onto its level.
    const std::vector<std::optional<CivilDate>> days = record.resultDates();
    if (days.size() < 4 || record.backlog() < 1)
        return std::nullopt;
    std::vector<CivilDate> dates;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!days[i])
            return std::nullopt;
        dates.push_back(*days[i]);
    }

    const double end = endOfDay(asOf);
    const int64_t open = times.openCreatedBefore(end);
    const TicketTimes::FinishedScope finished = times.finishedCreatedBeforeAndCompletedFrom(end);
    // None of that work can be found in the project now, so there is nothing to judge.
    if (open + finished.count == 0)
        return std::nullopt;

    WhenOutcome outcome;
    outcome.id = record.id();
    outcome.asOf = asOf;
    // Counted again from today's tickets, so it can differ from the backlog the record itself
    // stores.
    outcome.backlogThen = open + finished.count;
    outcome.addedSince = times.activeCreatedFrom(end);
    // With nothing open, the check above guarantees a finished ticket, so latestCompletion is
    // meaningful here. The last finish decides the day for the whole backlog.
    if (open == 0) {
        const int64_t finishedDay = utcDayNumber(finished.latestCompletion);
        outcome.finishedOn = CivilDate::fromDaysSinceEpoch(finishedDay);
        outcome.verdict = verdictFor(finishedDay, dates);
    } else {
        // On the 95% date itself the work is still open; it is past from the next day on.
        outcome.verdict = dates[3].daysSinceEpoch() < today ? WhenVerdict::pastP95(open) : WhenVerdict::stillOpen(open);
    }
    // Moved last, because the verdict above still reads the dates.
    outcome.dates = std::move(dates);
    return outcome;
}

// Compares the forecast counts with the tickets finished over whole weeks after the forecast's
// day, whatever their creation date.
std::optional<ByDateOutcome> judgeByDate(const ForecastRecord& record, CivilDate asOf, int64_t today,
                                         const TicketTimes& times)
{
    const std::optional<CivilDate> target = record.target();
    if (!target || record.resultCounts().size() < 4)
        return std::nullopt;
    const int64_t span = daysSince(*target, asOf);
    if (span < 7)
        return std::nullopt;
    // A target 17 days away gives 2 whole weeks, so finishes are counted over the 14 days after
    // asOf and the last 3 days are left out. The forecast can thus be judged before its target
    // day.
    const int64_t wholeWeeks = span / 7;
    const CivilDate lastDay = asOf.addingDays(7 * wholeWeeks);
    if (lastDay.daysSinceEpoch() > today)
        return std::nullopt;

    ByDateOutcome outcome;
    outcome.id = record.id();
    outcome.asOf = asOf;
    outcome.target = *target;
    outcome.wholeWeeks = wholeWeeks;
    outcome.counts.assign(record.resultCounts().begin(), record.resultCounts().begin() + 4);
    outcome.actual = times.completedIn(endOfDay(asOf), endOfDay(lastDay));
    return outcome;
}

// Forecasts made on the same day keep the project's order, because the sort is stable.
template <class Outcome>
void sortNewestFirst(std::vector<Outcome>& outcomes)
{
    std::stable_sort(outcomes.begin(), outcomes.end(), [](const Outcome& a, const Outcome& b) {
        return a.asOf.daysSinceEpoch() > b.asOf.daysSinceEpoch();
    });
}

} // namespace

QString WhenVerdict::label() const
{
    const QString left = plainIntegerText(remaining) + QStringLiteral(" left");
    switch (kind) {
    case Kind::stillOpen:
        return QStringLiteral("Still open, ") + left;
    case Kind::pastP95:
        return QStringLiteral("Past the 95% date, ") + left;
    case Kind::withinP50:
        return QStringLiteral("By the 50% date");
    case Kind::withinP70:
        return QStringLiteral("By the 70% date");
    case Kind::withinP85:
        return QStringLiteral("By the 85% date");
    case Kind::withinP95:
        return QStringLiteral("By the 95% date");
    case Kind::later:
        return QStringLiteral("Later than the 95% date");
    }
    return {};
}

// A level is reached when at least its forecast count was finished. With counts 12, 10, 8, 5 and 9
// finished, the third and fourth levels are reached. Each level is tested on its own.
std::vector<int64_t> ByDateOutcome::levelsReached() const
{
    std::vector<int64_t> levels;
    for (std::size_t i = 0; i < accuracyLevels.size() && i < counts.size(); ++i)
        if (counts[i] <= actual)
            levels.push_back(accuracyLevels[i]);
    return levels;
}

double CalibrationRow::hitPct() const
{
    return total == 0 ? 0.0 : static_cast<double>(hits) / static_cast<double>(total) * 100.0;
}

AccuracyReport accuracyReport(const Project& project, Instant now)
{
    if (project.modelContext())
        project.modelContext()->requireOwningThread();

    const int64_t today = utcDayNumber(now.secondsSince1970);
    const TicketTimes times(project);
    AccuracyReport report;
    for (const ForecastRecord* record : project.forecasts()) {
        const std::optional<CivilDate> asOf = record->asOf();
        if (!asOf)
            continue;
        // Any other kind is judged as a forecast of when the backlog will be done.
        if (record->kind() == ForecastKind::byDate) {
            if (auto outcome = judgeByDate(*record, *asOf, today, times))
                report.byDateOutcomes.push_back(std::move(*outcome));
        } else if (auto outcome = judgeWhen(*record, *asOf, today, times)) {
            report.whenOutcomes.push_back(std::move(*outcome));
        }
    }
    sortNewestFirst(report.whenOutcomes);
    sortNewestFirst(report.byDateOutcomes);

    // A forecast whose work is still open has no finish day, so it counts neither as a hit nor in
    // the total.
    int64_t finishedCount = 0;
    for (const WhenOutcome& outcome : report.whenOutcomes)
        if (outcome.verdict.isFinished() && outcome.finishedOn)
            ++finishedCount;
    // One finish can be a hit on several rows. judgeWhen stores exactly four dates, so
    // accuracyLevels must not outgrow them, and both must keep the same order.
    for (std::size_t i = 0; i < accuracyLevels.size(); ++i) {
        CalibrationRow when{accuracyLevels[i], 0, finishedCount};
        for (const WhenOutcome& outcome : report.whenOutcomes)
            if (outcome.verdict.isFinished() && outcome.finishedOn
                && outcome.finishedOn->daysSinceEpoch() <= outcome.dates[i].daysSinceEpoch())
                ++when.hits;
        report.whenCalibration.push_back(when);

        // Every by-date outcome counts in the total, since judgeByDate already left out those
        // whose counted weeks end after today.
        CalibrationRow byDate{accuracyLevels[i], 0, static_cast<int64_t>(report.byDateOutcomes.size())};
        for (const ByDateOutcome& outcome : report.byDateOutcomes) {
            const std::vector<int64_t> reached = outcome.levelsReached();
            if (std::find(reached.begin(), reached.end(), accuracyLevels[i]) != reached.end())
                ++byDate.hits;
        }
        report.byDateCalibration.push_back(byDate);
    }
    return report;
}
