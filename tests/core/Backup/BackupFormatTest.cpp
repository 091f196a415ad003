/*
 * Checks that a backup survives being written as JSON and read back, that damaged or foreign input
 * is refused, and that the memory a read may take is bounded. Two builders, one full and one
 * minimal, supply most of the input. A test then changes the records before encode, changes the
 * JSON by path through withEdit, or replaces bytes in what encode wrote; the last way depends on
 * the exact layout, which one test pins byte for byte. Results come back through decode, which
 * throws DecodingError, through decodeWithin with a budget given, or through readBackup, which
 * also judges format and version and throws BackupError. The tests share no changing state but the
 * process's numeric locale, which one of them sets and puts back.
 */
#include "Backup/Backup.h"
#include "Backup/RestoreCost.h"
#include "Model/ReadBudget.h"
#include "Model/Text.h"
#include "Model/TicketBounds.h"
#include "Model/UserCalendar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <clocale>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <variant>

using namespace Backup;

namespace {

// QUuid::fromString gives the null identifier for a text it can't parse, so a mistyped literal
// here would not fail by itself: two such records would silently share one id.
QUuid uuid(const char* text) { return QUuid::fromString(QLatin1StringView(text)); }

// A document with one of everything and every optional member present.
File fullFile()
{
    File file;
    file.format = formatName;
    file.version = currentVersion;
    // The quarter second is exact in binary and is written as 1790000000.25. A later test searches
    // the encoded bytes for that very text, so a change here must be made there too.
    file.createdAt = Instant(1'790'000'000.25);
    file.people = {{uuid("00000000-0000-0000-0000-0000000000a1"), "Ann", "#FF8800", "ann@example.com", "+44 1"}};

    ProjectRecord project;
    project.id = uuid("00000000-0000-0000-0000-000000000001");
    project.name = "Web shop";
    project.key = "WEB";
    project.createdAt = Instant(1'780'000'000.5);
    // One more than the first ticket's number and equal to the second's. The test of 64-bit
    // extremes finds this member, and the second ticket's number, by the written 13.
    project.nextTicketNumber = 13;
    project.committedDate = Instant(1'800'000'000);
    project.fillerCounts = {5, 4, 6, 5, 5, 3, 7, 5, 4, 6, 5, 5};
    project.fillerTierRaw = "user_estimated";
    project.fillerLambda = 4.5;
    project.clientName = "Cy";
    project.clientCompany = "Cy & Co";
    project.clientEmail = "cy@example.com";
    project.internalName = "Di";
    project.internalEmail = "di@example.com";
    // One column leaves its last member empty and the other sets it, so a single document shows
    // both forms of the optional value.
    project.columns = {{uuid("00000000-0000-0000-0000-0000000000c1"), "To Do", 0, "backlog", std::nullopt},
                       {uuid("00000000-0000-0000-0000-0000000000c2"), "Doing", 1, "in_progress", 3}};
    project.epics = {
        {uuid("00000000-0000-0000-0000-0000000000e1"), "Checkout", "#00FF00", Instant(1'781'000'000),
         Instant(1'782'000'000), "Pay at last"},
        {uuid("00000000-0000-0000-0000-0000000000e2"), "Search", std::nullopt, std::nullopt, std::nullopt, ""}};

    TicketRecord ticket;
    ticket.id = uuid("00000000-0000-0000-0000-0000000000f1");
    ticket.number = 12;
    ticket.title = "Pay by card";
    // Line feed, quotation marks, tab and slash all need an escape in the written layout, so the
    // round trip also covers escaping.
    ticket.details = "Line one\nLine \"two\"\t/ three";
    // The extremes test matches this priority of 7 together with the position of 0 below as
    // neighbouring lines of the encoded text. Changing either breaks that match.
    ticket.priority = 7;
    ticket.position = 0;
    ticket.createdAt = Instant(1'783'000'000.125);
    ticket.startedAt = Instant(1'783'100'000);
    ticket.completedAt = Instant(1'783'200'000);
    ticket.archivedAt = Instant(1'783'300'000);
    ticket.dueDate = Instant(1'783'400'000);
    ticket.tags = {"payments", "ünïcode ✓"};
    ticket.blocked = true;
    ticket.thisWeek = true;
    ticket.columnID = project.columns[1].id;
    ticket.epicID = project.epics[0].id;
    ticket.assigneeID = file.people[0].id;
    ticket.events = {{Instant(1'783'000'000.125), std::nullopt, std::nullopt, project.columns[0].id, "To Do"},
                     {Instant(1'783'100'000), project.columns[0].id, "To Do", project.columns[1].id, "Doing"}};
    ticket.comments = {{"Looks good", Instant(1'783'150'000)}};
    ticket.checklist = {{"Design", true, 0}, {"Build", false, 1}};
    // The length is given because the bytes start with a zero, at which a plain C string would
    // end. It counts 1 + 1 + 5 + 1 = 8: the zero, the one, the word and the last byte, which is
    // not valid UTF-8 either.
    ticket.fileLinks = {{"spec.pdf", "/home/ann/spec.pdf", QByteArray("\x00\x01token\xff", 8), Instant(1'783'160'000)}};
    ticket.iterationID = uuid("00000000-0000-0000-0000-0000000000b1");
    // Copied once the first ticket is complete, so its events, comments, checklist and links
    // appear twice in the document. Tests that count a member's name, or replace its text, must
    // reckon with both copies.
    TicketRecord second = ticket;
    second.id = uuid("00000000-0000-0000-0000-0000000000f2");
    second.number = 13;
    project.tickets = {ticket, second};

    // One forecast of each kind: the first fills the list of dates and has a confidence but no
    // target date, the second fills the list of counts and has a target date but no confidence.
    // Between them each optional member is seen both present and absent.
    project.forecasts = {{Instant(1'784'000'000),
                          "when",
                          "2026-07-01",
                          40,
                          std::nullopt,
                          0,
                          {5, 6},
                          {"actual", "system_default"},
                          {"2026-08-01", "2026-08-08", "2026-08-15", "2026-08-22"},
                          {},
                          false,
                          "2026-08-10",
                          62.5,
                          "first"},
                         {Instant(1'784'100'000),
                          "by_date",
                          "2026-07-02",
                          40,
                          "2026-09-01",
                          -12.5,
                          {5},
                          {"actual"},
                          {},
                          {10, 9, 8, 7},
                          false,
                          std::nullopt,
                          std::nullopt,
                          ""}};
    // The list is itself optional, so it is assigned as a whole. An absent list and an empty one
    // are different values, and a later test holds them apart. The identifier is the one the
    // tickets name as their iteration.
    project.iterations = QList<IterationRecord>{{uuid("00000000-0000-0000-0000-0000000000b1"), "Sprint 1", "Ship it",
                                                 Instant(1'785'000'000), Instant(1'786'000'000), Instant(1'785'000'100),
                                                 Instant(1'786'000'100), 8, 6, 2}};
    project.epicDependencies =
        QList<EpicDependencyRecord>{{project.epics[0].id, project.epics[1].id, Instant(1'787'000'000)}};
    project.milestones = QList<MilestoneRecord>{{uuid("00000000-0000-0000-0000-0000000000d1"), "Launch", "Go live",
                                                 Instant(1'788'000'000), Instant(1'788'000'500), project.epics[0].id}};
    file.projects = {project};
    // The two links join the same two tickets in opposite directions, so swapping source and
    // target while reading or writing would not go unnoticed.
    file.links = QList<ProjectLinks>{{project.id,
                                      {{"blocked_by", Instant(1'789'000'000), ticket.id, second.id},
                                       {"depends_on", Instant(1'789'000'001), second.id, ticket.id}}}};
    return file;
}

// The smallest valid document: one project whose optional members are all absent.
File minimalFile()
{
    File file;
    file.format = formatName;
    file.version = currentVersion;
    file.createdAt = Instant(0);
    // Members not set here keep the records' own defaults. The byte-for-byte test spells these
    // out, among them a next ticket number of 1, a ticket number of 0 and a priority of 1, so
    // changing a default changes that expected text.
    ProjectRecord project;
    project.id = uuid("00000000-0000-0000-0000-000000000001");
    project.name = "P";
    project.key = "P";
    project.fillerTierRaw = "system_default";
    TicketRecord ticket;
    ticket.id = uuid("00000000-0000-0000-0000-0000000000f1");
    ticket.title = "T";
    // An event with no column to come from, as the first event of a ticket in the full file also
    // has. It makes the absent pair of members part of the minimal round trip.
    ticket.events = {{Instant(1), std::nullopt, std::nullopt, uuid("00000000-0000-0000-0000-0000000000c1"), "C"}};
    ticket.fileLinks = {{"", "", std::nullopt, Instant(2)}};
    project.tickets = {ticket};
    file.projects = {project};
    file.people = {{uuid("00000000-0000-0000-0000-0000000000a1"), "Bo", std::nullopt, std::nullopt, std::nullopt}};
    return file;
}

// ---- Editing a document by path

using Step = std::variant<const char*, int>;
// Stands for taking a member out. It has to differ from a QJsonValue holding null, because a
// missing member and one written as null are separate inputs for the decoder.
struct Removed {};
using Edit = std::variant<QJsonValue, Removed>;

// Returns a copy of the node with the edit made at the end of the path. Each call handles the step
// at the given index and passes the rest on: for projects, 0, people it opens the object, then the
// array, then the object inside. Qt's JSON values are copied out of their parent, so every level
// must store the changed child back before returning. The path must not be empty.
QJsonValue edited(const QJsonValue& node, const std::vector<Step>& path, size_t at, const Edit& edit)
{
    if (std::holds_alternative<int>(path[at])) {
        QJsonArray array = node.toArray();
        // The index must name an existing element, since an array is not extended here. An element
        // can be replaced but not removed: Removed at an array step would make std::get throw
        // std::bad_variant_access.
        const int index = std::get<int>(path[at]);
        if (at + 1 == path.size())
            array[index] = std::get<QJsonValue>(edit);
        else
            array[index] = edited(array[index], path, at + 1, edit);
        return array;
    }
    QJsonObject object = node.toObject();
    const QString key = QString::fromLatin1(std::get<const char*>(path[at]));
    if (at + 1 == path.size()) {
        if (std::holds_alternative<Removed>(edit))
            object.remove(key);
        else
            object.insert(key, std::get<QJsonValue>(edit));
    } else {
        // A name that isn't there reads as undefined, which turns into an empty object and is then
        // inserted. A misspelt name in the middle of a path therefore adds a new member instead of
        // failing.
        object.insert(key, edited(object.value(key), path, at + 1, edit));
    }
    return object;
}

// Encodes the file, parses it with Qt's own JSON parser and writes the edited tree again. The
// bytes have Qt's indented layout and not the one encode produces, so a text search made for
// encode's output won't match them.
QByteArray withEdit(const File& file, const std::vector<Step>& path, const Edit& edit)
{
    const QJsonDocument document = QJsonDocument::fromJson(encode(file));
    return QJsonDocument(edited(document.object(), path, 0, edit).toObject()).toJson();
}

// Leads to the first ticket of the first project. Steps mix names for objects with indexes for
// arrays, and under appends the rest to a copy, leaving this shared path as it is.
const std::vector<Step> firstTicket{"projects", 0, "tickets", 0};

std::vector<Step> under(const std::vector<Step>& base, std::initializer_list<Step> rest)
{
    std::vector<Step> path = base;
    path.insert(path.end(), rest);
    return path;
}

} // namespace

// ---- Writing

TEST(BackupFormat, FullAndMinimalDocumentsReadBackEqual)
{
    // The two files take opposite branches for optional members: the full one has them written and
    // read, the minimal one has them left out and read as absent.
    for (const File& file : {fullFile(), minimalFile()})
        EXPECT_EQ(decode(encode(file)), file);
}

TEST(BackupFormat, WritesThePrettyLayoutByteForByte)
{
    // Each change below puts one rule of the layout into the expected text: a fraction, a whole
    // number held as a double, empty lists, escaped slashes, a control character, Base64 and an
    // optional list that is present but empty.
    File file = minimalFile();
    file.createdAt = Instant(1'790'000'000.5);
    file.people.clear();
    // A double without a fraction is written as 4 and not as 4.0.
    file.projects[0].fillerLambda = 4;
    file.projects[0].tickets[0].fileLinks[0] = {"a/b", "/home/x", QByteArray("hi"), Instant(2)};
    file.projects[0].tickets[0].tags = {"\x01"};
    file.projects[0].tickets[0].events.clear();
    // Present but empty, so it appears in the output as an empty list. The iterations, epic
    // dependencies and milestones stay absent, and their names don't appear at all.
    file.links = QList<ProjectLinks>{};

    // Names stand in alphabetical order at every level, a space goes on both sides of the colon,
    // an empty list keeps a blank line, and no line break follows the last brace. The identifier
    // set in lower case comes out in capitals, as the F1 shows. Other tests replace pieces of this
    // layout by exact text and rely on it.
    const QByteArray expected = R"({
  "createdAt" : 1790000000.5,
  "format" : "vendrimo-backup",
  "links" : [

  ],
  "people" : [

  ],
  "projects" : [
    {
      "clientCompany" : "",
      "clientEmail" : "",
      "clientName" : "",
      "columns" : [

      ],
      "createdAt" : 0,
      "epics" : [

      ],
      "fillerCounts" : [

      ],
      "fillerLambda" : 4,
      "fillerTierRaw" : "system_default",
      "forecasts" : [

      ],
      "id" : "00000000-0000-0000-0000-000000000001",
      "internalEmail" : "",
      "internalName" : "",
      "key" : "P",
      "name" : "P",
      "nextTicketNumber" : 1,
      "tickets" : [
        {
          "blocked" : false,
          "checklist" : [

          ],
          "comments" : [

          ],
          "createdAt" : 0,
          "details" : "",
          "events" : [

          ],
          "fileLinks" : [
            {
              "addedAt" : 2,
              "bookmark" : "aGk=",
              "name" : "a\/b",
              "path" : "\/home\/x"
            }
          ],
          "id" : "00000000-0000-0000-0000-0000000000F1",
          "number" : 0,
          "position" : 0,
          "priority" : 1,
          "tags" : [
            "\u0001"
          ],
          "title" : "T"
        }
      ]
    }
  ],
  "version" : 4
})";
    EXPECT_EQ(encode(file), expected);
}

// The round trip can't notice a changed order of members, as reading doesn't depend on it. This
// test looks at the written text itself.
TEST(BackupFormat, WritesEveryTicketMemberInNameOrderAndNoNull)
{
    const QByteArray text = encode(fullFile());
    // No text in the full file contains this word, so finding it could only mean that an absent
    // member was written as null instead of being left out.
    EXPECT_FALSE(text.contains("null"));
    // The members at the ticket's level of indentation, in the order written.
    const qsizetype start = text.indexOf("\"tickets\" : [");
    // Only the brace that closes the ticket follows a line break and exactly eight spaces. Records
    // inside the ticket close further in, so the first match ends the first ticket.
    const qsizetype end = text.indexOf("\n        }", start);
    QStringList members;
    // A member of the ticket itself has ten spaces before its name. Members of nested records have
    // more and fail the prefix, and the second condition asks for the colon. Splitting at the
    // quotation marks then leaves the name as the second piece.
    for (const QByteArray& line : text.mid(start, end - start).split('\n'))
        if (line.startsWith("          \"") && line.contains("\" : "))
            members.append(QString::fromUtf8(line.trimmed().split('"').at(1)));
    EXPECT_EQ(members, QStringList({"archivedAt",  "assigneeID", "blocked",     "checklist", "columnID", "comments",
                                    "completedAt", "createdAt",  "details",     "dueDate",   "epicID",   "events",
                                    "fileLinks",   "id",         "iterationID", "number",    "position", "priority",
                                    "startedAt",   "tags",       "thisWeek",    "title"}));
}

TEST(BackupFormat, NumbersKeepTheirExactValue)
{
    File file = minimalFile();
    // Chosen to show any loss of digits: a decimal fraction with no exact binary form, a small
    // exponent, microseconds on a present-day instant, a large negative value, and the smallest
    // and largest positive doubles.
    const double awkward[] = {0.1, 1e-7, 1'790'000'000.123456, -2.5e17, 5e-324, 1.7976931348623157e308};
    for (double value : awkward) {
        file.projects[0].fillerLambda = value;
        // The list goes beyond what an instant may hold: -2.5e17 and 1.7976931348623157e308 lie
        // outside the calendar, and the decoder would refuse them. For those two a plain 1.0
        // stands in, while the other member still takes the awkward value.
        file.projects[0].tickets[0].createdAt = Instant(std::fabs(value) > 1e15 ? 1.0 : value);
        // Both ends of the 64-bit range are beyond the 53 bits a double holds exactly, so these
        // two members would come back changed if whole numbers passed through a double on the way.
        file.projects[0].nextTicketNumber = std::numeric_limits<qint64>::min();
        file.projects[0].fillerCounts = {std::numeric_limits<qint64>::max()};
        EXPECT_EQ(decode(encode(file)), file) << value;
    }
}

// JSON has no way to write NaN or infinity, so encode has to throw instead of producing a text
// that no reader would accept.
TEST(BackupFormat, RefusesToWriteANonFiniteNumber)
{
    // One file has a NaN and the other an infinity, each in a different member of the forecast, so
    // both values and both places are tried.
    File nanWhatIf = fullFile();
    nanWhatIf.projects[0].forecasts[0].whatIfPercent = std::nan("");
    File infiniteConfidence = fullFile();
    infiniteConfidence.projects[0].forecasts[0].confidencePct = std::numeric_limits<double>::infinity();
    for (const File& file : {nanWhatIf, infiniteConfidence}) {
        try {
            encode(file);
            ADD_FAILURE() << "encoded a non-finite number";
        } catch (const EncodingError& error) {
            // Only the start of the sentence is fixed here. What follows it may differ between the
            // two members.
            EXPECT_TRUE(error.sentence().startsWith("The backup could not be written: a stored "));
        }
    }
}

// ---- Reading

TEST(BackupFormat, OptionalMembersReadAbsentWhenMissingOrNull)
{
    const File base = fullFile();
    // Each check runs twice, once with the member taken out and once with it written as null, and
    // must end in the same empty optional.
    for (const Edit& absent : {Edit(Removed{}), Edit(QJsonValue(QJsonValue::Null))}) {
        const File thisWeek = decode(withEdit(base, under(firstTicket, {"thisWeek"}), absent));
        EXPECT_FALSE(thisWeek.projects[0].tickets[0].thisWeek.has_value());

        // The second event is used because the first has no column to come from even before the
        // edit. The two members are removed one after the other, and the first result is decoded
        // and encoded again in between.
        File fromColumn = decode(withEdit(base, under(firstTicket, {"events", 1, "fromColumnID"}), absent));
        fromColumn = decode(withEdit(fromColumn, under(firstTicket, {"events", 1, "fromColumnName"}), absent));
        const EventRecord& event = fromColumn.projects[0].tickets[0].events[1];
        EXPECT_FALSE(event.fromColumnID.has_value());
        EXPECT_FALSE(event.fromColumnName.has_value());
        // Only the untouched copy of the event on the second ticket still writes them.
        EXPECT_EQ(encode(fromColumn).count("\"fromColumnName\""), 1);
        EXPECT_EQ(encode(fromColumn).count("\"fromColumnID\""), 1);

        EXPECT_FALSE(decode(withEdit(base, under(firstTicket, {"fileLinks", 0, "bookmark"}), absent))
                         .projects[0]
                         .tickets[0]
                         .fileLinks[0]
                         .bookmark.has_value());
        EXPECT_FALSE(decode(withEdit(base, {"projects", 0, "forecasts", 0, "confidencePct"}, absent))
                         .projects[0]
                         .forecasts[0]
                         .confidencePct.has_value());
        EXPECT_FALSE(decode(withEdit(base, {"links"}, absent)).links.has_value());
        EXPECT_FALSE(decode(withEdit(base, {"projects", 0, "iterations"}, absent)).projects[0].iterations.has_value());
    }
    // An empty list must stay apart from a missing one: the optional has a value, and that value
    // has no items.
    const File emptyIterations = decode(withEdit(base, {"projects", 0, "iterations"}, QJsonArray()));
    ASSERT_TRUE(emptyIterations.projects[0].iterations.has_value());
    EXPECT_TRUE(emptyIterations.projects[0].iterations->isEmpty());
}

TEST(BackupFormat, ReadsValuesInTheirLenientForms)
{
    const File base = fullFile();
    struct Case {
        const char* what;
        std::vector<Step> path;
        QJsonValue value;
        // Run on the decoded file. It looks only at the member the case has changed, so a case
        // says nothing about the rest of the document.
        std::function<bool(const File&)> holds;
    };
    const std::vector<Case> cases = {
        {"lower-case identifier", under(firstTicket, {"id"}), "00000000-0000-0000-0000-0000000000ff",
         [](const File& f) { return f.projects[0].tickets[0].id == uuid("00000000-0000-0000-0000-0000000000FF"); }},
        {"whole-number what-if",
         {"projects", 0, "forecasts", 1, "whatIfPercent"},
         0,
         [](const File& f) { return f.projects[0].forecasts[1].whatIfPercent == 0.0; }},
        {"instant with a fraction", under(firstTicket, {"createdAt"}), 1'783'000'000.000125,
         [](const File& f) { return f.projects[0].tickets[0].createdAt == Instant(1'783'000'000.000125); }},
        // The furthest instants that still fall on a day of the calendar.
        {"instant at the calendar's far end", under(firstTicket, {"createdAt"}), 9.0e12,
         [](const File& f) {
             // The far end is exact to the second: 9.0e12 is read here, while the malformed cases
             // refuse an epic's date at 9.0e12 + 1. The day is asked for in UTC, so the machine's
             // time zone has no part in the result.
             return UserCalendar{QTimeZone::utc()}.dayOf(f.projects[0].tickets[0].createdAt).isValid();
         }},
        {"instant at the calendar's early end", under(firstTicket, {"dueDate"}), -9.0e12,
         [](const File& f) {
             // The early end in the same way: -9.0e12 is read, and one second earlier is among the
             // refused cases. The dereference needs the due date, which the full file sets.
             return UserCalendar{QTimeZone::utc()}.dayOf(*f.projects[0].tickets[0].dueDate).isValid();
         }},
        {"empty bookmark is present", under(firstTicket, {"fileLinks", 0, "bookmark"}), "",
         [](const File& f) { return f.projects[0].tickets[0].fileLinks[0].bookmark == QByteArray(""); }},
        {"unknown member ignored", under(firstTicket, {"comments", 0, "id"}), "whatever",
         [](const File& f) { return f.projects[0].tickets[0].comments[0].body == "Looks good"; }},
        {"raw values kept",
         {"projects", 0, "columns", 0, "type"},
         "Done",
         [](const File& f) { return f.projects[0].columns[0].type == "Done"; }},
        {"empty link list",
         {"links", 0, "links"},
         QJsonArray(),
         [](const File& f) { return f.links->at(0).links.isEmpty(); }},
    };
    for (const Case& c : cases) {
        // A refusal is caught inside the loop, so one failing case is reported by name and the
        // remaining cases still run.
        try {
            EXPECT_TRUE(c.holds(decode(withEdit(base, c.path, c.value)))) << c.what;
        } catch (const DecodingError& error) {
            ADD_FAILURE() << c.what << ": " << error.what();
        }
    }
    // The largest and smallest 64-bit numbers are read exactly.
    QByteArray text = encode(base);
    text.replace("\"nextTicketNumber\" : 13", "\"nextTicketNumber\" : 9223372036854775807");
    // Including the priority keeps the checklist's positions out of the match. Both tickets do
    // match, as the second is a copy of the first; the check below looks at the first.
    text.replace("\"position\" : 0,\n          \"priority\" : 7",
                 "\"position\" : -9223372036854775808,\n          \"priority\" : 7");
    // A whole number may be written with a fraction of zero: 13.0 is read as 13, while 1.5 in the
    // priority is refused among the malformed cases.
    text.replace("\"number\" : 13,", "\"number\" : 13.0,");
    const File extremes = decode(text);
    EXPECT_EQ(extremes.projects[0].tickets[1].number, 13);
    EXPECT_EQ(extremes.projects[0].nextTicketNumber, std::numeric_limits<qint64>::max());
    EXPECT_EQ(extremes.projects[0].tickets[0].position, std::numeric_limits<qint64>::min());
}

// Decoding has no partial result: one spoilt member, however deep, throws and no file is returned.
// Each case spoils a single member of a document that is otherwise valid.
TEST(BackupFormat, AnyMalformedMemberFailsTheWholeDocument)
{
    const File base = fullFile();
    struct Case {
        const char* what;
        std::vector<Step> path;
        Edit edit;
    };
    // Null is an error for the members used with it here, unlike the optional ones in the test
    // above, for which null means absent.
    const QJsonValue null(QJsonValue::Null);
    const std::vector<Case> cases = {
        {"ticket without blocked", under(firstTicket, {"blocked"}), Removed{}},
        {"column name null", {"projects", 0, "columns", 0, "name"}, null},
        {"checklist item without position", under(firstTicket, {"checklist", 0, "position"}), Removed{}},
        {"comment without createdAt", under(firstTicket, {"comments", 0, "createdAt"}), Removed{}},
        {"link without targetID", {"links", 0, "links", 0, "targetID"}, Removed{}},
        {"bookmark holding a number", under(firstTicket, {"fileLinks", 0, "bookmark"}), 5},
        {"bookmark not base64", under(firstTicket, {"fileLinks", 0, "bookmark"}), "no!"},
        {"bookmark without padding", under(firstTicket, {"fileLinks", 0, "bookmark"}), "aGk"},
        {"confidence holding a text", {"projects", 0, "forecasts", 0, "confidencePct"}, "62.5"},
        {"identifier that is no UUID", under(firstTicket, {"id"}), "ticket-1"},
        {"identifier in braces", under(firstTicket, {"id"}), "{00000000-0000-0000-0000-0000000000F1}"},
        {"instant as a date text", under(firstTicket, {"createdAt"}), "2026-01-01T00:00:00Z"},
        {"instant beyond the range of dates", under(firstTicket, {"createdAt"}), 1e300},
        // A date and time could hold these, but no day of the calendar falls there.
        {"instant beyond the calendar", under(firstTicket, {"createdAt"}), 9.22e15},
        {"instant before the calendar", under(firstTicket, {"dueDate"}), -9.0e12 - 1},
        {"epic due beyond the calendar", {"projects", 0, "epics", 0, "dueDate"}, 9.0e12 + 1},
        {"whole number with a fraction", under(firstTicket, {"priority"}), 1.5},
        {"whole number beyond 64 bits", under(firstTicket, {"number"}), 1e19},
        {"flag as a number", under(firstTicket, {"blocked"}), 1},
        {"text as a number", under(firstTicket, {"title"}), 3},
        {"list as an object", under(firstTicket, {"tags"}), QJsonObject()},
        {"list element of the wrong type", under(firstTicket, {"tags", 0}), 3},
        {"record that is not an object", {"people", 0}, "Ann"},
        {"project without forecasts", {"projects", 0, "forecasts"}, Removed{}},
        {"envelope without projects", {"projects"}, Removed{}},
        {"format as a number", {"format"}, 4},
        {"links holding null element", {"links", 0}, null},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = withEdit(base, c.path, c.edit);
        // The failure must name the member that was spoilt, not some other.
        std::string member;
        // Keeps the last name on the path and passes over indexes. For the path to the first of a
        // ticket's tags this gives tags, and that is the word looked for in the error's message.
        for (const Step& step : c.path)
            if (std::holds_alternative<const char*>(step))
                member = std::get<const char*>(step);
        try {
            decode(bytes);
            ADD_FAILURE() << c.what << ": decoded";
        } catch (const DecodingError& error) {
            EXPECT_NE(std::string(error.what()).find(member), std::string::npos) << c.what << ": " << error.what();
        }
        // The same bytes given to readBackup must come out as a BackupError, the type its callers
        // also get for a wrong format or a newer version.
        EXPECT_THROW(readBackup(bytes), BackupError) << c.what;
    }
    // A known name in other capitals is an unknown member: the real one is missing.
    const QByteArray renamed = encode(base).replace("\"blocked\" :", "\"Blocked\" :");
    EXPECT_THROW(decode(renamed), DecodingError);
}

TEST(BackupFormat, RefusesWhatIsNotADocument)
{
    const QByteArray whole = encode(fullFile());
    // Each replacement works on its own copy, so the valid document stays whole for the next
    // entry. Should a search text no longer match, the copy would decode and the check below would
    // fail.
    const QByteArray inputs[] = {
        "",
        "not json",
        "[]",
        "\"vendrimo-backup\"",
        whole.left(whole.size() / 2),
        // Numbers that overflow a double are not finite.
        QByteArray(whole).replace("\"createdAt\" : 1790000000.25", "\"createdAt\" : 1e400"),
        // Invalid UTF-8 inside a text.
        QByteArray(whole).replace("Pay by card", "Pay \xff card"),
    };
    for (const QByteArray& bytes : inputs)
        EXPECT_THROW(decode(bytes), DecodingError) << bytes.left(40).toStdString();
}

// Tries every length from zero to one byte short of the whole. The last cut lacks only the closing
// brace, so a decoder that returned once it had all the records would be found out.
TEST(BackupFormat, EveryCutOfADocumentIsRefused)
{
    const QByteArray whole = encode(fullFile());
    std::vector<qsizetype> accepted;
    for (qsizetype length = 0; length < whole.size(); ++length) {
        try {
            decode(whole.left(length));
            accepted.push_back(length);
        } catch (const DecodingError&) {
        }
    }
    // The message is put together only when the check fails. That matters for front, which may not
    // be called on an empty vector.
    EXPECT_TRUE(accepted.empty()) << accepted.size() << " cuts decoded, the first at " << accepted.front();
}

// A text longer than the bound is shortened and counted, not refused. The cut may fall short of
// the bound, so that it never splits a surrogate pair or parts a letter from its combining mark.
TEST(BackupFormat, ATextPastTheBoundIsCutAtACharacterBoundaryAndCounted)
{
    const qsizetype bound = Text::maxReadLength;
    const QString smiley = QStringLiteral("\U0001F600"); // two UTF-16 units, four bytes
    const QString accented = QStringLiteral("e\u0301");  // one character of two units
    struct Case {
        const char* what;
        QString title;
        // The title expected after reading. With a bound of 10 for example, one letter and five
        // pairs make 11 units; a cut at 10 would split the last pair, so one letter and four pairs
        // remain, 9 units. The cases built from pairs need the bound to be even.
        QString read;
    };
    const QString atBound(bound, u'a');
    const Case cases[] = {
        {"at the bound", atBound, atBound},
        {"one past the bound", QString(bound + 1, u'a'), atBound},
        // The bound counts UTF-16 units as the import does, not the file's bytes.
        {"two bytes each, at the bound", QString(bound, u'é'), QString(bound, u'é')},
        {"written escaped, at the bound", QString(bound, u'/'), QString(bound, u'/')},
        {"beyond the basic plane, at the bound", smiley.repeated(bound / 2), smiley.repeated(bound / 2)},
        {"beyond the basic plane, past the bound", smiley.repeated(bound / 2) + u'a', smiley.repeated(bound / 2)},
        {"a pair across the bound", u'a' + smiley.repeated(bound / 2), u'a' + smiley.repeated(bound / 2 - 1)},
        {"a character of two units across the bound", QString(bound - 1, u'b') + accented, QString(bound - 1, u'b')},
        {"far past the bound, escaped", QString(3 * bound, u'\n'), QString(bound, u'\n')},
    };
    for (const Case& c : cases) {
        File file = minimalFile();
        file.projects[0].tickets[0].title = c.title;
        Cuts cuts;
        const QString read = decode(encode(file), &cuts).projects[0].tickets[0].title;
        EXPECT_EQ(read.size(), c.read.size()) << c.what;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts on failure, and
        // each may be as long as the bound. The sizes are compared first, to give a short and
        // useful message.
        EXPECT_TRUE(read == c.read) << c.what;
        // The comparison turns into the count itself: 1 when the title was longer than the bound
        // and 0 otherwise. A title exactly at the bound is not counted.
        EXPECT_EQ(cuts, Cuts{.texts = c.title.size() > bound}) << c.what;
    }

    // Texts the records keep nowhere are read past uncounted; a member's name,
    // or a file-link token, that long comes from no backup.
    const QByteArray whole = encode(minimalFile());
    // Puts a member into the outermost object just before the format. Another member follows it,
    // so the added comma keeps the JSON valid.
    const auto withMember = [&](const QByteArray& member) {
        QByteArray bytes = whole;
        bytes.insert(whole.indexOf("\"format\""), member + ',');
        return bytes;
    };
    const QByteArray longText = '"' + QByteArray(bound + 1, 'x') + '"';
    Cuts cuts;
    EXPECT_EQ(decode(withMember("\"note\" : " + longText), &cuts), minimalFile());
    EXPECT_EQ(cuts, Cuts());
    EXPECT_THROW(decode(withMember(longText + " : 1")), DecodingError);
    File token = minimalFile();
    // Base64 writes four characters for every three bytes, so a token of as many bytes as the
    // bound is written about a third longer than the bound. Unlike a title it is refused and not
    // cut, since a shortened token would be a different one.
    token.projects[0].tickets[0].fileLinks[0].bookmark = QByteArray(bound, 'x');
    EXPECT_THROW(decode(encode(token)), DecodingError);
}

// The parser gathers a whole text or number before handing it over: the part
// of a text past what the records keep is never handed to it, and so is
// checked as the parser would have; a number or white space longer than a
// text at the bound is written is refused.
TEST(BackupFormat, TheEndOfALongTextIsCheckedUnreadAndNoOtherRunIsLong)
{
    const qsizetype bound = Text::maxReadLength;
    const QByteArray whole = encode(minimalFile());
    // Places the bytes between the quotation marks as they are, with no escaping. Broken escapes
    // and invalid UTF-8 therefore reach the decoder, which records passed through encode could not
    // bring about.
    const auto withTitle = [&](const QByteArray& text) {
        QByteArray bytes = whole;
        bytes.replace("\"title\" : \"T\"", "\"title\" : \"" + text + "\"");
        return bytes;
    };
    // Ten units past the bound, so whatever is added after it lies wholly in the part that is
    // checked but not kept.
    const QByteArray longRun = QByteArray(bound + 10, 'x');
    struct Case {
        const char* what;
        QByteArray tail; // after a run past the bound
        bool valid;
    };
    const Case cases[] = {
        {"escapes", "\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00", true},
        {"UTF-8 of every length", "\xc3\xa9\xe2\x9c\x93\xf0\x9f\x98\x80", true},
        {"an unknown escape", "\\x", false},
        {"a short escape", "\\u12", false},
        {"a lone first half of a pair", "\\ud83dx", false},
        {"a lone second half of a pair", "\\ude00", false},
        {"a control character", "\x01", false},
        {"a stray continuation byte", "\x80", false},
        {"an overlong sequence", "\xc0\xaf", false},
        {"a sequence cut short", "\xe2\x9c", false},
        {"an encoded surrogate", "\xed\xa0\x80", false},
    };
    // All cases share one path: a valid tail must give the title cut to the bound and a single
    // counted text, and an invalid tail must throw. Either outcome in the wrong case fails with
    // the case's name.
    for (const Case& c : cases) {
        Cuts cuts;
        try {
            const File read = decode(withTitle(longRun + c.tail), &cuts);
            EXPECT_TRUE(c.valid) << c.what << ": decoded";
            EXPECT_EQ(read.projects[0].tickets[0].title, QString(bound, u'x')) << c.what;
            EXPECT_EQ(cuts.texts, 1) << c.what;
        } catch (const DecodingError& error) {
            EXPECT_FALSE(c.valid) << c.what << ": " << error.what();
        }
    }
    // A text cut off by the end of the file is no document.
    EXPECT_THROW(decode(whole.left(whole.indexOf("\"title\"")) + "\"title\" : \"" + longRun), DecodingError);

    const auto withUnknown = [&](const QByteArray& value) {
        QByteArray bytes = whole;
        bytes.insert(whole.indexOf("\"format\""), "\"unknown\" : " + value + ",");
        return bytes;
    };
    // Forty digits are far too many for 64 bits, yet under an unknown name the number is only
    // passed over, and it is well within the allowed length.
    EXPECT_NO_THROW(decode(withUnknown(QByteArray(40, '7'))));
    EXPECT_THROW(decode(withUnknown(QByteArray(6 * bound + 1, '7'))), DecodingError);
    EXPECT_THROW(decode(withUnknown(QByteArray(6 * bound + 1, ' ') + '7')), DecodingError);
}

TEST(BackupFormat, ATicketsListsKeepTheirFirstItemsAndCountTheRest)
{
    // Each list goes past its limit by a different amount, 2, 3 and 4, so a count credited to the
    // wrong list would show.
    File file = minimalFile();
    TicketRecord& ticket = file.projects[0].tickets[0];
    for (qsizetype i = 0; i < TicketBounds::maxTags + 2; ++i)
        ticket.tags.append(QString::number(i));
    for (qsizetype i = 0; i < TicketBounds::maxChecklistItems + 3; ++i)
        ticket.checklist.append({QString::number(i), i % 2 == 0, i});
    ticket.fileLinks.clear();
    for (qsizetype i = 0; i < TicketBounds::maxFileLinks + 4; ++i)
        ticket.fileLinks.append({QString::number(i), "/f", QByteArray("t"), Instant(double(i))});
    // Items left out are not counted again for their texts.
    ticket.checklist.last().title = QString(Text::maxReadLength + 1, u'x');

    Cuts cuts;
    const File read = decode(encode(file), &cuts);
    EXPECT_EQ(cuts, (Cuts{.tags = 2, .checklistItems = 3, .fileLinks = 4}));
    // Built from the untouched file by shortening the three lists from the end. The records that
    // remain must be the first ones, in their original order.
    File expected = file;
    TicketRecord& kept = expected.projects[0].tickets[0];
    kept.tags = kept.tags.first(TicketBounds::maxTags);
    kept.checklist = kept.checklist.first(TicketBounds::maxChecklistItems);
    kept.fileLinks = kept.fileLinks.first(TicketBounds::maxFileLinks);
    EXPECT_EQ(read, expected);

    // What a list does not keep is still checked: a malformed item is no backup.
    const QByteArray bytes = encode(file);
    // The first text gives the flag a number. The second takes the flag away and puts a position
    // holding a text in its place.
    for (const char* tail : {"\"isDone\" : 1,", "\"position\" : \"0\","}) {
        QByteArray broken = bytes;
        // The last flag in the document belongs to the last checklist item, which lies past the
        // limit. The replaced stretch runs from its name up to and including the next comma.
        const qsizetype last = broken.lastIndexOf("\"isDone\" : ");
        broken.replace(last, broken.indexOf(',', last) + 1 - last, tail);
        EXPECT_THROW(decode(broken), DecodingError) << tail;
    }
    QByteArray brokenTag = bytes;
    // The tags run from 0 to two past the limit, so with a limit of 1000 the last one is 1001.
    // Tags are written after the checklist and the file links, so the last match is the tag even
    // where another list holds the same text. Six bytes, four digits and two quotation marks,
    // become a bare number.
    brokenTag.replace(brokenTag.lastIndexOf("\"1001\""), 6, "1001");
    EXPECT_THROW(decode(brokenTag), DecodingError);
}

// ---- What a read may cost

// Back up asks what a restore of its records will cost; the decoder charges
// exactly that, to the byte, whatever the records hold: texts past the bound
// and cut at a character's boundary, texts beyond Latin, lists past a
// ticket's bounds, whose items left out cost nothing.
TEST(BackupFormat, TheDecoderChargesWhatRestoreCostCounts)
{
    File file = fullFile();
    TicketRecord& ticket = file.projects[0].tickets[0];
    for (qsizetype i = 0; i < TicketBounds::maxTags; ++i) // past the ticket's two
        ticket.tags.append(i % 2 ? QStringLiteral("tag %1").arg(i) : QStringLiteral("étiquette ✓ %1").arg(i));
    // The full file already has two items, so these bring the list to three past the limit, just
    // as the loop above leaves two tags over. The counts expected below are those 2 and 3.
    for (qsizetype i = 0; i < TicketBounds::maxChecklistItems + 1; ++i)
        ticket.checklist.append({QStringLiteral("item %1").arg(i), false, i});
    // This item is past the limit, so its overlong title is neither charged nor counted. The only
    // text in the expected count is the ticket's title.
    ticket.checklist.last().title = QString(Text::maxReadLength + 5, u'x');
    // One unit is left before the bound and the emoji needs two, so the cut falls before it and
    // the kept title is one unit short of the bound. The charge has to follow the kept length and
    // not the bound.
    ticket.title = QString(Text::maxReadLength - 1, u'a') + QStringLiteral("\U0001F600 and on");
    ticket.details = QStringLiteral("Zürich – 東京 – \U0001F680").repeated(1'000);
    // Exactly at the bound, so it is not cut. Each unit is written as six bytes, so a charge taken
    // from the length in the file would differ widely from one taken from the text held.
    file.projects[0].tickets[1].comments.append({QString(Text::maxReadLength, u'\u0001'), Instant(5)});

    const QByteArray bytes = encode(file);
    const qint64 cost = restoreCost(file);
    Cuts cuts;
    // Reading with exactly the computed cost must succeed, and with one byte less, as tried below,
    // it must fail. Together the two prove that both sides arrive at the same sum; a change to
    // what one of them counts has to be made in the other as well.
    EXPECT_EQ(decodeWithin(bytes, cost, &cuts).projects[0].tickets[0].tags.size(), TicketBounds::maxTags);
    EXPECT_EQ(cuts, (Cuts{.texts = 1, .tags = 2, .checklistItems = 3}));
    try {
        decodeWithin(bytes, cost - 1);
        ADD_FAILURE() << "read past its budget";
    } catch (const BackupError& error) {
        EXPECT_EQ(error, BackupError::tooManyRecords());
    }
}

// What a kept record's texts hold counts, not only the records: eight titles
// at the text bound hold 16 MB.
TEST(BackupFormat, AKeptRecordsTextsCountAgainstTheBudget)
{
    File file = minimalFile();
    // Each title fills the bound with a letter of its own, at two bytes a unit. The ticket of the
    // minimal file stays in front, which makes nine in the end.
    for (int n = 0; n < 8; ++n) {
        TicketRecord ticket = file.projects[0].tickets[0];
        ticket.id = QUuid::createUuid();
        ticket.number = n + 2;
        ticket.title = QString(Text::maxReadLength, QChar(u'a' + n));
        file.projects[0].tickets.append(ticket);
    }
    const QByteArray bytes = encode(file);
    // The two budgets lie on either side of the roughly 16 MB of titles: 12 MiB is too little, and
    // 20 MiB also leaves room for the records themselves.
    EXPECT_THROW(decodeWithin(bytes, 12 * ReadBudget::mebibyte), BackupError);
    EXPECT_EQ(decodeWithin(bytes, 20 * ReadBudget::mebibyte).projects[0].tickets.size(), 9);
}

// A file of tiny records costs more to restore than its size: it is refused
// with a sentence of its own before its records pass their budget.
TEST(BackupFormat, AFileOfTinyRecordsBeyondItsBudgetIsRefused)
{
    // Writes the JSON by hand and without white space, which makes the file as small as it can be
    // for its number of records. The pretty layout of encode would enlarge the file and, with it,
    // a budget reckoned from its size.
    const auto ticketsOf = [](int tickets, qsizetype tags) {
        QByteArray list = "\"a\"";
        // Repeating the quoted letter three times gives "a""a""a". Replacing each doubled
        // quotation mark with a comma between two marks then gives "a","a","a".
        list = list.repeated(tags);
        list.replace("\"\"", "\",\"");
        QByteArray records;
        for (int n = 1; n <= tickets; ++n) {
            // The ticket's number, padded with zeros to twelve digits, ends the identifier, so
            // every ticket has its own: number 7 ends in 000000000007.
            records += (n > 1 ? "," : "") + QByteArray(R"({"id":"00000000-0000-4000-8000-)")
                       + QByteArray::number(n).rightJustified(12, '0') + R"(","number":)" + QByteArray::number(n)
                       + R"(,"title":"","details":"","priority":1,"position":0,"createdAt":0,"tags":[)" + list
                       + R"(],"blocked":false,"events":[],"comments":[],"checklist":[],"fileLinks":[]})";
        }
        return R"({"format":"vendrimo-backup","version":4,"createdAt":0,"people":[],"projects":[{"id":")"
               "00000000-0000-4000-8000-000000000000"
               R"(","name":"P","key":"P","createdAt":0,"nextTicketNumber":1,"fillerCounts":[],"fillerTierRaw":"",)"
               R"("clientName":"","clientCompany":"","clientEmail":"","internalName":"","internalEmail":"",)"
               R"("columns":[],"epics":[],"forecasts":[],"tickets":[)"
               + records + "]}]}";
    };
    // A thousand tickets of a thousand one-letter tags: 4.2 MB that cost
    // about 70 MB as texts and list entries, past three times the file and
    // 48 MiB.
    const QByteArray tiny = ticketsOf(1000, TicketBounds::maxTags);
    // With the file at about 4.2 MB this comes to 12.6 MB plus 50.3 MB, some 63 MB, which is less
    // than the 70 MB or so the records cost. 400 tickets cost about 28 MB and fit.
    const qint64 budget = 3 * tiny.size() + 48 * ReadBudget::mebibyte;
    try {
        decodeWithin(tiny, budget);
        ADD_FAILURE() << "read past its budget";
    } catch (const BackupError& error) {
        EXPECT_EQ(error, BackupError::tooManyRecords());
    }
    // Half as many fit, and within the budget of any file, all of them.
    EXPECT_EQ(decodeWithin(ticketsOf(400, TicketBounds::maxTags), budget).projects[0].tickets.size(), 400);
    // The very bytes refused above are read in full here, as the budget readBackup works with is
    // large enough for their cost.
    EXPECT_EQ(readBackup(tiny).projects[0].tickets.size(), 1000);
}

TEST(BackupFormat, AMemberNamedTwiceCountsAsItsLastValue)
{
    QByteArray text = encode(minimalFile());
    // In the written order a ticket's tags come just before its title. The added text therefore
    // puts a second list of tags after the original one, and a second title after the first.
    text.replace("\"title\" : \"T\"", "\"title\" : \"first\", \"tags\" : [\"a\", \"b\"], \"title\" : \"T\"");
    text.replace("\"tags\" : [\n\n          ]", "\"tags\" : [\"c\"]");
    // A replacement that finds nothing changes nothing and reports nothing. These two checks make
    // sure that both edits took effect before the result is judged.
    ASSERT_EQ(text.count("\"tags\""), 2);
    ASSERT_TRUE(text.contains("[\"c\"]"));
    const File read = decode(text);
    EXPECT_EQ(read.projects[0].tickets[0].title, "T");
    EXPECT_EQ(read.projects[0].tickets[0].tags, QStringList({"a", "b"})); // not added to the first
}

TEST(BackupFormat, AnUnknownMemberIsPassedOverUnlessItNestsTooDeeply)
{
    const QByteArray whole = encode(minimalFile());
    const auto withUnknown = [&](int depth) {
        QByteArray bytes = whole;
        // Each repetition opens an array and an object, so a depth of 2 gives [{"a":[{"a":1}]}],
        // four levels. The tries below nest 200 levels, which are passed over, and 200,000, which
        // are refused even though the member itself is unknown.
        const QByteArray value = QByteArray("[{\"a\":").repeated(depth) + "1" + QByteArray("}]").repeated(depth);
        bytes.insert(whole.indexOf("\"format\""), "\"unknown\" : " + value + ",");
        return bytes;
    };
    EXPECT_EQ(decode(withUnknown(100)), minimalFile());
    EXPECT_THROW(decode(withUnknown(100'000)), DecodingError);
}

// The C library's number functions follow the numeric locale, and a German one expects a comma
// where JSON has a point. Writing and reading must both be independent of it.
TEST(BackupFormat, NumbersReadTheSameInALocaleWithADecimalComma)
{
    // With a null argument setlocale only reports the current name. It is copied into a string
    // because a later call may overwrite the storage it points to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale returns null and leaves the locale as it was, so nothing needs putting
    // back before the test is skipped.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale";
    File file = minimalFile();
    file.projects[0].fillerLambda = 4.25;
    file.projects[0].tickets[0].createdAt = Instant(1'790'000'000.125);
    const File read = decode(encode(file));
    // The locale belongs to the whole process, so it is restored before the comparison and before
    // other tests run.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(read, file);
}

// ---- Accepting a document

TEST(BackupFormat, AcceptsOnlyTheBackupFormatUpToTheCurrentVersion)
{
    struct Case {
        QJsonValue format;
        qint64 version;
        // Empty when the file must be accepted, otherwise the exact error, including the version
        // number it carries.
        std::optional<BackupError> refusal;
    };
    // Any version up to the current one is accepted, even zero and below. The format is judged
    // first and matched exactly, capitals and spaces included: another format with version 99 is
    // reported as no backup and not as a newer one.
    const std::vector<Case> cases = {
        {"vendrimo-backup", 4, std::nullopt},
        {"vendrimo-backup", 3, std::nullopt},
        {"vendrimo-backup", 1, std::nullopt},
        {"vendrimo-backup", 0, std::nullopt},
        {"vendrimo-backup", -1, std::nullopt},
        {"vendrimo-backup", 5, BackupError::newerVersion(5)},
        {"vendrimo-backup", 123456789, BackupError::newerVersion(123456789)},
        {"Vendrimo-backup", 4, BackupError::notABackup()},
        {"vendrimo-backup ", 4, BackupError::notABackup()},
        {"other-app", 99, BackupError::notABackup()},
        {15, 4, BackupError::notABackup()},
    };
    for (const Case& c : cases) {
        File file = minimalFile();
        file.version = c.version;
        const QByteArray bytes = withEdit(file, {"format"}, c.format);
        // Going through a QVariant also turns the number 15 into text. QJsonValue's own toString
        // would give an empty text for a value that isn't a string.
        const std::string label = c.format.toVariant().toString().toStdString() + " v" + std::to_string(c.version);
        try {
            const File read = readBackup(bytes);
            EXPECT_FALSE(c.refusal.has_value()) << label;
            EXPECT_EQ(read.version, c.version);
        } catch (const BackupError& error) {
            // Asserted rather than expected, because the comparison below dereferences the
            // optional and must not be reached when it is empty.
            ASSERT_TRUE(c.refusal.has_value()) << label << ": " << error.what();
            EXPECT_EQ(error, *c.refusal) << label;
        }
    }
}

// Lists of people and projects have to be there but may be empty. The links are left out
// altogether and read as absent, not as an empty list.
TEST(BackupFormat, AnEmptyBackupIsValid)
{
    const File file = readBackup(R"({"format":"vendrimo-backup","version":4,"createdAt":0,"people":[],"projects":[]})");
    EXPECT_TRUE(file.people.isEmpty());
    EXPECT_TRUE(file.projects.isEmpty());
    EXPECT_FALSE(file.links.has_value());
}

// ---- Report and errors

TEST(BackupFormat, ErrorSentencesAndEquality)
{
    // The number goes into the sentence as plain digits, with no separator even at 12345.
    EXPECT_EQ(BackupError::newerVersion(5).sentence(),
              "This backup was made by a newer version of Vendrimo (format 5). Update the app to restore it.");
    EXPECT_EQ(BackupError::newerVersion(12345).sentence(),
              "This backup was made by a newer version of Vendrimo (format 12345). Update the app to restore it.");
    EXPECT_EQ(BackupError::notABackup().sentence(), "This file is not a Vendrimo backup.");
    EXPECT_STREQ(BackupError::notABackup().what(), "This file is not a Vendrimo backup.");

    // Errors are equal only if their kind is the same and so is the version they carry, which is
    // what lets the tests above compare a caught error with an expected one.
    EXPECT_EQ(BackupError::newerVersion(5), BackupError::newerVersion(5));
    EXPECT_NE(BackupError::newerVersion(5), BackupError::newerVersion(6));
    EXPECT_NE(BackupError::newerVersion(5), BackupError::notABackup());
    EXPECT_EQ(BackupError::notABackup(), BackupError::notABackup());
    EXPECT_EQ(BackupError::tooManyRecords().sentence(),
              "This backup holds too many small records to restore from a file of its size. Nothing was added.");
    EXPECT_NE(BackupError::tooManyRecords(), BackupError::notABackup());
}

// The same two warnings in another order make a different report, and so does one differing count
// with equal warnings.
TEST(BackupFormat, ReportsCompareAllCountsAndWarningsInOrder)
{
    EXPECT_EQ(Report(), Report());
    Report a;
    a.warnings = {"one", "two"};
    Report b;
    b.warnings = {"two", "one"};
    EXPECT_NE(a, b);
    Report c = a;
    c.epicDependencies = 1;
    EXPECT_NE(a, c);
}
