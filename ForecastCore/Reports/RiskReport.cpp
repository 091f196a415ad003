/*
 * Gathers what threatens a project into one report: blocked, overdue and ageing tickets, columns
 * over their limit, and epics late or at risk. riskReport reuses the ticket lists of the project
 * summary and the flow metrics, and adds to each ticket a short detail text. The 85% cycle time
 * has to be found before the ages are walked, because it decides which of them are flagged.
 */
#include "Reports/RiskReport.h"

#include "Forecast/FlowMetricsSnapshot.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Reports/ProjectSummary.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "NumberText.h"

namespace {

std::optional<QString> assigneeName(const Ticket& ticket)
{
    if (const Person* person = ticket.assignee())
        return person->name();
    return std::nullopt;
}

RiskTicket entryFor(const Ticket& ticket, QString detail, bool flagged)
{
    return {ticket.id(), ticket.referenceCode(), ticket.title(), assigneeName(ticket), std::move(detail), flagged};
}

// Open blockers take precedence over the flag: a ticket that is both flagged and waiting names its
// blockers, and the flag is mentioned only when there are none.
QString blockedDetail(const Ticket& ticket)
{
    QStringList codes;
    for (const Ticket* blocker : ticket.openBlockers())
        codes.append(blocker->referenceCode());
    if (codes.isEmpty())
        return QStringLiteral("flagged as blocked");
    return QStringLiteral("waiting on ") + codes.join(QStringLiteral(", "));
}

QString overdueDetail(CivilDate due, int64_t daysLate)
{
    // "s" only above 1: a ticket due earlier today reads "0 day late".
    return QStringLiteral("due ") + displayText(due) + QStringLiteral(", ") + plainIntegerText(daysLate)
           + (daysLate > 1 ? QStringLiteral(" days late") : QStringLiteral(" day late"));
}

// Part days are cut off, not rounded: 1.9 days reads "1 day in progress". The flag is decided by
// the caller from the uncut age.
QString ageingDetail(double ageDays, bool flagged)
{
    const auto wholeDays = static_cast<int64_t>(std::trunc(ageDays));
    QString detail = plainIntegerText(wholeDays) + (wholeDays == 1 ? QStringLiteral(" day") : QStringLiteral(" days"))
                     + QStringLiteral(" in progress");
    if (flagged)
        detail += QStringLiteral(", older than 85% of finished work");
    return detail;
}

} // namespace

// Ageing work is listed whether or not it is old, so only its flagged entries count against a
// clear report.
bool RiskReport::isClear() const
{
    return blocked.empty() && overdue.empty()
           && std::none_of(ageing.begin(), ageing.end(), [](const RiskTicket& t) { return t.flagged; })
           && wipBreaches.empty() && lateEpics.empty() && atRiskEpics.empty();
}

// A column at its limit is not a breach: with a limit of 3, three active tickets pass and a fourth
// is reported. Columns without a limit are skipped.
std::vector<WIPBreach> wipBreaches(const Project& project)
{
    std::vector<WIPBreach> breaches;
    for (const BoardColumn* column : project.sortedColumns()) {
        if (!column->wipLimit())
            continue;
        const auto count = static_cast<int64_t>(column->activeTickets().size());
        if (count > *column->wipLimit())
            breaches.push_back({column->id(), column->name(), count, *column->wipLimit()});
    }
    return breaches;
}

RiskReport riskReport(const Project& project, Instant now, const UserCalendar& calendar)
{
    if (project.modelContext())
        project.modelContext()->requireOwningThread();

    // The local day serves the due dates shown to the reader, the UTC day the window of finished
    // work.
    const CivilDate localToday = civilDateLocal(now, calendar);
    const CivilDate utcToday = civilDateUTC(now);
    RiskReport report;

    for (const Ticket* ticket : blockedTickets(project))
        report.blocked.push_back(entryFor(*ticket, blockedDetail(*ticket), true));

    for (const Ticket* ticket : overdueTickets(project, now)) {
        // Lateness counts local calendar days, not hours: due at 23:00 yesterday and seen at 01:00
        // today is 1 day late, due earlier today is 0.
        const CivilDate due = civilDateLocal(ticket->dueDate().value_or(now), calendar);
        report.overdue.push_back(entryFor(*ticket, overdueDetail(due, daysSince(localToday, due)), true));
    }

    const std::vector<FlowTicket> tickets = flowTickets(project);
    // Going back 83 days and counting today makes a window of 84 UTC days, or twelve weeks.
    const Instant since = utcMidnight(utcToday.addingDays(-83));
    if (const auto summary = FlowMetrics::summary(FlowMetrics::cycleTimes(tickets, since)))
        report.p85CycleDays = summary->p85;

    // Only work begun and not finished can have an age. Identifiers are unique
    // in a sound store; should a restore ever bring two tickets with one id,
    // the first one answers and the report still builds.
    QHash<QUuid, const Ticket*> byID;
    for (const Ticket* ticket : project.tickets())
        if (!ticket->isArchived() && ticket->startedAt() && !ticket->completedAt() && !byID.contains(ticket->id()))
            byID.insert(ticket->id(), ticket);
    for (const AgePoint& point : FlowMetrics::ages(tickets, now)) {
        // Without a summary of finished work there is no limit and nothing is flagged. An age
        // equal to the limit is not flagged either.
        const bool flagged = report.p85CycleDays && point.ageDays > *report.p85CycleDays;
        // The age points are matched to their tickets only for the assignee; a point without a
        // match is still listed, with no name.
        const Ticket* ticket = byID.value(point.id, nullptr);
        report.ageing.push_back({point.id, point.reference, point.title, ticket ? assigneeName(*ticket) : std::nullopt,
                                 ageingDetail(point.ageDays, flagged), flagged});
    }

    report.wipBreaches = wipBreaches(project);

    // Rows are taken by reference so that they can be moved into the report; epics of another
    // status are dropped.
    for (EpicStatusRow& row : epicStatuses(project, now, calendar)) {
        if (row.status == EpicStatus::late)
            report.lateEpics.push_back(std::move(row));
        else if (row.status == EpicStatus::atRisk)
            report.atRiskEpics.push_back(std::move(row));
    }
    return report;
}
