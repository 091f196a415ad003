/*
 * Tests which tickets of a project enter its weekly plan, how they are split into one pack per
 * person, and what the brief of a single ticket contains. The tests make tickets through the
 * service, sometimes alter the model directly to reach states the service would not produce, and
 * then read the result of devPackPlan() or brief(). References such as WEB-4 come from the order
 * in which tickets are created, so adding or moving a creation call changes the expected values.
 */
#include "DevPack/DevPackPlan.h"

#include "BoardServiceTestSupport.h"
#include "XLSXPrinters.h" // QString as text in failures

namespace {

class DevPackPlanTest : public BoardServiceFixture {
protected:
    // The tests take the first column of the standard board as the backlog and the last as the
    // done column.
    void SetUp() override
    {
        BoardServiceFixture::SetUp();
        project =
            service().createProject(QStringLiteral("Web shop"), QStringLiteral("WEB"), t0, ColumnTemplate::standard());
        backlog = project->sortedColumns().front();
        done = project->sortedColumns().back();
    }

    // Makes a ticket marked for this week. A null person leaves it unassigned, and a null column
    // means the backlog, so a ticket without a column has to lose it afterwards. Each call uses up
    // the next ticket number.
    Ticket* flagged(const QString& title, TicketPriority priority, Person* person, BoardColumn* in = nullptr)
    {
        Ticket* ticket = service().createTicket(*project, title, QString(), priority, in ? in : backlog, nullptr,
                                                std::nullopt, {}, t0);
        service().setThisWeek(*ticket, true);
        if (person)
            service().setAssignee(*ticket, person);
        return ticket;
    }

    // Reduces briefs to their references, so that one comparison checks both which tickets are
    // there and their order.
    static QStringList references(const std::vector<DevTicketBrief>& briefs)
    {
        QStringList list;
        for (const DevTicketBrief& brief : briefs)
            list << brief.reference;
        return list;
    }

    Project* project = nullptr;
    BoardColumn* backlog = nullptr;
    BoardColumn* done = nullptr;
};

} // namespace

TEST_F(DevPackPlanTest, NothingFlaggedGivesAnEmptyPlan)
{
    // The ticket is open and assigned but not marked for this week, which shows that an assignee
    // alone does not bring it into the plan.
    Person* ann = service().createPerson(QStringLiteral("Ann"));
    Ticket* ticket = card(*project, QStringLiteral("Not flagged"));
    service().setAssignee(*ticket, ann);

    const DevPackPlan plan = devPackPlan(*project, true);
    EXPECT_TRUE(plan.isEmpty());
    EXPECT_EQ(plan.ticketCount(), 0);
}

TEST_F(DevPackPlanTest, OpenFlaggedTicketsGoToTheirAssigneesPackByPriorityThenNumber)
{
    Person* ann = service().createPerson(QStringLiteral("anna"));
    Person* bert = service().createPerson(QStringLiteral("Bert"));
    // Would sort before "anna" but has no tickets, so the two packs expected below also prove that
    // nobody gets an empty one.
    Person* idle = service().createPerson(QStringLiteral("Aaron"));
    Ticket* high2 = flagged(QStringLiteral("High two"), TicketPriority::high, bert);  // 1
    Ticket* medium = flagged(QStringLiteral("Medium"), TicketPriority::medium, bert); // 2
    Ticket* odd = flagged(QStringLiteral("Odd"), TicketPriority::medium, bert);       // 3
    odd->setPriorityRaw(7);                                                           // reads as Medium
    flagged(QStringLiteral("Urgent"), TicketPriority::urgent, bert);                  // 4
    flagged(QStringLiteral("Anna's"), TicketPriority::low, ann);                      // 5
    // This is WEB-6 and the done ticket after it WEB-7. Both are urgent and assigned to Ann, so
    // either would appear ahead of WEB-5 if it were not left out.
    Ticket* archived = flagged(QStringLiteral("Archived"), TicketPriority::urgent, ann);
    service().archive(*archived, t0);
    flagged(QStringLiteral("Done"), TicketPriority::urgent, ann, done);
    // The two unassigned tickets are WEB-8 and WEB-9, made with the lower priority first so that
    // sorting by number alone would fail.
    flagged(QStringLiteral("Nobody"), TicketPriority::low, nullptr);
    flagged(QStringLiteral("Nobody urgent"), TicketPriority::urgent, nullptr);
    Ticket* loose = flagged(QStringLiteral("No column"), TicketPriority::low, bert);
    // Cleared after creation, since flagged() would replace a null column with the backlog. WEB-10
    // still counts as open and shows an empty column name.
    loose->setColumn(nullptr);
    context().save();
    (void)idle;
    (void)high2;
    (void)medium;

    // Another project's flagged ticket of Bert's is not his pack here.
    Project* other = standardProject(QStringLiteral("Other"));
    Ticket* elsewhere = card(*other, QStringLiteral("Elsewhere"));
    service().setThisWeek(*elsewhere, true);
    service().setAssignee(*elsewhere, bert);

    const DevPackPlan plan = devPackPlan(*project, false);
    ASSERT_EQ(plan.packs.size(), 2u);
    EXPECT_EQ(plan.packs[0].name, QStringLiteral("anna")); // case is ignored: anna before Bert
    EXPECT_EQ(references(plan.packs[0].tickets), QStringList({"WEB-5"}));
    EXPECT_EQ(plan.packs[1].name, QStringLiteral("Bert"));
    // Urgent 4 comes first, then high 1, medium 2 and 3 by number, and low 10.
    EXPECT_EQ(references(plan.packs[1].tickets), QStringList({"WEB-4", "WEB-1", "WEB-2", "WEB-3", "WEB-10"}));
    EXPECT_EQ(plan.packs[1].tickets.back().columnName, QString());
    // Index 3 is WEB-3, whose stored priority is 7. It is sorted as medium and the brief reports
    // it as medium too.
    EXPECT_EQ(plan.packs[1].tickets[3].priority, TicketPriority::medium);
    EXPECT_EQ(references(plan.unassigned), QStringList({"WEB-9", "WEB-8"}));
    // One ticket for Ann and five for Bert; the two unassigned ones are not counted.
    EXPECT_EQ(plan.ticketCount(), 6);
    EXPECT_FALSE(plan.isEmpty());
}

TEST_F(DevPackPlanTest, OnlyUnassignedTicketsMakeAPlanWithoutPacks)
{
    flagged(QStringLiteral("One"), TicketPriority::medium, nullptr);
    const DevPackPlan plan = devPackPlan(*project, true);
    EXPECT_TRUE(plan.packs.empty());
    // The count covers packs only, while isEmpty() also looks at the unassigned tickets, so a
    // count of zero does not mean an empty plan.
    EXPECT_EQ(plan.ticketCount(), 0);
    EXPECT_FALSE(plan.isEmpty());
}

TEST_F(DevPackPlanTest, EmailCheckDoesNotKeepAPersonOutOfThePlan)
{
    const struct {
        const char* email;
        bool valid;
    } cases[] = {{"", false}, {"ann@", false}, {"not an address", false}, {"ann@example.com", true}};
    for (const auto& c : cases) {
        // The address is part of the name, which gives the four people different names.
        Person* person = service().createPerson(QStringLiteral("P ") + QString::fromUtf8(c.email));
        person->setEmail(QString::fromUtf8(c.email)); // stored as is, even when the sheet would refuse it
        flagged(QStringLiteral("T"), TicketPriority::low, person);
    }
    context().save();
    const DevPackPlan plan = devPackPlan(*project, true);
    ASSERT_EQ(plan.packs.size(), std::size(cases));
    for (const DevPack& pack : plan.packs) {
        // Packs come sorted by name and not in the order of the cases, so each is matched to its
        // case by its address.
        const auto* c = std::find_if(std::begin(cases), std::end(cases),
                                     [&](const auto& x) { return pack.email == QString::fromUtf8(x.email); });
        // Stops the test before the next line could read past the end of the array.
        ASSERT_NE(c, std::end(cases));
        EXPECT_EQ(pack.hasValidEmail(), c->valid) << c->email;
    }
}

TEST_F(DevPackPlanTest, BriefCopiesTheTicketWithItsListsInOrder)
{
    Person* ann = service().createPerson(QStringLiteral("Ann"));
    Ticket* ticket = flagged(QStringLiteral("Checkout"), TicketPriority::high, ann);
    ticket->setDetails(QStringLiteral("Line one\nLine two"));
    ticket->setTags({QStringLiteral("web"), QStringLiteral("pay")});
    ticket->setDueDate(t0.addingSeconds(86400 * 3));
    Epic* epic = service().createEpic(*project, QStringLiteral("Payments"), std::nullopt, std::nullopt);
    service().assign(*ticket, epic);

    // The items are expected in the order they are added, and ticking the first must not move it.
    ChecklistItem* first = service().addChecklistItem(*ticket, QStringLiteral("Design"));
    service().addChecklistItem(*ticket, QStringLiteral("Build"));
    service().setChecklistItem(*first, true);

    // Tuesday's comment is added first; Monday's still comes first.
    service().addComment(*ticket, QStringLiteral("Tuesday"), t0.addingSeconds(86400 * 6));
    service().addComment(*ticket, QStringLiteral("Monday"), t0.addingSeconds(86400 * 5));

    // Created in the done column, so this blocker counts as finished from the start. It is WEB-2,
    // and the three tickets after it are WEB-3 to WEB-5.
    Ticket* doneBlocker = card(*project, QStringLiteral("Done blocker"), done);
    Ticket* waiting = card(*project, QStringLiteral("Waits on it"));
    Ticket* friendTicket = card(*project, QStringLiteral("Friend"));
    Ticket* odd = card(*project, QStringLiteral("Odd kind"));
    // The first ticket is the one blocked by the second. The next call has the ticket on the other
    // side, so it fills `blocks` where this one fills `blockedBy`.
    service().addLink(*ticket, *doneBlocker, LinkKind::blockedBy, t0);
    service().addLink(*waiting, *ticket, LinkKind::blockedBy, t0);
    service().addLink(*ticket, *friendTicket, LinkKind::relatedTo, t0);
    TicketLink* strange = service().addLink(*odd, *ticket, LinkKind::relatedTo, t0);
    // A kind the program does not know is listed among the related tickets instead of being
    // dropped.
    strange->setKindRaw(QStringLiteral("duplicates"));

    TicketFileLink* named = service().addFileLink(*ticket, QStringLiteral("/nowhere/spec.pdf"), t0);
    TicketFileLink* unnamed = service().addFileLink(*ticket, QStringLiteral("/nowhere/plan.txt"), t0);
    // An empty name stays an empty line in the brief; the file name from the path does not take
    // its place.
    unnamed->setName(QString());
    // Both links were added at t0, so this one moves to one second later. That reverses the order
    // of creation and shows that the list follows the time.
    named->setAddedAt(unnamed->addedAt().addingSeconds(1)); // added later, listed later
    context().save();

    // The leading colons are needed because the variable of the same name hides the function, even
    // within its own initializer.
    const DevTicketBrief brief = ::brief(*ticket, true);
    EXPECT_EQ(brief.id, ticket->id());
    EXPECT_EQ(brief.reference, QStringLiteral("WEB-1"));
    EXPECT_EQ(brief.details, QStringLiteral("Line one\nLine two"));
    EXPECT_EQ(brief.priority, TicketPriority::high);
    EXPECT_EQ(brief.columnName, QStringLiteral("Backlog"));
    EXPECT_EQ(brief.epicName, QStringLiteral("Payments"));
    EXPECT_EQ(brief.tags, QStringList({"web", "pay"}));
    EXPECT_EQ(brief.dueDate, t0.addingSeconds(86400 * 3));
    EXPECT_FALSE(brief.isBlocked); // its only blocker is done
    EXPECT_EQ(brief.checklist, (std::vector<DevTicketBrief::ChecklistLine>{{"Design", true}, {"Build", false}}));
    EXPECT_EQ(brief.comments, (std::vector<DevTicketBrief::CommentLine>{{"Monday", t0.addingSeconds(86400 * 5)},
                                                                        {"Tuesday", t0.addingSeconds(86400 * 6)}}));
    EXPECT_EQ(brief.blockedBy, QStringList({"WEB-2 Done blocker"}));
    EXPECT_EQ(brief.blocks, QStringList({"WEB-3 Waits on it"}));
    EXPECT_EQ(brief.related, QStringList({"WEB-4 Friend", "WEB-5 Odd kind"}));
    EXPECT_EQ(brief.fileNames, QStringList({"", "spec.pdf"}));

    // The ticket has two comments, so the empty list comes from the argument alone.
    EXPECT_TRUE(::brief(*ticket, false).comments.empty());
    // The link was made from the other ticket, but a relation is listed on both of its ends.
    EXPECT_EQ(::brief(*friendTicket, false).related, QStringList({"WEB-1 Checkout"}));

    // The ticket's only blocker is done, so the flag set by hand is enough to make it blocked.
    service().setBlocked(*ticket, true);
    EXPECT_TRUE(::brief(*ticket, false).isBlocked);
}
