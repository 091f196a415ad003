// A failed allocation at any point of a step leaves the store and the model
// whole: the file holds the step whole or not at all, the context in memory
// holds what the file holds, and the next step is stored as usual.

#include "Backup/Backup.h"
#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Formats/TicketCSV.h"
#include "Formats/TicketImport.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <execinfo.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <new>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "FailingAllocation.h"

namespace {

constexpr Instant t0 = Instant(1'767'225'600); // 2026-01-01 00:00 UTC
constexpr Instant t1 = Instant(1'767'225'600 + 86'400);

QString valueText(const SqlValue& value)
{
    if (const auto* integer = std::get_if<qint64>(&value))
        return QString::number(*integer);
    if (const auto* real = std::get_if<double>(&value))
        return QString::number(*real, 'g', 17);
    if (const auto* text = std::get_if<QString>(&value))
        return QLatin1Char('"') + *text + QLatin1Char('"');
    if (const auto* bytes = std::get_if<QByteArray>(&value))
        return QString::fromLatin1(bytes->toHex());
    return QStringLiteral("null");
}

// One object as a line: its class, every stored value and the members of each
// of its lists in order, so that a list out of step with its members' references shows.
QString lineOf(ModelObject& object)
{
    const EntityType& type = object.entityType();
    QStringList parts{type.info.name};
    for (const EntityType::Column& column : type.columns)
        parts << valueText(column.read(object));
    for (const EntityType::Relationship& relationship : type.relationships) {
        QStringList members;
        relationship.forEachMember(object, [&](ModelObject* member) { members << member->id().toString(); });
        parts << QLatin1Char('[') + members.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return parts.join(QStringLiteral(" | "));
}

// Standard strings, which a failed expectation prints as text.
using Lines = std::vector<std::string>;

template <class... Classes>
Lines linesOf(ModelContext& context)
{
    // Every class read first: a list of a class read on first use is empty until then.
    (context.count<Classes>(), ...);
    Lines lines;
    (
        [&] {
            for (Classes* object : context.fetch<Classes>())
                lines.push_back(lineOf(*object).toStdString());
        }(),
        ...);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Every live object of the context, one line each, sorted.
Lines contentOf(ModelContext& context)
{
    return linesOf<Project, BoardColumn, Epic, Person, Ticket, TicketEvent, TicketComment, ChecklistItem, TicketLink,
                   TicketFileLink, ForecastRecord, Iteration, EpicDependency, Milestone>(context);
}

std::map<std::string, qsizetype> countsOf(const Lines& lines)
{
    std::map<std::string, qsizetype> counts;
    for (const std::string& line : lines)
        ++counts[line.substr(0, line.find(" | "))];
    return counts;
}

std::unique_ptr<ModelContainer> openStore(const QString& path)
{
    auto store = Persistence::openContainer(path);
    // Each run saves a few times; the file is the same without waiting for the disk.
    store->mainContext().setWaitForDisk(false);
    return store;
}

struct Scenario {
    std::function<void(ModelContext&)> prepare; // the store the step starts from
    std::function<void(ModelContext&)> step;    // where the allocations fail
};

// How a run with one failing allocation ended.
struct Run {
    bool failed = false; // the chosen allocation came and failed
    bool ended = false;  // the process ended on purpose (std::terminate or qFatal abort it)
    bool lived = false;  // the step went on without the memory (SQLite gets by without some) and did not throw
    long allocations = 0;
    Lines before;     // the file before the step
    Lines afterwards; // the file after the step and one more
};

constexpr const char* oneMoreStep = "One more step";

// The child's side of a run: the step with its nth allocation failing, then
// one more step and what memory holds then, written to `report`. Only the
// exit status and the report reach the test.
[[noreturn]] void runInChild(const Scenario& scenario, const QString& path, long nth,
                             FailingAllocation::Counting counting, const QString& report)
{
    std::string text;
    {
        auto store = openStore(path);
        ModelContext& context = store->mainContext();
        bool threw = false;
        bool failed = false;
        long allocations = 0;
        {
            FailingAllocation failing(nth, counting);
            try {
                scenario.step(context);
            } catch (...) {
                threw = true;
            }
            failed = failing.failed();
            allocations = failing.allocations();
        }
        text = "allocations " + std::to_string(allocations) + "\nfailed " + std::to_string(failed) + "\nthrew "
               + std::to_string(threw) + "\nunsaved " + std::to_string(context.hasChanges()) + "\n";
        if (failed || nth <= 0) {
            bool stored = true;
            try {
                BoardService(context).createPerson(QString::fromLatin1(oneMoreStep));
            } catch (...) {
                stored = false;
            }
            text += "one more step " + std::to_string(stored && !context.hasChanges()) + "\n";
            for (const std::string& line : contentOf(context))
                text += line + "\n";
        }
    }
    QFile file(report);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0)
        _exit(3);
    file.close();
    _exit(0);
}

// A crash writes where it happened to the child's last words, without
// allocating, and then ends as it would have.
void printCrashSite(int signal)
{
    void* frames[48];
    backtrace_symbols_fd(frames, backtrace(frames, 48), STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The store's file in `folder`, or one that goes with it.
QString storePath(const QTemporaryDir& folder, QLatin1StringView suffix = {})
{
    return folder.filePath(QStringLiteral("Vendrimo.store") + suffix);
}

// The store a scenario's step starts from, prepared once and closed: each run
// starts from a copy of its file, so that the hundreds of runs of a scenario
// spend their time in the step and not in building the same store again.
class PreparedStore {
public:
    explicit PreparedStore(const Scenario& scenario)
    {
        auto store = openStore(storePath(m_folder));
        scenario.prepare(store->mainContext());
        m_before = contentOf(store->mainContext());
    }
    const Lines& before() const { return m_before; }
    // Copies the closed store (with its log, should one be left) into `folder`.
    bool copyInto(const QTemporaryDir& folder) const
    {
        for (const QLatin1StringView suffix : {QLatin1StringView(), QLatin1StringView("-wal")}) {
            const QString file = storePath(m_folder, suffix);
            if (QFile::exists(file) && !QFile::copy(file, storePath(folder, suffix)))
                return false;
        }
        return true;
    }

private:
    QTemporaryDir m_folder;
    Lines m_before;
};

// Copies the prepared store into a folder of its own, then runs the step in a
// child process (a failed allocation may end a process: the runtime's
// terminate, or the context's own end when it cannot undo) with its nth
// allocation failing (none for 0). The store is opened afresh, so that the
// classes read on first use are read inside the step. Whatever the child did,
// the file must then hold the step whole or not at all (checked by the caller)
// and take one more step; when the child lived on, what it held in memory must
// equal the file.
Run run(const Scenario& scenario, const PreparedStore& prepared, long nth, FailingAllocation::Counting counting)
{
    QTemporaryDir folder;
    const QString path = storePath(folder);
    const QString report = folder.filePath(QStringLiteral("report.txt"));
    Run result;
    result.before = prepared.before();
    if (!prepared.copyInto(folder)) {
        ADD_FAILURE() << "the prepared store could not be copied for allocation " << nth;
        return result;
    }
    std::fflush(nullptr);
    {
        void* frame = nullptr;
        backtrace(&frame, 1); // loads what backtrace needs now, while memory is there
    }
    const pid_t child = fork();
    if (child == 0) {
        // The runtime's last words on an ended run are expected: kept out of the test's output.
        if (!std::freopen(folder.filePath(QStringLiteral("stderr.txt")).toLocal8Bit().constData(), "w", stderr))
            _exit(3);
        std::setvbuf(stderr, nullptr, _IONBF, 0);
        std::signal(SIGSEGV, printCrashSite);
        runInChild(scenario, path, nth, counting, report);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "no child process for allocation " << nth;
        return result;
    }
    if (WIFSIGNALED(status)) {
        // Ending is allowed; crashing is not.
        QFile lastWords(folder.filePath(QStringLiteral("stderr.txt")));
        EXPECT_EQ(WTERMSIG(status), SIGABRT)
            << "allocation " << nth << " crashed the process: "
            << (lastWords.open(QIODevice::ReadOnly) ? lastWords.readAll() : "").toStdString();
        result.failed = result.ended = true;
    } else if (WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the child of allocation " << nth << " exited with " << WEXITSTATUS(status);
        return result;
    }

    Lines inMemory;
    if (!result.ended) {
        QFile file(report);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        std::map<std::string, long> facts;
        while (!file.atEnd()) {
            const std::string line = file.readLine().chopped(1).toStdString();
            const std::size_t space = line.rfind(' ');
            if (line.find(" | ") != std::string::npos)
                inMemory.push_back(line);
            else if (space != std::string::npos)
                facts[line.substr(0, space)] = std::stol(line.substr(space + 1));
        }
        result.allocations = facts["allocations"];
        result.failed = facts["failed"] != 0;
        if (nth > 0 && !result.failed)
            return result; // the step needs fewer allocations
        // Only a null from malloc may be got over; an operator new that throws must reach the step's caller.
        result.lived = facts["failed"] != 0 && facts["threw"] == 0;
        if (counting == FailingAllocation::Counting::operatorNew) {
            EXPECT_FALSE(result.lived) << "allocation " << nth << " failed, and the step said nothing";
        }
        EXPECT_EQ(facts["unsaved"], 0) << "allocation " << nth << " left changes in memory";
        EXPECT_EQ(facts["one more step"], 1) << "after allocation " << nth;
    }

    auto store = openStore(path);
    ModelContext& context = store->mainContext();
    if (result.ended) {
        EXPECT_NO_THROW(BoardService(context).createPerson(QString::fromLatin1(oneMoreStep)))
            << "after allocation " << nth;
        inMemory = contentOf(context);
        store.reset();
        store = openStore(path); // the file, read afresh
    }
    result.afterwards = contentOf(store->mainContext());
    EXPECT_EQ(inMemory, result.afterwards) << "memory and file differ after allocation " << nth;
    EXPECT_EQ(std::count_if(result.afterwards.begin(), result.afterwards.end(),
                            [](const std::string& line) { return line.find(oneMoreStep) != std::string::npos; }),
              1)
        << "after allocation " << nth;
    return result;
}

// The step's file without the person made after it.
Lines withoutOneMoreStep(Lines lines)
{
    std::erase_if(lines, [](const std::string& line) { return line.find(oneMoreStep) != std::string::npos; });
    return lines;
}

// How far apart the failed allocations lie (each one for 1), counting only
// operator new and counting every allocation, malloc's included; counting
// every allocation, each of the first `eachOfTheFirst` fails (where Qt's
// containers take their memory from malloc).
struct Strides {
    long operatorNew = 1;
    long everyAllocation = 1;
    long eachOfTheFirst = 0;
};

// Fails the allocations `every` apart (each of the first `eachOfTheFirst`),
// counted as `counting` says, and checks each run against the step run whole.
void failAllocations(const char* step, const Scenario& scenario, const PreparedStore& prepared, long every,
                     FailingAllocation::Counting counting, long eachOfTheFirst = 0)
{
    const Run whole = run(scenario, prepared, 0, counting);
    ASSERT_GT(whole.allocations, 0);
    const std::map<std::string, qsizetype> storedWhole = countsOf(withoutOneMoreStep(whole.afterwards));
    ASSERT_NE(countsOf(whole.before), storedWhole) << "the step stores nothing";
    long undone = 0;
    long ended = 0;
    long tried = 0;
    for (long nth = 1; nth <= whole.allocations; nth += nth < eachOfTheFirst ? 1 : every) {
        ++tried;
        const Run failed = run(scenario, prepared, nth, counting);
        if (!failed.failed)
            break;
        ++(failed.ended ? ended : undone);
        const Lines stored = withoutOneMoreStep(failed.afterwards);
        // Not at all: the file as it was. Whole: as much of everything as the step stores.
        if (stored != failed.before || failed.lived) {
            EXPECT_EQ(countsOf(stored), storedWhole) << "half of the step was stored at allocation " << nth;
        }
        if (::testing::Test::HasFailure())
            break; // the first failing allocation tells enough
    }
    EXPECT_EQ(undone + ended, tried);
    std::printf("%s, %s: %ld allocations, %ld failed: %ld undone, %ld ended the process\n", step,
                counting == FailingAllocation::Counting::operatorNew ? "operator new" : "malloc too", whole.allocations,
                undone + ended, undone, ended);
}

void failAllocations(const char* step, const Scenario& scenario, Strides strides)
{
    const PreparedStore prepared(scenario);
    failAllocations(step, scenario, prepared, strides.operatorNew, FailingAllocation::Counting::operatorNew);
    if (!::testing::Test::HasFailure())
        failAllocations(step, scenario, prepared, strides.everyAllocation, FailingAllocation::Counting::everyAllocation,
                        strides.eachOfTheFirst);
}

// A project on the standard board with an epic, a person and a ticket that
// has history, a comment, a checklist item and a link.
Project* boardWithWork(ModelContext& context)
{
    BoardService service(context);
    Project* project = service.createProject(QStringLiteral("Web shop"), std::nullopt, t0, ColumnTemplate::standard());
    service.createEpic(*project, QStringLiteral("Checkout"), std::nullopt, std::nullopt);
    Person* person = service.createPerson(QStringLiteral("Ada"));
    Ticket* first = service.createTicket(*project, QStringLiteral("Cart"), QString(), TicketPriority::medium, nullptr,
                                         nullptr, std::nullopt, {}, t0);
    Ticket* second = service.createTicket(*project, QStringLiteral("Pay"), QStringLiteral("By card"),
                                          TicketPriority::high, nullptr, nullptr, std::nullopt, {"money"}, t0);
    service.setAssignee(*second, person);
    service.addComment(*second, QStringLiteral("Which cards?"), t0);
    service.addChecklistItem(*second, QStringLiteral("Visa"));
    service.addLink(*second, *first, LinkKind::blockedBy, t0);
    return project;
}

Project* onlyProject(ModelContext& context) { return context.fetch<Project>().front(); }

} // namespace

TEST(ModelAllocationFailure, AtEveryAllocationOfATicketsCreation)
{
    failAllocations("A ticket's creation",
                    {[](ModelContext& context) { boardWithWork(context); },
                     // The tags are the caller's, made before the step.
                     [tags = QStringList{"mail", "pdf"}](ModelContext& context) {
                         Project* project = onlyProject(context);
                         BoardService(context).createTicket(*project, QStringLiteral("Receipt"),
                                                            QStringLiteral("Mailed"), TicketPriority::low, nullptr,
                                                            project->epics()[0], t1, tags, t1);
                     }},
                    {1, 3});
}

// A new project's columns come from a list made inside the step, and an
// e-mail address is read scalar by scalar: both allocate where Qt's
// containers would not check the memory they were given.
TEST(ModelAllocationFailure, AtEveryAllocationOfANewProjectAndItsClient)
{
    failAllocations("A project's creation",
                    {[](ModelContext& context) { BoardService(context).createPerson(QStringLiteral("Ada")); },
                     [](ModelContext& context) {
                         BoardService(context).createProject(QStringLiteral("Atlas"), std::nullopt, t1,
                                                             ColumnTemplate::standard());
                     }},
                    {1, 1});
    failAllocations("A person with an address",
                    {[](ModelContext& context) { boardWithWork(context); },
                     [](ModelContext& context) {
                         ModelOperation operation(context);
                         BoardService service(context);
                         Person* grace = service.createPerson(QStringLiteral("Grace"));
                         service.updatePerson(*grace, QStringLiteral("Grace"), QStringLiteral("grace@example.com"),
                                              QString());
                         operation.commit();
                     }},
                    {1, 1});
}

// Edits of stored lists: a failure anywhere takes them back, the ticket's
// tags and the project's counts to the lists they were (the file and memory
// are compared after every run).
TEST(ModelAllocationFailure, AtEveryAllocationOfAStepThatEditsLists)
{
    failAllocations("A step that edits lists",
                    {[](ModelContext& context) { boardWithWork(context); },
                     [tags = QStringList{"money", "cards"}, counts = QList<qint64>{2, 7, 1}](ModelContext& context) {
                         ModelOperation operation(context);
                         Ticket* pay =
                             context.fetch<Ticket>([](const Ticket& t) { return t.title() == "Pay"; }).front();
                         pay->setTags(tags);
                         pay->setDetails(QStringLiteral("By card or by invoice"));
                         onlyProject(context)->setFillerCounts(counts);
                         // Something added too, which the step is counted by.
                         context.insert(std::make_unique<ChecklistItem>(QStringLiteral("Invoice"), 1))->setTicket(pay);
                         operation.commit();
                     }},
                    {1, 1});
}

// The undo runs where memory has run out: putting a saved value back must
// need none, a list's included, which the store holds as JSON text.
TEST(ModelAllocationFailure, PuttingBackASavedValueAllocatesNothing)
{
    auto store = Persistence::makeContainer(true);
    ModelContext& context = store->mainContext();
    boardWithWork(context);
    onlyProject(context)->setFillerCounts({2, 7, 1});
    context.save();
    const auto putBack = [](ModelObject& object) {
        for (const EntityType::Column& column : object.entityType().columns) {
            if (!column.keep)
                continue; // the id and the references
            const KeptValue kept = column.keep(object);
            long allocations = 0;
            {
                FailingAllocation counting(0, FailingAllocation::Counting::everyAllocation);
                column.restore(object, kept);
                allocations = counting.allocations();
            }
            EXPECT_EQ(allocations, 0)
                << object.entityType().info.name.toStdString() << "."
                << object.entityType().info.properties[static_cast<std::size_t>(column.property)].name.toStdString();
        }
    };
    for (ModelObject* object : context.fetch<Project>())
        putBack(*object);
    for (ModelObject* object : context.fetch<Ticket>())
        putBack(*object);
    for (ModelObject* object : context.fetch<TicketComment>())
        putBack(*object);
}

// A delete empties the lists of what it deletes: a failure half-way must
// bring back every member, also those the delete rules had not reached yet.
TEST(ModelAllocationFailure, AtEveryAllocationOfADeleteThatCascades)
{
    failAllocations("A ticket's deletion",
                    {[](ModelContext& context) { boardWithWork(context); },
                     [](ModelContext& context) {
                         Ticket* pay =
                             context.fetch<Ticket>([](const Ticket& t) { return t.title() == "Pay"; }).front();
                         BoardService(context).deleteTicket(*pay);
                     }},
                    {1, 3});
    failAllocations("A project's deletion",
                    {[](ModelContext& context) { boardWithWork(context); },
                     [](ModelContext& context) { BoardService(context).deleteProject(*onlyProject(context)); }},
                    {3, 9});
}

TEST(ModelAllocationFailure, AtManyAllocationsOfAnImport)
{
    const ParsedImport parsed =
        TicketCSV::parse(QStringLiteral("title,column,epic,assignee,created_at,started_at,completed_at,tags\n"
                                        "Search,Backlog,Finding,Ada,2025-11-01,,,\"find\"\n"
                                        "Filters,In Progress,Finding,Grace,2025-11-02,2025-11-05,,\n"
                                        "Sorting,Done,New epic,Grace,2025-11-03,2025-11-04,2025-11-09,\"a,b\"\n"
                                        "Paging,To Do,,,,,,\n"));
    ASSERT_EQ(parsed.rows.size(), 4);
    failAllocations("An import",
                    {[](ModelContext& context) { boardWithWork(context); },
                     [&](ModelContext& context) { importTickets(context, parsed, *onlyProject(context), t1, true); }},
                    {7, 21});
}

TEST(ModelAllocationFailure, AtManyAllocationsOfARestore)
{
    QByteArray backup;
    {
        auto source = Persistence::makeContainer(true);
        boardWithWork(source->mainContext());
        backup = Backup::makeBackup(source->mainContext(), t1);
    }
    // The store already holds a person of the backup's, whom the restore reuses.
    failAllocations("A restore",
                    {[](ModelContext& context) { BoardService(context).createPerson(QStringLiteral("Ada")); },
                     [&](ModelContext& context) { Backup::restoreBackup(context, backup); }},
                    {11, 33});
}

// The demo is many steps in one. It builds its tables (about 300 allocations)
// on first use, first thing in the step, and each of those allocations fails
// in turn: a list written into memory it never got shows there. The service's
// operations after them are the other steps' and are sampled.
TEST(ModelAllocationFailure, AtManyAllocationsOfLoadingTheDemo)
{
    // The store already holds one of the demo's people, whom the demo reuses.
    failAllocations("Loading the demo",
                    {[](ModelContext& context) { BoardService(context).createPerson(QStringLiteral("Hugo Lind")); },
                     [](ModelContext& context) { BoardService(context).loadDemoProject(t1); }},
                    {29, 97, 320});
}
