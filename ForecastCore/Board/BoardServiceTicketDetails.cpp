/*
 * Changes the smaller parts of a ticket: assignee, blocked and this-week marks, and the checklist.
 * Checklist positions run from 0 without gaps; adding relies on that to find the next position,
 * and deleting restores it. Each method commits its own operation last.
 */
#include "Board/BoardError.h"
#include "Board/BoardService.h"
#include "Board/PMError.h"
#include "Model/Text.h"
#include "Model/TicketBounds.h"

void BoardService::setAssignee(Ticket& ticket, Person* person)
{
    ModelOperation operation(m_context);
    // A null person leaves the ticket unassigned.
    ticket.setAssignee(person);
    operation.commit();
}

void BoardService::setBlocked(Ticket& ticket, bool blocked)
{
    ModelOperation operation(m_context);
    ticket.setBlocked(blocked);
    operation.commit();
}

void BoardService::setThisWeek(Ticket& ticket, bool thisWeek)
{
    ModelOperation operation(m_context);
    ticket.setThisWeek(thisWeek);
    operation.commit();
}

void BoardService::clearThisWeek(const std::vector<Ticket*>& tickets)
{
    ModelOperation operation(m_context);
    // One operation spans the loop, so the marks are cleared in one save, not one per ticket.
    for (Ticket* ticket : tickets)
        ticket->setThisWeek(false);
    operation.commit();
}

ChecklistItem* BoardService::addChecklistItem(Ticket& ticket, const QString& title)
{
    ModelOperation operation(m_context);
    const QString trimmed = Text::trimmed(title);
    if (trimmed.isEmpty())
        throw PMError::emptyText();
    requireStorableText(trimmed);
    // Tested before the insert, so the list can reach the maximum but not pass it.
    if (ticket.checklist().size() >= TicketBounds::maxChecklistItems)
        throw BoardError::ticketListFull(BoardError::TicketList::checklist);

    // The current size is the next free position: items at 0, 1 and 2 give the new one 3. It is
    // read before the item joins the ticket.
    ChecklistItem* item = context().insert(std::make_unique<ChecklistItem>(trimmed, ticket.checklist().size()));
    item->setTicket(&ticket);
    operation.commit();
    return item;
}

void BoardService::setChecklistItem(ChecklistItem& item, bool done)
{
    ModelOperation operation(m_context);
    item.setIsDone(done);
    operation.commit();
}

void BoardService::renameChecklistItem(ChecklistItem& item, const QString& title)
{
    ModelOperation operation(m_context);
    const QString trimmed = Text::trimmed(title);
    if (trimmed.isEmpty())
        throw PMError::emptyText();
    requireStorableChange(trimmed, item.title());

    item.setTitle(trimmed);
    operation.commit();
}

void BoardService::deleteChecklistItem(ChecklistItem& item)
{
    ModelOperation operation(m_context);
    // Fetched before the removal, while the item can still be asked for its ticket.
    Ticket* ticket = item.ticket();
    context().remove(&item);
    // Renumbered before the one save, so that no store ever keeps a gap in the
    // positions: a failed save undoes the deletion and the renumbering together.
    if (ticket) {
        qint64 position = 0;
        // The removed item is skipped, so the count is right whether or not the list still holds
        // it. Deleting position 1 of 0 to 3 turns 2 and 3 into 1 and 2.
        for (ChecklistItem* remaining : ticket->sortedChecklist())
            if (remaining != &item)
                remaining->setPosition(position++);
    }
    operation.commit();
}
