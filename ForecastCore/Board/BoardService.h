#pragma once

// The board service: every structural change a user makes to a project goes
// through one of these operations. It is a plain value holding the model context,
// made afresh for each action. Each operation checks everything before it changes
// anything, saves the context before it returns, and throws a UserFacingError
// (BoardError, PMError) on refusal or StoreError when the store cannot be read
// or the save fails. Each is all or nothing (ModelOperation): whatever it
// throws, the context has returned to its last saved state. An operation
// called inside another is part of that one, which saves for both.
//
// Every operation that stores a text the user gave (a name, title,
// description, comment, checklist item, tag, detail, goal, note, address,
// phone or path) refuses one longer than Text::maxReadLength, after trimming
// where the text is stored trimmed, with BoardError::textTooLong (an update
// checks only the texts it changes, so a longer one an older version left does
// not block a change of the others); and an item
// that would take a ticket's checklist, tags, links or file links past their
// bound (TicketBounds.h) with BoardError::ticketListFull.

#include "Board/ColumnTemplate.h"
#include "Board/IterationClose.h"
#include "Board/MoveResult.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class BoardService {
public:
    explicit BoardService(ModelContext& context) : m_context(context) {}

    ModelContext& context() const { return m_context; }

    // ---- Projects, columns and tickets -------------------------------------
    // Names, titles and comment bodies are trimmed and refused when empty;
    // column names are unique in a project ignoring case. Columns of a project
    // and active tickets of a column keep positions 0 to n-1. Refusals are
    // BoardError.

    // A project with one column per template, in template order. The key is
    // made from `key` when one is given (even a blank one), else from the name.
    // Needs at least one Backlog and one Done template; names and keys of
    // projects need not be unique.
    Project* createProject(const QString& name, const std::optional<QString>& key, Instant now,
                           const QList<ColumnTemplate>& columns);
    // Everything the project holds goes with it: columns, tickets and their
    // history, epics, iterations, milestones and forecasts.
    void deleteProject(Project& project);

    // Inserted at `index` clamped into 0..n (the end without one).
    BoardColumn* addColumn(Project& project, const QString& name, ColumnType type, std::optional<qint64> wipLimit,
                           std::optional<qint64> index = std::nullopt);
    // Changing only the letter case of the column's own name is allowed.
    void renameColumn(BoardColumn& column, const QString& name);
    // No limit without a value; a limit below the column's count is allowed.
    void setWIPLimit(BoardColumn& column, std::optional<qint64> limit);
    // Both settings in one step: renamed when `name` differs in any way from
    // the stored name (an unchanged one is not checked again, so a stored name
    // the rules would now refuse does not block a change of the limit), then
    // the limit set. A refused rename sets no limit.
    void updateColumn(BoardColumn& column, const QString& name, std::optional<qint64> limit);
    // `index` is the new position among all columns, clamped.
    void moveColumn(BoardColumn& column, qint64 index);
    // Refused while the column holds any ticket, archived ones included, and for
    // the project's last Backlog or last Done column.
    void deleteColumn(BoardColumn& column);

    // Numbered from the project's counter, last in `column`, or without one in
    // the first Backlog column (else the first column). Records the creation
    // event and applies the flow rules of the column's type. Refuses more
    // than TicketBounds::maxTags tags, and a project whose next number is the
    // largest (requireTicketNumbers).
    Ticket* createTicket(Project& project, const QString& title, const QString& details, TicketPriority priority,
                         BoardColumn* column, Epic* epic, std::optional<Instant> dueDate, const QStringList& tags,
                         Instant now);
    // `index` among the target's other active tickets, clamped; the end
    // without one. A change of column records an event and applies the flow
    // rules; a reorder does neither. Archived tickets are refused.
    MoveResult moveTicket(Ticket& ticket, BoardColumn& column, std::optional<qint64> index, Instant now);
    // Each ticket last in `column`, in the order given, as one step: a refusal
    // of any of them (as moveTicket refuses) takes back the moves before it.
    void moveTickets(const std::vector<Ticket*>& tickets, BoardColumn& column, Instant now);
    // Takes the ticket out of its column's order; nothing else changes. A no-op
    // (nothing saved) for an archived ticket.
    void archive(Ticket& ticket, Instant now);
    // Back as the last card of its column. A no-op for an active ticket.
    void unarchive(Ticket& ticket);
    // With everything the ticket owns; its number is not handed out again.
    void deleteTicket(Ticket& ticket);
    // No epic takes the ticket out of its epic.
    void assign(Ticket& ticket, Epic* epic);
    // Archived tickets may be commented on.
    TicketComment* addComment(Ticket& ticket, const QString& body, Instant now);

    // ---- People, ticket flags, checklists, links, file links, recipients ---
    // Refusals are PMError, but for the bounds above (BoardError).

    // People are shared by every project; their names are unique ignoring case
    // (canonically equivalent spellings count as one name, accents do not fold).
    // The colour is the badge colour as hex text; views pass none.
    Person* createPerson(const QString& name, const std::optional<QString>& colorHex = std::nullopt);
    void renamePerson(Person& person, const QString& name);
    // Checks the name, then the address (empty is allowed), then uniqueness; the
    // phone is any text. Stores all three trimmed.
    void updatePerson(Person& person, const QString& name, const QString& email, const QString& phone);
    // The person's tickets stay, unassigned.
    void deletePerson(Person& person);

    // None removes the assignee.
    void setAssignee(Ticket& ticket, Person* person);
    void setBlocked(Ticket& ticket, bool blocked);
    void setThisWeek(Ticket& ticket, bool thisWeek);
    // Clears the flag of exactly these tickets, with one save (also for none).
    void clearThisWeek(const std::vector<Ticket*>& tickets);

    // Checklist positions stay 0 to n-1 in display order: new items go last, and a
    // deletion closes the gap in the same save. An item past
    // TicketBounds::maxChecklistItems is refused.
    ChecklistItem* addChecklistItem(Ticket& ticket, const QString& title);
    void setChecklistItem(ChecklistItem& item, bool done);
    void renameChecklistItem(ChecklistItem& item, const QString& title);
    void deleteChecklistItem(ChecklistItem& item);

    // Links `from` to `to` (for blockedBy: `from` waits on `to`). Refuses, in this
    // order: a ticket linked to itself, tickets outside one project, a link that
    // exists already (related_to counts both directions), and a blocked_by link
    // that would make the tickets wait on each other; then a link that would
    // take either ticket past TicketBounds::maxLinks (counting its links at
    // both ends).
    TicketLink* addLink(Ticket& from, Ticket& to, LinkKind kind, Instant now);
    void removeLink(TicketLink& link);
    // Links the file at `path` that the user picked, signing a token of it so that
    // packs read that file and no other later; a path where nothing is, or a
    // folder, is linked without one. Refuses (FileLinkToken::UnlinkableFile) a
    // device, a pipe or a socket, and a file the system will not open, naming
    // it and why: every open of such a link would be refused. Nothing else is
    // checked beyond an empty path and a link past TicketBounds::maxFileLinks,
    // and the same file may be linked twice. Refuses (FileLinkToken::KeyError)
    // when this installation's key cannot be read or saved, since every later
    // open of the link would be refused.
    TicketFileLink* addFileLink(Ticket& ticket, const QString& path, Instant now);
    // Removes the link only; the file is never touched.
    void removeFileLink(TicketFileLink& fileLink);

    // Stores both report recipients at once, trimmed. Refuses an address that is
    // not empty and not valid, and a client address that is the internal one.
    // Empty texts remove a recipient.
    void updateSetup(Project& project, const QString& clientName, const QString& clientCompany,
                     const QString& clientEmail, const QString& internalName, const QString& internalEmail);
    // Stores the client; the stored internal recipient passes the same checks.
    void updateClient(Project& project, const QString& name, const QString& company, const QString& email);

    // ---- Epics, dependencies, milestones and iterations --------------------

    // Epics. Names are trimmed and unique in the project ignoring case.
    // Refuses with BoardError: emptyText, duplicateName.
    Epic* createEpic(Project& project, const QString& name, const std::optional<QString>& colorHex,
                     const std::optional<Instant>& dueDate);
    // Refuses with PMError: emptyText, invalidDateRange (due before start),
    // duplicateName. The epic's own name in other letter case is allowed.
    void updateEpic(Epic& epic, const QString& name, const QString& details, const std::optional<Instant>& startDate,
                    const std::optional<Instant>& dueDate, const std::optional<QString>& colorHex);
    // Its tickets and milestones lose the epic; its dependency records go.
    void deleteEpic(Epic& epic);

    // Records that `successor` waits for `waitsFor`. Refuses with PMError:
    // epicDependencyOnSelf, epicsInDifferentProjects, duplicateEpicDependency,
    // epicDependencyCycle.
    EpicDependency* addEpicDependency(Epic& successor, Epic& waitsFor, Instant now);
    // Every record of the pair goes, a duplicate restored from an old backup
    // included; nothing is saved when there is none.
    void removeEpicDependency(Epic& successor, const Epic& waitsFor);

    // Milestones. Refuse with PMError: emptyText, epicsInDifferentProjects.
    Milestone* createMilestone(Project& project, const QString& name, Instant date, Epic* epic, const QString& details);
    // Leaves the reached state and the project alone.
    void updateMilestone(Milestone& milestone, const QString& name, Instant date, Epic* epic, const QString& details);
    // Marking a reached milestone reached again moves its time to `now`.
    void setMilestone(Milestone& milestone, bool done, Instant now);
    // The update and the reached state in one step; the state, and its time,
    // change only when `done` differs from it. A refused update marks nothing.
    void updateMilestone(Milestone& milestone, const QString& name, Instant date, Epic* epic, const QString& details,
                         bool done, Instant now);
    void deleteMilestone(Milestone& milestone);

    // Iterations: planned, then active (started), then closed, never back; at
    // most one active per project. All refusals are PMError.
    // Refuses emptyText, invalidIterationRange, duplicateName.
    Iteration* createIteration(Project& project, const QString& name, const QString& goal, Instant startDate,
                               Instant endDate);
    // Refuses iterationClosed, emptyText, invalidIterationRange, duplicateName.
    void updateIteration(Iteration& iteration, const QString& name, const QString& goal, Instant startDate,
                         Instant endDate);
    // None takes the ticket out of any iteration, unchecked. Otherwise refuses
    // iterationClosed, differentProject, archivedTicketInIteration.
    void setIteration(Ticket& ticket, Iteration* iteration);
    // The same for every ticket, all or none: the first refusal changes nothing.
    void setIteration(const std::vector<Ticket*>& tickets, Iteration* iteration);
    // Commits the active tickets it holds now. Refuses iterationAlreadyStarted,
    // iterationClosed, iterationAlreadyActive (with the active one's name).
    void startIteration(Iteration& iteration, Instant now);
    // Records the finished and carried-over counts and moves the open tickets.
    // Refuses iterationNotActive, iterationClosed, then for the target
    // invalidCarryOver (itself, another project) and iterationClosed.
    IterationCloseResult closeIteration(Iteration& iteration, IterationCarryOver carryOver, Instant now);
    // Its tickets stay in the project without an iteration.
    void deleteIteration(Iteration& iteration);

    // ---- The demo project (DemoProject.h) --------------------------------------

    // A complete project with fourteen weeks of history up to `now`, built through
    // the operations above in one step: whole, or nothing of it.
    Project* loadDemoProject(Instant now);

private:
    ModelContext& m_context;
};
