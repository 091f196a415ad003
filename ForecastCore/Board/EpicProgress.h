#pragma once

#include <QtGlobal>

#include <vector>

class Ticket;

// How far a set of tickets has come, counted by the type of their column.
// Epics and iterations are measured alike.
struct EpicProgress {
    qint64 total = 0;
    qint64 notStarted = 0; // no column, or a column of any type text but "in_progress" and "done"
    qint64 inProgress = 0;
    qint64 done = 0;
    qint64 blocked = 0; // open and flagged or waiting on an open blocker; also in notStarted or inProgress

    // Counts the tickets exactly as given; callers pass the active ones.
    static EpicProgress of(const std::vector<Ticket*>& tickets);

    qint64 open() const { return total - done; }
    // 0 when nothing is counted.
    double fractionDone() const;
    // Whole per cent, halves away from zero (1 of 8 is 13); 0 when nothing is counted.
    qint64 percentDone() const;

    friend bool operator==(const EpicProgress&, const EpicProgress&) = default;
};
