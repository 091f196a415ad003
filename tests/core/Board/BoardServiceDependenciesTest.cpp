/*
 * Exercises the rules for epics that wait on one another, from adding and removing a dependency to
 * the queries that read them. Most tests drive the service, which checks a new pair, stores it and
 * saves, and then read the result back through predecessors, successors, waitsOnEpic,
 * epicDependencies or scheduleConflicts. States the service would refuse, such as loops, duplicate
 * pairs and records with a missing end, are written straight into the model with record(). The
 * tests share three epics of one project, A, B and C, which start with no dates and no
 * dependencies.
 */
#include "Board/DependencyQueries.h"

#include "BoardServiceTestSupport.h"

namespace {

constexpr Instant recordedAt = Instant(1'767'225'600); // 2026-01-01 00:00 UTC

class DependenciesTest : public PlanningFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, because addEpic and context() come from it.
        PlanningFixture::SetUp();
        a = addEpic("A");
        b = addEpic("B");
        c = addEpic("C");
        // Saved here so that a later hasChanges() check speaks of the test's own steps and not of
        // these three epics.
        context().save();
    }

    // A record made straight in the model, as a restored backup may hold it.
    EpicDependency* record(Epic* successor, Epic* predecessor)
    {
        // No service check runs here, so loops, repeats and half-empty records can be made.
        // Nothing is saved either: a test that later checks hasChanges() has to save first.
        EpicDependency* made = context().insert(std::make_unique<EpicDependency>(Instant(0)));
        made->setPredecessor(predecessor);
        made->setSuccessor(successor);
        return made;
    }

    Epic* a = nullptr;
    Epic* b = nullptr;
    Epic* c = nullptr;
};

TEST_F(DependenciesTest, AddRecordsTheSuccessorWaitingForThePredecessor)
{
    EpicDependency* dependency = service().addEpicDependency(*a, *b, recordedAt);
    EXPECT_EQ(dependency->successor(), a);
    EXPECT_EQ(dependency->predecessor(), b);
    EXPECT_EQ(dependency->createdAt(), recordedAt);
    EXPECT_EQ(predecessors(*a), std::vector<Epic*>{b});
    EXPECT_EQ(successors(*b), std::vector<Epic*>{a});
    EXPECT_TRUE(waitsOnEpic(*a, *b));
    EXPECT_FALSE(waitsOnEpic(*b, *a));
    // The service saves by itself; no test step calls save() between the add and this check.
    EXPECT_FALSE(context().hasChanges());

    service().removeEpicDependency(*a, *b);
    EXPECT_TRUE(predecessors(*a).empty());
    EXPECT_TRUE(successors(*b).empty());
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(DependenciesTest, RemovingAPairTakesEveryRecordOfItAndOnlyThose)
{
    // Two identical records for a waiting on b, one for a waiting on c, and one for the opposite
    // direction, b waiting on a.
    record(a, b);
    record(a, b);
    record(a, c);
    record(b, a);
    context().save();

    service().removeEpicDependency(*a, *b);
    // Both copies of a on b are gone, while a on c and the reversed b on a stay: direction is part
    // of the pair.
    EXPECT_EQ(predecessors(*a), std::vector<Epic*>{c});
    EXPECT_EQ(predecessors(*b), std::vector<Epic*>{a});
    EXPECT_FALSE(context().hasChanges());

    // A pair without records changes nothing, so nothing is saved.
    service().removeEpicDependency(*c, *a);
    // Four records less the two removed above; the call for c on a found none to take.
    EXPECT_EQ(context().count<EpicDependency>(), 2);
}

TEST_F(DependenciesTest, RefusalsComeInOrder)
{
    // Self before the project check, even for an epic without a project.
    Epic* loose = context().insert(std::make_unique<Epic>("Loose", std::nullopt, std::nullopt));
    context().save();
    expectRefusal(context(), PMError::epicDependencyOnSelf(),
                  [&] { service().addEpicDependency(*loose, *loose, recordedAt); });
    EXPECT_EQ(PMError::epicDependencyOnSelf().sentence(), "An epic cannot wait for itself.");

    Epic* elsewhere = addEpic("Elsewhere", makeProject("Other"));
    context().save();
    // Each epic is tried at both ends, since the project check must hold for the waiting epic as
    // well as for the one waited on. A missing project counts as a different one.
    for (Epic* other : {loose, elsewhere}) {
        expectRefusal(context(), PMError::epicsInDifferentProjects(),
                      [&] { service().addEpicDependency(*a, *other, recordedAt); });
        expectRefusal(context(), PMError::epicsInDifferentProjects(),
                      [&] { service().addEpicDependency(*other, *a, recordedAt); });
    }
    EXPECT_EQ(PMError::epicsInDifferentProjects().sentence(), "Epics can only be linked inside one project.");

    service().addEpicDependency(*a, *b, recordedAt);
    // The duplicate test comes before the loop test.
    expectRefusal(context(), PMError::duplicateEpicDependency(),
                  [&] { service().addEpicDependency(*a, *b, recordedAt); });
    EXPECT_EQ(PMError::duplicateEpicDependency().sentence(), "That epic already waits for the other one.");
    // The reversed pair is no duplicate. It fails because a already waits on b, so b waiting on a
    // would close a loop of two.
    expectRefusal(context(), PMError::epicDependencyCycle(), [&] { service().addEpicDependency(*b, *a, recordedAt); });
    EXPECT_EQ(PMError::epicDependencyCycle().sentence(), "That would make the epics wait on each other in a loop.");
}

TEST_F(DependenciesTest, ThreeEpicLoopIsRefusedButASecondPathIsNot)
{
    service().addEpicDependency(*a, *b, recordedAt);
    service().addEpicDependency(*b, *c, recordedAt);
    // With a on b and b on c stored, c on a would close the loop a, b, c, a. A check of direct
    // neighbours alone would miss it.
    expectRefusal(context(), PMError::epicDependencyCycle(), [&] { service().addEpicDependency(*c, *a, recordedAt); });
    EXPECT_TRUE(c->waitsOn().empty());

    // c waits on nothing, so a direct a on c only adds a second way to an epic that a already
    // reaches through b.
    EXPECT_NO_THROW(service().addEpicDependency(*a, *c, recordedAt));
    EXPECT_EQ(predecessors(*a), (std::vector<Epic*>{b, c}));
    EXPECT_EQ(epicDependencies(*project).size(), 3u);
}

TEST_F(DependenciesTest, WalksEndOnLoopsAlreadyInTheStore)
{
    // The loop a, b, c, a cannot be built through the service, whose last add would be refused.
    record(a, b);
    record(b, c);
    record(c, a);
    Epic* d = addEpic("D");
    context().save();

    EXPECT_TRUE(waitsOnEpic(*a, *c));
    // D is never found, so the walk has to go round the whole loop and still stop. Without a note
    // of the epics already visited it would not end.
    EXPECT_FALSE(waitsOnEpic(*a, *d));
    // Nothing in the loop waits on D, so D may wait on a. After that a on D is refused, because D
    // reaches a.
    EXPECT_NO_THROW(service().addEpicDependency(*d, *a, recordedAt));
    expectRefusal(context(), PMError::epicDependencyCycle(), [&] { service().addEpicDependency(*a, *d, recordedAt); });
}

TEST_F(DependenciesTest, NeighboursAreSortedByPlainNameAndSkipMissingEnds)
{
    Epic* beta = addEpic("Beta");
    Epic* alpha = addEpic("alpha");
    record(a, alpha);
    record(a, beta);
    EpicDependency* broken = record(a, c);
    // The record keeps its successor a but names no predecessor, so a has three records and two
    // neighbours.
    broken->setPredecessor(nullptr);
    record(beta, b);
    record(alpha, b);
    context().save();

    // The order is case-sensitive: "Beta" comes before "alpha" because capital letters have lower
    // character codes than small ones.
    EXPECT_EQ(predecessors(*a), (std::vector<Epic*>{beta, alpha}));
    EXPECT_EQ(successors(*b), (std::vector<Epic*>{beta, alpha}));
    EXPECT_TRUE(predecessors(*c).empty());
    // Listed under their successors, in the order of the project's epics.
    const std::vector<EpicDependency*> all = epicDependencies(*project);
    // The record without a predecessor is still listed. Places 0 to 2 belong to a, 3 to beta and 4
    // to alpha. The assertion stops the test before a short list is indexed.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0]->successor(), a);
    EXPECT_EQ(all[3]->successor(), beta);
    EXPECT_EQ(all[4]->successor(), alpha);
}

TEST_F(DependenciesTest, ScheduleConflictsCountWholeCalendarDays)
{
    const QTimeZone berlin("Europe/Berlin");
    const UserCalendar calendar{berlin, Qt::Monday};
    // The predecessor is due on 10 March late in the evening.
    b->setDueDate(at(berlin, 2026, 3, 10, 23, 30));
    record(a, b);
    struct Case {
        int startDay, startHour;
        std::optional<int64_t> overlap;
    };
    // A start at 00:00 on the 10th is 23.5 hours before the due time, yet on the same day, so it
    // is no conflict. A start at 23:00 on the 9th is 24.5 hours before it and counts 1 day; the
    // 1st gives 10 - 1 = 9.
    const Case cases[] = {
        {10, 0, std::nullopt}, {10, 23, std::nullopt}, {9, 23, 1}, {1, 0, 9}, {11, 0, std::nullopt},
    };
    for (const Case& test : cases) {
        a->setStartDate(at(berlin, 2026, 3, test.startDay, test.startHour));
        const auto conflicts = scheduleConflicts(*project, calendar);
        if (!test.overlap) {
            EXPECT_TRUE(conflicts.empty()) << "start on " << test.startDay;
            continue;
        }
        ASSERT_EQ(conflicts.size(), 1u) << "start on " << test.startDay;
        EXPECT_EQ(conflicts[0].predecessor, b);
        EXPECT_EQ(conflicts[0].successor, a);
        EXPECT_EQ(conflicts[0].overlapDays, *test.overlap);
    }

    a->setStartDate(std::nullopt);
    EXPECT_TRUE(scheduleConflicts(*project, calendar).empty());
    // The start is put back so that the missing due date is the one reason left for finding no
    // conflict.
    a->setStartDate(at(berlin, 2026, 3, 1));
    b->setDueDate(std::nullopt);
    EXPECT_TRUE(scheduleConflicts(*project, calendar).empty());
}

TEST_F(DependenciesTest, ScheduleConflictsSortBySuccessorThenPredecessorName)
{
    const UserCalendar utc{QTimeZone::utc(), Qt::Monday};
    Epic* beta = addEpic("Beta");
    Epic* alpha = addEpic("alpha");
    // With each epic running from day 0 to day 10, each record below is a conflict of 10 days and
    // only the order is in question.
    for (Epic* epic : {a, b, c, beta, alpha}) {
        epic->setStartDate(Instant(0));
        epic->setDueDate(Instant(10 * 86'400));
    }
    // Inserted against the expected order, which is beta on a, beta on c, alpha on b: successor
    // name first, then predecessor name, capitals before small letters.
    record(alpha, b);
    record(beta, c);
    record(beta, a);
    const auto conflicts = scheduleConflicts(*project, utc);
    ASSERT_EQ(conflicts.size(), 3u);
    EXPECT_EQ(conflicts[0].successor, beta);
    EXPECT_EQ(conflicts[0].predecessor, a);
    EXPECT_EQ(conflicts[1].predecessor, c);
    EXPECT_EQ(conflicts[2].successor, alpha);
    EXPECT_EQ(conflicts[2].overlapDays, 10);
}

} // namespace
