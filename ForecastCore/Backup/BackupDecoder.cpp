#include "Backup/Backup.h"
#include "Backup/RecordMembers.h"
#include "Backup/RestoreCost.h"
#include "Backup/TextPassages.h"
#include "Model/IdentifierText.h"
#include "Model/IntegerText.h"
#include "Model/ReadBudget.h"
#include "Model/Text.h"
#include "Model/UserCalendar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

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
                           .arg(plainIntegerText(version)));
}

BackupError BackupError::notABackup()
{
    return BackupError(Kind::notABackup, 0, QStringLiteral("This file is not a Vendrimo backup."));
}

BackupError BackupError::tooManyRecords()
{
    return BackupError(Kind::tooManyRecords, 0,
                       QStringLiteral("This backup holds too many small records to restore from a file of its "
                                      "size. Nothing was added."));
}

BackupError BackupError::tooLargeForOneBackup()
{
    return BackupError(Kind::tooLargeForOneBackup, 0,
                       QStringLiteral("The store holds too much for one backup file: a restore could not read it "
                                      "back. Nothing was written. Delete the projects you no longer need (export "
                                      "their tickets as CSV first to keep a copy) and back up again."));
}

namespace {

// ---- Reading the document as it streams by

// One value as the parser hands it over: a scalar, or the start of an object
// or a list whose content follows.
struct Value {
    enum class Kind { null, flag, integer, unsignedInteger, floating, text, object, list };
    Kind kind = Kind::null;
    bool flag = false;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double floating = 0;
    const std::string* text = nullptr;
    // The text is longer than the records keep (and its end past their bound
    // was never read): it is cut.
    bool longText = false;
};

class Decoder;
template <class Record>
class RecordFrame;

// What the decoder is inside of: a record being filled or a list being read.
class Frame {
public:
    virtual ~Frame() = default;
    virtual void key(Decoder& decoder, const std::string& name) = 0;
    // A value, or the start of the object or list that is the next value.
    virtual void value(Decoder& decoder, const Value& value) = 0;
    // Its closing bracket.
    virtual void end(Decoder& decoder) = 0;
    // "name[index]." for a list, nothing for a record: where a failure is.
    virtual void describe(std::string& path) const = 0;
};

// Deeper nesting than this is refused, as the parser the format was first
// read with did.
constexpr int deepestNesting = 1024;

// Receives the parser's events and builds the file's records as they come, so
// that what the read holds is the records and the one text being read, never
// a tree of the whole document.
class Decoder {
public:
    Decoder(File& file, Cuts& cuts, qint64 budget, ReadBudget::Guard& guard)
        : m_file(file), m_cuts(cuts), m_budget(budget), m_guard(guard)
    {
    }

    [[noreturn]] void fail(std::string_view member, const char* problem) const
    {
        std::string where;
        for (const auto& frame : m_frames)
            frame->describe(where);
        throw DecodingError(where + std::string(member) + ": " + problem);
    }

    // Counts what a record kept will cost; refuses the file once its records
    // would cost more than its size allows.
    void charge(qint64 bytes)
    {
        m_spent += bytes;
        if (m_spent > m_budget)
            throw BackupError::tooManyRecords();
    }
    Cuts& cuts() { return m_cuts; }

    void push(std::unique_ptr<Frame> frame) { m_frames.push_back(std::move(frame)); }
    // The value of an unknown member, read past unseen.
    void skipContainer() { m_skipping = 1; }

    // The parser's events; a failure throws, so each returns true.
    bool null() { return scalar({.kind = Value::Kind::null}); }
    bool boolean(bool flag) { return scalar({.kind = Value::Kind::flag, .flag = flag}); }
    bool number_integer(std::int64_t number) { return scalar({.kind = Value::Kind::integer, .integer = number}); }
    bool number_unsigned(std::uint64_t number)
    {
        return scalar({.kind = Value::Kind::unsignedInteger, .unsignedInteger = number});
    }
    bool number_float(double number, const std::string&)
    {
        return scalar({.kind = Value::Kind::floating, .floating = number});
    }
    bool string(std::string& text)
    {
        return scalar({.kind = Value::Kind::text, .text = &text, .longText = isLong(text)});
    }
    bool binary(nlohmann::json::binary_t&) { throw DecodingError("not JSON: binary data"); }
    bool start_object(std::size_t) { return open(Value::Kind::object); }
    bool start_array(std::size_t) { return open(Value::Kind::list); }
    bool key(std::string& name)
    {
        look();
        // No member's name comes near the bound: a longer one is no backup.
        if (isLong(name))
            fail("member name", "longer than any text may be");
        if (m_skipping == 0)
            m_frames.back()->key(*this, name);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
    {
        throw DecodingError(std::string("not JSON: ") + error.what());
    }

private:
    // At every event, the guard's measure of what the read holds, whatever
    // holds it: an event holds at most a text at the bound, so nothing grows
    // by more than a few mebibytes unseen. The look costs a comparison.
    void look()
    {
        if (m_guard.exceeded())
            throw BackupError::tooManyRecords();
    }

    bool scalar(const Value& value)
    {
        look();
        if (m_skipping > 0)
            return true;
        if (m_frames.empty())
            throw DecodingError("the top level is not an object");
        m_frames.back()->value(*this, value);
        return true;
    }

    bool open(Value::Kind kind);

    bool close()
    {
        --m_depth;
        if (m_skipping > 0) {
            --m_skipping;
            return true;
        }
        m_frames.back()->end(*this);
        m_frames.pop_back();
        return true;
    }

    // Whether the text has more UTF-16 units than the records keep.
    static bool isLong(const std::string& text)
    {
        if (qsizetype(text.size()) <= longestText)
            return false; // never more UTF-16 units than UTF-8 bytes
        qsizetype units = 0;
        for (const char byte : text) {
            const auto c = static_cast<unsigned char>(byte);
            units += (c & 0xC0) != 0x80; // each character's first byte
            units += c >= 0xF0;          // beyond the basic plane: two units
        }
        return units > longestText;
    }

    File& m_file;
    Cuts& m_cuts;
    qint64 m_budget;
    qint64 m_spent = 0;
    ReadBudget::Guard& m_guard;
    std::vector<std::unique_ptr<Frame>> m_frames;
    int m_depth = 0;
    int m_skipping = 0; // levels of an unknown member's value still open
    bool m_read = false;
};

// ---- Values into members

// A longer text is cut at the last character boundary within the bound. The
// text holds no more room than its characters, which is what its cost counts:
// decoded from UTF-8 it first has a unit for every byte.
QString textOf(const Decoder& d, std::string_view name, const Value& v)
{
    if (v.kind != Value::Kind::text)
        d.fail(name, "not a text");
    QString text = QString::fromUtf8(v.text->data(), qsizetype(v.text->size()));
    if (v.longText)
        text = Text::leadingPart(text, longestText);
    text.squeeze();
    return text;
}

qint64 integerOf(const Decoder& d, std::string_view name, const Value& v)
{
    switch (v.kind) {
    case Value::Kind::integer:
        return v.integer;
    case Value::Kind::unsignedInteger:
        if (v.unsignedInteger > std::uint64_t(std::numeric_limits<qint64>::max()))
            d.fail(name, "not a whole number within 64 bits");
        return qint64(v.unsignedInteger);
    case Value::Kind::floating:
        // A whole number written with a fraction or an exponent is still one.
        if (!(v.floating >= -0x1p63 && v.floating < 0x1p63) || std::trunc(v.floating) != v.floating)
            d.fail(name, "not a whole number within 64 bits");
        return qint64(v.floating);
    default:
        d.fail(name, "not a number");
    }
}

double numberOf(const Decoder& d, std::string_view name, const Value& v)
{
    switch (v.kind) {
    case Value::Kind::integer:
        return double(v.integer);
    case Value::Kind::unsignedInteger:
        return double(v.unsignedInteger);
    case Value::Kind::floating:
        // The parser refuses a number beyond the range of a double.
        return v.floating;
    default:
        d.fail(name, "not a number");
    }
}

Instant instantOf(const Decoder& d, std::string_view name, const Value& v)
{
    const double seconds = numberOf(d, name, v);
    // An instant without a day would reach the views as an invalid date.
    if (!(std::fabs(seconds) <= UserCalendar::furthestSeconds))
        d.fail(name, "an instant beyond the range of dates");
    return Instant(seconds);
}

void read(const Decoder& d, std::string_view name, const Value& v, QString& member) { member = textOf(d, name, v); }
void read(const Decoder& d, std::string_view name, const Value& v, qint64& member) { member = integerOf(d, name, v); }
void read(const Decoder& d, std::string_view name, const Value& v, double& member) { member = numberOf(d, name, v); }
void read(const Decoder& d, std::string_view name, const Value& v, Instant& member) { member = instantOf(d, name, v); }

void read(const Decoder& d, std::string_view name, const Value& v, bool& member)
{
    if (v.kind != Value::Kind::flag)
        d.fail(name, "not true or false");
    member = v.flag;
}

void read(const Decoder& d, std::string_view name, const Value& v, QUuid& member)
{
    const std::optional<QUuid> id = uuidFromCanonicalText(textOf(d, name, v));
    if (!id)
        d.fail(name, "not an identifier");
    member = *id;
}

void read(const Decoder& d, std::string_view name, const Value& v, QByteArray& member)
{
    // A file-link token is a short signature: cut, it would be another.
    if (v.longText)
        d.fail(name, "longer than any token the application makes");
    const QByteArray text = textOf(d, name, v).toLatin1();
    if (text.size() % 4 != 0)
        d.fail(name, "not base64");
    auto decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        d.fail(name, "not base64");
    member = std::move(decoded.decoded);
    member.squeeze();
}

// A list: a failure inside it names the list and the element's place.
class ListFrame : public Frame {
public:
    ListFrame(std::string_view name, ListBound bound, bool kept) : m_name(name), m_bound(bound), m_kept(kept) {}

    void key(Decoder&, const std::string&) override {}
    void end(Decoder&) override {}
    void describe(std::string& path) const override
    {
        path.append(m_name).append("[").append(std::to_string(m_count - 1)).append("].");
    }

protected:
    // Counts the element that begins; whether the records keep it. One past
    // the list's bound is counted as left out, unless the whole record the
    // list belongs to is.
    bool beginElement(Decoder& decoder)
    {
        ++m_count;
        if (!m_kept)
            return false;
        if (m_count <= m_bound.most)
            return true;
        ++(decoder.cuts().*m_bound.dropped);
        return false;
    }

private:
    std::string_view m_name;
    ListBound m_bound;
    bool m_kept;
    qsizetype m_count = 0;
};

// A list of texts or whole numbers, each element read as it comes; one the
// records do not keep is only checked.
template <class Element, Element (*elementOf)(const Decoder&, std::string_view, const Value&)>
class ScalarListFrame : public ListFrame {
public:
    ScalarListFrame(QList<Element>& list, std::string_view name, ListBound bound, bool kept)
        : ListFrame(name, bound, kept), m_list(list)
    {
    }

    void value(Decoder& decoder, const Value& value) override
    {
        if (!beginElement(decoder)) {
            if constexpr (std::is_same_v<Element, QString>) {
                if (value.kind != Value::Kind::text)
                    decoder.fail("element", "not a text");
            } else {
                elementOf(decoder, "element", value);
            }
            return;
        }
        Element element = elementOf(decoder, "element", value);
        decoder.charge(ReadBudget::entryCost<Element> + heapCost(element));
        if (value.longText)
            ++decoder.cuts().texts;
        m_list.append(std::move(element));
    }

private:
    QList<Element>& m_list;
};

// A list of records, each filled in place as its members come; one the
// records do not keep is filled in a record of its own, checked and let go.
template <class Record>
class RecordListFrame : public ListFrame {
public:
    RecordListFrame(QList<Record>& list, std::string_view name, ListBound bound, bool kept)
        : ListFrame(name, bound, kept), m_list(list)
    {
    }

    void value(Decoder& decoder, const Value& value) override
    {
        const bool keeps = beginElement(decoder);
        if (value.kind != Value::Kind::object)
            decoder.fail("element", "not an object");
        if (keeps) {
            decoder.charge(recordCost<Record>);
            decoder.push(std::make_unique<RecordFrame<Record>>(m_list.emplaceBack(), true));
        } else {
            m_passedOver = Record();
            decoder.push(std::make_unique<RecordFrame<Record>>(m_passedOver, false));
        }
    }

private:
    QList<Record>& m_list;
    Record m_passedOver;
};

template <class Element>
void openList(Decoder& d, std::string_view name, const Value& v, QList<Element>& member, ListBound bound, bool kept)
{
    if (v.kind != Value::Kind::list)
        d.fail(name, "not a list");
    // A member named twice counts as its last value, as in any JSON object.
    member.clear();
    if constexpr (std::is_same_v<Element, QString>)
        d.push(std::make_unique<ScalarListFrame<QString, textOf>>(member, name, bound, kept));
    else if constexpr (std::is_same_v<Element, qint64>)
        d.push(std::make_unique<ScalarListFrame<qint64, integerOf>>(member, name, bound, kept));
    else
        d.push(std::make_unique<RecordListFrame<Element>>(member, name, bound, kept));
}

// One member's value: a scalar is read, a list opened with what its record
// keeps of it. Missing and null are both absent.
template <class T>
void readMember(Decoder& d, std::string_view name, const Value& v, T& member, ListBound, bool)
{
    read(d, name, v, member);
}

template <class Element>
void readMember(Decoder& d, std::string_view name, const Value& v, QList<Element>& member, ListBound bound, bool kept)
{
    openList(d, name, v, member, bound, kept);
}

template <class T>
void readMember(Decoder& d, std::string_view name, const Value& v, std::optional<T>& member, ListBound bound, bool kept)
{
    if (v.kind == Value::Kind::null) {
        member.reset();
        return;
    }
    readMember(d, name, v, member.emplace(), bound, kept);
}

// A record filled member by member; unknown members are passed over, and a
// member named twice counts as its last value. What a record the read keeps
// holds is counted; one it passes over is only checked.
template <class Record>
class RecordFrame : public Frame {
public:
    RecordFrame(Record& record, bool kept) : m_record(record), m_kept(kept) {}

    void key(Decoder&, const std::string& name) override
    {
        m_pending = unknown;
        int index = 0;
        members(m_record, [&](std::string_view member, auto&) {
            if (member == name)
                m_pending = index;
            ++index;
        });
        Q_ASSERT(index <= 32); // one bit of m_seen each
    }

    void value(Decoder& decoder, const Value& value) override
    {
        if (m_pending == unknown) {
            if (value.kind == Value::Kind::object || value.kind == Value::Kind::list)
                decoder.skipContainer();
            return;
        }
        const int pending = m_pending;
        m_pending = unknown;
        m_seen |= std::uint32_t(1) << pending;
        int index = 0;
        members(m_record, [&](std::string_view name, auto& member) {
            if (index++ != pending)
                return;
            if (!isOptional<std::remove_reference_t<decltype(member)>> && value.kind == Value::Kind::null)
                decoder.fail(name, "null");
            readMember(decoder, name, value, member, listBound<Record>(name), m_kept);
            if (!m_kept)
                return;
            decoder.charge(heapCost(member));
            if (value.longText)
                ++decoder.cuts().texts;
        });
    }

    void end(Decoder& decoder) override
    {
        int index = 0;
        members(m_record, [&](std::string_view name, auto& member) {
            if (!isOptional<std::remove_reference_t<decltype(member)>> && !(m_seen & (std::uint32_t(1) << index)))
                decoder.fail(name, "missing");
            ++index;
        });
    }

    void describe(std::string&) const override {}

private:
    static constexpr int unknown = -1;

    Record& m_record;
    bool m_kept;
    std::uint32_t m_seen = 0;
    int m_pending = unknown;
};

bool Decoder::open(Value::Kind kind)
{
    look();
    if (++m_depth > deepestNesting)
        throw DecodingError("not JSON: too deeply nested");
    if (m_skipping > 0) {
        ++m_skipping;
        return true;
    }
    if (m_frames.empty()) {
        if (m_read || kind != Value::Kind::object)
            throw DecodingError("the top level is not an object");
        m_read = true;
        push(std::make_unique<RecordFrame<File>>(m_file, true));
        return true;
    }
    m_frames.back()->value(*this, {.kind = kind});
    return true;
}

// Whether a value occurs twice. A sorted list rather than a QSet: Qt's hash
// cannot pass a failed allocation on, and ends the process instead.
template <class T>
bool repeatsAValue(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return std::adjacent_find(values.begin(), values.end()) != values.end();
}

template <class Record>
void addIdentifiers(std::vector<QUuid>& ids, const QList<Record>& records)
{
    for (const Record& record : records)
        ids.push_back(record.id);
}

// Our own writer never writes a record twice: a file that does was put
// together by hand, and restoring it would make two tickets of one (two
// tickets with the same reference) or point a reference at either copy.
// Every record is read by its identifier, so the later would stand in for the
// earlier wherever one is named.
bool repeatsARecord(const File& file)
{
    std::vector<QUuid> people, projects, columns, epics, iterations, milestones, tickets;
    addIdentifiers(people, file.people);
    addIdentifiers(projects, file.projects);
    for (const ProjectRecord& project : file.projects) {
        addIdentifiers(columns, project.columns);
        addIdentifiers(epics, project.epics);
        if (project.iterations)
            addIdentifiers(iterations, *project.iterations);
        if (project.milestones)
            addIdentifiers(milestones, *project.milestones);
        addIdentifiers(tickets, project.tickets);
        std::vector<qint64> numbers;
        numbers.reserve(std::size_t(project.tickets.size()));
        for (const TicketRecord& ticket : project.tickets)
            numbers.push_back(ticket.number);
        if (repeatsAValue(std::move(numbers)))
            return true;
    }
    for (std::vector<QUuid>* ids : {&people, &projects, &columns, &epics, &iterations, &milestones, &tickets})
        if (repeatsAValue(std::move(*ids)))
            return true;
    return false;
}

// Our own services never link a ticket to itself nor make an epic wait for
// itself, so neither reaches a file our writer made; restored, either would
// meet every view and report that follows links or dependencies.
bool refersToItself(const File& file)
{
    for (const ProjectRecord& project : file.projects)
        if (project.epicDependencies)
            for (const EpicDependencyRecord& dependency : *project.epicDependencies)
                if (dependency.predecessorID == dependency.successorID)
                    return true;
    if (file.links)
        for (const ProjectLinks& entry : *file.links)
            for (const LinkRecord& link : entry.links)
                if (link.sourceID == link.targetID)
                    return true;
    return false;
}

} // namespace

File decode(const QByteArray& bytes, Cuts* cuts) { return decodeWithin(bytes, recordBudget(bytes.size()), cuts); }

File decodeWithin(const QByteArray& bytes, qint64 budget, Cuts* cuts)
{
    // The records' budget is what the read may hold less the file and what
    // the parser and the save take.
    ReadBudget::Guard guard(budget + ReadBudget::bytesCost(bytes.size()) + 16 * ReadBudget::mebibyte,
                            ReadBudget::bytesCost(bytes.size()));
    return decodeWithin(bytes, budget, guard, cuts);
}

File decodeWithin(const QByteArray& bytes, qint64 budget, ReadBudget::Guard& guard, Cuts* cuts)
{
    // Two units more than the records keep, for the cut to find a character's
    // boundary; no run outside the texts is longer than a text at the bound
    // is written, six bytes a unit.
    std::vector<Passage> passages = passagesOf(bytes, longestText + 2, 6 * longestText);
    passages.push_back({nullptr, nullptr});
    File file;
    Cuts counted;
    Decoder decoder(file, counted, budget, guard);
    // Failures, a failed allocation among them, come out of the parser as
    // exceptions: none is caught on the way.
    nlohmann::json::sax_parse(PassingIterator(bytes.cbegin(), passages.data()),
                              PassingIterator(bytes.cend(), &passages.back()), &decoder,
                              nlohmann::json::input_format_t::json, /*strict*/ true, /*ignore_comments*/ false);
    if (cuts)
        *cuts = counted;
    return file;
}

File readBackup(const QByteArray& bytes, Cuts* cuts)
{
    File file;
    try {
        file = decode(bytes, cuts);
    } catch (const DecodingError&) {
        throw BackupError::notABackup();
    }
    if (file.format != formatName)
        throw BackupError::notABackup();
    if (file.version > currentVersion)
        throw BackupError::newerVersion(file.version);
    if (repeatsARecord(file) || refersToItself(file))
        throw BackupError::notABackup();
    return file;
}

} // namespace Backup
