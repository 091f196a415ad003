#pragma once

// The fourteen persistent classes. Each keeps its stored properties in declared
// order, with a getter and a setter each; to-one references are pointers whose
// setters keep the inverse lists in step; to-many lists are read-only and follow
// the references of their members. Objects live in a ModelContext (see
// ModelContext.h): construct, insert, then relate.

#include "Model/ColumnType.h"
#include "Model/FileLinkToken.h"
#include "Model/FlowRules.h"
#include "Model/Instant.h"
#include "Model/ModelEnums.h"
#include "Model/ModelObject.h"
#include "Model/ModelSchema.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

#include "CivilDate.h"
#include "ThroughputHistory.h"

class Project;
class BoardColumn;
class Epic;
class Person;
class Ticket;
class TicketEvent;
class TicketComment;
class ChecklistItem;
class TicketLink;
class TicketFileLink;
class ForecastRecord;
class Iteration;
class EpicDependency;
class Milestone;

// ---------------------------------------------------------------------------

class Project final : public ModelObject {
    VENDRIMO_PERSISTENT(Project)
    // The classes that refer to this one keep its lists in step.
    friend class BoardColumn;
    friend class Epic;
    friend class Ticket;
    friend class Iteration;
    friend class Milestone;
    friend class ForecastRecord;

public:
    Project(const QString& name, const QString& key, Instant createdAt);

    const QString& name() const { return m_name; }
    void setName(const QString& v) { assign(m_name, v); }
    const QString& key() const { return m_key; }
    void setKey(const QString& v) { assign(m_key, v); }
    Instant createdAt() const { return m_createdAt; }
    void setCreatedAt(Instant v) { assign(m_createdAt, v); }
    // The number the next ticket takes. A store edited by hand may hold one
    // below 1: then it is one past the largest number in use (1 without
    // tickets), found by a look at the tickets that lasts only until the
    // next ticket stores its successor. A ticket at the top of the range
    // leaves none: the number is then the top itself, which the services
    // never hand out (requireTicketNumbers).
    qint64 nextTicketNumber() const;
    void setNextTicketNumber(qint64 v) { assign(m_nextTicketNumber, v); }
    const std::optional<Instant>& committedDate() const { return m_committedDate; }
    void setCommittedDate(const std::optional<Instant>& v) { assign(m_committedDate, v); }
    const QList<qint64>& fillerCounts() const { return m_fillerCounts; }
    void setFillerCounts(const QList<qint64>& v) { assign(m_fillerCounts, v); }
    const QString& fillerTierRaw() const { return m_fillerTierRaw; }
    void setFillerTierRaw(const QString& v) { assign(m_fillerTierRaw, v); }
    const std::optional<double>& fillerLambda() const { return m_fillerLambda; }
    void setFillerLambda(const std::optional<double>& v) { assign(m_fillerLambda, v); }
    const QString& clientName() const { return m_clientName; }
    void setClientName(const QString& v) { assign(m_clientName, v); }
    const QString& clientCompany() const { return m_clientCompany; }
    void setClientCompany(const QString& v) { assign(m_clientCompany, v); }
    const QString& clientEmail() const { return m_clientEmail; }
    void setClientEmail(const QString& v) { assign(m_clientEmail, v); }
    const QString& internalName() const { return m_internalName; }
    void setInternalName(const QString& v) { assign(m_internalName, v); }
    const QString& internalEmail() const { return m_internalEmail; }
    void setInternalEmail(const QString& v) { assign(m_internalEmail, v); }

    const ToMany<BoardColumn>& columns() const { return m_columns; }
    const ToMany<Epic>& epics() const { return m_epics; }
    const ToMany<Ticket>& tickets() const { return m_tickets; }
    const ToMany<Iteration>& iterations() const { return m_iterations; }
    const ToMany<Milestone>& milestones() const { return m_milestones; }
    const ToMany<ForecastRecord>& forecasts() const { return m_forecasts; }

    // The tier of fillerTierRaw; any other stored text reads as systemDefault.
    ProvenanceTier fillerTier() const;
    // Columns by position; equal positions keep creation order.
    std::vector<BoardColumn*> sortedColumns() const;
    // Logged forecasts, latest run first; equal run times keep creation order.
    std::vector<ForecastRecord*> sortedForecasts() const;

protected:
    QUuid owningProjectID() const override { return id(); }

private:
    QString m_name;
    QString m_key;
    Instant m_createdAt;
    qint64 m_nextTicketNumber = 1;
    std::optional<Instant> m_committedDate;
    QList<qint64> m_fillerCounts;
    QString m_fillerTierRaw = QStringLiteral("system_default");
    std::optional<double> m_fillerLambda;
    QString m_clientName;
    QString m_clientCompany;
    QString m_clientEmail;
    QString m_internalName;
    QString m_internalEmail;
    ToMany<BoardColumn> m_columns;
    ToMany<Epic> m_epics;
    ToMany<Ticket> m_tickets;
    ToMany<Iteration> m_iterations;
    ToMany<Milestone> m_milestones;
    ToMany<ForecastRecord> m_forecasts;
};

// ---------------------------------------------------------------------------

class BoardColumn final : public ModelObject {
    VENDRIMO_PERSISTENT(BoardColumn)
    // The classes that refer to this one keep its lists in step.
    friend class Ticket;

public:
    BoardColumn(const QString& name, qint64 position, ColumnType type, std::optional<qint64> wipLimit);

    const QString& name() const { return m_name; }
    void setName(const QString& v) { assign(m_name, v); }
    qint64 position() const { return m_position; }
    void setPosition(qint64 v) { assign(m_position, v); }
    const QString& typeRaw() const { return m_typeRaw; }
    void setTypeRaw(const QString& v) { assign(m_typeRaw, v); }
    const std::optional<qint64>& wipLimit() const { return m_wipLimit; }
    void setWIPLimit(const std::optional<qint64>& v) { assign(m_wipLimit, v); }
    Project* project() const { return m_project; }
    void setProject(Project* v);
    const ToMany<Ticket>& tickets() const { return m_tickets; }

    // Any stored text other than "in_progress" or "done" reads as backlog.
    ColumnType type() const;
    void setType(ColumnType type);
    // Tickets not archived, by position; equal positions keep creation order.
    std::vector<Ticket*> activeTickets() const;
    qsizetype wipCount() const;
    bool isOverWIPLimit() const;

protected:
    QUuid owningProjectID() const override;

private:
    QString m_name;
    qint64 m_position = 0;
    QString m_typeRaw;
    std::optional<qint64> m_wipLimit;
    Project* m_project = nullptr;
    ToMany<Ticket> m_tickets;
};

// ---------------------------------------------------------------------------

class Epic final : public ModelObject {
    VENDRIMO_PERSISTENT(Epic)
    // The classes that refer to this one keep its lists in step.
    friend class Ticket;
    friend class EpicDependency;
    friend class Milestone;

public:
    Epic(const QString& name, const std::optional<QString>& colorHex, const std::optional<Instant>& dueDate);

    const QString& name() const { return m_name; }
    void setName(const QString& v) { assign(m_name, v); }
    const std::optional<QString>& colorHex() const { return m_colorHex; }
    void setColorHex(const std::optional<QString>& v) { assign(m_colorHex, v); }
    const std::optional<Instant>& startDate() const { return m_startDate; }
    void setStartDate(const std::optional<Instant>& v) { assign(m_startDate, v); }
    const std::optional<Instant>& dueDate() const { return m_dueDate; }
    void setDueDate(const std::optional<Instant>& v) { assign(m_dueDate, v); }
    const QString& details() const { return m_details; }
    void setDetails(const QString& v) { assign(m_details, v); }
    Project* project() const { return m_project; }
    void setProject(Project* v);
    const ToMany<Ticket>& tickets() const { return m_tickets; }
    // Dependency records in which this epic waits (is the successor).
    const ToMany<EpicDependency>& waitsOn() const { return m_waitsOn; }
    // Dependency records in which others wait for this epic (it is the predecessor).
    const ToMany<EpicDependency>& requiredBy() const { return m_requiredBy; }
    const ToMany<Milestone>& milestones() const { return m_milestones; }

protected:
    QUuid owningProjectID() const override;

private:
    QString m_name;
    std::optional<QString> m_colorHex;
    std::optional<Instant> m_startDate;
    std::optional<Instant> m_dueDate;
    QString m_details;
    Project* m_project = nullptr;
    ToMany<Ticket> m_tickets;
    ToMany<EpicDependency> m_waitsOn;
    ToMany<EpicDependency> m_requiredBy;
    ToMany<Milestone> m_milestones;
};

// ---------------------------------------------------------------------------

class Person final : public ModelObject {
    VENDRIMO_PERSISTENT(Person)
    // The classes that refer to this one keep its lists in step.
    friend class Ticket;

public:
    Person(const QString& name, const std::optional<QString>& colorHex);

    const QString& name() const { return m_name; }
    void setName(const QString& v) { assign(m_name, v); }
    const std::optional<QString>& colorHex() const { return m_colorHex; }
    void setColorHex(const std::optional<QString>& v) { assign(m_colorHex, v); }
    const QString& email() const { return m_email; }
    void setEmail(const QString& v) { assign(m_email, v); }
    const QString& phone() const { return m_phone; }
    void setPhone(const QString& v) { assign(m_phone, v); }
    // Every ticket assigned to the person, in all projects.
    const ToMany<Ticket>& tickets() const { return m_tickets; }

    // The first character of each of the first two words, upper-cased.
    QString initials() const;

private:
    QString m_name;
    std::optional<QString> m_colorHex;
    QString m_email;
    QString m_phone;
    ToMany<Ticket> m_tickets;
};

// ---------------------------------------------------------------------------

class Ticket final : public ModelObject {
    VENDRIMO_PERSISTENT(Ticket)
    // The classes that refer to this one keep its lists in step.
    friend class TicketEvent;
    friend class TicketComment;
    friend class ChecklistItem;
    friend class TicketFileLink;
    friend class TicketLink;

public:
    Ticket(qint64 number, const QString& title, const QString& details, TicketPriority priority, qint64 position,
           Instant createdAt);

    qint64 number() const { return m_number; }
    void setNumber(qint64 v) { assign(m_number, v); }
    const QString& title() const { return m_title; }
    void setTitle(const QString& v) { assign(m_title, v); }
    const QString& details() const { return m_details; }
    void setDetails(const QString& v) { assign(m_details, v); }
    qint64 priorityRaw() const { return m_priorityRaw; }
    void setPriorityRaw(qint64 v) { assign(m_priorityRaw, v); }
    qint64 position() const { return m_position; }
    void setPosition(qint64 v) { assign(m_position, v); }
    Instant createdAt() const { return m_createdAt; }
    void setCreatedAt(Instant v) { assign(m_createdAt, v); }
    const std::optional<Instant>& startedAt() const { return m_startedAt; }
    void setStartedAt(const std::optional<Instant>& v) { assign(m_startedAt, v); }
    const std::optional<Instant>& completedAt() const { return m_completedAt; }
    void setCompletedAt(const std::optional<Instant>& v) { assign(m_completedAt, v); }
    const std::optional<Instant>& archivedAt() const { return m_archivedAt; }
    void setArchivedAt(const std::optional<Instant>& v) { assign(m_archivedAt, v); }
    const std::optional<Instant>& dueDate() const { return m_dueDate; }
    void setDueDate(const std::optional<Instant>& v) { assign(m_dueDate, v); }
    const QStringList& tags() const { return m_tags; }
    void setTags(const QStringList& v) { assign(m_tags, v); }
    bool blocked() const { return m_blocked; }
    void setBlocked(bool v) { assign(m_blocked, v); }
    bool thisWeek() const { return m_thisWeek; }
    void setThisWeek(bool v) { assign(m_thisWeek, v); }

    Project* project() const { return m_project; }
    void setProject(Project* v);
    BoardColumn* column() const { return m_column; }
    void setColumn(BoardColumn* v);
    Epic* epic() const { return m_epic; }
    void setEpic(Epic* v);
    Person* assignee() const { return m_assignee; }
    void setAssignee(Person* v);
    Iteration* iteration() const { return m_iteration; }
    void setIteration(Iteration* v);

    // Read from the store on first use (see ModelContext.h).
    const ToMany<TicketEvent>& events() const;
    const ToMany<TicketComment>& comments() const;
    const ToMany<ChecklistItem>& checklist() const { return m_checklist; }
    const ToMany<TicketFileLink>& fileLinks() const { return m_fileLinks; }
    // Links whose source is this ticket (for blocked_by: what this ticket waits on).
    const ToMany<TicketLink>& outgoingLinks() const { return m_outgoingLinks; }
    // Links whose target is this ticket.
    const ToMany<TicketLink>& incomingLinks() const { return m_incomingLinks; }

    // A stored value outside 0 to 3 reads as medium.
    TicketPriority priority() const;
    void setPriority(TicketPriority priority);
    FlowState flow() const;
    void setFlow(const FlowState& flow);
    // The project key ("TKT" without a project), a hyphen and the number.
    QString referenceCode() const;
    bool isOpen() const;
    bool isArchived() const { return m_archivedAt.has_value(); }
    // Flagged blocked or waiting on an open blocker, whatever its own state
    // (a finished ticket can still be); the reports' rule is isOpenAndBlocked.
    bool isFlaggedOrWaiting() const;
    std::vector<Ticket*> openBlockers() const;
    std::vector<Ticket*> blocksTickets() const;
    std::vector<Ticket*> relatedTickets() const;
    std::optional<double> cycleTimeDays() const;
    std::vector<TicketEvent*> sortedEvents() const;
    std::vector<ChecklistItem*> sortedChecklist() const;
    qsizetype checklistTotal() const { return m_checklist.size(); }
    qsizetype checklistDone() const;
    QString columnName() const;
    qint64 columnPosition() const;
    QString assigneeName() const;
    QString epicName() const;
    QString iterationName() const;
    // The due date, or 4001-01-01 00:00 UTC so that undated tickets sort last.
    Instant dueSortKey() const;

    static constexpr Instant distantFuture = Instant(64092211200.0);

protected:
    QUuid owningProjectID() const override;

private:
    qint64 m_number = 0;
    QString m_title;
    QString m_details;
    qint64 m_priorityRaw = 1;
    qint64 m_position = 0;
    Instant m_createdAt;
    std::optional<Instant> m_startedAt;
    std::optional<Instant> m_completedAt;
    std::optional<Instant> m_archivedAt;
    std::optional<Instant> m_dueDate;
    QStringList m_tags;
    bool m_blocked = false;
    bool m_thisWeek = false;
    Project* m_project = nullptr;
    BoardColumn* m_column = nullptr;
    Epic* m_epic = nullptr;
    Person* m_assignee = nullptr;
    Iteration* m_iteration = nullptr;
    ToMany<TicketEvent> m_events;
    ToMany<TicketComment> m_comments;
    ToMany<ChecklistItem> m_checklist;
    ToMany<TicketFileLink> m_fileLinks;
    ToMany<TicketLink> m_outgoingLinks;
    ToMany<TicketLink> m_incomingLinks;
};

// ---------------------------------------------------------------------------

class TicketEvent final : public ModelObject {
    VENDRIMO_PERSISTENT(TicketEvent)
public:
    // Copies the columns' ids and names as they are now; `from` may be absent.
    TicketEvent(Instant at, const BoardColumn* from, const BoardColumn& to);

    Instant at() const { return m_at; }
    const std::optional<QUuid>& fromColumnID() const { return m_fromColumnID; }
    const std::optional<QString>& fromColumnName() const { return m_fromColumnName; }
    void setFromColumnName(const std::optional<QString>& v) { assign(m_fromColumnName, v); }
    const QUuid& toColumnID() const { return m_toColumnID; }
    const QString& toColumnName() const { return m_toColumnName; }
    void setToColumnName(const QString& v) { assign(m_toColumnName, v); }
    Ticket* ticket() const { return m_ticket; }
    void setTicket(Ticket* v);

    // A move from one column to another, told apart by ids only.
    bool isMove() const { return m_fromColumnID.has_value() && *m_fromColumnID != m_toColumnID; }

protected:
    QUuid owningProjectID() const override;

private:
    Instant m_at;
    std::optional<QUuid> m_fromColumnID;
    std::optional<QString> m_fromColumnName;
    QUuid m_toColumnID;
    QString m_toColumnName;
    Ticket* m_ticket = nullptr;
};

// ---------------------------------------------------------------------------

class TicketComment final : public ModelObject {
    VENDRIMO_PERSISTENT(TicketComment)
public:
    TicketComment(const QString& body, Instant createdAt);

    const QString& body() const { return m_body; }
    void setBody(const QString& v) { assign(m_body, v); }
    Instant createdAt() const { return m_createdAt; }
    void setCreatedAt(Instant v) { assign(m_createdAt, v); }
    Ticket* ticket() const { return m_ticket; }
    void setTicket(Ticket* v);

protected:
    QUuid owningProjectID() const override;

private:
    QString m_body;
    Instant m_createdAt;
    Ticket* m_ticket = nullptr;
};

// ---------------------------------------------------------------------------

class ChecklistItem final : public ModelObject {
    VENDRIMO_PERSISTENT(ChecklistItem)
public:
    ChecklistItem(const QString& title, qint64 position);

    const QString& title() const { return m_title; }
    void setTitle(const QString& v) { assign(m_title, v); }
    bool isDone() const { return m_isDone; }
    void setIsDone(bool v) { assign(m_isDone, v); }
    qint64 position() const { return m_position; }
    void setPosition(qint64 v) { assign(m_position, v); }
    Ticket* ticket() const { return m_ticket; }
    void setTicket(Ticket* v);

protected:
    QUuid owningProjectID() const override;

private:
    QString m_title;
    bool m_isDone = false;
    qint64 m_position = 0;
    Ticket* m_ticket = nullptr;
};

// ---------------------------------------------------------------------------

class TicketLink final : public ModelObject {
    VENDRIMO_PERSISTENT(TicketLink)
public:
    TicketLink(LinkKind kind, Instant createdAt);

    const QString& kindRaw() const { return m_kindRaw; }
    void setKindRaw(const QString& v) { assign(m_kindRaw, v); }
    Instant createdAt() const { return m_createdAt; }
    void setCreatedAt(Instant v) { assign(m_createdAt, v); }
    // For blocked_by: the blocked ticket.
    Ticket* source() const { return m_source; }
    void setSource(Ticket* v);
    // For blocked_by: the blocking ticket.
    Ticket* target() const { return m_target; }
    void setTarget(Ticket* v);

    // Only "blocked_by" blocks; every other stored text reads as related_to.
    LinkKind kind() const;

protected:
    QUuid owningProjectID() const override;

private:
    QString m_kindRaw;
    Instant m_createdAt;
    Ticket* m_source = nullptr;
    Ticket* m_target = nullptr;
};

// ---------------------------------------------------------------------------

class TicketFileLink final : public ModelObject {
    VENDRIMO_PERSISTENT(TicketFileLink)
public:
    TicketFileLink(const QString& name, const QString& path, Instant addedAt);

    const QString& name() const { return m_name; }
    void setName(const QString& v) { assign(m_name, v); }
    const QString& path() const { return m_path; }
    void setPath(const QString& v) { assign(m_path, v); }
    // The signed access token of the file (see FileLinkToken.h); absent when
    // nothing was at its path when it was linked, or it was linked elsewhere.
    const std::optional<QByteArray>& bookmark() const { return m_bookmark; }
    void setBookmark(const std::optional<QByteArray>& v) { assign(m_bookmark, v); }
    Instant addedAt() const { return m_addedAt; }
    void setAddedAt(Instant v) { assign(m_addedAt, v); }
    Ticket* ticket() const { return m_ticket; }
    void setTicket(Ticket* v);

    // Runs the body once with where the link leads: the token's path when it
    // verifies, else the stored path, where the file may then not be read (see
    // LinkedFile). Returns what the body returns; throws only what it throws.
    template <class Body>
    auto withAccess(Body&& body) const -> decltype(body(std::declval<const LinkedFile&>()))
    {
        const LinkedFile file = linkedFile();
        return body(file);
    }
    // Whether a file or folder exists where the link leads; asked afresh each time.
    bool isReachable() const;

protected:
    QUuid owningProjectID() const override;

private:
    LinkedFile linkedFile() const;

    QString m_name;
    QString m_path;
    std::optional<QByteArray> m_bookmark;
    Instant m_addedAt;
    Ticket* m_ticket = nullptr;
};

// ---------------------------------------------------------------------------

// What a logged forecast holds when it is made, each value named, so that a
// caller writes `ForecastRecordValues{.kind = ..., .backlog = 12}` and cannot
// swap two of them; what it leaves out keeps the default.
struct ForecastRecordValues {
    ForecastKind kind = ForecastKind::when;
    Instant runAt;
    CivilDate asOf;
    qint64 backlog = 0;
    std::optional<CivilDate> target;
    double whatIfPercent = 0;
    QList<qint64> samples;
    std::vector<ProvenanceTier> provenance;
    std::vector<CivilDate> resultDays; // a "when" forecast's days at 50, 70, 85 and 95 %
    QList<qint64> resultCounts;        // a "by date" forecast's counts at the same levels
    bool inconclusive = false;
    std::optional<CivilDate> commitment;
    std::optional<double> confidencePct;
    QString note;
};

class ForecastRecord final : public ModelObject {
    VENDRIMO_PERSISTENT(ForecastRecord)
public:
    // Days are stored as their ISO text, tiers and the kind as their raw texts.
    explicit ForecastRecord(const ForecastRecordValues& values);

    Instant runAt() const { return m_runAt; }
    const QString& kindRaw() const { return m_kindRaw; }
    void setKindRaw(const QString& v) { assign(m_kindRaw, v); }
    const QString& asOfDay() const { return m_asOfDay; }
    void setAsOfDay(const QString& v) { assign(m_asOfDay, v); }
    qint64 backlog() const { return m_backlog; }
    const std::optional<QString>& targetDay() const { return m_targetDay; }
    void setTargetDay(const std::optional<QString>& v) { assign(m_targetDay, v); }
    double whatIfPercent() const { return m_whatIfPercent; }
    void setWhatIfPercent(double v) { assign(m_whatIfPercent, v); }
    const QList<qint64>& samples() const { return m_samples; }
    void setSamples(const QList<qint64>& v) { assign(m_samples, v); }
    const QStringList& provenance() const { return m_provenance; }
    void setProvenance(const QStringList& v) { assign(m_provenance, v); }
    const QStringList& resultDays() const { return m_resultDays; }
    void setResultDays(const QStringList& v) { assign(m_resultDays, v); }
    const QList<qint64>& resultCounts() const { return m_resultCounts; }
    void setResultCounts(const QList<qint64>& v) { assign(m_resultCounts, v); }
    bool inconclusive() const { return m_inconclusive; }
    void setInconclusive(bool v) { assign(m_inconclusive, v); }
    const std::optional<QString>& commitmentDay() const { return m_commitmentDay; }
    void setCommitmentDay(const std::optional<QString>& v) { assign(m_commitmentDay, v); }
    const std::optional<double>& confidencePct() const { return m_confidencePct; }
    void setConfidencePct(const std::optional<double>& v) { assign(m_confidencePct, v); }
    const QString& note() const { return m_note; }
    void setNote(const QString& v) { assign(m_note, v); }
    Project* project() const { return m_project; }
    void setProject(Project* v);

    // Only "by_date" reads as byDate; every other text as when.
    ForecastKind kind() const;
    std::optional<CivilDate> asOf() const;
    std::optional<CivilDate> target() const;
    std::optional<CivilDate> commitment() const;
    // One entry per stored result day, by position (levels 50, 70, 85, 95): an
    // entry that does not read is absent and leaves the later days on their levels.
    std::vector<std::optional<CivilDate>> resultDates() const;

protected:
    QUuid owningProjectID() const override;

private:
    Instant m_runAt;
    QString m_kindRaw;
    QString m_asOfDay;
    qint64 m_backlog = 0;
    std::optional<QString> m_targetDay;
    double m_whatIfPercent = 0;
    QList<qint64> m_samples;
    QStringList m_provenance;
    QStringList m_resultDays;
    QList<qint64> m_resultCounts;
    bool m_inconclusive = false;
    std::optional<QString> m_commitmentDay;
    std::optional<double> m_confidencePct;
    QString m_note;
    Project* m_project = nullptr;
};

// ---------------------------------------------------------------------------

class Iteration final : public ModelObject {
    VENDRIMO_PERSISTENT(Iteration)
    // The classes that refer to this one keep its lists in step.
    friend class Ticket;

public:
    Iteration(const QString& name, const QString& goal, Instant startDate, Instant endDate);

    const QString& name() const { return m_name; }
    void setName(const QString& v) { assign(m_name, v); }
    const QString& goal() const { return m_goal; }
    void setGoal(const QString& v) { assign(m_goal, v); }
    Instant startDate() const { return m_startDate; }
    void setStartDate(Instant v) { assign(m_startDate, v); }
    Instant endDate() const { return m_endDate; }
    void setEndDate(Instant v) { assign(m_endDate, v); }
    const std::optional<Instant>& startedAt() const { return m_startedAt; }
    void setStartedAt(const std::optional<Instant>& v) { assign(m_startedAt, v); }
    const std::optional<Instant>& closedAt() const { return m_closedAt; }
    void setClosedAt(const std::optional<Instant>& v) { assign(m_closedAt, v); }
    qint64 committedCount() const { return m_committedCount; }
    void setCommittedCount(qint64 v) { assign(m_committedCount, v); }
    qint64 finishedCount() const { return m_finishedCount; }
    void setFinishedCount(qint64 v) { assign(m_finishedCount, v); }
    qint64 carriedOverCount() const { return m_carriedOverCount; }
    void setCarriedOverCount(qint64 v) { assign(m_carriedOverCount, v); }
    Project* project() const { return m_project; }
    void setProject(Project* v);
    const ToMany<Ticket>& tickets() const { return m_tickets; }

    // Closed once closedAt is set, else active once startedAt is set, else planned.
    IterationState state() const;

protected:
    QUuid owningProjectID() const override;

private:
    QString m_name;
    QString m_goal;
    Instant m_startDate;
    Instant m_endDate;
    std::optional<Instant> m_startedAt;
    std::optional<Instant> m_closedAt;
    qint64 m_committedCount = 0;
    qint64 m_finishedCount = 0;
    qint64 m_carriedOverCount = 0;
    Project* m_project = nullptr;
    ToMany<Ticket> m_tickets;
};

// ---------------------------------------------------------------------------

// The successor waits for the predecessor.
class EpicDependency final : public ModelObject {
    VENDRIMO_PERSISTENT(EpicDependency)
public:
    explicit EpicDependency(Instant createdAt);

    Instant createdAt() const { return m_createdAt; }
    void setCreatedAt(Instant v) { assign(m_createdAt, v); }
    Epic* predecessor() const { return m_predecessor; }
    void setPredecessor(Epic* v);
    Epic* successor() const { return m_successor; }
    void setSuccessor(Epic* v);

protected:
    QUuid owningProjectID() const override;

private:
    Instant m_createdAt;
    Epic* m_predecessor = nullptr;
    Epic* m_successor = nullptr;
};

// ---------------------------------------------------------------------------

class Milestone final : public ModelObject {
    VENDRIMO_PERSISTENT(Milestone)
public:
    Milestone(const QString& name, Instant date);

    const QString& name() const { return m_name; }
    void setName(const QString& v) { assign(m_name, v); }
    const QString& details() const { return m_details; }
    void setDetails(const QString& v) { assign(m_details, v); }
    Instant date() const { return m_date; }
    void setDate(Instant v) { assign(m_date, v); }
    const std::optional<Instant>& completedAt() const { return m_completedAt; }
    void setCompletedAt(const std::optional<Instant>& v) { assign(m_completedAt, v); }
    Project* project() const { return m_project; }
    void setProject(Project* v);
    Epic* epic() const { return m_epic; }
    void setEpic(Epic* v);

    bool isDone() const { return m_completedAt.has_value(); }

protected:
    QUuid owningProjectID() const override;

private:
    QString m_name;
    QString m_details;
    Instant m_date;
    std::optional<Instant> m_completedAt;
    Project* m_project = nullptr;
    Epic* m_epic = nullptr;
};
