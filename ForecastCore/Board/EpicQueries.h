#pragma once

// What the planning views, reports and forecasts read of an epic. Nothing is
// cached: every call counts the epic's tickets as they are now.

#include "Board/EpicProgress.h"
#include "Model/Instant.h"

#include <vector>

class Epic;
class Ticket;

// The epic's tickets that are not archived, by number; equal numbers keep the
// order of the relationship.
std::vector<Ticket*> activeTickets(const Epic& epic);

// The counts of activeTickets(epic).
EpicProgress epicProgress(const Epic& epic);

// Due strictly before `asOf` with at least one active ticket not done. An epic
// without a due date or without active tickets is never late.
bool isLate(const Epic& epic, Instant asOf);
