/*
 * Checks a project's headline counts together with the lists of blocked and overdue tickets.
 * projectSummary counts each ticket once, by its column or as archived, and its blocked and
 * overdue numbers are compared with the lists that blockedTickets and overdueTickets return. The
 * present moment is passed in, so the results do not depend on the clock.
 */
#include "Reports/ProjectSummary.h"

#include "ReportTestSupport.h"

namespace {

class ProjectSummaryTest : public ReportTest {
protected:
    // Noon leaves room for a due time earlier on the same day.
    Instant now = at(2026, 3, 7, 12);

    std::vector<qint64> numbers(const std::vector<Ticket*>& tickets)
    {
        std::vector<qint64> result;
        for (const Ticket* t : tickets)
            result.push_back(t->number());
        return result;
    }
};

TEST_F(ProjectSummaryTest, EmptyProjectIsAllZeros)
{
    const ProjectSummary summary = projectSummary(*project, now);
    EXPECT_EQ(summary, (ProjectSummary{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(summary.remaining(), 0);
    EXPECT_TRUE(blockedTickets(*project).empty());
    EXPECT_TRUE(overdueTickets(*project, now).empty());
}

TEST_F(ProjectSummaryTest, CountsEveryTicketOnceByItsColumnAndKeepsTheInvariants)
{
    // Made with a valid type first, then given raw text that matches no known type.
    BoardColumn* review = newColumn(QStringLiteral("Review"), 3, ColumnType::backlog);
    review->setTypeRaw(QStringLiteral("review"));

    Ticket* loose = newTicket(nullptr); // no column: not started, open, in both lists
    loose->setBlocked(true);
    loose->setDueDate(now.addingSeconds(-1));
    newTicket(backlog);
    newTicket(review); // an unknown type counts as not started
    newTicket(doing);
    Ticket* finished = newTicket(done); // never blocked or overdue
    finished->setBlocked(true);
    finished->setDueDate(at(2026, 1, 1));
    Ticket* archived = newTicket(doing); // counts only as archived
    archived->setArchivedAt(at(2026, 2, 1));
    archived->setBlocked(true);
    archived->setDueDate(at(2026, 1, 1));

    const ProjectSummary summary = projectSummary(*project, now);
    // Of the six tickets the archived one is outside the total of 5. Three are not started: the
    // loose one, the backlog one and the one in the column of unknown type.
    EXPECT_EQ(summary, (ProjectSummary{5, 3, 1, 1, 1, 1, 1}));
    EXPECT_EQ(summary.remaining(), 4);
    EXPECT_EQ(summary.total + summary.archived, project->tickets().size());
    EXPECT_EQ(summary.total, summary.notStarted + summary.inProgress + summary.done);
}

TEST_F(ProjectSummaryTest, BlockedByFlagOrOpenBlockerSortedByNumber)
{
    std::vector<Ticket*> tickets;
    // Numbers start at 1 here, so tickets[1] carries number 2. The expected lists rely on that.
    for (int i = 0; i < 13; ++i)
        tickets.push_back(newTicket(backlog));
    Ticket* t2 = tickets[1];
    Ticket* t7 = tickets[6];
    Ticket* t12 = tickets[11];
    t12->setBlocked(true);
    blockOn(t7, tickets[0]);         // blocker open in the backlog
    blockOn(t2, newTicket(nullptr)); // a blocker without a column is open

    // A blocker that is done or archived no longer holds anything up, and a related-to link never
    // does, so tickets 3, 4 and 5 stay off the list.
    Ticket* waitsOnDone = tickets[2];
    Ticket* doneBlocker = newTicket(done);
    blockOn(waitsOnDone, doneBlocker);
    Ticket* waitsOnArchived = tickets[3];
    Ticket* archivedBlocker = newTicket(backlog);
    archivedBlocker->setArchivedAt(now);
    blockOn(waitsOnArchived, archivedBlocker);
    blockOn(tickets[4], tickets[5], LinkKind::relatedTo);

    EXPECT_EQ(numbers(blockedTickets(*project)), (std::vector<qint64>{2, 7, 12}));
    EXPECT_EQ(projectSummary(*project, now).blocked, 3);

    t2->setNumber(30); // first in the relationship, last by number
    EXPECT_EQ(numbers(blockedTickets(*project)), (std::vector<qint64>{7, 12, 30}));
}

TEST_F(ProjectSummaryTest, OverdueComparesInstantsAndKeepsTicketOrderOnTies)
{
    Ticket* exactlyNow = newTicket(backlog);
    exactlyNow->setDueDate(now);
    Ticket* secondBefore = newTicket(backlog);
    secondBefore->setDueDate(now.addingSeconds(-1));
    Ticket* earlierToday = newTicket(doing);
    earlierToday->setDueDate(at(2026, 3, 7, 8));
    Ticket* sameTimeFirst = newTicket(backlog);
    sameTimeFirst->setDueDate(at(2026, 3, 1));
    Ticket* sameTimeSecond = newTicket(nullptr);
    sameTimeSecond->setDueDate(at(2026, 3, 1));
    newTicket(backlog)->setDueDate(now.addingSeconds(3600));

    // Ordered by due time, with equal times left in ticket order. A ticket due exactly now is not
    // yet overdue; one due a second ago is.
    EXPECT_EQ(overdueTickets(*project, now),
              (std::vector<Ticket*>{sameTimeFirst, sameTimeSecond, earlierToday, secondBefore}));
    EXPECT_EQ(projectSummary(*project, now).overdue, 4);
    EXPECT_EQ(projectSummary(*project, at(2026, 1, 1)).overdue, 0);
}

} // namespace
