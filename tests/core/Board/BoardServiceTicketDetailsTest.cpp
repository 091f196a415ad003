/*
 * Covers the details of a ticket: assignee, blocked and this-week flags, and its checklist.
 * Checklist positions must run from zero without gaps after adding and deleting, which the tests
 * check by comparing title and position pairs in display order. Two further tests look at the
 * saving itself: a deletion and its renumbering go into one save, and a save that fails leaves the
 * checklist as it was. That last test opens its own store on disk, while the others use the shared
 * fixture.
 */
#include <QObject>
#include <QTemporaryDir>

#include "BoardServiceTestSupport.h"

namespace {

using TicketDetailsTest = PlanningTest;

// Titles and positions of the ticket's checklist in display order.
std::vector<std::pair<QString, qint64>> checklistOf(const Ticket& ticket)
{
    std::vector<std::pair<QString, qint64>> items;
    for (const ChecklistItem* item : ticket.sortedChecklist())
        items.emplace_back(item->title(), item->position());
    return items;
}

// Builds what checklistOf should return for a gapless checklist. The size is read before the pair
// is added, so the first title gets 0: {"c", "d"} gives c at 0 and d at 1.
std::vector<std::pair<QString, qint64>> expected(std::initializer_list<const char*> titles)
{
    std::vector<std::pair<QString, qint64>> items;
    for (const char* title : titles)
        items.emplace_back(QString::fromUtf8(title), static_cast<qint64>(items.size()));
    return items;
}

} // namespace

TEST_F(TicketDetailsTest, FlagsAndAssigneeAreSetAndCleared)
{
    Ticket* ticket = newTicket("Pay");
    Person* ana = service.createPerson(QStringLiteral("Ana"));

    service.setAssignee(*ticket, ana);
    service.setBlocked(*ticket, true);
    service.setThisWeek(*ticket, true);
    EXPECT_EQ(ticket->assignee(), ana);
    // The person's ticket list is the other side of the same relation and has to follow the
    // assignee without being set separately.
    EXPECT_TRUE(ana->tickets().contains(ticket));
    EXPECT_TRUE(ticket->blocked());
    EXPECT_TRUE(ticket->thisWeek());

    service.setAssignee(*ticket, nullptr);
    service.setBlocked(*ticket, false);
    service.setThisWeek(*ticket, false);
    EXPECT_EQ(ticket->assignee(), nullptr);
    EXPECT_TRUE(ana->tickets().isEmpty());
    EXPECT_FALSE(ticket->blocked());
    EXPECT_FALSE(ticket->thisWeek());
    EXPECT_FALSE(context.hasChanges());
}

TEST_F(TicketDetailsTest, ClearThisWeekClearsExactlyTheGivenTickets)
{
    // One ticket has its flag set, one does not, and one is set but not passed in. Clearing a flag
    // that is already clear must do no harm, and the third ticket shows that the call keeps to its
    // list.
    Ticket* flagged = newTicket("Flagged");
    Ticket* unflagged = newTicket("Unflagged");
    Ticket* untouched = newTicket("Someone else's");
    flagged->setThisWeek(true);
    untouched->setThisWeek(true);
    context.save();

    service.clearThisWeek({flagged, unflagged});
    EXPECT_FALSE(flagged->thisWeek());
    EXPECT_FALSE(unflagged->thisWeek());
    EXPECT_TRUE(untouched->thisWeek());

    // An empty list means no tickets; it must not be read as all of them.
    service.clearThisWeek({});
    EXPECT_TRUE(untouched->thisWeek());
    EXPECT_FALSE(context.hasChanges());
}

TEST_F(TicketDetailsTest, ChecklistItemsGoLastWithTrimmedTitles)
{
    Ticket* ticket = newTicket("Pay");
    ChecklistItem* first = service.addChecklistItem(*ticket, QStringLiteral("  Card form\n"));
    service.addChecklistItem(*ticket, QStringLiteral("Receipt"));
    EXPECT_EQ(first->ticket(), ticket);
    EXPECT_FALSE(first->isDone());
    EXPECT_EQ(checklistOf(*ticket), expected({"Card form", "Receipt"}));

    service.setChecklistItem(*first, true);
    EXPECT_TRUE(first->isDone());
    service.renameChecklistItem(*first, QStringLiteral(" Card form v2 "));
    EXPECT_EQ(first->title(), QStringLiteral("Card form v2"));

    expectRefusal(PMError::emptyText(), [&] { service.addChecklistItem(*ticket, QStringLiteral(" \n ")); });
    expectRefusal(PMError::emptyText(), [&] { service.renameChecklistItem(*first, QStringLiteral("\t")); });
    EXPECT_EQ(first->title(), QStringLiteral("Card form v2"));
    EXPECT_EQ(context.count<ChecklistItem>(), 2);
    EXPECT_FALSE(context.hasChanges());
}

TEST_F(TicketDetailsTest, DeletingAnItemRenumbersTheRestInOrder)
{
    Ticket* ticket = newTicket("Pay");
    Ticket* other = newTicket("Other");
    ChecklistItem* a = service.addChecklistItem(*ticket, QStringLiteral("a"));
    ChecklistItem* b = service.addChecklistItem(*ticket, QStringLiteral("b"));
    service.addChecklistItem(*ticket, QStringLiteral("c"));
    service.addChecklistItem(*ticket, QStringLiteral("d"));
    ChecklistItem* only = service.addChecklistItem(*other, QStringLiteral("only"));

    // Items start as a 0, b 1, c 2, d 3. Removing b moves c to 1 and d to 2, and removing a then
    // moves them to 0 and 1. Deleting from the middle and from the front covers both kinds of
    // shift.
    service.deleteChecklistItem(*b);
    EXPECT_EQ(checklistOf(*ticket), expected({"a", "c", "d"}));
    service.deleteChecklistItem(*a);
    EXPECT_EQ(checklistOf(*ticket), expected({"c", "d"}));
    // A new item takes the next free position after a deletion, not a stale count.
    service.addChecklistItem(*ticket, QStringLiteral("e"));
    EXPECT_EQ(checklistOf(*ticket), expected({"c", "d", "e"}));

    // Deleting the last item leaves nothing to renumber. The three items counted below are c, d
    // and e, so the other ticket's deletion did not touch them.
    service.deleteChecklistItem(*only);
    EXPECT_TRUE(other->checklist().isEmpty());
    EXPECT_EQ(context.count<ChecklistItem>(), 3);
    EXPECT_FALSE(context.hasChanges());
}

TEST_F(TicketDetailsTest, DeletingAnItemIsOneSaveSoTheStoreNeverKeepsAGap)
{
    Ticket* ticket = newTicket("Pay");
    service.addChecklistItem(*ticket, QStringLiteral("a"));
    ChecklistItem* b = service.addChecklistItem(*ticket, QStringLiteral("b"));
    service.addChecklistItem(*ticket, QStringLiteral("c"));

    int saves = 0;
    // Connected after the items are added, so only saves made by the deletion are counted. Changes
    // with another cause are ignored. One deleted ID means that c was moved from 2 to 1 in place
    // and not removed and inserted again.
    QObject::connect(&context, &ModelContext::changed, [&](const ModelChange& change) {
        if (change.cause == ModelChange::Cause::save) {
            ++saves;
            EXPECT_EQ(change.deletedIDs.size(), 1);
        }
    });
    service.deleteChecklistItem(*b);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(checklistOf(*ticket), expected({"a", "c"}));
}

// Uses TEST without the fixture because the store has to be a file that a second connection can
// lock.
TEST(TicketDetailsStore, AFailedSaveKeepsTheItemAndEveryPosition)
{
    // Declared before the container so that it is destroyed after it; the directory is removed
    // only once the store is no longer in use.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("board.store"));
    auto container = Persistence::openContainer(path);
    ModelContext& context = container->mainContext();
    // Without waiting for the lock, the blocked save fails at once and does not hold up the test.
    context.setBusyTimeout(0);
    BoardService service(context);
    Project* project = context.insert(std::make_unique<Project>(QStringLiteral("P"), QStringLiteral("P"), Instant(0)));
    Ticket* ticket = context.insert(
        std::make_unique<Ticket>(1, QStringLiteral("T"), QString(), TicketPriority::medium, 0, Instant(0)));
    ticket->setProject(project);
    service.addChecklistItem(*ticket, QStringLiteral("a"));
    ChecklistItem* b = service.addChecklistItem(*ticket, QStringLiteral("b"));
    service.addChecklistItem(*ticket, QStringLiteral("c"));

    // Another connection holds the write lock, so the save cannot commit.
    whileStoreLocked(path, [&] { EXPECT_THROW(service.deleteChecklistItem(*b), StoreError); });

    // The item b is back at 1 and c still at 2, so the failed deletion was undone in memory too.
    // With no pending changes, a later save cannot carry it out after all.
    EXPECT_EQ(checklistOf(*ticket), expected({"a", "b", "c"}));
    EXPECT_FALSE(context.hasChanges());
}
