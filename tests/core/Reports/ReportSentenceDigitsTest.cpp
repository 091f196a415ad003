/*
 * Checks that whole numbers of a thousand and more appear without separators in the report's
 * sentences. One large forecast and one large flow health value are turned into text, and the
 * results are compared with the exact wording, next to two verdict labels.
 */
#include "Reports/FlowHealth.h"
#include "Reports/ForecastAccuracy.h"
#include "Reports/ForecastHistory.h"

#include <gtest/gtest.h>

#include "ReportTestSupport.h"

// The report sentences write their whole numbers in plain digits, however
// large: a reader of a PDF in any locale sees the same 1500, never 1,500.
TEST(ReportSentenceDigits, CountsOfAThousandAndMoreAreWrittenWithoutGrouping)
{
    WhenForecast forecast;
    forecast.asOf = CivilDate(2026, 3, 10);
    forecast.backlog = 1500;
    // Far enough from the previous 85% date to need four digits: 15 April 2026 to 1 August 2029 is
    // 1204 days. The 70% level is left out because the narrative does not need it.
    forecast.dates = {{50, CivilDate(2026, 4, 1)}, {85, CivilDate(2029, 8, 1)}, {95, CivilDate(2030, 1, 2)}};
    const ForecastHistoryPoint previous{QUuid(),
                                        Instant(),
                                        CivilDate(2026, 3, 3),
                                        1400,
                                        CivilDate(2026, 3, 30),
                                        CivilDate(2026, 4, 15),
                                        CivilDate(2026, 4, 30),
                                        std::nullopt,
                                        std::nullopt};
    const QStringList narrative = ForecastNarrative::lines(forecast, previous);

    FlowHealth health;
    health.realWeeks = 12;
    // The 2.5 and the 4 are the days at the half and 85% marks. They are written with one decimal,
    // so 4 reads as 4.0.
    health.cycle = CycleTimeSummary{1200, 0, 2.5, 0, 4, 0};
    health.ageingOverP85 = 1001;
    health.inProgress = 2000;
    health.wipBreaches = {{QUuid(), QStringLiteral("Doing"), 12000, 1000}};
    const QStringList notes = flowHealthNotes(health);
    // Must come before the table, which reads notes by index up to 3. The narrative lines use
    // value(), which gives an empty string when the index is out of range.
    ASSERT_EQ(notes.size(), 4);

    const struct {
        const char* what;
        QString shown;
        const char* written;
    } cases[] = {
        {"the narrative's backlog", narrative.value(0),
         "We are 85% confident the remaining 1500 tickets will be finished by 1 Aug 2029."},
        {"the narrative's move of the 85% date", narrative.value(2),
         "Since the forecast of 3 Mar 2026, the 85% date has moved later by 1204 days."},
        {"the flow cycle note", notes[1],
         "Half of the tickets finished in the last 12 weeks took 2.5 days or less from start to finish, and 85% "
         "took 4.0 days or less (1200 tickets)."},
        {"the flow ageing note", notes[2],
         "1001 tickets in progress are older than 85% of finished work and probably need attention."},
        {"the flow limit note", notes[3], "Doing holds 12000 tickets against a limit of 1000."},
        {"a verdict still open", WhenVerdict::stillOpen(1500).label(), "Still open, 1500 left"},
        {"a verdict past its 95% date", WhenVerdict::pastP95(10000).label(), "Past the 95% date, 10000 left"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, QString::fromUtf8(c.written)) << c.what;
}
