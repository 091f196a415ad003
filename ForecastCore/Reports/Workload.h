#pragma once

// Who carries the open work of a project and who finished what lately: one
// row per assignee and one for unassigned tickets. A read-only query of one
// project on the main thread.

#include "Model/Instant.h"
#include "Model/UserCalendar.h"

#include <QString>

#include <cstdint>
#include <vector>

class Project;

struct WorkloadRow {
    QString id;               // the person's id in upper case, or "unassigned"
    QString name;             // the person's name, or "Unassigned"
    int64_t notStarted = 0;   // open; no column, or any column type but In Progress
    int64_t inProgress = 0;   // open; In Progress column
    int64_t blocked = 0;      // open; flagged or waiting on an open blocker
    int64_t overdue = 0;      // open; due on a calendar day before today
    int64_t doneRecently = 0; // finished within the recent window, archived or not

    int64_t open() const { return notStarted + inProgress; }

    friend bool operator==(const WorkloadRow&, const WorkloadRow&) = default;
};

// Rows with open work or a ticket finished from `recentDays` × 24 hours before
// `now` up to `now` (both included); most open work first, then by name
// (localized, ignoring case), the unassigned row last. Due days and today
// are days of `calendar`.
std::vector<WorkloadRow> workload(const Project& project, Instant now, int64_t recentDays,
                                  const UserCalendar& calendar);
