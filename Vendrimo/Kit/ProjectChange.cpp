/*
 * Sorts a model change by what it asks of one project's view, testing deletion first so that it
 * wins over a refresh.
 */
#include "Kit/ProjectChange.h"

#include "Model/ModelContext.h"
#include "Model/Models.h"

ProjectChange projectChange(const ModelChange& change, const QUuid& projectID)
{
    if (change.deletedIDs.contains(projectID))
        return ProjectChange::gone;
    if (change.cause == ModelChange::Cause::rollback || change.projectIDs.contains(projectID)
        || change.involves<Person>())
        return ProjectChange::refresh;
    return ProjectChange::none;
}
