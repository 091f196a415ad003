#include "Formats/CSV.h"
#include "Formats/ISODateTime.h"
#include "Formats/TicketCSV.h"
#include "Model/Models.h"
#include "Model/TicketOrder.h"

#include <vector>

namespace TicketCSV {

namespace {

QString dateCell(const std::optional<Instant>& instant) { return instant ? ISODateTime::format(*instant) : QString(); }

} // namespace

QString exportTickets(const Project& project)
{
    std::vector<Ticket*> tickets = project.tickets().toVector();
    sortByNumber(tickets);

    CSV::Rows records;
    records.reserve(static_cast<qsizetype>(tickets.size()) + 1);
    records.append(headers());
    for (const Ticket* ticket : tickets) {
        records.append({
            ticket->title(),
            ticket->details(),
            ticket->column() ? ticket->column()->name() : QString(),
            label(ticket->priority()),
            ticket->epic() ? ticket->epic()->name() : QString(),
            ticket->tags().join(u'|'),
            ISODateTime::format(ticket->createdAt()),
            dateCell(ticket->startedAt()),
            dateCell(ticket->completedAt()),
            dateCell(ticket->archivedAt()),
            dateCell(ticket->dueDate()),
            ticket->assignee() ? ticket->assignee()->name() : QString(),
            // The manual flag only: a ticket held up by an open blocker is not
            // flagged by hand, and the import would otherwise flag it for good.
            ticket->blocked() ? QStringLiteral("Yes") : QString(),
        });
    }
    return CSV::encode(records, QStringLiteral(","));
}

} // namespace TicketCSV
