#pragma once

#include "Model/Instant.h"
#include "Model/ReadBudget.h"
#include "Model/UserFacingError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <limits>
#include <optional>
#include <stdexcept>

class ModelContext;

// The backup file: one JSON document holding every person and every project
// with all their content. The records below are plain values that mirror the
// document member for member; every member name is the field name. Optional
// fields are left out of the file when absent and read back as absent from a
// missing member or a null.
namespace Backup {

inline const QString formatName = QStringLiteral("vendrimo-backup");
inline constexpr qint64 currentVersion = 4;

// ---- Records of people, projects, columns, epics and tickets

struct PersonRecord {
    QUuid id;
    QString name;
    std::optional<QString> colorHex;
    std::optional<QString> email;
    std::optional<QString> phone;
    friend bool operator==(const PersonRecord&, const PersonRecord&) = default;
};

struct ColumnRecord {
    QUuid id;
    QString name;
    qint64 position = 0;
    QString type; // the stored raw text, unknown texts included
    std::optional<qint64> wipLimit;
    friend bool operator==(const ColumnRecord&, const ColumnRecord&) = default;
};

struct EpicRecord {
    QUuid id;
    QString name;
    std::optional<QString> colorHex;
    std::optional<Instant> startDate;
    std::optional<Instant> dueDate;
    QString details;
    friend bool operator==(const EpicRecord&, const EpicRecord&) = default;
};

// The column ids and names are those captured when the move was recorded.
struct EventRecord {
    Instant at;
    std::optional<QUuid> fromColumnID;
    std::optional<QString> fromColumnName;
    QUuid toColumnID;
    QString toColumnName;
    friend bool operator==(const EventRecord&, const EventRecord&) = default;
};

struct CommentRecord {
    QString body;
    Instant createdAt;
    friend bool operator==(const CommentRecord&, const CommentRecord&) = default;
};

struct ChecklistRecord {
    QString title;
    bool isDone = false;
    qint64 position = 0;
    friend bool operator==(const ChecklistRecord&, const ChecklistRecord&) = default;
};

// The bookmark is the file-link token, carried byte for byte and never read.
struct FileLinkRecord {
    QString name;
    QString path;
    std::optional<QByteArray> bookmark;
    Instant addedAt;
    friend bool operator==(const FileLinkRecord&, const FileLinkRecord&) = default;
};

struct TicketRecord {
    QUuid id;
    qint64 number = 0;
    QString title;
    QString details;
    qint64 priority = 1; // the stored raw number, values outside 0...3 included
    qint64 position = 0;
    Instant createdAt;
    std::optional<Instant> startedAt;
    std::optional<Instant> completedAt;
    std::optional<Instant> archivedAt;
    std::optional<Instant> dueDate;
    QStringList tags;
    bool blocked = false;
    std::optional<bool> thisWeek;
    std::optional<QUuid> columnID;
    std::optional<QUuid> epicID;
    std::optional<QUuid> assigneeID;
    QList<EventRecord> events;
    QList<CommentRecord> comments;
    QList<ChecklistRecord> checklist;
    QList<FileLinkRecord> fileLinks;
    std::optional<QUuid> iterationID;
    friend bool operator==(const TicketRecord&, const TicketRecord&) = default;
};

// ---- Planning records and the forecast log

struct IterationRecord {
    QUuid id;
    QString name;
    QString goal;
    Instant startDate;
    Instant endDate;
    std::optional<Instant> startedAt;
    std::optional<Instant> closedAt;
    qint64 committedCount = 0;
    qint64 finishedCount = 0;
    qint64 carriedOverCount = 0;
    friend bool operator==(const IterationRecord&, const IterationRecord&) = default;
};

struct EpicDependencyRecord {
    QUuid predecessorID; // the epic that must finish first
    QUuid successorID;   // the epic that waits
    Instant createdAt;
    friend bool operator==(const EpicDependencyRecord&, const EpicDependencyRecord&) = default;
};

struct MilestoneRecord {
    QUuid id;
    QString name;
    QString details;
    Instant date;
    std::optional<Instant> completedAt;
    std::optional<QUuid> epicID;
    friend bool operator==(const MilestoneRecord&, const MilestoneRecord&) = default;
};

// Day texts and raw kind and provenance texts are carried as stored, unparsed.
struct ForecastRecordData {
    Instant runAt;
    QString kind;
    QString asOfDay;
    qint64 backlog = 0;
    std::optional<QString> targetDay;
    double whatIfPercent = 0;
    QList<qint64> samples;
    QStringList provenance;
    QStringList resultDays;
    QList<qint64> resultCounts;
    bool inconclusive = false;
    std::optional<QString> commitmentDay;
    std::optional<double> confidencePct;
    QString note;
    friend bool operator==(const ForecastRecordData&, const ForecastRecordData&) = default;
};

struct ProjectRecord {
    QUuid id;
    QString name;
    QString key;
    Instant createdAt;
    qint64 nextTicketNumber = 1;
    std::optional<Instant> committedDate;
    QList<qint64> fillerCounts;
    QString fillerTierRaw;
    std::optional<double> fillerLambda;
    QString clientName;
    QString clientCompany;
    QString clientEmail;
    QString internalName;
    QString internalEmail;
    QList<ColumnRecord> columns;
    QList<EpicRecord> epics;
    QList<TicketRecord> tickets;
    QList<ForecastRecordData> forecasts;
    std::optional<QList<IterationRecord>> iterations;
    std::optional<QList<EpicDependencyRecord>> epicDependencies;
    std::optional<QList<MilestoneRecord>> milestones;
    friend bool operator==(const ProjectRecord&, const ProjectRecord&) = default;
};

// ---- Ticket links, grouped by project

// One directed link; for "blocked_by" the source is the blocked ticket.
struct LinkRecord {
    QString kind;
    Instant createdAt;
    QUuid sourceID;
    QUuid targetID;
    friend bool operator==(const LinkRecord&, const LinkRecord&) = default;
};

struct ProjectLinks {
    QUuid projectID;
    QList<LinkRecord> links;
    friend bool operator==(const ProjectLinks&, const ProjectLinks&) = default;
};

// ---- The envelope

struct File {
    QString format;
    qint64 version = 0;
    Instant createdAt;
    QList<PersonRecord> people;
    QList<ProjectRecord> projects;
    std::optional<QList<ProjectLinks>> links;
    friend bool operator==(const File&, const File&) = default;
};

// ---- Restore report and errors

// What a restore added. Columns, epics, events, comments, checklist items,
// file links and ticket links are not counted.
struct Report {
    qint64 projects = 0;
    qint64 tickets = 0;
    qint64 people = 0; // people created; a person matched by name is not counted
    qint64 forecasts = 0;
    qint64 iterations = 0;
    qint64 milestones = 0;
    qint64 epicDependencies = 0;
    // One line per dropped reference, in the order in which they arose, then
    // one per kind of thing cut or left out past a bound, with its number.
    QStringList warnings;
    // The minor problems skipped: every dropped reference, every text cut and
    // every item or repeated link left out.
    qint64 skipped = 0;
    friend bool operator==(const Report&, const Report&) = default;
};

// What a read left out of the file to keep within the bounds every way in
// keeps: texts cut at Text::maxReadLength characters, and the items of a
// ticket's lists past those of TicketBounds. A store written before the
// bounds, or by hand, may hold more, and its backup restores all the same.
struct Cuts {
    qint64 texts = 0;
    qint64 tags = 0;
    qint64 checklistItems = 0;
    qint64 fileLinks = 0;
    friend bool operator==(const Cuts&, const Cuts&) = default;
};

// Why a file was refused; the sentence is what the user sees.
class BackupError : public UserFacingError {
public:
    enum class Kind { newerVersion, notABackup, tooManyRecords, tooLargeForOneBackup };

    static BackupError newerVersion(qint64 version);
    static BackupError notABackup();
    // Its records would take more memory than a file of its size may
    // (recordBudget).
    static BackupError tooManyRecords();
    // Back up's refusal of a store whose backup a restore would refuse, by
    // its size or by what its records cost; nothing is written.
    static BackupError tooLargeForOneBackup();

    Kind kind() const { return m_kind; }

    friend bool operator==(const BackupError& a, const BackupError& b)
    {
        return a.m_kind == b.m_kind && (a.m_kind != Kind::newerVersion || a.m_version == b.m_version);
    }

private:
    BackupError(Kind kind, qint64 version, QString sentence);

    Kind m_kind;
    qint64 m_version;
};

// A document that does not have the shape of a backup: says where and why, for
// logs and tests. The restore turns it into BackupError::notABackup.
class DecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The store holds a value that the file cannot (a number that is not finite),
// so no backup can be written.
class EncodingError : public UserFacingError {
public:
    explicit EncodingError(const QString& member);
};

// ---- Reading and writing the document

// The largest backup file a restore reads; a larger one is refused unread.
constexpr qint64 largestFileBytes = 512LL * 1024 * 1024;

// What the records of a backup of `fileBytes` may cost (RestoreCost.h): the
// read's budget less the file, which the restore holds throughout, and 16 MiB
// for the parser and the save.
constexpr qint64 recordBudget(qint64 fileBytes)
{
    return ReadBudget::forFile(fileBytes) - fileBytes - 16 * ReadBudget::mebibyte;
}

// The pretty-printed UTF-8 JSON of a backup: members of every object in
// ascending order of name, absent optional values left out, no null.
// Throws EncodingError for a non-finite floating number, and
// BackupError::tooLargeForOneBackup as soon as the text passes `largest`
// bytes.
QByteArray encode(const File& file, qint64 largest = std::numeric_limits<qint64>::max());

// The envelope with every nested record, checking nothing but the JSON shape.
// A text longer than Text::maxReadLength is cut there at a character's
// boundary, and a ticket's list keeps its first TicketBounds items; what was
// left out is counted in `cuts`. A member's name that long is refused. The
// records are built as the text is read, without a tree of the document, and
// what they will cost, with what a restore makes of them, is counted as they
// come (RestoreCost.h). Throws DecodingError, BackupError::tooManyRecords once
// they would cost more than `budget`, by default the recordBudget of the
// file's size, and std::bad_alloc when memory runs out.
File decode(const QByteArray& bytes, Cuts* cuts = nullptr);
File decodeWithin(const QByteArray& bytes, qint64 budget, Cuts* cuts = nullptr);
// The same, watched by `guard` (made on the calling thread): it refuses the
// file with BackupError::tooManyRecords once the read holds more than its
// limit, whatever the budget's count makes of it.
File decodeWithin(const QByteArray& bytes, qint64 budget, ReadBudget::Guard& guard, Cuts* cuts = nullptr);

// What a restore accepts: a document that decodes, names the backup format
// exactly, has a version no newer than ours, holds each record once (no
// identifier of one kind twice, no ticket number twice in a project) and
// nothing the services refuse to make (a ticket linked to itself, an epic
// depending on itself). Throws BackupError.
File readBackup(const QByteArray& bytes, Cuts* cuts = nullptr);

// ---- Backup and restore of the store

// What a restore reads: a file of at most `largestFile` bytes whose records
// cost at most `recordBudget` of its size. Tests lower them.
struct RestoreLimits {
    qint64 largestFile = largestFileBytes;
    qint64 (*recordBudget)(qint64 fileBytes) = Backup::recordBudget;
};

// Every person and every project of the store, with all they hold, as the
// bytes of one backup file made at `now`. Reads only: changes and saves
// nothing. Throws EncodingError, BackupError::tooLargeForOneBackup when a
// restore within `limits` would refuse the file (the writing stops as soon
// as it passes their size), and StoreError when the store cannot be read.
QByteArray makeBackup(const ModelContext& context, Instant now, const RestoreLimits& limits = {});

// Adds the content of a backup file to the store and saves once. Only ever
// adds: people whose names are already stored are reused as they are; every
// project becomes a new one, with " (restored)" after its name when its
// identifier is still in the store (the name cut, not the suffix, where
// both would pass Text::maxReadLength). What the read cut or left out (Cuts), a
// ticket's links past TicketBounds::maxLinks, and a link that repeats one
// already restored (the same kind from and to the same tickets, or related-to
// between the same two tickets either way round), are skipped and reported
// among the warnings. Throws
// BackupError for a file it refuses
// and StoreError when the store cannot be read or the save fails; a failed
// restore leaves nothing behind, in the store or in the context.
Report restoreBackup(ModelContext& context, const QByteArray& bytes);

} // namespace Backup
