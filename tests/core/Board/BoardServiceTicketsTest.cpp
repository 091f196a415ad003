/*
 * Runs the ticket operations of BoardService on a board of five columns and checks what they leave
 * in the model: numbers, positions, flow instants, events and the result of a move. Refused and
 * failed calls are tested as well, and there the point is that memory and store stay as they were.
 * The fixtures hold plain pointers to the project and its columns, which belong to the container
 * open at the time. A test that opens another store must therefore call makeBoard() again or fetch
 * the objects anew before it uses them. Where a state has to be forced, tests set the model
 * directly or run SQL on the store file.
 */
#include <QCoreApplication>

#include <limits>

#include "BoardServiceTestSupport.h"

namespace {

// Holds the standard project and its five columns, looked up by name. The pointers are borrowed:
// the context owns the objects, so they are of no use once the container is closed or replaced.
class TicketOperations : public BoardServiceFixture {
protected:
    void SetUp() override
    {
        BoardServiceFixture::SetUp();
        makeBoard();
    }

    // Makes a new project in whatever container is open and points every member at it. The
    // pointers must all change together, since a column of an earlier project would be refused as
    // not belonging to this one.
    void makeBoard()
    {
        project = standardProject();
        backlog = column(*project, QStringLiteral("Backlog"));
        toDo = column(*project, QStringLiteral("To Do"));
        inProgress = column(*project, QStringLiteral("In Progress"));
        review = column(*project, QStringLiteral("Review"));
        done = column(*project, QStringLiteral("Done"));
    }

    // Cards A, B, C, D in To Do.
    std::vector<Ticket*> fourCards()
    {
        std::vector<Ticket*> cards;
        // A new card goes last in its column, so the order of this loop gives positions 0 to 3 on
        // a new board. Tests rely on that when they pick a card by its index.
        for (const char* title : {"A", "B", "C", "D"})
            cards.push_back(card(*project, QString::fromLatin1(title), toDo));
        return cards;
    }

    Project* project = nullptr;
    BoardColumn* backlog = nullptr;
    BoardColumn* toDo = nullptr;
    BoardColumn* inProgress = nullptr;
    BoardColumn* review = nullptr;
    BoardColumn* done = nullptr;
};

// The two instants lie 86'400 apart, the seconds of one day, so a test can tell which of two calls
// set a value.
const Instant t1 = Instant(1'767'312'000);
const Instant t2 = Instant(1'767'398'400);

TEST_F(TicketOperations, CreateNumbersTitlesAndPlacesLastInTheFirstBacklogColumn)
{
    Epic* epic = context().insert(std::make_unique<Epic>(QStringLiteral("Checkout"), std::nullopt, std::nullopt));
    epic->setProject(project);
    // Takes number 1 and position 0 in Backlog. The ticket under test must then come out as number
    // 2 at position 1, which a service that starts over each time would miss.
    card(*project, QStringLiteral("first"));
    // Only the title is trimmed. Details made of white space and two tags that differ only by
    // spaces are kept as given. The null column leaves the choice to the service, which takes
    // Backlog.
    Ticket* ticket = service().createTicket(*project, QStringLiteral("  Pay by card \n"), QStringLiteral("  \n"),
                                            TicketPriority::high, nullptr, epic, t2, {QStringLiteral(" b "), "b"}, t1);
    EXPECT_EQ(ticket->number(), 2);
    EXPECT_EQ(ticket->referenceCode(), "WEBSHO-2");
    EXPECT_EQ(project->nextTicketNumber(), 3);
    EXPECT_EQ(ticket->title(), "Pay by card");
    EXPECT_EQ(ticket->details(), "  \n");
    EXPECT_EQ(ticket->priority(), TicketPriority::high);
    EXPECT_EQ(ticket->dueDate(), t2);
    EXPECT_EQ(ticket->tags(), QStringList({" b ", "b"}));
    EXPECT_EQ(ticket->createdAt(), t1);
    EXPECT_EQ(ticket->column(), backlog);
    EXPECT_EQ(ticket->position(), 1);
    EXPECT_EQ(ticket->epic(), epic);
    EXPECT_EQ(ticket->project(), project);
    EXPECT_EQ(ticket->flow(), FlowState{});
    // Creation is recorded as an entry: both sides of the event name the column entered, so it
    // appears in the history without counting as a move.
    ASSERT_EQ(ticket->events().size(), 1);
    const TicketEvent* created = ticket->events()[0];
    EXPECT_EQ(created->at(), t1);
    EXPECT_EQ(created->fromColumnID(), backlog->id());
    EXPECT_EQ(created->toColumnID(), backlog->id());
    EXPECT_FALSE(created->isMove());
    // createTicket saves by itself, so the caller has nothing left to save.
    EXPECT_FALSE(context().hasChanges());
}

// The column entered decides the flow. In Progress sets the start, Done sets start and finish to
// the same instant, and To Do sets neither.
TEST_F(TicketOperations, CreateInAColumnAppliesTheFlowRulesOfItsType)
{
    EXPECT_EQ(card(*project, "a", inProgress, t1)->flow(), (FlowState{t1, std::nullopt}));
    EXPECT_EQ(card(*project, "b", done, t1)->flow(), (FlowState{t1, t1}));
    EXPECT_EQ(card(*project, "c", toDo, t1)->flow(), FlowState{});
}

TEST_F(TicketOperations, WithoutBacklogColumnsTheFirstColumnTakesNewTickets)
{
    context().remove(backlog);
    context().remove(toDo);
    // Done is brought ahead of In Progress and Review, so the fallback has to follow the present
    // order of the columns and not the order they were made in.
    service().moveColumn(*done, 0);
    EXPECT_EQ(card(*project, "x")->column(), done);
}

// The next number is a counter kept on the project, not one past the largest ticket present. After
// 2 is deleted the next card is 3; handing out 2 again would give two tickets the same reference
// code over time.
TEST_F(TicketOperations, DeletingTicketsFreesNoNumber)
{
    Ticket* first = card(*project, "1");
    Ticket* second = card(*project, "2");
    EXPECT_EQ(first->number(), 1);
    EXPECT_EQ(second->number(), 2);
    service().deleteTicket(*second);
    EXPECT_EQ(card(*project, "3")->number(), 3);
    EXPECT_EQ(project->nextTicketNumber(), 4);
}

// A store edited by hand may hold a next number of 0 or below: the next
// ticket then takes one past the largest number in use, so that none is
// numbered 0 or below and none repeats another; a ticket at the top of the
// range leaves no number at all.
TEST_F(TicketOperations, AStoredNextNumberBelowOneNumbersOnPastTheLargestInUse)
{
    // With a ticket already at this number, one past the largest would overflow.
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    // One stored counter, the ticket numbers beside it, and the number the next ticket must take.
    // A counter of -5 with tickets 1, 9 and 3 gives 10; a counter of 0 with tickets -4 and 0 gives
    // 1, as it does with no tickets at all.
    const struct {
        qint64 stored;
        std::vector<qint64> numbers;    // of the tickets in the store
        std::optional<qint64> expected; // none: no number is left
    } cases[] = {
        {0, {}, 1},
        {-5, {}, 1},
        {std::numeric_limits<qint64>::min(), {}, 1},
        {0, {1, 2, 3}, 4},
        {-5, {1, 9, 3}, 10},
        {0, {-4, 0}, 1},
        {0, {1, largest}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stored << " with " << c.numbers.size() << " tickets");
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral("Vendrimo.store"));
        container = Persistence::openContainer(store);
        makeBoard();
        // The service numbers these cards from 1 in the usual way. Their titles t0, t1 and so on
        // are what the SQL below finds them by.
        for (std::size_t i = 0; i < c.numbers.size(); ++i)
            card(*project, QStringLiteral("t%1").arg(i), toDo);
        // The store is closed before the file is edited, so that the context opened afterwards
        // reads the edited rows and not objects it already holds.
        container.reset();

        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store.toUtf8().constData(), &db), SQLITE_OK);
        QString edit = QStringLiteral("UPDATE \"Project\" SET \"nextTicketNumber\" = %1;").arg(c.stored);
        for (std::size_t i = 0; i < c.numbers.size(); ++i)
            edit += QStringLiteral("UPDATE \"Ticket\" SET \"number\" = %1 WHERE \"title\" = 't%2';")
                        .arg(c.numbers[i])
                        .arg(i);
        EXPECT_EQ(sqlite3_exec(db, edit.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        container = Persistence::openContainer(store);
        project = context().fetch<Project>().front();
        toDo = column(*project, QStringLiteral("To Do"));
        // No number is left: the counter reads as the largest value, and creation is refused
        // instead of wrapping round.
        if (!c.expected) {
            EXPECT_EQ(project->nextTicketNumber(), largest);
            expectRefusal(context(), BoardError::noTicketNumberLeft(), [&] { card(*project, "new", toDo); });
        } else {
            // The counter already reads as the corrected number before a ticket is made; creating
            // one then moves it on by one as usual.
            EXPECT_EQ(project->nextTicketNumber(), *c.expected);
            EXPECT_EQ(card(*project, "new", toDo)->number(), *c.expected);
            EXPECT_EQ(project->nextTicketNumber(), *c.expected + 1);
        }
        // The container must let go of the file before dir goes out of scope, because
        // QTemporaryDir deletes the directory in its destructor.
        container.reset();
    }
    // The loop ends with no container at all, so the fixture is given one again before the test
    // returns.
    container = Persistence::makeContainer(true);
}

// Several cases carry two faults at once and so fix which refusal wins: an empty title comes
// before a foreign column, and a project without columns before a foreign epic.
TEST_F(TicketOperations, CreateRefusals)
{
    Project* other = standardProject(QStringLiteral("Other"));
    Epic* foreignEpic = context().insert(std::make_unique<Epic>(QStringLiteral("E"), std::nullopt, std::nullopt));
    foreignEpic->setProject(other);
    Project* bare = context().insert(std::make_unique<Project>(QStringLiteral("Bare"), QStringLiteral("B"), t0));
    // Saved first, so that the objects set up here are not pending changes when the refused calls
    // run.
    context().save();
    const auto create = [&](Project& in, const QString& title, BoardColumn* column, Epic* epic) {
        // The returned lambda runs after create has returned, so it copies title, column and epic,
        // which are parameters of create. The project is taken by reference, as the caller's
        // object lives on.
        return [&, title, column, epic] {
            service().createTicket(in, title, QString(), TicketPriority::low, column, epic, std::nullopt, {}, t1);
        };
    };
    expectRefusal(context(), BoardError::emptyText(),
                  create(*project, QStringLiteral(" \n"), column(*other, "Done"), nullptr));
    expectRefusal(context(), BoardError::noColumns(), create(*bare, QStringLiteral("t"), nullptr, foreignEpic));
    expectRefusal(context(), BoardError::columnNotInProject(),
                  create(*project, QStringLiteral("t"), column(*other, "Done"), nullptr));
    // Naming a column for a project that has none is reported as a foreign column; noColumns is
    // kept for the case where the service has to choose one itself.
    expectRefusal(context(), BoardError::columnNotInProject(), create(*bare, QStringLiteral("t"), done, nullptr));
    expectRefusal(context(), BoardError::epicNotInProject(),
                  create(*project, QStringLiteral("t"), nullptr, foreignEpic));
    // A refused creation must not use up a number either, so the counter still stands at 1.
    EXPECT_EQ(context().count<Ticket>(), 0);
    EXPECT_EQ(project->nextTicketNumber(), 1);
}

// The index counts places among the other cards, once the moved one is taken out. With A, C, D
// left, 2 puts B before D, 9 is clamped to the end, -1 to the front, and no index means last.
TEST_F(TicketOperations, ReorderWithinAColumnAtTheClampedIndex)
{
    struct Case {
        std::optional<qint64> index;
        QStringList order;
    };
    const Case cases[] = {
        {2, {"A", "C", "B", "D"}},
        {9, {"A", "C", "D", "B"}},
        {-1, {"B", "A", "C", "D"}},
        {std::nullopt, {"A", "C", "D", "B"}},
    };
    for (const Case& c : cases) {
        // In a failure message -1000 stands for the case without an index.
        SCOPED_TRACE(c.index ? *c.index : -1000);
        // Set up again for each case, so that it starts with an empty To Do column and the four
        // new cards are alone in it.
        SetUp();
        Ticket* b = fourCards()[1];
        // The round trip gives B a creation and two moves as its history. The reorder below must
        // leave both that count and the flow alone.
        service().moveTicket(*b, *inProgress, 0, t1);
        service().moveTicket(*b, *toDo, 1, t1);
        const FlowState flow = b->flow();
        const qsizetype events = b->events().size();

        // The first value of the result says whether the column changed, which a reorder never
        // does; the second whether the column is over its limit.
        EXPECT_EQ(service().moveTicket(*b, *toDo, c.index, t2), (MoveResult{false, false}));
        EXPECT_EQ(cardTitles(*toDo), c.order);
        EXPECT_EQ(cardPositions(*toDo), zeroTo(4));
        EXPECT_EQ(b->events().size(), events);
        EXPECT_EQ(b->flow(), flow);
        EXPECT_FALSE(context().hasChanges());
    }
}

TEST_F(TicketOperations, GappedOrRepeatedPositionsOfOlderDataAreMadeDense)
{
    // Stored positions 1, 1, 3, 0 read as D, A, B, C (equal positions keep creation order).
    const std::vector<Ticket*> cards = fourCards();
    const qint64 stored[] = {1, 1, 3, 0};
    // Positions are set on the model itself, since the service would number the column densely.
    for (size_t i = 0; i < cards.size(); ++i)
        cards[i]->setPosition(stored[i]);
    context().save();
    ASSERT_EQ(cardTitles(*toDo), QStringList({"D", "A", "B", "C"}));

    // Taking C out of D, A, B, C leaves D, A, B, and index 1 puts it behind D. All four positions
    // are rewritten, not just those between the old and the new place, or the repeated 1 would
    // survive.
    service().moveTicket(*cards[2], *toDo, 1, t1);
    EXPECT_EQ(cardTitles(*toDo), QStringList({"D", "C", "A", "B"}));
    EXPECT_EQ(cardPositions(*toDo), zeroTo(4));
}

TEST_F(TicketOperations, MoveToAnotherColumnRecordsOneEventAndRenumbersBoth)
{
    const std::vector<Ticket*> cards = fourCards();
    Ticket* b = cards[1];
    // In Progress is empty, so a move without an index lands at position 0, while To Do closes the
    // gap that B leaves.
    EXPECT_EQ(service().moveTicket(*b, *inProgress, std::nullopt, t1), (MoveResult{true, false}));
    EXPECT_EQ(cardTitles(*toDo), QStringList({"A", "C", "D"}));
    EXPECT_EQ(cardPositions(*toDo), zeroTo(3));
    EXPECT_EQ(b->column(), inProgress);
    EXPECT_EQ(b->position(), 0);
    ASSERT_EQ(b->events().size(), 2);
    const TicketEvent* moved = b->sortedEvents().back();
    EXPECT_TRUE(moved->isMove());
    EXPECT_EQ(moved->fromColumnID(), toDo->id());
    EXPECT_EQ(moved->fromColumnName(), "To Do");
    EXPECT_EQ(moved->toColumnName(), "In Progress");
    EXPECT_EQ(b->flow(), (FlowState{t1, std::nullopt}));

    // Entering Done adds the finish at t2 and keeps the start from the earlier move.
    service().moveTicket(*b, *done, std::nullopt, t2);
    EXPECT_EQ(b->flow(), (FlowState{t1, t2}));
    // Back from Done: the finish is cleared, the start kept.
    service().moveTicket(*b, *inProgress, 0, t2);
    EXPECT_EQ(b->flow(), (FlowState{t1, std::nullopt}));
    // One creation and three moves.
    EXPECT_EQ(b->events().size(), 4);
}

// A ticket without a column has no source to record, so the event names Review on both sides like
// a creation. The result still reports a change of column.
TEST_F(TicketOperations, MoveOfATicketWithoutColumnIsAnEntryNotAMove)
{
    Ticket* loose = card(*project, "loose");
    loose->setColumn(nullptr);
    context().save();
    EXPECT_EQ(service().moveTicket(*loose, *review, std::nullopt, t1), (MoveResult{true, false}));
    const TicketEvent* entered = loose->sortedEvents().back();
    EXPECT_EQ(entered->fromColumnID(), review->id());
    EXPECT_EQ(entered->toColumnID(), review->id());
    EXPECT_FALSE(entered->isMove());
}

// Review takes three cards: the move of the third reports no excess, the move of the fourth does,
// and the card goes in all the same.
TEST_F(TicketOperations, WIPLimitExceededIsReportedNeverRefused)
{
    std::vector<Ticket*> cards = fourCards();
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(service().moveTicket(*cards[i], *review, std::nullopt, t1).wipLimitExceeded);
    EXPECT_EQ(service().moveTicket(*cards[2], *review, std::nullopt, t1), (MoveResult{true, false}));
    EXPECT_EQ(service().moveTicket(*cards[3], *review, 0, t1), (MoveResult{true, true}));
    EXPECT_EQ(cardTitles(*review), QStringList({"D", "A", "B", "C"}));
    // Reorders report it too; a column without a limit never does.
    EXPECT_EQ(service().moveTicket(*cards[3], *review, 3, t1), (MoveResult{false, true}));
    // This also empties Review, so the count below starts from nothing.
    for (Ticket* t : cards)
        EXPECT_FALSE(service().moveTicket(*t, *backlog, std::nullopt, t1).wipLimitExceeded);
    // Archived tickets take no place in the count.
    for (int i = 0; i < 3; ++i)
        service().moveTicket(*cards[i], *review, std::nullopt, t1);
    service().archive(*cards[0], t1);
    // Review holds B and C as active cards beside the archived A. D makes three, which is still
    // within the limit; counting A would make four.
    EXPECT_FALSE(service().moveTicket(*cards[3], *review, std::nullopt, t1).wipLimitExceeded);
}

TEST_F(TicketOperations, MoveRefusals)
{
    Ticket* ticket = card(*project, "t", toDo);
    Project* other = standardProject(QStringLiteral("Other"));
    expectRefusal(context(), BoardError::columnNotInProject(),
                  [&] { service().moveTicket(*ticket, *column(*other, "Backlog"), 0, t1); });
    service().archive(*ticket, t1);
    // Archived comes first, even towards another project's column.
    expectRefusal(context(), BoardError::archivedTicket(),
                  [&] { service().moveTicket(*ticket, *column(*other, "Backlog"), 0, t1); });
    EXPECT_EQ(BoardError::archivedTicket().sentence(), "Archived tickets cannot be moved. Restore the ticket first.");

    // Put into the context without a project, so that no column can belong to the project of this
    // ticket.
    Ticket* orphan =
        context().insert(std::make_unique<Ticket>(99, QStringLiteral("orphan"), QString(), TicketPriority::low, 0, t0));
    context().save();
    expectRefusal(context(), BoardError::columnNotInProject(), [&] { service().moveTicket(*orphan, *toDo, 0, t1); });
    // Neither the refused moves nor the archiving added anything to the creation event.
    EXPECT_EQ(ticket->column(), toDo);
    EXPECT_EQ(ticket->events().size(), 1);
}

TEST_F(TicketOperations, MovingSeveralIsOneStepThatARefusalTakesBackWhole)
{
    std::vector<Ticket*> cards = fourCards();
    service().archive(*cards[2], t1);
    // C stands third in the list, so the refusal comes only after two cards have been handled.
    expectRefusal(context(), BoardError::archivedTicket(), [&] { service().moveTickets(cards, *inProgress, t2); });
    // A and B were moved before C was refused: both are back in To Do, as stored.
    EXPECT_EQ(cards[0]->column(), toDo);
    EXPECT_EQ(cards[1]->column(), toDo);
    EXPECT_TRUE(inProgress->activeTickets().empty());
    EXPECT_EQ(cards[0]->events().size(), 1);

    std::erase(cards, cards[2]);
    service().moveTickets(cards, *inProgress, t2);
    // The cards arrive in the order of the vector, which therefore decides their order in the
    // column.
    EXPECT_EQ(inProgress->activeTickets(), cards);
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(TicketOperations, ArchiveTakesTheCardOutOfOrderAndRestoreBringsItBackLast)
{
    const std::vector<Ticket*> cards = fourCards();
    Ticket* b = cards[1];
    // Four moves, two of them into Done, give B a history of five events before it is archived.
    // Archiving and restoring must change neither the events nor the flow.
    service().moveTicket(*b, *done, std::nullopt, t1);
    service().moveTicket(*b, *toDo, 1, t1);
    service().moveTicket(*b, *done, std::nullopt, t1);
    service().moveTicket(*b, *toDo, 1, t2);
    const FlowState flow = b->flow();
    const qsizetype events = b->events().size();

    service().archive(*b, t2);
    EXPECT_EQ(b->archivedAt(), t2);
    EXPECT_EQ(b->column(), toDo);
    // The archived card keeps its old position 1 while A, C and D close up to 0, 1 and 2, so C now
    // has position 1 too. Only the active cards of a column are numbered densely.
    EXPECT_EQ(b->position(), 1);
    EXPECT_EQ(cardTitles(*toDo), QStringList({"A", "C", "D"}));
    EXPECT_EQ(cardPositions(*toDo), zeroTo(3));

    // Delivers whatever the earlier calls left in the event queue before the counter is connected.
    // The second call below does the same for the two no-ops, so a late signal from them would be
    // counted.
    QCoreApplication::processEvents();
    int changes = 0;
    QObject::connect(&context(), &ModelContext::changed, &context(), [&] { ++changes; });
    // Archiving an archived ticket must not replace its instant with t1, and restoring an active
    // ticket must not send it to the end of its column.
    service().archive(*b, t1);
    service().unarchive(*cards[0]);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0) << "a no-op saved or changed something";
    EXPECT_EQ(b->archivedAt(), t2);

    service().unarchive(*b);
    EXPECT_EQ(b->archivedAt(), std::nullopt);
    // B comes back at position 3, not at the 1 it had before it was archived.
    EXPECT_EQ(cardTitles(*toDo), QStringList({"A", "C", "D", "B"}));
    EXPECT_EQ(cardPositions(*toDo), zeroTo(4));
    EXPECT_EQ(b->flow(), flow);
    EXPECT_EQ(b->events().size(), events);
}

TEST_F(TicketOperations, DeleteTakesWhatTheTicketOwnsAndClosesTheGap)
{
    const std::vector<Ticket*> cards = fourCards();
    Ticket* b = cards[1];
    service().addComment(*b, QStringLiteral("why"), t1);
    service().moveTicket(*b, *toDo, 0, t1);
    service().deleteTicket(*b);
    EXPECT_EQ(cardTitles(*toDo), QStringList({"A", "C", "D"}));
    EXPECT_EQ(cardPositions(*toDo), zeroTo(3));
    EXPECT_EQ(context().count<TicketComment>(), 0);
    // Four creations wrote four events and B's went with it. The reorder before the deletion wrote
    // none, or the count would differ.
    EXPECT_EQ(context().count<TicketEvent>(), 3);
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(TicketOperations, FailedDeleteLeavesTheColumnWhole)
{
    // The lock needs a store on file. Opening it replaces the container, so the board is made a
    // second time.
    openFileStore();
    makeBoard();
    const std::vector<Ticket*> cards = fourCards();
    // The delete fails when it is saved, by which time the card may be marked and the gap closed
    // in memory. Both have to be taken back.
    whileStoreLocked([&] { EXPECT_THROW(service().deleteTicket(*cards[0]), StoreError); });
    EXPECT_FALSE(cards[0]->isDeleted());
    EXPECT_EQ(cardTitles(*toDo), QStringList({"A", "B", "C", "D"}));
    EXPECT_EQ(cardPositions(*toDo), zeroTo(4));
}

// A long Done column and one card to drop on top of it, in a store on file.
class LongColumnDrop : public TicketOperations {
protected:
    static constexpr int doneCards = 600;

    // The 600 cards are inserted directly and saved once instead of going through the service.
    // This code must therefore do by hand what createTicket does for the position and the
    // project's counter.
    void SetUp() override
    {
        TicketOperations::SetUp();
        openFileStore();
        makeBoard();
        mover = card(*project, QStringLiteral("Mover"), inProgress);
        for (int i = 0; i < doneCards; ++i) {
            // Mover already has number 1, so "Done 0" gets 2 and "Done 599" gets 601. The loop
            // index serves as the position and keeps the column dense.
            Ticket* ticket =
                context().insert(std::make_unique<Ticket>(project->nextTicketNumber(), QStringLiteral("Done %1").arg(i),
                                                          QString(), TicketPriority::medium, i, t0));
            project->setNextTicketNumber(project->nextTicketNumber() + 1);
            ticket->setProject(project);
            ticket->setColumn(done);
        }
        context().save();
        before = cardTitles(*done);
    }

    // The Done column as a fresh context reads it from the file.
    std::pair<QStringList, std::vector<qint64>> doneAfterReopening()
    {
        // Closed before it is opened again, so that the answer comes from the file and not from
        // memory. Afterwards only project and done are valid; mover and the other columns belong
        // to the closed container.
        container.reset();
        container = Persistence::openContainer(path);
        project = context().fetch<Project>().front();
        done = column(*project, QStringLiteral("Done"));
        return {cardTitles(*done), cardPositions(*done)};
    }

    Ticket* mover = nullptr;
    QStringList before;
};

TEST_F(LongColumnDrop, TheTopOfALongColumnStaysDenseInTheFile)
{
    // A drop at index 0 moves each of the 600 cards down by one, so 601 positions from 0 to 600
    // must be right, first in memory and then in the file.
    service().moveTicket(*mover, *done, 0, t0);
    QStringList expected = before;
    expected.prepend(QStringLiteral("Mover"));
    EXPECT_EQ(cardPositions(*done), zeroTo(doneCards + 1));

    const auto [titles, positions] = doneAfterReopening();
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(positions, zeroTo(doneCards + 1));

    // And out of the top again.
    Ticket* top = done->activeTickets().front();
    // Review is looked up again, because the member still points into the container that was
    // closed.
    service().moveTicket(*top, *column(*project, QStringLiteral("Review")), 0, t0);
    const auto [titlesAfter, positionsAfter] = doneAfterReopening();
    EXPECT_EQ(titlesAfter, before);
    EXPECT_EQ(positionsAfter, zeroTo(doneCards));
}

TEST_F(LongColumnDrop, ASaveThatFailsHalfwayLeavesMemoryAndFileAsTheyWere)
{
    // The store refuses the moved card's own row, after it may have shifted
    // the others: the whole transaction must go.
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        // RAISE(ABORT) undoes only the statement that failed and leaves the transaction open in
        // SQLite, so rows shifted earlier go back only if the store rolls the transaction back.
        ASSERT_EQ(sqlite3_exec(other,
                               "CREATE TRIGGER refuseMover BEFORE UPDATE ON \"Ticket\" WHEN NEW.\"title\" = 'Mover' "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(other);
    }
    EXPECT_THROW(service().moveTicket(*mover, *done, 0, t0), StoreError);
    // These checks read the objects in memory, which must match the file again without being
    // reloaded; the reopened store is compared after them.
    EXPECT_EQ(mover->column(), inProgress);
    EXPECT_EQ(cardTitles(*done), before);
    EXPECT_EQ(cardPositions(*done), zeroTo(doneCards));
    EXPECT_FALSE(context().hasChanges());

    const auto [titles, positions] = doneAfterReopening();
    EXPECT_EQ(titles, before);
    EXPECT_EQ(positions, zeroTo(doneCards));
}

// A null epic is a valid argument and clears the assignment, while an epic of another project is
// refused.
TEST_F(TicketOperations, AssignSetsOrClearsTheEpicOfTheSameProject)
{
    Ticket* ticket = card(*project, "t");
    Epic* epic = context().insert(std::make_unique<Epic>(QStringLiteral("E"), std::nullopt, std::nullopt));
    epic->setProject(project);
    Epic* foreign = context().insert(std::make_unique<Epic>(QStringLiteral("F"), std::nullopt, std::nullopt));
    foreign->setProject(standardProject(QStringLiteral("Other")));
    context().save();
    service().assign(*ticket, epic);
    EXPECT_EQ(ticket->epic(), epic);
    expectRefusal(context(), BoardError::epicNotInProject(), [&] { service().assign(*ticket, foreign); });
    service().assign(*ticket, nullptr);
    EXPECT_EQ(ticket->epic(), nullptr);
    EXPECT_FALSE(context().hasChanges());
}

// Archiving stops a ticket from being moved but not from being discussed. A body that is empty
// after trimming is refused and leaves no comment behind.
TEST_F(TicketOperations, CommentsAreTrimmedAndAllowedOnArchivedTickets)
{
    Ticket* ticket = card(*project, "t");
    service().archive(*ticket, t1);
    TicketComment* comment = service().addComment(*ticket, QStringLiteral("\n Looks good \t"), t2);
    EXPECT_EQ(comment->body(), "Looks good");
    EXPECT_EQ(comment->createdAt(), t2);
    EXPECT_EQ(comment->ticket(), ticket);
    expectRefusal(context(), BoardError::emptyText(),
                  [&] { service().addComment(*ticket, QStringLiteral(" \r\n"), t2); });
    EXPECT_EQ(ticket->comments().size(), 1);
}

} // namespace
