/*
 * Checks riskReport, which turns a project, an instant and a calendar into lists of blocked,
 * overdue and ageing tickets, WIP breaches and epics in trouble. The tests fill the project and
 * columns of the ReportTest fixture, run the report, mostly at one fixed noon, and compare
 * wording, order and flags. The report is a plain value, so a change to the model shows only after
 * another call, as in the ageing test. Ageing tickets may be listed while the report is still
 * clear, because unflagged ones do not count against it.
 */
#include "Reports/RiskReport.h"

#include "ReportTestSupport.h"

namespace {

class RiskReportTest : public ReportTest {
protected:
    // Noon UTC. The ages, cycle times and windows below are counted back from here.
    Instant now = at(2026, 3, 7, 12);

    // Keeps only the wording, in report order, so that one comparison checks both the text and the
    // sorting.
    static QStringList details(const std::vector<RiskTicket>& entries)
    {
        QStringList result;
        for (const RiskTicket& entry : entries)
            result.append(entry.detail);
        return result;
    }
    // A ticket in progress since `started`.
    Ticket* startedTicket(Instant started)
    {
        Ticket* ticket = newTicket(doing);
        ticket->setStartedAt(started);
        return ticket;
    }
    // A ticket finished `days` after it started, on the day before `now`.
    void finishedAfter(double days)
    {
        const Instant completed = now.addingSeconds(-86'400.0);
        Ticket* ticket = finishedTicket(completed);
        // Counting back from the completion, not from `now`, makes the cycle time exactly `days`:
        // 5.0 puts the start six days before `now`.
        ticket->setStartedAt(completed.addingSeconds(-days * 86'400.0));
    }
};

TEST_F(RiskReportTest, EmptyProjectIsClear)
{
    const RiskReport report = riskReport(*project, now, utc);
    // Comparing with a default report covers the whole value, not just the lists that isClear
    // looks at.
    EXPECT_EQ(report, RiskReport{});
    EXPECT_TRUE(report.isClear());
}

TEST_F(RiskReportTest, BlockedDetailsNameOpenBlockersInLinkOrder)
{
    Person* lena = newPerson(QStringLiteral("Lena"));
    Ticket* flagged = newTicket(backlog); // WEB-1
    flagged->setBlocked(true);
    flagged->setAssignee(lena);
    Ticket* blocker3 = newTicket(backlog); // WEB-2
    // A ticket in no column still counts as open, so it is named as a blocker.
    Ticket* blocker7 = newTicket(nullptr); // WEB-3
    Ticket* doneBlocker = newTicket(done); // WEB-4
    Ticket* waiting = newTicket(doing);    // WEB-5
    // Linked out of number order with the finished ticket in between: the text must follow the
    // links, giving WEB-3 then WEB-2, and leave out WEB-4.
    blockOn(waiting, blocker7);
    blockOn(waiting, doneBlocker);
    blockOn(waiting, blocker3);
    Ticket* flaggedAndWaiting = newTicket(backlog); // WEB-6
    flaggedAndWaiting->setBlocked(true);
    // Flagged and waiting at once still gives a single entry, and the wording names the open
    // blocker instead of the flag.
    blockOn(flaggedAndWaiting, blocker3);

    const RiskReport report = riskReport(*project, now, utc);
    EXPECT_EQ(details(report.blocked),
              (QStringList{"flagged as blocked", "waiting on WEB-3, WEB-2", "waiting on WEB-2"}));
    EXPECT_EQ(report.blocked[0], (RiskTicket{flagged->id(), QStringLiteral("WEB-1"), flagged->title(),
                                             QStringLiteral("Lena"), QStringLiteral("flagged as blocked"), true}));
    EXPECT_EQ(report.blocked[1].assignee, std::nullopt);
    EXPECT_FALSE(report.isClear());
}

TEST_F(RiskReportTest, OverdueDetailsCountDaysLateInTheCalendar)
{
    struct Case {
        Instant now;
        const char* detail;
    };
    Ticket* ticket = newTicket(backlog);
    ticket->setDueDate(at(2026, 3, 3, 9));
    // Lateness is the difference between two calendar days, not elapsed time. Midnight on the 4th
    // is only 15 hours after the due time and gives 1; 10:00 on the 3rd is past the due time, so
    // the ticket is listed, but gives 0. The wording takes the plural from 2 up.
    const Case cases[] = {
        {at(2026, 3, 7, 12), "due 3 Mar 2026, 4 days late"},
        {at(2026, 3, 5, 12), "due 3 Mar 2026, 2 days late"},
        {at(2026, 3, 4, 0, 0), "due 3 Mar 2026, 1 day late"},
        {at(2026, 3, 3, 10), "due 3 Mar 2026, 0 day late"},
    };
    for (const Case& c : cases) {
        const RiskReport report = riskReport(*project, c.now, utc);
        ASSERT_EQ(report.overdue.size(), 1u);
        EXPECT_EQ(report.overdue[0].detail, QLatin1String(c.detail));
        EXPECT_TRUE(report.overdue[0].flagged);
    }
    // 09:00 UTC on the 3rd is 20:00 on the 3rd in Sydney and 23:00 on the 2nd
    // in Honolulu; 10:00 UTC on the 7th is the 7th in both.
    const UserCalendar sydney{QTimeZone("Australia/Sydney"), Qt::Monday};
    EXPECT_EQ(riskReport(*project, at(2026, 3, 7, 10), sydney).overdue[0].detail,
              QStringLiteral("due 3 Mar 2026, 4 days late"));
    // Both ends move with the calendar: Honolulu counts from the 2nd to the 7th, which is 5, where
    // Sydney counts from the 3rd and gets 4.
    const UserCalendar honolulu{QTimeZone("Pacific/Honolulu"), Qt::Monday};
    EXPECT_EQ(riskReport(*project, at(2026, 3, 7, 10), honolulu).overdue[0].detail,
              QStringLiteral("due 2 Mar 2026, 5 days late"));
}

// Ages are cut to whole days for the text but compared uncut. 5.0 and 5.01 days therefore both
// read "5 days", while only 5.01 is above a percentile of 5.0.
TEST_F(RiskReportTest, AgeingEntriesFlaggedOnlyAboveThe85thPercentile)
{
    Person* kofi = newPerson(QStringLiteral("Kofi"));
    startedTicket(now.addingSeconds(-0.4 * 86'400.0));
    startedTicket(now.addingSeconds(-1.9 * 86'400.0))->setAssignee(kofi);
    startedTicket(now.addingSeconds(-5.0 * 86'400.0));
    startedTicket(now.addingSeconds(-5.01 * 86'400.0));

    // Nothing finished: no percentile, nothing flagged, everything listed.
    RiskReport report = riskReport(*project, now, utc);
    EXPECT_EQ(report.p85CycleDays, std::nullopt);
    // Oldest first, which is the reverse of the order of creation. 1.9 days reads as 1 and 0.4 as
    // 0.
    EXPECT_EQ(details(report.ageing),
              (QStringList{"5 days in progress", "5 days in progress", "1 day in progress", "0 days in progress"}));
    EXPECT_TRUE(report.isClear());

    finishedAfter(5.0); // one finished ticket: p85 is its cycle time
    report = riskReport(*project, now, utc);
    ASSERT_TRUE(report.p85CycleDays);
    EXPECT_DOUBLE_EQ(*report.p85CycleDays, 5.0);
    EXPECT_EQ(details(report.ageing), (QStringList{"5 days in progress, older than 85% of finished work",
                                                   "5 days in progress", "1 day in progress", "0 days in progress"}));
    EXPECT_TRUE(report.ageing[0].flagged);
    // Exactly at the percentile is not above it.
    EXPECT_FALSE(report.ageing[1].flagged);
    EXPECT_EQ(report.ageing[2].assignee, QStringLiteral("Kofi"));
    EXPECT_FALSE(report.isClear());
}

TEST_F(RiskReportTest, CycleWindowIsThe84UtcDaysEndingToday)
{
    startedTicket(now.addingSeconds(-3 * 86'400.0));
    // Finished at the first instant of the window, and just before it.
    Ticket* inside = finishedTicket(utcMidnight(CivilDate(2026, 3, 7).addingDays(-83)));
    inside->setStartedAt(inside->completedAt()->addingSeconds(-2 * 86'400.0));
    Ticket* outside = finishedTicket(utcMidnight(CivilDate(2026, 3, 7).addingDays(-83)).addingSeconds(-1));
    outside->setStartedAt(outside->completedAt()->addingSeconds(-20 * 86'400.0));
    const RiskReport report = riskReport(*project, now, utc);
    ASSERT_TRUE(report.p85CycleDays);
    // Only the two-day ticket was counted; the twenty-day one, finished a second too early, would
    // have moved the value. The ticket three days in progress is then above 2.0 and flagged.
    EXPECT_DOUBLE_EQ(*report.p85CycleDays, 2.0);
    EXPECT_TRUE(report.ageing[0].flagged);
}

TEST_F(RiskReportTest, WIPBreachesOfEveryColumnTypeByPosition)
{
    done->setWIPLimit(1);
    backlog->setWIPLimit(3);
    // Three open tickets just fill this limit, which is no breach. The archived fourth would make
    // it one if archived tickets were counted.
    doing->setWIPLimit(3);
    for (int i = 0; i < 3; ++i)
        newTicket(doing);
    for (int i = 0; i < 4; ++i)
        newTicket(backlog);
    newTicket(done);
    newTicket(done);
    Ticket* archived = newTicket(doing);
    archived->setArchivedAt(now);

    const RiskReport report = riskReport(*project, now, utc);
    // The count stands before the limit. Backlog comes first although Done had its limit set
    // earlier, so the order is that of the board.
    EXPECT_EQ(report.wipBreaches, (std::vector<WIPBreach>{{backlog->id(), QStringLiteral("Backlog"), 4, 3},
                                                          {done->id(), QStringLiteral("Done"), 2, 1}}));
}

TEST_F(RiskReportTest, OnlyLateAndAtRiskEpicsInRowOrder)
{
    // Made before Late A but dated after it, so the expected order cannot come from the order of
    // creation.
    Epic* lateB = newEpic(QStringLiteral("Late B"), at(2026, 3, 2));
    newTicket(backlog)->setEpic(lateB);
    Epic* lateA = newEpic(QStringLiteral("Late A"), at(2026, 3, 1));
    newTicket(backlog)->setEpic(lateA);
    Epic* risky = newEpic(QStringLiteral("Risky"), at(2026, 4, 1));
    // The date is still ahead, so the blocked ticket makes this epic at risk, not late.
    Ticket* blocked = newTicket(backlog);
    blocked->setEpic(risky);
    blocked->setBlocked(true);
    // Long past its date, yet listed nowhere because its only ticket is done.
    Epic* complete = newEpic(QStringLiteral("Complete"), at(2026, 1, 1));
    newTicket(done)->setEpic(complete);
    newEpic(QStringLiteral("On track"), at(2026, 5, 1));
    newEpic(QStringLiteral("Undated"));

    const RiskReport report = riskReport(*project, now, utc);
    ASSERT_EQ(report.lateEpics.size(), 2u);
    EXPECT_EQ(report.lateEpics[0].name, QStringLiteral("Late A"));
    EXPECT_EQ(report.lateEpics[1].name, QStringLiteral("Late B"));
    ASSERT_EQ(report.atRiskEpics.size(), 1u);
    EXPECT_EQ(report.atRiskEpics[0].name, QStringLiteral("Risky"));
}

TEST_F(RiskReportTest, TwoTicketsWithOneIDStillGiveAReportAndTheFirstAnswers)
{
    Person* first = newPerson(QStringLiteral("First"));
    Person* second = newPerson(QStringLiteral("Second"));
    const QUuid shared = QUuid::createUuid();
    for (Person* person : {first, second}) {
        auto ticket = std::make_unique<Ticket>(project->nextTicketNumber(), QStringLiteral("Twin"), QString(),
                                               TicketPriority::medium, 0, at(2026, 3, 1));
        // These tickets are built without newTicket, so the number is advanced by hand; otherwise
        // the twins would share a number as well as an ID.
        project->setNextTicketNumber(project->nextTicketNumber() + 1);
        ticket->setID(shared);
        // The context takes ownership here and `ticket` is left empty, so the rest of the setup
        // goes through the returned pointer.
        Ticket* inserted = context.insert(std::move(ticket));
        inserted->setProject(project);
        inserted->setColumn(doing);
        inserted->setStartedAt(at(2026, 3, 1));
        inserted->setAssignee(person);
    }
    const RiskReport report = riskReport(*project, now, utc);
    ASSERT_EQ(report.ageing.size(), 2u);
    // Neither entry is dropped, but what belongs to the shared ID is taken from the first ticket
    // that has it, so Second is not named.
    EXPECT_EQ(report.ageing[0].assignee, QStringLiteral("First"));
    EXPECT_EQ(report.ageing[1].assignee, QStringLiteral("First"));
}

} // namespace
