/*
 * Follows iterations from planning through start and close to deletion, together with the queries
 * that list, sort and describe them. An iteration is planned until it is started, active until it
 * is closed, and then refuses updates and new tickets; one project can have one active iteration
 * at a time, so tests that need several closed ones start and close them in turn. Tickets are
 * mostly placed directly on the model, while the service calls under test check their input,
 * change the records and save. Refused calls are given several faults at once to show which check
 * comes first.
 */
#include "Board/IterationQueries.h"

#include "BoardServiceTestSupport.h"

namespace {

class IterationsTest : public PlanningFixture {
protected:
    // Made through the service, so the name must be free in the project and the iteration is saved
    // on return. The end is 13 days after the start, which covers 14 calendar days counting both
    // ends. Without an owner it goes to the fixture's project.
    Iteration* makeIteration(const char* name, Instant start = Instant(1'772'000'000), Project* owner = nullptr)
    {
        return service().createIteration(owner ? *owner : *project, QString::fromUtf8(name), "", start,
                                         start.addingSeconds(13 * 86'400));
    }

    Ticket* ticketIn(Iteration* iteration, BoardColumn* column)
    {
        // The iteration is set on the model and not through setIteration, so none of the service's
        // checks run and nothing is saved. Tests use the returned ticket to archive or flag it
        // afterwards.
        Ticket* ticket = addTicket(column);
        ticket->setIteration(iteration);
        return ticket;
    }

    static std::vector<QString> names(const std::vector<Iteration*>& iterations)
    {
        std::vector<QString> result;
        for (const Iteration* iteration : iterations)
            result.push_back(iteration->name());
        return result;
    }
};

TEST_F(IterationsTest, CreateTrimsAndChecksNameThenRangeThenUniqueness)
{
    const Instant start(1'772'000'000);
    // An equal start and end is a valid range, a one-day iteration. Both the name and the goal are
    // trimmed.
    Iteration* oneDay = service().createIteration(*project, " Sprint 1\n", "  Ship it ", start, start);
    EXPECT_EQ(oneDay->name(), "Sprint 1");
    EXPECT_EQ(oneDay->goal(), "Ship it");
    EXPECT_EQ(oneDay->state(), IterationState::planned);
    EXPECT_EQ(oneDay->project(), project);
    EXPECT_FALSE(context().hasChanges());

    // The blank name comes with an end one second before the start, and the name is reported
    // first. The next call has a good name, so the same range is what fails.
    expectRefusal(context(), PMError::emptyText(),
                  [&] { service().createIteration(*project, " \n ", "", start, start.addingSeconds(-1)); });
    expectRefusal(context(), PMError::invalidIterationRange(),
                  [&] { service().createIteration(*project, "Sprint 2", "", start, start.addingSeconds(-1)); });
    EXPECT_EQ(PMError::invalidIterationRange().sentence(), "The end date cannot be before the start date.");

    // A closed iteration still holds its name.
    oneDay->setStartedAt(start);
    oneDay->setClosedAt(start);
    context().save();
    expectRefusal(context(), PMError::duplicateName("sprint 1"),
                  [&] { service().createIteration(*project, "sprint 1", "", start, start); });
    // The same name is free in another project.
    EXPECT_NO_THROW(service().createIteration(*makeProject("Other"), "sprint 1", "", start, start));

    // A name that looks like a format is still only a name.
    makeIteration("100% %1");
    // Caught by hand because the sentence of the error really thrown is of interest here, not that
    // of one built by the test.
    try {
        makeIteration("100% %1");
        ADD_FAILURE() << "duplicate accepted";
    } catch (const PMError& error) {
        EXPECT_EQ(error.sentence(), "\"100% %1\" is already in use.");
    }
}

TEST_F(IterationsTest, UpdateRefusesClosedFirstAndAllowsOwnNameInOtherCase)
{
    Iteration* sprint = makeIteration("Sprint 1");
    makeIteration("Sprint 2");
    const Instant start = sprint->startDate();

    // Each call mends one fault of the call before: first a blank name with a reversed range, then
    // a taken name with the reversed range, then the taken name alone.
    expectRefusal(context(), PMError::emptyText(),
                  [&] { service().updateIteration(*sprint, "", "", start, start.addingSeconds(-1)); });
    expectRefusal(context(), PMError::invalidIterationRange(),
                  [&] { service().updateIteration(*sprint, "Sprint 2", "", start, start.addingSeconds(-1)); });
    expectRefusal(context(), PMError::duplicateName("SPRINT 2"),
                  [&] { service().updateIteration(*sprint, "SPRINT 2", "", start, start); });

    // Matching ignores letter case but skips the iteration itself, so it may change the case of
    // its own name.
    service().updateIteration(*sprint, " SPRINT 1 ", " Faster ", start, start.addingSeconds(86'400));
    EXPECT_EQ(sprint->name(), "SPRINT 1");
    EXPECT_EQ(sprint->goal(), "Faster");
    EXPECT_EQ(sprint->endDate(), start.addingSeconds(86'400));

    service().startIteration(*sprint, start);
    service().updateIteration(*sprint, "SPRINT 1", "", start, start.addingSeconds(2 * 86'400));
    EXPECT_EQ(sprint->endDate(), start.addingSeconds(2 * 86'400)) << "an active iteration's dates may change";
    service().closeIteration(*sprint, IterationCarryOver::backlog(), start);
    // The name is blank as well, yet the closed state is reported, so that check comes before
    // those of the input.
    expectRefusal(context(), PMError::iterationClosed(),
                  [&] { service().updateIteration(*sprint, "", "", start, start); });
    EXPECT_EQ(PMError::iterationClosed().sentence(),
              "This iteration is closed. Choose an iteration that is planned or active.");
}

TEST_F(IterationsTest, ProjectListsSortByStartThenPlainNameAndByCloseTime)
{
    const Instant start(1'772'000'000);
    // Ten and two share a start, so the name decides, compared character by character: "Sprint 10"
    // comes before "Sprint 2" because 1 is less than 2. In the same way "Zeta" comes before
    // "alpha", capitals first.
    Iteration* ten = makeIteration("Sprint 10", start);
    Iteration* two = makeIteration("Sprint 2", start);
    Iteration* zeta = makeIteration("Zeta", start.addingSeconds(1));
    Iteration* alpha = makeIteration("alpha", start.addingSeconds(1));
    Iteration* earliest = makeIteration("Sprint 0", start.addingSeconds(-86'400));
    EXPECT_EQ(names(sortedIterations(*project)),
              (std::vector<QString>{"Sprint 0", "Sprint 10", "Sprint 2", "Zeta", "alpha"}));
    EXPECT_EQ(activeIteration(*project), nullptr);

    const QTimeZone utc = QTimeZone::utc();
    // Each iteration is closed before the next is started, as only one may be active. Zeta is
    // closed first but with the later time, 15 March against 1 March, so the order of the calls
    // and the order of the close times differ.
    service().startIteration(*zeta, start);
    service().closeIteration(*zeta, IterationCarryOver::backlog(), at(utc, 2026, 3, 15));
    service().startIteration(*ten, start);
    service().closeIteration(*ten, IterationCarryOver::backlog(), at(utc, 2026, 3, 1));
    service().startIteration(*alpha, start);

    // Earliest close time first, which puts ten before zeta although zeta was closed by the
    // earlier call.
    EXPECT_EQ(closedIterations(*project), (std::vector<Iteration*>{ten, zeta}));
    // Open means not closed: the two planned iterations and the active one, in start order.
    EXPECT_EQ(openIterations(*project), (std::vector<Iteration*>{earliest, two, alpha}));
    EXPECT_EQ(activeIteration(*project), alpha);
}

TEST_F(IterationsTest, TicketListsAndProgressCountOnlyActiveTickets)
{
    Iteration* sprint = makeIteration("Sprint 1");
    Ticket* flaggedBacklog = ticketIn(sprint, backlog);
    flaggedBacklog->setBlocked(true);
    Ticket* flaggedDone = ticketIn(sprint, done);
    flaggedDone->setBlocked(true);
    Ticket* columnless = ticketIn(sprint, nullptr);
    ticketIn(sprint, doing)->setArchivedAt(Instant(1));

    // Three active tickets: two not started, one of them without a column, and one done. The flag
    // on the done ticket is ignored, so one is blocked, and the archived ticket does not show up
    // as in progress.
    EXPECT_EQ(iterationProgress(*sprint), (EpicProgress{3, 2, 0, 1, 1}));
    EXPECT_EQ(activeTickets(*sprint), (std::vector<Ticket*>{flaggedBacklog, flaggedDone, columnless}));
    // A ticket without a column is open, since only a done column finishes it.
    EXPECT_EQ(openTickets(*sprint), (std::vector<Ticket*>{flaggedBacklog, columnless}));
    EXPECT_EQ(doneTickets(*sprint), std::vector<Ticket*>{flaggedDone});
}

TEST_F(IterationsTest, OverdueFromTheFirstInstantAfterTheLastLocalDay)
{
    const QTimeZone berlin("Europe/Berlin");
    const UserCalendar calendar{berlin, Qt::Monday};
    // The end is stored as 09:00 on 16 March, but the tests below show that its hour has no
    // weight, only its local day.
    Iteration* sprint =
        service().createIteration(*project, "Sprint", "", at(berlin, 2026, 3, 3, 9), at(berlin, 2026, 3, 16, 9));
    Ticket* ticket = ticketIn(sprint, doing);

    EXPECT_FALSE(isOverdue(*sprint, at(berlin, 2026, 3, 16, 23, 59), calendar));
    // Midnight at the start of 17 March in Berlin is the first overdue instant. The iteration was
    // never started, and that does not excuse it.
    EXPECT_TRUE(isOverdue(*sprint, at(berlin, 2026, 3, 17), calendar)) << "planned and past its last day";

    ticket->setColumn(done);
    EXPECT_FALSE(isOverdue(*sprint, at(berlin, 2026, 3, 17), calendar)) << "only done tickets";
    ticket->setColumn(doing);
    ticket->setArchivedAt(Instant(1));
    EXPECT_FALSE(isOverdue(*sprint, at(berlin, 2026, 3, 17), calendar)) << "only archived tickets";

    // The ticket is active and open again, so the closed state alone explains the last result.
    ticket->setArchivedAt(std::nullopt);
    sprint->setStartedAt(Instant(1));
    sprint->setClosedAt(Instant(2));
    EXPECT_FALSE(isOverdue(*sprint, at(berlin, 2026, 3, 17), calendar)) << "closed";
}

TEST_F(IterationsTest, DateRangeTextKeepsTheStartYearOnlyAcrossYears)
{
    const QTimeZone tokyo("Asia/Tokyo");
    const UserCalendar calendar{tokyo, Qt::Monday};
    // 00:30 on 3 March in Tokyo is still 2 March in UTC, so the expected "3 Mar" holds only if the
    // day is taken in the calendar's zone.
    Iteration* march =
        service().createIteration(*project, "March", "", at(tokyo, 2026, 3, 3, 0, 30), at(tokyo, 2026, 3, 16));
    // The range crosses into 2026, so the start needs its own year; in the range above one year at
    // the end serves both.
    Iteration* newYear =
        service().createIteration(*project, "New year", "", at(tokyo, 2025, 12, 29), at(tokyo, 2026, 1, 11));
    EXPECT_EQ(dateRangeText(*march, calendar), "3 Mar to 16 Mar 2026");
    EXPECT_EQ(dateRangeText(*newYear, calendar), "29 Dec 2025 to 11 Jan 2026");
}

TEST_F(IterationsTest, SetIterationChecksEveryTicketBeforeChangingAny)
{
    Iteration* sprint = makeIteration("Sprint 1");
    Ticket* first = addTicket(backlog);
    Ticket* second = addTicket(doing);
    Ticket* archived = addTicket(done);
    archived->setArchivedAt(Instant(1));
    Ticket* foreign = addTicket(backlog, 1, makeProject("Other"));
    context().save();

    // The archived ticket stands last, so the first two would already have moved if each ticket
    // were checked and changed in turn.
    expectRefusal(context(), PMError::archivedTicketInIteration(), [&] {
        service().setIteration({first, second, archived}, sprint);
    });
    EXPECT_EQ(PMError::archivedTicketInIteration().sentence(),
              "An archived ticket cannot be put in an iteration. Restore it first.");
    EXPECT_EQ(first->iteration(), nullptr);
    EXPECT_EQ(second->iteration(), nullptr);
    expectRefusal(context(), PMError::differentProject(), [&] { service().setIteration(*foreign, sprint); });

    service().setIteration({first, second}, sprint);
    EXPECT_EQ(first->iteration(), sprint);
    EXPECT_EQ(second->iteration(), sprint);

    // Taking a ticket out is never refused, archived or not.
    archived->setIteration(sprint);
    context().save();
    service().setIteration(*archived, nullptr);
    EXPECT_EQ(archived->iteration(), nullptr);

    Iteration* next = makeIteration("Sprint 2");
    // No step through the backlog is needed: the new iteration replaces the old one.
    service().setIteration(*first, next);
    EXPECT_EQ(first->iteration(), next) << "a ticket moves between iterations";

    service().startIteration(*sprint, Instant(0));
    service().closeIteration(*sprint, IterationCarryOver::backlog(), Instant(1));
    // The ticket is from another project too, but the closed iteration is reported, so that check
    // comes first.
    expectRefusal(context(), PMError::iterationClosed(), [&] { service().setIteration({foreign}, sprint); });
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(IterationsTest, StartCommitsActiveTicketsAndAllowsOneActiveIteration)
{
    Iteration* third = makeIteration("Sprint 3");
    Iteration* fourth = makeIteration("Sprint 4");
    // Three in the backlog and one done make a commitment of 4. The archived ticket is left out,
    // and the done one counts because it is in the iteration at the start.
    for (int i = 0; i < 3; ++i)
        ticketIn(third, backlog);
    ticketIn(third, done);
    ticketIn(third, doing)->setArchivedAt(Instant(1));
    context().save();

    const Instant now(1'772'500'000);
    service().startIteration(*third, now);
    EXPECT_EQ(third->state(), IterationState::active);
    EXPECT_EQ(third->startedAt(), now);
    EXPECT_EQ(third->committedCount(), 4);

    // The error names the iteration that is in the way, not the one that was to be started.
    expectRefusal(context(), PMError::iterationAlreadyActive("Sprint 3"),
                  [&] { service().startIteration(*fourth, now); });
    EXPECT_EQ(PMError::iterationAlreadyActive("Sprint 3").sentence(),
              "\"Sprint 3\" is still active. Close it before starting another iteration.");
    // Starting the active iteration again is told apart from starting a second one, so it does not
    // complain of itself.
    expectRefusal(context(), PMError::iterationAlreadyStarted(), [&] { service().startIteration(*third, now); });

    service().closeIteration(*third, IterationCarryOver::backlog(), now);
    expectRefusal(context(), PMError::iterationClosed(), [&] { service().startIteration(*third, now); });
    // Closing the third iteration frees the project for the next.
    EXPECT_NO_THROW(service().startIteration(*fourth, now));
}

TEST_F(IterationsTest, CloseRecordsCountsAndCarriesOpenTicketsOver)
{
    Iteration* sprint = makeIteration("Sprint 1");
    Ticket* done1 = ticketIn(sprint, done);
    Ticket* done2 = ticketIn(sprint, done);
    // Backlog, in progress and no column at all: the three kinds of open ticket that have to be
    // carried over.
    std::vector<Ticket*> open = {ticketIn(sprint, backlog), ticketIn(sprint, doing), ticketIn(sprint, nullptr)};
    // In an unfinished column but archived, so it is neither counted nor carried over.
    Ticket* archived = ticketIn(sprint, doing);
    archived->setArchivedAt(Instant(1));
    context().save();
    service().startIteration(*sprint, Instant(10));

    const IterationCloseResult result = service().closeIteration(*sprint, IterationCarryOver::backlog(), Instant(20));
    // Two finished and three carried over. The same numbers are kept on the iteration itself.
    EXPECT_EQ(result, (IterationCloseResult{2, 3}));
    EXPECT_EQ(sprint->finishedCount(), 2);
    EXPECT_EQ(sprint->carriedOverCount(), 3);
    EXPECT_EQ(sprint->closedAt(), Instant(20));
    EXPECT_EQ(sprint->startedAt(), Instant(10));
    EXPECT_EQ(sprint->state(), IterationState::closed);
    for (const Ticket* ticket : open)
        EXPECT_EQ(ticket->iteration(), nullptr);
    // Done and archived tickets keep their iteration, as a record of what it held; only open ones
    // leave.
    for (const Ticket* ticket : {done1, done2, archived})
        EXPECT_EQ(ticket->iteration(), sprint);
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(IterationsTest, CloseIntoAnotherIterationAndItsRefusals)
{
    Iteration* sprint = makeIteration("Sprint 1");
    Iteration* next = makeIteration("Sprint 2");
    // It may be called "Sprint 1" as well, since it belongs to another project.
    Iteration* foreign = makeIteration("Sprint 1", Instant(1'772'000'000), makeProject("Other"));
    Iteration* closed = makeIteration("Old");
    Ticket* open = ticketIn(sprint, doing);
    context().save();

    // The sprint is only planned so far. A planned iteration gives this error, a closed one
    // iterationClosed, as the last check of the test shows.
    expectRefusal(context(), PMError::iterationNotActive(),
                  [&] { service().closeIteration(*sprint, IterationCarryOver::backlog(), Instant(5)); });
    EXPECT_EQ(PMError::iterationNotActive().sentence(), "Only an active iteration can be closed. Start it first.");

    // Started and closed before the sprint is started, because two iterations cannot be active
    // together.
    service().startIteration(*closed, Instant(1));
    service().closeIteration(*closed, IterationCarryOver::backlog(), Instant(2));
    service().startIteration(*sprint, Instant(3));
    for (Iteration* target : {sprint, foreign})
        expectRefusal(context(), PMError::invalidCarryOver(),
                      [&] { service().closeIteration(*sprint, IterationCarryOver::into(*target), Instant(5)); });
    EXPECT_EQ(PMError::invalidCarryOver().sentence(),
              "Open tickets cannot be carried over to the iteration being closed, or to one from another project.");
    expectRefusal(context(), PMError::iterationClosed(),
                  [&] { service().closeIteration(*sprint, IterationCarryOver::into(*closed), Instant(5)); });
    // A refused target leaves the iteration active, so the close can be tried again with another
    // one.
    EXPECT_EQ(sprint->state(), IterationState::active);

    // Nothing was done and one ticket was open, and that ticket now belongs to the next sprint
    // instead of the backlog.
    EXPECT_EQ(service().closeIteration(*sprint, IterationCarryOver::into(*next), Instant(5)),
              (IterationCloseResult{0, 1}));
    EXPECT_EQ(open->iteration(), next);
    expectRefusal(context(), PMError::iterationClosed(),
                  [&] { service().closeIteration(*sprint, IterationCarryOver::backlog(), Instant(6)); });
}

TEST_F(IterationsTest, DeleteLeavesTheTicketsInTheProject)
{
    Iteration* sprint = makeIteration("Sprint 1");
    Ticket* ticket = ticketIn(sprint, backlog);
    context().save();
    // Only the iteration goes: its ticket loses the reference to it and stays in the project, and
    // the service has saved the result.
    service().deleteIteration(*sprint);
    EXPECT_EQ(ticket->iteration(), nullptr);
    EXPECT_EQ(ticket->project(), project);
    EXPECT_TRUE(project->iterations().empty());
    EXPECT_FALSE(context().hasChanges());
}

} // namespace
