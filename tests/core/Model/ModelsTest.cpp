/*
 * Runs the model classes against real and in-memory stores: the shape of the schema, what survives
 * a save and reopen, what a deletion takes along, and the values the classes derive from their
 * fields and relationships. Objects are put into a ModelContext through make, and Fixture uses it
 * to build one connected project. The tests on disk save, let the container go and open the same
 * path again, so that they read what the file holds and not the objects still in memory. The last
 * tests cover folder and file permissions and the signals of a live query.
 */
#include "Model/Models.h"

#include "Model/LiveQuery.h"
#include "Model/Persistence.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hands the object over to the context through the unique_ptr and returns a plain pointer to it.
// Callers must not delete that pointer, and must keep the container alive for as long as they use
// it.
template <class T, class... Args>
T* make(ModelContext& context, Args&&... args)
{
    return context.insert(std::make_unique<T>(std::forward<Args>(args)...));
}

// Row counts of every table of the file, by class name.
std::map<QString, qint64> rowCounts(const QString& path)
{
    std::map<QString, qint64> counts;
    sqlite3* db = nullptr;
    // Goes straight to SQLite, past the model layer, so rows that no object refers to any more are
    // counted too. The read-only flag keeps the check from creating or changing the file.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The tables come from the schema, so a newly added class is counted without a change here.
    for (const EntityInfo& entity : Persistence::schema().entities) {
        sqlite3_stmt* stmt = nullptr;
        // A table name can't be a bound parameter, hence the text substitution; the double quotes
        // make it an SQL identifier.
        const QByteArray sql = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(entity.name).toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            counts[entity.name] = sqlite3_column_int64(stmt, 0);
        // Has to happen before the close below: sqlite3_close refuses to close a connection that
        // still has unfinalized statements.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return counts;
}

// A project with one of everything, every relationship set.
struct Fixture {
    // The pointers are borrowed from the context. They end with the container, or earlier when
    // their object is removed, so tests that reopen the store must look objects up again.
    Project* project;
    BoardColumn* todo;
    BoardColumn* done;
    Epic* epic;
    Epic* laterEpic;
    Person* person;
    Ticket* ticket;
    Ticket* blocker;
    Iteration* iteration;
    Milestone* milestone;
    ForecastRecord* record;

    // Relationships are set from the to-one side, for example with setProject or setColumn; the
    // tests then read the to-many lists to see that the other side followed. Nothing is saved
    // here, that is left to the caller.
    explicit Fixture(ModelContext& c)
    {
        project = make<Project>(c, QStringLiteral("Web shop"), QStringLiteral("WEB"), Instant(1'700'000'000));
        project->setCommittedDate(Instant(1'800'000'000));
        // The counts, like the other lists in this fixture, hold differing values so that a
        // changed order would show after reading back.
        project->setFillerCounts({4, 5, 6});
        project->setFillerTierRaw(QStringLiteral("user_estimated"));
        project->setFillerLambda(4.5);
        project->setClientName(QStringLiteral("Ada"));
        project->setClientCompany(QStringLiteral("Acme"));
        project->setClientEmail(QStringLiteral("ada@acme.test"));
        project->setInternalName(QStringLiteral("Bo"));
        project->setInternalEmail(QStringLiteral("bo@us.test"));
        // One column without a limit and one with 7, so both an absent and a present optional
        // number go through the store.
        todo = make<BoardColumn>(c, QStringLiteral("To Do"), 0, ColumnType::backlog, std::nullopt);
        todo->setProject(project);
        done = make<BoardColumn>(c, QStringLiteral("Done"), 1, ColumnType::done, 7);
        done->setProject(project);
        epic = make<Epic>(c, QStringLiteral("Checkout"), QStringLiteral("#5E81AC"), Instant(1'750'000'000));
        epic->setStartDate(Instant(1'740'000'000));
        epic->setDetails(QStringLiteral("Pay"));
        epic->setProject(project);
        laterEpic = make<Epic>(c, QStringLiteral("Later"), std::nullopt, std::nullopt);
        laterEpic->setProject(project);
        // The successor waits for the predecessor: laterEpic finds this record in waitsOn, and
        // epic finds the same record in requiredBy.
        auto* dependency = make<EpicDependency>(c, Instant(1'700'000'100));
        dependency->setSuccessor(laterEpic);
        dependency->setPredecessor(epic);
        person = make<Person>(c, QStringLiteral("Mira Tallow"), QStringLiteral("#ff0000"));
        person->setEmail(QStringLiteral("mira@us.test"));
        person->setPhone(QStringLiteral("+1 555"));
        iteration = make<Iteration>(c, QStringLiteral("Sprint 1"), QStringLiteral("Ship"), Instant(1'700'100'000),
                                    Instant(1'701'000'000));
        iteration->setStartedAt(Instant(1'700'100'001));
        iteration->setCommittedCount(2);
        iteration->setProject(project);
        ticket = make<Ticket>(c, 1, QStringLiteral("Cart"), QStringLiteral("Details"), TicketPriority::high, 0,
                              Instant(1'700'000'200));
        ticket->setProject(project);
        ticket->setColumn(todo);
        ticket->setEpic(epic);
        ticket->setAssignee(person);
        ticket->setIteration(iteration);
        ticket->setStartedAt(Instant(1'700'000'300));
        ticket->setDueDate(Instant(1'760'000'000));
        ticket->setTags({QStringLiteral("ui"), QStringLiteral("pay")});
        // This flag is set by hand and is separate from the blockedBy link made further down.
        ticket->setBlocked(true);
        ticket->setThisWeek(true);
        blocker = make<Ticket>(c, 2, QStringLiteral("API"), QString(), TicketPriority::low, 1, Instant(1'700'000'201));
        blocker->setProject(project);
        blocker->setColumn(done);
        // Completed, archived and in a done column, so the blockedBy link below points to a ticket
        // that no longer holds anything up.
        blocker->setCompletedAt(Instant(1'700'000'900));
        blocker->setArchivedAt(Instant(1'700'001'000));
        // Both column arguments are the same column, which marks the creation of a ticket and not
        // a move.
        auto* event = make<TicketEvent>(c, Instant(1'700'000'200), todo, *todo);
        event->setTicket(ticket);
        auto* comment = make<TicketComment>(c, QStringLiteral("Looks good"), Instant(1'700'000'400));
        comment->setTicket(ticket);
        auto* item = make<ChecklistItem>(c, QStringLiteral("Write tests"), 0);
        item->setIsDone(true);
        item->setTicket(ticket);
        // The source is the ticket that waits and the target is the one it waits for.
        auto* link = make<TicketLink>(c, LinkKind::blockedBy, Instant(1'700'000'500));
        link->setSource(ticket);
        link->setTarget(blocker);
        auto* file = make<TicketFileLink>(c, QStringLiteral("spec.pdf"), QStringLiteral("/home/u/spec.pdf"),
                                          Instant(1'700'000'600));
        file->setBookmark(QByteArray("token", 5));
        file->setTicket(ticket);
        milestone = make<Milestone>(c, QStringLiteral("Beta"), Instant(1'720'000'000));
        milestone->setDetails(QStringLiteral("Public"));
        milestone->setCompletedAt(Instant(1'720'000'001));
        milestone->setProject(project);
        milestone->setEpic(epic);
        // A by-date record with a target and a confidence, but with no result days and no
        // commitment, so the reopened record must show those two as empty. Fractions such as -10.5
        // and 42.25 are exact in binary, which lets the tests compare them with plain equality.
        record = make<ForecastRecord>(
            c, ForecastRecordValues{.kind = ForecastKind::byDate,
                                    .runAt = Instant(1'700'000'700),
                                    .asOf = CivilDate(2026, 10, 1),
                                    .backlog = 12,
                                    .target = CivilDate(2026, 10, 31),
                                    .whatIfPercent = -10.5,
                                    .samples = {1, 2},
                                    .provenance = {ProvenanceTier::actual, ProvenanceTier::systemDefault},
                                    .resultCounts = {9, 8, 7, 6},
                                    .confidencePct = 42.25,
                                    .note = QStringLiteral("note")});
        record->setProject(project);
    }
};

// Gives each test a store file of its own in a fresh temporary folder.
class ModelsTest : public ::testing::Test {
protected:
    // Deletes the folder when the test object goes. Containers are locals of the test body, so
    // they are closed before that.
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Vendrimo.store")); }
    // Each call makes a new container on the same path; a second call after the first container is
    // gone shows what was really written.
    std::unique_ptr<ModelContainer> open() { return Persistence::openContainer(path()); }
};

} // namespace

// Pins the order, the names and the property counts of the stored classes. A change to a model
// class that alters its stored properties has to be matched here on purpose.
TEST(Schema, ListsTheFourteenClassesInOrderWithTheirDeclaredProperties)
{
    const std::vector<std::pair<QString, int>> expected = {
        {"Project", 20},        {"BoardColumn", 7},   {"Epic", 11},          {"Person", 6},     {"Ticket", 25},
        {"TicketEvent", 7},     {"TicketComment", 4}, {"ChecklistItem", 5},  {"TicketLink", 5}, {"TicketFileLink", 6},
        {"ForecastRecord", 16}, {"Iteration", 12},    {"EpicDependency", 4}, {"Milestone", 7},
    };
    const Schema schema = Persistence::schema();
    EXPECT_EQ(schema.version.text(), QStringLiteral("1.0.0"));
    // Stops the test on a different size, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ(schema.entities.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const EntityInfo& entity = schema.entities[i];
        SCOPED_TRACE(entity.name.toStdString());
        EXPECT_EQ(entity.name, expected[i].first);
        EXPECT_EQ(static_cast<int>(entity.properties.size()), expected[i].second);
        EXPECT_EQ(entity.properties[0].name, QStringLiteral("id"));
        // Index 0 is the id, the one property that must be unique; a second unique property fails
        // here.
        for (std::size_t p = 0; p < entity.properties.size(); ++p)
            EXPECT_EQ(entity.properties[p].unique, p == 0);
        // A relationship carries its rule and inverse on its to-many side only.
        for (const PropertyInfo& property : entity.properties) {
            EXPECT_EQ(property.deleteRule.has_value(), property.type == PropertyType::toMany);
            EXPECT_EQ(property.inverse.isEmpty(), property.type != PropertyType::toMany);
        }
    }
    const auto names = [](const EntityInfo& e) {
        QStringList list;
        for (const PropertyInfo& p : e.properties)
            list << p.name;
        return list;
    };
    // Entity 4 is Ticket. Its 25 names run in three groups: 14 plain values, then 5 to-one
    // relationships from project to iteration, then 6 to-many lists.
    EXPECT_EQ(names(schema.entities[4]),
              QStringList({"id",       "number",    "title",     "details",       "priorityRaw",
                           "position", "createdAt", "startedAt", "completedAt",   "archivedAt",
                           "dueDate",  "tags",      "blocked",   "thisWeek",      "project",
                           "column",   "epic",      "assignee",  "iteration",     "events",
                           "comments", "checklist", "fileLinks", "outgoingLinks", "incomingLinks"}));
    // Entity 10 is ForecastRecord. Kinds and days appear under their raw names, such as kindRaw
    // and asOfDay, because the record keeps them as text.
    EXPECT_EQ(names(schema.entities[10]),
              QStringList({"id", "runAt", "kindRaw", "asOfDay", "backlog", "targetDay", "whatIfPercent", "samples",
                           "provenance", "resultDays", "resultCounts", "inconclusive", "commitmentDay", "confidencePct",
                           "note", "project"}));
    // A second call must list the properties in the same order, so the schema can't depend on
    // state left over from the first call.
    const Schema again = Persistence::schema();
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(names(again.entities[i]), names(schema.entities[i]));
}

TEST_F(ModelsTest, EveryClassRoundTripsThroughAReopenedStore)
{
    QUuid projectID;
    {
        // Lives only inside this block. Its end closes the store, so the objects read afterwards
        // are built from the file; of the fixture only the project's id is carried over.
        auto container = open();
        Fixture f(container->mainContext());
        projectID = f.project->id();
        container->mainContext().save();
    }
    auto container = open();
    ModelContext& c = container->mainContext();
    Project* project = c.object<Project>(projectID);
    // Ends the test if the project is missing, since the lines below follow this pointer.
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->name(), QStringLiteral("Web shop"));
    EXPECT_EQ(project->key(), QStringLiteral("WEB"));
    EXPECT_EQ(project->createdAt(), Instant(1'700'000'000));
    // Still 1 although tickets 1 and 2 exist: constructing a Ticket directly does not advance the
    // project's counter.
    EXPECT_EQ(project->nextTicketNumber(), 1);
    EXPECT_EQ(project->committedDate(), Instant(1'800'000'000));
    EXPECT_EQ(project->fillerCounts(), (QList<qint64>{4, 5, 6}));
    EXPECT_EQ(project->fillerTier(), ProvenanceTier::userEstimated);
    EXPECT_EQ(project->fillerLambda(), 4.5);
    // The five contact texts are joined in a fixed order and all differ, so one comparison also
    // catches two fields that were swapped.
    EXPECT_EQ(project->clientName() + project->clientCompany() + project->clientEmail() + project->internalName()
                  + project->internalEmail(),
              QStringLiteral("AdaAcmeada@acme.testBobo@us.test"));
    EXPECT_EQ(project->columns().size(), 2);
    EXPECT_EQ(project->epics().size(), 2);
    EXPECT_EQ(project->tickets().size(), 2);
    EXPECT_EQ(project->iterations().size(), 1);
    EXPECT_EQ(project->milestones().size(), 1);
    EXPECT_EQ(project->forecasts().size(), 1);

    const auto columns = project->sortedColumns();
    EXPECT_EQ(columns[1]->name(), QStringLiteral("Done"));
    EXPECT_EQ(columns[1]->type(), ColumnType::done);
    EXPECT_EQ(columns[1]->wipLimit(), 7);
    // An absent limit must come back as absent and not as 0.
    EXPECT_EQ(columns[0]->wipLimit(), std::nullopt);

    Ticket* ticket = c.fetch<Ticket>([](const Ticket& t) { return t.number() == 1; }).at(0);
    EXPECT_EQ(ticket->title(), QStringLiteral("Cart"));
    EXPECT_EQ(ticket->details(), QStringLiteral("Details"));
    EXPECT_EQ(ticket->priority(), TicketPriority::high);
    EXPECT_EQ(ticket->createdAt(), Instant(1'700'000'200));
    EXPECT_EQ(ticket->startedAt(), Instant(1'700'000'300));
    EXPECT_EQ(ticket->completedAt(), std::nullopt);
    EXPECT_EQ(ticket->dueDate(), Instant(1'760'000'000));
    EXPECT_EQ(ticket->tags(), (QStringList{"ui", "pay"}));
    EXPECT_TRUE(ticket->blocked());
    EXPECT_TRUE(ticket->thisWeek());
    // Compares pointers: within one context the ticket's column and the project's column are the
    // same object.
    EXPECT_EQ(ticket->column(), columns[0]);
    EXPECT_EQ(ticket->epicName(), QStringLiteral("Checkout"));
    EXPECT_EQ(ticket->assigneeName(), QStringLiteral("Mira Tallow"));
    EXPECT_EQ(ticket->iterationName(), QStringLiteral("Sprint 1"));
    EXPECT_EQ(ticket->referenceCode(), QStringLiteral("WEB-1"));
    ASSERT_EQ(ticket->events().size(), 1);
    // From and to are the same column, so the event counts as the creation.
    EXPECT_FALSE(ticket->events()[0]->isMove());
    EXPECT_EQ(ticket->events()[0]->toColumnID(), columns[0]->id());
    EXPECT_EQ(ticket->events()[0]->fromColumnName(), QStringLiteral("To Do"));
    EXPECT_EQ(ticket->comments()[0]->body(), QStringLiteral("Looks good"));
    EXPECT_EQ(ticket->checklistDone(), 1);
    EXPECT_EQ(ticket->sortedChecklist()[0]->title(), QStringLiteral("Write tests"));
    ASSERT_EQ(ticket->outgoingLinks().size(), 1);
    TicketLink* link = ticket->outgoingLinks()[0];
    EXPECT_EQ(link->kind(), LinkKind::blockedBy);
    EXPECT_EQ(link->createdAt(), Instant(1'700'000'500));
    EXPECT_EQ(link->target()->number(), 2);
    // The fixture only called setTarget; the incoming list of the other ticket has to hold the
    // same link object after loading.
    EXPECT_EQ(link->target()->incomingLinks()[0], link);
    EXPECT_EQ(link->target()->blocksTickets(), std::vector<Ticket*>{ticket});
    TicketFileLink* file = ticket->fileLinks()[0];
    EXPECT_EQ(file->name(), QStringLiteral("spec.pdf"));
    EXPECT_EQ(file->path(), QStringLiteral("/home/u/spec.pdf"));
    EXPECT_EQ(file->bookmark(), QByteArray("token", 5));
    EXPECT_EQ(file->addedAt(), Instant(1'700'000'600));

    Ticket* blocker = link->target();
    EXPECT_EQ(blocker->archivedAt(), Instant(1'700'001'000));
    EXPECT_EQ(blocker->completedAt(), Instant(1'700'000'900));
    EXPECT_TRUE(ticket->openBlockers().empty()); // its blocker is archived

    Epic* epic = ticket->epic();
    EXPECT_EQ(epic->colorHex(), QStringLiteral("#5E81AC"));
    EXPECT_EQ(epic->startDate(), Instant(1'740'000'000));
    EXPECT_EQ(epic->dueDate(), Instant(1'750'000'000));
    EXPECT_EQ(epic->details(), QStringLiteral("Pay"));
    ASSERT_EQ(epic->requiredBy().size(), 1);
    EXPECT_EQ(epic->requiredBy()[0]->successor()->name(), QStringLiteral("Later"));
    EXPECT_EQ(epic->requiredBy()[0]->createdAt(), Instant(1'700'000'100));
    // The one dependency record must be reachable from both of its epics, here by going from the
    // predecessor to the successor and back.
    EXPECT_EQ(epic->requiredBy()[0]->successor()->waitsOn()[0], epic->requiredBy()[0]);
    ASSERT_EQ(epic->milestones().size(), 1);
    Milestone* milestone = epic->milestones()[0];
    EXPECT_EQ(milestone->project(), project);
    EXPECT_EQ(milestone->details(), QStringLiteral("Public"));
    EXPECT_EQ(milestone->date(), Instant(1'720'000'000));
    // The fixture set a completion time and no other mark of being done.
    EXPECT_TRUE(milestone->isDone());

    Person* person = ticket->assignee();
    EXPECT_EQ(person->colorHex(), QStringLiteral("#ff0000"));
    EXPECT_EQ(person->email(), QStringLiteral("mira@us.test"));
    EXPECT_EQ(person->phone(), QStringLiteral("+1 555"));
    EXPECT_EQ(person->tickets().toVector(), std::vector<Ticket*>{ticket});

    Iteration* iteration = ticket->iteration();
    EXPECT_EQ(iteration->goal(), QStringLiteral("Ship"));
    EXPECT_EQ(iteration->startDate(), Instant(1'700'100'000));
    EXPECT_EQ(iteration->endDate(), Instant(1'701'000'000));
    // Follows from a start time without a close time; no state was set on the iteration itself.
    EXPECT_EQ(iteration->state(), IterationState::active);
    EXPECT_EQ(iteration->committedCount(), 2);

    ForecastRecord* record = project->forecasts()[0];
    EXPECT_EQ(record->kindRaw(), QStringLiteral("by_date"));
    EXPECT_EQ(record->runAt(), Instant(1'700'000'700));
    // Days are kept as year-month-day text, and target() below turns such a text back into a date.
    EXPECT_EQ(record->asOfDay(), QStringLiteral("2026-10-01"));
    EXPECT_EQ(record->backlog(), 12);
    EXPECT_EQ(record->targetDay(), QStringLiteral("2026-10-31"));
    EXPECT_EQ(record->target(), CivilDate(2026, 10, 31));
    EXPECT_EQ(record->whatIfPercent(), -10.5);
    EXPECT_EQ(record->samples(), (QList<qint64>{1, 2}));
    // Given as enum values and read back as their raw texts.
    EXPECT_EQ(record->provenance(), (QStringList{"actual", "system_default"}));
    // Left out when the record was made, so it comes back as an empty list, just as the commitment
    // day comes back as no value.
    EXPECT_TRUE(record->resultDays().isEmpty());
    EXPECT_EQ(record->resultCounts(), (QList<qint64>{9, 8, 7, 6}));
    EXPECT_FALSE(record->inconclusive());
    EXPECT_EQ(record->commitmentDay(), std::nullopt);
    EXPECT_EQ(record->confidencePct(), 42.25);
    EXPECT_EQ(record->note(), QStringLiteral("note"));
}

// Two complete projects share one store and only one is removed. The second proves that the
// deletion does not spread beyond the project's own objects.
TEST_F(ModelsTest, DeletingAProjectLeavesNothingOfItButItsPeople)
{
    {
        auto container = open();
        ModelContext& c = container->mainContext();
        Fixture doomed(c);
        Fixture kept(c);
        c.save();
        // From here on the test uses doomed only through its person, the object that outlives the
        // project.
        c.remove(doomed.project);
        EXPECT_EQ(c.count<Person>(), 2);
        // Checked before the save: the person's list has to lose the deleted tickets at once, in
        // memory.
        EXPECT_TRUE(doomed.person->tickets().isEmpty());
        c.save();
        // Four tickets were saved, two for each project, and the kept pair remains.
        EXPECT_EQ(c.count<Ticket>(), 2);
    }
    // Taken from the closed file, so a row left behind without a parent would show up as a count
    // that is too high.
    const auto counts = rowCounts(path());
    for (const auto& [name, count] : counts) {
        SCOPED_TRACE(name.toStdString());
        // The kept fixture has one of everything but two columns, epics and tickets.
        const bool twoOfThem = name == QStringLiteral("BoardColumn") || name == QStringLiteral("Epic")
                               || name == QStringLiteral("Ticket") || name == QStringLiteral("Person");
        // Person is 2 for a different reason than the rest: each fixture has one, and both stay.
        EXPECT_EQ(count, twoOfThem ? 2 : 1);
    }
    auto container = open();
    EXPECT_EQ(container->mainContext().count<Project>(), 1);
    EXPECT_EQ(container->mainContext().count<Person>(), 2);
}

TEST_F(ModelsTest, DeletingAPersonColumnIterationOrEpicClearsTheTicketsReference)
{
    auto container = open();
    ModelContext& c = container->mainContext();
    Fixture f(c);
    c.save();
    // The epic survives, but its pointer ends with the container, so it is found again by its id
    // after reopening.
    const QUuid laterEpic = f.laterEpic->id();
    // None of these four owns the ticket. Removing them may only empty the matching reference,
    // which is checked below on a freshly loaded ticket.
    c.remove(f.person);
    c.remove(f.todo);
    c.remove(f.iteration);
    c.remove(f.epic);
    c.save();
    // Needed before the next line: a plain assignment would first open the second container and
    // only then close the first, leaving both on the same file for a moment.
    container.reset();

    container = open();
    ModelContext& reopened = container->mainContext();
    Ticket* ticket = reopened.fetch<Ticket>([](const Ticket& t) { return t.number() == 1; }).at(0);
    EXPECT_EQ(ticket->assignee(), nullptr);
    EXPECT_EQ(ticket->column(), nullptr);
    EXPECT_EQ(ticket->iteration(), nullptr);
    EXPECT_EQ(ticket->epic(), nullptr);
    EXPECT_EQ(ticket->title(), QStringLiteral("Cart"));
    EXPECT_EQ(ticket->events().size(), 1); // history outlives its column
    EXPECT_EQ(reopened.count<Ticket>(), 2);
    // The epic's milestone stays in the project; its dependency records go with it.
    ASSERT_EQ(reopened.count<Milestone>(), 1);
    EXPECT_EQ(reopened.fetch<Milestone>()[0]->epic(), nullptr);
    // The removed epic was the predecessor of the only dependency; losing one of its two ends is
    // enough to delete the record.
    EXPECT_EQ(reopened.count<EpicDependency>(), 0);
    EXPECT_TRUE(reopened.object<Epic>(laterEpic)->waitsOn().isEmpty());
}

TEST_F(ModelsTest, DeletingATicketTakesItsLinksInBothDirections)
{
    auto container = open();
    ModelContext& c = container->mainContext();
    Fixture f(c);
    // The blocker is the target of the link, so the link is deleted from its incoming side and
    // must also vanish from the outgoing list of the surviving ticket, without a save in between.
    c.remove(f.blocker);
    EXPECT_TRUE(f.ticket->outgoingLinks().isEmpty());
    EXPECT_EQ(c.count<TicketLink>(), 0);
    c.remove(f.ticket);
    // Counts can't be negative, so a sum of 0 means that each of the four classes is empty.
    EXPECT_EQ(c.count<TicketEvent>() + c.count<TicketComment>() + c.count<ChecklistItem>() + c.count<TicketFileLink>(),
              0);
    // The person and the epic outlive the ticket; only their lists shrink.
    EXPECT_TRUE(f.person->tickets().isEmpty());
    EXPECT_TRUE(f.epic->tickets().isEmpty());
}

TEST(Ticket, ReferenceCodeAndPriorityReaders)
{
    auto container = Persistence::makeContainer(true);
    ModelContext& c = container->mainContext();
    Ticket* ticket = make<Ticket>(c, 7, QStringLiteral("t"), QString(), TicketPriority::low, 0, Instant(0));
    // Without a project there is no key to use, so the code takes the prefix TKT.
    EXPECT_EQ(ticket->referenceCode(), QStringLiteral("TKT-7"));
    Project* project = make<Project>(c, QStringLiteral("p"), QStringLiteral("WEB"), Instant(0));
    ticket->setProject(project);
    EXPECT_EQ(ticket->referenceCode(), QStringLiteral("WEB-7"));
    ticket->setNumber(120);
    EXPECT_EQ(ticket->referenceCode(), QStringLiteral("WEB-120"));
    project->setKey(QString());
    // An empty key is used as it is. The fallback prefix depends on having no project, not on
    // having no key.
    EXPECT_EQ(ticket->referenceCode(), QStringLiteral("-120"));

    // The raw setter takes numbers outside 0 to 3; it is the typed reader that answers medium for
    // them.
    for (qint64 stored : {4, 9, -1}) {
        ticket->setPriorityRaw(stored);
        EXPECT_EQ(ticket->priority(), TicketPriority::medium) << stored;
    }
    ticket->setPriority(TicketPriority::urgent);
    EXPECT_EQ(ticket->priorityRaw(), 3);
    // This ticket has no due date. The far-off instant places such tickets behind those with
    // ordinary due dates when sorting upwards.
    EXPECT_EQ(ticket->dueSortKey(), Instant(64092211200.0)); // 4001-01-01 00:00 UTC
}

TEST(Ticket, OpenBlockedAndRelatedFollowTheLinks)
{
    auto container = Persistence::makeContainer(true);
    ModelContext& c = container->mainContext();
    auto* done = make<BoardColumn>(c, QStringLiteral("Done"), 0, ColumnType::done, std::nullopt);
    const auto ticket = [&](qint64 n) {
        return make<Ticket>(c, n, QStringLiteral("t"), QString(), TicketPriority::low, 0, Instant(0));
    };
    Ticket* a = ticket(1);
    Ticket* open = ticket(2);
    Ticket* finished = ticket(3);
    finished->setColumn(done);
    Ticket* other = ticket(4);
    // The link starts as relatedTo and then gets its kind as raw text, which lets the test store
    // spellings that no LinkKind value has.
    const auto linkTo = [&](Ticket* from, Ticket* to, const QString& kind) {
        auto* link = make<TicketLink>(c, LinkKind::relatedTo, Instant(0));
        link->setKindRaw(kind);
        link->setSource(from);
        link->setTarget(to);
    };
    EXPECT_TRUE(a->isOpen());
    EXPECT_FALSE(finished->isOpen());
    // The target sits in a done column and so is not open; a blocking link to it does not make the
    // source wait.
    linkTo(a, finished, QStringLiteral("blocked_by"));
    EXPECT_FALSE(a->isFlaggedOrWaiting());
    linkTo(a, open, QStringLiteral("blocked_by"));
    // A second link to the same ticket on purpose: openBlockers gives one entry for each link and
    // does not merge them.
    linkTo(a, open, QStringLiteral("blocked_by"));
    EXPECT_EQ(a->openBlockers(), (std::vector<Ticket*>{open, open}));
    EXPECT_TRUE(a->isFlaggedOrWaiting());
    // Archiving takes the ticket out of the open ones, which silences both links to it at once.
    open->setArchivedAt(Instant(1));
    // Nothing about a itself has changed since it was found open above, so the result rests on
    // isFlaggedOrWaiting having turned false.
    EXPECT_FALSE(a->isOpen() && a->isFlaggedOrWaiting());
    // The hand-set flag is enough by itself, with no open blocker left.
    a->setBlocked(true);
    EXPECT_TRUE(a->isFlaggedOrWaiting());

    linkTo(a, other, QStringLiteral("Blocked_By")); // an unknown kind relates, never blocks
    linkTo(other, a, QStringLiteral("related_to"));
    // Relations are collected in both directions. One entry comes from the outgoing link with the
    // unknown kind, the other from the incoming related_to link, so the same ticket appears twice.
    EXPECT_EQ(a->relatedTickets(), (std::vector<Ticket*>{other, other}));
    EXPECT_TRUE(other->blocksTickets().empty());
}

TEST(Ticket, EventsAtOneInstantKeepTheOrderTheyWereMadeIn)
{
    auto container = Persistence::makeContainer(true);
    ModelContext& c = container->mainContext();
    auto* backlog = make<BoardColumn>(c, QStringLiteral("Backlog"), 0, ColumnType::backlog, std::nullopt);
    auto* doing = make<BoardColumn>(c, QStringLiteral("Doing"), 1, ColumnType::inProgress, std::nullopt);
    Ticket* ticket = make<Ticket>(c, 1, QStringLiteral("t"), QString(), TicketPriority::low, 0, Instant(5));
    // Made first but dated last. Creation order alone would put it in front, so this event shows
    // that time is compared first.
    auto* later = make<TicketEvent>(c, Instant(9), backlog, *doing);
    auto* created = make<TicketEvent>(c, Instant(5), backlog, *backlog);
    auto* moved = make<TicketEvent>(c, Instant(5), backlog, *doing);
    // Attached in another order than made: the list still follows creation.
    moved->setTicket(ticket);
    later->setTicket(ticket);
    created->setTicket(ticket);
    // The times are 5, 5 and 9. The tie at 5 goes to created, which was made before moved,
    // although moved was attached to the ticket first.
    EXPECT_EQ(ticket->sortedEvents(), (std::vector<TicketEvent*>{created, moved, later}));
    EXPECT_FALSE(created->isMove());
    EXPECT_TRUE(moved->isMove());
}

TEST(Person, InitialsTakeTheFirstGraphemeOfTheFirstTwoWords)
{
    // Words are split at tabs and no-break spaces as well as at plain spaces, and extra spaces
    // give no empty words. A letter followed by a combining accent is one grapheme, so "e" plus
    // U+0301 stays together and becomes "E" plus U+0301. Upper-casing can lengthen the text: "ß"
    // turns into "SS", so the result may be longer than two characters.
    const std::vector<std::pair<QString, QString>> cases = {
        {"mira tallow", "MT"},
        {"mira", "M"},
        {"mira van der tallow", "MV"},
        {"  mira\ttallow  ", "MT"},
        {"", ""},
        {"   ", ""},
        {QStringLiteral("élan noir"), QStringLiteral("ÉN")},
        {QStringLiteral("e\u0301lan noir"), QStringLiteral("E\u0301N")},
        {QStringLiteral("ßeta"), QStringLiteral("SS")},
        {QStringLiteral("mira\u00A0tallow"), QStringLiteral("MT")},
    };
    // The person belongs to no context, as the initials need nothing but the name.
    for (const auto& [name, initials] : cases)
        EXPECT_EQ(Person(name, std::nullopt).initials(), initials) << name.toStdString();
}

TEST(ForecastRecord, AnUnreadableResultDayLeavesTheOtherDaysOnTheirLevels)
{
    // Used without a container: the readers tested here work on the record's own fields.
    ForecastRecord record(ForecastRecordValues{
        .asOf = CivilDate(2026, 1, 1),
        .backlog = 5,
        .resultDays = {CivilDate(2026, 2, 1), CivilDate(2026, 3, 1), CivilDate(2026, 4, 1)},
        .commitment = CivilDate(2026, 3, 15),
    });
    EXPECT_EQ(record.commitment(), CivilDate(2026, 3, 15));
    // The middle text uses slashes and can't be read as a day. It has to leave a gap at index 1;
    // if it were dropped, the April day would slide from index 2 to index 1 and be taken for the
    // wrong level.
    record.setResultDays({"2026-02-01", "2026/03/01", "2026-04-01"});
    const std::vector<std::optional<CivilDate>> expected = {CivilDate(2026, 2, 1), std::nullopt, CivilDate(2026, 4, 1)};
    EXPECT_EQ(record.resultDates(), expected);

    // The last text ends in a space, which is enough to make it unknown and to read as the default
    // kind.
    for (const char* kind : {"when", "", "By_Date", "by_date "}) {
        record.setKindRaw(QString::fromLatin1(kind));
        EXPECT_EQ(record.kind(), ForecastKind::when) << kind;
    }
    record.setKindRaw("by_date");
    EXPECT_EQ(record.kind(), ForecastKind::byDate);
    // The same slash form in a single day gives no date at all, not a partly read one.
    record.setAsOfDay("2026/01/01");
    EXPECT_EQ(record.asOf(), std::nullopt);
}

TEST(Project, SortedForecastsAndColumnsAreStable)
{
    auto container = Persistence::makeContainer(true);
    ModelContext& c = container->mainContext();
    Project* project = make<Project>(c, QStringLiteral("p"), QStringLiteral("P"), Instant(0));
    EXPECT_TRUE(project->sortedForecasts().empty());
    std::vector<ForecastRecord*> records;
    // Newest first gives 11, 11, 10, 9, which are the records 1, 3, 2, 0. The two at hour 11 stay
    // in creation order, so simply reversing an upward sort would fail, as it yields 3, 1, 2, 0.
    for (double hour : {9.0, 11.0, 10.0, 11.0}) {
        records.push_back(make<ForecastRecord>(c, ForecastRecordValues{.runAt = Instant(hour * 3600)}));
        records.back()->setProject(project);
    }
    EXPECT_EQ(project->sortedForecasts(),
              (std::vector<ForecastRecord*>{records[1], records[3], records[2], records[0]}));

    // Each column is named after its position, so the list of names shows the sorted order
    // directly.
    for (qint64 position : {2, 0, 1}) {
        auto* column = make<BoardColumn>(c, QString::number(position), position, ColumnType::inProgress, 3);
        column->setProject(project);
    }
    QStringList names;
    for (const BoardColumn* column : project->sortedColumns())
        names << column->name();
    EXPECT_EQ(names, (QStringList{"0", "1", "2"}));
}

TEST(BoardColumn, ActiveTicketsAndWorkInProgress)
{
    auto container = Persistence::makeContainer(true);
    ModelContext& c = container->mainContext();
    auto* column = make<BoardColumn>(c, QStringLiteral("Doing"), 0, ColumnType::inProgress, 3);
    EXPECT_EQ(column->typeRaw(), QStringLiteral("in_progress"));
    std::vector<Ticket*> tickets;
    // Sorting the positions 1, 0, 2, 0 gives the creation indexes 1, 3, 0, 2; the two tickets at
    // position 0 keep the order in which they were made.
    for (qint64 position : {1, 0, 2, 0}) {
        tickets.push_back(make<Ticket>(c, position, QString(), QString(), TicketPriority::low, position, Instant(0)));
        tickets.back()->setColumn(column);
    }
    EXPECT_EQ(column->activeTickets(), (std::vector<Ticket*>{tickets[1], tickets[3], tickets[0], tickets[2]}));
    // Four active tickets against a limit of 3.
    EXPECT_TRUE(column->isOverWIPLimit());
    tickets[3]->setArchivedAt(Instant(1));
    // With one archived, three remain. Being exactly at the limit does not count as over it.
    EXPECT_EQ(column->wipCount(), 3);
    EXPECT_FALSE(column->isOverWIPLimit());
    // No limit means never over. The archived ticket is brought back on the next line so that the
    // count is 4 again, which was too many while the limit stood.
    column->setWIPLimit(std::nullopt);
    tickets[3]->setArchivedAt(std::nullopt);
    EXPECT_FALSE(column->isOverWIPLimit());
    // Texts that name no type, including the wrongly capitalised "Done", read as backlog and so
    // can't turn a column into a finished one.
    for (const char* raw : {"Done", "", "whatever"}) {
        column->setTypeRaw(QString::fromLatin1(raw));
        EXPECT_EQ(column->type(), ColumnType::backlog) << raw;
    }
    column->setType(ColumnType::done);
    EXPECT_EQ(column->typeRaw(), QStringLiteral("done"));
}

// Whatever positions the store holds, the active cards come by position with
// ties in creation order; archived cards neither show nor take a slot.
TEST(BoardColumn, ActiveTicketsFollowPositionsDenseOrNot)
{
    // One arrangement of tickets in a column. The positions and archived lists run in parallel and
    // need the same length; expected leaves out the archived tickets.
    struct Case {
        const char* what;
        std::vector<qint64> positions; // in creation order
        std::vector<bool> archived;
        std::vector<int> expected; // indexes into the creation order
    };
    // In the first case the positions 2, 0, 3, 1 sort to 0, 1, 2, 3, which are the tickets made as
    // 1, 3, 0, 2. With 1, 0, 1 the ticket at 0 leads and the two at 1 follow in creation order.
    // Positions are only compared and never used as slots, so -1, 9, 0 gives 0, 2, 1.
    const std::vector<Case> cases = {
        {"dense, shuffled", {2, 0, 3, 1}, {false, false, false, false}, {1, 3, 0, 2}},
        {"dense around an archived card", {1, 7, 0}, {false, true, false}, {2, 0}},
        {"a repeated position", {1, 0, 1}, {false, false, false}, {1, 0, 2}},
        {"a skipped position", {0, 3, 1}, {false, false, false}, {0, 2, 1}},
        {"an archived card holds the missing slot", {0, 1, 2}, {false, true, false}, {0, 2}},
        {"negative and too large", {-1, 9, 0}, {false, false, false}, {0, 2, 1}},
        {"nothing active", {0}, {true}, {}},
    };
    for (const Case& c : cases) {
        // A new store for each case, so tickets of an earlier case can't appear in the column.
        auto container = Persistence::makeContainer(true);
        ModelContext& context = container->mainContext();
        auto* column = make<BoardColumn>(context, QStringLiteral("c"), 0, ColumnType::backlog, std::nullopt);
        std::vector<Ticket*> tickets;
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            tickets.push_back(make<Ticket>(context, static_cast<qint64>(i), QString(), QString(), TicketPriority::low,
                                           c.positions[i], Instant(0)));
            tickets.back()->setColumn(column);
            if (c.archived[i])
                tickets.back()->setArchivedAt(Instant(1));
        }
        // Turns the creation indexes into the pointers of this round, so the comparison is by
        // identity and not by equal field values.
        std::vector<Ticket*> expected;
        for (int index : c.expected)
            expected.push_back(tickets[static_cast<std::size_t>(index)]);
        EXPECT_EQ(column->activeTickets(), expected) << c.what;
        // The count has to agree with the list in each case, archived tickets left out, even
        // though this column is of the backlog type.
        EXPECT_EQ(column->wipCount(), static_cast<qsizetype>(expected.size())) << c.what;
    }
}

TEST(Iteration, StateFollowsTheStartAndCloseTimesOnly)
{
    // The planned dates lie at the very start of the epoch, long past, yet the iteration is still
    // planned: only the recorded start and close times move the state.
    Iteration iteration(QStringLiteral("i"), QString(), Instant(0), Instant(1));
    EXPECT_EQ(iteration.state(), IterationState::planned);
    EXPECT_EQ(iteration.goal(), QString());
    // Closed without ever having been started; the close time is enough.
    iteration.setClosedAt(Instant(5));
    EXPECT_EQ(iteration.state(), IterationState::closed);
    // A start time set afterwards does not reopen it, since the close time wins whichever was set
    // first.
    iteration.setStartedAt(Instant(4));
    EXPECT_EQ(iteration.state(), IterationState::closed);
    // The start time is still there, so clearing the close time leads back to active and not to
    // planned.
    iteration.setClosedAt(std::nullopt);
    EXPECT_EQ(iteration.state(), IterationState::active);
}

TEST(Persistence, AnInMemoryContainerStartsEmptyAndWritesNoFile)
{
    // Other tests in the same process may have made the data folder (the file-link
    // key lives there), so compare what it holds before and after.
    const QString dataFolder = QFileInfo(Persistence::defaultStorePath()).absolutePath();
    // Lists names only, hidden entries included. A folder that does not exist gives an empty list,
    // so the comparison also works when nothing has been created yet.
    const auto contents = [&] {
        return QDir(dataFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const QStringList before = contents();

    auto container = Persistence::makeContainer(true);
    ModelContext& c = container->mainContext();
    EXPECT_TRUE(c.isInMemory());
    EXPECT_EQ(c.count<Project>(), 0);
    make<Person>(c, QStringLiteral("Mira"), std::nullopt);
    // Saving must work without a file behind the context, and the object must still be found
    // afterwards.
    c.save();
    EXPECT_EQ(c.fetch<Person>().at(0)->name(), QStringLiteral("Mira"));
    EXPECT_EQ(contents(), before);
    EXPECT_FALSE(QFileInfo::exists(Persistence::defaultStorePath()));
}

TEST(Persistence, TheStoreFolderIsPrivateToTheUser)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a/b/Vendrimo"));
    // None of the folders a, b and Vendrimo exists yet, so opening the store has to create the
    // whole chain. The outermost and the innermost are checked below.
    auto container = Persistence::openContainer(folder + QStringLiteral("/Vendrimo.store"));
    for (const QString& created : {folder, dir.filePath(QStringLiteral("a"))})
        EXPECT_EQ(QFileInfo(created).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                  QFile::Permissions())
            << created.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Vendrimo.store")));
}

TEST(Persistence, AnOpenFolderOfTheUsersStaysAsItIsWhileTheStoreFolderClosesUp)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString folder = data + QStringLiteral("/Vendrimo");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Qt reports the rights of the owner and those of the current user as separate flags. Both
    // sets are listed because the parent folder is compared with this value exactly.
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                      | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                      | QFile::ExeOther; // 0755
    ASSERT_TRUE(QFile::setPermissions(data, open));
    ASSERT_TRUE(QFile::setPermissions(folder, open));

    auto container = Persistence::openContainer(folder + QStringLiteral("/Vendrimo.store"));
    // The parent was there before and may hold other data, so its mode must not change; only the
    // folder of the store itself is narrowed.
    EXPECT_EQ(QFileInfo(data).permissions(), open);
    EXPECT_EQ(QFileInfo(folder).permissions()
                  & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
}

TEST(Persistence, TheStoreFolderOnlyLosesPermissionsNeverGainsOne)
{
    // The expected mode is the old one with the group and other bits removed, as in before & 0700:
    // 0555 becomes 0500, and 0300 stays 0300 without gaining the read bit.
    struct Case {
        mode_t before;
        mode_t after;
    };
    for (const Case c : {Case{0755, 0700}, Case{0750, 0700}, Case{0777, 0700}, Case{0711, 0700}, Case{0700, 0700},
                         Case{0500, 0500}, Case{0555, 0500}, Case{0300, 0300}}) {
        // A new folder for each mode. The chmod to 0700 at the end of the round gives the owner
        // full access again before QTemporaryDir clears up.
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Vendrimo"));
        ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
        // Set separately because mkdir filters its mode through the umask: with a umask of 022,
        // 0777 would arrive as 0755.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.before), 0);
        Persistence::preparePrivateFolder(folder);
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
        // st_mode also holds the file type, which the mask 07777 cuts off before comparing.
        EXPECT_EQ(status.st_mode & 07777, c.after) << std::oct << c.before;
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
}

TEST(Persistence, AStoreThatCannotBeWrittenIsNamedBeforeItOpens)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Vendrimo"));
    const QString store = folder + QStringLiteral("/Vendrimo.store");
    // The returned container is dropped at once, which closes the store again and leaves its file
    // and folder in place for the checks.
    Persistence::openContainer(store);
    // Made by hand as an empty file so that a journal exists for the refusal cases below, whatever
    // SQLite left behind on closing.
    QFile wal(store + QStringLiteral("-wal"));
    ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
    wal.close();

    // The refused paths are those the fake check denies, and named is the path that must be
    // reported, or no value when nothing stands in the way.
    struct Case {
        QStringList refused;
        std::optional<QString> named;
    };
    // When several paths are refused the folder is named ahead of the store, whatever the order in
    // the list, as the last case shows.
    for (const Case& c :
         {Case{{}, std::nullopt}, Case{{folder}, folder}, Case{{store}, store}, Case{{store + "-wal"}, store + "-wal"},
          // A journal file that does not exist is not in the way.
          Case{{store + "-shm"}, std::nullopt}, Case{{store, folder}, folder}}) {
        // Stands in for the real permission check, so the cases need no changed modes and give the
        // same answer for root.
        const auto canWrite = [&](const QString& path) { return !c.refused.contains(path); };
        EXPECT_EQ(Persistence::unwritablePath(store, canWrite), c.named) << c.refused.join(u',').toStdString();
    }
    // The detail text ends up in brackets inside the full sentence, which has to name the path
    // that can't be written.
    EXPECT_EQ(StoreError(StoreError::Kind::cannotOpen, Persistence::readOnlyDetail(store)).sentence(),
              QStringLiteral("The database file could not be opened (you have no permission to write to ") + store
                  + QStringLiteral(")."));
}

TEST(Persistence, TheUsersOwnModesDecideWhetherTheStoreCanBeWritten)
{
    // The permission bits do not hold root back, so the refusals below would not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "file modes stop no write of root; the start-up test runs this as another user";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Vendrimo"));
    const QString store = folder + QStringLiteral("/Vendrimo.store");
    Persistence::openContainer(store);
    EXPECT_NO_THROW(Persistence::requireWritableStore(store));
    // Takes the write right from the file alone; the folder is still writable, so the file is what
    // gets named.
    ASSERT_EQ(::chmod(QFile::encodeName(store).constData(), 0400), 0);
    EXPECT_EQ(Persistence::unwritablePath(store, Persistence::userCanWrite), store);
    // Now both are refused and the folder is reported first. It keeps its read and search bits, so
    // the store inside can still be found.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
    EXPECT_EQ(Persistence::unwritablePath(store, Persistence::userCanWrite), folder);
    // Opening has to fail with an error that names the same path as the direct check above, not
    // with a general database error.
    try {
        Persistence::openContainer(store);
        ADD_FAILURE() << "a read-only store opened";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.detail(), Persistence::readOnlyDetail(folder));
    }
    ::chmod(QFile::encodeName(folder).constData(), 0700);
}

TEST(LiveQuery, FollowsInsertsDeletesAndRenamesOfItsClassOnly)
{
    auto container = Persistence::makeContainer(true);
    ModelContext& c = container->mainContext();
    Project* beta = make<Project>(c, QStringLiteral("Beta"), QStringLiteral("B"), Instant(0));
    c.save();
    // Created after the first save, so beta is in its results from the beginning and adds no
    // signal. It is declared after the container and is therefore destroyed before the context it
    // watches.
    LiveQuery<Project> projects(c, {}, [](const Project& a, const Project& b) { return a.name() < b.name(); });
    int redraws = 0;
    QObject::connect(&projects, &LiveQueryBase::resultsChanged, [&] { ++redraws; });
    // Reads the results anew on each call, so every comparison sees the state after the latest
    // save.
    const auto names = [&] {
        QStringList list;
        for (const Project* p : projects.results())
            list << p->name();
        return list;
    };
    EXPECT_EQ(names(), QStringList{"Beta"});

    Project* alpha = make<Project>(c, QStringLiteral("Zulu"), QStringLiteral("A"), Instant(0));
    c.save();
    EXPECT_EQ(names(), (QStringList{"Beta", "Zulu"}));
    // The rename changes the sort key: the project made as "Zulu" moves from the last place to the
    // first, so the query must sort again and not just refresh its entries.
    alpha->setName(QStringLiteral("Alpha"));
    c.save();
    EXPECT_EQ(names(), (QStringList{"Alpha", "Beta"}));
    make<Person>(c, QStringLiteral("Mira"), std::nullopt);
    c.save(); // no project involved
    c.remove(beta);
    c.save();
    EXPECT_EQ(names(), QStringList{"Alpha"});
    // Three changes concern projects: the insert, the rename and the deletion. The save that held
    // only a person must not add a fourth signal.
    EXPECT_EQ(redraws, 3);
}
