/*
 * Turns a backup File into pretty-printed JSON bytes and refuses a result above a given size.
 * encode makes the buffer and a writer on it, then calls the write overload for File, which opens
 * an object, hands its fields to an ObjectWriter and closes the object again. Lists go through
 * records, which comes back to the write overload for the element type, so the tree unfolds from
 * File through projects and tickets down to comments and checklist items. Each overload names its
 * members in ascending order, which is not the order of the record's own fields.
 */
#include "Backup/Backup.h"
#include "Backup/PrettyJsonWriter.h"

namespace Backup {

// The member name fills the %1 slot, so "dueDate" gives "a stored dueDate is not a finite number".
EncodingError::EncodingError(const QString& member)
    : UserFacingError(
        QStringLiteral("The backup could not be written: a stored %1 is not a finite number.").arg(member))
{
}

namespace JsonWriting {

// The writers of the records live beside the writer so that ObjectWriter's
// `records` finds them; `static` keeps them to this file.
static void write(PrettyWriter& w, const PersonRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    // A new member goes in at its sorted place by JSON name, not at the end of the list.
    o.text("colorHex", r.colorHex);
    o.text("email", r.email);
    o.id("id", r.id);
    o.text("name", r.name);
    o.text("phone", r.phone);
    w.endObject();
}

static void write(PrettyWriter& w, const ColumnRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.id("id", r.id);
    o.text("name", r.name);
    o.integer("position", r.position);
    o.text("type", r.type);
    o.integer("wipLimit", r.wipLimit);
    w.endObject();
}

static void write(PrettyWriter& w, const EpicRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.text("colorHex", r.colorHex);
    o.text("details", r.details);
    o.instant("dueDate", r.dueDate);
    o.id("id", r.id);
    o.text("name", r.name);
    o.instant("startDate", r.startDate);
    w.endObject();
}

static void write(PrettyWriter& w, const EventRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.instant("at", r.at);
    // The ID member precedes the Name member because the two names first differ at "I" and "N".
    o.id("fromColumnID", r.fromColumnID);
    o.text("fromColumnName", r.fromColumnName);
    o.id("toColumnID", r.toColumnID);
    o.text("toColumnName", r.toColumnName);
    w.endObject();
}

static void write(PrettyWriter& w, const CommentRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.text("body", r.body);
    o.instant("createdAt", r.createdAt);
    w.endObject();
}

static void write(PrettyWriter& w, const ChecklistRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.flag("isDone", r.isDone);
    o.integer("position", r.position);
    o.text("title", r.title);
    w.endObject();
}

static void write(PrettyWriter& w, const FileLinkRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.instant("addedAt", r.addedAt);
    o.bytes("bookmark", r.bookmark);
    o.text("name", r.name);
    o.text("path", r.path);
    w.endObject();
}

// Checklist, comments, events and file links are nested whole inside the ticket. Column, epic,
// assignee and iteration are written as identifiers, so a reader has to match them with the
// records listed elsewhere in the backup.
static void write(PrettyWriter& w, const TicketRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.instant("archivedAt", r.archivedAt);
    o.id("assigneeID", r.assigneeID);
    o.flag("blocked", r.blocked);
    o.records("checklist", r.checklist);
    o.id("columnID", r.columnID);
    o.records("comments", r.comments);
    o.instant("completedAt", r.completedAt);
    o.instant("createdAt", r.createdAt);
    o.text("details", r.details);
    o.instant("dueDate", r.dueDate);
    o.id("epicID", r.epicID);
    o.records("events", r.events);
    o.records("fileLinks", r.fileLinks);
    o.id("id", r.id);
    o.id("iterationID", r.iterationID);
    o.integer("number", r.number);
    o.integer("position", r.position);
    o.integer("priority", r.priority);
    o.instant("startedAt", r.startedAt);
    o.texts("tags", r.tags);
    o.flag("thisWeek", r.thisWeek);
    o.text("title", r.title);
    w.endObject();
}

static void write(PrettyWriter& w, const IterationRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.integer("carriedOverCount", r.carriedOverCount);
    o.instant("closedAt", r.closedAt);
    o.integer("committedCount", r.committedCount);
    o.instant("endDate", r.endDate);
    o.integer("finishedCount", r.finishedCount);
    o.text("goal", r.goal);
    o.id("id", r.id);
    o.text("name", r.name);
    // startDate precedes startedAt: they first differ at "D" and "e", and capitals have lower
    // character codes than small letters.
    o.instant("startDate", r.startDate);
    o.instant("startedAt", r.startedAt);
    w.endObject();
}

static void write(PrettyWriter& w, const EpicDependencyRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.instant("createdAt", r.createdAt);
    o.id("predecessorID", r.predecessorID);
    o.id("successorID", r.successorID);
    w.endObject();
}

static void write(PrettyWriter& w, const MilestoneRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.instant("completedAt", r.completedAt);
    o.instant("date", r.date);
    o.text("details", r.details);
    o.id("epicID", r.epicID);
    o.id("id", r.id);
    o.text("name", r.name);
    w.endObject();
}

// The days go out as the text the record already holds, without any conversion here, while runAt
// is written as an instant.
static void write(PrettyWriter& w, const ForecastRecordData& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.text("asOfDay", r.asOfDay);
    o.integer("backlog", r.backlog);
    o.text("commitmentDay", r.commitmentDay);
    o.number("confidencePct", r.confidencePct);
    o.flag("inconclusive", r.inconclusive);
    o.text("kind", r.kind);
    o.text("note", r.note);
    o.texts("provenance", r.provenance);
    o.integers("resultCounts", r.resultCounts);
    o.texts("resultDays", r.resultDays);
    o.instant("runAt", r.runAt);
    o.integers("samples", r.samples);
    o.text("targetDay", r.targetDay);
    o.number("whatIfPercent", r.whatIfPercent);
    w.endObject();
}

static void write(PrettyWriter& w, const ProjectRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.text("clientCompany", r.clientCompany);
    o.text("clientEmail", r.clientEmail);
    o.text("clientName", r.clientName);
    o.records("columns", r.columns);
    o.instant("committedDate", r.committedDate);
    o.instant("createdAt", r.createdAt);
    // epicDependencies precedes epics because "D" has a lower character code than "s".
    o.records("epicDependencies", r.epicDependencies);
    o.records("epics", r.epics);
    o.integers("fillerCounts", r.fillerCounts);
    o.number("fillerLambda", r.fillerLambda);
    o.text("fillerTierRaw", r.fillerTierRaw);
    o.records("forecasts", r.forecasts);
    o.id("id", r.id);
    o.text("internalEmail", r.internalEmail);
    o.text("internalName", r.internalName);
    o.records("iterations", r.iterations);
    o.text("key", r.key);
    o.records("milestones", r.milestones);
    o.text("name", r.name);
    o.integer("nextTicketNumber", r.nextTicketNumber);
    o.records("tickets", r.tickets);
    w.endObject();
}

static void write(PrettyWriter& w, const LinkRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.instant("createdAt", r.createdAt);
    o.text("kind", r.kind);
    o.id("sourceID", r.sourceID);
    o.id("targetID", r.targetID);
    w.endObject();
}

// Groups links under the identifier of one project; the links themselves name their two ends by
// identifier.
static void write(PrettyWriter& w, const ProjectLinks& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.records("links", r.links);
    o.id("projectID", r.projectID);
    w.endObject();
}

// The root of the document. Links stand beside the projects rather than inside them.
static void write(PrettyWriter& w, const File& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.instant("createdAt", r.createdAt);
    o.text("format", r.format);
    o.records("links", r.links);
    o.records("people", r.people);
    o.records("projects", r.projects);
    o.integer("version", r.version);
    w.endObject();
}

} // namespace JsonWriting

// Returns the finished text, at most `largest` bytes long. The buffer is local, so an exception on
// the way leaves the caller with no half-written backup.
QByteArray encode(const File& file, qint64 largest)
{
    QByteArray out;
    // The writer receives the limit too, so the same bound is known while the text is being
    // produced.
    JsonWriting::PrettyWriter writer(out, largest);
    JsonWriting::write(writer, file);
    // The limit itself is still allowed: with `largest` at 1000, a text of 1000 bytes is returned
    // and one of 1001 throws.
    if (out.size() > largest)
        throw BackupError::tooLargeForOneBackup();
    return out;
}

} // namespace Backup
