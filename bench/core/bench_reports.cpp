// Every report query on the large report project (ReportStore.h). Each
// figure is one call of the query as a report page makes it.

#include "Model/CivilDateConversions.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Reports/CompletedReport.h"
#include "Reports/EpicStatus.h"
#include "Reports/FlowHealth.h"
#include "Reports/ForecastAccuracy.h"
#include "Reports/ForecastHistory.h"
#include "Reports/ProjectSummary.h"
#include "Reports/RiskReport.h"
#include "Reports/Workload.h"

#include <memory>
#include <random>

#include "BenchSupport.h"
#include "ReportStore.h"

namespace {

using namespace ReportStore;

// The project is fetched before the loop, and the library starts its clock when the loop begins,
// so whatever store() costs stays out of the figure. The reference borrows the project from the
// store, and the same one serves every iteration. DoNotOptimize keeps the compiler from dropping a
// call whose result is not used.
void BM_ProjectSummary(benchmark::State& state)
{
    const Project& p = *store().project;
    for (auto _ : state)
        benchmark::DoNotOptimize(projectSummary(p, now));
}
// The unit changes only how the time is printed. With no iteration count given, the library
// repeats the loop until the timing is steady enough.
BENCHMARK(BM_ProjectSummary)->Unit(benchmark::kMillisecond);

void BM_EpicStatuses(benchmark::State& state)
{
    const Project& p = *store().project;
    for (auto _ : state)
        benchmark::DoNotOptimize(epicStatuses(p, now, calendar));
}
BENCHMARK(BM_EpicStatuses)->Unit(benchmark::kMillisecond);

// The same query as the two-year case below with only the first day changed, so the two figures
// together show how the cost grows with the span.
void BM_CompletedReportOfAMonth(benchmark::State& state)
{
    const Project& p = *store().project;
    for (auto _ : state)
        benchmark::DoNotOptimize(completedReport(p, today.addingDays(-30), today, calendar));
}
BENCHMARK(BM_CompletedReportOfAMonth)->Unit(benchmark::kMillisecond);

void BM_CompletedReportOfTwoYears(benchmark::State& state)
{
    const Project& p = *store().project;
    // 730 days is twice 365, so a span holding a leap day starts one day short of two calendar
    // years.
    for (auto _ : state)
        benchmark::DoNotOptimize(completedReport(p, today.addingDays(-730), today, calendar));
}
BENCHMARK(BM_CompletedReportOfTwoYears)->Unit(benchmark::kMillisecond);

void BM_Workload(benchmark::State& state)
{
    const Project& p = *store().project;
    for (auto _ : state)
        benchmark::DoNotOptimize(workload(p, now, 28, calendar));
}
BENCHMARK(BM_Workload)->Unit(benchmark::kMillisecond);

void BM_RiskReport(benchmark::State& state)
{
    const Project& p = *store().project;
    for (auto _ : state)
        benchmark::DoNotOptimize(riskReport(p, now, calendar));
}
BENCHMARK(BM_RiskReport)->Unit(benchmark::kMillisecond);

void BM_FlowHealth(benchmark::State& state)
{
    const Project& p = *store().project;
    for (auto _ : state)
        benchmark::DoNotOptimize(flowHealth(p, now));
}
BENCHMARK(BM_FlowHealth)->Unit(benchmark::kMillisecond);

void BM_ForecastHistory(benchmark::State& state)
{
    const Project& p = *store().project;
    for (auto _ : state)
        benchmark::DoNotOptimize(forecastHistory(p));
}
BENCHMARK(BM_ForecastHistory)->Unit(benchmark::kMillisecond);

void BM_AccuracyReport(benchmark::State& state)
{
    const Project& p = *store().project;
    for (auto _ : state)
        benchmark::DoNotOptimize(accuracyReport(p, now));
}
BENCHMARK(BM_AccuracyReport)->Unit(benchmark::kMillisecond);

} // namespace

// The BENCHMARK lines register their functions during static initialization, so all of them are
// known before main runs.
int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
