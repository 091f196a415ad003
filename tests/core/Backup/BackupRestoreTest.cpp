/*
 * Checks that a store written out by makeBackup and read back by restoreBackup comes back whole,
 * and that a file which cannot be restored changes nothing. Most tests fill the fixture's source
 * store, or build a File by hand and encode it, restore the bytes into the target store, then look
 * at the Report, the objects and sometimes a second backup. Since a restore makes new identifiers,
 * whole documents are compared through withoutIdentifiers. Hand-built files reach the cases the
 * writer does not produce, such as repeated records, dangling references and unreadable values.
 * Objects belong to their ModelContext, so the raw pointers in the tests last no longer than its
 * container.
 */
#include "Backup/Backup.h"
#include "Board/BoardError.h"
#include "Board/BoardService.h"
#include "Board/DemoProject.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Model/Text.h"
#include "Model/TicketBounds.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

#include "StoreTestSupport.h"

using namespace Backup;

namespace {

// Every time in the tests counts from this one moment, given as seconds since 1970, so that no
// result depends on the clock. It is also passed as the time of the backup, which makes two
// backups of equal stores comparable as bytes.
const Instant day0(1'780'000'000);
// Takes fractions, so that several things can happen within one day: at(8.25) is 8 days and 6
// hours after day0, or 712,800 seconds. Larger arguments are later times, which is how the tests
// set up an order by date.
Instant at(double days) { return day0.addingSeconds(days * 86'400); }

template <class T>
T* add(ModelContext& context, std::unique_ptr<T> object)
{
    // The context takes ownership and hands back a plain pointer, which the caller uses to set
    // further fields and relations. Nothing reaches the store until the context is saved.
    return context.insert(std::move(object));
}

// A project with one or more of every kind of record the store keeps, all
// references intact, so that a backup restores to exactly what it was.
void buildWebShop(ModelContext& context)
{
    Person* ann = add(context, std::make_unique<Person>("Ann", QString("#FF8800")));
    // Ann has an email, a phone and a colour while the other three have none of them, so both the
    // filled and the unset forms of these fields go through a backup.
    ann->setEmail("ann@example.com");
    ann->setPhone("+44 20 7946 0000");
    Person* bo = add(context, std::make_unique<Person>("bo", std::nullopt));
    // The names are picked for their order. Plain text order would put "Cy 10" before "Cy 2" and
    // "bo" after both, while the writer is expected to give Ann, bo, Cy 2, Cy 10.
    add(context, std::make_unique<Person>("Cy 2", std::nullopt));
    add(context, std::make_unique<Person>("Cy 10", std::nullopt));

    Project* web = add(context, std::make_unique<Project>("Web shop", "WEB", at(0)));
    // One past the largest ticket number used below, which is 5. A restore raises a next number
    // that is too low, so a smaller value here would come back changed and the round trip would no
    // longer match.
    web->setNextTicketNumber(6);
    web->setCommittedDate(at(90));
    web->setFillerCounts({5, 4, 6, 5, 5, 3, 7, 5, 4, 6, 5, 5});
    web->setFillerTierRaw("user_estimated");
    web->setFillerLambda(4.5);
    web->setClientName("Dee");
    web->setClientCompany("Dee & Co");
    web->setClientEmail("dee@example.com");
    web->setInternalName("Eve");
    web->setInternalEmail("eve@example.com");

    BoardColumn* todo = add(context, std::make_unique<BoardColumn>("To Do", 0, ColumnType::backlog, std::nullopt));
    BoardColumn* doing = add(context, std::make_unique<BoardColumn>("Doing", 1, ColumnType::inProgress, 3));
    BoardColumn* done = add(context, std::make_unique<BoardColumn>("Done", 2, ColumnType::done, std::nullopt));
    for (BoardColumn* column : {done, todo, doing})
        column->setProject(web);

    // The three epics cover a full set of optional fields, none at all, and a due date without a
    // colour. The lower-case "api" also shows whether the writer's order for epics minds case.
    Epic* checkout = add(context, std::make_unique<Epic>("Checkout", QString("#00AA00"), at(60)));
    checkout->setStartDate(at(5));
    checkout->setDetails("Pay at last\nand ship");
    Epic* api = add(context, std::make_unique<Epic>("api", std::nullopt, std::nullopt));
    Epic* zeta = add(context, std::make_unique<Epic>("Zeta", std::nullopt, at(80)));
    for (Epic* epic : {api, checkout, zeta})
        epic->setProject(web);
    // The waiting epic comes first and the one it waits for second: dependOn(checkout, api, 1)
    // says that checkout cannot go ahead before api.
    const auto dependOn = [&](Epic* successor, Epic* predecessor, double when) {
        EpicDependency* d = add(context, std::make_unique<EpicDependency>(at(when)));
        d->setPredecessor(predecessor);
        d->setSuccessor(successor);
    };
    // Together the four calls contain loops, as zeta waits on api and api on zeta. A restore has
    // to accept them, and the round trip expects all four dependencies back without a warning.
    dependOn(checkout, api, 1);
    dependOn(zeta, checkout, 2);
    dependOn(zeta, api, 3);
    // Waits on an epic created after it: the file must not depend on creation order.
    dependOn(api, zeta, 4);

    Milestone* launch = add(context, std::make_unique<Milestone>("Launch", at(70)));
    launch->setDetails("Go live");
    launch->setCompletedAt(at(71));
    launch->setEpic(checkout);
    // Beta and Alpha share a date and are added against their alphabetical order, so the date
    // cannot tell them apart and the name has to. Launch is 30 days later and comes last.
    Milestone* beta = add(context, std::make_unique<Milestone>("Beta", at(40)));
    Milestone* alpha = add(context, std::make_unique<Milestone>("Alpha", at(40)));
    for (Milestone* m : {launch, beta, alpha})
        m->setProject(web);

    Iteration* sprint1 = add(context, std::make_unique<Iteration>("Sprint 1", "Ship the cart", at(7), at(20)));
    // The closed sprint carries its start, its close and its three counts, which add up: 4
    // committed are 3 finished and 1 carried over. The second sprint leaves all of these unset and
    // has an empty goal.
    sprint1->setStartedAt(at(7.1));
    sprint1->setClosedAt(at(20.5));
    sprint1->setCommittedCount(4);
    sprint1->setFinishedCount(3);
    sprint1->setCarriedOverCount(1);
    Iteration* sprint2 = add(context, std::make_unique<Iteration>("Sprint 2", "", at(21), at(34)));
    for (Iteration* i : {sprint2, sprint1})
        i->setProject(web);

    // The creation time follows from the number, so ticket 3 is created at at(3). Column and
    // project are set one by one, and a ticket can therefore be given a column of its own project
    // or of none.
    const auto ticket = [&](qint64 number, const QString& title, BoardColumn* column, qint64 position) {
        Ticket* t = add(context, std::make_unique<Ticket>(number, title, "Details of " + title, TicketPriority::high,
                                                          position, at(double(number))));
        t->setProject(web);
        t->setColumn(column);
        return t;
    };
    // Created out of number order: the file lists tickets by number.
    Ticket* t3 = ticket(3, "Card form", todo, 0);
    Ticket* t1 = ticket(1, "Cart", done, 0);
    Ticket* t2 = ticket(2, "Old banner", done, 1);
    Ticket* t5 = ticket(5, "Receipts", doing, 0);

    // The accented letters and the tick lie outside ASCII, so the tag comes back intact when
    // writer and reader agree on the text encoding.
    t1->setTags({"cart", "ünïcode ✓"});
    t1->setThisWeek(true);
    t1->setAssignee(ann);
    t1->setEpic(checkout);
    t1->setIteration(sprint1);
    t1->setStartedAt(at(8.25));
    t1->setCompletedAt(at(12.125));
    t1->setDueDate(at(15));
    // A move may come from nowhere, so from can be null, as for a ticket's first column. The
    // target is dereferenced and must not be null.
    const auto move = [&](Ticket* t, double when, BoardColumn* from, BoardColumn* to) {
        TicketEvent* e = add(context, std::make_unique<TicketEvent>(at(when), from, *to));
        e->setTicket(t);
    };
    // The moves are added last, first, middle. The file is expected to list them by time, at 1,
    // 8.25 and 12.125 days, whatever the order in which they were made.
    move(t1, 12.125, doing, done);
    move(t1, 1, nullptr, todo);
    move(t1, 8.25, todo, doing);
    // A column renamed since the move keeps the recorded name in its events.
    doing->setName("In Progress");

    const auto comment = [&](Ticket* t, const QString& body, double when) {
        add(context, std::make_unique<TicketComment>(body, at(when)))->setTicket(t);
    };
    // Two of the comments share the time 9, so their order is not settled by the date. Both stores
    // must still break the tie alike, or the two documents of the round trip would differ.
    comment(t1, "Second, same time", 9);
    comment(t1, "First", 8.5);
    comment(t1, "Third, same time", 9);
    const auto check = [&](Ticket* t, const QString& title, qint64 position, bool isDone) {
        ChecklistItem* item = add(context, std::make_unique<ChecklistItem>(title, position));
        item->setIsDone(isDone);
        item->setTicket(t);
    };
    // Added against their positions, so "Design" at 0 has to come before "Test" at 1 in the file.
    check(t1, "Test", 1, false);
    check(t1, "Design", 0, true);
    TicketFileLink* spec = add(context, std::make_unique<TicketFileLink>("spec.pdf", "/home/ann/spec.pdf", at(9.5)));
    // The length is given because the token ends in a zero byte, where a constructor reading a C
    // string would stop. The count is 2 bytes, 12 letters and signs, and 2 more bytes: 16. The
    // byte 0xff is not valid UTF-8, so the token would not survive being handled as text.
    spec->setBookmark(QByteArray("\x01\x02signed-token\xff\x00", 16));
    spec->setTicket(t1);
    // A link with neither a name nor a bookmark, for the unset case. It is added second but dated
    // 9.25, before the other's 9.5, so it comes first in the file.
    add(context, std::make_unique<TicketFileLink>("", "/tmp/gone", at(9.25)))->setTicket(t1);

    t2->setArchivedAt(at(30));
    t2->setAssignee(bo);
    t3->setBlocked(true);
    // Set as raw numbers. 0 and 3 are kept by a restore, unlike 7 and -1, which another test shows
    // coming back as 1.
    t3->setPriorityRaw(0);
    t5->setPriorityRaw(3);
    t5->setEpic(zeta);
    t5->setIteration(sprint2);

    // The source is the ticket that holds the link: link(t3, t1, blockedBy, 3.5) says that ticket
    // 3 is blocked by ticket 1. Made from tickets 3, 5 and 1 in turn, the links are written in the
    // order 1, 3, 5.
    const auto link = [&](Ticket* source, Ticket* target, LinkKind kind, double when) {
        TicketLink* l = add(context, std::make_unique<TicketLink>(kind, at(when)));
        l->setSource(source);
        l->setTarget(target);
    };
    link(t3, t1, LinkKind::blockedBy, 3.5);
    link(t5, t3, LinkKind::relatedTo, 5.5);
    link(t1, t5, LinkKind::relatedTo, 5.75);

    // The kind decides which fields are filled: a forecast by date has a target day and counts as
    // its result, the other kind has days as its result and no target. One helper thus covers both
    // shapes, with the unused fields left empty rather than filled with something a restore might
    // drop.
    const auto forecast = [&](ForecastKind kind, double when, const QString& note) {
        const CivilDate asOf(2026, 6, 1);
        ForecastRecord* f =
            add(context,
                std::make_unique<ForecastRecord>(ForecastRecordValues{
                    .kind = kind,
                    .runAt = at(when),
                    .asOf = asOf,
                    .backlog = 12,
                    .target = kind == ForecastKind::byDate ? std::optional(CivilDate(2026, 9, 1)) : std::nullopt,
                    .whatIfPercent = -12.5,
                    .samples = {5, 6, 0, 4},
                    .provenance = {ProvenanceTier::actual, ProvenanceTier::actual, ProvenanceTier::userEstimated,
                                   ProvenanceTier::carriedForward},
                    .resultDays = kind == ForecastKind::when
                                      ? std::vector<CivilDate>{{2026, 7, 1}, {2026, 7, 8}, {2026, 7, 15}, {2026, 7, 29}}
                                      : std::vector<CivilDate>{},
                    .resultCounts = kind == ForecastKind::byDate ? QList<qint64>{10, 9, 8, 6} : QList<qint64>{},
                    .inconclusive = kind == ForecastKind::when,
                    .commitment = CivilDate(2026, 7, 10),
                    .confidencePct = 62.5,
                    .note = note,
                }));
        f->setProject(web);
    };
    // The later run is added first. The file lists forecasts by the time they were run, so the one
    // at 40 days, which has the note, is expected at index 0.
    forecast(ForecastKind::byDate, 50, "");
    forecast(ForecastKind::when, 40, "First look, before the holidays");

    // A second project, later by name, with forecasts and no tickets.
    Project* zoo = add(context, std::make_unique<Project>("Zoo", "ZOO", at(1)));
    add(context, std::make_unique<BoardColumn>("Backlog", 0, ColumnType::backlog, std::nullopt))->setProject(zoo);
    // Sets little more than the two times, so the fields left at their defaults are part of the
    // round trip as well.
    ForecastRecord* f = add(
        context, std::make_unique<ForecastRecord>(ForecastRecordValues{.runAt = at(3), .asOf = CivilDate(2026, 5, 1)}));
    f->setProject(zoo);
    context.save();
}

// The document with every identifier replaced by its order of first
// appearance, so that two backups compare equal up to the identifiers.
QString withoutIdentifiers(const QByteArray& document)
{
    // Static, so the pattern is compiled once and not on each call. It matches upper-case digits
    // alone: identifiers written in lower case would stay in the text and make two backups differ.
    static const QRegularExpression uuid(
        QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
    QString text = QString::fromUtf8(document);
    QHash<QString, int> seen;
    QString result;
    qsizetype last = 0;
    // Copies the text between matches unchanged and puts a label in place of each match. For
    // identifiers A, B, A the result holds ID-0, ID-1, ID-0. A reference that came back pointing
    // at the wrong record therefore gets another label, and the comparison still notices it.
    for (auto it = uuid.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += text.mid(last, match.capturedStart() - last);
        // The count is taken before the insert, so labels start at 0. It is used for an identifier
        // not met before and ignored for the rest.
        const int label = int(seen.size());
        // Inserting again overwrites the entry, so the label already stored is looked up first and
        // put back. The insert returns an iterator to the entry, and dereferencing it gives the
        // label.
        result += QStringLiteral("ID-%1").arg(*seen.insert(match.captured(), seen.value(match.captured(), label)));
        last = match.capturedEnd();
    }
    // The text after the last match, or all of it when there was no match.
    return result + text.mid(last);
}

// restoreBackup takes bytes, so a File changed by hand is encoded first and goes through the same
// reading and checking as a real backup.
QByteArray encoded(const File& file) { return encode(file); }

File emptyFile()
{
    // The format and the version must be right, or the restore would refuse the file before
    // looking at anything a test wants to try.
    File file;
    file.format = formatName;
    file.version = currentVersion;
    file.createdAt = day0;
    return file;
}

// A project of a file, empty but for its name and key.
ProjectRecord projectRecord(const QString& name, const QString& key)
{
    ProjectRecord project;
    // A new identifier is not in any store, so such a project is restored under its plain name,
    // without the mark for a project that is still there.
    project.id = QUuid::createUuid();
    project.name = name;
    project.key = key;
    return project;
}

// Returns null both when no project has the name and when several do, so a result other than null
// also proves that the name is there once. Where two of a name are expected, the tests fetch and
// count instead.
Project* projectNamed(ModelContext& context, const QString& name)
{
    const auto found = context.fetch<Project>([&](const Project& p) { return p.name() == name; });
    return found.size() == 1 ? found.front() : nullptr;
}

// Returns null if the project has no such ticket. Numbers are unique within a project and not
// across projects, which is why the project is passed and the whole store is not searched.
Ticket* ticketNumbered(const Project& project, qint64 number)
{
    for (Ticket* t : project.tickets())
        if (t->number() == number)
            return t;
    return nullptr;
}

// Notes the cause of each change the context reports, so a test can tell one save from several, or
// from none.
struct ChangeCounter {
    explicit ChangeCounter(ModelContext& context)
    {
        // The slot holds a pointer to this counter, and the connection lasts as long as the
        // context. The counter must therefore stay where it was made, and the context must report
        // no change once it is gone. The tests process events before they read the causes, so a
        // report that waits in the event loop is counted too.
        QObject::connect(&context, &ModelContext::changed, &context,
                         [this](const ModelChange& change) { causes.push_back(change.cause); });
    }
    std::vector<ModelChange::Cause> causes;
};

// Gives each test two separate, empty stores of its own. Nothing carries over from one test to the
// next, and a restore into the target cannot find the people or projects of the source.
class BackupRestoreTest : public ::testing::Test {
protected:
    std::unique_ptr<ModelContainer> source = Persistence::makeContainer(true);
    std::unique_ptr<ModelContainer> target = Persistence::makeContainer(true);
};

} // namespace

// ---- Round trip

TEST_F(BackupRestoreTest, RestoringIntoAnEmptyStoreGivesBackTheSameDocument)
{
    buildWebShop(source->mainContext());
    const QByteArray first = makeBackup(source->mainContext(), day0);

    ChangeCounter changes(target->mainContext());
    const Report report = restoreBackup(target->mainContext(), first);
    QCoreApplication::processEvents();
    // The whole restore arrives as a single save. A listener thus never sees a board that is half
    // restored, and the check after it shows that nothing is left unsaved.
    EXPECT_EQ(changes.causes, std::vector<ModelChange::Cause>{ModelChange::Cause::save});
    EXPECT_FALSE(target->mainContext().hasChanges());

    // Fields not set here keep their defaults, so comparing the whole Report also proves that
    // nothing was skipped and no warning was given. The forecasts are the two of the first project
    // and the one of the second.
    Report expected;
    expected.projects = 2;
    expected.tickets = 4;
    expected.people = 4;
    expected.forecasts = 3;
    expected.iterations = 2;
    expected.milestones = 3;
    expected.epicDependencies = 4;
    EXPECT_EQ(report, expected);

    const QByteArray second = makeBackup(target->mainContext(), day0);
    // Covers what the single checks do not: a field lost or altered by writer or reader, or a list
    // in another order, shows up as a difference between the two texts.
    EXPECT_EQ(withoutIdentifiers(second), withoutIdentifiers(first));
    // New objects throughout: no identifier of the first store comes back.
    const File a = decode(first);
    const File b = decode(second);
    EXPECT_NE(a.projects[0].id, b.projects[0].id);
    EXPECT_NE(a.projects[0].tickets[0].id, b.projects[0].tickets[0].id);
    EXPECT_NE(a.people[0].id, b.people[0].id);
    // The file-link token comes back byte for byte.
    EXPECT_EQ(b.projects[0].tickets[0].fileLinks[1].bookmark, QByteArray("\x01\x02signed-token\xff\x00", 16));
}

TEST_F(BackupRestoreTest, TheDemoProjectWithEveryKindOfRecordRoundTrips)
{
    ModelContext& context = source->mainContext();
    BoardService service(context);
    Project* demo = service.loadDemoProject(day0);
    ASSERT_NE(demo, nullptr);
    // Whatever the demo lacks of the rarer records is added, so that every
    // kind of record makes the trip.
    std::vector<Ticket*> tickets = demo->tickets().toVector();
    std::vector<Epic*> epics = demo->epics().toVector();
    // The records added below use the tickets up to index 2 and the epics up to index 1, so a
    // smaller demo has to stop the test here.
    ASSERT_GE(tickets.size(), 3u);
    ASSERT_GE(epics.size(), 2u);
    TicketLink* link = add(context, std::make_unique<TicketLink>(LinkKind::blockedBy, day0));
    link->setSource(tickets[0]);
    link->setTarget(tickets[2]);
    TicketFileLink* file = add(context, std::make_unique<TicketFileLink>("plan.odt", "/home/u/plan.odt", day0));
    // The zero byte sits in the middle, and without the length of 8 the array would end after
    // "token".
    file->setBookmark(QByteArray("token\x00\x01\x02", 8));
    file->setTicket(tickets[1]);
    add(context, std::make_unique<ChecklistItem>("Check", 0))->setTicket(tickets[1]);
    add(context, std::make_unique<TicketComment>("Noted", day0))->setTicket(tickets[1]);
    Iteration* iteration = add(context, std::make_unique<Iteration>("Extra sprint", "Goal", at(1), at(14)));
    iteration->setProject(demo);
    tickets[1]->setIteration(iteration);
    Milestone* milestone = add(context, std::make_unique<Milestone>("Extra milestone", at(10)));
    milestone->setProject(demo);
    milestone->setEpic(epics[1]);
    EpicDependency* dependency = add(context, std::make_unique<EpicDependency>(day0));
    dependency->setPredecessor(epics[1]);
    dependency->setSuccessor(epics[0]);
    add(context, std::make_unique<ForecastRecord>(ForecastRecordValues{.runAt = day0,
                                                                       .asOf = CivilDate(2026, 5, 28),
                                                                       .backlog = 20,
                                                                       .whatIfPercent = 10,
                                                                       .samples = {4, 5},
                                                                       .resultDays = {{2026, 7, 1}},
                                                                       .inconclusive = true,
                                                                       .note = "With a note"}))
        ->setProject(demo);
    context.save();

    const QByteArray first = makeBackup(context, day0);
    const Report report = restoreBackup(target->mainContext(), first);
    // The demo is the one project in the source store, so the report's totals must equal its own.
    // They are compared with the live objects, and the test need not know how many tickets the
    // demo has.
    EXPECT_EQ(report.tickets, qint64(demo->tickets().size()));
    EXPECT_EQ(report.forecasts, qint64(demo->forecasts().size()));
    EXPECT_TRUE(report.warnings.isEmpty());
    EXPECT_EQ(withoutIdentifiers(makeBackup(target->mainContext(), day0)), withoutIdentifiers(first));
}

TEST_F(BackupRestoreTest, TheWriterOrdersEveryListAndWritesStoredValuesAsTheyAre)
{
    ModelContext& context = source->mainContext();
    buildWebShop(context);
    Project* web = projectNamed(context, "Web shop");
    // Neither this type nor the priority 7 below is a value a restore would keep. They show that
    // the writer copies what is stored and leaves it to the reader to fall back.
    web->sortedColumns().front()->setTypeRaw("Weird");
    ticketNumbered(*web, 3)->setPriorityRaw(7);
    context.save();

    // A damaged filler rate is left out rather than spoiling the whole backup.
    projectNamed(context, "Zoo")->setFillerLambda(std::nan(""));
    context.save();

    const QByteArray bytes = makeBackup(context, day0);
    // Two backups of an unchanged store must agree to the byte, which fails if any list is written
    // in an order left to chance, such as that of a hash table.
    EXPECT_EQ(makeBackup(context, day0), bytes);
    const File file = decode(bytes);
    EXPECT_EQ(file.createdAt, day0);
    // JSON has no way to write a number that is not a number, so the field is missing from the
    // file. The other project's rate of 4.5 is untouched by it.
    EXPECT_FALSE(file.projects[1].fillerLambda.has_value());
    EXPECT_EQ(file.projects[0].fillerLambda, 4.5);
    QStringList people;
    for (const PersonRecord& p : file.people)
        people.append(p.name);
    // Case is ignored, which puts "bo" before the Cys, and digits are compared as numbers, which
    // puts 2 before 10.
    EXPECT_EQ(people, QStringList({"Ann", "bo", "Cy 2", "Cy 10"}));
    const PersonRecord& bo = file.people[1];
    // An email that was not given is written as an empty text, while a colour that was not given
    // is absent.
    EXPECT_EQ(bo.email, QString(""));
    EXPECT_FALSE(bo.colorHex.has_value());

    ASSERT_EQ(file.projects.size(), 2);
    const ProjectRecord& p = file.projects[0];
    EXPECT_EQ(p.name, "Web shop");
    EXPECT_EQ(p.columns[0].type, "Weird");
    QStringList epics;
    for (const EpicRecord& e : p.epics)
        epics.append(e.name);
    // Unlike people, epics are ordered with regard to case: capitals come before small letters, so
    // "api" follows "Zeta".
    EXPECT_EQ(epics, QStringList({"Checkout", "Zeta", "api"}));
    QList<qint64> numbers;
    for (const TicketRecord& t : p.tickets) {
        numbers.append(t.number);
        // The field is optional in the record, as a file may lack it, but the writer sets it for
        // false as well as true.
        EXPECT_TRUE(t.thisWeek.has_value());
    }
    EXPECT_EQ(numbers, QList<qint64>({1, 2, 3, 5}));
    // An index is not a ticket number here. The tickets are 1, 2, 3, 5, so index 2 is ticket 3,
    // whose priority was changed above, and index 1 is the archived ticket 2.
    EXPECT_EQ(p.tickets[2].priority, 7);
    EXPECT_EQ(p.tickets[1].archivedAt, at(30));

    const TicketRecord& cart = p.tickets[0];
    ASSERT_EQ(cart.events.size(), 3);
    EXPECT_EQ(cart.events[0].at, at(1));
    // The column is called "In Progress" by now. The event still gives the name it had at the time
    // of the move.
    EXPECT_EQ(cart.events[2].fromColumnName, QString("Doing"));
    EXPECT_EQ(cart.comments[0].body, "First");
    EXPECT_EQ(cart.comments[1].body, "Second, same time");
    EXPECT_EQ(cart.checklist[0].title, "Design");
    EXPECT_EQ(cart.fileLinks[0].path, "/tmp/gone");
    EXPECT_FALSE(cart.fileLinks[0].bookmark.has_value());

    EXPECT_EQ(p.forecasts[0].note, "First look, before the holidays");
    QStringList milestones;
    for (const MilestoneRecord& m : *p.milestones)
        milestones.append(m.name);
    EXPECT_EQ(milestones, QStringList({"Alpha", "Beta", "Launch"}));
    EXPECT_EQ(p.iterations->at(0).name, "Sprint 1");
    EXPECT_EQ(p.epicDependencies->size(), 4);

    // Links: once each, from the source ticket, in ticket-number order; only
    // the project that has links gets an entry.
    ASSERT_EQ(file.links->size(), 1);
    const QList<LinkRecord>& links = file.links->at(0).links;
    EXPECT_EQ(file.links->at(0).projectID, p.id);
    ASSERT_EQ(links.size(), 3);
    EXPECT_EQ(links[0].sourceID, cart.id);
    // Ticket 3 is the source and the cart the target, so the link stands under ticket 3 and is not
    // listed a second time under the cart.
    EXPECT_EQ(links[1].kind, "blocked_by");
    EXPECT_EQ(links[1].sourceID, p.tickets[2].id);
    EXPECT_EQ(links[1].targetID, cart.id);

    const ProjectRecord& zoo = file.projects[1];
    EXPECT_TRUE(zoo.tickets.isEmpty());
    // Lists without entries are written as empty lists and not left out. A reader can thus tell a
    // project that has no iterations from a file that says nothing about them.
    EXPECT_TRUE(zoo.iterations.has_value() && zoo.iterations->isEmpty());
    EXPECT_TRUE(zoo.milestones.has_value() && zoo.epicDependencies.has_value());
}

TEST_F(BackupRestoreTest, AnEmptyStoreGivesAnEmptyBackup)
{
    const File file = decode(makeBackup(source->mainContext(), day0));
    EXPECT_EQ(file.format, "vendrimo-backup");
    EXPECT_EQ(file.version, 4);
    EXPECT_TRUE(file.people.isEmpty() && file.projects.isEmpty());
    ASSERT_TRUE(file.links.has_value());
    EXPECT_TRUE(file.links->isEmpty());

    // An empty file is valid: the report is all defaults and the context has nothing to save.
    EXPECT_EQ(restoreBackup(target->mainContext(), encoded(emptyFile())), Report());
    EXPECT_FALSE(target->mainContext().hasChanges());
}

TEST_F(BackupRestoreTest, RestoringTwiceAddsTwice)
{
    buildWebShop(source->mainContext());
    const QByteArray bytes = makeBackup(source->mainContext(), day0);

    // Into the store it came from: the copies are marked, people are reused.
    ModelContext& context = source->mainContext();
    const Report first = restoreBackup(context, bytes);
    const Report second = restoreBackup(context, bytes);
    // Both reports are alike because the file's project identifiers are in the store each time,
    // and the people are all found by name each time.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.people, 0);
    EXPECT_EQ(first.projects, 2);
    // The two projects that were there, and two more from each restore. The tickets grow the same
    // way, from 4 to 12, while the people stay at 4.
    EXPECT_EQ(context.count<Project>(), 6);
    EXPECT_EQ(context.count<Person>(), 4);
    // Both copies carry a single mark. It is added to the name in the file, which has none, and a
    // name already taken by an earlier copy does not matter.
    EXPECT_EQ(context.fetch<Project>([](const Project& p) { return p.name() == "Web shop (restored)"; }).size(), 2u);
    EXPECT_EQ(context.count<Ticket>(), 12);
    // Reused people gain the restored tickets assigned to them.
    const auto ann = context.fetch<Person>([](const Person& p) { return p.name() == "Ann"; });
    ASSERT_EQ(ann.size(), 1u);
    // Her ticket in the source, and one copy of it from each of the two restores.
    EXPECT_EQ(ann.front()->tickets().size(), 3);

    // Into an empty store: the first copy has new identifiers, so the second
    // keeps the plain name too.
    ModelContext& empty = target->mainContext();
    // The first restore creates all four people. The second finds them by name and adds none,
    // although the projects are added again.
    EXPECT_EQ(restoreBackup(empty, bytes).people, 4);
    EXPECT_EQ(restoreBackup(empty, bytes).people, 0);
    EXPECT_EQ(empty.fetch<Project>([](const Project& p) { return p.name() == "Web shop"; }).size(), 2u);
}

TEST_F(BackupRestoreTest, ADependencyLoopRestoresWithoutWarnings)
{
    ModelContext& context = source->mainContext();
    Project* project = add(context, std::make_unique<Project>("Loop", "LOOP", day0));
    Epic* a = add(context, std::make_unique<Epic>("A", std::nullopt, std::nullopt));
    Epic* b = add(context, std::make_unique<Epic>("B", std::nullopt, std::nullopt));
    a->setProject(project);
    b->setProject(project);
    // Makes two dependencies, B waiting on A and A waiting on B, which is the shortest loop
    // between two epics. An epic that waits on itself is another matter and makes the file
    // unreadable as a backup.
    for (auto [predecessor, successor] : {std::pair{a, b}, std::pair{b, a}}) {
        EpicDependency* d = add(context, std::make_unique<EpicDependency>(day0));
        d->setPredecessor(predecessor);
        d->setSuccessor(successor);
    }
    context.save();

    const Report report = restoreBackup(target->mainContext(), makeBackup(context, day0));
    EXPECT_EQ(report.epicDependencies, 2);
    EXPECT_TRUE(report.warnings.isEmpty());
    EXPECT_EQ(target->mainContext().count<EpicDependency>(), 2);
}

// ---- Refusals

TEST_F(BackupRestoreTest, ARefusedFileAddsNothing)
{
    buildWebShop(source->mainContext());
    const QByteArray whole = makeBackup(source->mainContext(), day0);
    File newer = decode(whole);
    // One above the current version, which is 4: the nearest value that has to be refused.
    newer.version = 5;
    File foreign = decode(whole);
    // Both the format and the version are wrong. The expected error is that this is no backup, so
    // the format has to be looked at first; otherwise the user would be told to update the app for
    // a file of another program.
    foreign.format = "other-app";
    foreign.version = 99;
    File missingBody = decode(whole);
    // A marker that is easy to find in the encoded text, so the whole body field can be cut out of
    // it below. The cut relies on the encoder's spacing around the colon and on a field following
    // this one. If either changed, nothing would be cut, the file would restore and the case would
    // fail.
    missingBody.projects[0].tickets[0].comments[0].body = "MISSING";

    struct Case {
        const char* what;
        QByteArray bytes;
        BackupError error;
    };
    // Covers the ways a file can be no backup, from bytes that are not JSON to valid JSON that
    // lacks a required list or field. The last case alone expects the other error, which names the
    // version found.
    const Case cases[] = {
        {"not JSON", "\x89PNG\r\n", BackupError::notABackup()},
        {"no projects", R"({"format":"vendrimo-backup","version":4,"createdAt":0,"people":[]})",
         BackupError::notABackup()},
        {"cut in half", whole.left(whole.size() / 2), BackupError::notABackup()},
        {"a comment without a body", encoded(missingBody).replace("\"body\" : \"MISSING\",", ""),
         BackupError::notABackup()},
        {"another format", encoded(foreign), BackupError::notABackup()},
        {"newer version", encoded(newer), BackupError::newerVersion(5)},
    };
    ModelContext& context = target->mainContext();
    ChangeCounter changes(context);
    for (const Case& c : cases) {
        try {
            restoreBackup(context, c.bytes);
            // Notes the failure and goes on, so one file that is wrongly accepted does not hide
            // the results of the cases after it.
            ADD_FAILURE() << c.what << ": restored";
        } catch (const BackupError& error) {
            EXPECT_EQ(error, c.error) << c.what;
            EXPECT_EQ(error.sentence(), c.error.sentence());
        }
    }
    EXPECT_EQ(BackupError::newerVersion(5).sentence(),
              "This backup was made by a newer version of Vendrimo (format 5). Update the app to restore it.");
    EXPECT_EQ(BackupError::notABackup().sentence(), "This file is not a Vendrimo backup.");
    // A change report still waiting in the event loop would otherwise be missed, and the check
    // that none came would pass for the wrong reason.
    QCoreApplication::processEvents();
    EXPECT_TRUE(changes.causes.empty());
    EXPECT_FALSE(context.hasChanges());
    // Counts cannot be negative, so a sum of zero means that there are neither projects nor
    // people.
    EXPECT_EQ(context.count<Project>() + context.count<Person>(), 0);
}

// A store whose every kind of record holds `text` in each text the restore
// keeps as it is, written directly as a store of an older version, or one
// edited by hand, may hold it; the number of those texts.
int storeWithEveryText(ModelContext& context, const QString& text)
{
    Person* person = add(context, std::make_unique<Person>(text, text));
    person->setEmail(text);
    person->setPhone(text);
    Project* project = add(context, std::make_unique<Project>(text, text, day0));
    // One past the single ticket made below, so the restore has no reason to raise it and the
    // round trip can match.
    project->setNextTicketNumber(2);
    project->setFillerTierRaw(text);
    project->setClientName(text);
    project->setClientCompany(text);
    project->setClientEmail(text);
    project->setInternalName(text);
    project->setInternalEmail(text);
    BoardColumn* column = add(context, std::make_unique<BoardColumn>(text, 0, ColumnType::backlog, std::nullopt));
    column->setProject(project);
    Epic* epic = add(context, std::make_unique<Epic>(text, text, std::nullopt));
    epic->setDetails(text);
    epic->setProject(project);
    add(context, std::make_unique<Iteration>(text, text, at(1), at(14)))->setProject(project);
    Milestone* milestone = add(context, std::make_unique<Milestone>(text, at(20)));
    milestone->setDetails(text);
    milestone->setProject(project);
    Ticket* ticket = add(context, std::make_unique<Ticket>(1, text, text, TicketPriority::medium, 0, at(1)));
    ticket->setTags({text});
    ticket->setProject(project);
    ticket->setColumn(column);
    // The same column serves as both ends of the move, so both names recorded in the event hold
    // the text and are counted.
    TicketEvent* event = add(context, std::make_unique<TicketEvent>(at(1), column, *column));
    event->setTicket(ticket);
    add(context, std::make_unique<TicketComment>(text, at(2)))->setTicket(ticket);
    add(context, std::make_unique<ChecklistItem>(text, 0))->setTicket(ticket);
    add(context, std::make_unique<TicketFileLink>(text, text, at(3)))->setTicket(ticket);
    add(context, std::make_unique<ForecastRecord>(
                     ForecastRecordValues{.runAt = at(4), .asOf = CivilDate(2026, 5, 1), .note = text}))
        ->setProject(project);
    context.save();
    // The texts by record: person 4, project 8, column 1, epic 3, iteration 2, milestone 2, ticket
    // 3 with its tag, event 2, comment 1, checklist item 1, file link 2, forecast 1. A text added
    // above must be added here too, as the test compares this number with the report.
    return 30;
}

TEST_F(BackupRestoreTest, TextsAtTheBoundRestoreWholeAndLongerOnesAreCutAndCounted)
{
    const qsizetype bound = Text::maxReadLength;
    // The line is 14 UTF-16 units long, the emoji taking two, so repeating it bound / 10 times
    // gives more than enough to cut from. With the bound at 1,000,000 the cut leaves 8 units of
    // the last line, "Log line", and so does not split the emoji.
    const QString atBound = QStringLiteral("Log line \u00e9\U0001F600.\n").repeated(bound / 10).left(bound);
    ASSERT_EQ(atBound.size(), bound);
    QString whole; // the backup of the store at the bound, identifiers aside
    {
        storeWithEveryText(source->mainContext(), atBound);
        const QByteArray backup = makeBackup(source->mainContext(), day0);
        whole = withoutIdentifiers(backup);
        const Report report = restoreBackup(target->mainContext(), backup);
        EXPECT_EQ(report.tickets, 1);
        EXPECT_EQ(report.skipped, 0);
        EXPECT_TRUE(report.warnings.isEmpty());
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both documents on failure, and
        // each holds 30 texts of a million characters.
        EXPECT_TRUE(withoutIdentifiers(makeBackup(target->mainContext(), day0)) == whole);
    }
    // Starts again with empty stores. The old containers are destroyed here together with their
    // contexts, which is why the test asks for mainContext() at each use and keeps no reference to
    // it.
    source = Persistence::makeContainer(true);
    target = Persistence::makeContainer(true);

    // Longer texts, as a store of an older version may hold, come back cut at
    // the bound, each counted among the problems skipped.
    const int texts = storeWithEveryText(source->mainContext(), atBound + QStringLiteral("\U0001F600 and on"));
    const QByteArray backup = makeBackup(source->mainContext(), day0);
    const Report report = restoreBackup(target->mainContext(), backup);
    EXPECT_EQ(report.tickets, 1);
    EXPECT_EQ(report.skipped, texts);
    // One warning covers all the cut texts, while the report's count still has one for each.
    EXPECT_EQ(report.warnings, QStringList{"30 text(s) longer than 1000000 characters were cut to that length."});
    EXPECT_TRUE(withoutIdentifiers(makeBackup(target->mainContext(), day0)) == whole);
}

// A store written before the bounds of a ticket's lists, or by hand, may
// hold more: its backup restores the first items and counts the rest.
TEST_F(BackupRestoreTest, ATicketPastItsListsBoundsKeepsItsFirstItemsAndCountsTheRest)
{
    ModelContext& store = source->mainContext();
    Project* project = add(store, std::make_unique<Project>("Log", "LOG", day0));
    const auto ticket = [&](qint64 number) {
        // The number doubles as the position, so no two tickets of this test share a place.
        Ticket* t = add(store, std::make_unique<Ticket>(number, "T", "", TicketPriority::medium, number, at(1)));
        t->setProject(project);
        return t;
    };
    Ticket* full = ticket(1);
    QStringList tags;
    // Two more than a ticket may hold. The excess differs from list to list, 2, 3, 4 and 5, so a
    // count in the report can be told apart from the others.
    for (qsizetype i = 0; i < TicketBounds::maxTags + 2; ++i)
        tags.append(QStringLiteral("tag %1").arg(i));
    full->setTags(tags);
    // Added last to first: the lists keep their first items in their order.
    for (qsizetype i = TicketBounds::maxChecklistItems + 3; i-- > 0;)
        add(store, std::make_unique<ChecklistItem>(QStringLiteral("item %1").arg(i), i))->setTicket(full);
    // The test in the loop head compares before it decrements, so with the bound at 1000 the body
    // runs from 1003 down to 0. Creation times rise with i, and "file 0" is the earliest link
    // although it is added last.
    for (qsizetype i = TicketBounds::maxFileLinks + 4; i-- > 0;)
        add(store, std::make_unique<TicketFileLink>(QStringLiteral("file %1").arg(i), "/f", at(double(i))))
            ->setTicket(full);
    // Links name the ticket at either end; the bound counts both.
    for (qsizetype i = 0; i < TicketBounds::maxLinks + 5; ++i) {
        // Even rounds make the full ticket the source and odd ones the target. Of the 1005 links
        // 503 go out and 502 come in, so neither side alone exceeds the bound and both must be
        // counted together.
        TicketLink* link = add(store, std::make_unique<TicketLink>(LinkKind::relatedTo, at(1)));
        Ticket* other = ticket(i + 2);
        link->setSource(i % 2 == 0 ? full : other);
        link->setTarget(i % 2 == 0 ? other : full);
    }
    store.save();

    const Report report = restoreBackup(target->mainContext(), makeBackup(store, day0));
    // The full ticket and one other for each of the 1005 links. Tickets whose link was left out
    // are restored all the same.
    EXPECT_EQ(report.tickets, TicketBounds::maxLinks + 6);
    EXPECT_EQ(report.skipped, 2 + 3 + 4 + 5);
    EXPECT_EQ(report.warnings, QStringList({"2 tag(s) past a ticket's first 1000 were left out.",
                                            "3 checklist item(s) past a ticket's first 1000 were left out.",
                                            "4 linked file(s) past a ticket's first 1000 were left out.",
                                            "5 ticket link(s) past a ticket's first 1000 were left out."}));
    const Project* restored = projectNamed(target->mainContext(), "Log");
    ASSERT_NE(restored, nullptr);
    const Ticket* kept = ticketNumbered(*restored, 1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->tags(), tags.first(TicketBounds::maxTags));
    const std::vector<ChecklistItem*> checklist = kept->sortedChecklist();
    ASSERT_EQ(qsizetype(checklist.size()), TicketBounds::maxChecklistItems);
    // Positions start at 0, so the last item kept is number 999. It would be another if the
    // restore had gone by the order in which the items were added.
    EXPECT_EQ(checklist.back()->title(), QStringLiteral("item %1").arg(TicketBounds::maxChecklistItems - 1));
    ASSERT_EQ(kept->fileLinks().size(), TicketBounds::maxFileLinks);
    // "file 1000" is the first one past the bound. Its absence, with the size checked just before,
    // shows that the cut was made in order of time.
    EXPECT_TRUE(std::none_of(kept->fileLinks().begin(), kept->fileLinks().end(), [](const TicketFileLink* f) {
        return f->name() == QStringLiteral("file %1").arg(TicketBounds::maxFileLinks);
    }));
    EXPECT_EQ(kept->outgoingLinks().size() + kept->incomingLinks().size(), TicketBounds::maxLinks);
}

TEST_F(BackupRestoreTest, AFailedSaveLeavesNothingBehind)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Vendrimo.store");
    // A store in a file, because the lock has to be taken by a second connection to the same
    // store.
    auto container = Persistence::openContainer(path);
    ModelContext& context = container->mainContext();
    Person* ann = add(context, std::make_unique<Person>("Ann", std::nullopt));
    context.save();
    // Makes a locked store fail at once, so the test does not wait for the lock.
    context.setBusyTimeout(0);

    buildWebShop(source->mainContext());
    const QByteArray bytes = makeBackup(source->mainContext(), day0);

    // Another connection holds the write lock, so the restore's save fails.
    whileStoreLocked(path, [&] { EXPECT_THROW(restoreBackup(context, bytes), StoreError); });

    // The restore had already built its objects when the save failed, and all of them must be gone
    // from the context, not merely be missing from the file.
    EXPECT_EQ(context.count<Project>(), 0);
    EXPECT_EQ(context.count<Ticket>(), 0);
    EXPECT_EQ(context.count<Person>(), 1);
    // She is reused by the restore and was to get a ticket. That relation has to be undone as
    // well, or she would still list a ticket that was dropped.
    EXPECT_TRUE(ann->tickets().isEmpty());
    EXPECT_FALSE(context.hasChanges());

    // Once the store is free again the same file restores in full.
    EXPECT_EQ(restoreBackup(context, bytes).projects, 2);
    // Ann from before, and the three others of the file. The failed attempt left no second Ann
    // behind.
    EXPECT_EQ(context.count<Person>(), 4);
}

// ---- Restore rules

TEST_F(BackupRestoreTest, PeopleAreMatchedByNameIgnoringCaseAndReusedUnchanged)
{
    ModelContext& context = target->mainContext();
    Person* ann = add(context, std::make_unique<Person>("Ann", std::nullopt));
    ann->setEmail("ann@example.com");
    context.save();

    File file = emptyFile();
    const QUuid annID = QUuid::createUuid(), boID = QUuid::createUuid(), smallBoID = QUuid::createUuid();
    // Four records, two new people. "ANN" finds the stored Ann, "Bo" is new, "bo" finds the Bo
    // just made, and "Ann " with its space is a name of its own. The details given for the two
    // that are matched differ from what is there, so any merging would show.
    file.people = {{annID, "ANN", "#123456", "other@example.com", "1"},
                   {boID, "Bo", "#654321", std::nullopt, std::nullopt},
                   {smallBoID, "bo", std::nullopt, "bo@example.com", std::nullopt},
                   {QUuid::createUuid(), "Ann ", std::nullopt, std::nullopt, std::nullopt}};
    ProjectRecord project = projectRecord("P", "P");
    // Ticket 1 goes to a stored person, ticket 2 to one made from an earlier record of the same
    // file, and ticket 3 to an identifier that no person in the file has.
    for (auto [number, assignee] : {std::pair{1, annID}, std::pair{2, smallBoID}, std::pair{3, QUuid::createUuid()}}) {
        TicketRecord t;
        t.id = QUuid::createUuid();
        t.number = number;
        t.assigneeID = assignee;
        project.tickets.append(t);
    }
    file.projects = {project};

    const Report report = restoreBackup(context, encoded(file));
    EXPECT_EQ(report.people, 2);
    EXPECT_EQ(ann->email(), "ann@example.com");
    EXPECT_FALSE(ann->colorHex().has_value());
    const auto bo = context.fetch<Person>([](const Person& p) { return p.name() == "Bo"; });
    ASSERT_EQ(bo.size(), 1u);
    EXPECT_EQ(bo.front()->colorHex(), QString("#654321"));
    // The second record for this person has an email. It is not taken over, as the record that
    // came first decides.
    EXPECT_EQ(bo.front()->email(), "");
    EXPECT_EQ(context.fetch<Person>([](const Person& p) { return p.name() == "Ann "; }).size(), 1u);

    const Project* restored = projectNamed(context, "P");
    EXPECT_EQ(ticketNumbered(*restored, 1)->assignee(), ann);
    EXPECT_EQ(ticketNumbered(*restored, 2)->assignee(), bo.front());
    // An assignee who cannot be found leaves the ticket unassigned, and the ticket itself is kept.
    EXPECT_EQ(ticketNumbered(*restored, 3)->assignee(), nullptr);
}

TEST_F(BackupRestoreTest, ReferencesResolveWithinTheirProjectAndDanglingOnesAreDropped)
{
    File file = emptyFile();
    const QUuid todoID = QUuid::createUuid(), doingID = QUuid::createUuid(), otherColumnID = QUuid::createUuid();
    const QUuid epicID = QUuid::createUuid(), otherEpicID = QUuid::createUuid();

    // Holds a column, an epic and a ticket that the second project refers to. They exist in the
    // file, so dropping those references proves that the lookup is made per project.
    ProjectRecord other = projectRecord("Other", "OTH");
    other.columns = {{otherColumnID, "Elsewhere", 0, "backlog", std::nullopt}};
    other.epics = {{otherEpicID, "Far", std::nullopt, std::nullopt, std::nullopt, ""}};
    TicketRecord foreign;
    foreign.id = QUuid::createUuid();
    foreign.number = 1;
    other.tickets = {foreign};

    ProjectRecord web = projectRecord("Web", "WEB");
    // Too low for a project with a ticket 12, so the restore has to raise it. The rate of 5000 on
    // the next line is expected to be dropped, whereas 4.5 is kept in another test.
    web.nextTicketNumber = 3;
    web.fillerLambda = 5000;
    // The third type is "Done" with a capital. Types are matched exactly, so it is unknown and the
    // column comes back as a backlog column.
    web.columns = {{todoID, "To Do", 0, "backlog", std::nullopt},
                   {doingID, "In Progress", 1, "in_progress", std::nullopt},
                   {QUuid::createUuid(), "Shipped", 2, "Done", std::nullopt}};
    web.epics = {{epicID, "Near", std::nullopt, std::nullopt, std::nullopt, ""}};
    // One end lies in the other project. A dependency needs both its epics, so it is dropped with
    // a warning, while the milestone below can do without its epic and loses just the reference.
    web.epicDependencies = QList<EpicDependencyRecord>{{epicID, otherEpicID, day0}};
    web.milestones = QList<MilestoneRecord>{{QUuid::createUuid(), "M", "", day0, std::nullopt, otherEpicID}};

    TicketRecord t12;
    t12.id = QUuid::createUuid();
    t12.number = 12;
    t12.priority = 7;
    // A column of the other project. The ticket is kept with no column, and no warning is given
    // for it.
    t12.columnID = otherColumnID;
    t12.epicID = epicID;
    const QUuid missingColumn = QUuid::createUuid();
    // Two of the four moves go to a missing column and are dropped, each with its own warning. The
    // third merely comes from one: it is kept with the recorded name "Review" and no identifier
    // for that end. The first comes from nowhere, which is valid.
    t12.events = {{at(1), std::nullopt, std::nullopt, todoID, "To Do"},
                  {at(2), todoID, "To Do", missingColumn, "Gone"},
                  {at(3), missingColumn, "Review", doingID, "Doing"},
                  {at(4), todoID, "To Do", missingColumn, "Gone"}};
    TicketRecord t7;
    t7.id = QUuid::createUuid();
    t7.number = 7;
    t7.priority = -1;
    t7.thisWeek = true;
    web.tickets = {t12, t7};
    file.projects = {other, web};
    // Of the four links two are stored. The second repeats the first once both kinds are read as
    // related-to, and gives the one warning about links. The last leads to a ticket of the other
    // project and is dropped without a warning.
    file.links = QList<ProjectLinks>{{web.id,
                                      {{"depends_on", at(5), t12.id, t7.id},
                                       {"Blocked_By", at(6), t7.id, t12.id},
                                       {"blocked_by", at(7), t7.id, t12.id},
                                       {"related_to", at(8), t12.id, foreign.id}}}};

    ModelContext& context = target->mainContext();
    const Report report = restoreBackup(context, encoded(file));
    EXPECT_EQ(report.warnings, QStringList({"WEB: an epic dependency referred to a missing epic and was dropped.",
                                            "WEB-12: a column move referred to a missing column and was dropped.",
                                            "WEB-12: a column move referred to a missing column and was dropped.",
                                            "1 ticket link(s) that repeated another were left out."}));
    EXPECT_EQ(report.epicDependencies, 0);
    EXPECT_EQ(report.milestones, 1);

    const Project* restored = projectNamed(context, "Web");
    ASSERT_NE(restored, nullptr);
    // Raised above the restored numbers, so a new ticket never repeats one.
    EXPECT_EQ(restored->nextTicketNumber(), 13);
    EXPECT_FALSE(restored->fillerLambda().has_value());
    // The type falls back, but the column keeps its place at index 2.
    EXPECT_EQ(restored->sortedColumns()[2]->typeRaw(), "backlog");
    EXPECT_EQ(restored->milestones()[0]->epic(), nullptr);

    const Ticket* ticket12 = ticketNumbered(*restored, 12);
    const Ticket* ticket7 = ticketNumbered(*restored, 7);
    // Values outside the known range, above it or below it, both become 1.
    EXPECT_EQ(ticket12->priorityRaw(), 1);
    EXPECT_EQ(ticket7->priorityRaw(), 1);
    EXPECT_FALSE(ticket12->thisWeek());
    EXPECT_TRUE(ticket7->thisWeek());
    EXPECT_EQ(ticket12->column(), nullptr);
    EXPECT_EQ(ticket12->epic(), restored->epics()[0]);

    const std::vector<TicketEvent*> events = ticket12->sortedEvents();
    ASSERT_EQ(events.size(), 2u);
    const BoardColumn* doing = restored->sortedColumns()[1];
    EXPECT_FALSE(events[1]->fromColumnID().has_value());
    EXPECT_EQ(events[1]->fromColumnName(), QString("Review"));
    // Events are tied to the new column, so the identifier is that of the restored object and not
    // the one in the file. The name stays "Doing" as recorded, although the column is called "In
    // Progress".
    EXPECT_EQ(events[1]->toColumnID(), doing->id());
    EXPECT_EQ(events[1]->toColumnName(), "Doing");
    EXPECT_FALSE(events[0]->fromColumnName().has_value());

    // "depends_on" reads as related-to, and so does "Blocked_By", which then
    // repeats it the other way round.
    ASSERT_EQ(ticket12->outgoingLinks().size(), 1);
    EXPECT_EQ(ticket12->outgoingLinks()[0]->kindRaw(), "related_to");
    ASSERT_EQ(ticket7->outgoingLinks().size(), 1);
    EXPECT_EQ(ticket7->outgoingLinks()[0]->kindRaw(), "blocked_by");
    EXPECT_EQ(ticket7->outgoingLinks()[0]->target(), ticket12);
}

TEST_F(BackupRestoreTest, ForecastRecordsAreKeptWithUnreadableTextsFallingBack)
{
    File file = emptyFile();
    ProjectRecord project = projectRecord("F", "F");
    project.fillerLambda = 4.5;
    const Instant runAt(1'780'000'000); // 2026-05-28 20:26:40 UTC
    ForecastRecordData f;
    f.runAt = runAt;
    // Texts that cannot be read, each expected to fall back in its own way: the kind to "when",
    // the day of the forecast to the day it was run, and the target day to none.
    f.kind = "monthly";
    f.asOfDay = "soon";
    f.targetDay = "next week";
    // No calendar has this day, but the text has the form of one and is kept as it is. Among the
    // result days "2026-3-9" is dropped, since its month and day lack their leading zeros.
    f.commitmentDay = "2026-02-30";
    f.whatIfPercent = 0;
    f.samples = {5, 0, 7};
    // The unknown word in the middle is left out, and the two around it keep their order.
    f.provenance = {"actual", "guessed", "system_default"};
    f.resultDays = {"2026-03-02", "x", "2026-3-9"};
    f.confidencePct = 12.5;
    f.note = "kept";
    ForecastRecordData byDate = f;
    byDate.kind = "by_date";
    // A day with a time after it is readable: the day is kept and the rest cut off.
    byDate.asOfDay = "2026-05-01T09:00:00Z";
    byDate.targetDay = "2026-06-01";
    byDate.resultDays = {};
    byDate.resultCounts = {4, 3, 2, 1};
    project.forecasts = {f, byDate};
    file.projects = {project};

    ModelContext& context = target->mainContext();
    EXPECT_EQ(restoreBackup(context, encoded(file)).forecasts, 2);
    const Project* restored = projectNamed(context, "F");
    EXPECT_EQ(restored->fillerLambda(), 4.5);
    const ForecastRecord* when = restored->forecasts()[0];
    EXPECT_EQ(when->kindRaw(), "when");
    EXPECT_EQ(when->asOfDay(), "2026-05-28");
    EXPECT_FALSE(when->targetDay().has_value());
    EXPECT_EQ(when->commitmentDay(), QString("2026-02-30"));
    EXPECT_EQ(when->provenance(), QStringList({"actual", "system_default"}));
    EXPECT_EQ(when->resultDays(), QStringList({"2026-03-02"}));
    EXPECT_EQ(when->samples(), QList<qint64>({5, 0, 7}));
    EXPECT_EQ(when->confidencePct(), 12.5);
    EXPECT_EQ(when->note(), "kept");

    const ForecastRecord* dated = restored->forecasts()[1];
    EXPECT_EQ(dated->kindRaw(), "by_date");
    EXPECT_EQ(dated->asOfDay(), "2026-05-01");
    EXPECT_EQ(dated->targetDay(), QString("2026-06-01"));
    EXPECT_EQ(dated->resultCounts(), QList<qint64>({4, 3, 2, 1}));
}

TEST_F(BackupRestoreTest, AProjectStillStoredIsRestoredUnderAMarkedName)
{
    buildWebShop(source->mainContext());
    ModelContext& context = source->mainContext();
    File file = decode(makeBackup(context, day0));
    file.projects[1].id = QUuid::createUuid(); // Zoo: same name, identifier not in the store
    // Files may lack these three lists. The restore takes that as nothing to add, and does not
    // warn.
    file.projects[0].iterations.reset();
    file.projects[0].milestones.reset();
    file.projects[0].epicDependencies.reset();

    const Report report = restoreBackup(context, encoded(file));
    EXPECT_EQ(report.iterations + report.milestones + report.epicDependencies, 0);
    EXPECT_TRUE(report.warnings.isEmpty());
    // This project's identifier is still in the store, so the copy is marked. The other project
    // has the same name as a stored one but an unknown identifier, and keeps its name: the
    // identifier decides, not the name.
    EXPECT_NE(projectNamed(context, "Web shop (restored)"), nullptr);
    EXPECT_EQ(context.fetch<Project>([](const Project& p) { return p.name() == "Zoo"; }).size(), 2u);
}

// The mark goes on whole; the name gives up what the bound of a stored text
// leaves no room for, at a character's boundary.
TEST_F(BackupRestoreTest, AProjectRestoredBesideItselfAtTheBoundCutsItsNameNotTheMark)
{
    // Surrogate pairs from the third unit on: the cut that makes room for the
    // mark falls inside one and steps back before it.
    const QString name = QStringLiteral("Go") + QStringLiteral("\U0001F600").repeated((Text::maxReadLength - 2) / 2);
    ASSERT_EQ(name.size(), Text::maxReadLength);
    ModelContext& context = source->mainContext();
    add(context, std::make_unique<Project>(name, "BIG", day0));
    context.save();
    EXPECT_TRUE(restoreBackup(context, makeBackup(context, day0)).warnings.isEmpty());
    // The mark is 11 units long, which leaves 999,989 for the name. That is 2 for "Go" and an odd
    // 999,987 after it, half a pair too many, so one more unit goes: 12 in all. The marked name is
    // then one short of the bound.
    const QString marked = name.left(Text::maxReadLength - 12) + " (restored)";
    EXPECT_EQ(marked.size(), Text::maxReadLength - 1);
    EXPECT_NE(projectNamed(context, marked), nullptr);
    EXPECT_NE(projectNamed(context, name), nullptr);

    // In the other store neither project exists yet, so both names come back as they are, without
    // a second mark and without a cut.
    const Report report = restoreBackup(target->mainContext(), makeBackup(context, day0));
    EXPECT_EQ(report.projects, 2);
    EXPECT_EQ(report.skipped, 0);
    EXPECT_TRUE(report.warnings.isEmpty());
    EXPECT_NE(projectNamed(target->mainContext(), marked), nullptr);

    // Restored beside itself again, the marked project gives up the space
    // before its mark too, and keeps one space before the new one.
    EXPECT_TRUE(restoreBackup(context, makeBackup(context, day0)).warnings.isEmpty());
    QStringList names;
    for (const Project* project : context.fetch<Project>())
        names.append(project->name());
    EXPECT_EQ(names.count(name), 1);
    // The store holds the name and the marked name, and both are restored. The first gives the
    // marked name again. The second is cut to 999,989 units, which end in the space before its old
    // mark; with that space dropped, the new mark makes the same marked name. With the one already
    // there that is three.
    EXPECT_EQ(names.count(marked), 3);
    EXPECT_EQ(names.size(), 4);
}

// The numbers a project gives out stop one short of the largest, which is
// then its next number: a project restored with the number before it takes
// one ticket and refuses the next, and its backup restores. A file made by
// hand with a ticket at the largest number restores whole, with no number
// left, whatever it says the next number is.
TEST_F(BackupRestoreTest, TicketNumbersStopShortOfTheLargestAndTheirBackupRestores)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    BoardService(source->mainContext()).createProject("Last", QString("LAST"), day0, ColumnTemplate::standard());
    File file = decode(makeBackup(source->mainContext(), day0));
    ASSERT_EQ(file.projects.size(), 1);
    // The last number a project can still give out. Set in the file, as no test could create that
    // many tickets.
    file.projects[0].nextTicketNumber = largest - 1;
    ModelContext& context = target->mainContext();
    restoreBackup(context, encoded(file));
    Project* project = projectNamed(context, "Last");
    ASSERT_NE(project, nullptr);

    BoardService service(context);
    const auto create = [&] {
        return service.createTicket(*project, "Last one", "", TicketPriority::medium, nullptr, nullptr, std::nullopt,
                                    {}, day0);
    };
    EXPECT_EQ(create()->number(), largest - 1);
    // The next number is now the largest there is. Giving that one out as well would leave no
    // number to put here, since one more would overflow.
    EXPECT_EQ(project->nextTicketNumber(), largest);
    expectRefusal(context, BoardError::noTicketNumberLeft(), [&] { create(); });
    // The refused call added no ticket and did not move the next number, so a later try is refused
    // in the same way.
    EXPECT_EQ(project->tickets().size(), 1);
    EXPECT_EQ(project->nextTicketNumber(), largest);
    EXPECT_EQ(BoardError::noTicketNumberLeft().sentence(),
              "This project has used up its ticket numbers, so no more tickets can be added to it.");

    const QByteArray backup = makeBackup(context, day0);
    std::unique_ptr<ModelContainer> again = Persistence::makeContainer(true);
    const Report report = restoreBackup(again->mainContext(), backup);
    EXPECT_EQ(report.tickets, 1);
    EXPECT_TRUE(report.warnings.isEmpty());
    Project* restored = projectNamed(again->mainContext(), "Last");
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->nextTicketNumber(), largest);
    EXPECT_NE(ticketNumbered(*restored, largest - 1), nullptr);
    expectRefusal(again->mainContext(), BoardError::noTicketNumberLeft(), [&] {
        BoardService(again->mainContext())
            .createTicket(*restored, "One more", "", TicketPriority::medium, nullptr, nullptr, std::nullopt, {}, day0);
    });

    File atTheTop = decode(backup);
    // With a ticket at the top, the usual step to one past the largest restored number would
    // overflow. The restore has to stop at the largest number, and must not believe the 1 written
    // below.
    atTheTop.projects[0].tickets[0].number = largest;
    atTheTop.projects[0].nextTicketNumber = 1;
    std::unique_ptr<ModelContainer> third = Persistence::makeContainer(true);
    ModelContext& thirdContext = third->mainContext();
    EXPECT_EQ(restoreBackup(thirdContext, encoded(atTheTop)).tickets, 1);
    Project* top = projectNamed(thirdContext, "Last");
    ASSERT_NE(top, nullptr);
    EXPECT_NE(ticketNumbered(*top, largest), nullptr);
    EXPECT_EQ(top->nextTicketNumber(), largest);
    expectRefusal(thirdContext, BoardError::noTicketNumberLeft(), [&] {
        BoardService(thirdContext)
            .createTicket(*top, "One more", "", TicketPriority::medium, nullptr, nullptr, std::nullopt, {}, day0);
    });
    EXPECT_EQ(thirdContext.count<Ticket>(), 1);
}

// A file made by hand may say the next number is 0 or below: the project
// then numbers on from 1, or from past its largest restored ticket, so no new
// ticket is numbered 0 or below, and none repeats a restored one.
TEST_F(BackupRestoreTest, ANextTicketNumberBelowOneGivesNoTicketANumberBelowOne)
{
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    BoardService(source->mainContext()).createProject("Low", QString("LOW"), day0, ColumnTemplate::standard());
    const File made = decode(makeBackup(source->mainContext(), day0));
    ASSERT_EQ(made.projects.size(), 1);
    // Each row gives the next number in the file, the tickets restored with it, and the number
    // expected after it. With tickets -7 and 3 and a next number of -5 the result is 4, one past
    // the 3. With tickets 0 and -5 it is 1. The last row has a valid 2, which is left alone.
    const struct {
        qint64 next;
        QList<qint64> restored;
        qint64 expected;
    } cases[] = {
        {0, {}, 1}, {-5, {}, 1}, {smallest, {}, 1}, {0, {0, -5}, 1}, {-5, {-7, 3}, 4}, {2, {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        // A copy for each row, so the tickets added for one do not turn up in the next. The store
        // is new for each row as well, which keeps the project's name unique for projectNamed.
        File file = made;
        file.projects[0].nextTicketNumber = c.next;
        for (const qint64 number : c.restored) {
            TicketRecord ticket;
            ticket.id = QUuid::createUuid();
            ticket.number = number;
            ticket.title = QStringLiteral("Restored %1").arg(number);
            file.projects[0].tickets.append(ticket);
        }
        const auto container = Persistence::makeContainer(true);
        ModelContext& context = container->mainContext();
        EXPECT_TRUE(restoreBackup(context, encoded(file)).warnings.isEmpty());
        Project* project = projectNamed(context, "Low");
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project->nextTicketNumber(), c.expected);
        // The restored tickets keep their numbers; a new one follows them.
        for (const qint64 number : c.restored)
            EXPECT_NE(ticketNumbered(*project, number), nullptr) << number;
        const Ticket* added = BoardService(context).createTicket(*project, "New", "", TicketPriority::medium, nullptr,
                                                                 nullptr, std::nullopt, {}, day0);
        // The number stored is also the number given out. The check would fail if createTicket
        // corrected a bad next number by itself in another way.
        EXPECT_EQ(added->number(), c.expected);
        EXPECT_EQ(project->tickets().size(), c.restored.size() + 1);
    }
}

TEST_F(BackupRestoreTest, AFileThatRepeatsARecordOrHoldsWhatTheServicesRefuseIsNoBackupAndChangesNothing)
{
    buildWebShop(source->mainContext());
    const File whole = decode(makeBackup(source->mainContext(), day0));
    // The changes below reach into these lists by index. Checking them first stops the test with a
    // clear message if the sample project shrinks.
    ASSERT_GE(whole.projects[0].tickets.size(), 2);
    ASSERT_FALSE(whole.projects[0].iterations->isEmpty());
    ASSERT_FALSE(whole.projects[0].milestones->isEmpty());

    // Each row makes one change to a good file, and that alone must turn it into no backup.
    // Repeats are tried for each kind of record that has an identifier in the file, then for
    // ticket numbers, then for links and dependencies from a record to itself.
    const struct {
        const char* what;
        std::function<void(File&)> change;
    } cases[] = {
        {"a person twice", [](File& f) { f.people.append(f.people[0]); }},
        {"a project twice", [](File& f) { f.projects.append(f.projects[0]); }},
        {"a column twice", [](File& f) { f.projects[0].columns.append(f.projects[0].columns[0]); }},
        {"an epic twice", [](File& f) { f.projects[0].epics.append(f.projects[0].epics[0]); }},
        {"an iteration twice", [](File& f) { f.projects[0].iterations->append(f.projects[0].iterations->at(0)); }},
        {"a milestone twice", [](File& f) { f.projects[0].milestones->append(f.projects[0].milestones->at(0)); }},
        {"a ticket twice", [](File& f) { f.projects[0].tickets.append(f.projects[0].tickets[0]); }},
        {"two tickets of one number",
         [](File& f) { f.projects[0].tickets[1].number = f.projects[0].tickets[0].number; }},
        {"a ticket linked to itself",
         [](File& f) {
             // Replaces all the links, so the one from the ticket to itself is the sole entry and
             // the sole reason to refuse.
             const QUuid ticket = f.projects[0].tickets[0].id;
             f.links = QList<ProjectLinks>{{f.projects[0].id, {{"related_to", day0, ticket, ticket}}}};
         }},
        {"an epic depending on itself",
         [](File& f) {
             const QUuid epic = f.projects[0].epics[0].id;
             f.projects[0].epicDependencies->append({epic, epic, day0});
         }},
        {"one ticket in two projects",
         [](File& f) {
             // The copy gets a new identifier and loses its columns, epics, iterations and
             // milestones, since any of them would repeat too. What is left to refuse is the
             // ticket, present in two projects.
             ProjectRecord copy = f.projects[0];
             copy.id = QUuid::createUuid();
             copy.columns.clear();
             copy.epics.clear();
             copy.iterations.reset();
             copy.milestones.reset();
             copy.tickets = {f.projects[0].tickets[0]};
             f.projects.append(copy);
         }},
    };
    ModelContext& context = target->mainContext();
    // Fills the store first, so the test also shows that a refused file leaves existing projects
    // and tickets alone, and not just an empty store.
    restoreBackup(context, encoded(whole));
    const qint64 ticketsBefore = context.count<Ticket>();
    const qint64 projectsBefore = context.count<Project>();
    ChangeCounter changes(context);
    for (const auto& c : cases) {
        File file = whole;
        c.change(file);
        try {
            restoreBackup(context, encoded(file));
            ADD_FAILURE() << c.what << ": restored";
        } catch (const BackupError& error) {
            EXPECT_EQ(error, BackupError::notABackup()) << c.what;
        }
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(changes.causes.empty());
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(context.count<Ticket>(), ticketsBefore);
    EXPECT_EQ(context.count<Project>(), projectsBefore);

    // One number in two projects is two tickets, WEB-1 and APP-1: no repeat.
    File twoProjects = whole;
    ProjectRecord other = projectRecord("App", "APP");
    TicketRecord first;
    first.id = QUuid::createUuid();
    // The same number as in the first project but with an identifier of its own. Numbers have to
    // be unique within one project only.
    first.number = whole.projects[0].tickets[0].number;
    other.tickets = {first};
    twoProjects.projects.append(other);
    // The report counts what this call restored. That is the four tickets of the sample, as many
    // as the store held before, and the new one.
    EXPECT_EQ(restoreBackup(context, encoded(twoProjects)).tickets, ticketsBefore + 1);
}

TEST_F(BackupRestoreTest, TwoLinkListsForOneProjectAreBothRestored)
{
    File file = emptyFile();
    ProjectRecord project = projectRecord("Twins", "TW");
    TicketRecord a;
    a.id = QUuid::createUuid();
    a.number = 1;
    TicketRecord b = a;
    b.id = QUuid::createUuid();
    b.number = 2;
    project.tickets = {a, b};
    file.projects = {project};
    // The writer never makes two entries for one project, and neither list
    // is lost.
    file.links = QList<ProjectLinks>{{project.id, {{"blocked_by", day0, a.id, b.id}}},
                                     {project.id, {{"related_to", day0, b.id, a.id}}}};

    ModelContext& context = target->mainContext();
    restoreBackup(context, encoded(file));
    // The two lists link the same tickets in different kinds, so neither link repeats the other. A
    // reader that kept one list per project would end up with 1.
    EXPECT_EQ(context.count<TicketLink>(), 2);
}

// A file made by hand may repeat a link many times: the board holds each link
// once, so the repeats are skipped, and they take none of a ticket's room for
// links from the distinct links that follow them.
TEST_F(BackupRestoreTest, RepeatedLinksRestoreOnceAndLeaveTheBoundToDistinctOnes)
{
    File file = emptyFile();
    ProjectRecord project = projectRecord("Repeats", "REP");
    const auto ticket = [&](qint64 number) {
        // Adds the ticket to the project's record and returns its identifier, which is what a link
        // record needs. The project must be put into the file after the last call, as the file
        // takes a copy.
        TicketRecord t;
        t.id = QUuid::createUuid();
        t.number = number;
        project.tickets.append(t);
        return t.id;
    };
    const QUuid a = ticket(1), b = ticket(2), c = ticket(3);
    QList<LinkRecord> links;
    // The same link 1499 times: one is kept and 1498 are repeats. That is more than the bound of
    // 1000, so if repeats took up room, ticket A would be full before the links that follow. The
    // times differ, which later shows which of them was kept.
    for (int i = 0; i < 1'499; ++i)
        links.append({"blocked_by", at(i + 1), a, b});
    links.append({"related_to", day0, a, c});
    links.append({"related_to", day0, a, c});
    // Related-to is one link between two tickets, whichever way round.
    links.append({"related_to", day0, c, a});
    // Not repeats: another kind between the same tickets, and blocked-by,
    // which has a direction, the other way round.
    links.append({"related_to", day0, b, a});
    links.append({"blocked_by", day0, b, a});
    // A holds four links; distinct ones fill it to the bound, and one more is past it.
    for (qsizetype i = 4; i <= TicketBounds::maxLinks; ++i)
        links.append({"related_to", day0, a, ticket(i + 1)});
    // One more repeat, coming when A is already full. It is expected among the repeats and not
    // among the links past the bound, so the check for a repeat comes first.
    links.append({"blocked_by", day0, a, b});
    file.projects = {project};
    file.links = QList<ProjectLinks>{{project.id, links}};

    ModelContext& context = target->mainContext();
    const Report report = restoreBackup(context, encoded(file));
    // The repeats are 1498 of the first link, two of the link between A and C, and the last one.
    // The link past the bound follows from 4 links and 997 more, which make 1001.
    EXPECT_EQ(report.skipped, 1'501 + 1);
    EXPECT_EQ(report.warnings, QStringList({"1 ticket link(s) past a ticket's first 1000 were left out.",
                                            "1501 ticket link(s) that repeated another were left out."}));
    const Project* restored = projectNamed(context, "Repeats");
    ASSERT_NE(restored, nullptr);
    const Ticket* first = ticketNumbered(*restored, 1);
    const Ticket* second = ticketNumbered(*restored, 2);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(TicketBounds::linkCount(*first), TicketBounds::maxLinks);
    // All the links in the file have A at one end, so the number in the store equals the number A
    // holds.
    EXPECT_EQ(context.count<TicketLink>(), TicketBounds::maxLinks);
    // Counts the links of one kind in one direction. A related-to link is found just from the side
    // that is its source, which the last two checks below use to show that the link between A and
    // C kept the direction that came first.
    const auto between = [&](const Ticket* from, const Ticket* to, LinkKind kind) {
        return std::count_if(from->outgoingLinks().begin(), from->outgoingLinks().end(),
                             [&](const TicketLink* l) { return l->kind() == kind && l->target() == to; });
    };
    EXPECT_EQ(between(first, second, LinkKind::blockedBy), 1);
    EXPECT_EQ(between(second, first, LinkKind::relatedTo), 1);
    EXPECT_EQ(between(second, first, LinkKind::blockedBy), 1);
    EXPECT_EQ(between(first, ticketNumbered(*restored, 3), LinkKind::relatedTo), 1);
    EXPECT_EQ(between(ticketNumbered(*restored, 3), first, LinkKind::relatedTo), 0);
    // The first of the repeats is the one kept.
    const auto kept = std::find_if(first->outgoingLinks().begin(), first->outgoingLinks().end(),
                                   [](const TicketLink* l) { return l->kind() == LinkKind::blockedBy; });
    ASSERT_NE(kept, first->outgoingLinks().end());
    EXPECT_EQ((*kept)->createdAt(), at(1));
}
