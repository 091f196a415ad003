// The import sheet on files of 50,000 rows. Prints how long a chosen CSV
// takes to its preview on screen (target: at most 2 s), how long a file of
// 50,000 bad rows takes to its issue list on screen (at most 1 s), how long a
// page of that list takes to scroll and redraw, how long Import of 50,000 rows
// takes into a store on disk, its save included (at most 3 s), and the peak
// memory of the process.

#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Import/ImportIssueList.h"
#include "Import/ImportView.h"
#include "Kit/Appearance.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

#include "BenchSupport.h"

namespace {

constexpr int rowCount = 50'000;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = folder().filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Rows as an export of a busy project holds them: every column, dates, epics,
// people, tags and now and then a line break inside a description.
const QString& goodFile()
{
    static const QString path = [] {
        QByteArray csv = "title,description,column,priority,epic,tags,created_at,started_at,completed_at,"
                         "archived_at,due_date,assignee,blocked\n";
        const char* columns[] = {"Backlog", "To Do", "In Progress", "Review", "Done"};
        const char* priorities[] = {"Low", "Medium", "High", "Urgent"};
        for (int i = 0; i < rowCount; ++i) {
            const int day = 1 + i % 28;
            csv += "Ticket number " + QByteArray::number(i) + " with a title of some length,";
            csv += i % 10 == 0 ? "\"Notes, with a comma\nand a second line\"," : "Plain notes,";
            csv += QByteArray(columns[i % 5]) + ',' + priorities[i % 4] + ",Epic " + QByteArray::number(i % 40)
                   + ",ui|backend,";
            csv += "2025-03-" + QByteArray::number(day).rightJustified(2, '0') + "T09:00:00Z,";
            csv += i % 5 >= 2 ? "2025-04-" + QByteArray::number(day).rightJustified(2, '0') + "," : QByteArray(",");
            csv += i % 5 == 4 ? "2025-05-" + QByteArray::number(day).rightJustified(2, '0') + "," : QByteArray(",");
            csv += ",2026-10-31,Person " + QByteArray::number(i % 60) + (i % 13 == 0 ? ",yes\n" : ",\n");
        }
        return writeFile(QStringLiteral("good.csv"), csv);
    }();
    return path;
}

// Every row refused with two bad dates, 100,000 issues.
const QString& badFile()
{
    static const QString path = [] {
        QByteArray csv = "title,created_at,due_date\n";
        for (int i = 0; i < rowCount; ++i)
            csv += "Bad " + QByteArray::number(i) + ",not a date " + QByteArray::number(i) + ",someday "
                   + QByteArray::number(i % 5) + "\n";
        return writeFile(QStringLiteral("bad.csv"), csv);
    }();
    return path;
}

struct Store {
    std::unique_ptr<ModelContainer> container;
    Project* project = nullptr;
};

Store makeStore(const QString& name)
{
    Store store;
    store.container = Persistence::openContainer(folder().filePath(name));
    store.project =
        BoardService(store.container->mainContext())
            .createProject(QStringLiteral("Bench"), std::nullopt, Instant::now(), ColumnTemplate::standard());
    return store;
}

std::unique_ptr<ImportView> openSheet(Store& store)
{
    auto view = std::make_unique<ImportView>(store.container->mainContext(), *store.project);
    view->setAttribute(Qt::WA_DeleteOnClose, false);
    view->show();
    view->grab();
    return view;
}

void toScreen(ImportView& view)
{
    if (!QTest::qWaitFor([&] { return !view.isReading(); }, 600000))
        qFatal("the read did not end within ten minutes");
    QApplication::processEvents();
    view.repaint();
}

void BM_ChooseToPreview(benchmark::State& state)
{
    Store store = makeStore(QStringLiteral("preview.store"));
    goodFile();
    for (auto _ : state) {
        std::unique_ptr<ImportView> view = openSheet(store);
        QElapsedTimer timer;
        timer.start();
        view->load(goodFile());
        toScreen(*view);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (!view->parsed() || view->parsed()->rows.size() != rowCount)
            state.SkipWithError("the file was not read");
    }
}
BENCHMARK(BM_ChooseToPreview)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_BadRowsToIssueList(benchmark::State& state)
{
    Store store = makeStore(QStringLiteral("bad.store"));
    badFile();
    for (auto _ : state) {
        std::unique_ptr<ImportView> view = openSheet(store);
        QElapsedTimer timer;
        timer.start();
        view->load(badFile());
        toScreen(*view);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (view->issueList()->model()->rowCount() != 2 * rowCount)
            state.SkipWithError("the issues were not listed");
    }
}
BENCHMARK(BM_BadRowsToIssueList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A page down the list of 100,000 issues and its repaint, while and after the
// rows are measured in batches.
void BM_ScrollIssuePage(benchmark::State& state)
{
    Store store = makeStore(QStringLiteral("scroll.store"));
    std::unique_ptr<ImportView> view = openSheet(store);
    view->load(badFile());
    toScreen(*view);
    QScrollBar* bar = view->issueList()->verticalScrollBar();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QApplication::processEvents();
        view->issueList()->viewport()->repaint();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_ScrollIssuePage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

void BM_Import(benchmark::State& state)
{
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Store store = makeStore(QStringLiteral("import-%1.store").arg(run++));
        std::unique_ptr<ImportView> view = openSheet(store);
        view->load(goodFile());
        toScreen(*view);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        view->runImport();
        toScreen(*view);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (!view->report() || view->report()->imported != rowCount)
            state.SkipWithError("the rows were not imported");
    }
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyAppearance(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak memory: %.0f MiB\n", peakMegabytes());
    return 0;
}
