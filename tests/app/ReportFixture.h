#pragma once

// The demo project in a store of its own, as the report builds read it, with
// forecasts logged over the weeks before today: "when" forecasts whose 85%
// date drifts, and "how many" forecasts whose weeks have passed.

#include "Board/BoardService.h"
#include "Board/DemoProject.h"
#include "Forecast/ForecastService.h"
#include "Model/CivilDateConversions.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Reports/ReportBranding.h"

#include <QString>

#include <memory>

struct ReportFixture {
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    BoardService service{context};
    // Mid-afternoon UTC, so that the UTC day and the local day of most zones agree.
    Instant now = utcMidnight(civilDateUTC(Instant::now())).addingSeconds(15 * 3600.0);
    Project* project = DemoProject::build(service, now);

    static constexpr double day = 86'400;

    // `count` weekly "when" forecasts, the newest a week ago; the 85% date
    // moves a day later each time, the last one carries an agreed date.
    void logWhenForecasts(int count)
    {
        ForecastService forecasts(context);
        const CivilDate today = civilDateUTC(now);
        for (int i = 0; i < count; ++i) {
            const int64_t weeksAgo = count - i;
            WhenForecast forecast;
            forecast.asOf = today.addingDays(-7 * weeksAgo);
            forecast.backlog = 30 - i;
            forecast.iterations = 10'000;
            forecast.dates = {{50, today.addingDays(20 + i)},
                              {70, today.addingDays(25 + i)},
                              {85, today.addingDays(30 + i)},
                              {95, today.addingDays(40 + i)}};
            if (i == count - 1) {
                forecast.commitment = today.addingDays(35);
                forecast.commitmentConfidencePct = 72.5;
            }
            forecasts.log(forecast, *project, QString(), utcMidnight(forecast.asOf).addingSeconds(10 * 3600.0));
        }
    }

    // `count` "how many" forecasts of two weeks each, all judged by today.
    void logByDateForecasts(int count)
    {
        ForecastService forecasts(context);
        const CivilDate today = civilDateUTC(now);
        for (int i = 0; i < count; ++i) {
            ByDateForecast forecast;
            forecast.asOf = today.addingDays(-7 * (count - i) - 14);
            forecast.target = forecast.asOf.addingDays(14);
            forecast.wholePeriods = 2;
            forecast.backlog = 30;
            forecast.iterations = 10'000;
            forecast.counts = {{50, 9}, {70, 7}, {85, 5}, {95, 3}};
            forecasts.log(forecast, *project, QString(), utcMidnight(forecast.asOf).addingSeconds(10 * 3600.0));
        }
    }

    static ReportBranding branding()
    {
        ReportBranding made;
        made.preparedBy = QStringLiteral("Sam Reid");
        made.organisation = QStringLiteral("Reid Delivery");
        made.contact = QStringLiteral("sam@example.com");
        return made;
    }
};
