/*
 * Feeds short CSV texts, and a few files from the test data, through the parser and the import,
 * then compares the report, the stored tickets and their column events with exact expected values.
 * A fixture gives each test a new store holding one project without columns, so a test adds
 * columns before an import that is to succeed. Its helpers pass one fixed instant as the current
 * time and hand tickets back in number order, which is the order of the rows. Tests that ask
 * whether the context has changes save their setup first. The failed save needs a store on disk
 * that can be locked, so that test opens its own.
 */
#include "Formats/TicketImport.h"

#include "Board/BoardError.h"
#include "Board/BoardService.h"
#include "Formats/ISODateTime.h"
#include "Formats/TicketCSV.h"
#include "Formats/TicketXLSX.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <limits>
#include <tuple>

#include "ImportTestSupport.h"
#include "StoreTestSupport.h"

namespace {

// Passed to the import as its clock, so dates filled in for rows without any can be compared
// exactly. Dates in the cases are chosen around it: a start on 2026-07-01 lies after it, one on
// 2026-05-02 before it.
const Instant now = utc("2026-06-01T12:00:00Z");

// One column event as "instant: from → to", for readable comparisons.
using Event = std::tuple<QString, QString, QString>;

// Turns a ticket's events into plain values, in the order of sortedEvents, so that a whole history
// is compared in one expectation. An event without a from column gives an empty string there. The
// columns are compared by name, which lets histories from two projects be equal.
std::vector<Event> eventsOf(const Ticket& ticket)
{
    std::vector<Event> events;
    for (const TicketEvent* event : ticket.sortedEvents())
        events.emplace_back(ISODateTime::format(event->at()), event->fromColumnName().value_or(QString()),
                            event->toColumnName());
    return events;
}

// The test framework builds a new object of this class for each test, so tickets, people and
// ticket numbers from one test do not reach another.
class TicketImport : public ::testing::Test {
protected:
    // The order of these three members matters: they are initialised as declared, the context is a
    // reference obtained from the container, and the project is inserted through that context.
    // Moving the container down would use it before it exists.
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    Project* project = newProject("Shop");

    // Each project made here has the same creation date, 2026-01-01, which the tests of project
    // history compare against. The context takes ownership of the object, and the pointer returned
    // is for use while the context lives.
    Project* newProject(const QString& name)
    {
        Project* p = context.insert(std::make_unique<Project>(name, "SHOP", utc("2026-01-01")));
        return p;
    }

    // A null project means the fixture's own. The position is given explicitly rather than
    // counted, so that tests can insert columns out of order and show that the position decides,
    // not the order of insertion.
    BoardColumn* column(const QString& name, qint64 position, ColumnType type, Project* in = nullptr)
    {
        BoardColumn* c = context.insert(std::make_unique<BoardColumn>(name, position, type, std::nullopt));
        c->setProject(in ? in : project);
        return c;
    }

    // To Do (Backlog), Doing (In Progress), Done (Done).
    void standardBoard()
    {
        // To Do has the lowest position, so it is the first of the sorted columns as well as the
        // only Backlog column, and rows without a column name land in it.
        column("To Do", 0, ColumnType::backlog);
        column("Doing", 1, ColumnType::inProgress);
        column("Done", 2, ColumnType::done);
    }

    // Parses and imports in one step, so the report holds the issues of both the reader and the
    // import. A null target means the fixture's project.
    ImportReport import(const QString& text, bool extendHistory = false, Project* into = nullptr)
    {
        return importTickets(context, TicketCSV::parse(text), into ? *into : *project, now, extendHistory);
    }

    // Sorts a copy, since the order of the project's own list is not relied on. Numbers rise with
    // the rows, so index i is the i-th imported row in a fresh project, and back() is the ticket
    // of the latest import.
    std::vector<Ticket*> ticketsByNumber(const Project* of = nullptr) const
    {
        std::vector<Ticket*> tickets = (of ? of : project)->tickets().toVector();
        std::stable_sort(tickets.begin(), tickets.end(), [](auto* a, auto* b) { return a->number() < b->number(); });
        return tickets;
    }

    // Uses EXPECT rather than ASSERT because the fatal form returns without a value and cannot
    // stand in a function that returns one. With several tickets it records the failure and still
    // returns the one with the lowest number.
    Ticket* only()
    {
        const auto tickets = ticketsByNumber();
        EXPECT_EQ(tickets.size(), 1u);
        return tickets.empty() ? nullptr : tickets.front();
    }
};

} // namespace

// ---- Whole imports

TEST_F(TicketImport, AProjectWithoutColumnsIsRefusedBeforeAnythingChanges)
{
    // Caught by hand rather than with EXPECT_THROW, because the error's value is compared and not
    // just its type. The failure after the call covers the case where nothing is thrown.
    try {
        import(QStringLiteral("title\n"));
        ADD_FAILURE() << "imported into a project without columns";
    } catch (const BoardError& error) {
        EXPECT_EQ(error, BoardError::noColumns());
    }
    EXPECT_EQ(context.count<Ticket>(), 0);

    // The columns are saved here so that the check for changes at the end speaks of the import
    // alone.
    standardBoard();
    context.save();
    // A header without records is a valid import of nothing. Row numbers count the header as row
    // 1, so the warning about its unknown column is on row 1 and the first record of a file is row
    // 2.
    const ImportReport report = import(QStringLiteral("title,Estimate\n"));
    EXPECT_EQ(report,
              (ImportReport{
                  0, 0, 0, {warningOn(1, "Column \"Estimate\" is not recognised and was ignored.")}, std::nullopt}));
    EXPECT_EQ(report.errorCount(), 0);
    EXPECT_EQ(report.warningCount(), 1);
    EXPECT_FALSE(context.hasChanges());
}

TEST_F(TicketImport, ColumnsAreFoundByNameInAnyCase)
{
    column("To Do", 0, ColumnType::backlog);
    // Positions differ from the order of insertion: Review at 1 is inserted after Done at 3. Of
    // the two names equal but for case, the one with the lower position must be found.
    BoardColumn* done = column("Done", 3, ColumnType::done);
    BoardColumn* review = column("Review", 1, ColumnType::inProgress);
    column("REVIEW", 2, ColumnType::inProgress); // same name ignoring case, further right
    const ImportReport report = import(QStringLiteral("title,column,completed_at\n"
                                                      "a,done,2026-02-01\n"
                                                      "b,DONE,2026-02-01\n"
                                                      "c,review,\n"
                                                      "d,Dóne,\n"
                                                      "e,Do ne,\n"
                                                      "f,,\n"));
    EXPECT_EQ(report.imported, 4);
    // Case is ignored, but accents and inner spaces are not: "Dóne" and "Do ne" do not match Done.
    // They are the fourth and fifth records, hence rows 5 and 6.
    EXPECT_EQ(report.issues, (QList<ImportIssue>{errorOn(5, "Unknown column \"Dóne\". Row skipped."),
                                                 errorOn(6, "Unknown column \"Do ne\". Row skipped.")}));
    const auto tickets = ticketsByNumber();
    ASSERT_EQ(tickets.size(), 4u);
    EXPECT_EQ(tickets[0]->column(), done);
    EXPECT_EQ(tickets[1]->column(), done);
    EXPECT_EQ(tickets[2]->column(), review);
    // The last row leaves its column empty, which is no unknown name: it goes to the default
    // column without an issue. That makes four imported rows out of six.
    EXPECT_EQ(tickets[3]->column()->name(), "To Do");
}

TEST_F(TicketImport, WithoutAColumnNameTheFirstBacklogOrElseTheFirstColumn)
{
    // Inserted before Inbox but positioned after it, so taking the first Backlog column by
    // insertion would put the ticket in Later.
    column("Later", 2, ColumnType::backlog);
    BoardColumn* inbox = column("Inbox", 1, ColumnType::backlog);
    column("Done", 3, ColumnType::done);
    import(QStringLiteral("title\nx\n"));
    EXPECT_EQ(only()->column(), inbox);

    Project* other = newProject("No backlog");
    // With no Backlog column the lowest position wins, whatever its value: here 5, since this
    // board has no column at 0.
    BoardColumn* doing = column("Doing", 5, ColumnType::inProgress, other);
    column("Done", 6, ColumnType::done, other);
    import(QStringLiteral("title\ny\n"), false, other);
    ASSERT_EQ(other->tickets().size(), 1);
    EXPECT_EQ(other->tickets()[0]->column(), doing);
}

TEST_F(TicketImport, EpicsAndPeopleAreCreatedOnceAndFoundAfterwards)
{
    standardBoard();
    // One epic and one person exist before the import, so the rows mix names to be found with
    // names to be created. Saving them first makes them part of the store the import looks names
    // up in.
    Epic* checkout = context.insert(std::make_unique<Epic>("Checkout", std::nullopt, std::nullopt));
    checkout->setProject(project);
    // People belong to no project: one met on another project's tickets is found.
    Person* ann = context.insert(std::make_unique<Person>("Ann", std::nullopt));
    Project* elsewhere = newProject("Elsewhere");
    Ticket* theirs = context.insert(std::make_unique<Ticket>(1, "t", "", TicketPriority::low, 0, now));
    theirs->setProject(elsewhere);
    theirs->setAssignee(ann);
    context.save();

    const ImportReport report = import(QStringLiteral("title,epic,assignee\n"
                                                      "1,Search,ANN\n"
                                                      "2,search,bo\n"
                                                      "3,CHECKOUT,Bo\n"
                                                      "4,,\n"));
    // "Search" and "search" make one new epic, and "CHECKOUT" finds the existing one. Likewise
    // "bo" and "Bo" make one new person, and "ANN" finds Ann. A name created by one row must
    // therefore be visible to the rows after it.
    EXPECT_EQ(report.createdEpics, 1);
    EXPECT_EQ(report.createdPeople, 1);
    const auto tickets = ticketsByNumber();
    ASSERT_EQ(tickets.size(), 4u);
    EXPECT_EQ(tickets[0]->epic()->name(), "Search");
    EXPECT_EQ(tickets[1]->epic(), tickets[0]->epic());
    EXPECT_EQ(tickets[2]->epic(), checkout);
    EXPECT_EQ(tickets[3]->epic(), nullptr);
    EXPECT_EQ(tickets[0]->assignee(), ann);
    // The spelling of the row that creates a person is the one kept, so the later "Bo" does not
    // change it.
    EXPECT_EQ(tickets[1]->assignee()->name(), "bo");
    EXPECT_EQ(tickets[2]->assignee(), tickets[1]->assignee());
    EXPECT_EQ(tickets[3]->assignee(), nullptr);
    EXPECT_EQ(project->epics().size(), 2);
    EXPECT_EQ(context.count<Person>(), 2);
    EXPECT_FALSE(tickets[1]->epic()->colorHex().has_value());
    EXPECT_FALSE(tickets[1]->assignee()->colorHex().has_value());
}

TEST_F(TicketImport, NamesWrittenWithACombiningAccentFindTheComposedOnes)
{
    // The file spells "Zoë" and "Café" as e + combining diaeresis/acute, the store
    // holds them composed: the import must not create a second person, whose name
    // the board would then refuse as taken.
    standardBoard();
    Epic* cafe = context.insert(std::make_unique<Epic>(QString::fromUtf8("Caf\u00e9"), std::nullopt, std::nullopt));
    cafe->setProject(project);
    Person* zoe = context.insert(std::make_unique<Person>(QString::fromUtf8("Zo\u00eb"), std::nullopt));
    context.save();

    // Both differences have to be bridged at once: E followed by U+0301 must compose to É and then
    // equal é ignoring case. Folding case without composing would still leave two code points
    // against one.
    const ImportReport report = import(QString::fromUtf8("title,epic,assignee\n"
                                                         "1,CAFE\u0301,zoe\u0308\n"));
    EXPECT_EQ(report.createdEpics, 0);
    EXPECT_EQ(report.createdPeople, 0);
    const auto tickets = ticketsByNumber();
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_EQ(tickets[0]->epic(), cafe);
    EXPECT_EQ(tickets[0]->assignee(), zoe);
}

TEST_F(TicketImport, NumbersAndPositions)
{
    standardBoard();
    BoardColumn* todo = project->sortedColumns()[0];
    // The counter is set well above the numbers 1 to 3 of the old tickets, so the new numbers show
    // that it is the counter that is followed and not the largest number in use.
    project->setNextTicketNumber(41);
    for (int i = 0; i < 3; ++i) {
        Ticket* t = context.insert(std::make_unique<Ticket>(i + 1, "old", "", TicketPriority::low, i, now));
        t->setProject(project);
        t->setColumn(todo);
        if (i == 1)
            t->setArchivedAt(now);
    }
    context.save();

    const ImportReport report = import(QStringLiteral("title,column,archived_at,completed_at\n"
                                                      "a,To Do,,\n"
                                                      "b,Doing,,\n"
                                                      ",To Do,,\n"    // skipped by the reader
                                                      "c,Nowhere,,\n" // skipped by the import
                                                      "d,To Do,2026-03-01,\n"
                                                      "e,To Do,,\n"
                                                      "f,Done,,2026-01-01\n"
                                                      "g,To Do,,\n"));
    // Eight records less the two skipped leave six, and 41 + 6 = 47. A skipped row uses up no
    // number, so the numbers of the imported tickets have no gaps.
    EXPECT_EQ(report.imported, 6);
    EXPECT_EQ(project->nextTicketNumber(), 47);
    std::vector<std::tuple<qint64, QString, qint64>> placed;
    for (const Ticket* t : ticketsByNumber())
        if (t->title() != "old")
            placed.emplace_back(t->number(), t->title(), t->position());
    // Two active tickets were in To Do, none in Doing or Done; the archived
    // row takes position 0 and moves nobody.
    EXPECT_EQ(placed, (std::vector<std::tuple<qint64, QString, qint64>>{
                          {41, "a", 2}, {42, "b", 0}, {43, "d", 0}, {44, "e", 3}, {45, "f", 0}, {46, "g", 4}}));
}

// The rows to import must leave the project a next number: past it the
// import is refused before anything changes, and a skipped row needs none.
TEST_F(TicketImport, RowsNumberUpToTheLargestNumberAndNoFurther)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    standardBoard();
    // Leaves room for exactly two tickets: they take largest - 2 and largest - 1, and the counter
    // then stands at largest. A third would need a next number past the range of qint64.
    project->setNextTicketNumber(largest - 2);
    context.save();
    const QString threeRows = QStringLiteral("title,column\na,To Do\nb,Nowhere\nc,Doing\nd,Done\n");

    // Four records, of which three can be imported, so the refusal must come from counting the
    // rows that pass the checks. The expectations after it show that no ticket was made for the
    // first two and that the counter stayed.
    expectRefusal(context, BoardError::noTicketNumberLeft(), [&] { import(threeRows); });
    EXPECT_EQ(context.count<Ticket>(), 0);
    EXPECT_EQ(project->nextTicketNumber(), largest - 2);

    const ImportReport report = import(QStringLiteral("title,column\na,To Do\nb,Nowhere\nc,Doing\n"));
    EXPECT_EQ(report.imported, 2);
    std::vector<std::pair<qint64, QString>> numbered;
    for (const Ticket* t : ticketsByNumber())
        numbered.emplace_back(t->number(), t->title());
    EXPECT_EQ(numbered, (std::vector<std::pair<qint64, QString>>{{largest - 2, "a"}, {largest - 1, "c"}}));
    EXPECT_EQ(project->nextTicketNumber(), largest);

    // The counter now stands at the largest number. A file with no row to import still goes
    // through, because it needs no number, while a single good row is refused.
    EXPECT_EQ(import(QStringLiteral("title,column\nb,Nowhere\n")).imported, 0);
    expectRefusal(context, BoardError::noTicketNumberLeft(), [&] { import(QStringLiteral("title\ne\n")); });
    EXPECT_EQ(context.count<Ticket>(), 2);
}

// A next number below 1, as a store edited by hand may hold, gives no row a
// number below 1.
TEST_F(TicketImport, ANextNumberBelowOneNumbersRowsFromOne)
{
    standardBoard();
    project->setNextTicketNumber(-3);
    context.save();
    EXPECT_EQ(import(QStringLiteral("title\na\nb\n")).imported, 2);
    std::vector<qint64> numbers;
    for (const Ticket* t : ticketsByNumber())
        numbers.push_back(t->number());
    EXPECT_EQ(numbers, (std::vector<qint64>{1, 2}));
    // The counter goes on from the numbers given out, 1 and 2, and not from its old value: -3 + 2
    // would leave it at -1, still below one.
    EXPECT_EQ(project->nextTicketNumber(), 3);
}

TEST_F(TicketImport, EveryFieldOfTheRowReachesTheTicket)
{
    // The quoted description holds a line break, so these are two records on three lines of text
    // after the header. The second leaves its optional fields empty to show the defaults.
    standardBoard();
    import(QStringLiteral("title,description,column,priority,tags,due_date,blocked,created_at\n"
                          "Fix it,\"Two\nlines\",Doing,urgent,a|b,2026-09-01T10:00:00+02:00,yes,2026-02-01\n"
                          "Plain,,,,,,,2026-02-01\n"));
    const auto tickets = ticketsByNumber();
    ASSERT_EQ(tickets.size(), 2u);
    const Ticket* t = tickets[0];
    EXPECT_EQ(t->number(), 1);
    EXPECT_EQ(t->title(), "Fix it");
    EXPECT_EQ(t->details(), "Two\nlines");
    EXPECT_EQ(t->priority(), TicketPriority::urgent);
    EXPECT_EQ(t->tags(), (QStringList{"a", "b"}));
    // The offset is applied: 10:00 at +02:00 is 08:00 in UTC.
    EXPECT_EQ(t->dueDate(), utc("2026-09-01T08:00:00Z"));
    EXPECT_TRUE(t->blocked());
    EXPECT_FALSE(t->thisWeek());
    EXPECT_EQ(t->project(), project);
    EXPECT_EQ(tickets[1]->priority(), TicketPriority::medium);
    EXPECT_FALSE(tickets[1]->blocked());
}

TEST_F(TicketImport, ProjectHistoryMovesBackOnlyWhenAskedAndEarlier)
{
    standardBoard();
    // The earliest date is in the middle row, so taking the first or the last row's date would
    // give a different answer from taking the minimum.
    const QString early = QStringLiteral("title,created_at\na,2025-11-01\nb,2025-10-01T08:00:00Z\nc,2026-03-01\n");

    EXPECT_EQ(import(early, false).projectHistoryExtendedTo, std::nullopt);
    EXPECT_EQ(project->createdAt(), utc("2026-01-01"));

    // Asked to extend, but 2026-02-01 is later than the project's creation on 2026-01-01, so there
    // is nothing to move back.
    EXPECT_EQ(import(QStringLiteral("title,created_at\nlate,2026-02-01\n"), true).projectHistoryExtendedTo,
              std::nullopt);
    // The row has no title and is skipped, so its date, though much earlier, must not move the
    // project's history.
    EXPECT_EQ(import(QStringLiteral("title,created_at\n,2020-01-01\n"), true).projectHistoryExtendedTo, std::nullopt);
    EXPECT_EQ(project->createdAt(), utc("2026-01-01"));

    const ImportReport report = import(early, true);
    EXPECT_EQ(report.projectHistoryExtendedTo, utc("2025-10-01T08:00:00Z"));
    EXPECT_EQ(project->createdAt(), utc("2025-10-01T08:00:00Z"));
    EXPECT_FALSE(context.hasChanges());
}

// Five errors come from four records, since the last has two unreadable dates. The issues are the
// reader's on rows 2, 5 and 5, followed by the import's on rows 3 and 4, so they are not sorted by
// row.
TEST_F(TicketImport, AFileOfBadRowsStillSavesAndCountsEveryError)
{
    standardBoard();
    const ImportReport report = import(QStringLiteral("title,column,started_at,completed_at\n"
                                                      ",,,\n"                          // reader: no title
                                                      "x,Nowhere,,\n"                  // import: column
                                                      "y,Done,2026-01-05,2026-01-03\n" // import: dates
                                                      "z,,not a date,also not\n"));    // reader: two dates
    EXPECT_EQ(report.imported, 0);
    EXPECT_EQ(report.errorCount(), 5);
    EXPECT_EQ(report.issues.front(), errorOn(2, "The title is empty. Row skipped."));
    EXPECT_EQ(report.issues.at(1).rowNumber, 5); // the reader's issues come first
    // Counts cannot be negative, so a sum of zero means that each of them is zero.
    EXPECT_EQ(context.count<Ticket>() + context.count<Epic>() + context.count<TicketEvent>(), 0);
    EXPECT_FALSE(context.hasChanges());
}

// ---- Dates and history

TEST_F(TicketImport, HistoryOfEachColumnType)
{
    // The cases are imported one after another into the same project, so tickets pile up and each
    // case looks at the one with the highest number.
    standardBoard();
    struct Case {
        const char* row; // column,created_at,started_at,completed_at
        std::vector<Event> events;
        const char* startedAt; // empty for none
        const char* completedAt;
    };
    // A history opens in the Backlog column at the creation and then gains an arrival for the
    // start and for the finish. When the start or finish equals the creation, the ticket opens
    // directly in that later column with a single event. A Done row without a start is dated as
    // started at its finish: finish 2026-02-05 gives both dates.
    const Case cases[] = {
        {"To Do,2026-02-01,,", {{"2026-02-01T00:00:00Z", "To Do", "To Do"}}, "", ""},
        {"Doing,2026-02-01,2026-02-03,",
         {{"2026-02-01T00:00:00Z", "To Do", "To Do"}, {"2026-02-03T00:00:00Z", "To Do", "Doing"}},
         "2026-02-03",
         ""},
        {"Doing,2026-02-01,2026-02-01,", {{"2026-02-01T00:00:00Z", "Doing", "Doing"}}, "2026-02-01", ""},
        {"Done,2026-02-01,2026-02-03,2026-02-05",
         {{"2026-02-01T00:00:00Z", "To Do", "To Do"},
          {"2026-02-03T00:00:00Z", "To Do", "Doing"},
          {"2026-02-05T00:00:00Z", "Doing", "Done"}},
         "2026-02-03",
         "2026-02-05"},
        {"Done,2026-02-01,,2026-02-05",
         {{"2026-02-01T00:00:00Z", "To Do", "To Do"}, {"2026-02-05T00:00:00Z", "To Do", "Done"}},
         "2026-02-05",
         "2026-02-05"},
        {"Done,2026-02-01,,2026-02-01", {{"2026-02-01T00:00:00Z", "Done", "Done"}}, "2026-02-01", "2026-02-01"},
        // A start equal to the finish gives no In Progress arrival; the flow
        // rules still date the start.
        {"Done,2026-02-01,2026-02-05,2026-02-05",
         {{"2026-02-01T00:00:00Z", "To Do", "To Do"}, {"2026-02-05T00:00:00Z", "To Do", "Done"}},
         "2026-02-05",
         "2026-02-05"},
    };
    for (const Case& c : cases) {
        const ImportReport report =
            import(QStringLiteral("column,created_at,started_at,completed_at,title\n%1,t\n").arg(c.row));
        ASSERT_EQ(report.imported, 1) << c.row;
        EXPECT_TRUE(report.issues.isEmpty()) << c.row;
        const Ticket* t = ticketsByNumber().back();
        EXPECT_EQ(eventsOf(*t), c.events) << c.row;
        EXPECT_EQ(t->createdAt(), utc("2026-02-01")) << c.row;
        // The cases are plain strings, and an empty one stands for a date that must be absent, not
        // for one that is left unchecked.
        const auto expected = [](const char* text) { return *text ? std::optional(utc(text)) : std::nullopt; };
        EXPECT_EQ(t->startedAt(), expected(c.startedAt)) << c.row;
        EXPECT_EQ(t->completedAt(), expected(c.completedAt)) << c.row;
    }
}

TEST_F(TicketImport, DatesAreReconciledWithWarnings)
{
    standardBoard();
    // Warnings are listed in the order they are expected in the report. For a case that is not
    // imported the date fields are not read, because the loop moves on once it has seen that no
    // ticket was added.
    struct Case {
        const char* row; // column,created_at,started_at,completed_at,archived_at
        QStringList warnings;
        bool imported;
        const char* createdAt;
        const char* startedAt;
        const char* completedAt;
        const char* archivedAt;
    };
    const QString backlogDates = "started_at and completed_at are ignored for a ticket in a Backlog column.";
    const QString noFinish = "No completed_at for a ticket in a Done column; created_at was used.";
    const QString finishIgnored = "completed_at is ignored for a ticket that is not in a Done column.";
    const QString movedEarlier = "created_at was later than started_at or completed_at and was moved earlier.";
    const QString archiveMoved = "archived_at was earlier than the ticket's last activity and was moved later.";
    // Dates ignored for the column still count towards a missing creation: To Do with start 05-03
    // and finish 05-02 is created on 05-02 and keeps neither. For a Done row created 02-01 and
    // started 02-03 without a finish, the finish becomes 02-01, which precedes the start, so the
    // row is skipped and reports both the warning and the error. An archive date of 02-04 against
    // a finish of 02-05 moves to 02-05.
    const Case cases[] = {
        // No dates at all: now is the creation, and in Done also the finish and the start.
        {"To Do,,,,", {}, true, "2026-06-01T12:00:00Z", "", "", ""},
        {"Done,,,,", {noFinish}, true, "2026-06-01T12:00:00Z", "2026-06-01T12:00:00Z", "2026-06-01T12:00:00Z", ""},
        // Without created_at the earliest of start, finish and now.
        {"Doing,,2026-07-01,,", {}, true, "2026-06-01T12:00:00Z", "2026-07-01", "", ""},
        {"To Do,,2026-05-03,2026-05-02,", {backlogDates}, true, "2026-05-02", "", "", ""},
        {"Doing,,,2026-05-02,", {finishIgnored}, true, "2026-05-02", "2026-05-02", "", ""},
        // The finish taken from the creation lies before the start.
        {"Done,2026-02-01,2026-02-03,,", {noFinish}, false, "", "", "", ""},
        {"Done,2026-02-01,2026-02-05,2026-02-03,", {}, false, "", "", "", ""},
        // A creation after the finish moves back to it.
        {"Done,2026-02-09,2026-02-03,2026-02-05,", {movedEarlier}, true, "2026-02-03", "2026-02-03", "2026-02-05", ""},
        {"Doing,2026-02-09,2026-02-03,,", {movedEarlier}, true, "2026-02-03", "2026-02-03", "", ""},
        // The archive instant stays in every column and never precedes the last activity.
        {"To Do,2026-02-01,,,2026-03-01", {}, true, "2026-02-01", "", "", "2026-03-01"},
        {"To Do,2026-02-01,,,2026-01-01", {archiveMoved}, true, "2026-02-01", "", "", "2026-02-01"},
        {"Done,2026-02-01,,2026-02-05,2026-02-04",
         {archiveMoved},
         true,
         "2026-02-01",
         "2026-02-05",
         "2026-02-05",
         "2026-02-05"},
    };
    for (const Case& c : cases) {
        // Counted anew for each case, because tickets of earlier cases stay in the project.
        const qsizetype before = context.count<Ticket>();
        const ImportReport report =
            import(QStringLiteral("column,created_at,started_at,completed_at,archived_at,title\n%1,t\n").arg(c.row));
        QList<ImportIssue> expectedIssues;
        for (const QString& w : c.warnings)
            expectedIssues.append(warningOn(2, w));
        // The error follows the warnings already given for the row: a row may be adjusted first
        // and still be skipped afterwards.
        if (!c.imported)
            expectedIssues.append(errorOn(2, "completed_at is earlier than started_at. Row skipped."));
        EXPECT_EQ(report.issues, expectedIssues) << c.row;
        EXPECT_EQ(report.imported, c.imported ? 1 : 0) << c.row;
        if (!c.imported) {
            EXPECT_EQ(context.count<Ticket>(), before) << c.row;
            continue;
        }
        const Ticket* t = ticketsByNumber().back();
        const auto expected = [](const char* text) { return *text ? std::optional(utc(text)) : std::nullopt; };
        EXPECT_EQ(t->createdAt(), utc(c.createdAt)) << c.row;
        EXPECT_EQ(t->startedAt(), expected(c.startedAt)) << c.row;
        EXPECT_EQ(t->completedAt(), expected(c.completedAt)) << c.row;
        EXPECT_EQ(t->archivedAt(), expected(c.archivedAt)) << c.row;
        // Whatever was adjusted, the first event must stand at the creation that was finally
        // chosen, not at the one written in the file.
        EXPECT_EQ(ISODateTime::format(t->sortedEvents().front()->at()), ISODateTime::format(t->createdAt())) << c.row;
    }
}

TEST_F(TicketImport, DoneWithoutAnInProgressColumn)
{
    column("To Do", 0, ColumnType::backlog);
    column("Done", 1, ColumnType::done);
    import(
        QStringLiteral("title,column,created_at,started_at,completed_at\nt,Done,2026-02-01,2026-02-03,2026-02-05\n"));
    const Ticket* t = only();
    EXPECT_EQ(eventsOf(*t), (std::vector<Event>{{"2026-02-01T00:00:00Z", "To Do", "To Do"},
                                                {"2026-02-05T00:00:00Z", "To Do", "Done"}}));
    // No column can receive the ticket on 2026-02-03, so no event records that start. The start
    // then follows from the events there are, and arriving in Done on 2026-02-05 sets both dates.
    EXPECT_EQ(t->startedAt(), utc("2026-02-05"));
    EXPECT_EQ(t->completedAt(), utc("2026-02-05"));
}

// Without a Backlog column the ticket's history begins with its start, so the
// file's start and finish are kept rather than replaced by the creation.
TEST_F(TicketImport, BoardsWithoutABacklogColumnKeepTheFilesDates)
{
    column("Doing", 0, ColumnType::inProgress);
    column("Done", 1, ColumnType::done);
    const ImportReport report = import(QStringLiteral("title,column,created_at,started_at,completed_at\n"
                                                      "a,Doing,2026-02-01,2026-02-03,\n"
                                                      "b,Done,2026-02-01,2026-02-03,2026-02-05\n"
                                                      "c,Done,2026-02-01,,2026-02-05\n"));
    EXPECT_TRUE(report.issues.isEmpty());
    const auto tickets = ticketsByNumber();
    ASSERT_EQ(tickets.size(), 3u);
    // The first event is at the start, 2026-02-03, while the creation keeps the file's 2026-02-01.
    // On these boards the two instants may differ, unlike on a board with a Backlog column.
    EXPECT_EQ(eventsOf(*tickets[0]), (std::vector<Event>{{"2026-02-03T00:00:00Z", "Doing", "Doing"}}));
    EXPECT_EQ(tickets[0]->createdAt(), utc("2026-02-01"));
    EXPECT_EQ(tickets[0]->startedAt(), utc("2026-02-03"));
    EXPECT_EQ(eventsOf(*tickets[1]), (std::vector<Event>{{"2026-02-03T00:00:00Z", "Doing", "Doing"},
                                                         {"2026-02-05T00:00:00Z", "Doing", "Done"}}));
    EXPECT_EQ(tickets[1]->startedAt(), utc("2026-02-03"));
    EXPECT_EQ(tickets[1]->completedAt(), utc("2026-02-05"));
    // Row c gives no start, so it takes the finish, as it does on a board with a Backlog column.
    EXPECT_EQ(tickets[2]->startedAt(), utc("2026-02-05"));
    EXPECT_EQ(tickets[2]->completedAt(), utc("2026-02-05"));

    // Nor with only a Done column.
    Project* bare = newProject("Bare");
    column("Done", 0, ColumnType::done, bare);
    import(QStringLiteral("title,created_at,started_at,completed_at\nd,2026-02-01,2026-02-03,2026-02-05\n"), false,
           bare);
    const Ticket* d = bare->tickets()[0];
    // With neither a Backlog nor an In Progress column, the finish is the single event left to
    // record.
    EXPECT_EQ(eventsOf(*d), (std::vector<Event>{{"2026-02-05T00:00:00Z", "Done", "Done"}}));
    EXPECT_EQ(d->completedAt(), utc("2026-02-05"));
    EXPECT_EQ(d->createdAt(), utc("2026-02-01"));
}

// ---- Saving

TEST_F(TicketImport, AFailedSaveLeavesNothingBehindAndARetryImportsOnce)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Vendrimo.store");
    auto store = Persistence::openContainer(path);
    ModelContext& fileContext = store->mainContext();
    Project* p = fileContext.insert(std::make_unique<Project>("P", "P", utc("2026-01-01")));
    for (auto [name, type] : {std::pair{"To Do", ColumnType::backlog}, std::pair{"Done", ColumnType::done}}) {
        BoardColumn* c = fileContext.insert(std::make_unique<BoardColumn>(name, 0, type, std::nullopt));
        c->setProject(p);
    }
    p->setNextTicketNumber(7);
    fileContext.save();
    // A write that meets the lock fails at once instead of waiting for it to be released.
    fileContext.setBusyTimeout(0);

    const ParsedImport parsed =
        TicketCSV::parse(QStringLiteral("title,column,epic,assignee,created_at,completed_at\n"
                                        "a,Done,New epic,New person,2025-01-01,2025-01-03\n"
                                        "\"b'); DROP TABLE Ticket; --\",,\"x\"\" OR 1=1\",,,\n"));
    // The import is asked to extend the history and the file has a 2025 date, new names and two
    // tickets, so a save that fails has every kind of change to undo: tickets, events, an epic, a
    // person, the counter and the project's creation date.
    whileStoreLocked(path, [&] { EXPECT_THROW(importTickets(fileContext, parsed, *p, now, true), StoreError); });

    EXPECT_EQ(fileContext.count<Ticket>() + fileContext.count<TicketEvent>() + fileContext.count<Epic>()
                  + fileContext.count<Person>(),
              0);
    EXPECT_EQ(p->nextTicketNumber(), 7);
    EXPECT_EQ(p->createdAt(), utc("2026-01-01"));
    EXPECT_FALSE(fileContext.hasChanges());

    // The same parsed rows are used again on the same context, which works only if the failure
    // left no pending objects behind. The counter ends at 7 + 2 = 9, so the failed attempt used no
    // numbers.
    const ImportReport report = importTickets(fileContext, parsed, *p, now, true);
    EXPECT_EQ(report.imported, 2);
    EXPECT_EQ(fileContext.count<Ticket>(), 2);
    EXPECT_EQ(p->nextTicketNumber(), 9);
    // The first container is closed before the path is opened again, so the counts below come from
    // the file and not from objects in memory. Pointers obtained from the first store must not be
    // used after this.
    store.reset();
    auto reopened = Persistence::openContainer(path);
    EXPECT_EQ(reopened->mainContext().count<Ticket>(), 2);
    EXPECT_EQ(reopened->mainContext().count<Epic>(), 2);
    // Texts from the file are values, never part of a statement.
    const auto titles = reopened->mainContext().fetch<Ticket>(
        [](const Ticket& t) { return t.title() == "b'); DROP TABLE Ticket; --"; });
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles.front()->epicName(), "x\" OR 1=1");
}

// ---- Round trips and files of other programs

TEST_F(TicketImport, ExportThenImportKeepsEveryColumn)
{
    standardBoard();
    // Written exactly as the exporter writes it, from the order of the columns to UTC instants,
    // capitalised priorities and "Yes", because the export is compared with it character by
    // character. The rows cover a quoted line break, a text starting with an equals sign, and a
    // ticket in each column.
    const QString file = QStringLiteral(
        "title,description,column,priority,epic,tags,created_at,started_at,completed_at,archived_at,due_date,"
        "assignee,blocked\n"
        "Backlog one,\"Multi\nline, \"\"quoted\"\"\",To Do,Low,Search,ui|web,2026-01-02T03:04:05Z,,,,"
        "2026-09-01T00:00:00Z,Ann,Yes\n"
        "Started,,Doing,High,,,2026-01-03T00:00:00Z,2026-01-04T10:00:00Z,,,,Bo Ström,\n"
        "Finished,=1+1,Done,Urgent,Search,x,2026-01-05T00:00:00Z,2026-01-06T00:00:00Z,2026-01-08T00:00:00Z,"
        "2026-01-09T00:00:00Z,,Ann,\n"
        "Plain,,To Do,Medium,,,2026-01-07T00:00:00Z,,,,,,\n");
    ASSERT_TRUE(import(file).issues.isEmpty());
    EXPECT_EQ(TicketCSV::exportTickets(*project), file);

    // Into a second project: the same rows, history and all.
    Project* copy = newProject("Copy");
    column("To Do", 0, ColumnType::backlog, copy);
    column("Doing", 1, ColumnType::inProgress, copy);
    column("Done", 2, ColumnType::done, copy);
    const ImportReport report = import(TicketCSV::exportTickets(*project), false, copy);
    EXPECT_TRUE(report.issues.isEmpty());
    // People are shared across projects, so Ann and Bo Ström are found again and not created a
    // second time.
    EXPECT_EQ(report.createdPeople, 0);
    EXPECT_EQ(TicketCSV::exportTickets(*copy), file);
    // The exported text carries dates but no events, so the histories are compared separately,
    // pair by pair in number order.
    const auto originals = ticketsByNumber();
    const auto copies = ticketsByNumber(copy);
    ASSERT_EQ(copies.size(), originals.size());
    for (std::size_t i = 0; i < copies.size(); ++i)
        EXPECT_EQ(eventsOf(*copies[i]), eventsOf(*originals[i])) << i;
}

TEST_F(TicketImport, ASpreadsheetsSemicolonFileWithAByteOrderMark)
{
    column("Backlog", 0, ColumnType::backlog);
    column("In Progress", 1, ColumnType::inProgress);
    column("Done", 2, ColumnType::done);
    // The mark is put directly before the first header name, so the column is recognised only if
    // the reader drops the mark first.
    const QString text = QChar(0xFEFF) + QString::fromUtf8(testData(QStringLiteral("csv/spreadsheet-semicolon.csv")));
    const ImportReport report = import(text);
    EXPECT_EQ(report.imported, 4);
    EXPECT_EQ(report.issues, (QList<ImportIssue>{warningOn(4, "No completed_at for a ticket in a Done column; "
                                                              "created_at was used.")}));
    const auto tickets = ticketsByNumber();
    ASSERT_EQ(tickets.size(), 4u);
    EXPECT_EQ(tickets[0]->title(), "Login page");
    EXPECT_EQ(tickets[0]->details(), "First line\nSecond line");
    EXPECT_EQ(tickets[0]->priority(), TicketPriority::high);
    EXPECT_EQ(tickets[1]->title(), "Say \"hello\"");
    EXPECT_EQ(tickets[1]->details(), QStringLiteral("Caf\u00E9 cr\u00E8me, \U0001F44D"));
    EXPECT_EQ(tickets[1]->startedAt(), utc("2026-10-05T09:30:00Z"));
    // This is the ticket of row 4, which the warning names: its finish was taken from its
    // creation, and that is the import's current time.
    EXPECT_EQ(tickets[2]->completedAt(), now);
    EXPECT_EQ(tickets[3]->createdAt(), utc("2026-10-06T08:00:00Z"));
}

// The workbook reader's text goes through the same reader and import.
TEST_F(TicketImport, AWorkbooksFirstSheet)
{
    column("To Do", 0, ColumnType::backlog);
    column("Doing", 1, ColumnType::inProgress);
    column("Done", 2, ColumnType::done);
    const QString text = TicketXLSX::csv(testData(QStringLiteral("xlsx/libreoffice_tickets.xlsx")));
    const ImportReport report = import(text);
    EXPECT_EQ(report.imported, 3);
    EXPECT_EQ(report.errorCount(), 1); // the last record has no title
    const auto tickets = ticketsByNumber();
    ASSERT_EQ(tickets.size(), 3u);
    EXPECT_EQ(tickets[0]->title(), "Fix login");
    EXPECT_EQ(tickets[0]->createdAt(), utc("2026-01-05T09:30:00Z"));
    EXPECT_EQ(tickets[0]->dueDate(), utc("2026-02-01"));
    EXPECT_TRUE(tickets[0]->blocked());
    EXPECT_EQ(tickets[0]->tags(), (QStringList{"auth", "web"})); // typed as the tags field takes them
    EXPECT_EQ(tickets[1]->title(), QStringLiteral("Ünïcode ✓ 東京"));
    EXPECT_EQ(tickets[1]->completedAt(), utc("2025-12-31"));
    EXPECT_EQ(tickets[2]->details(), "padded");
    EXPECT_EQ(tickets[2]->startedAt(), utc("2026-03-29T01:15:30Z"));
}

// The preview runs the import's own checks: its count and issues are what the
// import then reports, and it changes nothing.
TEST_F(TicketImport, ThePreviewFindsWhatTheImportWillReport)
{
    standardBoard();
    context.save();
    // The files cover an unknown column, a finish before its start, an ignored finish next to a
    // row the reader rejects, and a header without rows. Issues thus come from the reader, from
    // the import, from both and from neither.
    const QString files[] = {
        "title,column\nOne,To Do\nTwo,Someday\n",
        "title,column,started_at,completed_at\nLate,Done,2026-03-10,2026-03-01\nFine,Done,2026-03-01,2026-03-10\n",
        "title,column,completed_at\nEarly,Doing,2026-03-01\n,To Do,\n",
        "title\n",
    };
    for (const QString& text : files) {
        SCOPED_TRACE(text.toStdString());
        const ParsedImport parsed = TicketCSV::parse(text);
        const qsizetype before = project->tickets().size();
        // The preview has to run before the import, on the same parsed rows and with the same
        // current time, so that both judge the same state. Checking for changes between the two
        // shows that the preview itself left the context alone.
        const ImportPreview preview = previewImport(parsed, *project, now);
        EXPECT_FALSE(context.hasChanges());
        const ImportReport report = importTickets(context, parsed, *project, now, false);
        EXPECT_EQ(preview.ready, report.imported);
        EXPECT_EQ(preview.issues, report.issues);
        EXPECT_EQ(project->tickets().size(), before + report.imported);
    }

    // Without columns the import refuses as a whole; the rows stand as read.
    Project* bare = newProject("Bare");
    // "Anywhere" names no column, yet the row counts as ready and no issue is added: without a
    // column there is nothing to check the name against, and the preview passes on the reader's
    // issues unchanged.
    const ParsedImport parsed = TicketCSV::parse("title,column\nOne,Anywhere\n");
    const ImportPreview preview = previewImport(parsed, *bare, now);
    EXPECT_EQ(preview.ready, 1);
    EXPECT_EQ(preview.issues, parsed.issues);
}
