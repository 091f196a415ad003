#pragma once

#include <QString>

#include <array>

// The nine ways of looking at a project, in the order of the mode control and
// of Ctrl+1 to Ctrl+9.
enum class ProjectViewMode { board, list, calendar, roadmap, epics, iterations, forecast, flow, archived };

inline constexpr std::array<ProjectViewMode, 9> allProjectViewModes = {
    ProjectViewMode::board,    ProjectViewMode::list,  ProjectViewMode::calendar,
    ProjectViewMode::roadmap,  ProjectViewMode::epics, ProjectViewMode::iterations,
    ProjectViewMode::forecast, ProjectViewMode::flow,  ProjectViewMode::archived};

// "Board", "List", ... "Archived": the segment's title and the mode's name.
QString title(ProjectViewMode mode);
// Board, List, Calendar and Archived show the filter bar above them.
bool showsFilterBar(ProjectViewMode mode);
