/*
 * Judges an epic by its unarchived tickets: one filtered list feeds the counts, and the counts
 * decide lateness.
 */
#include "Board/EpicQueries.h"

#include "Model/Models.h"
#include "Model/TicketOrder.h"

std::vector<Ticket*> activeTickets(const Epic& epic) { return activeByNumber(epic.tickets()); }

EpicProgress epicProgress(const Epic& epic) { return EpicProgress::of(activeTickets(epic)); }

bool isLate(const Epic& epic, Instant asOf)
{
    if (!epic.dueDate() || !(*epic.dueDate() < asOf))
        return false;
    // open() is total minus done, so tickets without a column still make an epic late.
    return epicProgress(epic).open() > 0;
}
