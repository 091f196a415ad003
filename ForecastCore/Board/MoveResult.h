#pragma once

// What a card move did, for the board to tell the user.
struct MoveResult {
    // The ticket entered another column (or had none before); false for a reorder.
    bool changedColumn = false;
    // The target column has a limit and now holds more active tickets than it allows.
    // A move is never refused for this; it is only reported.
    bool wipLimitExceeded = false;

    friend bool operator==(const MoveResult&, const MoveResult&) = default;
};
