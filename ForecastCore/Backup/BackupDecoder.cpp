#include "Backup/Backup.h"
#include "Model/IdentifierText.h"
#include "Model/UserCalendar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "NumberText.h"

namespace Backup {

BackupError::BackupError(Kind kind, qint64 version, QString sentence)
    : UserFacingError(std::move(sentence)), m_kind(kind), m_version(version)
{
}

BackupError BackupError::newerVersion(qint64 version)
{
    return BackupError(Kind::newerVersion, version,
                       QStringLiteral("This backup was made by a newer version of Vendrimo (format %1). "
                                      "Update the app to restore it.")
                           .arg(QString::fromStdString(NumberText::integer(version))));
}

BackupError BackupError::notABackup()
{
    return BackupError(Kind::notABackup, 0, QStringLiteral("This file is not a Vendrimo backup."));
}

namespace {

[[noreturn]] void fail(std::string_view member, const char* problem)
{
    throw DecodingError(std::string(member) + ": " + problem);
}

bool isAbsent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

// Reads the members of one object; each call names the member it reads.
class ObjectReader {
public:
    explicit ObjectReader(const QJsonObject& object) : m_object(object) {}

    QString text(std::string_view name) const { return textValue(required(name), name); }
    std::optional<QString> optionalText(std::string_view name) const
    {
        return optional(name, [&](const QJsonValue& v) { return textValue(v, name); });
    }
    qint64 integer(std::string_view name) const { return integerValue(required(name), name); }
    std::optional<qint64> optionalInteger(std::string_view name) const
    {
        return optional(name, [&](const QJsonValue& v) { return integerValue(v, name); });
    }
    double number(std::string_view name) const { return numberValue(required(name), name); }
    std::optional<double> optionalNumber(std::string_view name) const
    {
        return optional(name, [&](const QJsonValue& v) { return numberValue(v, name); });
    }
    bool flag(std::string_view name) const { return flagValue(required(name), name); }
    std::optional<bool> optionalFlag(std::string_view name) const
    {
        return optional(name, [&](const QJsonValue& v) { return flagValue(v, name); });
    }
    Instant instant(std::string_view name) const { return instantValue(required(name), name); }
    std::optional<Instant> optionalInstant(std::string_view name) const
    {
        return optional(name, [&](const QJsonValue& v) { return instantValue(v, name); });
    }
    QUuid id(std::string_view name) const { return idValue(required(name), name); }
    std::optional<QUuid> optionalID(std::string_view name) const
    {
        return optional(name, [&](const QJsonValue& v) { return idValue(v, name); });
    }
    std::optional<QByteArray> optionalBytes(std::string_view name) const
    {
        return optional(name, [&](const QJsonValue& v) { return bytesValue(v, name); });
    }
    QStringList texts(std::string_view name) const
    {
        QStringList result;
        const QJsonArray array = arrayValue(required(name), name);
        result.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            result.append(element(name, i, [&] { return textValue(array.at(i), "element"); }));
        return result;
    }
    QList<qint64> integers(std::string_view name) const
    {
        QList<qint64> result;
        const QJsonArray array = arrayValue(required(name), name);
        result.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            result.append(element(name, i, [&] { return integerValue(array.at(i), "element"); }));
        return result;
    }
    template <class Record>
    QList<Record> records(std::string_view name) const
    {
        return recordsValue<Record>(required(name), name);
    }
    template <class Record>
    std::optional<QList<Record>> optionalRecords(std::string_view name) const
    {
        return optional(name, [&](const QJsonValue& v) { return recordsValue<Record>(v, name); });
    }

private:
    QJsonValue value(std::string_view name) const
    {
        return m_object.value(QLatin1StringView(name.data(), qsizetype(name.size())));
    }
    QJsonValue required(std::string_view name) const
    {
        QJsonValue v = value(name);
        if (v.isUndefined())
            fail(name, "missing");
        if (v.isNull())
            fail(name, "null");
        return v;
    }
    template <class Read>
    auto optional(std::string_view name, Read read) const -> std::optional<decltype(read(QJsonValue()))>
    {
        const QJsonValue v = value(name);
        if (isAbsent(v))
            return std::nullopt;
        return read(v);
    }

    template <class Read>
    static auto element(std::string_view name, qsizetype index, Read read) -> decltype(read())
    {
        try {
            return read();
        } catch (const DecodingError& error) {
            throw DecodingError(std::string(name) + "[" + std::to_string(index) + "]." + error.what());
        }
    }

    static QString textValue(const QJsonValue& v, std::string_view name)
    {
        if (!v.isString())
            fail(name, "not a text");
        return v.toString();
    }
    static qint64 integerValue(const QJsonValue& v, std::string_view name)
    {
        if (!v.isDouble())
            fail(name, "not a number");
        // The parser keeps whole numbers that fit 64 bits exactly; anything
        // else (a fraction, or a magnitude beyond 64 bits) is not a whole number.
        const qint64 value = v.toInteger(0);
        if (value == 0 && v.toInteger(1) != 0)
            fail(name, "not a whole number within 64 bits");
        return value;
    }
    static double numberValue(const QJsonValue& v, std::string_view name)
    {
        if (!v.isDouble())
            fail(name, "not a number");
        const double value = v.toDouble();
        if (!std::isfinite(value))
            fail(name, "not a finite number");
        return value;
    }
    static bool flagValue(const QJsonValue& v, std::string_view name)
    {
        if (!v.isBool())
            fail(name, "not true or false");
        return v.toBool();
    }
    static Instant instantValue(const QJsonValue& v, std::string_view name)
    {
        const double seconds = numberValue(v, name);
        // An instant without a day would reach the views as an invalid date.
        if (!(std::fabs(seconds) <= UserCalendar::furthestSeconds))
            fail(name, "an instant beyond the range of dates");
        return Instant(seconds);
    }
    static QUuid idValue(const QJsonValue& v, std::string_view name)
    {
        const std::optional<QUuid> id = uuidFromCanonicalText(textValue(v, name));
        if (!id)
            fail(name, "not an identifier");
        return *id;
    }
    static QByteArray bytesValue(const QJsonValue& v, std::string_view name)
    {
        const QByteArray text = textValue(v, name).toLatin1();
        if (text.size() % 4 != 0)
            fail(name, "not base64");
        auto decoded =
            QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            fail(name, "not base64");
        return std::move(decoded.decoded);
    }
    static QJsonArray arrayValue(const QJsonValue& v, std::string_view name)
    {
        if (!v.isArray())
            fail(name, "not a list");
        return v.toArray();
    }
    template <class Record>
    static QList<Record> recordsValue(const QJsonValue& v, std::string_view name)
    {
        const QJsonArray array = arrayValue(v, name);
        QList<Record> result;
        result.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            result.append(element(name, i, [&] {
                const QJsonValue item = array.at(i);
                if (!item.isObject())
                    fail("element", "not an object");
                return read<Record>(item.toObject());
            }));
        }
        return result;
    }

    const QJsonObject& m_object;

public:
    template <class Record>
    static Record read(const QJsonObject& object);
};

template <>
PersonRecord ObjectReader::read(const QJsonObject& object)
{
    const ObjectReader o(object);
    return {o.id("id"), o.text("name"), o.optionalText("colorHex"), o.optionalText("email"), o.optionalText("phone")};
}

template <>
ColumnRecord ObjectReader::read(const QJsonObject& object)
{
    const ObjectReader o(object);
    return {o.id("id"), o.text("name"), o.integer("position"), o.text("type"), o.optionalInteger("wipLimit")};
}

template <>
EpicRecord ObjectReader::read(const QJsonObject& object)
{
    const ObjectReader o(object);
    return {o.id("id"),
            o.text("name"),
            o.optionalText("colorHex"),
            o.optionalInstant("startDate"),
            o.optionalInstant("dueDate"),
            o.text("details")};
}

template <>
EventRecord ObjectReader::read(const QJsonObject& object)
{
    const ObjectReader o(object);
    return {o.instant("at"), o.optionalID("fromColumnID"), o.optionalText("fromColumnName"), o.id("toColumnID"),
            o.text("toColumnName")};
}

template <>
CommentRecord ObjectReader::read(const QJsonObject& object)
{
    const ObjectReader o(object);
    return {o.text("body"), o.instant("createdAt")};
}

template <>
ChecklistRecord ObjectReader::read(const QJsonObject& object)
{
    const ObjectReader o(object);
    return {o.text("title"), o.flag("isDone"), o.integer("position")};
}

template <>
FileLinkRecord ObjectReader::read(const QJsonObject& object)
{
    const ObjectReader o(object);
    return {o.text("name"), o.text("path"), o.optionalBytes("bookmark"), o.instant("addedAt")};
}

template <>
TicketRecord ObjectReader::read(const QJsonObject& object)
{
    const ObjectReader o(object);
    TicketRecord r;
    r.id = o.id("id");
    r.number = o.integer("number");
    r.title = o.text("title");
    r.details = o.text("details");
    r.priority = o.integer("priority");
    r.position = o.integer("position");
    r.createdAt = o.instant("createdAt");
    r.startedAt = o.optionalInstant("startedAt");
    r.completedAt = o.optionalInstant("completedAt");
    r.archivedAt = o.optionalInstant("archivedAt");
    r.dueDate = o.optionalInstant("dueDate");
    r.tags = o.texts("tags");
    r.blocked = o.flag("blocked");
    r.thisWeek = o.optionalFlag("thisWeek");
    r.columnID = o.optionalID("columnID");
    r.epicID = o.optionalID("epicID");
    r.assigneeID = o.optionalID("assigneeID");
    r.events = o.records<EventRecord>("events");
    r.comments = o.records<CommentRecord>("comments");
    r.checklist = o.records<ChecklistRecord>("checklist");
    r.fileLinks = o.records<FileLinkRecord>("fileLinks");
    r.iterationID = o.optionalID("iterationID");
    return r;
}

template <>
IterationRecord ObjectReader::read(const QJsonObject& object)
{
    const ObjectReader o(object);
    return {o.id("id"),
            o.text("name"),
            o.text("goal"),
            o.instant("startDate"),
            o.instant("endDate"),
            o.optionalInstant("startedAt"),
            o.optionalInstant("closedAt"),
            o.integer("committedCount"),
            o.integer("finishedCount"),
            o.integer("carriedOverCount")};
}

template <>
EpicDependencyRecord ObjectReader::read(const QJsonObject& object)
{
    const ObjectReader o(object);
    return {o.id("predecessorID"), o.id("successorID"), o.instant("createdAt")};
}

template <>
MilestoneRecord ObjectReader::read(const QJsonObject& object)
{
    const ObjectReader o(object);
    return {o.id("id"),
            o.text("name"),
            o.text("details"),
            o.instant("date"),
            o.optionalInstant("completedAt"),
            o.optionalID("epicID")};
}

template <>
ForecastRecordData ObjectReader::read(const QJsonObject& object)
{
    const ObjectReader o(object);
    ForecastRecordData r;
    r.runAt = o.instant("runAt");
    r.kind = o.text("kind");
    r.asOfDay = o.text("asOfDay");
    r.backlog = o.integer("backlog");
    r.targetDay = o.optionalText("targetDay");
    r.whatIfPercent = o.number("whatIfPercent");
    r.samples = o.integers("samples");
    r.provenance = o.texts("provenance");
    r.resultDays = o.texts("resultDays");
    r.resultCounts = o.integers("resultCounts");
    r.inconclusive = o.flag("inconclusive");
    r.commitmentDay = o.optionalText("commitmentDay");
    r.confidencePct = o.optionalNumber("confidencePct");
    r.note = o.text("note");
    return r;
}

template <>
ProjectRecord ObjectReader::read(const QJsonObject& object)
{
    const ObjectReader o(object);
    ProjectRecord r;
    r.id = o.id("id");
    r.name = o.text("name");
    r.key = o.text("key");
    r.createdAt = o.instant("createdAt");
    r.nextTicketNumber = o.integer("nextTicketNumber");
    r.committedDate = o.optionalInstant("committedDate");
    r.fillerCounts = o.integers("fillerCounts");
    r.fillerTierRaw = o.text("fillerTierRaw");
    r.fillerLambda = o.optionalNumber("fillerLambda");
    r.clientName = o.text("clientName");
    r.clientCompany = o.text("clientCompany");
    r.clientEmail = o.text("clientEmail");
    r.internalName = o.text("internalName");
    r.internalEmail = o.text("internalEmail");
    r.columns = o.records<ColumnRecord>("columns");
    r.epics = o.records<EpicRecord>("epics");
    r.tickets = o.records<TicketRecord>("tickets");
    r.forecasts = o.records<ForecastRecordData>("forecasts");
    r.iterations = o.optionalRecords<IterationRecord>("iterations");
    r.epicDependencies = o.optionalRecords<EpicDependencyRecord>("epicDependencies");
    r.milestones = o.optionalRecords<MilestoneRecord>("milestones");
    return r;
}

template <>
LinkRecord ObjectReader::read(const QJsonObject& object)
{
    const ObjectReader o(object);
    return {o.text("kind"), o.instant("createdAt"), o.id("sourceID"), o.id("targetID")};
}

template <>
ProjectLinks ObjectReader::read(const QJsonObject& object)
{
    const ObjectReader o(object);
    return {o.id("projectID"), o.records<LinkRecord>("links")};
}

template <>
File ObjectReader::read(const QJsonObject& object)
{
    const ObjectReader o(object);
    return {o.text("format"),
            o.integer("version"),
            o.instant("createdAt"),
            o.records<PersonRecord>("people"),
            o.records<ProjectRecord>("projects"),
            o.optionalRecords<ProjectLinks>("links")};
}

// Whether two records of one kind share an identifier. Every record is read
// by its identifier, so the later would stand in for the earlier wherever
// one is named.
template <class Record>
bool repeatsAnIdentifier(const QList<Record>& records, QSet<QUuid>& seen)
{
    for (const Record& record : records) {
        if (seen.contains(record.id))
            return true;
        seen.insert(record.id);
    }
    return false;
}

// Our own writer never writes a record twice: a file that does was put
// together by hand, and restoring it would make two tickets of one (two
// tickets with the same reference) or point a reference at either copy.
bool repeatsARecord(const File& file)
{
    QSet<QUuid> people, projects, columns, epics, iterations, milestones, tickets;
    if (repeatsAnIdentifier(file.people, people) || repeatsAnIdentifier(file.projects, projects))
        return true;
    for (const ProjectRecord& project : file.projects) {
        if (repeatsAnIdentifier(project.columns, columns) || repeatsAnIdentifier(project.epics, epics)
            || repeatsAnIdentifier(project.iterations.value_or(QList<IterationRecord>()), iterations)
            || repeatsAnIdentifier(project.milestones.value_or(QList<MilestoneRecord>()), milestones)
            || repeatsAnIdentifier(project.tickets, tickets))
            return true;
        QSet<qint64> numbers;
        for (const TicketRecord& ticket : project.tickets) {
            if (numbers.contains(ticket.number))
                return true;
            numbers.insert(ticket.number);
        }
    }
    return false;
}

// Our own services never link a ticket to itself nor make an epic wait for
// itself, so neither reaches a file our writer made; restored, either would
// meet every view and report that follows links or dependencies.
bool refersToItself(const File& file)
{
    for (const ProjectRecord& project : file.projects)
        for (const EpicDependencyRecord& dependency : project.epicDependencies.value_or(QList<EpicDependencyRecord>()))
            if (dependency.predecessorID == dependency.successorID)
                return true;
    for (const ProjectLinks& entry : file.links.value_or(QList<ProjectLinks>()))
        for (const LinkRecord& link : entry.links)
            if (link.sourceID == link.targetID)
                return true;
    return false;
}

} // namespace

File decode(const QByteArray& bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw DecodingError("not JSON: " + parseError.errorString().toStdString() + " at offset "
                            + std::to_string(parseError.offset));
    if (!document.isObject())
        throw DecodingError("the top level is not an object");
    const QJsonObject envelope = document.object();
    return ObjectReader::read<File>(envelope);
}

File readBackup(const QByteArray& bytes)
{
    File file;
    try {
        file = decode(bytes);
    } catch (const DecodingError&) {
        throw BackupError::notABackup();
    }
    if (file.format != formatName)
        throw BackupError::notABackup();
    if (file.version > currentVersion)
        throw BackupError::newerVersion(file.version);
    // A ticket numbered at the top of the range leaves its project no next
    // number: every later ticket would repeat one already in use.
    for (const ProjectRecord& project : file.projects)
        for (const TicketRecord& ticket : project.tickets)
            if (ticket.number == std::numeric_limits<qint64>::max())
                throw BackupError::notABackup();
    if (repeatsARecord(file) || refersToItself(file))
        throw BackupError::notABackup();
    return file;
}

} // namespace Backup
