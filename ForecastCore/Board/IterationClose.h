#pragma once

#include <QtGlobal>

class Iteration;

// Where the open tickets of a closing iteration go: into another planned or
// active iteration of the same project, or out of any iteration.
struct IterationCarryOver {
    static IterationCarryOver backlog() { return {}; }
    static IterationCarryOver into(Iteration& target) { return {&target}; }

    Iteration* target = nullptr;
};

// What a close recorded.
struct IterationCloseResult {
    qint64 finished = 0;    // done tickets at closing; they stay in the closed iteration
    qint64 carriedOver = 0; // open tickets at closing, moved by the carry-over

    friend bool operator==(const IterationCloseResult&, const IterationCloseResult&) = default;
};
