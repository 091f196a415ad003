/*
 * Checks the demo project that BoardService builds from a fixed table of rows. The table is tested
 * for its own pattern first; loaded projects are then compared with the table and with values
 * written out here. The table gives dates as day offsets from an anchor, the start of the UTC day
 * of loading, and day() turns them into instants without using the loader's arithmetic. digest()
 * writes a project out as text relative to such an anchor, so a reopened copy or a load on another
 * day can be compared line by line. Further tests cover links, the reuse of people, a load that
 * fails part-way and the forecast.
 */
#include "Board/DemoProject.h"

#include "Board/BoardService.h"
#include "Board/ClientEmail.h"
#include "Board/ColumnTemplate.h"
#include "Forecast/ForecastService.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QDateTime>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>

namespace {

using DemoProject::Row;
using DemoProject::Status;

// Mid-afternoon, so that the anchor (the start of the UTC day) differs from now.
const Instant loadedAt = Instant::fromDateTime(QDateTime(QDate(2026, 12, 14), QTime(15, 37, 12), Qt::UTC));
// Day 0 of the table. Offsets count from this midnight and not from loadedAt, or the expected
// hours would be off by the time of loading.
const Instant today = Instant::fromDateTime(QDateTime(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC));

// An instant on a day counted from the anchor: day(-98, 13) is 13:00 UTC 98 days earlier, or
// 8'420'400 seconds before it. Days of 86'400 seconds fit because everything is in UTC.
Instant day(int offset, int hour = 0) { return today.addingSeconds(offset * 86'400.0 + hour * 3'600.0); }

// A missing offset stays missing, so a row without a date expects a ticket without one.
std::optional<Instant> dayOrNone(std::optional<int> offset, int hour)
{
    return offset ? std::optional<Instant>(day(*offset, hour)) : std::nullopt;
}

// Looks through all tickets, archived ones included, and returns null if none matches. Titles are
// unique in the table, so the first match is the only one.
Ticket* ticketTitled(const Project& project, const QString& title)
{
    for (Ticket* ticket : project.tickets())
        if (ticket->title() == title)
            return ticket;
    return nullptr;
}

QStringList titles(const std::vector<Ticket*>& tickets)
{
    QStringList result;
    for (const Ticket* ticket : tickets)
        result.append(ticket->title());
    return result;
}

// Keeps the order of the table, which is also the order in which LoadFillsTheBoard expects the
// cards of a column.
QStringList titlesOfRows(Status status)
{
    QStringList result;
    for (const Row& row : DemoProject::rows())
        if (row.status == status)
            result.append(row.title);
    return result;
}

// Everything a reopened store must give back, one line per ticket, with every
// instant relative to the anchor so two loads on different days compare too.
QStringList digest(const Project& project, Instant anchor)
{
    // Seconds from the anchor with three decimals, or a dash for no instant, so a missing date
    // cannot be taken for one that falls on the anchor.
    auto rel = [&](const std::optional<Instant>& at) {
        return at ? QString::number(at->secondsSince(anchor), 'f', 3) : QStringLiteral("-");
    };
    QStringList lines{project.name() + '|' + project.key() + '|' + rel(project.createdAt()) + '|'
                      + rel(project.committedDate()) + '|' + project.clientEmail() + '|' + project.internalEmail()};
    // Only active cards are listed under a column; archived tickets still appear below, each with
    // its column name and archive instant.
    for (const BoardColumn* column : project.sortedColumns())
        lines.append(column->name() + ':' + titles(column->activeTickets()).join(','));
    for (const Epic* epic : project.epics())
        lines.append(epic->name() + '|' + rel(epic->startDate()) + '|' + rel(epic->dueDate()) + '|'
                     + epic->colorHex().value_or(QString()) + '|' + epic->details());
    for (const Ticket* t : project.tickets()) {
        QString line = QString::number(t->number()) + '|' + t->title() + '|' + t->columnName() + '|' + t->epicName()
                       + '|' + t->assigneeName() + '|' + label(t->priority()) + '|' + t->tags().join(',') + '|'
                       + rel(t->createdAt()) + '|' + rel(t->startedAt()) + '|' + rel(t->completedAt()) + '|'
                       + rel(t->archivedAt()) + '|' + rel(t->dueDate()) + '|' + (t->blocked() ? "blocked" : "") + '|'
                       + QString::number(t->position());
        for (const TicketEvent* e : t->sortedEvents())
            line += '|' + e->fromColumnName().value_or("-") + '>' + e->toColumnName() + '@' + rel(e->at());
        for (const ChecklistItem* item : t->sortedChecklist())
            line += '|' + item->title() + (item->isDone() ? "+" : "-");
        for (const TicketComment* comment : t->comments())
            line += '|' + comment->body() + '@' + rel(comment->createdAt());
        // The instant of a link is left out. Links carry the moment of loading instead of an
        // offset from the anchor, so two loads on the same day would otherwise differ.
        for (const TicketLink* link : t->outgoingLinks())
            line += '|' + link->kindRaw() + '>' + link->target()->title();
        lines.append(line);
    }
    return lines;
}

// The members are built in this order because each needs the one before it: the context comes from
// the container and the service works on the context. They are destroyed in reverse, so the
// container goes last.
struct Store {
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    BoardService service{context};
};

} // namespace

// The table is written by hand within a pattern; a slip in it would go unnoticed
// in every view, so the pattern is checked here row by row.
TEST(DemoProject, RowsKeepTheirPattern)
{
    const auto& rows = DemoProject::rows();
    ASSERT_EQ(rows.size(), 63u);
    std::map<Status, int> byStatus;
    std::vector<int> perPerson(6, 0);
    std::vector<int> doneFinishes;
    // Titles have to be unique because ticketTitled() finds a ticket by nothing else.
    QSet<QString> seenTitles;
    const QSet<QString> allowedTags{"ui", "backend", "design", "integration", "security", "research", "infra", "bug"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title.toStdString());
        EXPECT_FALSE(seenTitles.contains(row.title));
        seenTitles.insert(row.title);
        ++byStatus[row.status];
        // at() throws for a person outside 0 to 5, and a negative index becomes a huge one through
        // the cast, so a bad row cannot write past the vector.
        ++perPerson.at(static_cast<std::size_t>(row.who));
        // The finish is stamped one hour after the row's hour, so a latest hour of 16 puts the
        // last finish of a day at 17:00.
        EXPECT_GE(row.hour, 9);
        EXPECT_LE(row.hour, 16);
        EXPECT_LE(row.tags.size(), 2);
        for (const QString& tag : row.tags)
            EXPECT_TRUE(allowedTags.contains(tag)) << tag.toStdString();
        EXPECT_GE(row.stepsDone, 0);
        EXPECT_LE(row.stepsDone, row.steps);
        if (row.epic) {
            EXPECT_GE(*row.epic, 0);
            EXPECT_LT(*row.epic, 7);
        }
        if (row.status == Status::done) {
            // Ends the test if either day is missing, because both are dereferenced below.
            ASSERT_TRUE(row.started && row.finished);
            doneFinishes.push_back(*row.finished);
            EXPECT_GE(row.created, -98);
            EXPECT_LE(row.created, -12);
            // The first row, created and started on day -98 and finished on day -94, waits 0 days
            // and takes 4. A done row never finishes on the day it started.
            EXPECT_GE(*row.started - row.created, 0);
            EXPECT_LE(*row.started - row.created, 8);
            EXPECT_GE(*row.finished - *row.started, 1);
            EXPECT_LE(*row.finished - *row.started, 9);
        }
        if (row.status == Status::backlog) {
            EXPECT_GE(row.created, -38);
            EXPECT_LE(row.created, -7);
            // A backlog row has not been worked on, so it may carry neither a start nor a finish.
            EXPECT_FALSE(row.started || row.finished);
            if (row.due) {
                EXPECT_GE(*row.due, 11);
                EXPECT_LE(*row.due, 96);
            }
            // Two backlog rows, named here by title, are the exceptions to low priority. Renaming
            // one in the table means changing this line as well.
            const bool medium = row.title == "Accessibility review" || row.title == "Performance budget";
            EXPECT_EQ(row.priority, medium ? TicketPriority::medium : TicketPriority::low);
        }
        // Finished and waiting work carries no block, checklist or comment. Archived rows are not
        // held to this.
        if (row.status == Status::done || row.status == Status::backlog) {
            EXPECT_FALSE(row.blocked);
            EXPECT_EQ(row.steps, 0);
            EXPECT_FALSE(row.comment);
        }
    }
    // The six counts add up to the 63 rows, so adding a row to the table means changing one of
    // them together with the size above.
    EXPECT_EQ(byStatus[Status::done], 28);
    EXPECT_EQ(byStatus[Status::review], 3);
    EXPECT_EQ(byStatus[Status::progress], 7);
    EXPECT_EQ(byStatus[Status::todo], 8);
    EXPECT_EQ(byStatus[Status::backlog], 14);
    EXPECT_EQ(byStatus[Status::archived], 3);
    for (int count : perPerson) {
        EXPECT_GE(count, 9);
        EXPECT_LE(count, 11);
    }
    // Sorted so that the comparison does not depend on the order of the table; days that occur
    // twice, such as -69 and -50, must still appear twice. The forecast test builds on this list,
    // where only -94 and -88 are more than 83 days back.
    std::sort(doneFinishes.begin(), doneFinishes.end());
    EXPECT_EQ(doneFinishes, (std::vector<int>{-94, -88, -82, -78, -73, -70, -69, -69, -61, -60, -50, -50, -40, -39,
                                              -38, -34, -32, -30, -24, -23, -22, -16, -15, -14, -12, -6,  -5,  -3}));
    // Most backlog rows carry a due date.
    const auto undatedBacklog = std::count_if(rows.begin(), rows.end(),
                                              [](const Row& row) { return row.status == Status::backlog && !row.due; });
    EXPECT_LE(undatedBacklog, 3);
}

TEST(DemoProject, LoadFillsTheBoard)
{
    Store store;
    Project* project = store.service.loadDemoProject(loadedAt);
    ASSERT_NE(project, nullptr);

    EXPECT_EQ(project->name(), QStringLiteral("Demo \u2013 Wrenfield Portal"));
    EXPECT_EQ(project->key(), QStringLiteral("WRE"));
    // Day -98 is the earliest a done row may be created, and 08:00 is before the earliest hour of
    // any row, so the project is older than those tickets.
    EXPECT_EQ(project->createdAt(), day(-98, 8));
    EXPECT_EQ(project->committedDate(), day(84));
    // The 63 tickets take the numbers 1 to 63.
    EXPECT_EQ(project->nextTicketNumber(), 64);
    EXPECT_EQ(project->clientName(), QStringLiteral("Nadia Fenn"));
    EXPECT_EQ(project->clientCompany(), QStringLiteral("Wrenfield Council"));
    EXPECT_EQ(project->internalName(), QStringLiteral("Delivery team"));
    EXPECT_TRUE(ClientEmail::isValid(project->clientEmail()));
    EXPECT_TRUE(ClientEmail::isValid(project->internalEmail()));
    EXPECT_FALSE(ClientEmail::same(project->clientEmail(), project->internalEmail()));
    // Both domains are reserved for examples, so the demo's addresses cannot belong to a real
    // mailbox.
    for (const QString& address : {project->clientEmail(), project->internalEmail()})
        EXPECT_TRUE(address.endsWith("@example.org") || address.endsWith("@example.com")) << address.toStdString();

    ASSERT_EQ(project->tickets().size(), 63);
    const auto archived = std::count_if(project->tickets().begin(), project->tickets().end(),
                                        [](const Ticket* t) { return t->isArchived(); });
    EXPECT_EQ(archived, 3);
    // Tickets follow the table row by row: the ticket at index i has the title of row i and the
    // number i + 1, as numbers begin at 1.
    for (qsizetype i = 0; i < project->tickets().size(); ++i) {
        EXPECT_EQ(project->tickets()[i]->number(), i + 1);
        EXPECT_EQ(project->tickets()[i]->title(), DemoProject::rows()[static_cast<std::size_t>(i)].title);
        EXPECT_EQ(project->tickets()[i]->referenceCode(), "WRE-" + QString::number(i + 1));
    }

    const auto columns = project->sortedColumns();
    ASSERT_EQ(columns.size(), 5u);
    // The comparisons cover the order of the cards as well as their names. Archived rows turn up
    // in none of the five lists.
    EXPECT_EQ(titles(columns[0]->activeTickets()), titlesOfRows(Status::backlog));
    EXPECT_EQ(titles(columns[1]->activeTickets()), titlesOfRows(Status::todo));
    EXPECT_EQ(titles(columns[2]->activeTickets()), titlesOfRows(Status::progress));
    EXPECT_EQ(titles(columns[3]->activeTickets()), titlesOfRows(Status::review));
    EXPECT_EQ(titles(columns[4]->activeTickets()), titlesOfRows(Status::done));
    // The demo shows a column on each side of its limit: seven cards are too many for In Progress,
    // three are still allowed in Review.
    EXPECT_EQ(columns[2]->wipCount(), 7);
    EXPECT_TRUE(columns[2]->isOverWIPLimit());
    EXPECT_EQ(columns[3]->wipCount(), 3);
    EXPECT_FALSE(columns[3]->isOverWIPLimit());
    // Archived tickets stay attached to Done although they are not among its active cards, and
    // they count as closed.
    for (const Ticket* t : project->tickets())
        if (t->isArchived()) {
            EXPECT_EQ(t->column(), columns[4]);
            EXPECT_FALSE(t->isOpen());
        }

    // The epics as the demo is described, written out here rather than read
    // from the table the loader uses, so a slip in that table shows.
    struct ExpectedEpic {
        const char* name;
        const char* details;
        const char* colour;
        int start;
        int due;
    };
    const ExpectedEpic expectedEpics[] = {
        {"Foundation", "Repository, data model, app shell and design tokens.", "#5E81AC", -98, -50},
        {"Accounts & Onboarding", "Sign-up, sign-in, verification and the first-run experience.", "#A3BE8C", -84, -14},
        {"Billing", "Plans, checkout, invoices and payment handling.", "#EBCB8B", -56, 21},
        {"Reporting", "Dashboards, exports and scheduled reports.", "#B48EAD", -42, 35},
        {"Mobile app", "Phone and tablet clients with offline support.", "#D08770", -21, 77},
        {"Integrations", "Calendar, chat and public API connections.", "#88C0D0", 7, 98},
        {"Launch readiness", "Accessibility, performance, documentation and press.", "#BF616A", 28, 105},
    };
    // The size is asserted before the loop, which indexes both the epics and the table of seven
    // above.
    ASSERT_EQ(project->epics().size(), 7);
    for (qsizetype i = 0; i < 7; ++i) {
        const Epic* epic = project->epics()[i];
        const ExpectedEpic& expected = expectedEpics[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(epic->name(), QString::fromUtf8(expected.name));
        EXPECT_EQ(epic->details(), QString::fromUtf8(expected.details));
        EXPECT_EQ(epic->colorHex(), QString::fromUtf8(expected.colour));
        EXPECT_EQ(epic->startDate(), day(expected.start));
        EXPECT_EQ(epic->dueDate(), day(expected.due));
    }

    const auto people = store.context.fetch<Person>();
    ASSERT_EQ(people.size(), 6u);
    std::map<QString, int> load;
    // Counts archived tickets too. Six names here, together with at least 9 tickets for each of
    // the six people below, leave no ticket without one of them.
    for (const Ticket* t : project->tickets())
        ++load[t->assigneeName()];
    ASSERT_EQ(load.size(), 6u);
    const QStringList expectedPeople = {"Greta Holm", "Hugo Lind", "Ines Marr",
                                        "Jonas Pell", "Kira Sand", "Lukas Thorn"};
    // The order of this list matters, not only its content, because a row refers to a person by
    // index.
    EXPECT_EQ(DemoProject::people(), expectedPeople);
    for (const Person* person : people) {
        EXPECT_TRUE(expectedPeople.contains(person->name()));
        EXPECT_GE(load[person->name()], 9);
        EXPECT_LE(load[person->name()], 11);
    }
}

TEST(DemoProject, TicketsCarryTheirHistoryAndDetails)
{
    Store store;
    Project* project = store.service.loadDemoProject(loadedAt);

    // The first ticket, worked out by hand.
    const Ticket* first = project->tickets()[0];
    // The row's hour is 13. Creation and start both use it, while the finish below falls at 14:00
    // four days later.
    EXPECT_EQ(first->createdAt(), day(-98, 13));
    EXPECT_EQ(first->startedAt(), day(-98, 13));
    EXPECT_EQ(first->completedAt(), day(-94, 14));
    EXPECT_EQ(first->assigneeName(), QStringLiteral("Hugo Lind"));
    // The history runs from Backlog through In Progress to Done without a stop in To Do, and its
    // first event is the entry into the board, not a move.
    const auto firstEvents = first->sortedEvents();
    ASSERT_EQ(firstEvents.size(), 3u);
    EXPECT_FALSE(firstEvents[0]->isMove());
    EXPECT_EQ(firstEvents[0]->toColumnName(), QStringLiteral("Backlog"));
    EXPECT_EQ(firstEvents[1]->toColumnName(), QStringLiteral("In Progress"));
    EXPECT_EQ(firstEvents[2]->toColumnName(), QStringLiteral("Done"));
    EXPECT_EQ(firstEvents[2]->at(), day(-94, 14));

    const Ticket* reset = ticketTitled(*project, QStringLiteral("Password reset"));
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->columnName(), QStringLiteral("Review"));
    // The last event is the step into Review, three days after the start. The due day -7 has
    // already passed, so the demo has an overdue card that is still open.
    EXPECT_EQ(reset->sortedEvents().back()->at(), day(-5, 13));
    EXPECT_EQ(reset->startedAt(), day(-8, 13));
    EXPECT_EQ(reset->completedAt(), std::nullopt);
    EXPECT_EQ(reset->dueDate(), day(-7));
    EXPECT_EQ(reset->checklistTotal(), 4);
    EXPECT_EQ(reset->checklistDone(), 3);
    const auto resetSteps = reset->sortedChecklist();
    // The first three of the four steps are ticked and the last one is open: steps are completed
    // from the front.
    EXPECT_EQ(resetSteps[3]->title(), QStringLiteral("Reviewed"));
    EXPECT_FALSE(resetSteps[3]->isDone());

    const Ticket* monthly = ticketTitled(*project, QStringLiteral("Monthly PDF report"));
    EXPECT_EQ(monthly->checklistTotal(), 3);
    EXPECT_EQ(monthly->checklistDone(), 0);

    const Ticket* spike = ticketTitled(*project, QStringLiteral("Prototype spike"));
    // A finish at 17:00 comes from a row with hour 16, the latest allowed. The archiving follows
    // two days later at an hour of its own.
    EXPECT_EQ(spike->completedAt(), day(-90, 17));
    EXPECT_EQ(spike->archivedAt(), day(-88, 10));

    // Every row: its instants, people and flags, independently of the build's own arithmetic.
    int comments = 0;
    for (const Row& row : DemoProject::rows()) {
        SCOPED_TRACE(row.title.toStdString());
        const Ticket* t = ticketTitled(*project, row.title);
        // Ends the test for a title that was not loaded, as the pointer is used straight away.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->details(), QString());
        EXPECT_EQ(t->createdAt(), day(row.created, row.hour));
        // Due dates fall at midnight whatever the hour of the row.
        EXPECT_EQ(t->dueDate(), dayOrNone(row.due, 0));
        EXPECT_EQ(t->priority(), row.priority);
        EXPECT_EQ(std::vector<QString>(t->tags().begin(), t->tags().end()), row.tags);
        EXPECT_EQ(t->blocked(), row.blocked);
        EXPECT_EQ(t->assigneeName(), DemoProject::people()[row.who]);
        EXPECT_EQ(t->epicName(), row.epic ? DemoProject::epics()[static_cast<std::size_t>(*row.epic)].name : "");
        EXPECT_EQ(t->checklistTotal(), row.steps);
        EXPECT_EQ(t->checklistDone(), row.stepsDone);
        const bool finished = row.status == Status::done || row.status == Status::archived;
        const bool started = finished || row.status == Status::progress || row.status == Status::review;
        EXPECT_EQ(t->startedAt(), started ? dayOrNone(row.started, row.hour) : std::nullopt);
        EXPECT_EQ(t->completedAt(), finished ? dayOrNone(row.finished, row.hour + 1) : std::nullopt);
        EXPECT_EQ(t->isArchived(), row.status == Status::archived);
        // Asserted, because the first comment is read next whenever the row has one.
        ASSERT_EQ(t->comments().size(), row.comment ? 1 : 0);
        if (row.comment) {
            ++comments;
            EXPECT_EQ(t->comments()[0]->body(), *row.comment);
            EXPECT_EQ(t->comments()[0]->createdAt(), day(-1, 11));
        }
    }
    EXPECT_EQ(comments, 5);
}

TEST(DemoProject, LinksFollowTheTickets)
{
    Store store;
    Project* project = store.service.loadDemoProject(loadedAt);
    const auto links = store.context.fetch<TicketLink>();
    QStringList described;
    for (const TicketLink* link : links) {
        // The source is the ticket that waits: in "Webhooks blocked_by Public API" the link starts
        // at Webhooks and points to the ticket it needs.
        described.append(link->source()->title() + " " + link->kindRaw() + " " + link->target()->title());
        // Links are made at the load, not back-dated.
        EXPECT_EQ(link->createdAt(), loadedAt);
    }
    // Compared as a list, so the order in which the links are fetched has to match too.
    EXPECT_EQ(described, (QStringList{
                             "Failed payment retries blocked_by Refund handling",
                             "Scheduled report email blocked_by Monthly PDF report",
                             "Biometric unlock blocked_by Single sign-on",
                             "Push notifications blocked_by Single sign-on",
                             "Webhooks blocked_by Public API",
                             "Offline mode related_to Push notifications",
                             "Saved filters related_to Dashboard charts",
                         }));
    EXPECT_TRUE(ticketTitled(*project, QStringLiteral("Webhooks"))->isFlaggedOrWaiting());
}

TEST(DemoProject, PeopleAreFoundByNameIgnoringCaseAndReused)
{
    Store store;
    // The name differs from the table's "Greta Holm" in case only. The colour, email and phone
    // number are unlike what a new person would get, so a load that wrote over them would be
    // noticed.
    Person* greta = store.service.createPerson(QStringLiteral("greta HOLM"), QStringLiteral("#123456"));
    store.service.updatePerson(*greta, QStringLiteral("greta HOLM"), QStringLiteral("greta@example.net"),
                               QStringLiteral("555 0100"));
    store.service.createPerson(QStringLiteral("Someone Else"));

    Project* first = store.service.loadDemoProject(loadedAt);
    // Greta and the unrelated person were there before and the load adds the other five, which
    // makes seven. A second Greta would make eight.
    EXPECT_EQ(store.context.fetch<Person>().size(), 7u);
    EXPECT_EQ(first->tickets()[1]->assignee(), greta); // "Design data model" goes to Greta Holm
    EXPECT_EQ(greta->name(), QStringLiteral("greta HOLM"));
    EXPECT_EQ(greta->colorHex(), QStringLiteral("#123456"));
    EXPECT_EQ(greta->email(), QStringLiteral("greta@example.net"));

    // A second load makes a second project with the same name and key, but no new people, so the
    // count stays at seven.
    Project* second = store.service.loadDemoProject(loadedAt);
    EXPECT_NE(first, second);
    EXPECT_EQ(store.context.fetch<Project>().size(), 2u);
    EXPECT_EQ(second->name(), first->name());
    EXPECT_EQ(second->key(), first->key());
    EXPECT_EQ(store.context.fetch<Person>().size(), 7u);
    for (qsizetype i = 0; i < 63; ++i)
        EXPECT_EQ(second->tickets()[i]->assignee(), first->tickets()[i]->assignee());
    const auto gretasFirst = std::count_if(first->tickets().begin(), first->tickets().end(),
                                           [&](const Ticket* t) { return t->assignee() == greta; });
    EXPECT_EQ(gretasFirst, 11);
    // A person's tickets span projects: 11 from each load make 22.
    EXPECT_EQ(greta->tickets().size(), 2 * gretasFirst);
}

TEST(DemoProject, SurvivesSaveAndReopen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Vendrimo.store"));
    QStringList before;
    QUuid id;
    {
        // The block closes the container before the store is opened again, so the second container
        // can only know what reached the file.
        auto container = Persistence::openContainer(path);
        BoardService service(container->mainContext());
        Project* project = service.loadDemoProject(loadedAt);
        before = digest(*project, today);
        // The id is copied out because the project itself goes away with its container.
        id = project->id();
    }
    auto reopened = Persistence::openContainer(path);
    const Project* project = reopened->mainContext().object<Project>(id);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(digest(*project, today), before);
    EXPECT_EQ(reopened->mainContext().fetch<Person>().size(), 6u);
    EXPECT_EQ(reopened->mainContext().fetch<TicketLink>().size(), 7u);
}

// The demo is one step: a store that refuses it part-way (here the tenth
// ticket, as a full disk would) keeps nothing of it, in memory or in the file,
// and what the store held before is left alone.
TEST(DemoProject, LoadsWholeOrNotAtAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Vendrimo.store"));
    // Counts rows over a connection of its own, which sees what is committed in the file and
    // nothing that is merely pending in the context. It gives -1 if the query yields no row, which
    // no expected count equals.
    const auto rows = [&](const char* table) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table).toUtf8().constData(), -1,
                           &statement, nullptr);
        qint64 count = -1;
        if (sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return count;
    };
    // A failed ASSERT_EQ returns from this lambda only, and the test goes on after the call.
    const auto sql = [&](const char* statement) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };

    auto container = Persistence::openContainer(path);
    ModelContext& context = container->mainContext();
    BoardService service(context);
    const Project* kept =
        service.createProject(QStringLiteral("Kept"), std::nullopt, loadedAt, ColumnTemplate::standard());
    // The project is fetched by id because kept points to a const project and createTicket needs
    // one it can change.
    service.createTicket(*context.object<Project>(kept->id()), QStringLiteral("Already here"), QString(),
                         TicketPriority::medium, nullptr, nullptr, std::nullopt, {}, loadedAt);
    // The trigger looks at the table before each insert. The kept ticket and nine of the demo make
    // ten rows, so the tenth demo ticket is the first to be refused, after other parts of the load
    // may have been written.
    sql("CREATE TRIGGER refuse BEFORE INSERT ON \"Ticket\" WHEN (SELECT count(*) FROM \"Ticket\") >= 10 "
        "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");

    EXPECT_THROW(service.loadDemoProject(loadedAt), StoreError);
    // The context must have dropped the objects of the failed load; left pending, they would go
    // into the store with the next save.
    EXPECT_FALSE(context.hasChanges());
    const std::vector<Project*> projects = context.fetch<Project>();
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects.front()->name(), QStringLiteral("Kept"));
    EXPECT_EQ(context.count<Ticket>(), 1);
    EXPECT_EQ(context.count<Person>(), 0);
    EXPECT_EQ(context.count<Epic>(), 0);
    EXPECT_EQ(context.count<BoardColumn>(), 5);
    // What remains belongs to the kept project: its five columns, its ticket and the event of that
    // ticket's creation.
    const std::pair<const char*, qint64> stored[] = {{"Project", 1},     {"BoardColumn", 5}, {"Ticket", 1},
                                                     {"TicketEvent", 1}, {"Person", 0},      {"Epic", 0},
                                                     {"TicketLink", 0}};
    for (const auto& [table, count] : stored)
        EXPECT_EQ(rows(table), count) << table;

    // Once the store takes it, the same load gives the whole project.
    sql("DROP TRIGGER refuse");
    // Uses the same service and context as the failed load, so it also shows that the failure left
    // them fit for use.
    const Project* demo = service.loadDemoProject(loadedAt);
    EXPECT_EQ(demo->tickets().size(), 63);
    // The 63 demo tickets and the one that was there before.
    EXPECT_EQ(rows("Ticket"), 64);
    EXPECT_EQ(rows("Person"), 6);
}

TEST(DemoProject, LooksTheSameOnAnyDayItIsLoaded)
{
    Store early;
    Store late;
    // Late the same day gives the same demo; three days later shifts every date by three days.
    Store sameDay;
    // 23:59:59.5 on the same UTC day, half a second before the anchor would change.
    const Instant lateThatDay = day(0, 23).addingSeconds(59 * 60 + 59.5);
    const Instant threeDaysOn = day(3, 2);
    const Project* a = early.service.loadDemoProject(day(0));
    const Project* b = sameDay.service.loadDemoProject(lateThatDay);
    const Project* c = late.service.loadDemoProject(threeDaysOn);
    EXPECT_EQ(digest(*a, today), digest(*b, today));
    // Each digest is taken against the anchor of its own load, so equal text means that every
    // listed date moved by exactly three days.
    EXPECT_EQ(digest(*a, today), digest(*c, day(3)));
    // An absolute check beside the relative ones: the project is created at 08:00 on day -95 as
    // seen from the first anchor.
    EXPECT_EQ(c->createdAt(), day(3 - 98, 8));
}

TEST(DemoProject, ForecastOnTheDayOfLoadingUsesOnlyRealHistory)
{
    Store store;
    Project* project = store.service.loadDemoProject(loadedAt);
    ForecastService forecasts(store.context);
    const auto history = forecasts.history(*project, ForecastService::todayUTC(loadedAt));
    // Twelve weekly periods, none of them filled with assumed figures: each must be marked as
    // actual.
    ASSERT_EQ(history.size(), 12u);
    int64_t total = 0;
    for (const PeriodCount& period : history) {
        EXPECT_EQ(period.provenance, ProvenanceTier::actual);
        total += period.count;
    }
    // The done rows that finished within the last twelve weeks, 83 days back to
    // today (archived ones never count): all but those at -94 and -88.
    EXPECT_EQ(total, 26);
    // The remaining work is every open card and not the Backlog column alone: 14 in backlog, 8 to
    // do, 7 in progress and 3 in review.
    EXPECT_EQ(remainingBacklog(*project), 32);
}
