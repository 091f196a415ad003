#pragma once

#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Forecast/ForecastService.h"
#include "Forecast/ForecastView.h"
#include "Kit/BackgroundRun.h"
#include "Kit/Clock.h"
#include "Model/CivilDateConversions.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

#include "PoolLatch.h"

// A project whose twelve weeks of history each finished exactly `perWeek`
// tickets, so that every simulation agrees and the forecast's days are exact;
// today is pinned at noon UTC on 5 Mar 2026. The store is in memory unless a
// test needs a file (to make a save fail).
struct ForecastFixture {
    static constexpr CivilDate todayDay{2026, 3, 5};

    explicit ForecastFixture(int perWeek = 5, int open = 10, bool onDisk = false)
        : container(onDisk ? Persistence::openContainer(folder.filePath("forecast.store"))
                           : Persistence::makeContainer(true)),
          context(container->mainContext()),
          service(context)
    {
        const Instant created = utcMidnight(todayDay.addingDays(-200));
        project = service.createProject(QStringLiteral("Mobile app"), QStringLiteral("MOB"), created,
                                        {{QStringLiteral("Backlog"), ColumnType::backlog, std::nullopt},
                                         {QStringLiteral("In Progress"), ColumnType::inProgress, std::nullopt},
                                         {QStringLiteral("Done"), ColumnType::done, std::nullopt}});
        backlog = project->sortedColumns()[0];
        done = project->sortedColumns()[2];
        for (int week = 0; week < 12; ++week) {
            const Instant finished = utcMidnight(todayDay.addingDays(-7 * week)).addingSeconds(9 * 3600);
            for (int i = 0; i < perWeek; ++i)
                service.createTicket(*project, QStringLiteral("Done %1.%2").arg(week).arg(i), QString(),
                                     TicketPriority::medium, done, nullptr, std::nullopt, {}, finished);
        }
        for (int i = 0; i < open; ++i)
            addOpen(QStringLiteral("Open %1").arg(i));
    }

    Ticket* addOpen(const QString& title)
    {
        return service.createTicket(*project, title, QString(), TicketPriority::medium, backlog, nullptr, std::nullopt,
                                    {}, now);
    }

    // Reads `now` at each call, so a test can move time on.
    Clock clock() const
    {
        return Clock([this] { return now; });
    }

    // Runs the view's forecast and waits until it has returned.
    static bool runAndWait(ForecastView& view)
    {
        QSignalSpy ended(view.backgroundRun(), &BackgroundRun::ended);
        view.run();
        if (!view.isRunning())
            return false;
        return ended.wait(10000);
    }

    QTemporaryDir folder;
    std::unique_ptr<ModelContainer> container;
    ModelContext& context;
    BoardService service;
    Instant now = utcMidnight(todayDay).addingSeconds(12 * 3600);
    Project* project = nullptr;
    BoardColumn* backlog = nullptr;
    BoardColumn* done = nullptr;
};
