/*
 * Turns each epic into a row of counts, days and a verdict. epicStatuses converts the present
 * moment and the epic's dates to days of one calendar, takes the counts from epicProgress and
 * hands both to judgeEpic, which reads nothing but its arguments. The rows are sorted last, once
 * their due days are known. The text functions stand apart: one form is for reading back, the
 * other for display.
 */
#include "Reports/EpicStatus.h"

#include "Board/EpicQueries.h"
#include "Model/CivilDateConversions.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <algorithm>

QString rawValue(EpicStatus status)
{
    switch (status) {
    case EpicStatus::complete:
        return QStringLiteral("complete");
    case EpicStatus::late:
        return QStringLiteral("late");
    case EpicStatus::atRisk:
        return QStringLiteral("atRisk");
    case EpicStatus::onTrack:
        return QStringLiteral("onTrack");
    case EpicStatus::noDate:
        return QStringLiteral("noDate");
    }
    return {};
}

// Searches through rawValue itself, so the two directions cannot disagree, but a status left out
// of allEpicStatuses would not be read back. The match is exact: "Late" gives none.
std::optional<EpicStatus> epicStatusFromRawValue(const QString& text)
{
    for (EpicStatus status : allEpicStatuses)
        if (rawValue(status) == text)
            return status;
    return std::nullopt;
}

QString label(EpicStatus status)
{
    switch (status) {
    case EpicStatus::complete:
        return QStringLiteral("Complete");
    case EpicStatus::late:
        return QStringLiteral("Late");
    case EpicStatus::atRisk:
        return QStringLiteral("At risk");
    case EpicStatus::onTrack:
        return QStringLiteral("On track");
    case EpicStatus::noDate:
        return QStringLiteral("No date");
    }
    return {};
}

double EpicStatusRow::fraction() const
{
    // Without the test an empty epic would give 0/0, which is not a number.
    return total == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(total);
}

EpicStatus judgeEpic(const EpicProgress& progress, std::optional<CivilDate> start, std::optional<CivilDate> due,
                     CivilDate today)
{
    // Comes before the due date, so an epic finished in full stays complete after its due day. One
    // without tickets is never complete.
    if (progress.total > 0 && progress.done == progress.total)
        return EpicStatus::complete;
    // An epic due today is not late yet.
    if (due && due->daysSinceEpoch() < today.daysSinceEpoch())
        return EpicStatus::late;
    if (progress.blocked > 0)
        return EpicStatus::atRisk;
    // Without a start there is no span to measure progress against, so a due day still ahead is
    // enough for on track.
    if (!start)
        return due ? EpicStatus::onTrack : EpicStatus::noDate;
    if (!due)
        return EpicStatus::noDate;
    // At least 1, so that equal or reversed dates neither divide by zero nor give clamp an upper
    // bound below its lower one.
    const int64_t span = std::max<int64_t>(daysSince(*due, *start), 1);
    // Before the start day the elapsed share is 0, so nothing is expected yet.
    const int64_t elapsed = std::clamp<int64_t>(daysSince(today, *start), 0, span);
    const double expected = static_cast<double>(elapsed) / static_cast<double>(span);
    const double fraction =
        progress.total == 0 ? 0.0 : static_cast<double>(progress.done) / static_cast<double>(progress.total);
    // Ten days into a span of 20 the expected share is 0.5 and the limit 0.35: 4 of 10 done is on
    // track, 3 of 10 is at risk.
    return fraction >= expected - 0.15 ? EpicStatus::onTrack : EpicStatus::atRisk;
}

std::vector<EpicStatusRow> epicStatuses(const Project& project, Instant now, const UserCalendar& calendar)
{
    if (project.modelContext())
        project.modelContext()->requireOwningThread();

    const CivilDate today = civilDateLocal(now, calendar);
    const auto localDay = [&](const std::optional<Instant>& instant) -> std::optional<CivilDate> {
        if (!instant)
            return std::nullopt;
        return civilDateLocal(*instant, calendar);
    };

    std::vector<EpicStatusRow> rows;
    rows.reserve(project.epics().items().size());
    for (const Epic* epic : project.epics()) {
        const EpicProgress progress = epicProgress(*epic);
        EpicStatusRow row;
        row.id = epic->id();
        row.name = epic->name();
        row.colorHex = epic->colorHex();
        row.total = progress.total;
        row.done = progress.done;
        row.inProgress = progress.inProgress;
        row.notStarted = progress.notStarted;
        row.blocked = progress.blocked;
        row.start = localDay(epic->startDate());
        row.due = localDay(epic->dueDate());
        row.status = judgeEpic(progress, row.start, row.due, today);
        rows.push_back(std::move(row));
    }

    std::stable_sort(rows.begin(), rows.end(), [](const EpicStatusRow& a, const EpicStatusRow& b) {
        // After this test both rows have a due day or neither has, which the comparisons below
        // rely on.
        if (a.due.has_value() != b.due.has_value())
            return a.due.has_value();
        if (a.due) {
            const int64_t x = a.due->daysSinceEpoch();
            const int64_t y = b.due->daysSinceEpoch();
            if (x != y)
                return x < y;
            return Text::scalarLess(a.name, b.name);
        }
        return Text::localizedCompare(a.name, b.name) < 0;
    });
    return rows;
}
