#pragma once

// What the iterations view, the ticket editor, the backup and the iteration
// forecast read of a project's iterations. Every call works from the
// relationships as they are now; nothing is cached.

#include "Board/EpicProgress.h"
#include "Model/Instant.h"
#include "Model/UserCalendar.h"

#include <QString>

#include <vector>

class Iteration;
class Project;
class Ticket;

// All iterations by start date, then by name in plain text order (Sprint 10
// before Sprint 2, Zeta before alpha).
std::vector<Iteration*> sortedIterations(const Project& project);
// The first active iteration in relationship order; none when none is active.
Iteration* activeIteration(const Project& project);
// The closed iterations, the one closed longest ago first.
std::vector<Iteration*> closedIterations(const Project& project);
// sortedIterations without the closed ones.
std::vector<Iteration*> openIterations(const Project& project);

// The iteration's tickets that are not archived, by number.
std::vector<Ticket*> activeTickets(const Iteration& iteration);
// Those active tickets that are open, in the same order.
std::vector<Ticket*> openTickets(const Iteration& iteration);
// Those active tickets that are done, in the same order.
std::vector<Ticket*> doneTickets(const Iteration& iteration);
// The counts of activeTickets(iteration).
EpicProgress iterationProgress(const Iteration& iteration);

// Past its last day in the calendar with open tickets left; a closed
// iteration never is, and on its last day itself no iteration is.
bool isOverdue(const Iteration& iteration, Instant asOf, const UserCalendar& calendar);
// "3 Mar to 16 Mar 2026"; the start keeps its year when the years differ
// ("29 Dec 2025 to 11 Jan 2026").
QString dateRangeText(const Iteration& iteration, const UserCalendar& calendar);
