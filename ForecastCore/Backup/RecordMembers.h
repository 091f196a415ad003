#pragma once

// The members of every record of a backup, listed once for the decoder that
// fills them and for the count of what a restore of them costs
// (RestoreCost.h), and what the records keep of long texts and long lists.

#include "Backup/Backup.h"
#include "Model/Text.h"
#include "Model/TicketBounds.h"

#include <limits>
#include <optional>
#include <string_view>

namespace Backup {

// ---- The members of every record
//
// Each record lists its members to a visitor as (name, member). A member held
// in a std::optional may be missing or null; every other one is required.

template <class V>
void members(PersonRecord& r, V&& v)
{
    v("id", r.id);
    v("name", r.name);
    v("colorHex", r.colorHex);
    v("email", r.email);
    v("phone", r.phone);
}

template <class V>
void members(ColumnRecord& r, V&& v)
{
    v("id", r.id);
    v("name", r.name);
    v("position", r.position);
    v("type", r.type);
    v("wipLimit", r.wipLimit);
}

template <class V>
void members(EpicRecord& r, V&& v)
{
    v("id", r.id);
    v("name", r.name);
    v("colorHex", r.colorHex);
    v("startDate", r.startDate);
    v("dueDate", r.dueDate);
    v("details", r.details);
}

template <class V>
void members(EventRecord& r, V&& v)
{
    v("at", r.at);
    v("fromColumnID", r.fromColumnID);
    v("fromColumnName", r.fromColumnName);
    v("toColumnID", r.toColumnID);
    v("toColumnName", r.toColumnName);
}

template <class V>
void members(CommentRecord& r, V&& v)
{
    v("body", r.body);
    v("createdAt", r.createdAt);
}

template <class V>
void members(ChecklistRecord& r, V&& v)
{
    v("title", r.title);
    v("isDone", r.isDone);
    v("position", r.position);
}

template <class V>
void members(FileLinkRecord& r, V&& v)
{
    v("name", r.name);
    v("path", r.path);
    v("bookmark", r.bookmark);
    v("addedAt", r.addedAt);
}

template <class V>
void members(TicketRecord& r, V&& v)
{
    v("id", r.id);
    v("number", r.number);
    v("title", r.title);
    v("details", r.details);
    v("priority", r.priority);
    v("position", r.position);
    v("createdAt", r.createdAt);
    v("startedAt", r.startedAt);
    v("completedAt", r.completedAt);
    v("archivedAt", r.archivedAt);
    v("dueDate", r.dueDate);
    v("tags", r.tags);
    v("blocked", r.blocked);
    v("thisWeek", r.thisWeek);
    v("columnID", r.columnID);
    v("epicID", r.epicID);
    v("assigneeID", r.assigneeID);
    v("events", r.events);
    v("comments", r.comments);
    v("checklist", r.checklist);
    v("fileLinks", r.fileLinks);
    v("iterationID", r.iterationID);
}

template <class V>
void members(IterationRecord& r, V&& v)
{
    v("id", r.id);
    v("name", r.name);
    v("goal", r.goal);
    v("startDate", r.startDate);
    v("endDate", r.endDate);
    v("startedAt", r.startedAt);
    v("closedAt", r.closedAt);
    v("committedCount", r.committedCount);
    v("finishedCount", r.finishedCount);
    v("carriedOverCount", r.carriedOverCount);
}

template <class V>
void members(EpicDependencyRecord& r, V&& v)
{
    v("predecessorID", r.predecessorID);
    v("successorID", r.successorID);
    v("createdAt", r.createdAt);
}

template <class V>
void members(MilestoneRecord& r, V&& v)
{
    v("id", r.id);
    v("name", r.name);
    v("details", r.details);
    v("date", r.date);
    v("completedAt", r.completedAt);
    v("epicID", r.epicID);
}

template <class V>
void members(ForecastRecordData& r, V&& v)
{
    v("runAt", r.runAt);
    v("kind", r.kind);
    v("asOfDay", r.asOfDay);
    v("backlog", r.backlog);
    v("targetDay", r.targetDay);
    v("whatIfPercent", r.whatIfPercent);
    v("samples", r.samples);
    v("provenance", r.provenance);
    v("resultDays", r.resultDays);
    v("resultCounts", r.resultCounts);
    v("inconclusive", r.inconclusive);
    v("commitmentDay", r.commitmentDay);
    v("confidencePct", r.confidencePct);
    v("note", r.note);
}

template <class V>
void members(ProjectRecord& r, V&& v)
{
    v("id", r.id);
    v("name", r.name);
    v("key", r.key);
    v("createdAt", r.createdAt);
    v("nextTicketNumber", r.nextTicketNumber);
    v("committedDate", r.committedDate);
    v("fillerCounts", r.fillerCounts);
    v("fillerTierRaw", r.fillerTierRaw);
    v("fillerLambda", r.fillerLambda);
    v("clientName", r.clientName);
    v("clientCompany", r.clientCompany);
    v("clientEmail", r.clientEmail);
    v("internalName", r.internalName);
    v("internalEmail", r.internalEmail);
    v("columns", r.columns);
    v("epics", r.epics);
    v("tickets", r.tickets);
    v("forecasts", r.forecasts);
    v("iterations", r.iterations);
    v("epicDependencies", r.epicDependencies);
    v("milestones", r.milestones);
}

template <class V>
void members(LinkRecord& r, V&& v)
{
    v("kind", r.kind);
    v("createdAt", r.createdAt);
    v("sourceID", r.sourceID);
    v("targetID", r.targetID);
}

template <class V>
void members(ProjectLinks& r, V&& v)
{
    v("projectID", r.projectID);
    v("links", r.links);
}

template <class V>
void members(File& r, V&& v)
{
    v("format", r.format);
    v("version", r.version);
    v("createdAt", r.createdAt);
    v("people", r.people);
    v("projects", r.projects);
    v("links", r.links);
}

template <class T>
constexpr bool isOptional = false;
template <class T>
constexpr bool isOptional<std::optional<T>> = true;

// ---- What the records keep of long texts and long lists
//
// A store may hold more than any way in now brings (written before the
// bounds, or by hand), and every backup it gives must restore: a longer text
// is cut, and a ticket's list keeps its first items; the read counts what it
// left out for the restore's report.

// The longest text the records keep, the longest any way in brings.
constexpr qsizetype longestText = Text::maxReadLength;

// How many elements of a list the records keep, and where those past them
// are counted.
struct ListBound {
    qsizetype most = std::numeric_limits<qsizetype>::max();
    qint64 Cuts::*dropped = nullptr;
};

template <class Record>
inline ListBound listBound(std::string_view)
{
    return {};
}

template <>
inline ListBound listBound<TicketRecord>(std::string_view name)
{
    if (name == "tags")
        return {TicketBounds::maxTags, &Cuts::tags};
    if (name == "checklist")
        return {TicketBounds::maxChecklistItems, &Cuts::checklistItems};
    if (name == "fileLinks")
        return {TicketBounds::maxFileLinks, &Cuts::fileLinks};
    return {};
}

} // namespace Backup
