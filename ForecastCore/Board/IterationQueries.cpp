/*
 * Sorts and filters a project's iterations and their tickets, and derives progress, overdue state
 * and a date label from them. The ticket lists all start from activeTickets, so archived tickets
 * drop out before open or done is asked. Day-based answers go through the user's calendar, so the
 * same instant can fall on different days for different time zones.
 */
#include "Board/IterationQueries.h"

#include "Model/CivilDateConversions.h"
#include "Model/Models.h"
#include "Model/Text.h"
#include "Model/TicketOrder.h"

#include <QDateTime>

#include <algorithm>

namespace {

// The predicate is a plain function pointer, so a lambda passed here cannot capture anything.
// Filtering keeps the number order that activeTickets set up.
std::vector<Ticket*> ticketsWhere(const Iteration& iteration, bool (*keep)(const Ticket&))
{
    std::vector<Ticket*> tickets;
    for (Ticket* ticket : activeTickets(iteration))
        if (keep(*ticket))
            tickets.push_back(ticket);
    return tickets;
}

} // namespace

std::vector<Iteration*> sortedIterations(const Project& project)
{
    // The sort works on a copy, so the relationship keeps its own order; iterations equal in date
    // and name stay in that order.
    std::vector<Iteration*> iterations = project.iterations().toVector();
    std::stable_sort(iterations.begin(), iterations.end(), [](const Iteration* a, const Iteration* b) {
        if (a->startDate() != b->startDate())
            return a->startDate() < b->startDate();
        return Text::scalarLess(a->name(), b->name());
    });
    return iterations;
}

Iteration* activeIteration(const Project& project)
{
    for (Iteration* iteration : project.iterations())
        if (iteration->state() == IterationState::active)
            return iteration;
    return nullptr;
}

std::vector<Iteration*> closedIterations(const Project& project)
{
    std::vector<Iteration*> closed;
    for (Iteration* iteration : project.iterations())
        if (iteration->state() == IterationState::closed)
            closed.push_back(iteration);
    std::stable_sort(closed.begin(), closed.end(),
                     [](const Iteration* a, const Iteration* b) { return *a->closedAt() < *b->closedAt(); });
    return closed;
}

std::vector<Iteration*> openIterations(const Project& project)
{
    std::vector<Iteration*> open = sortedIterations(project);
    std::erase_if(open, [](const Iteration* iteration) { return iteration->state() == IterationState::closed; });
    return open;
}

std::vector<Ticket*> activeTickets(const Iteration& iteration) { return activeByNumber(iteration.tickets()); }

std::vector<Ticket*> openTickets(const Iteration& iteration)
{
    return ticketsWhere(iteration, [](const Ticket& ticket) { return ticket.isOpen(); });
}

std::vector<Ticket*> doneTickets(const Iteration& iteration)
{
    // Done is the exact opposite of open, so each active ticket lands in either this list or
    // openTickets, never in both.
    return ticketsWhere(iteration, [](const Ticket& ticket) { return !ticket.isOpen(); });
}

EpicProgress iterationProgress(const Iteration& iteration) { return EpicProgress::of(activeTickets(iteration)); }

bool isOverdue(const Iteration& iteration, Instant asOf, const UserCalendar& calendar)
{
    if (iteration.state() == IterationState::closed)
        return false;
    // If the end date gives no valid day, the iteration is reported as not overdue.
    const QDate lastDay = calendar.dayOf(iteration.endDate());
    if (!lastDay.isValid())
        return false;
    // One calendar day after the start of the last day, keeping the wall-clock
    // time, which is the next midnight except where a time change moves it.
    const QDateTime dayAfter = lastDay.startOfDay(calendar.timeZone).addDays(1);
    if (!dayAfter.isValid())
        return false;
    // The boundary itself counts as past: with a last day of 16 March, the iteration can be
    // overdue from the first moment of 17 March.
    if (asOf < Instant::fromDateTime(dayAfter))
        return false;
    // Passing the end is not enough; an iteration whose active tickets are all done, or that has
    // none, is not overdue.
    return !openTickets(iteration).empty();
}

QString dateRangeText(const Iteration& iteration, const UserCalendar& calendar)
{
    const CivilDate start = civilDateLocal(iteration.startDate(), calendar);
    const CivilDate end = civilDateLocal(iteration.endDate(), calendar);
    // The years compared are those of the calendar's local days, so the time zone can decide
    // whether the start shows its year.
    const QString startText = start.year == end.year ? displayShort(start) : displayText(start);
    return startText + QStringLiteral(" to ") + displayText(end);
}
