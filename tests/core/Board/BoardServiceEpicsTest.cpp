/*
 * Checks what an epic reports about its tickets and what the service allows when epics are
 * created, updated and deleted. The query tests set tickets, columns and dates directly on the
 * model and read epicProgress, activeTickets and isLate, which follow such changes without a save.
 * The service tests pass input with several faults at once to pin the order of the checks, and
 * confirm that an accepted change is already saved when the call returns.
 */
#include "Board/BoardError.h"
#include "Board/DependencyQueries.h"
#include "Board/EpicQueries.h"

#include "BoardServiceTestSupport.h"

namespace {

using EpicsTest = PlanningFixture;

TEST(EpicProgressTest, PercentRoundsHalfAwayFromZero)
{
    struct Case {
        qint64 done, total, percent;
        double fraction;
    };
    // The halves decide the rounding: 1 of 8 is 12.5 and gives 13, 3 of 8 is 37.5 and gives 38,
    // and 1 of 200 is 0.5 and gives 1, while 1 of 201 falls just short and gives 0. An epic with
    // no tickets is 0 percent, not a division by zero.
    const Case cases[] = {
        {0, 0, 0, 0.0},    {1, 3, 33, 1.0 / 3.0}, {2, 3, 67, 2.0 / 3.0},    {1, 8, 13, 0.125},
        {3, 8, 38, 0.375}, {1, 200, 1, 0.005},    {1, 201, 0, 1.0 / 201.0}, {5, 5, 100, 1.0},
    };
    for (const Case& c : cases) {
        // The fields are, in order, the total, not started, in progress, done and blocked.
        const EpicProgress progress{c.total, c.total - c.done, 0, c.done, 0};
        EXPECT_EQ(progress.percentDone(), c.percent) << c.done << " of " << c.total;
        EXPECT_DOUBLE_EQ(progress.fractionDone(), c.fraction) << c.done << " of " << c.total;
        EXPECT_EQ(progress.open(), c.total - c.done);
    }
}

TEST_F(EpicsTest, ProgressCountsActiveTicketsByColumnAndBlockage)
{
    Epic* epic = addEpic("Checkout");
    EXPECT_EQ(epicProgress(*epic), (EpicProgress{0, 0, 0, 0, 0}));
    EXPECT_TRUE(activeTickets(*epic).empty());

    Ticket* columnless = addTicket(nullptr);
    columnless->setBlocked(true);
    Ticket* flaggedDone = addTicket(done);
    flaggedDone->setBlocked(true);
    Ticket* waiting = addTicket(doing);
    Ticket* blocker = addTicket(backlog); // not in the epic
    TicketLink* link = context().insert(std::make_unique<TicketLink>(LinkKind::blockedBy, Instant(0)));
    link->setSource(waiting);
    link->setTarget(blocker);
    // In progress and flagged, so it would raise the total, the in-progress and the blocked counts
    // if archived tickets were let in.
    Ticket* archived = addTicket(doing);
    archived->setArchivedAt(Instant(1));
    archived->setBlocked(true);
    BoardColumn* oddType = context().insert(std::make_unique<BoardColumn>("Odd", 3, ColumnType::backlog, std::nullopt));
    // A raw column type the program does not know. Its ticket is expected among the not started
    // ones, which makes two of them with the column-less ticket.
    oddType->setTypeRaw("review");
    oddType->setProject(project);
    Ticket* unknownType = addTicket(oddType);
    for (Ticket* ticket : {columnless, flaggedDone, waiting, archived, unknownType})
        ticket->setEpic(epic);

    // The column-less ticket counts as not started and, flagged, as blocked; the
    // flagged done one only as done; the one waiting on an open blocker as blocked.
    EXPECT_EQ(epicProgress(*epic), (EpicProgress{4, 2, 1, 1, 2}));

    // Finishing the blocker releases the waiting ticket although the link stays, so blocked falls
    // from 2 to 1. The flag on the column-less ticket is what remains.
    blocker->setColumn(done);
    EXPECT_EQ(epicProgress(*epic), (EpicProgress{4, 2, 1, 1, 1}));
}

TEST_F(EpicsTest, ActiveTicketsAreSortedByNumber)
{
    Epic* epic = addEpic("Checkout");
    for (qint64 number : {7, 2, 5})
        addTicket(backlog, number)->setEpic(epic);
    std::vector<qint64> numbers;
    for (const Ticket* ticket : activeTickets(*epic))
        numbers.push_back(ticket->number());
    EXPECT_EQ(numbers, (std::vector<qint64>{2, 5, 7}));
}

TEST_F(EpicsTest, LateOnlyWhenDueBeforeTheInstantWithOpenWork)
{
    const Instant now(1'800'000'000);
    Epic* epic = addEpic("Checkout");
    // The date is already a day past, so the missing tickets alone keep the epic from being late.
    epic->setDueDate(now.addingSeconds(-86'400));
    EXPECT_FALSE(isLate(*epic, now)) << "no active tickets";

    Ticket* ticket = addTicket(doing);
    ticket->setEpic(epic);
    EXPECT_TRUE(isLate(*epic, now));
    // The comparison is strict: at the due instant itself the epic is not late yet.
    EXPECT_FALSE(isLate(*epic, *epic->dueDate())) << "due exactly now";

    ticket->setColumn(done);
    EXPECT_FALSE(isLate(*epic, now)) << "all done";

    epic->setDueDate(std::nullopt);
    // The ticket is reopened so that the missing due date is the only thing that can make the
    // result false.
    ticket->setColumn(doing);
    EXPECT_FALSE(isLate(*epic, now)) << "no due date";
}

TEST_F(EpicsTest, CreateTrimsAndRefusesNamesOfTheProjectIgnoringCase)
{
    Epic* epic = service().createEpic(*project, "  Checkout \n", QStringLiteral("#FF0000"), Instant(5));
    EXPECT_EQ(epic->name(), "Checkout");
    EXPECT_EQ(epic->colorHex(), "#FF0000");
    EXPECT_EQ(epic->dueDate(), Instant(5));
    EXPECT_EQ(epic->project(), project);
    EXPECT_FALSE(context().hasChanges());

    // The error carries the name as typed, after trimming, and not the stored "Checkout".
    expectRefusal(context(), BoardError::duplicateName("CHECKOUT"),
                  [&] { service().createEpic(*project, " CHECKOUT", std::nullopt, std::nullopt); });
    expectRefusal(context(), BoardError::emptyText(),
                  [&] { service().createEpic(*project, " \n\t", std::nullopt, std::nullopt); });
    EXPECT_EQ(BoardError::emptyText().sentence(), "A name, title or comment cannot be empty.");

    Project* other = makeProject("Other");
    // Names have to be unique within one project only.
    EXPECT_NO_THROW(service().createEpic(*other, "Checkout", std::nullopt, std::nullopt));
}

TEST_F(EpicsTest, UpdateChecksNameDatesAndSiblingsInOrder)
{
    Epic* epic = addEpic("Checkout");
    addEpic("Search");
    context().save();
    const Instant start(1'800'000'000);
    const Instant dayBefore = start.addingSeconds(-86'400);

    // The name is blank and the dates are reversed, and the name is reported. The next call keeps
    // the reversed dates with a name already taken, and the dates are reported. Only with equal
    // dates does the duplicate show.
    expectRefusal(context(), PMError::emptyText(),
                  [&] { service().updateEpic(*epic, "  ", "", start, dayBefore, std::nullopt); });
    EXPECT_EQ(PMError::emptyText().sentence(), "A name, title or path cannot be empty.");
    expectRefusal(context(), PMError::invalidDateRange(),
                  [&] { service().updateEpic(*epic, "search", "", start, dayBefore, std::nullopt); });
    EXPECT_EQ(PMError::invalidDateRange().sentence(), "The due date cannot be before the start date.");
    expectRefusal(context(), PMError::duplicateName("search"),
                  [&] { service().updateEpic(*epic, " search ", "", start, start, std::nullopt); });
    EXPECT_EQ(PMError::duplicateName("search").sentence(), "\"search\" is already in use.");
    // The refused calls left the epic as it was.
    EXPECT_EQ(epic->name(), "Checkout");

    // Own name in other letter case, equal dates and one-sided dates are fine.
    service().updateEpic(*epic, " CHECKOUT ", "Pay fast", start, start, QStringLiteral("#00FF00"));
    EXPECT_EQ(epic->name(), "CHECKOUT");
    EXPECT_EQ(epic->details(), "Pay fast");
    EXPECT_EQ(epic->startDate(), start);
    EXPECT_EQ(epic->dueDate(), start);
    EXPECT_EQ(epic->colorHex(), "#00FF00");
    // An update replaces all fields: passing no start date and no colour clears the ones set
    // above. With no start, a due date has nothing to be compared with.
    service().updateEpic(*epic, "Checkout", "", std::nullopt, dayBefore, std::nullopt);
    EXPECT_EQ(epic->startDate(), std::nullopt);
    EXPECT_EQ(epic->colorHex(), std::nullopt);
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(EpicsTest, DeleteLeavesTicketsAndMilestonesWithoutTheEpicAndDropsItsDependencies)
{
    Epic* epic = addEpic("Checkout");
    Epic* later = addEpic("Launch");
    Ticket* ticket = addTicket(backlog);
    ticket->setEpic(epic);
    context().save();
    Milestone* milestone = service().createMilestone(*project, "Beta", Instant(9), epic, "");
    // The epic to be deleted is the predecessor here, so its dependency has to vanish from the
    // list of the epic that remains.
    service().addEpicDependency(*later, *epic, Instant(9));

    service().deleteEpic(*epic);
    EXPECT_EQ(ticket->epic(), nullptr);
    EXPECT_EQ(milestone->epic(), nullptr);
    EXPECT_TRUE(later->waitsOn().empty());
    EXPECT_TRUE(epicDependencies(*project).empty());
    // The ticket stays in the project and loses only its epic.
    EXPECT_EQ(project->tickets().size(), 1);
    EXPECT_FALSE(context().hasChanges());
}

} // namespace
