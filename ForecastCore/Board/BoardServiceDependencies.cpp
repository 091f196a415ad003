#include "Board/BoardService.h"

#include "Board/DependencyQueries.h"
#include "Board/PMError.h"

#include <memory>

EpicDependency* BoardService::addEpicDependency(Epic& successor, Epic& waitsFor)
{
    m_context.requireOwningThread();
    if (successor.id() == waitsFor.id())
        throw PMError::epicDependencyOnSelf();
    if (!successor.project() || !waitsFor.project() || successor.project()->id() != waitsFor.project()->id())
        throw PMError::epicsInDifferentProjects();
    for (const EpicDependency* record : successor.waitsOn())
        if (record->predecessor() && record->predecessor()->id() == waitsFor.id())
            throw PMError::duplicateEpicDependency();
    // The new record closes a loop exactly when the epic to wait for already
    // waits for the successor, directly or through a chain.
    if (waitsOnEpic(waitsFor, successor))
        throw PMError::epicDependencyCycle();

    EpicDependency* record = m_context.insert(std::make_unique<EpicDependency>(Instant::now()));
    record->setPredecessor(&waitsFor);
    record->setSuccessor(&successor);
    m_context.save();
    return record;
}

void BoardService::removeEpicDependency(EpicDependency& dependency)
{
    m_context.remove(&dependency);
    m_context.save();
}
