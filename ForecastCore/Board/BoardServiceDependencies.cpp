/*
 * Records and removes the waits between epics. A dependency is an object of its own with a
 * predecessor, the epic waited for, and a successor, the one that waits; both methods search the
 * successor's waitsOn() records by epic id. Adding proves the pair valid before it inserts
 * anything.
 */
#include "Board/BoardService.h"
#include "Board/DependencyQueries.h"
#include "Board/PMError.h"

#include <memory>
#include <vector>

EpicDependency* BoardService::addEpicDependency(Epic& successor, Epic& waitsFor, Instant now)
{
    ModelOperation operation(m_context);
    if (successor.id() == waitsFor.id())
        throw PMError::epicDependencyOnSelf();
    // An epic without a project is refused too, which also keeps the id comparison from reading a
    // null project.
    if (!successor.project() || !waitsFor.project() || successor.project()->id() != waitsFor.project()->id())
        throw PMError::epicsInDifferentProjects();
    for (const EpicDependency* record : successor.waitsOn())
        if (record->predecessor() && record->predecessor()->id() == waitsFor.id())
            throw PMError::duplicateEpicDependency();
    // The new record closes a loop exactly when the epic to wait for already
    // waits for the successor, directly or through a chain.
    if (waitsOnEpic(waitsFor, successor))
        throw PMError::epicDependencyCycle();

    EpicDependency* record = m_context.insert(std::make_unique<EpicDependency>(now));
    record->setPredecessor(&waitsFor);
    record->setSuccessor(&successor);
    operation.commit();
    return record;
}

void BoardService::removeEpicDependency(Epic& successor, const Epic& waitsFor)
{
    ModelOperation operation(m_context);
    // Matches are gathered first, so waitsOn() is not being walked while its records are removed.
    std::vector<EpicDependency*> records;
    for (EpicDependency* record : successor.waitsOn())
        if (record->predecessor() && record->predecessor()->id() == waitsFor.id())
            records.push_back(record);
    // Leaves without a commit, as nothing has changed.
    if (records.empty())
        return;
    for (EpicDependency* record : records)
        m_context.remove(record);
    operation.commit();
}
