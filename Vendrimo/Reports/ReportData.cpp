/*
 * Gathers the full report's texts and numbers from the project model in one pass. The same `now`
 * goes to each query that needs a time, so the sections describe one moment. The flow tickets are
 * collected early because the ageing list at the end is worked out from them.
 */
#include "Reports/ReportData.h"

#include "Board/EpicQueries.h"
#include "Forecast/FlowMetricsSnapshot.h"
#include "Kit/ViewHelpers.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr double secondsPerDay = 86'400;

QString dayCount(int64_t days)
{
    return plainIntegerText(days) + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

ReportTicketRow ticketRow(const Ticket& ticket, QString detail)
{
    return {ticket.id(), ticket.referenceCode(), ticket.title(), std::move(detail)};
}

} // namespace

namespace ReportBuilder {

ReportData fullReportData(const Project& project, Instant now, const UserCalendar& calendar)
{
    ReportData data;
    data.generated = now;
    data.asOf = civilDateUTC(now);
    data.summary = projectSummary(project, now);
    data.flowTickets = flowTickets(project);

    // The sort works on a copy of the pointers, so the project's own epic order stays as it is.
    std::vector<const Epic*> epics(project.epics().begin(), project.epics().end());
    std::stable_sort(epics.begin(), epics.end(),
                     [](const Epic* a, const Epic* b) { return Text::localizedCompare(a->name(), b->name()) < 0; });
    for (const Epic* epic : epics) {
        const EpicProgress progress = epicProgress(*epic);
        // The total is checked before dividing, and the casts keep the fraction: 3 of 4 gives
        // 0.75, where integer division would give 0.
        data.epics.push_back(
            {epic->id(), epic->name(), progress.done, progress.total,
             progress.total == 0 ? 0.0 : double(progress.done) / double(progress.total),
             epic->dueDate() ? displayText(civilDateLocal(*epic->dueDate(), calendar)) : QStringLiteral("\u2013"),
             isLate(*epic, now), swatch(*epic)});
    }

    // A ticket can be listed here without an open blocker; it then gets the flag wording instead
    // of a "blocked by" with nothing after it.
    for (const Ticket* ticket : blockedTickets(project)) {
        QStringList references;
        for (const Ticket* blocker : ticket->openBlockers())
            references << blocker->referenceCode();
        data.blocked.push_back(ticketRow(*ticket, references.isEmpty() ? QStringLiteral("flagged as blocked")
                                                                       : QStringLiteral("blocked by ")
                                                                             + references.join(QStringLiteral(", "))));
    }

    for (const Ticket* ticket : overdueTickets(project, now)) {
        const Instant due = ticket->dueDate().value_or(now);
        // Lateness counts elapsed 24-hour spans, not calendar days, and drops the remainder: 4.9
        // days read as "4 days late". Five hours truncate to 0, which the maximum below lifts to
        // "1 day late".
        const auto raw = int64_t(std::trunc(now.secondsSince(due) / secondsPerDay));
        data.overdue.push_back(ticketRow(*ticket, QStringLiteral("due ") + displayShort(civilDateLocal(due, calendar))
                                                      + QStringLiteral(", ") + dayCount(std::max<int64_t>(raw, 1))
                                                      + QStringLiteral(" late")));
    }

    // Ages are truncated too but have no minimum, so a ticket started this morning reads "0 days
    // in progress".
    for (const AgePoint& age : FlowMetrics::ages(data.flowTickets, now))
        data.oldest.push_back({age.id, age.reference, age.title,
                               dayCount(int64_t(std::trunc(age.ageDays))) + QStringLiteral(" in progress")});
    return data;
}

} // namespace ReportBuilder
