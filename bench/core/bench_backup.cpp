// Backup and restore of a large store: 50,000 tickets with 250,000 column
// moves and comments in five projects. Prints the time of each step, the size
// of the file and the peak memory of the process after each step. Then the
// restore of a backup of 1,001 demo projects (63,063 tickets), on one line
// (62 MB) and as written (100 MB), with the process's peak memory during that
// restore alone; the demo with 3,000 tickets of 1,000 tags each, backed up
// and restored, and a store whose backup would pass the largest file a restore
// reads, refused; and files of tiny records, each restored or refused within
// the budget of a read (ReadBudget::forFile).
#include "Backup/Backup.h"
#include "Board/BoardService.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Model/ReadBudget.h"
#include "Model/Text.h"
#include "Model/TicketBounds.h"
#include "Model/UserFacingError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "BenchSupport.h"

namespace {

constexpr int projectCount = 5;
constexpr int ticketsPerProject = 10'000;
constexpr int eventsPerTicket = 3;
constexpr int commentsPerTicket = 2;

void fillStore(ModelContext& context)
{
    const Instant start(1'750'000'000);
    std::vector<Person*> people;
    for (int i = 0; i < 20; ++i)
        people.push_back(context.insert(std::make_unique<Person>(QStringLiteral("Person %1").arg(i), std::nullopt)));
    for (int p = 0; p < projectCount; ++p) {
        Project* project = context.insert(
            std::make_unique<Project>(QStringLiteral("Project %1").arg(p), QStringLiteral("P%1").arg(p), start));
        project->setNextTicketNumber(ticketsPerProject + 1);
        project->setFillerCounts({5, 4, 6, 5, 5, 3, 7, 5, 4, 6, 5, 5});
        std::vector<BoardColumn*> columns;
        const ColumnType types[] = {ColumnType::backlog, ColumnType::inProgress, ColumnType::inProgress,
                                    ColumnType::done};
        for (int c = 0; c < 4; ++c) {
            columns.push_back(context.insert(
                std::make_unique<BoardColumn>(QStringLiteral("Column %1").arg(c), c, types[c], std::nullopt)));
            columns.back()->setProject(project);
        }
        std::vector<Epic*> epics;
        for (int e = 0; e < 10; ++e) {
            epics.push_back(context.insert(
                std::make_unique<Epic>(QStringLiteral("Epic %1").arg(e), QStringLiteral("#336699"), std::nullopt)));
            epics.back()->setProject(project);
        }
        Ticket* previous = nullptr;
        for (int t = 0; t < ticketsPerProject; ++t) {
            const Instant created = start.addingSeconds(t * 600.25);
            Ticket* ticket = context.insert(
                std::make_unique<Ticket>(t + 1, QStringLiteral("Ticket %1 of the big board").arg(t),
                                         QStringLiteral("What needs doing, in a sentence or two.\nAnd a second line."),
                                         TicketPriority::medium, t, created));
            ticket->setProject(project);
            ticket->setColumn(columns[size_t(t % 4)]);
            ticket->setEpic(epics[size_t(t % 10)]);
            ticket->setAssignee(people[size_t(t % 20)]);
            ticket->setTags({QStringLiteral("backend"), QStringLiteral("q3")});
            for (int e = 0; e < eventsPerTicket; ++e) {
                TicketEvent* event = context.insert(std::make_unique<TicketEvent>(
                    created.addingSeconds(3600.5 * e), e == 0 ? nullptr : columns[size_t(e - 1)], *columns[size_t(e)]));
                event->setTicket(ticket);
            }
            for (int c = 0; c < commentsPerTicket; ++c) {
                TicketComment* comment = context.insert(std::make_unique<TicketComment>(
                    QStringLiteral("A comment of moderate length about ticket %1.").arg(t), created.addingSeconds(c)));
                comment->setTicket(ticket);
            }
            if (previous && t % 5 == 0) {
                TicketLink* link = context.insert(std::make_unique<TicketLink>(LinkKind::blockedBy, created));
                link->setSource(ticket);
                link->setTarget(previous);
            }
            previous = ticket;
        }
    }
    context.save();
}

struct Stores {
    QTemporaryDir folder;
    std::unique_ptr<ModelContainer> source;
    QByteArray backup;
};

Stores& stores()
{
    static Stores s = [] {
        Stores made;
        made.source = Persistence::openContainer(made.folder.filePath(QStringLiteral("source.store")));
        fillStore(made.source->mainContext());
        std::printf("store filled: %d tickets, %d moves and comments; peak memory %.0f MB\n",
                    projectCount * ticketsPerProject,
                    projectCount * ticketsPerProject * (eventsPerTicket + commentsPerTicket), peakMegabytes());
        return made;
    }();
    return s;
}

void BM_MakeBackup(benchmark::State& state)
{
    Stores& s = stores();
    for (auto _ : state) {
        s.backup = Backup::makeBackup(s.source->mainContext(), Instant::now());
        benchmark::DoNotOptimize(s.backup.data());
    }
    state.counters["file_MB"] = double(s.backup.size()) / 1e6;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_MakeBackup)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RestoreBackup(benchmark::State& state)
{
    Stores& s = stores();
    if (s.backup.isEmpty())
        s.backup = Backup::makeBackup(s.source->mainContext(), Instant::now());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = Persistence::openContainer(s.folder.filePath(QStringLiteral("target%1.store").arg(round++)));
        state.ResumeTiming();
        const Backup::Report report = Backup::restoreBackup(target->mainContext(), s.backup);
        benchmark::DoNotOptimize(report.tickets);
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_RestoreBackup)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same document on one line, a space after each comma and colon, as a
// script that rewrites a backup leaves it.
QByteArray onOneLine(const QByteArray& pretty)
{
    QByteArray line;
    line.reserve(pretty.size());
    bool inText = false;
    bool escaped = false;
    for (const char c : pretty) {
        if (inText) {
            line.append(c);
            inText = escaped || c != '"';
            escaped = !escaped && c == '\\';
        } else if (c == '"') {
            line.append(c);
            inText = true;
        } else if (c == ',' || c == ':') {
            line.append(c).append(' ');
        } else if (c != ' ' && c != '\n') {
            line.append(c);
        }
    }
    return line;
}

// The demo project and a thousand restores of its own backup into the same
// store (1,001 projects, 63,063 tickets), backed up whole: as the backup
// writes it (about 100 MB) and on one line (about 62 MB). Written to the cache
// folder on the first run and read from there after, so a run with only these
// cases holds nothing else.
QString demoCopiesBackupPath(bool oneLine)
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/vendrimo-bench");
    QDir().mkpath(folder);
    const QString pretty = folder + QStringLiteral("/demo-1001.backup");
    const QString line = folder + QStringLiteral("/demo-1001-one-line.backup");
    if (!QFile::exists(pretty) || !QFile::exists(line)) {
        QElapsedTimer timer;
        timer.start();
        QTemporaryDir scratch;
        auto container = Persistence::openContainer(scratch.filePath(QStringLiteral("demo.store")));
        ModelContext& context = container->mainContext();
        context.setWaitForDisk(false);
        const Instant now = Instant::now();
        BoardService(context).loadDemoProject(now);
        const QByteArray one = Backup::makeBackup(context, now);
        for (int copy = 0; copy < 1000; ++copy)
            Backup::restoreBackup(context, one);
        const QByteArray whole = Backup::makeBackup(context, now);
        for (const auto& [path, bytes] : {std::pair(pretty, whole), std::pair(line, onOneLine(whole))}) {
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit())
                std::printf("could not write %s\n", qPrintable(path));
        }
        std::printf("generated %s and %s in %.1f s\n", qPrintable(pretty), qPrintable(line),
                    double(timer.nsecsElapsed()) / 1e9);
    }
    return oneLine ? line : pretty;
}

// What one restore of a file was given and held.
struct FileRestore {
    qint64 fileBytes = 0;
    qint64 tickets = 0;
    QString outcome; // what was restored and skipped, or the refusal's sentence
    double residentBefore = 0;
    ResidentMemory memory; // after it, with the process's peak during the restore alone
};

// Reads the file and restores it into a new store at `storePath`, as the
// restore command does, timing only that. Nothing when the file cannot be
// read: the run is skipped.
std::optional<FileRestore> restoreFile(benchmark::State& state, const QString& path, const QString& storePath)
{
    state.PauseTiming();
    resetPeakMemory();
    FileRestore run;
    run.residentBefore = residentMegabytes().now;
    state.ResumeTiming();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no backup file");
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    auto target = Persistence::openContainer(storePath);
    try {
        const Backup::Report report = Backup::restoreBackup(target->mainContext(), bytes);
        run.tickets = report.tickets;
        run.outcome = QStringLiteral("restored %1 tickets, %2 skipped").arg(report.tickets).arg(report.skipped);
    } catch (const UserFacingError& error) {
        run.outcome = error.sentence();
    }
    state.PauseTiming();
    run.memory = residentMegabytes();
    run.fileBytes = bytes.size();
    target.reset();
    state.ResumeTiming();
    return run;
}

void restoreDemoCopies(benchmark::State& state, bool oneLine)
{
    const QString path = demoCopiesBackupPath(oneLine);
    QTemporaryDir folder;
    int round = 0;
    for (auto _ : state) {
        const std::optional<FileRestore> run =
            restoreFile(state, path, folder.filePath(QStringLiteral("target%1.store").arg(round++)));
        if (!run)
            return;
        state.counters["file_MB"] = double(run->fileBytes) / 1e6;
        state.counters["tickets"] = double(run->tickets);
        state.counters["rss_before_MB"] = run->residentBefore;
        state.counters["peak_MB"] = run->memory.peak;
    }
}

void BM_RestoreDemoCopiesOneLine(benchmark::State& state) { restoreDemoCopies(state, true); }
BENCHMARK(BM_RestoreDemoCopiesOneLine)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RestoreDemoCopiesAsWritten(benchmark::State& state) { restoreDemoCopies(state, false); }
BENCHMARK(BM_RestoreDemoCopiesAsWritten)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Stores at the edge of one backup

// Backs up the store and restores the file into a new store on disk, printing
// the time, the file's size and the peak memory of each step beside the
// budget of the file.
void backUpAndRestore(benchmark::State& state, ModelContext& context, QTemporaryDir& folder)
{
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakMemory();
        const double before = residentMegabytes().now;
        QElapsedTimer timer;
        timer.start();
        state.ResumeTiming();
        QByteArray backup;
        try {
            backup = Backup::makeBackup(context, Instant::now());
        } catch (const UserFacingError& error) {
            state.PauseTiming();
            std::printf("  back up refused after %.1f s, peak +%.0f MiB: %s\n", double(timer.nsecsElapsed()) / 1e9,
                        residentMegabytes().peak - before, qPrintable(error.sentence()));
            state.counters["refused"] = 1;
            state.ResumeTiming();
            continue;
        }
        state.PauseTiming();
        const double makeSeconds = double(timer.nsecsElapsed()) / 1e9;
        const double makePeak = residentMegabytes().peak - before;
        const double fileMiB = double(backup.size()) / ReadBudget::mebibyte;
        const double budgetMiB = double(ReadBudget::forFile(backup.size())) / ReadBudget::mebibyte;
        std::printf("  back up: %.1f MiB in %.1f s, peak +%.0f MiB\n", fileMiB, makeSeconds, makePeak);
        const QString path = folder.filePath(QStringLiteral("edge.backup"));
        {
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(backup) < 0 || !file.commit())
                state.SkipWithError("could not write the file");
        }
        backup = QByteArray();
        state.ResumeTiming();
        const std::optional<FileRestore> run =
            restoreFile(state, path, folder.filePath(QStringLiteral("edge-target.store")));
        if (!run)
            return;
        state.PauseTiming();
        std::printf("  restore: %s; peak +%.0f MiB of a budget of %.0f MiB\n", qPrintable(run->outcome),
                    run->memory.peak - run->residentBefore, budgetMiB);
        state.counters["file_MiB"] = fileMiB;
        state.counters["make_s"] = makeSeconds;
        state.counters["make_peak_MiB"] = makePeak;
        state.counters["restore_peak_MiB"] = run->memory.peak - run->residentBefore;
        state.counters["budget_MiB"] = budgetMiB;
        QFile::remove(path);
        state.ResumeTiming();
    }
}

// The demo with 3,000 tickets of 1,000 distinct tags each (about 56 MB of
// backup).
void BM_TagHeavyBackup(benchmark::State& state)
{
    QTemporaryDir folder;
    auto container = Persistence::openContainer(folder.filePath(QStringLiteral("tags.store")));
    ModelContext& context = container->mainContext();
    context.setWaitForDisk(false);
    Project* demo = BoardService(context).loadDemoProject(Instant::now());
    for (int n = 1; n <= 3'000; ++n) {
        Ticket* ticket = context.insert(std::make_unique<Ticket>(10'000 + n, QStringLiteral("Tagged %1").arg(n),
                                                                 QString(), TicketPriority::medium, n, Instant::now()));
        ticket->setProject(demo);
        QStringList tags;
        for (qsizetype i = 0; i < TicketBounds::maxTags; ++i)
            tags.append(QStringLiteral("r%1t%2").arg(n).arg(i));
        ticket->setTags(tags);
    }
    context.save();
    backUpAndRestore(state, context, folder);
}
BENCHMARK(BM_TagHeavyBackup)->Unit(benchmark::kMillisecond)->Iterations(1);

// 90 descriptions at the text bound of a character JSON writes as six: a
// backup of 540 MB, past the largest a restore reads, refused as soon as the
// writing passes it.
void BM_BackupPastTheLargestFile(benchmark::State& state)
{
    QTemporaryDir folder;
    auto container = Persistence::openContainer(folder.filePath(QStringLiteral("escaped.store")));
    ModelContext& context = container->mainContext();
    context.setWaitForDisk(false);
    Project* project = context.insert(std::make_unique<Project>("Escaped", "ESC", Instant::now()));
    const QString escaped(Text::maxReadLength, u'\u0001');
    for (int n = 1; n <= 90; ++n)
        context
            .insert(std::make_unique<Ticket>(n, QStringLiteral("T%1").arg(n), escaped, TicketPriority::medium, n,
                                             Instant::now()))
            ->setProject(project);
    context.save();
    backUpAndRestore(state, context, folder);
}
BENCHMARK(BM_BackupPastTheLargestFile)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Files of tiny records
//
// Files as a script or another program might put them together: on one line,
// every record as small as it may be, so that what a restore makes of them
// costs the most for each byte of the file. Each is refused with a sentence or
// restored within the budget of a read (ReadBudget::forFile); the line says
// which, with the peak of the process during the restore alone.

QByteArray uuidText(quint64 n)
{
    return QByteArray("00000000-0000-4000-8000-") + QByteArray::number(n, 16).rightJustified(12, '0');
}

QByteArray tinyTicket(quint64 n, const QByteArray& tags, const QByteArray& checklist)
{
    return "{\"id\":\"" + uuidText(n) + "\",\"number\":" + QByteArray::number(n)
           + ",\"title\":\"\",\"details\":\"\",\"priority\":1,\"position\":0,\"createdAt\":0,\"tags\":[" + tags
           + "],\"blocked\":false,\"events\":[],\"comments\":[],\"checklist\":[" + checklist + "],\"fileLinks\":[]}";
}

// One project holding the tickets, each made by `ticket` from its number.
template <class MakeTicket>
QByteArray tinyFile(qint64 tickets, MakeTicket ticket)
{
    QByteArray file = "{\"format\":\"vendrimo-backup\",\"version\":4,\"createdAt\":0,\"people\":[],\"projects\":[{"
                      "\"id\":\""
                      + uuidText(0)
                      + "\",\"name\":\"P\",\"key\":\"P\",\"createdAt\":0,\"nextTicketNumber\":1,\"fillerCounts\":[],"
                        "\"fillerTierRaw\":\"\",\"clientName\":\"\",\"clientCompany\":\"\",\"clientEmail\":\"\","
                        "\"internalName\":\"\",\"internalEmail\":\"\",\"columns\":[],\"epics\":[],\"forecasts\":[],"
                        "\"tickets\":[";
    for (qint64 n = 1; n <= tickets; ++n) {
        if (n > 1)
            file.append(',');
        file.append(ticket(quint64(n)));
    }
    return file + "]}]}";
}

QByteArray repeatedList(const QByteArray& element, qint64 count)
{
    QByteArray list;
    list.reserve((element.size() + 1) * count);
    for (qint64 i = 0; i < count; ++i) {
        if (i > 0)
            list.append(',');
        list.append(element);
    }
    return list;
}

// A backup as the application writes it, pretty-printed, of tickets holding
// as many short tags, checklist items and linked files as a ticket may.
QByteArray atTheBounds(int tickets)
{
    Backup::File file;
    file.format = Backup::formatName;
    file.version = Backup::currentVersion;
    Backup::ProjectRecord project;
    project.id = QUuid::createUuid();
    project.name = QStringLiteral("Bounds");
    project.key = QStringLiteral("B");
    for (int n = 1; n <= tickets; ++n) {
        Backup::TicketRecord ticket;
        ticket.id = QUuid::createUuid();
        ticket.number = n;
        ticket.title = QStringLiteral("Ticket %1").arg(n);
        for (qsizetype i = 0; i < TicketBounds::maxTags; ++i)
            ticket.tags.append(QStringLiteral("t%1").arg(i));
        for (qsizetype i = 0; i < TicketBounds::maxChecklistItems; ++i)
            ticket.checklist.append({QStringLiteral("Step %1").arg(i), i % 2 == 0, i});
        for (qsizetype i = 0; i < TicketBounds::maxFileLinks; ++i)
            ticket.fileLinks.append({QStringLiteral("f%1.pdf").arg(i), QStringLiteral("/home/u/f%1.pdf").arg(i),
                                     QByteArray(96, 'k'), Instant(1'780'000'000 + double(i))});
        project.tickets.append(std::move(ticket));
    }
    file.projects.append(std::move(project));
    return Backup::encode(file);
}

QByteArray tinyCase(int which)
{
    switch (which) {
    case 0: // one ticket of 100,000 checklist items
        return tinyFile(1, [](quint64 n) {
            return tinyTicket(n, {}, repeatedList(R"({"title":"a","isDone":false,"position":0})", 100'000));
        });
    case 1: // one ticket of 10,000,000 one-letter tags
        return tinyFile(1, [](quint64 n) { return tinyTicket(n, repeatedList(R"("a")", 10'000'000), {}); });
    case 2: // 20,000 tickets of 500 one-letter tags
    {
        const QByteArray tags = repeatedList(R"("a")", 500);
        return tinyFile(20'000, [&](quint64 n) { return tinyTicket(n, tags, {}); });
    }
    case 3: // 300,000 tickets of nothing
        return tinyFile(300'000, [](quint64 n) { return tinyTicket(n, {}, {}); });
    case 4: // 700,000 tickets of nothing, within the budget of any file
        return tinyFile(700'000, [](quint64 n) { return tinyTicket(n, {}, {}); });
    case 5: // 1,500,000 tickets of nothing, past it
        return tinyFile(1'500'000, [](quint64 n) { return tinyTicket(n, {}, {}); });
    default: // as the application writes it: 150 tickets at every bound of their lists
        return atTheBounds(150);
    }
}

const char* const tinyCaseNames[] = {"100,000 checklist items",
                                     "10,000,000 tags",
                                     "20,000 tickets x 500 tags",
                                     "300,000 empty tickets",
                                     "700,000 empty tickets",
                                     "1,500,000 empty tickets",
                                     "as written, 150 tickets at the bounds"};

void BM_RestoreTinyRecords(benchmark::State& state)
{
    const int which = int(state.range(0));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tiny.backup"));
    {
        QSaveFile file(path);
        const QByteArray bytes = tinyCase(which);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
            state.SkipWithError("could not write the file");
            return;
        }
    }
    int round = 0;
    for (auto _ : state) {
        const std::optional<FileRestore> run =
            restoreFile(state, path, folder.filePath(QStringLiteral("target%1.store").arg(round++)));
        if (!run)
            return;
        const double fileMB = double(run->fileBytes) / (1024.0 * 1024.0);
        state.counters["file_MiB"] = fileMB;
        state.counters["growth_MiB"] = run->memory.peak - run->residentBefore;
        state.counters["allowed_MiB"] = double(ReadBudget::forFile(run->fileBytes)) / ReadBudget::mebibyte;
        state.SetLabel(
            QStringLiteral("%1: %2").arg(QString::fromLatin1(tinyCaseNames[which]), run->outcome).toStdString());
    }
}
BENCHMARK(BM_RestoreTinyRecords)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
