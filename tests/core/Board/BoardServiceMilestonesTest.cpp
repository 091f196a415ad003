/*
 * Exercises creating, editing, completing and deleting milestones through the service, and the
 * order that sortedMilestones gives them. The tests act on a project held by the fixture and read
 * results back through the returned model pointers. Checks that hasChanges() is false after
 * accepted calls show that the service saves its own work, so a caller needs no save afterwards.
 * Refused calls go through expectRefusal, which is given the exact error.
 */
#include "Board/MilestoneQueries.h"

#include "BoardServiceTestSupport.h"

namespace {

using MilestonesTest = PlanningFixture;

// The creation order differs from the expected order, so returning milestones as inserted would
// fail. Beta and alpha share noon, and the plain comparison puts the capital B (0x42) before the
// small a (0x61). Aardvark would lead by name, but its 18:00 date puts it last.
TEST_F(MilestonesTest, SortedByInstantThenPlainName)
{
    const QTimeZone utc = QTimeZone::utc();
    const Instant noon = at(utc, 2026, 3, 10, 12);
    Milestone* late = service().createMilestone(*project, "Aardvark", at(utc, 2026, 3, 10, 18), nullptr, "");
    Milestone* alpha = service().createMilestone(*project, "alpha", noon, nullptr, "");
    Milestone* beta = service().createMilestone(*project, "Beta", noon, nullptr, "");
    Milestone* early = service().createMilestone(*project, "Zulu", at(utc, 2026, 3, 10, 8), nullptr, "");
    Milestone* first = service().createMilestone(*project, "Kickoff", at(utc, 2026, 1, 5), nullptr, "");
    EXPECT_EQ(sortedMilestones(*project), (std::vector<Milestone*>{first, early, beta, alpha, late}));
}

TEST_F(MilestonesTest, CreateAndUpdateTrimAndKeepEpicsInTheProject)
{
    Epic* epic = addEpic("Checkout");
    Epic* foreign = addEpic("Foreign", makeProject("Other"));
    context().save();

    expectRefusal(context(), PMError::emptyText(),
                  [&] { service().createMilestone(*project, "   \n", Instant(1), nullptr, ""); });
    expectRefusal(context(), PMError::epicsInDifferentProjects(),
                  [&] { service().createMilestone(*project, "Launch", Instant(1), foreign, ""); });

    // The fractional instant must come back as exactly 1.5, so dates may not be rounded to whole
    // seconds. Details may be blank, unlike the name, and are stored as an empty text.
    Milestone* milestone = service().createMilestone(*project, "  Launch  ", Instant(1.5), epic, " \n ");
    EXPECT_EQ(milestone->name(), "Launch");
    EXPECT_EQ(milestone->details(), "");
    EXPECT_EQ(milestone->date(), Instant(1.5));
    EXPECT_EQ(milestone->epic(), epic);
    EXPECT_EQ(milestone->project(), project);
    EXPECT_FALSE(milestone->isDone());
    EXPECT_FALSE(context().hasChanges());

    expectRefusal(context(), PMError::emptyText(),
                  [&] { service().updateMilestone(*milestone, "", Instant(2), nullptr, ""); });
    expectRefusal(context(), PMError::epicsInDifferentProjects(),
                  [&] { service().updateMilestone(*milestone, "Launch", Instant(2), foreign, ""); });
    EXPECT_EQ(milestone->epic(), epic);

    // The milestone is marked first so that the edit has a completion instant to preserve;
    // updateMilestone takes no argument for it.
    service().setMilestone(*milestone, true, Instant(3));
    service().updateMilestone(*milestone, " Go live ", Instant(2), nullptr, " Ship it ");
    EXPECT_EQ(milestone->name(), "Go live");
    EXPECT_EQ(milestone->date(), Instant(2));
    EXPECT_EQ(milestone->epic(), nullptr);
    EXPECT_EQ(milestone->details(), "Ship it");
    EXPECT_EQ(milestone->completedAt(), Instant(3)) << "an edit keeps the reached state";
    EXPECT_FALSE(context().hasChanges());
}

// The epic's project is compared with the milestone's, and having none on both sides counts as a
// match. The same loose epic is refused as soon as the milestone belongs to a project.
TEST_F(MilestonesTest, EpicWithoutProjectPassesOnlyForAMilestoneWithoutOne)
{
    Epic* loose = context().insert(std::make_unique<Epic>("Loose", std::nullopt, std::nullopt));
    // createMilestone needs a project by reference, so a milestone without one has to be inserted
    // directly.
    Milestone* orphan = context().insert(std::make_unique<Milestone>("Orphan", Instant(0)));
    context().save();
    EXPECT_NO_THROW(service().updateMilestone(*orphan, "Orphan", Instant(0), loose, ""));
    expectRefusal(context(), PMError::epicsInDifferentProjects(),
                  [&] { service().createMilestone(*project, "Launch", Instant(1), loose, ""); });
}

TEST_F(MilestonesTest, MarkingReachedAndDeleting)
{
    Milestone* milestone = service().createMilestone(*project, "Launch", Instant(1), nullptr, "");
    // When the flag is false the instant is ignored and completedAt stays empty. Marking a reached
    // milestone again overwrites the instant, so 5 followed by 7 leaves 7.
    service().setMilestone(*milestone, false, Instant(5));
    EXPECT_EQ(milestone->completedAt(), std::nullopt);
    service().setMilestone(*milestone, true, Instant(5));
    service().setMilestone(*milestone, true, Instant(7));
    EXPECT_EQ(milestone->completedAt(), Instant(7));
    service().setMilestone(*milestone, false, Instant(8));
    EXPECT_FALSE(milestone->isDone());

    service().deleteMilestone(*milestone);
    EXPECT_TRUE(project->milestones().empty());
    EXPECT_FALSE(context().hasChanges());
}

} // namespace
