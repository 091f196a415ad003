#pragma once

#include "Model/ColumnType.h"
#include "Model/Instant.h"

#include <optional>

// A ticket's started and finished instants, read and written together.
struct FlowState {
    std::optional<Instant> startedAt;
    std::optional<Instant> completedAt;

    // Days from start to finish, unrounded and unclamped; absent unless both are set.
    std::optional<double> cycleTimeDays() const;

    friend bool operator==(const FlowState&, const FlowState&) = default;
};

namespace FlowRules {

// The state a ticket has after entering a column of type `movingTo` at `now`.
// A start once recorded is never moved, and a finish is recorded only when a
// ticket enters a Done column unfinished, so moving between Done columns keeps
// the first completion.
FlowState apply(FlowState current, ColumnType movingTo, Instant now);

} // namespace FlowRules
