/*
 * Checks how moving a ticket into a column type changes its start and completion instants.
 * FlowRules::apply takes the old FlowState, the target type and the current instant, and returns
 * the new state, so moves are chained by feeding each result into the next call. Cycle time is
 * then derived from the two instants.
 */
#include "Model/FlowRules.h"

#include <gtest/gtest.h>

namespace {

// The three instants differ, so an expected state shows whether a value was kept or newly stamped
// with kNow.
const Instant kStart(1'000.0);
const Instant kDone(5'000.0);
const Instant kNow(9'000.0);

struct FlowCase {
    const char* name;
    FlowState before;
    ColumnType target;
    FlowState expected;
};

// The whole rule: every state a ticket can be in, moved into every column type.
const FlowCase kFlowTable[] = {
    {"fresh into backlog", {}, ColumnType::backlog, {}},
    {"fresh into in progress", {}, ColumnType::inProgress, {kNow, std::nullopt}},
    {"fresh into done", {}, ColumnType::done, {kNow, kNow}},
    {"started into backlog", {kStart, std::nullopt}, ColumnType::backlog, {kStart, std::nullopt}},
    {"started into in progress", {kStart, std::nullopt}, ColumnType::inProgress, {kStart, std::nullopt}},
    {"started into done", {kStart, std::nullopt}, ColumnType::done, {kStart, kNow}},
    {"finished into backlog", {kStart, kDone}, ColumnType::backlog, {kStart, std::nullopt}},
    {"finished into in progress", {kStart, kDone}, ColumnType::inProgress, {kStart, std::nullopt}},
    {"finished into done", {kStart, kDone}, ColumnType::done, {kStart, kDone}},
    {"completion without start into backlog", {std::nullopt, kDone}, ColumnType::backlog, {}},
    {"completion without start into in progress", {std::nullopt, kDone}, ColumnType::inProgress, {kNow, std::nullopt}},
    {"completion without start into done", {std::nullopt, kDone}, ColumnType::done, {std::nullopt, kDone}},
};

} // namespace

TEST(FlowRules, MovesEveryStateIntoEveryColumnType)
{
    for (const FlowCase& c : kFlowTable) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FlowRules::apply(c.before, c.target, kNow), c.expected);
    }
}

// Re-entering done at u keeps t, but going through backlog clears the completion, so the next
// finish is stamped w while the start stays s.
TEST(FlowRules, AJourneyAcrossTheBoardKeepsTheFirstStartAndTheLatestFinish)
{
    const Instant s(100.0), t(200.0), u(300.0), v(400.0), w(500.0);
    FlowState flow = FlowRules::apply({}, ColumnType::inProgress, s);
    flow = FlowRules::apply(flow, ColumnType::done, t);
    EXPECT_EQ(flow, (FlowState{s, t}));
    flow = FlowRules::apply(flow, ColumnType::done, u); // a second Done column
    EXPECT_EQ(flow, (FlowState{s, t}));
    flow = FlowRules::apply(flow, ColumnType::backlog, v);
    EXPECT_EQ(flow, (FlowState{s, std::nullopt}));
    flow = FlowRules::apply(flow, ColumnType::done, w);
    EXPECT_EQ(flow, (FlowState{s, w}));
}

TEST(FlowState, CycleTimeIsUnroundedDaysAndNeedsBothInstants)
{
    const Instant jan1(1'767'225'600.0); // 2026-01-01T00:00Z
    // 36 hours are 129,600 seconds, and divided by 86,400 that is 1.5 days.
    const Instant jan2noon = jan1.addingSeconds(36 * 3600.0);
    EXPECT_DOUBLE_EQ(*FlowState(jan1, jan2noon).cycleTimeDays(), 1.5);
    // A completion before the start gives a negative value; it is not clamped to zero.
    EXPECT_DOUBLE_EQ(*FlowState(jan2noon, jan1).cycleTimeDays(), -1.5);
    // A fresh ticket moved straight into done gets the same instant twice, hence zero days and not
    // a missing value.
    EXPECT_DOUBLE_EQ(*FlowRules::apply({}, ColumnType::done, jan1).cycleTimeDays(), 0.0);
    EXPECT_FALSE(FlowState(jan1, std::nullopt).cycleTimeDays());
    EXPECT_FALSE(FlowState(std::nullopt, jan1).cycleTimeDays());
    EXPECT_FALSE(FlowState().cycleTimeDays());
}
