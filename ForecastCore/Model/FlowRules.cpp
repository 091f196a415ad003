/*
 * Derives a ticket's start and finish from the column it enters, with the caller supplying the
 * state and the time.
 */
#include "Model/FlowRules.h"

std::optional<double> FlowState::cycleTimeDays() const
{
    if (!startedAt || !completedAt)
        return std::nullopt;
    return completedAt->secondsSince(*startedAt) / 86'400.0;
}

namespace FlowRules {

FlowState apply(FlowState current, ColumnType movingTo, Instant now)
{
    FlowState next = current;
    switch (movingTo) {
    case ColumnType::done:
        if (next.completedAt)
            return next;
        // Straight from backlog to done, both instants equal `now`, so the cycle time is 0 days.
        if (!next.startedAt)
            next.startedAt = now;
        next.completedAt = now;
        break;
    case ColumnType::inProgress:
        if (!next.startedAt)
            next.startedAt = now;
        // Reopening drops the finish, so the next Done column records a new one.
        next.completedAt.reset();
        break;
    case ColumnType::backlog:
        next.completedAt.reset();
        break;
    }
    return next;
}

} // namespace FlowRules
