/*
 * Gives each view mode its title and says which modes filter, as plain functions of the enum that
 * keep no state.
 */
#include "App/ProjectViewMode.h"

QString title(ProjectViewMode mode)
{
    switch (mode) {
    case ProjectViewMode::board:
        return QStringLiteral("Board");
    case ProjectViewMode::list:
        return QStringLiteral("List");
    case ProjectViewMode::calendar:
        return QStringLiteral("Calendar");
    case ProjectViewMode::roadmap:
        return QStringLiteral("Roadmap");
    case ProjectViewMode::epics:
        return QStringLiteral("Epics");
    case ProjectViewMode::iterations:
        return QStringLiteral("Iterations");
    case ProjectViewMode::forecast:
        return QStringLiteral("Forecast");
    case ProjectViewMode::flow:
        return QStringLiteral("Flow");
    case ProjectViewMode::archived:
        return QStringLiteral("Archived");
    }
    // Reached only by a value outside the enum; with no default above, a compiler can warn when a
    // new mode lacks a title.
    return {};
}

bool showsFilterBar(ProjectViewMode mode)
{
    return mode == ProjectViewMode::board || mode == ProjectViewMode::list || mode == ProjectViewMode::calendar
           || mode == ProjectViewMode::archived;
}
