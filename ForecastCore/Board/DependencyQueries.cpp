/*
 * Reads the dependency records hanging on a project's epics and turns them into lists, a
 * reachability answer and date conflicts. Each record links a predecessor to a successor, and
 * either end may be null, so the functions test an end before using it. The conflict search starts
 * from the flat record list, while the reachability walk follows waitsOn from epic to epic.
 * Results are built afresh on each call and hold plain pointers to the model's own objects.
 */
#include "Board/DependencyQueries.h"

#include "Model/CivilDateConversions.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QSet>
#include <QUuid>

#include <algorithm>

namespace {

void sortByName(std::vector<Epic*>& epics)
{
    std::stable_sort(epics.begin(), epics.end(),
                     [](const Epic* a, const Epic* b) { return Text::scalarLess(a->name(), b->name()); });
}

} // namespace

std::vector<EpicDependency*> epicDependencies(const Project& project)
{
    std::vector<EpicDependency*> records;
    // Only the waitsOn side is read; adding requiredBy would list a record a second time under its
    // predecessor.
    for (const Epic* epic : project.epics())
        for (EpicDependency* record : epic->waitsOn())
            records.push_back(record);
    return records;
}

std::vector<Epic*> predecessors(const Epic& epic)
{
    std::vector<Epic*> epics;
    for (const EpicDependency* record : epic.waitsOn())
        if (record->predecessor())
            epics.push_back(record->predecessor());
    sortByName(epics);
    return epics;
}

std::vector<Epic*> successors(const Epic& epic)
{
    std::vector<Epic*> epics;
    for (const EpicDependency* record : epic.requiredBy())
        if (record->successor())
            epics.push_back(record->successor());
    sortByName(epics);
    return epics;
}

bool waitsOnEpic(const Epic& epic, const Epic& target)
{
    // An explicit stack replaces recursion, so a long chain does not deepen the call stack. The
    // starting epic goes in first, which is why an epic reaches itself.
    std::vector<const Epic*> stack{&epic};
    QSet<QUuid> visited;
    while (!stack.empty()) {
        const Epic* current = stack.back();
        stack.pop_back();
        if (current->id() == target.id())
            return true;
        // Epics are marked when popped, not when pushed, so one reached by two paths can be on the
        // stack twice; the second copy is dropped here.
        if (visited.contains(current->id()))
            continue;
        visited.insert(current->id());
        for (const EpicDependency* record : current->waitsOn())
            if (record->predecessor())
                stack.push_back(record->predecessor());
    }
    return false;
}

std::vector<EpicScheduleConflict> scheduleConflicts(const Project& project, const UserCalendar& calendar)
{
    std::vector<EpicScheduleConflict> conflicts;
    for (const EpicDependency* record : epicDependencies(project)) {
        Epic* predecessor = record->predecessor();
        Epic* successor = record->successor();
        if (!predecessor || !successor || !predecessor->dueDate() || !successor->startDate())
            continue;
        // Whole days of the user's calendar: the time of day plays no part.
        const CivilDate due = civilDateLocal(*predecessor->dueDate(), calendar);
        const CivilDate start = civilDateLocal(*successor->startDate(), calendar);
        // Due on 12 March with a start on 10 March gives 2; the same day gives 0, which is no
        // conflict.
        const int64_t overlap = daysSince(due, start);
        if (overlap >= 1)
            conflicts.push_back({predecessor, successor, overlap});
    }
    std::stable_sort(conflicts.begin(), conflicts.end(),
                     [](const EpicScheduleConflict& a, const EpicScheduleConflict& b) {
                         const auto bySuccessor = Text::scalarCompare(a.successor->name(), b.successor->name());
                         if (bySuccessor != 0)
                             return bySuccessor < 0;
                         return Text::scalarLess(a.predecessor->name(), b.predecessor->name());
                     });
    return conflicts;
}
