/*
 * Converts a backup File to JSON text and back, and turns bad input into errors a user can read.
 * On the way out, the write overloads pass fields to an ObjectWriter, which drives a PrettyWriter
 * that tracks nesting, commas and member order while appending to one buffer. On the way in, Qt
 * parses the bytes and ObjectReader pulls out members by name, checking the kind and range of
 * values and throwing a DecodingError that carries the path to the fault. readBackup sits on top
 * of decode: it adds the checks on format, version and ticket numbers and replaces decoding
 * details with a plain sentence.
 */
#include "Backup/Backup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

#include "Model/IdentifierText.h"
#include "NumberText.h"

namespace Backup {

// ---- Errors

BackupError::BackupError(Kind kind, qint64 version, QString sentence)
    : UserFacingError(std::move(sentence)), m_kind(kind), m_version(version)
{
}

// The version is kept as a number in the error as well as being put into the sentence, so a caller
// need not parse the text to get it.
BackupError BackupError::newerVersion(qint64 version)
{
    return BackupError(Kind::newerVersion, version,
                       QStringLiteral("This backup was made by a newer version of Vendrimo (format %1). "
                                      "Update the app to restore it.")
                           .arg(QString::fromStdString(NumberText::integer(version))));
}

// The version is 0 here because this kind of error has none to report.
BackupError BackupError::notABackup()
{
    return BackupError(Kind::notABackup, 0, QStringLiteral("This file is not a Vendrimo backup."));
}

// The argument is the JSON name of the member, passed down from PrettyWriter::number, so an
// infinite due date reads "a stored dueDate is not a finite number".
EncodingError::EncodingError(const QString& member)
    : UserFacingError(QStringLiteral("The backup could not be written: a stored %1 is not a finite number.").arg(member))
{
}

namespace {

// ---- Writing

// Writes the pretty-printed layout of the platform encoder the format was
// first written with: two spaces per level, "name" : value, one member or
// element per line, an empty container as an opening line, a blank line and
// the closing bracket, "/" escaped, no line break after the last bracket.
// Callers give the members of an object in ascending order of name; the
// writer checks that, since the order is part of the format.
class PrettyWriter {
public:
    // Keeps a reference and appends to it, so the buffer must outlive the writer.
    explicit PrettyWriter(QByteArray& out) : m_out(out) {}

    void beginObject()
    {
        // Must come before the push: the comma, line break and indentation of this value belong to
        // the enclosing level, not to the one being opened.
        beginValue();
        m_out.append('{');
        m_levels.push_back({});
    }
    void endObject() { close('}'); }
    void beginArray()
    {
        beginValue();
        m_out.append('[');
        m_levels.push_back({true, true, {}});
    }
    void endArray() { close(']'); }

    // Starts a member and leaves the line open for its value. The next call has to write exactly
    // one value, which m_pendingKey then lets follow on the same line.
    void key(std::string_view name)
    {
        Level& level = m_levels.back();
        // The comparison is strict and by character code, so a repeated name stops the program
        // just as a misplaced one does. "epicDependencies" then "epics" passes, since "D" is below
        // "s". The first member of an object has nothing to be compared with.
        if (!level.empty && !(level.lastKey < name))
            qFatal("backup writer: member \"%.*s\" out of order", int(name.size()), name.data());
        m_out.append(level.empty ? "\n" : ",\n");
        level.empty = false;
        // Stores a view, not a copy. The names passed in by the write overloads are string
        // literals, which live as long as the program; a name built at run time would have to
        // outlive its object level.
        level.lastKey = name;
        indent(m_levels.size());
        m_out.append('"').append(name.data(), qsizetype(name.size())).append("\" : ");
        m_pendingKey = true;
    }

    void string(const QString& text)
    {
        beginValue();
        writeString(text);
    }
    void integer(qint64 value)
    {
        beginValue();
        // The longest 64-bit value, the lowest negative one, takes 20 characters with its sign.
        // to_chars adds no terminating zero, so the length comes from the returned end pointer.
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        m_out.append(buffer, end - buffer);
    }
    // JSON has no form for infinity or NaN, so those throw, with `what` naming the member for the
    // message. The member name is already in the buffer by then, so the buffer is unusable after
    // the exception; encode discards it as its local variable.
    void number(double value, std::string_view what)
    {
        if (!std::isfinite(value))
            throw EncodingError(QString::fromLatin1(what.data(), qsizetype(what.size())));
        beginValue();
        // Whole values go out without a fraction, as the original encoder did.
        std::string text = NumberText::pythonRepr(value);
        // Strips the suffix from a text such as "12.0" to leave "12". The length test makes sure
        // that at least one character remains.
        if (text.size() > 2 && text.ends_with(".0"))
            text.resize(text.size() - 2);
        m_out.append(text.data(), qsizetype(text.size()));
    }
    void boolean(bool value)
    {
        beginValue();
        m_out.append(value ? "true" : "false");
    }

private:
    // The state of one open bracket. The number of open levels is also the indentation depth of
    // their contents.
    struct Level {
        bool isArray = false;
        bool empty = true;
        std::string_view lastKey;
    };

    // Puts down what must precede a value. After a member name that is nothing, as key has already
    // written the separator and indentation. For the outermost value it is nothing either.
    // Otherwise the value is an array element and gets a comma if it isn't the first, a new line
    // and its indentation.
    void beginValue()
    {
        if (m_pendingKey) {
            m_pendingKey = false;
            return;
        }
        if (m_levels.empty())
            return;
        Level& level = m_levels.back();
        m_out.append(level.empty ? "\n" : ",\n");
        level.empty = false;
        indent(m_levels.size());
    }

    // Ends the innermost object or array. The level is popped before indenting, so the bracket
    // lines up with the line that opened it. An empty list one level deep comes out as "[", a
    // blank line, then two spaces and "]".
    void close(char bracket)
    {
        const bool empty = m_levels.back().empty;
        m_levels.pop_back();
        m_out.append(empty ? "\n\n" : "\n");
        indent(m_levels.size());
        m_out.append(bracket);
    }

    void indent(size_t depth)
    {
        for (size_t i = 0; i < depth; ++i)
            m_out.append("  ");
    }

    // Copies stretches of ordinary bytes in one go and breaks off only at a byte that needs
    // escaping. For a/b it appends "a", then the escaped slash, and the final append after the
    // loop adds "b".
    void writeString(const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        m_out.append('"');
        const char* run = utf8.constData();
        const char* const end = run + utf8.size();
        for (const char* p = run; p != end; ++p) {
            // Without the cast, the bytes of non-ASCII characters could be negative where char is
            // signed, and would be taken for control characters. As unsigned they are 0x80 or more
            // and pass through as UTF-8.
            const auto c = static_cast<unsigned char>(*p);
            if (c >= 0x20 && c != '"' && c != '\\' && c != '/')
                continue;
            m_out.append(run, p - run);
            // The next stretch starts after the escaped byte, so that the byte isn't written a
            // second time in its raw form.
            run = p + 1;
            switch (c) {
            case '"': m_out.append("\\\""); break;
            case '\\': m_out.append("\\\\"); break;
            case '/': m_out.append("\\/"); break;
            case '\b': m_out.append("\\b"); break;
            case '\f': m_out.append("\\f"); break;
            case '\n': m_out.append("\\n"); break;
            case '\r': m_out.append("\\r"); break;
            case '\t': m_out.append("\\t"); break;
            default: {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
                m_out.append(escaped);
            }
            }
        }
        m_out.append(run, end - run);
        m_out.append('"');
    }

    QByteArray& m_out;
    std::vector<Level> m_levels;
    // True between a member name and the start of its value.
    bool m_pendingKey = false;
};

// Member helpers: one call per member, in ascending order of name.
struct ObjectWriter {
    // Held by reference, so all helpers append to the caller's writer and share its nesting state.
    PrettyWriter& w;

    void text(std::string_view name, const QString& value)
    {
        w.key(name);
        w.string(value);
    }
    // An empty optional writes nothing at all, neither the name nor a null, and the reader takes
    // the missing member as no value. An optional holding an empty text is still written, as "".
    // The other optional overloads follow the same rule.
    void text(std::string_view name, const std::optional<QString>& value)
    {
        if (value)
            text(name, *value);
    }
    void integer(std::string_view name, qint64 value)
    {
        w.key(name);
        w.integer(value);
    }
    void integer(std::string_view name, std::optional<qint64> value)
    {
        if (value)
            integer(name, *value);
    }
    void number(std::string_view name, double value)
    {
        w.key(name);
        w.number(value, name);
    }
    void number(std::string_view name, std::optional<double> value)
    {
        if (value)
            number(name, *value);
    }
    void flag(std::string_view name, bool value)
    {
        w.key(name);
        w.boolean(value);
    }
    void flag(std::string_view name, std::optional<bool> value)
    {
        if (value)
            flag(name, *value);
    }
    // An instant is stored as a plain number of seconds since 1970, possibly with a fraction. It
    // shares the finite check of number, so a NaN date fails under its own member name.
    void instant(std::string_view name, Instant value)
    {
        w.key(name);
        w.number(value.secondsSince1970, name);
    }
    void instant(std::string_view name, std::optional<Instant> value)
    {
        if (value)
            instant(name, *value);
    }
    // Identifiers go out in capitals and without braces, 36 characters with the hyphens.
    void id(std::string_view name, const QUuid& value)
    {
        w.key(name);
        w.string(value.toString(QUuid::WithoutBraces).toUpper());
    }
    void id(std::string_view name, const std::optional<QUuid>& value)
    {
        if (value)
            id(name, *value);
    }
    // toBase64 pads its output to a multiple of four characters, and bytesValue insists on that
    // length when reading. Present but empty data is written as "" and so stays distinct from
    // absent data.
    void bytes(std::string_view name, const std::optional<QByteArray>& value)
    {
        if (!value)
            return;
        w.key(name);
        w.string(QString::fromLatin1(value->toBase64()));
    }
    void texts(std::string_view name, const QStringList& values)
    {
        w.key(name);
        w.beginArray();
        for (const QString& value : values)
            w.string(value);
        w.endArray();
    }
    void integers(std::string_view name, const QList<qint64>& values)
    {
        w.key(name);
        w.beginArray();
        for (qint64 value : values)
            w.integer(value);
        w.endArray();
    }
    // Writes the list even when it is empty, because the reader requires the member to exist for
    // lists that are not optional.
    template <class Record>
    void records(std::string_view name, const QList<Record>& values)
    {
        w.key(name);
        w.beginArray();
        // Picks the write overload by the element type. The overloads are declared further down,
        // but are found when the template is instantiated because PrettyWriter is in the same
        // namespace.
        for (const Record& value : values)
            write(w, value);
        w.endArray();
    }
    // Keeps "no list" apart from "empty list": the first leaves the member out, the second writes
    // an empty array, and optionalRecords restores the same difference.
    template <class Record>
    void records(std::string_view name, const std::optional<QList<Record>>& values)
    {
        if (values)
            records(name, *values);
    }
};

// The pattern for all records: members in ascending order of name, whatever the field order in the
// struct. A line in the wrong place ends the program in key as soon as both neighbours are
// written.
void write(PrettyWriter& w, const PersonRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.text("colorHex", r.colorHex);
    o.text("email", r.email);
    o.id("id", r.id);
    o.text("name", r.name);
    o.text("phone", r.phone);
    w.endObject();
}

void write(PrettyWriter& w, const ColumnRecord& r)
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

void write(PrettyWriter& w, const EpicRecord& r)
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

void write(PrettyWriter& w, const EventRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.instant("at", r.at);
    o.id("fromColumnID", r.fromColumnID);
    o.text("fromColumnName", r.fromColumnName);
    // A capital "I" sorts before "N", so the identifier goes before the name.
    o.id("toColumnID", r.toColumnID);
    o.text("toColumnName", r.toColumnName);
    w.endObject();
}

void write(PrettyWriter& w, const CommentRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.text("body", r.body);
    o.instant("createdAt", r.createdAt);
    w.endObject();
}

void write(PrettyWriter& w, const ChecklistRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.flag("isDone", r.isDone);
    o.integer("position", r.position);
    o.text("title", r.title);
    w.endObject();
}

void write(PrettyWriter& w, const FileLinkRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.instant("addedAt", r.addedAt);
    o.bytes("bookmark", r.bookmark);
    o.text("name", r.name);
    o.text("path", r.path);
    w.endObject();
}

// The nested lists open and close levels of their own, so the order check for the ticket resumes
// with its own last name after each list.
void write(PrettyWriter& w, const TicketRecord& r)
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

void write(PrettyWriter& w, const IterationRecord& r)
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
    // "startDate" sorts before "startedAt" because the capital "D" has a lower character code than
    // "e".
    o.instant("startDate", r.startDate);
    o.instant("startedAt", r.startedAt);
    w.endObject();
}

void write(PrettyWriter& w, const EpicDependencyRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.instant("createdAt", r.createdAt);
    o.id("predecessorID", r.predecessorID);
    o.id("successorID", r.successorID);
    w.endObject();
}

void write(PrettyWriter& w, const MilestoneRecord& r)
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

void write(PrettyWriter& w, const ForecastRecordData& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.text("asOfDay", r.asOfDay);
    o.integer("backlog", r.backlog);
    o.text("commitmentDay", r.commitmentDay);
    // Confidence may be absent and is then left out, whereas whatIfPercent is required when the
    // forecast is read back.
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

void write(PrettyWriter& w, const ProjectRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.text("clientCompany", r.clientCompany);
    o.text("clientEmail", r.clientEmail);
    o.text("clientName", r.clientName);
    o.records("columns", r.columns);
    o.instant("committedDate", r.committedDate);
    o.instant("createdAt", r.createdAt);
    o.records("epicDependencies", r.epicDependencies);
    o.records("epics", r.epics);
    o.integers("fillerCounts", r.fillerCounts);
    o.number("fillerLambda", r.fillerLambda);
    o.text("fillerTierRaw", r.fillerTierRaw);
    o.records("forecasts", r.forecasts);
    o.id("id", r.id);
    o.text("internalEmail", r.internalEmail);
    // Between "internalName" and "iterations" the second letter decides the order, "n" before "t".
    o.text("internalName", r.internalName);
    o.records("iterations", r.iterations);
    o.text("key", r.key);
    o.records("milestones", r.milestones);
    o.text("name", r.name);
    o.integer("nextTicketNumber", r.nextTicketNumber);
    o.records("tickets", r.tickets);
    w.endObject();
}

void write(PrettyWriter& w, const LinkRecord& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.instant("createdAt", r.createdAt);
    o.text("kind", r.kind);
    o.id("sourceID", r.sourceID);
    o.id("targetID", r.targetID);
    w.endObject();
}

void write(PrettyWriter& w, const ProjectLinks& r)
{
    w.beginObject();
    ObjectWriter o{w};
    o.records("links", r.links);
    o.id("projectID", r.projectID);
    w.endObject();
}

// The outermost object. Its format and version members are what readBackup tests before handing
// out the result.
void write(PrettyWriter& w, const File& r)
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

// ---- Reading

// The largest magnitude of an instant that a date and time can hold: its
// milliseconds must fit a 64-bit integer. Anything beyond would overflow the
// first time the instant is shown or turned into a day.
constexpr double maximumInstantSeconds = 9'223'372'036'854'775.0;

// Marked as never returning, so the value functions can test, fail and then use the value without
// an else branch. A missing title gives "title: missing".
[[noreturn]] void fail(std::string_view member, const char* problem)
{
    throw DecodingError(std::string(member) + ": " + problem);
}

// Qt returns an undefined value for a member that isn't in the object, while a null written in the
// JSON is a null value. Optional members treat the two alike.
bool isAbsent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

// Reads the members of one object; each call names the member it reads.
class ObjectReader {
public:
    // Keeps only a reference, so the object must live as long as the reader. Members are looked up
    // by name, which makes their order in the text irrelevant and leaves unknown members
    // unnoticed.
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
    // The first bad element ends the whole read. A number as the third tag is reported as
    // "tags[2].element: not a text".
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
    // Tells a missing member from a null one for the message only; both are errors.
    QJsonValue required(std::string_view name) const
    {
        QJsonValue v = value(name);
        if (v.isUndefined())
            fail(name, "missing");
        if (v.isNull())
            fail(name, "null");
        return v;
    }
    // Only an absent member yields no value. One that is present but of the wrong kind still goes
    // through `read` and throws, so a damaged optional member isn't silently dropped.
    template <class Read>
    auto optional(std::string_view name, Read read) const -> std::optional<decltype(read(QJsonValue()))>
    {
        const QJsonValue v = value(name);
        if (isAbsent(v))
            return std::nullopt;
        return read(v);
    }

    // Runs one element's read and puts the list name and index in front of any error. As lists
    // nest, each level adds its part, so a ticket without a title ends up as
    // "projects[0].tickets[3].title: missing".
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
        // Tells a real 0 from a failed conversion by asking again with another default. A stored 0
        // gives 0 both times and passes; 2.5 gives 0 and then 1 and is refused; 7 passes without
        // the second question.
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
        // Uses the magnitude, so dates before 1970, which are negative, are held to the same limit
        // as later ones.
        if (!(std::fabs(seconds) <= maximumInstantSeconds))
            fail(name, "an instant beyond the range of dates");
        return Instant(seconds);
    }
    // A value of the wrong kind fails in textValue as "not a text"; a text that isn't a valid
    // identifier fails here.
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
        // Refuses text without its padding: "QQ==" passes and decodes to one byte, "QQ" does not.
        // An empty text passes and gives empty data.
        if (text.size() % 4 != 0)
            fail(name, "not base64");
        // Without the abort option Qt would skip characters that are not base64 and return
        // whatever remained.
        auto decoded = QByteArray::fromBase64Encoding(
            text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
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
            // The whole read of the record runs inside the callback, so an error in any of its
            // members, however deep, gets this list's name and index.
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
    // Declared without a general body, so each record type needs its own specialization. Those
    // must stand before the first code that reads a list of the type, which is why the small
    // records come first, then tickets and projects, and File last.
    template <class Record>
    static Record read(const QJsonObject& object);
};

// The record type is deduced from the return type. Values are given by position in the struct's
// order, not in the sorted order of the JSON, so moving a field in the struct means moving it here
// too.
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
    // The source column may be absent, in identifier and in name, but the target column must have
    // both.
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

// Fields are assigned by name, so the order of the lines matters only for which error is reported
// first when several members are bad.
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
    // Column, epic, assignee and iteration may be absent. Whether a given identifier matches a
    // record in the backup isn't checked here.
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
    // Both identifiers have the same type, so swapping them would compile and quietly reverse the
    // dependency.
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

// The lists are read independently of each other; their lengths are not compared.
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
    // These last three lists may be missing altogether, and a backup without them still reads. The
    // four lists above them must be present, if only as empty arrays.
    r.iterations = o.optionalRecords<IterationRecord>("iterations");
    r.epicDependencies = o.optionalRecords<EpicDependencyRecord>("epicDependencies");
    r.milestones = o.optionalRecords<MilestoneRecord>("milestones");
    return r;
}

template <>
LinkRecord ObjectReader::read(const QJsonObject& object)
{
    const ObjectReader o(object);
    // The two ends of a link share a type, so their order here decides its direction.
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
    // Braced values are evaluated from left to right, so format and version are read before the
    // lists, and a foreign JSON object usually fails on its first missing member.
    return {o.text("format"),
            o.integer("version"),
            o.instant("createdAt"),
            o.records<PersonRecord>("people"),
            o.records<ProjectRecord>("projects"),
            o.optionalRecords<ProjectLinks>("links")};
}

} // namespace

// ---- Entry points

QByteArray encode(const File& file)
{
    QByteArray out;
    PrettyWriter writer(out);
    write(writer, file);
    return out;
}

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
    return file;
}

} // namespace Backup
