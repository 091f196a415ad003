/*
 * Orders ticket pointers by number and filters out archived tickets; the tickets themselves are
 * neither copied nor changed.
 */
#include "Model/TicketOrder.h"

#include "Model/Models.h"

#include <algorithm>

void sortByNumber(std::vector<Ticket*>& tickets)
{
    // A plain std::sort could shuffle tickets with equal numbers.
    std::stable_sort(tickets.begin(), tickets.end(),
                     [](const Ticket* a, const Ticket* b) { return a->number() < b->number(); });
}

std::vector<Ticket*> activeByNumber(const ToMany<Ticket>& tickets)
{
    std::vector<Ticket*> active;
    for (Ticket* ticket : tickets)
        if (!ticket->isArchived())
            active.push_back(ticket);
    sortByNumber(active);
    return active;
}
