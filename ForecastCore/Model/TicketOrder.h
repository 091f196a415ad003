#pragma once

// The order in which lists of tickets are read: by number, the order the user
// sees them numbered in.

#include "Model/ModelObject.h"

#include <vector>

class Ticket;

// Sorts by number; equal numbers keep their order.
void sortByNumber(std::vector<Ticket*>& tickets);

// The tickets that are not archived, by number; equal numbers keep the order
// of the relationship.
std::vector<Ticket*> activeByNumber(const ToMany<Ticket>& tickets);
