/*
 * Lists a project's milestones by date and then name, sorting a copy so the relationship's order
 * stays as it is and settles full ties.
 */
#include "Board/MilestoneQueries.h"

#include "Model/Models.h"
#include "Model/Text.h"

#include <algorithm>

std::vector<Milestone*> sortedMilestones(const Project& project)
{
    std::vector<Milestone*> milestones = project.milestones().toVector();
    std::stable_sort(milestones.begin(), milestones.end(), [](const Milestone* a, const Milestone* b) {
        if (a->date() != b->date())
            return a->date() < b->date();
        return Text::scalarLess(a->name(), b->name());
    });
    return milestones;
}
