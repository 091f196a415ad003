#include "Board/BoardService.h"
#include "Board/PMError.h"
#include "Model/Text.h"

void BoardService::setAssignee(Ticket& ticket, Person* person)
{
    const ModelOperation operation(m_context);
    ticket.setAssignee(person);
    context().save();
}

void BoardService::setBlocked(Ticket& ticket, bool blocked)
{
    const ModelOperation operation(m_context);
    ticket.setBlocked(blocked);
    context().save();
}

void BoardService::setThisWeek(Ticket& ticket, bool thisWeek)
{
    const ModelOperation operation(m_context);
    ticket.setThisWeek(thisWeek);
    context().save();
}

void BoardService::clearThisWeek(const std::vector<Ticket*>& tickets)
{
    const ModelOperation operation(m_context);
    for (Ticket* ticket : tickets)
        ticket->setThisWeek(false);
    context().save();
}

ChecklistItem* BoardService::addChecklistItem(Ticket& ticket, const QString& title)
{
    const ModelOperation operation(m_context);
    const QString trimmed = Text::trimmed(title);
    if (trimmed.isEmpty())
        throw PMError::emptyText();

    ChecklistItem* item = context().insert(std::make_unique<ChecklistItem>(trimmed, ticket.checklist().size()));
    item->setTicket(&ticket);
    context().save();
    return item;
}

void BoardService::setChecklistItem(ChecklistItem& item, bool done)
{
    const ModelOperation operation(m_context);
    item.setIsDone(done);
    context().save();
}

void BoardService::renameChecklistItem(ChecklistItem& item, const QString& title)
{
    const ModelOperation operation(m_context);
    const QString trimmed = Text::trimmed(title);
    if (trimmed.isEmpty())
        throw PMError::emptyText();

    item.setTitle(trimmed);
    context().save();
}

void BoardService::deleteChecklistItem(ChecklistItem& item)
{
    const ModelOperation operation(m_context);
    Ticket* ticket = item.ticket();
    context().remove(&item);
    // Renumbered before the one save, so that no store ever keeps a gap in the
    // positions: a failed save undoes the deletion and the renumbering together.
    if (ticket) {
        qint64 position = 0;
        for (ChecklistItem* remaining : ticket->sortedChecklist())
            if (remaining != &item)
                remaining->setPosition(position++);
    }
    context().save();
}
