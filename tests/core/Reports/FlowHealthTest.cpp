/*
 * Checks the figures flowHealth derives from a project at a given moment, and the sentences
 * flowHealthNotes makes from them. Work is measured over twelve seven-day windows that end on the
 * current day: windows 9 to 12 give the recent throughput and 5 to 8 the prior one. Some tests
 * build real tickets and go through flowHealth, while others fill a FlowHealth by hand to reach
 * wording that would be awkward to set up on a board. Notes come in a fixed order of throughput,
 * cycle time, ageing, limits and short history, and the tests rely on these positions.
 */
#include "Reports/FlowHealth.h"

#include "ReportTestSupport.h"

namespace {

// Takes the place of the cycle-time sentence when `cycle` is empty, so the notes that follow keep
// their positions.
const QString noCycle = QStringLiteral("No ticket has finished in the last 12 weeks, so there is no cycle time yet.");

class FlowHealthTest : public ReportTest {
protected:
    const CivilDate asOf{2026, 6, 30};
    const Instant now = at(2026, 6, 30, 15);

    // The oldest window starts 83 days before `asOf`. Creation one day earlier makes all twelve
    // windows real and keeps the short-history note away.
    void setUp12WeeksOfHistory() { project->setCreatedAt(utcMidnight(asOf.addingDays(-84))); }
};

TEST(FlowHealthTrend, ComparesTheMeansWithStrictBounds)
{
    struct Case {
        double recent, prior;
        ThroughputTrend expected;
    };
    // The bounds lie 20% either side of the prior mean and still count as level: against 5.0, both
    // 6.0 and 4.0 are level, while 6.25 is up and 3.75 is down. With a prior of 0, any finished
    // work is a rise, and 0 against 0 is level.
    const Case cases[] = {
        {0, 0, ThroughputTrend::level},   {0.25, 0, ThroughputTrend::up},     {6.0, 5.0, ThroughputTrend::level},
        {6.25, 5.0, ThroughputTrend::up}, {4.0, 5.0, ThroughputTrend::level}, {3.75, 5.0, ThroughputTrend::down},
        {0, 0.25, ThroughputTrend::down},
    };
    for (const Case& c : cases)
        EXPECT_EQ(throughputTrend(c.recent, c.prior), c.expected) << c.recent << " against " << c.prior;
    for (ThroughputTrend trend : allThroughputTrends)
        EXPECT_EQ(throughputTrendFromRawValue(rawValue(trend)), trend);
    EXPECT_EQ(throughputTrendFromRawValue(QStringLiteral("Up")), std::nullopt);
    EXPECT_EQ(label(ThroughputTrend::up), QStringLiteral("Rising"));
    EXPECT_EQ(label(ThroughputTrend::level), QStringLiteral("Steady"));
    EXPECT_EQ(label(ThroughputTrend::down), QStringLiteral("Falling"));
}

TEST_F(FlowHealthTest, TrendSentencesFromTheLastEightWindows)
{
    struct Case {
        int prior, recent;
        ThroughputTrend trend;
        const char* sentence;
    };
    // Counts are totals for four windows, so 25 gives a mean of 6.25. Means ending in .25 or .75
    // are exact in binary, and one decimal rounds such halves to the even digit: 6.25 prints as
    // 6.2, 3.75 as 3.8 and 0.25 as 0.2.
    const Case cases[] = {
        {20, 24, ThroughputTrend::level,
         "Throughput is steady at about 6.0 tickets a week over the last four weeks (5.0 in the four before)."},
        {20, 25, ThroughputTrend::up,
         "Throughput is rising: 6.2 tickets a week over the last four weeks, against 5.0 in the four before."},
        {20, 16, ThroughputTrend::level,
         "Throughput is steady at about 4.0 tickets a week over the last four weeks (5.0 in the four before)."},
        {20, 15, ThroughputTrend::down,
         "Throughput is falling: 3.8 tickets a week over the last four weeks, against 5.0 in the four before."},
        {0, 1, ThroughputTrend::up,
         "Throughput is rising: 0.2 tickets a week over the last four weeks, against 0.0 in the four before."},
    };
    for (const Case& c : cases) {
        // Each case on a project of its own.
        auto own = Persistence::makeContainer(true);
        ModelContext& ctx = own->mainContext();
        Project* p = ctx.insert(std::make_unique<Project>(QStringLiteral("P"), QStringLiteral("P"), at(2026, 1, 1)));
        BoardColumn* d =
            ctx.insert(std::make_unique<BoardColumn>(QStringLiteral("Done"), 0, ColumnType::done, std::nullopt));
        d->setProject(p);
        const auto finish = [&](int window, int count) {
            // Picks the middle day of the window. Window 12 covers the last seven days and gives
            // `asOf` minus 3; window 9 gives minus 24, or 6 June; window 5 gives minus 52, or 9
            // May.
            const CivilDate day = asOf.addingDays(-7 * (12 - window) - 3);
            for (int i = 0; i < count; ++i) {
                Ticket* t = ctx.insert(std::make_unique<Ticket>(i, QStringLiteral("t"), QString(),
                                                                TicketPriority::medium, 0, at(2026, 1, 2)));
                t->setProject(p);
                t->setColumn(d);
                t->setCompletedAt(utcMidnight(day));
            }
        };
        // Windows 5 and 9 are the oldest of their groups of four, so a range that started one
        // window late would lose these tickets.
        finish(5, c.prior);
        finish(9, c.recent);
        finish(1, 7); // windows 1 to 4 take no part
        const FlowHealth health = flowHealth(*p, now);
        EXPECT_EQ(health.trend, c.trend) << c.sentence;
        EXPECT_DOUBLE_EQ(health.priorThroughput, c.prior / 4.0);
        EXPECT_DOUBLE_EQ(health.recentThroughput, c.recent / 4.0);
        ASSERT_FALSE(health.notes.isEmpty());
        EXPECT_EQ(health.notes[0], QLatin1String(c.sentence));
    }
}

TEST_F(FlowHealthTest, NothingFinishedOnAYoungProject)
{
    // Created on 20 June. The window starting on the 24th is the only one to begin after that,
    // hence one real week.
    project->setCreatedAt(utcMidnight(asOf.addingDays(-10)));
    const FlowHealth health = flowHealth(*project, now);
    EXPECT_EQ(health.trend, ThroughputTrend::level);
    EXPECT_EQ(health.cycle, std::nullopt);
    EXPECT_EQ(health.ageingOverP85, 0);
    EXPECT_EQ(health.realWeeks, 1);
    EXPECT_EQ(health.notes,
              (QStringList{
                  "Throughput is steady at about 0.0 tickets a week over the last four weeks (0.0 in the four before).",
                  noCycle, "Only 1 week of real history exist, so read the trends with caution."}));
}

TEST_F(FlowHealthTest, RealWeeksCountWindowsStartingAtOrAfterCreation)
{
    const Instant oldestWindowStart = utcMidnight(asOf.addingDays(-83));
    struct Case {
        Instant created;
        int64_t realWeeks;
    };
    // Windows start 83, 76 and so on down to 6 days before `asOf`. Creation 20 days back coincides
    // with one start and leaves those at 20, 13 and 6 days, so 3. At `now`, 15:00 on the last day,
    // even the newest window has already begun, which gives 0.
    const Case cases[] = {
        {oldestWindowStart.addingSeconds(-1), 12}, {oldestWindowStart, 12},
        {oldestWindowStart.addingSeconds(1), 11}, // created during a window's first day
        {utcMidnight(asOf.addingDays(-20)), 3},    {now, 0},
    };
    for (const Case& c : cases) {
        project->setCreatedAt(c.created);
        EXPECT_EQ(flowHealth(*project, now).realWeeks, c.realWeeks);
    }
}

TEST_F(FlowHealthTest, AgeingAndBreachesCountedFromTheBoard)
{
    setUp12WeeksOfHistory();
    Ticket* quick = finishedTicket(at(2026, 6, 20));
    quick->setStartedAt(at(2026, 6, 18)); // a cycle of 2 days
    // With one finished ticket, both percentiles are its 2 days. Ageing means strictly older than
    // that, so 2.5 and 9.0 count and exactly 2.0 does not.
    for (double age : {1.0, 2.0, 2.5, 9.0}) {
        Ticket* t = newTicket(doing);
        t->setStartedAt(now.addingSeconds(-age * 86'400.0));
    }
    // Four tickets against three is a breach, reported with the column's id, name, count and
    // limit.
    doing->setWIPLimit(3);
    const FlowHealth health = flowHealth(*project, now);
    ASSERT_TRUE(health.cycle);
    EXPECT_EQ(health.cycle->count, 1);
    EXPECT_EQ(health.inProgress, 4);
    EXPECT_EQ(health.ageingOverP85, 2);
    EXPECT_EQ(health.wipBreaches, (std::vector<WIPBreach>{{doing->id(), QStringLiteral("Doing"), 4, 3}}));
    EXPECT_EQ(health.realWeeks, 12);
    // Skips the throughput sentence, which the trend test covers.
    EXPECT_EQ(health.notes.mid(1),
              (QStringList{"Half of the tickets finished in the last 12 weeks took 2.0 days or less from start to "
                           "finish, and 85% took 2.0 days or less (1 ticket).",
                           "2 tickets in progress are older than 85% of finished work and probably need attention.",
                           "Doing holds 4 tickets against a limit of 3."}));
}

TEST(FlowHealthNotes, SentencesAndTheirPluralRules)
{
    const auto cycle = [](int64_t count, double p50, double p85) {
        CycleTimeSummary s;
        s.count = count;
        s.p50 = p50;
        s.p85 = p85;
        return s;
    };
    const auto notesOf = [](const FlowHealth& h) { return flowHealthNotes(h).mid(1); };

    FlowHealth health;
    health.realWeeks = 12;
    // The number of decimals is chosen before rounding: 9.96 is below 10 and keeps one, giving
    // "10.0", while 10.4 has none and gives "10".
    health.cycle = cycle(7, 9.96, 10.4);
    EXPECT_EQ(notesOf(health), (QStringList{"Half of the tickets finished in the last 12 weeks took 10.0 days or less "
                                            "from start to finish, and 85% took 10 days or less (7 tickets)."}));
    health.cycle = cycle(1, 3.5, 3.5);
    EXPECT_EQ(notesOf(health)[0],
              QStringLiteral("Half of the tickets finished in the last 12 weeks took 3.5 days or "
                             "less from start to finish, and 85% took 3.5 days or less (1 ticket)."));
    health.cycle = cycle(3, 10.5, 12.5); // "%.0f" rounds halves to even, as printf does
    EXPECT_EQ(notesOf(health)[0],
              QStringLiteral("Half of the tickets finished in the last 12 weeks took 10 days or "
                             "less from start to finish, and 85% took 12 days or less (3 tickets)."));

    struct Ageing {
        int64_t over, inProgress;
        bool withCycle;
        const char* sentence; // none: no ageing sentence
    };
    // The sentence needs both a cycle time to compare with and something in progress. When both
    // exist and nothing is too old, a reassuring sentence appears instead of silence.
    const Ageing ageing[] = {
        {1, 4, true, "1 ticket in progress is older than 85% of finished work and probably need attention."},
        {3, 4, true, "3 tickets in progress are older than 85% of finished work and probably need attention."},
        {0, 4, true, "No in-progress ticket is older than 85% of finished work."},
        {0, 4, false, nullptr},
        {0, 0, true, nullptr},
    };
    for (const Ageing& a : ageing) {
        FlowHealth h;
        h.realWeeks = 12;
        h.ageingOverP85 = a.over;
        h.inProgress = a.inProgress;
        if (a.withCycle)
            h.cycle = cycle(2, 1, 1);
        // The cycle sentence or its replacement comes first, so an ageing sentence makes two notes
        // and its absence leaves one.
        const QStringList notes = notesOf(h);
        if (a.sentence) {
            ASSERT_EQ(notes.size(), 2);
            EXPECT_EQ(notes[1], QLatin1String(a.sentence));
        } else {
            EXPECT_EQ(notes.size(), 1);
        }
    }

    FlowHealth breaches;
    breaches.realWeeks = 12;
    // Gives one sentence per breach, in vector order. A limit of 0 is reported like any other, and
    // the noun stays "tickets" for a count of 1.
    breaches.wipBreaches = {{QUuid(), QStringLiteral("Review"), 3, 2}, {QUuid(), QStringLiteral("Done"), 1, 0}};
    EXPECT_EQ(notesOf(breaches), (QStringList{noCycle, "Review holds 3 tickets against a limit of 2.",
                                              "Done holds 1 tickets against a limit of 0."}));

    // The noun is singular for 1 alone; 0 takes the plural.
    const std::pair<int64_t, const char*> history[] = {
        {0, "Only 0 weeks of real history exist, so read the trends with caution."},
        {1, "Only 1 week of real history exist, so read the trends with caution."},
        {3, "Only 3 weeks of real history exist, so read the trends with caution."},
    };
    for (const auto& [weeks, sentence] : history) {
        FlowHealth h;
        h.realWeeks = weeks;
        EXPECT_EQ(notesOf(h), (QStringList{noCycle, QLatin1String(sentence)}));
    }
    FlowHealth fourWeeks;
    // Four weeks is the first length without the caution; three still gets it.
    fourWeeks.realWeeks = 4;
    EXPECT_EQ(notesOf(fourWeeks), QStringList{noCycle});
}

} // namespace
