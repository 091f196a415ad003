#pragma once

// The epic dependency graph of a project: who waits for whom, and where the
// planned dates already collide. A record's successor waits for its
// predecessor. Graphs read from a restored backup may hold loops; every walk
// here keeps a visited set and ends on them.

#include "Model/UserCalendar.h"

#include <cstdint>
#include <vector>

class Epic;
class EpicDependency;
class Project;

// A dependency whose successor is planned to start before its predecessor's
// due day.
struct EpicScheduleConflict {
    Epic* predecessor = nullptr;
    Epic* successor = nullptr;
    // Calendar days from the successor's start day to the predecessor's due
    // day; always 1 or more.
    int64_t overlapDays = 0;
};

// Every dependency record of the project once, listed under its successor:
// the epics in relationship order, each with its waitsOn records in order.
std::vector<EpicDependency*> epicDependencies(const Project& project);

// The epics this epic waits for, by name in plain text order; records without
// a predecessor are skipped and equal names keep record order.
std::vector<Epic*> predecessors(const Epic& epic);
// The epics waiting for this epic, ordered the same way.
std::vector<Epic*> successors(const Epic& epic);

// Whether `target` is reached from `epic` by following predecessors, directly
// or through a chain. Every epic waits on itself in this sense.
bool waitsOnEpic(const Epic& epic, const Epic& target);

// The dependencies whose successor starts (a day of `calendar`) before the
// predecessor is due, by successor name and then predecessor name in plain
// text order. Records lacking either epic, the due date or the start date are
// left out.
std::vector<EpicScheduleConflict> scheduleConflicts(const Project& project, const UserCalendar& calendar);
