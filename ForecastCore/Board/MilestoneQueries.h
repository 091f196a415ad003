#pragma once

#include <vector>

class Milestone;
class Project;

// The project's milestones by date, then by name in plain text order for
// milestones on the same instant; equal ones keep the relationship's order.
std::vector<Milestone*> sortedMilestones(const Project& project);
