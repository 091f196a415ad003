/*
 * Checks workload, which gives one row for each person with open or recently finished work, and
 * one for unassigned tickets. Each test sets up tickets, calls workload with an instant, a window
 * of 28 days and a calendar, and compares the rows. Two kinds of time meet here: the recent window
 * is measured in exact seconds back from `now`, while overdue goes by calendar days and so changes
 * with the time zone.
 */
#include "Reports/Workload.h"

#include "ReportTestSupport.h"

namespace {

class WorkloadTest : public ReportTest {
protected:
    // Late afternoon, so that a ticket can be due earlier on the same day without being overdue.
    Instant now = at(2026, 3, 10, 17);

    Ticket* assigned(Person* person, BoardColumn* column)
    {
        Ticket* ticket = newTicket(column);
        ticket->setAssignee(person);
        return ticket;
    }
    static QStringList names(const std::vector<WorkloadRow>& rows)
    {
        QStringList result;
        for (const WorkloadRow& row : rows)
            result.append(row.name);
        return result;
    }
};

TEST_F(WorkloadTest, NoRowsWithoutOpenOrRecentWork)
{
    EXPECT_TRUE(workload(*project, now, 28, utc).empty());
    Person* kofi = newPerson(QStringLiteral("Kofi"));
    // Open by its column, but archiving takes it out of the open counts.
    Ticket* archivedOpen = assigned(kofi, backlog);
    archivedOpen->setArchivedAt(at(2026, 3, 1));
    Ticket* longAgo = assigned(kofi, done);
    // One day outside the 28-day window. With nothing else to count, Kofi gets no row at all, not
    // a row of zeros.
    longAgo->setCompletedAt(now.addingSeconds(-29 * 86'400.0));
    EXPECT_TRUE(workload(*project, now, 28, utc).empty());
}

TEST_F(WorkloadTest, MostOpenWorkFirstThenByNameUnassignedLast)
{
    Person* lena = newPerson(QStringLiteral("Lena"));
    Person* kofi = newPerson(QStringLiteral("Kofi"));
    Person* mateo = newPerson(QStringLiteral("mateo"));
    // Four unassigned tickets are more than Lena or mateo has, yet that row must still come last.
    for (int i = 0; i < 4; ++i)
        newTicket(backlog);
    for (int i = 0; i < 3; ++i) {
        // mateo and Lena tie at three. His ticket is created first each time, so Lena can only
        // lead by name.
        assigned(mateo, backlog);
        assigned(lena, doing);
    }
    for (int i = 0; i < 5; ++i)
        assigned(kofi, backlog);

    const auto rows = workload(*project, now, 28, utc);
    EXPECT_EQ(names(rows), (QStringList{"Kofi", "Lena", "mateo", "Unassigned"}));
    // A person's row carries the ID in upper case without braces; the unassigned row has a fixed
    // word instead.
    EXPECT_EQ(rows[0].id, kofi->id().toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(rows[3].id, QStringLiteral("unassigned"));
    EXPECT_EQ(rows[1].inProgress, 3);
    EXPECT_EQ(rows[1].open(), 3);
}

TEST_F(WorkloadTest, RecentWindowIncludesBothEnds)
{
    struct Case {
        const char* what;
        // Negative values lie after `now`: -1 completes the ticket a second in the future, which
        // does not count.
        double secondsBeforeNow;
        int64_t doneRecently;
    };
    const Case cases[] = {
        {"27 days ago", 27 * 86'400.0, 1},
        {"exactly at since", 28 * 86'400.0, 1},
        {"a second before since", 28 * 86'400.0 + 1, 0},
        {"exactly now", 0, 1},
        {"after now", -1, 0},
    };
    for (const Case& c : cases) {
        // A new store for each case keeps earlier tickets out of the count. It owns everything
        // inserted below, so it must outlive the call to workload.
        auto container2 = Persistence::makeContainer(true);
        ModelContext& ctx = container2->mainContext();
        Project* p = ctx.insert(std::make_unique<Project>(QStringLiteral("P"), QStringLiteral("P"), at(2026, 1, 1)));
        Person* person = ctx.insert(std::make_unique<Person>(QStringLiteral("Ada"), std::nullopt));
        Ticket* t = ctx.insert(
            std::make_unique<Ticket>(1, QStringLiteral("t"), QString(), TicketPriority::medium, 0, at(2026, 1, 2)));
        t->setProject(p);
        t->setAssignee(person);
        t->setArchivedAt(now); // archived tickets count when finished in the window, and nowhere else
        t->setCompletedAt(now.addingSeconds(-c.secondsBeforeNow));
        const auto rows = workload(*p, now, 28, utc);
        if (c.doneRecently == 0) {
            EXPECT_TRUE(rows.empty()) << c.what;
        } else {
            ASSERT_EQ(rows.size(), 1u) << c.what;
            // The four zeros are the open-work counts, which the archived ticket leaves alone; the
            // 1 is doneRecently.
            EXPECT_EQ(rows[0], (WorkloadRow{person->id().toString(QUuid::WithoutBraces).toUpper(),
                                            QStringLiteral("Ada"), 0, 0, 0, 0, 1}))
                << c.what;
        }
    }
}

TEST_F(WorkloadTest, OpenTicketsCountedByColumnFlagAndCalendarDay)
{
    Person* ada = newPerson(QStringLiteral("Ada"));
    BoardColumn* review = newColumn(QStringLiteral("Review"), 3, ColumnType::backlog);
    // Replaces the column's type with a text of its own. Its ticket is expected under notStarted,
    // not inProgress.
    review->setTypeRaw(QStringLiteral("review"));

    Ticket* flaggedLate = assigned(ada, doing); // in progress, blocked and overdue at once
    flaggedLate->setBlocked(true);
    flaggedLate->setDueDate(at(2026, 3, 9, 12));
    Ticket* dueThisMorning = assigned(ada, nullptr); // earlier today: not overdue by day
    dueThisMorning->setDueDate(at(2026, 3, 10, 8));
    Ticket* waiting = assigned(ada, review);
    blockOn(waiting, dueThisMorning);
    Ticket* finished = assigned(ada, done); // never open, blocked or overdue
    finished->setBlocked(true);
    finished->setDueDate(at(2026, 1, 1));

    auto rows = workload(*project, now, 28, utc);
    ASSERT_EQ(rows.size(), 1u);
    // The ticket without a column and the one in Review.
    EXPECT_EQ(rows[0].notStarted, 2);
    EXPECT_EQ(rows[0].inProgress, 1);
    // One by its flag, the other by its link to an open ticket. The finished ticket's flag is
    // ignored.
    EXPECT_EQ(rows[0].blocked, 2);
    EXPECT_EQ(rows[0].overdue, 1);
    EXPECT_EQ(rows[0].doneRecently, 0);

    // A minute after local midnight the ticket due yesterday morning is overdue.
    rows = workload(*project, at(2026, 3, 11, 0, 1), 28, utc);
    EXPECT_EQ(rows[0].overdue, 2);
    // Days are the calendar's: in New York it is still the 10th at 00:01 UTC on the 11th.
    const UserCalendar newYork{QTimeZone("America/New_York"), Qt::Sunday};
    // There it is 20:01 on the 10th, so only the ticket due on the 9th is late.
    EXPECT_EQ(workload(*project, at(2026, 3, 11, 0, 1), 28, newYork)[0].overdue, 1);
}

} // namespace
