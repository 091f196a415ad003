/*
 * Walks the project's tickets once, drops those not finished in the period and files the rest
 * under their epic, then sorts inside the groups and finally the groups themselves. A cheap test
 * on the raw instant comes before the exact one on the calendar day, so the calendar is asked just
 * about finishes near the period. The finished report holds values and no pointers into the model.
 */
#include "Reports/CompletedReport.h"

#include "Model/CivilDateConversions.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QHash>

#include <algorithm>

namespace {

// Lives for the length of one call, since it borrows the ticket from the project. The exact
// instant is kept beside the day because tickets of the same day are ordered by it.
struct Finished {
    const Ticket* ticket;
    Instant completedAt;
    CivilDate day;
};

// The lower-case "none" can never equal an epic's key, which is upper-case hex digits and dashes.
QString groupKey(const Epic* epic)
{
    return epic ? epic->id().toString(QUuid::WithoutBraces).toUpper() : QStringLiteral("none");
}

} // namespace

CompletedReport completedReport(const Project& project, CivilDate from, CivilDate to, const UserCalendar& calendar)
{
    if (project.modelContext())
        project.modelContext()->requireOwningThread();

    CompletedReport report;
    report.from = from;
    report.to = to;
    const int64_t first = from.daysSinceEpoch();
    const int64_t last = to.daysSinceEpoch();
    // A reversed period gives an empty report that still carries the days asked for.
    if (first > last)
        return report;

    // Groups in the order they first appear; ordered by name at the end.
    std::vector<std::pair<const Epic*, std::vector<Finished>>> groups;
    // Maps to a position, not a reference, because groups may move its elements as it grows.
    // Tickets without an epic share the null key.
    QHash<const Epic*, std::size_t> groupIndex;
    // No time zone is two days away from UTC: a finish outside these bounds
    // cannot fall on a day of the period, and is passed over without asking
    // the calendar.
    const Instant earliest = utcMidnight(from).addingSeconds(-2 * 86'400.0);
    // One day to reach the end of the last day and two of margin: for a period ending on 10 May
    // the bound is 13 May 00:00 UTC, itself excluded.
    const Instant latest = utcMidnight(to).addingSeconds(3 * 86'400.0);
    for (const Ticket* ticket : project.tickets()) {
        if (!ticket->completedAt() || *ticket->completedAt() < earliest || *ticket->completedAt() >= latest)
            continue;
        const CivilDate day = civilDateLocal(*ticket->completedAt(), calendar);
        const int64_t number = day.daysSinceEpoch();
        if (number < first || number > last)
            continue;
        const Epic* epic = ticket->epic();
        auto found = groupIndex.constFind(epic);
        std::size_t index;
        if (found == groupIndex.constEnd()) {
            index = groups.size();
            groupIndex.insert(epic, index);
            groups.push_back({epic, {}});
        } else {
            index = *found;
        }
        groups[index].second.push_back({ticket, *ticket->completedAt(), day});
        ++report.total;
    }

    report.groups.reserve(groups.size());
    for (auto& [epic, finished] : groups) {
        std::stable_sort(finished.begin(), finished.end(), [](const Finished& a, const Finished& b) {
            if (a.completedAt != b.completedAt)
                return a.completedAt < b.completedAt;
            return a.ticket->number() < b.ticket->number();
        });
        CompletedGroup group;
        group.id = groupKey(epic);
        group.epicName = epic ? epic->name() : QStringLiteral("No epic");
        group.colorHex = epic ? epic->colorHex() : std::nullopt;
        group.items.reserve(finished.size());
        for (const Finished& f : finished) {
            const Person* assignee = f.ticket->assignee();
            group.items.push_back({f.ticket->id(), f.ticket->referenceCode(), f.ticket->title(),
                                   assignee ? std::optional<QString>(assignee->name()) : std::nullopt, f.day});
        }
        report.groups.push_back(std::move(group));
    }

    // Equal names would otherwise come out in hash order; the id keeps a
    // report the same every time it is built.
    std::stable_sort(report.groups.begin(), report.groups.end(), [](const CompletedGroup& a, const CompletedGroup& b) {
        const bool aNone = a.id == QLatin1String("none");
        const bool bNone = b.id == QLatin1String("none");
        // Tested on the id, so a real epic that happens to be named "No epic" still sorts among
        // the others.
        if (aNone != bNone)
            return bNone;
        const int order = Text::localizedCompare(a.epicName, b.epicName);
        if (order != 0)
            return order < 0;
        return a.id < b.id;
    });
    return report;
}
