// Development packs. Prints how long the plan of a project of 50,000 tickets
// with 500 flagged takes (target 50 ms); how long one pack of 40 tickets that
// link 200 MB of files, and one that links 1 GiB, takes to build and save as
// PDF and zip into a folder (target 3 s for 200 MB), with how much the
// process's peak memory grew (target 64 MB: the files are streamed, never
// held); how long the PDF of 200 tickets with 100 comments each takes
// (target 5 s) and its pages and size; and how soon the window over 500
// flagged tickets in 40 packs is shown and rebuilt (target 300 ms).

#include "App/HeapSettings.h"
#include "Board/BoardService.h"
#include "DevPack/DevPackPlan.h"
#include "DevPacks/DevPackController.h"
#include "DevPacks/DevPackPDF.h"
#include "DevPacks/DevPackSheet.h"
#include "Kit/Appearance.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "BenchSupport.h"
#include "LargeStores.h"

namespace {

const Instant now = Instant(1'773'014'400 + 10 * 3600); // Monday 9 March 2026

struct LargeStore {
    std::unique_ptr<ModelContainer> container;
    Project* project = nullptr;
};

// The 50,000-ticket project, its first 500 open tickets flagged for 40 people.
LargeStore& largeStore()
{
    static LargeStore* made = [] {
        auto* s = new LargeStore;
        s->container = Persistence::makeContainer(true);
        ModelContext& context = s->container->mainContext();
        const auto people = LargeStores::addPeople(context);
        s->project = LargeStores::addProject(context, QStringLiteral("Archive"), QStringLiteral("ARC"),
                                             LargeStores::large(), people, now);
        std::vector<Person*> developers;
        BoardService service(context);
        for (int i = 0; i < 40; ++i) {
            Person* person = service.createPerson(QStringLiteral("Developer %1").arg(i, 2, 10, QLatin1Char('0')));
            person->setEmail(QStringLiteral("dev%1@example.com").arg(i));
            developers.push_back(person);
        }
        int flagged = 0;
        for (Ticket* ticket : s->project->tickets()) {
            if (flagged == 500)
                break;
            if (!ticket->isOpen())
                continue;
            ticket->setThisWeek(true);
            ticket->setAssignee(developers[size_t(flagged % 40)]);
            ++flagged;
        }
        context.save();
        return s;
    }();
    return *made;
}

void BM_PlanOf50000Tickets(benchmark::State& state)
{
    const Project& project = *largeStore().project;
    size_t packs = 0;
    for (auto _ : state) {
        const DevPackPlan plan = devPackPlan(project, true);
        packs = plan.packs.size();
        benchmark::DoNotOptimize(plan);
    }
    state.counters["packs"] = double(packs);
}
BENCHMARK(BM_PlanOf50000Tickets)->Unit(benchmark::kMillisecond);

// A project of one developer's 40 tickets, each linking `filesEach` files of
// `fileBytes` (sparse, so that making them costs no time), saved into a folder.
void packWithFiles(benchmark::State& state, qint64 filesEach, qint64 fileBytes)
{
    QTemporaryDir files;
    auto container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    BoardService service(context);
    Project* project =
        service.createProject(QStringLiteral("Files"), QStringLiteral("FIL"), now, ColumnTemplate::standard());
    Person* ann = service.createPerson(QStringLiteral("Ann Lee"));
    for (int t = 0; t < 40; ++t) {
        Ticket* ticket = service.createTicket(*project, QStringLiteral("Ticket %1").arg(t), QStringLiteral("Details"),
                                              TicketPriority::medium, nullptr, nullptr, std::nullopt, {}, now);
        ticket->setThisWeek(true);
        ticket->setAssignee(ann);
        for (qint64 f = 0; f < filesEach; ++f) {
            const QString path = files.filePath(QStringLiteral("t%1-f%2.bin").arg(t).arg(f));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.resize(fileBytes);
            file.close();
            service.addFileLink(*ticket, path, now);
        }
    }
    context.save();
    DevPackController controller(context, *project, ReportBranding{});
    controller.rebuildPlan();

    const double before = peakMegabytes();
    qint64 written = 0;
    for (auto _ : state) {
        QTemporaryDir folder;
        const auto outcome = controller.saveAll(folder.path(), now, QTimeZone::utc());
        if (outcome.error)
            state.SkipWithError(outcome.error->toStdString().c_str());
        written = 0;
        for (const QFileInfo& file : QDir(folder.path()).entryInfoList(QDir::Files))
            written += file.size();
    }
    state.counters["written MB"] = double(written) / 1e6;
    state.counters["linked MB"] = double(40 * filesEach * fileBytes) / 1e6;
    state.counters["peak growth MB"] = peakMegabytes() - before;
}

void BM_PackLinking200MB(benchmark::State& state) { packWithFiles(state, 5, 1'000'000); }
BENCHMARK(BM_PackLinking200MB)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PackLinking1GiB(benchmark::State& state) { packWithFiles(state, 2, (qint64(1) << 30) / 80); }
BENCHMARK(BM_PackLinking1GiB)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PdfOf200TicketsWith100Comments(benchmark::State& state)
{
    DevPack pack{QUuid::createUuid(), QStringLiteral("Ann Lee"), QStringLiteral("ann@example.com"), QString(), {}};
    for (int t = 1; t <= 200; ++t) {
        DevTicketBrief brief;
        brief.id = QUuid::createUuid();
        brief.reference = QStringLiteral("WEB-%1").arg(t);
        brief.title = QStringLiteral("Ticket %1 about the checkout page and its payment form").arg(t);
        brief.details = QStringLiteral("Steps to reproduce, what was expected and what happened instead.");
        brief.checklist = {{QStringLiteral("Write the test"), true}, {QStringLiteral("Fix it"), false}};
        for (int c = 0; c < 100; ++c)
            brief.comments.push_back({QStringLiteral("Checked with the client; the session cookie expires too early "
                                                     "on the payment page (%1).")
                                          .arg(c),
                                      now});
        pack.tickets.push_back(brief);
    }
    qsizetype size = 0;
    for (auto _ : state) {
        const auto pdf = DevPackPDF::makePDF(pack, QStringLiteral("Web shop"), QStringLiteral("Week of 9 Mar 2026"),
                                             ReportBranding{}, nullptr, now);
        size = pdf ? pdf->size() : 0;
    }
    state.counters["MB"] = double(size) / 1e6;
    qsizetype pages = 0;
    for (const DevTicketBrief& brief : pack.tickets)
        pages += qsizetype(
            DevPackPDF::flow(DevPackPDF::blocks(brief, UserCalendar::current(), 523), brief.reference).size());
    state.counters["pages"] = double(pages + 9);
}
BENCHMARK(BM_PdfOf200TicketsWith100Comments)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WindowOver500FlaggedIn40Packs(benchmark::State& state)
{
    LargeStore& store = largeStore();
    double rebuildMs = 0;
    for (auto _ : state) {
        auto* sheet = new DevPackSheet(store.container->mainContext(), *store.project);
        sheet->show();
        QApplication::processEvents();
        state.PauseTiming();
        QElapsedTimer timer;
        timer.start();
        sheet->includeCommentsBox()->toggle();
        QApplication::processEvents();
        rebuildMs = double(timer.nsecsElapsed()) / 1e6;
        delete sheet;
        state.ResumeTiming();
    }
    state.counters["rebuild ms"] = rebuildMs;
}
BENCHMARK(BM_WindowOver500FlaggedIn40Packs)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // As in the application, whose PDFs are written with these heap settings.
    keepLargeBlocksInTheHeap();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The key that signs linked files lives in the data folder: a scratch one,
    // never the user's.
    QTemporaryDir scratch;
    QDir().mkpath(scratch.filePath(QStringLiteral("data")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("data"))));
    QApplication app(argc, argv);
    applyAppearance(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
