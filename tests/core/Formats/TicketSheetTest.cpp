/*
 * Builds small projects in a model container and checks the sheet made from them, cell by cell.
 * The fixture's helpers insert tickets, columns and checklist items, a test sets the fields it
 * cares about, and the sheet is then built again to look at one row or at all of them. Cells are
 * compared as typed values, so a day, a date with time, an empty cell and an empty text all count
 * as different. Time zones only come in with the last test, where the sheet is turned into
 * worksheet XML.
 */
#include "Formats/TicketSheet.h"

#include "Formats/ISODateTime.h"
#include "Formats/XLSXWriter.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <gtest/gtest.h>
#include <ostream>

#include "ImportTestSupport.h"

// GoogleTest finds this by argument-dependent lookup when an expectation on cells fails, so it has
// to stay in the namespace of SpreadsheetCell and outside the unnamed one below.
void PrintTo(const SpreadsheetCell& cell, std::ostream* out)
{
    switch (cell.kind()) {
    case SpreadsheetCell::Kind::text:
        *out << "text \"" << cell.textValue().toStdString() << '"';
        return;
    case SpreadsheetCell::Kind::number:
        *out << "number " << cell.numberValue();
        return;
    // Both kinds carry a full instant and differ only in the prefix, so a day that was expected as
    // a dateTime is still visible in the failure text.
    case SpreadsheetCell::Kind::dateTime:
    case SpreadsheetCell::Kind::day:
        *out << (cell.kind() == SpreadsheetCell::Kind::day ? "day " : "dateTime ")
             << ISODateTime::format(cell.instantValue()).toStdString();
        return;
    case SpreadsheetCell::Kind::empty:
        *out << "empty";
        return;
    default:
        *out << "other \"" << cell.textValue().toStdString() << '"';
    }
}

namespace {

using C = SpreadsheetCell;

// GoogleTest constructs a new fixture for each test, so tickets and columns never leak from one
// test to another.
class TicketSheetTest : public ::testing::Test {
protected:
    // The order of these three members matters: the context comes from the container and the
    // project is inserted through the context, and members are initialised in the order they are
    // declared.
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    Project* project = context.insert(std::make_unique<Project>("Shop", "SHOP", utc("2026-01-01")));

    Ticket* ticket(qint64 number, const QString& title, const char* created = "2026-03-02T08:15:00Z")
    {
        Ticket* t =
            context.insert(std::make_unique<Ticket>(number, title, QString(), TicketPriority::medium, 0, utc(created)));
        t->setProject(project);
        return t;
    }

    // The count of existing columns is read before the new one is attached to the project, so
    // columns added one after another get rising numbers.
    BoardColumn* column(const QString& name, ColumnType type)
    {
        BoardColumn* c =
            context.insert(std::make_unique<BoardColumn>(name, project->columns().size(), type, std::nullopt));
        c->setProject(project);
        return c;
    }

    // The first `done` of the `total` items are ticked: checklist(t, 1, 3) ticks item 0 and leaves
    // 1 and 2 open, which the sheet shows as 1/3.
    void checklist(Ticket* t, int done, int total)
    {
        for (int i = 0; i < total; ++i) {
            ChecklistItem* item = context.insert(std::make_unique<ChecklistItem>(QStringLiteral("step"), i));
            item->setIsDone(i < done);
            item->setTicket(t);
        }
    }

    // Makes the sheet anew on each call, so a test can change a ticket and ask again. The row is
    // found by its key in column 0. An unknown number records a failure and gives an empty list,
    // so callers that index into the row need a ticket that exists.
    QList<SpreadsheetCell> rowOf(qint64 number)
    {
        // Binding to the rows member keeps the whole temporary sheet alive for the loop; an
        // accessor function returning a reference would not.
        for (const QList<SpreadsheetCell>& row : TicketSheet::make(*project).rows)
            if (row.at(0) == C::text("SHOP-" + QString::number(number)))
                return row;
        ADD_FAILURE() << "no row for ticket " << number;
        return {};
    }
};

TEST_F(TicketSheetTest, AProjectWithoutTicketsKeepsHeaderWidthsAndFilter)
{
    const Spreadsheet sheet = TicketSheet::make(*project);
    EXPECT_EQ(sheet.sheetName, "Tickets");
    EXPECT_EQ(sheet.header,
              QStringList({"Key", "Title", "Status", "Epic", "Assignee", "Priority", "Blocked", "Tags", "Due",
                           "Created", "Started", "Completed", "Cycle days", "Checklist", "Archived", "Description"}));
    // One width for each of the 16 headers, in the same order; a new column needs an entry in both
    // lists.
    EXPECT_EQ(sheet.columnWidths, QList<double>({10, 44, 14, 24, 18, 10, 9, 22, 12, 17, 17, 17, 11, 11, 17, 60}));
    EXPECT_TRUE(sheet.rows.isEmpty());
    EXPECT_TRUE(sheet.validations.isEmpty());
    EXPECT_EQ(sheet.validationRows, 1000);
    EXPECT_TRUE(sheet.autoFilter);
    EXPECT_FALSE(sheet.textColumns);
}

TEST_F(TicketSheetTest, EveryColumnOfAFilledAndOfABareTicket)
{
    BoardColumn* done = column("Done", ColumnType::done);
    Epic* epic = context.insert(std::make_unique<Epic>("Checkout", std::nullopt, std::nullopt));
    epic->setProject(project);
    Person* ada = context.insert(std::make_unique<Person>("Ada", std::nullopt));

    Ticket* full = ticket(7, "Pay, then \"ship\"");
    full->setDetails("Line one\nLine two");
    full->setColumn(done);
    full->setEpic(epic);
    full->setAssignee(ada);
    full->setPriority(TicketPriority::urgent);
    full->setBlocked(true);
    full->setTags({"a", "b", "c"});
    // The cell keeps the time of day as well. Which calendar day this is gets decided when the
    // workbook is written for a zone.
    full->setDueDate(utc("2026-03-20T22:30:00Z"));
    full->setStartedAt(utc("2026-03-03T08:00:00Z"));
    // From 08:00 on the 3rd to 20:00 on the 4th is 36 hours, hence the 1.5 cycle days expected
    // below.
    full->setCompletedAt(utc("2026-03-04T20:00:00Z"));
    full->setArchivedAt(utc("2026-03-05T09:00:00Z"));
    checklist(full, 1, 3);

    ticket(8, "Bare");

    EXPECT_EQ(rowOf(7), QList<SpreadsheetCell>({
                            C::text("SHOP-7"),
                            C::text("Pay, then \"ship\""),
                            C::text("Done"),
                            C::text("Checkout"),
                            C::text("Ada"),
                            C::text("Urgent"),
                            C::text("Yes"),
                            C::text("a, b, c"),
                            C::day(utc("2026-03-20T22:30:00Z")),
                            C::dateTime(utc("2026-03-02T08:15:00Z")),
                            C::dateTime(utc("2026-03-03T08:00:00Z")),
                            C::dateTime(utc("2026-03-04T20:00:00Z")),
                            C::number(1.5),
                            C::text("1/3"),
                            C::dateTime(utc("2026-03-05T09:00:00Z")),
                            C::text("Line one\nLine two"),
                        }));
    // Missing names are empty texts, missing dates empty cells; no checklist is not 0/0.
    EXPECT_EQ(rowOf(8), QList<SpreadsheetCell>({
                            C::text("SHOP-8"),
                            C::text("Bare"),
                            C::text(""),
                            C::text(""),
                            C::text(""),
                            C::text("Medium"),
                            C::text(""),
                            C::text(""),
                            C::empty(),
                            C::dateTime(utc("2026-03-02T08:15:00Z")),
                            C::empty(),
                            C::empty(),
                            C::empty(),
                            C::text(""),
                            C::empty(),
                            C::text(""),
                        }));
}

TEST_F(TicketSheetTest, RowsFollowTheNumbersWithArchivedTicketsAmongThem)
{
    ticket(3, "Three")->setArchivedAt(utc("2026-04-01T00:00:00Z"));
    // With 3 inserted first, neither the order of insertion (3, 10, 1, 2) nor sorting keys as text
    // (SHOP-10 before SHOP-2) gives the expected result; only sorting by number does.
    for (qint64 number : {10, 1, 2})
        ticket(number, "T" + QString::number(number));

    QStringList keys;
    for (const QList<SpreadsheetCell>& row : TicketSheet::make(*project).rows) {
        ASSERT_EQ(row.size(), 16);
        keys.append(row.at(0).textValue());
    }
    EXPECT_EQ(keys, QStringList({"SHOP-1", "SHOP-2", "SHOP-3", "SHOP-10"}));
    EXPECT_EQ(rowOf(3).at(14), C::dateTime(utc("2026-04-01T00:00:00Z")));
}

TEST_F(TicketSheetTest, CycleDaysToOneDecimalOnlyWhenTheFinishIsNotBeforeTheStart)
{
    const Instant start = utc("2026-03-03T08:00:00Z");
    // Halves round up: 0.05 days becomes 0.1 while 0.04 becomes 0.0. The results are compared
    // exactly, so the rounded value must be the same double as the literal.
    const struct {
        std::optional<double> startedAfter, completedAfter; // seconds after start
        std::optional<double> expected;
    } cases[] = {
        {0, 36 * 3600.0, 1.5},
        {0, (2 * 24 + 6) * 3600.0, 2.3}, // 2.25 rounds up
        {0, 0, 0.0},
        {0, 0.04 * 86'400, 0.0},
        {0, 0.05 * 86'400, 0.1},
        {0, 400 * 86'400.0 + 1, 400.0},
        {0, std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, 3600.0, std::nullopt},
        {3600.0, 0, std::nullopt}, // finished before it started
    };
    for (const auto& c : cases) {
        const auto at = [&](std::optional<double> seconds) {
            // The type is spelled out because an Instant and std::nullopt have no common type for
            // the conditional.
            return seconds ? std::optional<Instant>(start.addingSeconds(*seconds)) : std::nullopt;
        };
        EXPECT_EQ(TicketSheet::cycleDays(at(c.startedAfter), at(c.completedAfter)), c.expected)
            << c.startedAfter.value_or(-1) << " " << c.completedAfter.value_or(-1);
    }

    // The same rule seen through the sheet: column 12, Cycle days, stays empty instead of showing
    // a negative number.
    Ticket* reversed = ticket(1, "Reversed");
    reversed->setStartedAt(start.addingSeconds(3600));
    reversed->setCompletedAt(start);
    EXPECT_EQ(rowOf(1).at(12), C::empty());
}

TEST_F(TicketSheetTest, PriorityAndBlockedAsTheBoardReadsThem)
{
    column("To Do", ColumnType::backlog);
    BoardColumn* done = column("Done", ColumnType::done);
    // Raw values outside 0 to 3 read as Medium.
    const struct {
        qint64 raw;
        const char* label;
    } priorities[] = {
        {0, "Low"}, {1, "Medium"}, {2, "High"}, {3, "Urgent"}, {4, "Medium"}, {-1, "Medium"},
    };
    for (const auto& p : priorities) {
        // Each raw value gets its own ticket, numbered 99 to 104, so rowOf finds the right one and
        // the numbers 1 and 2 stay free for the link below.
        Ticket* t = ticket(100 + p.raw, "P");
        t->setPriorityRaw(p.raw);
        EXPECT_EQ(rowOf(100 + p.raw).at(5), C::text(p.label)) << p.raw;
    }

    // Held up by an open blocker counts as blocked, and stops counting once the blocker is done.
    Ticket* waiting = ticket(1, "Waiting");
    Ticket* blocker = ticket(2, "Blocker");
    TicketLink* link = context.insert(std::make_unique<TicketLink>(LinkKind::blockedBy, utc("2026-03-02T09:00:00Z")));
    // The source is the ticket that waits and the target is the one holding it up; only the
    // source's row says Yes.
    link->setSource(waiting);
    link->setTarget(blocker);
    EXPECT_EQ(rowOf(1).at(6), C::text("Yes"));
    EXPECT_EQ(rowOf(2).at(6), C::text(""));
    blocker->setColumn(done);
    EXPECT_EQ(rowOf(1).at(6), C::text(""));
}

TEST_F(TicketSheetTest, WorkbookDatesFollowTheGivenZone)
{
    // 23:30 UTC on 28 February is 00:30 on 1 March one hour ahead. Serial 46082 is 1 March and
    // 46081 the day before; the fraction .0208333 is 30 of 1440 minutes. The due cell I2 drops the
    // fraction, the created cell J2 keeps it.
    Ticket* t = ticket(1, "Late", "2026-02-28T23:30:00Z");
    t->setDueDate(utc("2026-02-28T23:30:00Z"));
    const QTimeZone ahead(3600);
    EXPECT_EQ(TicketSheet::xlsx(*project, ahead), XLSXWriter::data(TicketSheet::make(*project), ahead));
    const QByteArray sheet = XLSXWriter::worksheet(TicketSheet::make(*project), ahead);
    EXPECT_TRUE(sheet.contains("<c r=\"I2\" s=\"3\"><v>46082</v></c>")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("<c r=\"J2\" s=\"2\"><v>46082.02083333333</v></c>")) << sheet.toStdString();
    EXPECT_TRUE(XLSXWriter::worksheet(TicketSheet::make(*project), QTimeZone(0)).contains("<v>46081</v>"));
}

} // namespace
