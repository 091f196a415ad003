#pragma once

#include "Forecast/FlowMetrics.h"

#include <vector>

class Project;

// The project's non-archived tickets as flow tickets, in the project's ticket
// order. Reads the model: main thread only.
std::vector<FlowTicket> flowTickets(const Project& project);
