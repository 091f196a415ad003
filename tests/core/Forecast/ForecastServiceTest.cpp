/*
 * Tests the forecast service against a real model store: the history with its filler, the inputs
 * for projects, epics, iterations and roadmaps, and the log of forecast records. The fixture gives
 * each test a store of its own; makeProject then sets the current project and columns, which
 * addTicket relies on. Days are offsets from a fixed as-of day, mostly at noon UTC. Many tests end
 * with a check that no changes are pending, because the service is expected to save its own edits.
 * The file-backed tests replace the container to reach a locked or reopened store.
 */
#include "Forecast/ForecastService.h"

#include "Board/PMError.h"
#include "Forecast/FlowMetricsSnapshot.h"
#include "Forecast/ForecastServiceError.h"
#include "Model/CivilDateConversions.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "ForecastTestSupport.h"
#include "StoreTestSupport.h"

namespace {

const CivilDate asOf(2026, 3, 2);

// Noon UTC of the day `offset` days from the as-of day.
Instant noonUTC(int64_t offset) { return utcMidnight(asOf.addingDays(offset)).addingSeconds(12 * 3600); }

// A project on a board of Backlog, In Progress and Done, in a store of its own.
class ServiceFixture : public ::testing::Test {
protected:
    // An empty path selects a store without a file. Tests that need a file call openStore again
    // with a path.
    void SetUp() override { openStore(QString()); }

    void openStore(const QString& path)
    {
        // The project belongs to the container about to be replaced. After this call makeProject
        // has to run again before addTicket can be used.
        project = nullptr;
        // The new container is created before the assignment destroys the old one, so when the
        // path is the same both have the file open for a moment.
        container = path.isEmpty() ? Persistence::makeContainer(true) : Persistence::openContainer(path);
    }

    ModelContext& context() { return container->mainContext(); }
    // A new service is made for each call, so anything that lasts from one call to the next lives
    // in the project or the context.
    ForecastService service() { return ForecastService(context()); }

    // The creation day decides which history windows are filler: a window counts as actual only if
    // it starts on or after that day. An offset of -200 makes all twelve actual, -20 the last
    // three and 0 none.
    Project* makeProject(int64_t createdOffset, const QUuid& id = {})
    {
        auto made = std::make_unique<Project>(QStringLiteral("Atlas"), QStringLiteral("ATL"), noonUTC(createdOffset));
        if (!id.isNull())
            made->setID(id);
        project = context().insert(std::move(made));
        backlog = addColumn("Backlog", 0, ColumnType::backlog);
        doing = addColumn("Doing", 1, ColumnType::inProgress);
        done = addColumn("Done", 2, ColumnType::done);
        // Saved here, so a later check for pending changes is not confused by the setup.
        context().save();
        return project;
    }

    BoardColumn* addColumn(const char* name, int position, ColumnType type)
    {
        BoardColumn* column =
            context().insert(std::make_unique<BoardColumn>(QString::fromUtf8(name), position, type, std::nullopt));
        column->setProject(project);
        return column;
    }

    // The finish is independent of the column, so a ticket can be finished and yet sit in Doing.
    // The change is not saved; a test that needs it stored saves the context itself.
    Ticket* addTicket(BoardColumn* column, std::optional<int64_t> finishedOffset = {}, bool archived = false)
    {
        // Must be read before the ticket joins the project, or the first number would be 2.
        const qint64 number = project->tickets().size() + 1;
        Ticket* ticket =
            context().insert(std::make_unique<Ticket>(number, QStringLiteral("T%1").arg(number), QString(),
                                                      TicketPriority::medium, number, project->createdAt()));
        ticket->setProject(project);
        ticket->setColumn(column);
        if (finishedOffset) {
            // Starting two days before the finish gives these tickets a cycle time of exactly 2
            // days.
            ticket->setStartedAt(noonUTC(*finishedOffset - 2));
            ticket->setCompletedAt(noonUTC(*finishedOffset));
        }
        if (archived)
            ticket->setArchivedAt(noonUTC(0));
        return ticket;
    }

    // `perWeek` tickets finished in each of the 12 windows ending on asOf.
    void finishEveryWeek(int perWeek)
    {
        // Week 0 is the window ending on the as-of day. The remainder keeps the day inside its
        // window: week 1 with i = 4 gives day -11, within -13 to -7.
        for (int week = 0; week < 12; ++week)
            for (int i = 0; i < perWeek; ++i)
                addTicket(done, -7 * week - i % 7);
    }

    std::unique_ptr<ModelContainer> container;
    Project* project = nullptr;
    BoardColumn* backlog = nullptr;
    BoardColumn* doing = nullptr;
    BoardColumn* done = nullptr;
};

// Reduces a history to its tiers, so that a test can compare twelve of them in one expectation.
std::vector<ProvenanceTier> tiersOf(const std::vector<PeriodCount>& history)
{
    std::vector<ProvenanceTier> tiers;
    for (const PeriodCount& period : history)
        tiers.push_back(period.provenance);
    return tiers;
}

} // namespace

TEST(ForecastServiceDays, TodayIsTheUTCDayAndTheFillerSeedMixesIDAndRate)
{
    // A millisecond before midnight still belongs to the day before.
    EXPECT_EQ(ForecastService::todayUTC(Instant(utcMidnight(asOf).secondsSince1970 - 0.001)), asOf.addingDays(-1));
    EXPECT_EQ(ForecastService::todayUTC(utcMidnight(asOf)), asOf);
    // Instants before 1970 must round down to the day. Rounding towards zero would give 1 January
    // 1970.
    EXPECT_EQ(ForecastService::todayUTC(Instant(-1)), CivilDate(1969, 12, 31));

    Project project(QStringLiteral("P"), QStringLiteral("P"), Instant(0));
    project.setID(QUuid(QStringLiteral("00112233-4455-6677-8899-AABBCCDDEEFF")));
    // The seed is pinned to exact values, because a different mix would draw different filler for
    // the same project and rate. At rate 0 it is simply the first eight bytes of the ID, and
    // another rate changes the upper bits.
    EXPECT_EQ(ForecastService::fillerSeed(project, 5.0), 0xF1B5223344556677ULL);
    EXPECT_EQ(ForecastService::fillerSeed(project, 0.0), 0x0011223344556677ULL);
}

TEST_F(ServiceFixture, HistoryOfAYoungProjectUsesFillerBeforeItsFirstDay)
{
    // The project begins on the first day of the last window, so that window is actual and the
    // eleven before it are filler.
    makeProject(-6);
    addTicket(done, 0);
    addTicket(done, -3);
    const std::vector<PeriodCount> history = service().history(*project, asOf);
    ASSERT_EQ(history.size(), 12u);
    // Twelve windows of 7 days are 84 days, so the first one starts at day -83.
    EXPECT_EQ(history[0].window.start, asOf.addingDays(-83));
    EXPECT_EQ(history[11].window, (PeriodWindow{asOf.addingDays(-6), asOf}));
    EXPECT_EQ(history[11].count, 2);
    EXPECT_EQ(history[11].provenance, ProvenanceTier::actual);
    ASSERT_EQ(project->fillerCounts().size(), 12) << "drawn at the first history";
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(history[i].provenance, ProvenanceTier::systemDefault);
        // Filler is matched to windows by position. The twelfth count is stored as well, but here
        // the actual window takes its place.
        EXPECT_EQ(history[i].count, project->fillerCounts()[static_cast<qsizetype>(i)]);
    }
    EXPECT_FALSE(context().hasChanges()) << "the filler is saved";

    // Created on the as-of day itself, the project is younger than the start of even the last
    // window, so nothing is actual.
    makeProject(0);
    EXPECT_EQ(tiersOf(service().history(*project, asOf)),
              std::vector<ProvenanceTier>(12, ProvenanceTier::systemDefault));
}

TEST_F(ServiceFixture, HistoryAndBacklogCountWhatIsReallyOpenAndFinished)
{
    makeProject(-200);
    addTicket(done, 0);           // on the as-of day: last window
    addTicket(done, 1);           // tomorrow: in no window
    addTicket(done, -84);         // before the first window
    addTicket(done, -83);         // first day of the first window
    addTicket(done, -10, true);   // archived: neither backlog nor history
    addTicket(doing, -20);        // finished, but moved back: backlog and history
    addTicket(done);              // in Done without a finish: neither
    addTicket(backlog);           // open
    addTicket(nullptr);           // no column: open
    addTicket(backlog, {}, true); // archived: not open
    context().save();

    // The finished ticket that was moved back to Doing, the one in Backlog and the one without a
    // column.
    EXPECT_EQ(remainingBacklog(*project), 3);
    // Offsets 0, 1, -84, -83 and -20. This list is not limited to the windows, so tomorrow's
    // finish and the one that is too old are still in it.
    EXPECT_EQ(completionDatesUTC(*project).size(), 5u);
    const std::vector<PeriodCount> history = service().history(*project, asOf);
    EXPECT_EQ(history[11].count, 1);
    EXPECT_EQ(history[0].count, 1);
    // Day -20 is the first day of the window that ends at day -14.
    EXPECT_EQ(history[9].count, 1); // 20 days back
    EXPECT_EQ(tiersOf(history), std::vector<ProvenanceTier>(12, ProvenanceTier::actual));
}

TEST_F(ServiceFixture, FillerIsRedrawnOnlyWhenItsCountIsWrong)
{
    makeProject(0);
    service().ensureFiller(*project);
    // No rate has been set yet, so this is the draw at the default rate.
    const QList<qint64> first = project->fillerCounts();
    ASSERT_EQ(first.size(), 12);

    // Three counts cannot fill twelve windows, which forces a new draw. The rate and tier set next
    // have to survive it.
    project->setFillerCounts({1, 2, 3});
    project->setFillerLambda(8.0);
    project->setFillerTierRaw(QStringLiteral("carried_forward"));
    context().save();
    service().ensureFiller(*project);
    EXPECT_EQ(project->fillerCounts().size(), 12);
    EXPECT_NE(project->fillerCounts(), first) << "drawn at the stored rate";
    EXPECT_EQ(project->fillerTierRaw(), "carried_forward");
    EXPECT_EQ(tiersOf(service().history(*project, asOf)),
              std::vector<ProvenanceTier>(12, ProvenanceTier::carriedForward));
    const QList<qint64> atEight = project->fillerCounts();

    // An empty list also forces a draw. The ID and the rate are unchanged, so the same counts come
    // back.
    project->setFillerCounts({});
    // A tier text that is not recognised reads as the system default instead of failing.
    project->setFillerTierRaw(QStringLiteral("bogus"));
    context().save();
    service().ensureFiller(*project);
    EXPECT_EQ(project->fillerCounts(), atEight);
    EXPECT_EQ(tiersOf(service().history(*project, asOf)),
              std::vector<ProvenanceTier>(12, ProvenanceTier::systemDefault));
}

TEST_F(ServiceFixture, AStoredRateNoEstimateCouldGiveDrawsAtTheDefault)
{
    makeProject(0);
    service().ensureFiller(*project);
    // The reference for the loop below: the project ID stays the same, so a draw at the default
    // rate has to repeat these counts.
    const QList<qint64> atDefault = project->fillerCounts();
    // Rates outside 0 to 1000, infinity and NaN are refused as new estimates. Found in the store
    // they must not throw, or the history could not be read at all.
    for (double rate : {-1.0, 1000.5, std::numeric_limits<double>::infinity(), std::nan("")}) {
        project->setFillerCounts({});
        project->setFillerLambda(rate);
        context().save();
        ASSERT_NO_THROW(service().history(*project, asOf)) << rate;
        EXPECT_EQ(project->fillerCounts(), atDefault) << rate;
    }
}

TEST_F(ServiceFixture, ColdStartEstimate)
{
    makeProject(0);
    // Both limits are tested just outside, and 0 and 1000 themselves are accepted further down.
    // NaN needs its own case, because comparisons with it are false.
    for (double refused : {1000.5, -0.1, std::numeric_limits<double>::infinity(), std::nan("")}) {
        try {
            service().setColdStartEstimate(*project, refused);
            // Recorded without leaving the test, so the remaining values are still tried.
            ADD_FAILURE() << refused << " was accepted";
        } catch (const ForecastServiceError& error) {
            EXPECT_EQ(error.kind(), ForecastServiceError::Kind::invalidEstimate);
        }
        // A refusal comes before any change: no counts are drawn and no rate is stored.
        EXPECT_TRUE(project->fillerCounts().isEmpty());
        EXPECT_EQ(project->fillerLambda(), std::nullopt);
    }

    // Zero is a real estimate, not a missing one, so it gives twelve zeros marked as the user's.
    service().setColdStartEstimate(*project, 0.0);
    EXPECT_EQ(project->fillerCounts(), QList<qint64>(12, 0));
    EXPECT_EQ(tiersOf(service().history(*project, asOf)),
              std::vector<ProvenanceTier>(12, ProvenanceTier::userEstimated));
    service().setColdStartEstimate(*project, 1000.0);
    EXPECT_EQ(project->fillerLambda(), 1000.0);

    service().setColdStartEstimate(*project, 8.0);
    const QList<qint64> atEight = project->fillerCounts();
    service().setColdStartEstimate(*project, 3.0);
    EXPECT_NE(project->fillerCounts(), atEight);
    // Going from 8 to 3 and back gives the first counts again, so a draw depends on the rate and
    // not on earlier draws.
    service().setColdStartEstimate(*project, 8.0);
    EXPECT_EQ(project->fillerCounts(), atEight);
    EXPECT_FALSE(context().hasChanges());

    // Removing the estimate clears the rate, returns the tier to the default and draws again.
    // Doing it twice gives the same counts.
    service().setColdStartEstimate(*project, std::nullopt);
    EXPECT_EQ(project->fillerLambda(), std::nullopt);
    EXPECT_EQ(project->fillerTierRaw(), "system_default");
    const QList<qint64> reset = project->fillerCounts();
    service().setColdStartEstimate(*project, std::nullopt);
    EXPECT_EQ(project->fillerCounts(), reset);
}

TEST_F(ServiceFixture, ProjectInputAndCommitment)
{
    makeProject(-200);
    for (int i = 0; i < 4; ++i)
        addTicket(backlog);
    context().save();

    // The last argument adjusts the backlog: 4 open tickets and -1 give 3.
    ForecastInput input = service().input(*project, asOf, 25, asOf.addingDays(30), -1);
    EXPECT_EQ(input.asOf, asOf);
    EXPECT_EQ(input.backlog, 3);
    EXPECT_EQ(input.whatIfPercent, 25);
    EXPECT_EQ(input.target, asOf.addingDays(30));
    EXPECT_EQ(input.commitment, std::nullopt);
    EXPECT_EQ(input.history.size(), 12u);
    // An adjustment larger than the backlog stops at 0 and does not go negative.
    EXPECT_EQ(service().input(*project, asOf, 0, {}, -10).backlog, 0);

    // The commitment is a calendar day, stored as midnight UTC and turned back into the same day
    // when an input is built.
    service().setCommitment(*project, CivilDate(2026, 6, 30));
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(project->committedDate(), utcMidnight(CivilDate(2026, 6, 30)));
    EXPECT_EQ(service().input(*project, asOf).commitment, CivilDate(2026, 6, 30));
    service().setCommitment(*project, std::nullopt);
    EXPECT_EQ(project->committedDate(), std::nullopt);
}

TEST_F(ServiceFixture, EpicInputAtAShareOfCapacity)
{
    makeProject(-200);
    const UserCalendar newYork{QTimeZone("America/New_York"), Qt::Monday};
    // 5 May 23:30 in New York is already 6 May in UTC.
    const Instant due = newYork.startOfDay(QDate(2026, 5, 5)).addingSeconds(23.5 * 3600);
    Epic* epic = context().insert(std::make_unique<Epic>(QStringLiteral("Billing"), std::nullopt, due));
    epic->setProject(project);
    // Three of these five count as open: Backlog, Doing and no column. The finished ticket in Done
    // and the archived one do not.
    for (Ticket* ticket :
         {addTicket(backlog), addTicket(doing), addTicket(nullptr), addTicket(done, -3), addTicket(backlog, {}, true)})
        ticket->setEpic(epic);
    addTicket(backlog); // not the epic's
    context().save();

    // A share must be above 0 and at most 1, so 1.01 is refused while 1 is used below.
    for (double refused : {0.0, -0.5, 1.01, std::nan("")}) {
        try {
            service().input(*project, *epic, refused, asOf, newYork);
            ADD_FAILURE() << refused << " was accepted";
        } catch (const ForecastServiceError& error) {
            EXPECT_EQ(error.kind(), ForecastServiceError::Kind::invalidShare);
        }
    }
    // The share becomes a what-if change: 1 leaves the rate alone at 0 per cent, and 0.5 halves it
    // at -50.
    const ForecastInput whole = service().input(*project, *epic, 1, asOf, newYork);
    EXPECT_EQ(whole.backlog, 3);
    EXPECT_EQ(whole.whatIfPercent, 0);
    // The due day is taken in the user's time zone. Read in UTC it would be 6 May.
    EXPECT_EQ(whole.commitment, CivilDate(2026, 5, 5));
    EXPECT_EQ(whole.target, std::nullopt);
    EXPECT_EQ(service().input(*project, *epic, 0.5, asOf, newYork).whatIfPercent, -50);
}

TEST_F(ServiceFixture, IterationInput)
{
    makeProject(-200);
    const UserCalendar utc{QTimeZone::utc(), Qt::Monday};
    // The iterations differ only in their days and in the start and close instants set on them
    // afterwards, which is what decides how they are treated.
    auto iterationFrom = [&](int64_t startOffset, int64_t endOffset) {
        Iteration* iteration = context().insert(
            std::make_unique<Iteration>(QStringLiteral("Sprint"), QString(), noonUTC(startOffset), noonUTC(endOffset)));
        iteration->setProject(project);
        return iteration;
    };
    Iteration* planned = iterationFrom(7, 20);
    for (Ticket* ticket : {addTicket(backlog), addTicket(doing), addTicket(done, -1), addTicket(backlog, {}, true)})
        ticket->setIteration(planned);
    Iteration* active = iterationFrom(-3, 10);
    active->setStartedAt(noonUTC(-3));
    Iteration* closed = iterationFrom(-20, -7);
    closed->setStartedAt(noonUTC(-20));
    closed->setClosedAt(noonUTC(-7));
    context().save();

    const IterationForecastInput input = service().input(*project, *planned, 0, asOf, utc);
    EXPECT_EQ(input.firstDay, asOf.addingDays(7));
    EXPECT_EQ(input.lastDay, asOf.addingDays(20));
    // The finished and archived tickets are left out.
    EXPECT_EQ(input.open, 2);
    EXPECT_EQ(input.history.size(), 12u);
    // An iteration that has started has no first day in its input, while a planned one carries the
    // day it begins.
    EXPECT_EQ(service().input(*project, *active, 0, asOf, utc).firstDay, std::nullopt);
    try {
        service().input(*project, *closed, 0, asOf, utc);
        // Leaves the test at once, since the input of a closed iteration has no expected value to
        // compare.
        FAIL() << "a closed iteration was forecast";
    } catch (const PMError& error) {
        EXPECT_EQ(error, PMError::iterationClosed());
    }
}

TEST_F(ServiceFixture, RoadmapInputCopiesEpicsAndMilestones)
{
    makeProject(-200);
    const UserCalendar utc{QTimeZone::utc(), Qt::Monday};
    // Either day may be missing. An epic without one keeps it unset in the store.
    auto addEpic = [&](const char* name, std::optional<int64_t> startOffset, std::optional<int64_t> dueOffset) {
        Epic* epic = context().insert(std::make_unique<Epic>(
            QString::fromUtf8(name), std::nullopt, dueOffset ? std::optional(noonUTC(*dueOffset)) : std::nullopt));
        epic->setProject(project);
        if (startOffset)
            epic->setStartDate(noonUTC(*startOffset));
        return epic;
    };
    // Its tickets are all still in Backlog, so the planned start 20 days ahead is kept.
    Epic* notStarted = addEpic("Zeta", 20, 60);
    addTicket(backlog)->setEpic(notStarted);
    addTicket(backlog)->setEpic(notStarted);
    // It has the same planned start as Zeta, but one ticket is in Doing, so the epic counts as
    // under way and its offset becomes 0.
    Epic* started = addEpic("Alpha", 20, {});
    addTicket(doing)->setEpic(started);
    addTicket(backlog)->setEpic(started);
    // A start in the past gives an offset of 0, not -5.
    Epic* startedLongAgo = addEpic("Mid", -5, {});
    addTicket(backlog)->setEpic(startedLongAgo);
    // One ticket is finished and the other archived, so no open work remains, but the epic stays
    // in the input.
    Epic* finished = addEpic("Done", {}, 3);
    addTicket(done, -4)->setEpic(finished);
    addTicket(backlog, {}, true)->setEpic(finished);
    Epic* waiting = addEpic("Last", {}, {});
    // Zeta is linked first, yet Alpha comes first in the expected predecessors, so their order is
    // not the order of insertion.
    for (Epic* predecessor : {notStarted, started}) {
        EpicDependency* dependency = context().insert(std::make_unique<EpicDependency>(noonUTC(0)));
        dependency->setPredecessor(predecessor);
        dependency->setSuccessor(waiting);
    }
    Milestone* reached = context().insert(std::make_unique<Milestone>(QStringLiteral("Beta"), noonUTC(30)));
    reached->setProject(project);
    reached->setEpic(notStarted);
    reached->setCompletedAt(noonUTC(-1));
    Milestone* loose = context().insert(std::make_unique<Milestone>(QStringLiteral("Launch"), noonUTC(90)));
    loose->setProject(project);
    context().save();

    const RoadmapForecastInput input = service().roadmapInput(*project, asOf, utc);
    EXPECT_EQ(input.asOf, asOf);
    EXPECT_EQ(input.history.size(), 12u);
    ASSERT_EQ(input.epics.size(), 5u);
    // After the name come the open tickets, the start offset in days, the due day and the
    // predecessors. The epics appear in the order in which they were added.
    const RoadmapEpicNode expected[] = {
        {notStarted->id(), "Zeta", 2, 20, asOf.addingDays(60), {}},
        {started->id(), "Alpha", 2, 0, std::nullopt, {}},
        {startedLongAgo->id(), "Mid", 1, 0, std::nullopt, {}},
        {finished->id(), "Done", 0, 0, asOf.addingDays(3), {}},
        {waiting->id(), "Last", 0, 0, std::nullopt, {started->id(), notStarted->id()}},
    };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(input.epics[i], expected[i]) << input.epics[i].name.toStdString();
    ASSERT_EQ(input.milestones.size(), 2u);
    EXPECT_EQ(input.milestones[0], (RoadmapMilestoneNode{reached->id(), asOf.addingDays(30), notStarted->id(), true}));
    EXPECT_EQ(input.milestones[1], (RoadmapMilestoneNode{loose->id(), asOf.addingDays(90), std::nullopt, false}));

    // A second project in the same store must not pick up the epics and milestones of the first.
    makeProject(-10);
    const RoadmapForecastInput empty = service().roadmapInput(*project, asOf, utc);
    EXPECT_TRUE(empty.epics.empty());
    EXPECT_TRUE(empty.milestones.empty());
    EXPECT_EQ(empty.history.size(), 12u);
}

TEST_F(ServiceFixture, RoadmapStartOffsetsUseTheUsersCalendarAgainstTheUTCDay)
{
    makeProject(-200);
    // 00:30 on 22 March in Tokyo is still 21 March in UTC; the offset counts
    // the Tokyo day against the UTC as-of day.
    const UserCalendar tokyo{QTimeZone("Asia/Tokyo"), Qt::Monday};
    Epic* epic = context().insert(std::make_unique<Epic>(QStringLiteral("E"), std::nullopt, std::nullopt));
    epic->setProject(project);
    epic->setStartDate(tokyo.startOfDay(QDate(2026, 3, 22)).addingSeconds(0.5 * 3600));
    // The ticket stays in Backlog. In Doing it would count as started and the offset would be 0
    // whatever the calendar.
    addTicket(backlog)->setEpic(epic);
    context().save();
    // From 2 March to 22 March is 20 days. Taking the start day in UTC would give 19.
    EXPECT_EQ(service().roadmapInput(*project, asOf, tokyo).epics.at(0).startOffsetDays, 20);
}

TEST_F(ServiceFixture, LoggedRecordsCarryEveryField)
{
    makeProject(-20); // the first 9 windows are filler
    // Tickets finish in all twelve windows, but those from before the project's first day do not
    // make a window actual.
    finishEveryWeek(5);
    for (int i = 0; i < 12; ++i)
        addTicket(backlog);
    context().save();
    service().setCommitment(*project, asOf.addingDays(28));

    const ForecastInput input = service().input(*project, asOf);
    const WhenForecast when = input.runWhen();
    const ForecastRecord* record = service().log(when, *project, QStringLiteral("  first look \n"), noonUTC(0));
    EXPECT_EQ(record->project(), project);
    EXPECT_EQ(record->kind(), ForecastKind::when);
    EXPECT_EQ(record->runAt(), noonUTC(0));
    EXPECT_EQ(record->asOfDay(), "2026-03-02");
    EXPECT_EQ(record->backlog(), 12);
    EXPECT_EQ(record->targetDay(), std::nullopt);
    EXPECT_EQ(record->whatIfPercent(), 0);
    // The expected lists are built from the input, because the filler counts depend on the
    // project's ID.
    QList<qint64> samples;
    QStringList provenance;
    for (const PeriodCount& period : input.history) {
        samples.append(period.count);
        provenance.append(QString::fromUtf8(rawValue(period.provenance)));
    }
    EXPECT_EQ(record->samples(), samples);
    // The windows starting at days -20, -13 and -6.
    EXPECT_EQ(provenance.count("actual"), 3);
    EXPECT_EQ(provenance.first(), "system_default");
    EXPECT_EQ(record->provenance(), provenance);
    ASSERT_EQ(record->resultDays().size(), 4);
    EXPECT_EQ(record->resultDays().first(), QString::fromStdString(when.dates.at(50).description()));
    EXPECT_TRUE(record->resultCounts().isEmpty());
    EXPECT_EQ(record->commitmentDay(), "2026-03-30");
    EXPECT_EQ(record->confidencePct(), when.commitmentConfidencePct);
    // Spaces and line breaks around a note are removed before it is stored.
    EXPECT_EQ(record->note(), "first look");
    EXPECT_FALSE(context().hasChanges());

    // A by-date record takes the commitment in force when it is logged.
    ForecastInput byDateInput = input;
    byDateInput.target = asOf.addingDays(20);
    const ByDateForecast byDate = byDateInput.runByDate();
    // Changed after the run on purpose: the record has to show 11 April, 40 days on, and not the
    // 30 March that was in force when the input was built.
    service().setCommitment(*project, asOf.addingDays(40));
    const ForecastRecord* dated = service().log(byDate, *project, QStringLiteral(" \n\t "), noonUTC(0));
    EXPECT_EQ(dated->kind(), ForecastKind::byDate);
    EXPECT_EQ(dated->targetDay(), "2026-03-22");
    EXPECT_TRUE(dated->resultDays().isEmpty());
    ASSERT_EQ(dated->resultCounts().size(), 4);
    EXPECT_EQ(dated->resultCounts().first(), byDate.counts.at(50));
    EXPECT_FALSE(dated->inconclusive());
    EXPECT_EQ(dated->commitmentDay(), "2026-04-11");
    // In a by-date record this field holds the share of simulations that finish the backlog, so it
    // is filled even without a commitment.
    EXPECT_EQ(dated->confidencePct(), byDate.backlogDonePct);
    EXPECT_EQ(dated->note(), "");

    service().setCommitment(*project, std::nullopt);
    const ForecastRecord* uncommitted = service().log(byDate, *project, QString(), noonUTC(0));
    EXPECT_EQ(uncommitted->commitmentDay(), std::nullopt);
    EXPECT_EQ(uncommitted->confidencePct(), byDate.backlogDonePct);

    // Logging the same forecast again adds a new record with its own ID and does not replace the
    // first.
    const ForecastRecord* again = service().log(when, *project, QString(), noonUTC(0));
    EXPECT_NE(again->id(), record->id());
    EXPECT_EQ(project->forecasts().size(), 4);
}

TEST_F(ServiceFixture, LoggedWhenForecastWithoutWorkOrCommitment)
{
    makeProject(-200);
    // The project has no tickets, so the backlog is 0 and the four result days are the as-of day.
    ForecastInput input = service().input(*project, asOf);
    const ForecastRecord* plain = service().log(input.runWhen(), *project, QString(), noonUTC(0));
    EXPECT_EQ(plain->commitmentDay(), std::nullopt);
    EXPECT_EQ(plain->confidencePct(), std::nullopt);
    EXPECT_EQ(plain->resultDays(), QStringList(4, QStringLiteral("2026-03-02")));

    // Nothing is left to do, so even a commitment in the past is met with full confidence.
    input.commitment = asOf.addingDays(-3);
    EXPECT_EQ(service().log(input.runWhen(), *project, QString(), noonUTC(0))->confidencePct(), 100.0);
}

TEST_F(ServiceFixture, NotesAndDeletion)
{
    makeProject(-200);
    ForecastRecord* record =
        service().log(service().input(*project, asOf).runWhen(), *project, QStringLiteral("draft"), noonUTC(0));
    service().updateNote(*record, QStringLiteral("  word \n"));
    EXPECT_EQ(record->note(), "word");
    EXPECT_FALSE(context().hasChanges());
    // The record leaves both the project's list and the store, so the pointer must not be used
    // after this.
    service().deleteRecord(*record);
    EXPECT_TRUE(project->forecasts().isEmpty());
    EXPECT_EQ(context().count<ForecastRecord>(), 0);
}

TEST_F(ServiceFixture, AFailedLogLeavesNoRecordSoARetryLogsOne)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Vendrimo.store"));
    openStore(path);
    // Makes a write to the locked store fail at once, where a longer timeout would wait for the
    // lock.
    context().setBusyTimeout(0);
    makeProject(-200);
    // Worked out before the lock is taken, so logging is the only step that meets it.
    const WhenForecast forecast = service().input(*project, asOf).runWhen();

    whileStoreLocked(
        path, [&] { EXPECT_THROW(service().log(forecast, *project, QStringLiteral("n"), noonUTC(0)), StoreError); });
    // The failed record must be gone from memory too, or the next save would store it beside the
    // one from the retry.
    EXPECT_TRUE(project->forecasts().isEmpty());

    service().log(forecast, *project, QStringLiteral("n"), noonUTC(0));
    EXPECT_EQ(project->forecasts().size(), 1);
    EXPECT_EQ(context().count<ForecastRecord>(), 1);
}

TEST_F(ServiceFixture, FlowTicketsSnapshotTheNonArchivedTickets)
{
    makeProject(-30);
    addTicket(doing)->setStartedAt(noonUTC(-2));
    addTicket(done, -1);
    addTicket(backlog, {}, true);
    context().save();
    const std::vector<FlowTicket> tickets = flowTickets(*project);
    // The archived ticket is left out, and the other two keep the order in which they were added.
    ASSERT_EQ(tickets.size(), 2u);
    EXPECT_EQ(tickets[0].reference, "ATL-1");
    EXPECT_TRUE(tickets[0].inProgressNow);
    // Without a finish there is no cycle time, even though the ticket has started.
    EXPECT_EQ(tickets[0].cycleDays, std::nullopt);
    EXPECT_FALSE(tickets[1].inProgressNow);
    EXPECT_EQ(tickets[1].cycleDays, 2.0);
    EXPECT_EQ(tickets[1].completedAt, noonUTC(-1));
}

TEST_F(ServiceFixture, EndToEndFromTheStoreToTheLogAndBack)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Vendrimo.store"));
    openStore(path);
    // The project began before the first window opens at day -83, so no filler is involved.
    makeProject(-120);
    finishEveryWeek(5);
    // Indexes divisible by 3 go to Doing, which makes 7 there and 13 in Backlog. Both columns
    // count as open.
    for (int i = 0; i < 20; ++i)
        addTicket(i % 3 ? backlog : doing);
    context().save();
    service().setCommitment(*project, asOf.addingDays(30));

    const ForecastInput input = service().input(*project, ForecastService::todayUTC(noonUTC(0)));
    EXPECT_EQ(input.history, constantHistory(asOf));
    const WhenForecast forecast = input.runWhen();
    for (int64_t level : confidenceLevels)
        EXPECT_EQ(forecast.dates.at(level), asOf.addingDays(28)) << "20 open at 5 a week";
    // The commitment is 30 days away, which is 4 whole weeks, and 20 tickets at 5 a week need
    // exactly 4.
    EXPECT_EQ(forecast.commitmentConfidencePct, 100.0);
    // Only the IDs are kept, since the objects belong to the container that is replaced next.
    const QUuid recordID = service().log(forecast, *project, QStringLiteral("Kick-off"), noonUTC(0))->id();
    const QUuid projectID = project->id();

    openStore(path);
    // Looked up by ID in the new context, so the fields below were read back from the file.
    const ForecastRecord* record = context().object<ForecastRecord>(recordID);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->project(), context().object<Project>(projectID));
    EXPECT_EQ(record->asOf(), asOf);
    EXPECT_EQ(record->backlog(), 20);
    EXPECT_EQ(record->samples(), QList<qint64>(12, 5));
    EXPECT_EQ(record->provenance(), QStringList(12, QStringLiteral("actual")));
    EXPECT_EQ(record->resultDays(), QStringList(4, QStringLiteral("2026-03-30")));
    EXPECT_EQ(record->commitment(), asOf.addingDays(30));
    EXPECT_EQ(record->confidencePct(), 100.0);
    EXPECT_EQ(record->note(), "Kick-off");
    EXPECT_FALSE(record->inconclusive());
}
