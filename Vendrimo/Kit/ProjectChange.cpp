#include "Kit/ProjectChange.h"

#include "Model/ModelContext.h"
#include "Model/Models.h"

ProjectChange projectChange(const ModelChange& change, const QUuid& projectId)
{
    if (change.deletedIds.contains(projectId))
        return ProjectChange::gone;
    if (change.cause == ModelChange::Cause::rollback || change.projectIds.contains(projectId)
        || change.involves<Person>())
        return ProjectChange::refresh;
    return ProjectChange::none;
}
