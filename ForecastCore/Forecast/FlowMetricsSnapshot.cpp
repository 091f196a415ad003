/*
 * Flattens a project's live tickets into plain FlowTicket values, so that the metrics can work on
 * them without touching the model.
 */
#include "Forecast/FlowMetricsSnapshot.h"

#include "Model/ModelContext.h"
#include "Model/Models.h"

std::vector<FlowTicket> flowTickets(const Project& project)
{
    // A project outside a context has no owning thread to check, so the check is skipped for it.
    if (project.modelContext())
        project.modelContext()->requireOwningThread();
    std::vector<FlowTicket> tickets;
    tickets.reserve(project.tickets().items().size());
    for (const Ticket* ticket : project.tickets()) {
        if (ticket->isArchived())
            continue;
        tickets.push_back({ticket->id(), ticket->referenceCode(), ticket->title(), ticket->createdAt(),
                           ticket->startedAt(), ticket->completedAt(),
                           cycleDaysBetween(ticket->startedAt(), ticket->completedAt()),
                           ticket->column() && ticket->column()->type() == ColumnType::inProgress});
    }
    return tickets;
}
