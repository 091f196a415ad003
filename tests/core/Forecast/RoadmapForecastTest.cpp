#include "Forecast/RoadmapForecast.h"

#include <gtest/gtest.h>

#include "ForecastTestSupport.h"
#include "MonteCarlo.h"

namespace {

const CivilDate asOf(2026, 3, 2);

RoadmapEpicNode epic(int n, const char* name, int64_t open, std::vector<int> predecessors = {},
                     int64_t startOffsetDays = 0, std::optional<int64_t> dueOffset = {})
{
    RoadmapEpicNode node;
    node.id = testID(n);
    node.name = QString::fromUtf8(name);
    node.open = open;
    node.startOffsetDays = startOffsetDays;
    if (dueOffset)
        node.dueDay = asOf.addingDays(*dueOffset);
    for (int p : predecessors)
        node.predecessors.push_back(testID(p));
    return node;
}

RoadmapForecastInput roadmap(std::vector<RoadmapEpicNode> epics,
                             std::vector<PeriodCount> history = constantHistory(asOf))
{
    return {asOf, std::move(history), std::move(epics), {}};
}

std::vector<QUuid> ids(std::initializer_list<int> numbers)
{
    std::vector<QUuid> result;
    for (int n : numbers)
        result.push_back(testID(n));
    return result;
}

} // namespace

TEST(RoadmapTopologicalOrder, LayersByDependencyThenName)
{
    const std::vector<RoadmapEpicNode> epics = {
        epic(1, "delta", 1, {3}), epic(2, "Beta", 1),
        epic(3, "alpha", 1),      epic(4, "gamma", 1, {1, 99}), // 99 is no epic here: ignored
        epic(5, "alpha", 1),                                    // same name: keeps its input order
    };
    // Layer 1: Beta, alpha (3), alpha (5) (capitals first); layer 2: delta; layer 3: gamma.
    EXPECT_EQ(RoadmapForecastInput::topologicalOrder(epics), ids({2, 3, 5, 1, 4}));
}

TEST(RoadmapTopologicalOrder, LoopsReleaseTheFirstByName)
{
    const std::vector<RoadmapEpicNode> epics = {
        epic(1, "C", 1, {2}), epic(2, "B", 1, {1}), epic(3, "D", 1, {1}), epic(4, "A", 1, {4}), // waits on itself
    };
    // A released alone; then B alone (B and C wait on each other); then C; then D.
    EXPECT_EQ(RoadmapForecastInput::topologicalOrder(epics), ids({4, 2, 1, 3}));
    EXPECT_TRUE(RoadmapForecastInput::topologicalOrder({}).empty());
}

TEST(RoadmapForecast, StartOffsetUsesMicrosecondRounding)
{
    // 22 days are 3.142857… weeks; plus one week of work. The product with 7
    // is 28.999999999999996 days, which a plain floor would turn into 28.
    const RoadmapForecast forecast = roadmap({epic(1, "A", 5, {}, 22)}).run();
    const EpicSchedule& a = forecast.epics.at(testID(1));
    EXPECT_EQ(a.p50, asOf.addingDays(29));
    EXPECT_EQ(a.p85, asOf.addingDays(29));
    EXPECT_EQ(forecast.projectDates.at(50), asOf.addingDays(29));
    EXPECT_EQ(forecast.projectDates.at(95), asOf.addingDays(29));
    EXPECT_EQ(forecast.longestChain, ids({1}));
    EXPECT_TRUE(a.isOnLongestChain);
    EXPECT_EQ(forecast.iterations, 10000);
    EXPECT_FALSE(forecast.inconclusive);
    EXPECT_EQ(forecast.history, constantHistory(asOf));
}

TEST(RoadmapForecast, SuccessorWaitsForItsPredecessorRunByRun)
{
    const RoadmapForecast forecast = roadmap({epic(2, "B", 5, {1}), epic(1, "A", 5), epic(3, "C", 10)}).run();
    EXPECT_EQ(forecast.epics.at(testID(1)).p85, asOf.addingDays(7));
    EXPECT_EQ(forecast.epics.at(testID(2)).p85, asOf.addingDays(14)) << "a week after A";
    EXPECT_EQ(forecast.epics.at(testID(2)).p50, asOf.addingDays(14));
    EXPECT_EQ(forecast.epics.at(testID(3)).p85, asOf.addingDays(14));
    // B and C end together; B's name comes first, so the chain runs A, B.
    EXPECT_EQ(forecast.longestChain, ids({1, 2}));
    EXPECT_FALSE(forecast.epics.at(testID(3)).isOnLongestChain);
    EXPECT_EQ(forecast.projectDates.at(85), asOf.addingDays(14));
}

TEST(RoadmapForecast, FinishedPredecessorHoldsNobodyUp)
{
    const RoadmapForecast forecast = roadmap({epic(1, "A", 0, {}, 0, 3), epic(2, "B", 5, {1}, 7)}).run();
    const EpicSchedule& a = forecast.epics.at(testID(1));
    EXPECT_EQ(a.p50, std::nullopt);
    EXPECT_EQ(a.chanceByDue, 100.0);
    EXPECT_FALSE(a.isOnLongestChain);
    EXPECT_EQ(forecast.epics.at(testID(2)).p85, asOf.addingDays(14));
    EXPECT_EQ(forecast.longestChain, ids({2}));
}

TEST(RoadmapForecast, DueDaysGiveChanceAndSlip)
{
    struct Case {
        int64_t dueOffset;
        double chance;
        int64_t slip;
        bool atRisk;
    };
    // One week of work: done on as-of + 7 in every run.
    const Case cases[] = {
        {6, 0, 1, true},    // a day before p85
        {7, 100, 0, false}, // on p85
        {0, 0, 7, true},    // due today: every run takes a week
        {-3, 0, 10, true},  // already past
        {4, 0, 3, true},
    };
    for (const Case& c : cases) {
        const EpicSchedule schedule = roadmap({epic(1, "A", 5, {}, 0, c.dueOffset)}).run().epics.at(testID(1));
        SCOPED_TRACE(c.dueOffset);
        EXPECT_EQ(schedule.chanceByDue, c.chance);
        EXPECT_EQ(schedule.p85SlipDays, c.slip);
        EXPECT_EQ(schedule.isAtRisk(), c.atRisk);
        EXPECT_EQ(schedule.dueDay, asOf.addingDays(c.dueOffset));
    }
    const EpicSchedule undated = roadmap({epic(1, "A", 5)}).run().epics.at(testID(1));
    EXPECT_EQ(undated.chanceByDue, std::nullopt);
    EXPECT_EQ(undated.p85SlipDays, std::nullopt);
    EXPECT_FALSE(undated.isAtRisk());
}

TEST(RoadmapForecast, NoThroughputRunsOutAtTenYearsPerEpic)
{
    const RoadmapForecast forecast = roadmap({epic(1, "A", 5), epic(2, "B", 1, {1})}, constantHistory(asOf, 0)).run();
    EXPECT_TRUE(forecast.inconclusive);
    EXPECT_EQ(forecast.epics.at(testID(1)).p50, asOf.addingDays(3640));
    EXPECT_EQ(forecast.epics.at(testID(1)).p85, asOf.addingDays(3640));
    EXPECT_EQ(forecast.epics.at(testID(2)).p85, asOf.addingDays(7280));
}

TEST(RoadmapForecast, NothingOpen)
{
    RoadmapForecastInput input = roadmap({epic(1, "A", 0, {}, 0, 10), epic(2, "B", 0)});
    input.milestones = {{testID(50), asOf.addingDays(2), testID(1), false}};
    const RoadmapForecast forecast = input.run();
    EXPECT_EQ(forecast.iterations, 0);
    EXPECT_EQ(forecast.epics.size(), 2u);
    EXPECT_EQ(forecast.epics.at(testID(1)).chanceByDue, 100.0);
    EXPECT_EQ(forecast.epics.at(testID(2)).chanceByDue, std::nullopt);
    EXPECT_TRUE(forecast.projectDates.empty());
    EXPECT_TRUE(forecast.longestChain.empty());
    EXPECT_FALSE(forecast.inconclusive);
    EXPECT_EQ(forecast.milestoneChances, (std::map<QUuid, double>{{testID(50), 100.0}}));
}

TEST(RoadmapForecast, MilestoneChances)
{
    RoadmapForecastInput input = roadmap({epic(1, "A", 5), epic(2, "B", 0)});
    input.milestones = {
        {testID(50), asOf.addingDays(7), testID(1), false}, // done by then in every run
        {testID(51), asOf.addingDays(6), testID(1), false}, // in none
        {testID(52), asOf.addingDays(30), testID(1), true}, // reached: no entry
        {testID(53), asOf.addingDays(30), std::nullopt, false},
        {testID(54), asOf.addingDays(30), testID(99), false}, // epic unknown
        {testID(55), asOf.addingDays(-30), testID(2), false}, // finished epic
    };
    EXPECT_EQ(input.run().milestoneChances,
              (std::map<QUuid, double>{{testID(50), 100.0}, {testID(51), 0.0}, {testID(55), 100.0}}));
}

TEST(RoadmapForecast, DependencyLoopsStillFinish)
{
    // Restored data can hold loops: A and B wait on each other, C on itself,
    // D waits for the loop.
    const RoadmapForecast forecast =
        roadmap({epic(1, "A", 5, {2}), epic(2, "B", 5, {1}), epic(3, "C", 5, {3}), epic(4, "D", 5, {2})}).run();
    EXPECT_EQ(forecast.epics.at(testID(1)).p85, asOf.addingDays(7)) << "first by name does not wait";
    EXPECT_EQ(forecast.epics.at(testID(2)).p85, asOf.addingDays(14));
    EXPECT_EQ(forecast.epics.at(testID(3)).p85, asOf.addingDays(7));
    EXPECT_EQ(forecast.epics.at(testID(4)).p85, asOf.addingDays(21));
    EXPECT_EQ(forecast.longestChain, ids({1, 2, 4}));

    // The chain's end inside a loop: the walk stops where it comes back.
    const RoadmapForecast loop = roadmap({epic(1, "A", 5, {2}), epic(2, "B", 5, {1})}).run();
    EXPECT_EQ(loop.longestChain, ids({1, 2}));
}

TEST(RoadmapForecast, SameResultOnAnyNumberOfThreads)
{
    // Forty epics in chains with mixed sizes, offsets, due days and a loop.
    std::vector<RoadmapEpicNode> epics;
    std::vector<RoadmapMilestoneNode> milestones;
    for (int i = 0; i < 40; ++i) {
        std::vector<int> predecessors;
        if (i % 5 != 0)
            predecessors.push_back(i - 1);
        if (i % 7 == 3)
            predecessors.push_back(i / 2);
        const std::string name = "Epic " + std::to_string(i * 37 % 40);
        epics.push_back(epic(i, name.c_str(), (i * 13) % 9, predecessors, (i * 11) % 30, (i * 17) % 120 - 10));
        milestones.push_back({testID(1000 + i), asOf.addingDays(i * 3), testID(i), i % 4 == 0});
    }
    epics[5].predecessors.push_back(testID(9)); // a loop 5 → 9 → … → 5
    RoadmapForecastInput input{asOf, historyOf(asOf, {0, 3, 7, 2, 9, 4, 4, 1, 6, 0, 8, 5}), epics, milestones};

    const RoadmapForecast sequential = input.run(1);
    EXPECT_EQ(input.run(8), sequential);
    EXPECT_EQ(input.run(3), sequential);
    EXPECT_EQ(input.run(), sequential);
    EXPECT_EQ(sequential.epics.size(), 40u);
    EXPECT_FALSE(sequential.longestChain.empty());
    EXPECT_EQ(sequential.iterations, 10000);

    // Moving an epic changes its seed but nothing else about the answer's shape.
    std::swap(input.epics[1], input.epics[2]);
    EXPECT_EQ(input.run().epics.size(), 40u);
}
