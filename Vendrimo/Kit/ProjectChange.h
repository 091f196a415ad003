#pragma once

class QUuid;
struct ModelChange;

// What a change of the model means for a view of one project: nothing, a
// refresh of what it shows, or the project is gone (and the view shows
// nothing of it any more). A rollback may have undone anything the view
// showed, and people belong to no project while their names show on its
// tickets, so either refreshes every project's views.
enum class ProjectChange { none, refresh, gone };
ProjectChange projectChange(const ModelChange& change, const QUuid& projectID);
