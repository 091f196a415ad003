/*
 * Checks projectChange, which takes one model change and a project's id and answers none, refresh
 * or gone for the views of that project. The fixture fills a store with two projects, saves it and
 * only then starts listening to the context, so what it hears comes from the edit under test.
 * Every row of the table edits a newly built fixture, saves it, and puts the one change heard to
 * projectChange twice, once per project. The last test does the same with a rollback in place of a
 * save.
 */
#include "Kit/ProjectChange.h"

#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QObject>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// One object of every class of the model, all in project `shown` but the
// person, who belongs to no project and is assigned a ticket of it; and a
// second project with nothing in it, whose views the edits must leave alone.
struct EveryClass {
    // Has to stay the first member: initializers run in order of declaration, context refers into
    // the container, and the add calls further down go through context.
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    Instant now = Instant::now();
    Project* shown = add<Project>(QStringLiteral("Atlas"), QStringLiteral("ATL"), now);
    Project* other = add<Project>(QStringLiteral("Borealis"), QStringLiteral("BOR"), now);
    BoardColumn* column = add<BoardColumn>(QStringLiteral("Backlog"), 0, ColumnType::backlog, std::nullopt);
    Epic* epic = add<Epic>(QStringLiteral("Launch"), std::nullopt, std::nullopt);
    Epic* nextEpic = add<Epic>(QStringLiteral("Growth"), std::nullopt, std::nullopt);
    Person* person = add<Person>(QStringLiteral("Ada Lovelace"), std::nullopt);
    Ticket* ticket = add<Ticket>(1, QStringLiteral("Sign in"), QString(), TicketPriority::medium, 0, now);
    Ticket* blocker = add<Ticket>(2, QStringLiteral("Accounts"), QString(), TicketPriority::medium, 1, now);
    // Dereferences column at once, so column must stay declared above it.
    TicketEvent* event = add<TicketEvent>(now, nullptr, *column);
    TicketComment* comment = add<TicketComment>(QStringLiteral("Looks good"), now);
    ChecklistItem* item = add<ChecklistItem>(QStringLiteral("Write tests"), 0);
    TicketLink* link = add<TicketLink>(LinkKind::blockedBy, now);
    TicketFileLink* file = add<TicketFileLink>(QStringLiteral("spec.txt"), QStringLiteral("/tmp/spec.txt"), now);
    ForecastRecord* record = add<ForecastRecord>(ForecastRecordValues{.runAt = now});
    Iteration* iteration = add<Iteration>(QStringLiteral("Sprint 1"), QString(), now, now);
    EpicDependency* dependency = add<EpicDependency>(now);
    Milestone* milestone = add<Milestone>(QStringLiteral("Beta"), now);

    // Filled by the connection made at the end of the constructor, in the order the changes
    // arrive.
    std::vector<ModelChange> heard;

    // Ties the objects together once all of them exist, then saves, then listens; that order
    // matters for what heard holds.
    EveryClass()
    {
        column->setProject(shown);
        epic->setProject(shown);
        nextEpic->setProject(shown);
        for (Ticket* t : {ticket, blocker}) {
            t->setProject(shown);
            t->setColumn(column);
        }
        ticket->setEpic(epic);
        // The person's one tie to a project. The table expects the other project to refresh on a
        // renamed person too, so the answer does not depend on who is assigned where.
        ticket->setAssignee(person);
        ticket->setIteration(iteration);
        // The event, comment, checklist item and file link are given a ticket and no project, so a
        // change to one of them can be told to belong to the shown project only by way of its
        // ticket.
        event->setTicket(ticket);
        comment->setTicket(ticket);
        item->setTicket(ticket);
        link->setSource(ticket);
        link->setTarget(blocker);
        file->setTicket(ticket);
        record->setProject(shown);
        iteration->setProject(shown);
        // The dependency, too, is given no project of its own, only its two epics.
        dependency->setPredecessor(epic);
        dependency->setSuccessor(nextEpic);
        milestone->setProject(shown);
        milestone->setEpic(epic);
        // Without this save the inserts above would still be pending at the first edit and would
        // be saved along with it, so a case would no longer test its edit alone.
        context.save();
        // The lambda holds the address of this fixture, so a fixture must stay where it was built:
        // one moved elsewhere would still have its changes written to the old object.
        QObject::connect(&context, &ModelContext::changed,
                         [this](const ModelChange& change) { heard.push_back(change); });
    }

    // Builds a T from the arguments and gives its ownership to the context; the pointer returned
    // is for use only and must not be deleted here.
    template <class T, class... Arguments>
    T* add(Arguments&&... arguments)
    {
        return context.insert(std::make_unique<T>(std::forward<Arguments>(arguments)...));
    }

    // The one change a saved edit sends.
    ModelChange saved(const std::function<void(EveryClass&)>& edit)
    {
        // Drops what earlier steps sent, so the count below is that of this edit alone.
        heard.clear();
        edit(*this);
        context.save();
        // An EXPECT, because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one. The next line therefore has to cope with an empty list.
        EXPECT_EQ(heard.size(), 1u);
        return heard.empty() ? ModelChange() : heard.back();
    }
};

// One row of the table: an edit made on whichever fixture it is handed, and the answers expected
// for the two projects.
struct Case {
    const char* what;
    std::function<void(EveryClass&)> edit;
    ProjectChange forShown;
    ProjectChange forOther;
};

} // namespace

// Every class of the model, edited, inserted or deleted, against the view of
// its own project and of another one. People belong to no project but their
// names show on every project's tickets; a project's removal leaves its views
// with nothing to show.
TEST(ProjectChange, TellsEachProjectsViewWhatAnEditOfEveryClassMeans)
{
    using enum ProjectChange;
    // The two project deletions at the end do not mirror each other: removing the filled project
    // refreshes the other one's views, while removing the empty one leaves the filled project's
    // views at none.
    const Case cases[] = {
        {"project renamed", [](EveryClass& f) { f.shown->setName(QStringLiteral("Atlas 2")); }, refresh, none},
        {"column renamed", [](EveryClass& f) { f.column->setName(QStringLiteral("Ideas")); }, refresh, none},
        {"epic renamed", [](EveryClass& f) { f.epic->setName(QStringLiteral("Go live")); }, refresh, none},
        {"ticket retitled", [](EveryClass& f) { f.ticket->setTitle(QStringLiteral("Log in")); }, refresh, none},
        {"event's column renamed", [](EveryClass& f) { f.event->setToColumnName(QStringLiteral("Ideas")); }, refresh,
         none},
        {"comment edited", [](EveryClass& f) { f.comment->setBody(QStringLiteral("Ship it")); }, refresh, none},
        {"checklist item done", [](EveryClass& f) { f.item->setIsDone(true); }, refresh, none},
        {"link's kind changed", [](EveryClass& f) { f.link->setKindRaw(rawValue(LinkKind::relatedTo)); }, refresh,
         none},
        {"file link renamed", [](EveryClass& f) { f.file->setName(QStringLiteral("notes.txt")); }, refresh, none},
        {"forecast noted", [](EveryClass& f) { f.record->setNote(QStringLiteral("Holidays")); }, refresh, none},
        {"iteration's goal", [](EveryClass& f) { f.iteration->setGoal(QStringLiteral("Sign in")); }, refresh, none},
        {"dependency deleted", [](EveryClass& f) { f.context.remove(f.dependency); }, refresh, none},
        {"milestone renamed", [](EveryClass& f) { f.milestone->setName(QStringLiteral("Gamma")); }, refresh, none},
        {"ticket deleted", [](EveryClass& f) { f.context.remove(f.blocker); }, refresh, none},
        {"ticket added",
         [](EveryClass& f) {
             // Inserted and given its project before the save, so both steps must arrive as one
             // change.
             f.add<Ticket>(3, QStringLiteral("Billing"), QString(), TicketPriority::low, 2, f.now)->setProject(f.shown);
         },
         refresh, none},
        {"ticket moved to the other project", [](EveryClass& f) { f.blocker->setProject(f.other); }, refresh, refresh},
        {"person renamed", [](EveryClass& f) { f.person->setName(QStringLiteral("Ada King")); }, refresh, refresh},
        {"person added", [](EveryClass& f) { f.add<Person>(QStringLiteral("Grace Hopper"), std::nullopt); }, refresh,
         refresh},
        {"person deleted", [](EveryClass& f) { f.context.remove(f.person); }, refresh, refresh},
        {"project deleted", [](EveryClass& f) { f.context.remove(f.shown); }, gone, refresh},
        {"other project deleted", [](EveryClass& f) { f.context.remove(f.other); }, none, gone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store for every row, since a deletion or a move would otherwise carry over into
        // the next.
        EveryClass f;
        // Read before the edit, because two of the rows delete the very project whose id is needed
        // afterwards.
        const QUuid shown = f.shown->id();
        const QUuid other = f.other->id();
        const ModelChange change = f.saved(c.edit);
        EXPECT_EQ(projectChange(change, shown), c.forShown);
        EXPECT_EQ(projectChange(change, other), c.forOther);
    }
}

// A failed save rolls back whatever it was, so every project's view looks again.
TEST(ProjectChange, RollbackRefreshesEveryProjectsView)
{
    EveryClass f;
    f.milestone->setName(QStringLiteral("Gamma"));
    // Lets the context deal with the rename first; the clear below then leaves only what the
    // rollback itself sends.
    f.context.processPendingChanges();
    f.heard.clear();
    f.context.rollback();
    ASSERT_EQ(f.heard.size(), 1u);
    EXPECT_EQ(f.heard.back().cause, ModelChange::Cause::rollback);
    EXPECT_EQ(projectChange(f.heard.back(), f.shown->id()), ProjectChange::refresh);
    // The same rename, when saved, gives none for this project in the table above; it is the cause
    // that makes the difference.
    EXPECT_EQ(projectChange(f.heard.back(), f.other->id()), ProjectChange::refresh);
}
