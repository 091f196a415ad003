// Report pages at full size. Prints how many framed pages the render routine
// draws a second, how long the completed-work report of the large report
// project (ReportStore.h) over two years takes from the query to the PDF (about 1,000 pages;
// target 3 s) with the peak memory, and how soon the mail hand-over gives the
// event loop back while the mail program hangs (target 50 ms).

#include "App/HeapSettings.h"
#include "Model/CivilDateConversions.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Reports/CompletedPage.h"
#include "Reports/CompletedReport.h"
#include "Reports/ReportBuilder.h"
#include "Reports/ReportMailer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <random>

#include "BenchSupport.h"
#include "ReportStore.h"

namespace {

using namespace ReportStore;

ReportMeta meta()
{
    ReportBranding branding;
    branding.preparedBy = QStringLiteral("Sam Reid");
    branding.organisation = QStringLiteral("Reid Consulting");
    return {QStringLiteral("Large"),
            QStringLiteral("Prepared for Ada Byrne, Northwind"),
            now,
            branding,
            ReportAudience::customer,
            calendar};
}

std::vector<ReportFrame> completedFrames()
{
    const CompletedReport report = completedReport(*store().project, today.addingDays(-730), today, calendar);
    const ReportFrame probe(meta(), QStringLiteral("Completed this period"), QStringLiteral("x"), 1, 2, nullptr);
    const auto pages = CompletedLine::pages(report, 36, probe.contentRect().height());
    std::vector<ReportFrame> frames;
    frames.reserve(pages.size());
    const QString subtitle = displayText(report.from) + QStringLiteral(" to ") + displayText(report.to);
    for (size_t i = 0; i < pages.size(); ++i)
        frames.emplace_back(meta(), QStringLiteral("Completed this period"), subtitle, int64_t(i + 1),
                            int64_t(pages.size()), std::make_shared<CompletedPage>(report, pages[i], i == 0));
    return frames;
}

void BM_RenderPagesPerSecond(benchmark::State& state)
{
    std::vector<ReportFrame> frames = completedFrames();
    frames.erase(frames.begin() + std::min<std::ptrdiff_t>(100, std::ssize(frames)), frames.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportBuilder::render(frames));
    state.counters["pages/s"] =
        benchmark::Counter(double(frames.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RenderPagesPerSecond)->Unit(benchmark::kMillisecond);

void BM_CompletedWorkOfTwoYears(benchmark::State& state)
{
    store();
    size_t pages = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        const std::vector<ReportFrame> frames = completedFrames();
        const auto pdf = ReportBuilder::render(frames);
        pages = frames.size();
        bytes = pdf ? pdf->size() : 0;
    }
    state.counters["pages"] = double(pages);
    state.counters["PDF MB"] = double(bytes) / 1e6;
    state.counters["peak MB"] = peakMegabytes();
}
BENCHMARK(BM_CompletedWorkOfTwoYears)->Iterations(3)->Unit(benchmark::kMillisecond);

// From the call to the event loop running again, with a mail program that hangs.
void BM_ComposeWhileTheMailProgramHangs(benchmark::State& state)
{
    QTemporaryDir folder;
    QFile fake(folder.filePath(QStringLiteral("xdg-email")));
    fake.open(QIODevice::WriteOnly);
    fake.write("#!/bin/sh\nsleep 5\n");
    fake.close();
    fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The desktop names a mail program, so the hanging one is started.
    QFile handler(folder.filePath(QStringLiteral("xdg-mime")));
    handler.open(QIODevice::WriteOnly);
    handler.write("#!/bin/sh\necho mail.desktop\n");
    handler.close();
    handler.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", folder.path().toLocal8Bit() + ':' + path);
    const QByteArray pdf(200'000, 'x');
    QObject receiver;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        ReportMailer::compose(QStringLiteral("ada@northwind.example"), QStringLiteral("Report"),
                              QStringLiteral("Hello"), pdf, QStringLiteral("Report"), &receiver,
                              [](std::optional<QString>, ReportMailer::Stage) {});
        bool back = false;
        QTimer::singleShot(0, [&] { back = true; });
        while (!back)
            QCoreApplication::processEvents();
        worst = std::max(worst, clock.nsecsElapsed() / 1e6);
    }
    state.counters["worst ms"] = worst;
    qputenv("PATH", path);
}
BENCHMARK(BM_ComposeWhileTheMailProgramHangs)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // As in the application, whose PDFs are written with these heap settings.
    keepLargeBlocksInTheHeap();
    QTemporaryDir temporary;
    qputenv("TMPDIR", temporary.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
