/*
 * Flattens a ticket and what hangs on it into a struct of plain values, so that a reader of the
 * brief needs no access to the model. Other tickets enter it only as one line of text each, made
 * by otherTicket, and not as nested briefs, so tickets that link to each other cause no endless
 * recursion.
 */
#include "DevPack/DevTicketBrief.h"

#include "Model/Models.h"
#include "Model/Text.h"

#include <algorithm>

namespace {

// A line of a page: the other ticket's title as far as a line can show it.
QString otherTicket(const Ticket& ticket) { return ticket.referenceCode() + u' ' + Text::shownPart(ticket.title()); }

} // namespace

DevTicketBrief brief(const Ticket& ticket, bool includeComments)
{
    DevTicketBrief made;
    made.id = ticket.id();
    made.reference = ticket.referenceCode();
    made.title = ticket.title();
    made.details = ticket.details();
    made.priority = ticket.priority();
    if (const BoardColumn* column = ticket.column())
        made.columnName = column->name();
    if (const Epic* epic = ticket.epic())
        made.epicName = epic->name();
    made.tags = ticket.tags();
    made.dueDate = ticket.dueDate();
    made.isBlocked = ticket.isFlaggedOrWaiting();

    for (const ChecklistItem* item : ticket.sortedChecklist())
        made.checklist.push_back({item->title(), item->isDone()});

    if (includeComments) {
        // Sorting a copy of the pointers leaves the ticket's own list alone. Comments created at
        // the same instant keep their order from that list.
        std::vector<const TicketComment*> comments(ticket.comments().begin(), ticket.comments().end());
        std::stable_sort(comments.begin(), comments.end(), [](const TicketComment* a, const TicketComment* b) {
            return a->createdAt() < b->createdAt();
        });
        for (const TicketComment* comment : comments)
            made.comments.push_back({comment->body(), comment->createdAt()});
    }

    // A link whose target is null is passed over, since otherTicket needs a ticket to read.
    // Whether the blocker is finished is not asked here, so this list can have entries while
    // isBlocked is false.
    for (const TicketLink* link : ticket.outgoingLinks())
        if (link->kindRaw() == QLatin1String("blocked_by") && link->target())
            made.blockedBy.append(otherTicket(*link->target()));
    for (const Ticket* blocked : ticket.blocksTickets())
        made.blocks.append(otherTicket(*blocked));
    for (const Ticket* other : ticket.relatedTickets())
        made.related.append(otherTicket(*other));

    std::vector<const TicketFileLink*> files(ticket.fileLinks().begin(), ticket.fileLinks().end());
    std::stable_sort(files.begin(), files.end(),
                     [](const TicketFileLink* a, const TicketFileLink* b) { return a->addedAt() < b->addedAt(); });
    for (const TicketFileLink* file : files)
        made.fileNames.append(file->name());
    return made;
}
