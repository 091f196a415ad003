/*
 * Answers questions about an epic from its tickets that are not archived; progress and lateness
 * both build on activeTickets, so archived work counts in neither.
 */
#include "EpicQueries.h"

#include "Models.h"

#include <algorithm>

std::vector<Ticket*> activeTickets(const Epic& epic)
{
    std::vector<Ticket*> tickets;
    for (Ticket* ticket : epic.tickets())
        if (!ticket->isArchived())
            tickets.push_back(ticket);
    std::stable_sort(tickets.begin(), tickets.end(),
                     [](const Ticket* a, const Ticket* b) { return a->number() < b->number(); });
    return tickets;
}

EpicProgress epicProgress(const Epic& epic)
{
    return EpicProgress::of(activeTickets(epic));
}

bool isLate(const Epic& epic, Instant asOf)
{
    // An epic due exactly at asOf is not late yet.
    if (!epic.dueDate() || !(*epic.dueDate() < asOf))
        return false;
    return epicProgress(epic).open() > 0;
}
