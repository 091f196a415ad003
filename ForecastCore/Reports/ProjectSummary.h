#pragma once

// The headline numbers of the reports and the two ticket lists behind two of
// them. Read-only queries of one project on the main thread; nothing is kept
// between calls.

#include "Model/Instant.h"

#include <cstdint>
#include <vector>

class Project;
class Ticket;

struct ProjectSummary {
    int64_t total = 0;      // not archived
    int64_t notStarted = 0; // not archived; backlog, an unknown column type or no column
    int64_t inProgress = 0; // not archived; in an In Progress column
    int64_t done = 0;       // not archived; in a Done column
    int64_t blocked = 0;    // entries of blockedTickets
    int64_t overdue = 0;    // entries of overdueTickets for the same instant
    int64_t archived = 0;

    // The work still to do.
    int64_t remaining() const { return notStarted + inProgress; }

    friend bool operator==(const ProjectSummary&, const ProjectSummary&) = default;
};

// Open, and flagged blocked or waiting on an open blocker: the one rule of
// "blocked" that every report shares.
bool isOpenAndBlocked(const Ticket& ticket);

ProjectSummary projectSummary(const Project& project, Instant now);

// Open tickets that are flagged blocked or held up by an open blocker, by
// number; equal numbers keep the project's ticket order.
std::vector<Ticket*> blockedTickets(const Project& project);

// Open tickets due strictly before `now` (instants, not days), earliest due
// first; equal due times keep the project's ticket order.
std::vector<Ticket*> overdueTickets(const Project& project, Instant now);
