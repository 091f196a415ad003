/*
 * Counts a project's tickets by state and lists those that are blocked or overdue. projectSummary
 * takes its blocked and overdue numbers from the sizes of the two lists, so a headline cannot
 * disagree with the list behind it. The lists hold pointers to the project's own tickets, not
 * copies.
 */
#include "Reports/ProjectSummary.h"

#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/TicketOrder.h"

#include <algorithm>

namespace {

void requireMainThread(const Project& project)
{
    if (project.modelContext())
        project.modelContext()->requireOwningThread();
}

} // namespace

bool isOpenAndBlocked(const Ticket& ticket)
{
    // Most tickets are neither flagged nor linked: that is known before the
    // column is read, and the links are walked only when the flag is not set.
    if (!ticket.blocked() && ticket.outgoingLinks().empty())
        return false;
    return ticket.isOpen() && (ticket.blocked() || !ticket.openBlockers().empty());
}

std::vector<Ticket*> blockedTickets(const Project& project)
{
    requireMainThread(project);
    std::vector<Ticket*> result;
    for (Ticket* ticket : project.tickets())
        if (isOpenAndBlocked(*ticket))
            result.push_back(ticket);
    sortByNumber(result);
    return result;
}

std::vector<Ticket*> overdueTickets(const Project& project, Instant now)
{
    requireMainThread(project);
    std::vector<Ticket*> result;
    for (Ticket* ticket : project.tickets())
        if (ticket->dueDate() && *ticket->dueDate() < now && ticket->isOpen())
            result.push_back(ticket);
    // The loop above lets in only tickets with a due date, so the fallback to `now` just spares
    // the comparison an unchecked read.
    std::stable_sort(result.begin(), result.end(), [now](const Ticket* a, const Ticket* b) {
        return a->dueDate().value_or(now) < b->dueDate().value_or(now);
    });
    return result;
}

ProjectSummary projectSummary(const Project& project, Instant now)
{
    requireMainThread(project);
    ProjectSummary summary;
    for (const Ticket* ticket : project.tickets()) {
        if (ticket->isArchived()) {
            ++summary.archived;
            continue;
        }
        // An archived ticket has already left the loop, so a done one that is archived adds to
        // `archived` alone. Each other ticket takes exactly one branch below, which keeps total
        // equal to notStarted + inProgress + done.
        ++summary.total;
        // The stored text decides, matched exactly: an unknown type is not started.
        const QString type = ticket->column() ? ticket->column()->typeRaw() : QString();
        if (type == QLatin1String("in_progress"))
            ++summary.inProgress;
        else if (type == QLatin1String("done"))
            ++summary.done;
        else
            ++summary.notStarted;
    }
    // These two overlap with the counts above and with each other: a ticket in progress can be
    // both blocked and overdue.
    summary.blocked = static_cast<int64_t>(blockedTickets(project).size());
    summary.overdue = static_cast<int64_t>(overdueTickets(project, now).size());
    return summary;
}
