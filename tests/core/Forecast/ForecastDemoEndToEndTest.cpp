/*
 * Forecasts the demo project in a store file, logs the result, then opens the file again and
 * compares the record with the forecast kept in memory. Only IDs and plain values cross from the
 * first half to the second, because the first container is destroyed in between. The same UTC day
 * is used on both sides, as the forecast depends on it.
 */
#include "Board/BoardService.h"
#include "Forecast/ForecastService.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

// The whole road of a forecast on the demo project: the input from the stored
// tickets, the run, the log, and the record read back from the reopened file.
TEST(ForecastOnTheDemo, RunsLogsAndReadsBackFromTheReopenedStore)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Vendrimo.store"));
    // A fixed instant keeps the demo data and the as-of day the same on each run.
    const Instant loadedAt = Instant::fromDateTime(QDateTime(QDate(2026, 12, 14), QTime(15, 37, 12), Qt::UTC));
    const CivilDate today = ForecastService::todayUTC(loadedAt);

    QUuid projectID;
    QUuid recordID;
    WhenForecast forecast;
    {
        // This container ends with the block, so what is read later has to come from the file.
        auto container = Persistence::openContainer(path);
        ModelContext& context = container->mainContext();
        Project* project = BoardService(context).loadDemoProject(loadedAt);
        projectID = project->id();

        ForecastService service(context);
        const ForecastInput input = service.input(*project, today);
        EXPECT_EQ(input.backlog, 32);
        forecast = input.runWhen();
        // The input is built a second time from the store, so this covers reading the history as
        // well as the simulation.
        EXPECT_EQ(forecast, service.input(*project, today).runWhen()) << "the same inputs give the same answer";
        EXPECT_FALSE(forecast.inconclusive);
        EXPECT_LE(forecast.dates.at(50), forecast.dates.at(95));
        EXPECT_GT(forecast.dates.at(50), today);
        recordID = service.log(forecast, *project, QStringLiteral("Demo check-in"), loadedAt)->id();
    }

    auto container = Persistence::openContainer(path);
    ModelContext& context = container->mainContext();
    const ForecastRecord* record = context.object<ForecastRecord>(recordID);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->project(), context.object<Project>(projectID));
    EXPECT_EQ(record->asOf(), today);
    EXPECT_EQ(record->backlog(), 32);
    EXPECT_EQ(record->note(), "Demo check-in");
    // The record keeps the counts of the history in period order, without their windows.
    QList<qint64> samples;
    for (const PeriodCount& period : forecast.history)
        samples.append(period.count);
    EXPECT_EQ(record->samples(), samples);
    QStringList days;
    // The stored days follow ascending confidence, so the levels must be listed in this order.
    for (int64_t level : {50, 70, 85, 95})
        days.append(QString::fromStdString(forecast.dates.at(level).description()));
    EXPECT_EQ(record->resultDays(), days);

    // A forecast run again from the reopened store is the one that was logged.
    Project* project = context.object<Project>(projectID);
    EXPECT_EQ(ForecastService(context).input(*project, today).runWhen().dates, forecast.dates);
}
