/*
 * Takes iterations from planning through start to close, and moves tickets in and out of them. No
 * method here sets a state directly: starting records a start time and closing records a close
 * time, each along with counts taken at that moment. Methods test the state first where it
 * matters, then the other arguments, and write only after the last check. Ticket changes share
 * requireCanEnter, except the carry-over at close, which checks its target instead.
 */
#include "Board/BoardError.h"
#include "Board/BoardService.h"
#include "Board/BoardServiceSupport.h"
#include "Board/IterationQueries.h"
#include "Board/PMError.h"
#include "Model/Text.h"

#include <memory>

using BoardServiceSupport::sameProject;

namespace {

// Self is null for an iteration not yet created, so every name in the project counts; on an update
// the iteration's own id is skipped. Without a project nothing can clash.
void requireUniqueName(const Project* project, const Iteration* self, const QString& name)
{
    if (!project)
        return;
    for (const Iteration* other : project->iterations())
        if ((!self || other->id() != self->id()) && Text::equalIgnoringCase(other->name(), name))
            throw PMError::duplicateName(name);
}

// The checks a ticket must pass to enter an iteration that is not closed.
void requireCanEnter(const Ticket& ticket, const Iteration& iteration)
{
    // The separate null test refuses a ticket without a project even when the iteration has none
    // either.
    if (!ticket.project() || !sameProject(ticket.project(), iteration.project()))
        throw PMError::differentProject();
    if (ticket.isArchived())
        throw PMError::archivedTicketInIteration();
}

} // namespace

Iteration* BoardService::createIteration(Project& project, const QString& name, const QString& goal, Instant startDate,
                                         Instant endDate)
{
    ModelOperation operation(m_context);
    const QString trimmed = Text::trimmed(name);
    if (trimmed.isEmpty())
        throw PMError::emptyText();
    const QString trimmedGoal = Text::trimmed(goal);
    requireStorableText(trimmed);
    requireStorableText(trimmedGoal);
    // Equal start and end are accepted; only an end before the start is refused.
    if (endDate < startDate)
        throw PMError::invalidIterationRange();
    // Closed iterations keep their names: a later sprint may not reuse one.
    requireUniqueName(&project, nullptr, trimmed);

    Iteration* iteration = m_context.insert(std::make_unique<Iteration>(trimmed, trimmedGoal, startDate, endDate));
    iteration->setProject(&project);
    operation.commit();
    return iteration;
}

void BoardService::updateIteration(Iteration& iteration, const QString& name, const QString& goal, Instant startDate,
                                   Instant endDate)
{
    ModelOperation operation(m_context);
    // Comes before the text checks, so a closed iteration is reported as closed even when the new
    // name is empty too.
    if (iteration.state() == IterationState::closed)
        throw PMError::iterationClosed();
    const QString trimmed = Text::trimmed(name);
    if (trimmed.isEmpty())
        throw PMError::emptyText();
    const QString trimmedGoal = Text::trimmed(goal);
    requireStorableChange(trimmed, iteration.name());
    requireStorableChange(trimmedGoal, iteration.goal());
    if (endDate < startDate)
        throw PMError::invalidIterationRange();
    requireUniqueName(iteration.project(), &iteration, trimmed);

    iteration.setName(trimmed);
    iteration.setGoal(trimmedGoal);
    iteration.setStartDate(startDate);
    iteration.setEndDate(endDate);
    operation.commit();
}

void BoardService::setIteration(Ticket& ticket, Iteration* iteration)
{
    ModelOperation operation(m_context);
    // Goes through the list version so that one ticket meets the same checks as many; the inner
    // operation is part of this one.
    setIteration(std::vector<Ticket*>{&ticket}, iteration);
    operation.commit();
}

void BoardService::setIteration(const std::vector<Ticket*>& tickets, Iteration* iteration)
{
    ModelOperation operation(m_context);
    // Without an iteration no check applies, so archived tickets can be taken out as well.
    if (iteration) {
        if (iteration->state() == IterationState::closed)
            throw PMError::iterationClosed();
        // Every ticket is checked before the first is changed. An empty list passes and changes
        // nothing, though a closed iteration is still refused.
        for (const Ticket* ticket : tickets)
            requireCanEnter(*ticket, *iteration);
    }
    for (Ticket* ticket : tickets)
        ticket->setIteration(iteration);
    operation.commit();
}

void BoardService::startIteration(Iteration& iteration, Instant now)
{
    ModelOperation operation(m_context);
    switch (iteration.state()) {
    case IterationState::active:
        throw PMError::iterationAlreadyStarted();
    case IterationState::closed:
        throw PMError::iterationClosed();
    case IterationState::planned:
        break;
    }
    // This iteration is known to be planned here, so an active one found in the project must be
    // another. An iteration without a project skips the test.
    if (const Project* project = iteration.project())
        if (const Iteration* active = activeIteration(*project))
            throw PMError::iterationAlreadyActive(active->name());

    iteration.setStartedAt(now);
    // Done tickets count: the commitment is what the iteration holds at its start.
    iteration.setCommittedCount(static_cast<qint64>(activeTickets(iteration).size()));
    operation.commit();
}

IterationCloseResult BoardService::closeIteration(Iteration& iteration, IterationCarryOver carryOver, Instant now)
{
    ModelOperation operation(m_context);
    switch (iteration.state()) {
    case IterationState::planned:
        throw PMError::iterationNotActive();
    case IterationState::closed:
        throw PMError::iterationClosed();
    case IterationState::active:
        break;
    }
    // Without a target the open tickets end up in no iteration. With one, the project test here
    // stands in for requireCanEnter, which the move below does not call.
    if (const Iteration* target = carryOver.target) {
        if (target->id() == iteration.id() || !sameProject(target->project(), iteration.project()))
            throw PMError::invalidCarryOver();
        if (target->state() == IterationState::closed)
            throw PMError::iterationClosed();
    }

    // The list and both counts are taken before any ticket moves. With five done and three open
    // tickets the result is 5 finished and 3 carried over; counted after the move, the three would
    // already have left the iteration.
    const std::vector<Ticket*> open = openTickets(iteration);
    const IterationCloseResult result{static_cast<qint64>(doneTickets(iteration).size()),
                                      static_cast<qint64>(open.size())};
    // Done and archived tickets stay: they are the closed iteration's record.
    for (Ticket* ticket : open)
        ticket->setIteration(carryOver.target);
    // The stored counts come from the same result that is returned, so the saved record and the
    // caller's figures agree.
    iteration.setFinishedCount(result.finished);
    iteration.setCarriedOverCount(result.carriedOver);
    iteration.setClosedAt(now);
    operation.commit();
    return result;
}

void BoardService::deleteIteration(Iteration& iteration)
{
    ModelOperation operation(m_context);
    // Removed in whatever state it is, an active or closed one included; no check is made here.
    m_context.remove(&iteration);
    operation.commit();
}
