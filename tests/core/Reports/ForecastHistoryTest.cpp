/*
 * Covers the list of past forecasts and the sentences that explain a new one. forecastHistory
 * turns a project's saved records into points ordered by run time, and previousForecast picks from
 * that list the point to compare with. ForecastNarrative::lines then takes a forecast and,
 * optionally, such a point, and returns one sentence per list entry. The history tests need saved
 * records; the narrative tests build their values by hand and use no project.
 */
#include "Reports/ForecastHistory.h"

#include "ReportTestSupport.h"

namespace {

// Days for the levels 50, 70, 85 and 95. A history point keeps the first, third and fourth, so 8
// April appears in no expected point.
const QStringList fourDays{"2026-04-01", "2026-04-08", "2026-04-15", "2026-04-22"};

class ForecastHistoryTest : public ReportTest {};

TEST_F(ForecastHistoryTest, EmptyWithoutUsableWhenRecords)
{
    EXPECT_TRUE(forecastHistory(*project).empty());
    // Its four days are all readable, so only the kind can keep this record out.
    newRecord(QStringLiteral("by_date"), QStringLiteral("2026-03-01"), fourDays);
    EXPECT_TRUE(forecastHistory(*project).empty());
}

TEST_F(ForecastHistoryTest, PointsCarryTheRecordsDaysAndLeaveOutUnreadableOnes)
{
    // The fifth day is surplus: the first four are matched to the levels by position and the rest
    // is ignored.
    ForecastRecord* when = newRecord(QStringLiteral("when"), QStringLiteral("2026-03-01"),
                                     fourDays + QStringList{"2026-05-01"}, 42, at(2026, 3, 1, 9));
    when->setCommitmentDay(QStringLiteral("2026-04-10"));
    when->setConfidencePct(62.5);
    // A kind other than "when" is still accepted here, unlike "by_date" in the test above.
    ForecastRecord* oddKind =
        newRecord(QStringLiteral("roadmap"), QStringLiteral("2026-03-02"), fourDays, 7, at(2026, 3, 2));
    // An unreadable commitment day costs the point only its commitment. An unreadable forecast day
    // costs the whole record.
    oddKind->setCommitmentDay(QStringLiteral("someday"));
    newRecord(QStringLiteral("when"), QStringLiteral("2026-03-03"),
              QStringList{"2026-04-01", "2026-04-08", "soon", "2026-04-22"});
    newRecord(QStringLiteral("when"), QStringLiteral("2026-03-03"), fourDays.mid(0, 3));
    newRecord(QStringLiteral("when"), QStringLiteral("March"), fourDays);
    // An unreadable 70% day would shift the 95% day onto the 85% level if
    // days were taken by count; the record is left out instead.
    newRecord(QStringLiteral("when"), QStringLiteral("2026-03-04"),
              QStringList{"2026-04-01", "??", "2026-04-15", "2026-04-22", "2026-05-01"});

    const auto history = forecastHistory(*project);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0],
              (ForecastHistoryPoint{when->id(), at(2026, 3, 1, 9), CivilDate(2026, 3, 1), 42, CivilDate(2026, 4, 1),
                                    CivilDate(2026, 4, 15), CivilDate(2026, 4, 22), CivilDate(2026, 4, 10), 62.5}));
    EXPECT_EQ(history[1].id, oddKind->id());
    EXPECT_EQ(history[1].commitment, std::nullopt);
    EXPECT_EQ(history[1].confidencePct, std::nullopt);
}

TEST_F(ForecastHistoryTest, OrderedByRunTimeWithTiesInRelationshipOrder)
{
    // Has the earliest as-of day but the latest run time, so sorting by as-of day would put it
    // first instead of last.
    ForecastRecord* late = newRecord(QStringLiteral("when"), QStringLiteral("2026-01-01"), fourDays, 1, at(2026, 3, 5));
    ForecastRecord* tieA = newRecord(QStringLiteral("when"), QStringLiteral("2026-03-09"), fourDays, 1, at(2026, 3, 2));
    ForecastRecord* tieB = newRecord(QStringLiteral("when"), QStringLiteral("2026-03-01"), fourDays, 1, at(2026, 3, 2));
    const auto history = forecastHistory(*project);
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].id, tieA->id());
    EXPECT_EQ(history[1].id, tieB->id());
    EXPECT_EQ(history[2].id, late->id());

    // The point a new forecast is compared with: the last one run whose as-of day is earlier.
    EXPECT_EQ(previousForecast(history, CivilDate(2026, 3, 9))->id, late->id());
    EXPECT_EQ(previousForecast(history, CivilDate(2026, 3, 2))->id, late->id());
    // An equal as-of day is not an earlier one, so no candidate is left.
    EXPECT_EQ(previousForecast(history, CivilDate(2026, 1, 1)), std::nullopt);
    // The first point has the as-of day asked about and drops out, which leaves the second.
    EXPECT_EQ(previousForecast({history[0], history[1]}, CivilDate(2026, 3, 9))->id, tieB->id());
}

// --- The narrative ---------------------------------------------------------

WhenForecast forecastOf(int64_t backlog)
{
    WhenForecast forecast;
    forecast.asOf = CivilDate(2026, 3, 10);
    forecast.backlog = backlog;
    forecast.dates = {{50, CivilDate(2026, 4, 1)},
                      {70, CivilDate(2026, 4, 9)},
                      {85, CivilDate(2026, 4, 15)},
                      {95, CivilDate(2026, 5, 2)}};
    return forecast;
}

// Only the 85% date varies. The as-of day, 3 March, is the one quoted in the sentences about
// movement.
ForecastHistoryPoint pointWithP85(CivilDate p85)
{
    return {QUuid(),      Instant(),   CivilDate(2026, 3, 3), 30, CivilDate(2026, 3, 30), p85, CivilDate(2026, 4, 30),
            std::nullopt, std::nullopt};
}

TEST(ForecastNarrative, NothingLeftOrNotEnoughHistoryGiveOneLine)
{
    const ForecastHistoryPoint previous = pointWithP85(CivilDate(2026, 4, 1));
    // An empty backlog outranks the dates and the previous point, both of which are present here.
    EXPECT_EQ(ForecastNarrative::lines(forecastOf(0), previous),
              QStringList{"Nothing remains: all of the planned work is done."});
    // These are the levels the sentences quote, so losing any one of them replaces the whole
    // narrative with a single line. The 70% date is never quoted and may be absent, as the last
    // case shows.
    for (int64_t level : {50, 85, 95}) {
        WhenForecast forecast = forecastOf(5);
        forecast.dates.erase(level);
        forecast.inconclusive = true;
        EXPECT_EQ(ForecastNarrative::lines(forecast, previous),
                  QStringList{"There is not enough finished work yet to give a reliable date."});
    }
    WhenForecast without70 = forecastOf(5);
    without70.dates.erase(70);
    EXPECT_EQ(ForecastNarrative::lines(without70, std::nullopt).size(), 2);
}

TEST(ForecastNarrative, DatesAndTheSingularTicket)
{
    EXPECT_EQ(ForecastNarrative::lines(forecastOf(1), std::nullopt),
              (QStringList{"We are 85% confident the remaining 1 ticket will be finished by 15 Apr 2026.",
                           "Half of the simulated outcomes finish by 1 Apr 2026, and 95% finish by 2 May 2026."}));
    EXPECT_EQ(ForecastNarrative::lines(forecastOf(2), std::nullopt)[0],
              QStringLiteral("We are 85% confident the remaining 2 tickets will be finished by 15 Apr 2026."));
}

TEST(ForecastNarrative, ChanceRoundedHalfAwayFromZeroWithItsWord)
{
    // The word follows the rounded number: low below 50, moderate from 50 to 84, high from 85. So
    // 84.5 becomes 85 and reads as high. Rounding halves to the even number would give 84 and
    // moderate.
    const std::pair<double, const char*> cases[] = {
        {49.4, "49% (low"},  {49.5, "50% (moderate"}, {84.4, "84% (moderate"},
        {84.5, "85% (high"}, {12.0, "12% (low"},      {100.0, "100% (high"},
    };
    for (const auto& [chance, words] : cases) {
        WhenForecast forecast = forecastOf(8);
        forecast.commitment = CivilDate(2026, 4, 20);
        forecast.commitmentConfidencePct = chance;
        const QStringList lines = ForecastNarrative::lines(forecast, std::nullopt);
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[2], QStringLiteral("The agreed date is 20 Apr 2026. The chance of meeting it is ")
                                + QLatin1String(words) + QStringLiteral(" confidence)."));
    }
    // The sentence needs both the agreed date and its chance. With either missing it is left out,
    // and the two lines about dates remain.
    WhenForecast noChance = forecastOf(8);
    noChance.commitment = CivilDate(2026, 4, 20);
    EXPECT_EQ(ForecastNarrative::lines(noChance, std::nullopt).size(), 2);
    WhenForecast noCommitment = forecastOf(8);
    noCommitment.commitmentConfidencePct = 70;
    EXPECT_EQ(ForecastNarrative::lines(noCommitment, std::nullopt).size(), 2);
}

TEST(ForecastNarrative, MovementOfThe85PercentDateSinceThePreviousForecast)
{
    // The new 85% date is 15 April. A previous date of 16 April therefore means one day earlier,
    // and 5 April means ten days later.
    const std::pair<CivilDate, const char*> cases[] = {
        {CivilDate(2026, 4, 16), "Since the forecast of 3 Mar 2026, the 85% date has moved earlier by 1 day."},
        {CivilDate(2026, 4, 5), "Since the forecast of 3 Mar 2026, the 85% date has moved later by 10 days."},
        {CivilDate(2026, 4, 15), "The 85% date has not moved since the forecast of 3 Mar 2026."},
    };
    for (const auto& [previousP85, sentence] : cases) {
        const QStringList lines = ForecastNarrative::lines(forecastOf(8), pointWithP85(previousP85));
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[2], QLatin1String(sentence));
    }
}

TEST(ForecastNarrative, AllFiveLinesInOrder)
{
    WhenForecast forecast = forecastOf(12);
    // While the dates are present, this flag puts a warning in front of the other lines instead of
    // replacing them.
    forecast.inconclusive = true;
    forecast.commitment = CivilDate(2026, 4, 20);
    forecast.commitmentConfidencePct = 61.2;
    EXPECT_EQ(
        ForecastNarrative::lines(forecast, pointWithP85(CivilDate(2026, 4, 13))),
        (QStringList{"The history holds too little finished work for a reliable date; treat the dates below as rough.",
                     "We are 85% confident the remaining 12 tickets will be finished by 15 Apr 2026.",
                     "Half of the simulated outcomes finish by 1 Apr 2026, and 95% finish by 2 May 2026.",
                     "The agreed date is 20 Apr 2026. The chance of meeting it is 61% (moderate confidence).",
                     "Since the forecast of 3 Mar 2026, the 85% date has moved later by 2 days."}));
}

} // namespace
