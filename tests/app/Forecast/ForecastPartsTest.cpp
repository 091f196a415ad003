/*
 * Checks the parts that the forecast screens are put together from: the points behind the outcome
 * chart, the wording of texts, the result view, the weekly charts, the log row and the cards. Most
 * tests pass hand-made values straight to a function or a widget and compare the text, colour or
 * chart description that comes back, so they need no project. Where labels depend on the space
 * available, the chart is also laid out in a fixed rectangle and its ticks are read. Several cases
 * sit on a rounding edge or leave a value out, and their exact wording is the rule being kept.
 */
#include "Forecast/AccuracyCard.h"
#include "Forecast/ColdStartCard.h"
#include "Forecast/CommitmentLine.h"
#include "Forecast/FlowCharts.h"
#include "Forecast/FlowSeries.h"
#include "Forecast/ForecastLogRow.h"
#include "Forecast/ForecastTexts.h"
#include "Forecast/HistoryChart.h"
#include "Forecast/LevelCard.h"
#include "Forecast/OutcomeSeries.h"
#include "Forecast/WhenResultView.h"
#include "Kit/ChartWidget.h"
#include "Model/CivilDateConversions.h"
#include "Model/Models.h"
#include "Reports/ReportThroughputChart.h"

#include <QAbstractButton>
#include <QApplication>

#include <gtest/gtest.h>

namespace {

HistogramBin bin(int64_t period, int64_t count, HistogramBand band)
{
    HistogramBin b;
    b.period = period;
    b.count = count;
    b.band = band;
    return b;
}

// Estimated weeks come first and finished ones last, the reverse of the parameter order. The
// periods stay empty because the text under test only needs the tier of each week.
std::vector<PeriodCount> history(int actual, int estimated)
{
    std::vector<PeriodCount> weeks;
    for (int i = 0; i < estimated; ++i)
        weeks.push_back({{}, 5, ProvenanceTier::systemDefault});
    for (int i = 0; i < actual; ++i)
        weeks.push_back({{}, 3, ProvenanceTier::actual});
    return weeks;
}

} // namespace

// weekly() turns sparse bins into one point per week and adds an empty week at either end, so a
// curve can start and finish at zero. A week without a bin takes the band of the bin before it;
// the leading one has none before it and takes the band of the first bin.
TEST(OutcomeSeries, WeeklyPointsFillEmptyWeeksAndCarryTheBand)
{
    EXPECT_TRUE(OutcomeSeries::weekly({}).empty());

    const std::vector<WeekPoint> one = OutcomeSeries::weekly({bin(3, 10000, HistogramBand::p95)});
    EXPECT_EQ(one, (std::vector<WeekPoint>{
                       {2, 0, HistogramBand::p95}, {3, 10000, HistogramBand::p95}, {4, 0, HistogramBand::p95}}));
    // Each point becomes half its own count plus a quarter of each neighbour. A lone 10000 thus
    // spreads to 2500, 5000 and 2500, and the total stays the same.
    const std::vector<WeekPoint> smooth = OutcomeSeries::smoothed(one);
    ASSERT_EQ(smooth.size(), 3u);
    EXPECT_EQ(smooth[0].count, 2500);
    EXPECT_EQ(smooth[1].count, 5000);
    EXPECT_EQ(smooth[2].count, 2500);

    const std::vector<WeekPoint> two =
        OutcomeSeries::weekly({bin(2, 7, HistogramBand::p50), bin(5, 9, HistogramBand::p85)});
    EXPECT_EQ(two, (std::vector<WeekPoint>{{1, 0, HistogramBand::p50},
                                           {2, 7, HistogramBand::p50},
                                           {3, 0, HistogramBand::p50},
                                           {4, 0, HistogramBand::p50},
                                           {5, 9, HistogramBand::p85},
                                           {6, 0, HistogramBand::p85}}));

    // The report's example: weeks 3, 4 and 6 with 100, 300 and 100.
    const std::vector<WeekPoint> three = OutcomeSeries::smoothed(OutcomeSeries::weekly(
        {bin(3, 100, HistogramBand::p50), bin(4, 300, HistogramBand::p70), bin(6, 100, HistogramBand::p95)}));
    std::vector<double> counts;
    for (const WeekPoint& p : three)
        counts.push_back(p.count);
    EXPECT_EQ(counts, (std::vector<double>{25, 125, 175, 100, 50, 25}));

    // With only two points the smoothing hands back its input unchanged.
    const std::vector<WeekPoint> short_ = {{1, 4, HistogramBand::p50}, {2, 8, HistogramBand::p50}};
    EXPECT_EQ(OutcomeSeries::smoothed(short_), short_);
}

// The 70 level is left out even when the input has it, and a level missing from the input gets no
// marker. The colour goes with the level and not with the position in the list.
TEST(OutcomeSeries, MarkersAtFiftyEightyFiveAndNinetyFive)
{
    EXPECT_EQ(OutcomeSeries::markers({{50, 2.0}, {70, 2.5}, {85, 3.25}, {95, 4.0}}),
              (std::vector<LevelMarker>{
                  {50, 2.0, NamedColour::green}, {85, 3.25, NamedColour::orange}, {95, 4.0, NamedColour::red}}));
    EXPECT_EQ(OutcomeSeries::markers({{50, 2.0}, {85, 3.0}}),
              (std::vector<LevelMarker>{{50, 2.0, NamedColour::green}, {85, 3.0, NamedColour::orange}}));
    EXPECT_EQ(bandLabel(HistogramBand::tail), "Beyond P95");
    EXPECT_EQ(bandColour(HistogramBand::p70), NamedColour::yellow);
    EXPECT_EQ(sourceLabel(ProvenanceTier::userEstimated), "Your estimate");
    EXPECT_EQ(sourceColour(ProvenanceTier::carriedForward), NamedColour::grey);
}

TEST(ForecastTexts, WeeksAndProvenanceAndWhatIf)
{
    const CivilDate from(2026, 3, 5);
    // Zero and negative distances both read as today. Up to 6 days are counted singly; from 7 on,
    // the days are rounded to the nearest week: 10 / 7 = 1.43 gives 1 and 11 / 7 = 1.57 gives 2.
    const std::pair<int, const char*> weeks[] = {
        {0, "today"},
        {-3, "today"},
        {1, "in 1 day"},
        {6, "in 6 days"},
        {7, "in about 1 week"},
        {10, "in about 1 week"},
        {11, "in about 2 weeks"},
        {17, "in about 2 weeks"},
        {367, "in about 52 weeks"},
    };
    for (const auto& [days, text] : weeks)
        EXPECT_EQ(ForecastTexts::weeksText(from, from.addingDays(days)), text) << days;

    EXPECT_EQ(ForecastTexts::provenanceText({}), "All 0 weeks are finished work.");
    EXPECT_EQ(ForecastTexts::provenanceText(history(12, 0)), "All 12 weeks are finished work.");
    EXPECT_EQ(ForecastTexts::provenanceText(history(9, 3)),
              "9 of 12 weeks are finished work; 3 are cold-start estimate.");

    // The sign is written for a rise as well, and the number keeps at most six significant digits
    // without trailing zeros, so 0.1234567 is cut to 0.123457 and 1000 stays whole.
    EXPECT_EQ(ForecastTexts::whatIfNote(1000), "What-if: throughput +1000%. Not saved.");
    EXPECT_EQ(ForecastTexts::whatIfNote(-12.5), "What-if: throughput -12.5%. Not saved.");
    EXPECT_EQ(ForecastTexts::whatIfNote(0.1234567), "What-if: throughput +0.123457%. Not saved.");

    ByDateForecast forecast;
    forecast.target = CivilDate(2026, 11, 14);
    forecast.wholePeriods = 1;
    EXPECT_EQ(ForecastTexts::byDateHeading(forecast), "By 14 Nov 2026 (1 whole week from today)");
    // Only a count of one takes the singular; zero reads "0 whole weeks".
    forecast.wholePeriods = 0;
    EXPECT_EQ(ForecastTexts::byDateHeading(forecast), "By 14 Nov 2026 (0 whole weeks from today)");
}

// The colour turns green at 85 and orange at 50, measured on the unrounded chance. So 84.6 and
// 85.0 both read 85% but differ in colour, and 49.99 reads 50% and is still red. Judging the
// rounded number would change these cases.
TEST(ResultViews, CommitmentTextRoundsWhileItsColourJudgesTheRawChance)
{
    const std::tuple<double, const char*, NamedColour> cases[] = {
        {84.6, "85% chance of finishing by then", NamedColour::orange},
        {84.5, "85% chance of finishing by then", NamedColour::orange},
        {85.0, "85% chance of finishing by then", NamedColour::green},
        {50.0, "50% chance of finishing by then", NamedColour::orange},
        {49.99, "50% chance of finishing by then", NamedColour::red},
    };
    for (const auto& [chance, text, colour] : cases) {
        CommitmentLine line(CivilDate(2026, 11, 14), chance, "finishing by");
        EXPECT_EQ(line.text(), QString("Commitment 14 Nov 2026: ") + text);
        EXPECT_EQ(line.colour(), colour) << chance;
    }
}

// Each part of the view depends on its own field, so a result with gaps must leave parts out and
// not show them blank. The levels of `dates` and `periods` differ here on purpose: the second card
// says 95%, which proves that the cards follow `dates`.
TEST(ResultViews, WhenResultShowsOnlyWhatTheResultHas)
{
    WhenForecast result;
    result.asOf = CivilDate(2026, 10, 31);
    result.backlog = 0;
    result.inconclusive = true;
    result.dates = {{50, CivilDate(2026, 11, 7)}, {95, CivilDate(2026, 11, 28)}};
    result.periods = {{50, 1.0}, {85, 2.0}};
    result.commitment = CivilDate(2026, 11, 30); // without a confidence: no line
    WhenResultView view(result);
    // The inconclusive flag is set too, but an empty backlog takes precedence over the warning.
    // The same result with 4 tickets left, further down, brings the warning out.
    EXPECT_EQ(view.statusText(), "Nothing remains, so the work is already done.");
    ASSERT_EQ(view.levelCards().size(), 2u);
    EXPECT_EQ(view.levelCards()[1]->levelText(), "95% likely by");
    EXPECT_EQ(view.levelCards()[1]->colour(), colourOf(NamedColour::red));
    EXPECT_EQ(view.commitmentLine(), nullptr);
    EXPECT_EQ(view.outcomeChartWidget(), nullptr) << "no histogram, no chart";
    EXPECT_NE(view.historyChart(), nullptr);
    EXPECT_EQ(view.provenanceText(), "All 0 weeks are finished work.");

    result.backlog = 4;
    EXPECT_EQ(WhenResultView(result).statusText(), "Some simulations never finished within ten years. The history has "
                                                   "too little throughput to forecast reliably.");
}

// The same result drawn both ways. The bins cover weeks 2 and 3, and the empty week added at
// either end makes four points and a domain from 1 to 4.
TEST(ResultViews, TheOutcomeChartAsBarsOrCurve)
{
    WhenForecast result;
    result.asOf = CivilDate(2026, 10, 31);
    result.backlog = 8;
    result.histogram = {bin(2, 6000, HistogramBand::p50), bin(3, 4000, HistogramBand::p85)};
    result.periods = {{50, 2.0}, {85, 3.0}, {95, 3.0}};
    // No day for 95, although `periods` has that level: its rule is still drawn, but the second
    // line of its text stays empty.
    result.dates = {{50, CivilDate(2026, 11, 14)}, {85, CivilDate(2026, 11, 21)}};

    const ChartKit::Chart curve = WhenResultView::outcomeChart(result, true);
    EXPECT_EQ(curve.x.domain, std::pair(1.0, 4.0));
    ASSERT_EQ(curve.series.size(), 1u);
    EXPECT_EQ(curve.series[0].points.size(), 4u);
    EXPECT_TRUE(curve.bars.empty());
    EXPECT_EQ(curve.y.title, "Simulated trials");
    ASSERT_EQ(curve.rules.size(), 3u);
    EXPECT_EQ(curve.rules[1].value, 3.0);
    EXPECT_EQ(curve.rules[1].dashes, (std::vector<double>{5, 4}));
    EXPECT_EQ(curve.rules[1].annotation->lines[0].text, "P85");
    EXPECT_EQ(curve.rules[1].annotation->lines[1].text, "21 Nov");
    EXPECT_EQ(curve.rules[2].annotation->lines[0].text, "P95");
    EXPECT_TRUE(curve.rules[2].annotation->lines[1].text.isEmpty()) << "a level without a day";
    // Positions on the axis are weeks after `asOf`: 2 weeks are 14 days after 31 Oct, which is 14
    // Nov.
    EXPECT_EQ(curve.x.day(2), QDate(2026, 11, 14));
    EXPECT_EQ(curve.x.day(1.5), QDate(2026, 11, 11)); // 10.5 days, halves away from zero
    EXPECT_FALSE(curve.x.day(std::nan("")).isValid());

    const ChartKit::Chart bars = WhenResultView::outcomeChart(result, false);
    ASSERT_EQ(bars.bars.size(), 4u);
    // Index 0 is the added empty week 1, so index 1 is week 2. Its 6000 is the plain count, which
    // shows that bars are not smoothed.
    EXPECT_EQ(bars.bars[1].value, 6000);
    EXPECT_EQ(bars.bars[2].colour, colourOf(NamedColour::orange));
    // The legend has five entries although only two bands occur in this result.
    EXPECT_EQ(bars.legend.size(), 5u);

    WhenResultView view(result);
    ASSERT_NE(view.styleButton(false), nullptr);
    // The argument has the same sense as in outcomeChart(): false stands for bars. The view opens
    // as something the click can change, and the chart widget is read again afterwards to see that
    // it was redrawn.
    view.styleButton(false)->click();
    EXPECT_FALSE(view.showsCurve());
    EXPECT_EQ(view.outcomeChartWidget()->chart().bars.size(), 4u);
}

// A forecast whose outcomes run over New Year years out says the year of each
// tick it labels.
TEST(ResultViews, AnOutcomeChartYearsOutNamesTheYearOfEachTick)
{
    // Week 300 after 5 Mar 2026 falls on 4 Dec 2031 and week 350 on 18 Nov 2032, so the axis
    // crosses a New Year and a label without its year would be ambiguous.
    WhenForecast result;
    result.asOf = CivilDate(2026, 3, 5);
    result.backlog = 900;
    result.histogram = {bin(300, 2000, HistogramBand::p50), bin(336, 6000, HistogramBand::p50),
                        bin(350, 2000, HistogramBand::p85)};
    result.periods = {{50, 336.0}, {85, 350.0}};
    result.dates = {{50, CivilDate(2032, 8, 12)}, {85, CivilDate(2032, 11, 18)}};
    for (const bool curve : {false, true}) {
        const ChartKit::Chart chart = WhenResultView::outcomeChart(result, curve);
        const ChartKit::ChartLayout layout = ChartKit::layoutChart(chart, QRectF(0, 0, 600, 300));
        int shown = 0;
        for (const ChartKit::Tick& tick : layout.xTicks) {
            // An empty rectangle marks a tick whose label is not drawn, so its text does not
            // matter here.
            if (tick.labelRect.isEmpty())
                continue;
            ++shown;
            EXPECT_TRUE(tick.label.endsWith(u' ' + QString::number(chart.x.day(tick.value).year())))
                << tick.label.toStdString();
        }
        // Without this the test would pass when no label is drawn at all, since the loop would
        // then check nothing.
        EXPECT_GE(shown, 2);
    }
}

// The bar takes its colour from the tier of its week, orange for the user's estimate and blue for
// finished work. The legend has four entries although only two tiers occur in the data.
TEST(ResultViews, TheHistoryChartNamesWeeksByTheirLastDay)
{
    std::vector<PeriodCount> weeks = {
        {{CivilDate(2026, 2, 20), CivilDate(2026, 2, 26)}, 4, ProvenanceTier::userEstimated},
        {{CivilDate(2026, 2, 27), CivilDate(2026, 3, 5)}, 6, ProvenanceTier::actual},
    };
    const ChartKit::Chart chart = HistoryChart::chart(weeks);
    EXPECT_EQ(chart.x.categories, QStringList({"26 Feb", "5 Mar"}));
    ASSERT_EQ(chart.bars.size(), 2u);
    EXPECT_EQ(chart.bars[0].colour, colourOf(NamedColour::orange));
    EXPECT_EQ(chart.bars[1].colour, colourOf(NamedColour::blue));
    EXPECT_EQ(chart.bars[1].value, 6);
    ASSERT_EQ(chart.legend.size(), 4u);
    EXPECT_EQ(chart.legend[0].label, "Finished work");
}

// Every chart of a bar a week names each week by its last day, and once the
// weeks run over New Year by its year too: "27 Dec 2026", "3 Jan 2027".
TEST(WeeklyCharts, WeeksOverNewYearAreNamedWithTheirYear)
{
    std::vector<PeriodCount> periods;
    std::vector<WeekThroughput> weeks;
    std::vector<CivilDate> ends;
    for (int i = 0; i < 6; ++i) {
        // The end day is the anchor, because the labels are made from it; the start is six days
        // earlier, so that both days belong to the week.
        const CivilDate end = CivilDate(2026, 12, 13).addingDays(7 * i);
        periods.push_back({{end.addingDays(-6), end}, i + 1, ProvenanceTier::actual});
        weeks.push_back({end.addingDays(-6), end, i + 1});
        ends.push_back(end);
    }
    FlowSeries flow;
    flow.throughput = weeks;
    // The mean of the counts 1 to 6, set by hand because the series is filled in directly here.
    flow.averageThroughput = 3.5;
    const struct {
        const char* what;
        ChartKit::Chart chart;
    } cases[] = {
        {"the forecast's history", HistoryChart::chart(periods)},
        {"the report's throughput", ReportThroughputChart(weeks, 3.5).chart()},
        {"the flow tab's throughput", FlowCharts::throughput(flow)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChartKit::ChartLayout layout = ChartKit::layoutChart(c.chart, QRectF(0, 0, 900, 200));
        // Every week must have its tick, since the loop below pairs ticks and end days by index.
        ASSERT_EQ(layout.xTicks.size(), ends.size());
        for (std::size_t i = 0; i < ends.size(); ++i)
            EXPECT_EQ(layout.xTicks[i].label, displayText(ends[i]));
        // These two are spelled out so that the test does not rest on displayText() alone. The
        // year also appears on weeks that end before New Year.
        EXPECT_EQ(layout.xTicks[2].label, "27 Dec 2026");
        EXPECT_EQ(layout.xTicks[3].label, "3 Jan 2027");
    }
}

// Each case pairs a stored record with the four texts of its row. The rows are written so that a
// missing or unreadable value shortens a text or puts a question mark in it, and the rest of the
// row stays readable.
TEST(ForecastLogRow, TextsOfARecord)
{
    struct Case {
        const char* name;
        ForecastRecordValues values;
        QStringList resultDays; // stored as they might be found in a store
        QString title, summary, chance, context;
    };
    ForecastRecordValues when;
    when.kind = ForecastKind::when;
    when.asOf = CivilDate(2026, 3, 5);
    when.backlog = 12;
    when.samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Three default weeks and nine finished ones, which the row shows as 9/12 real.
    when.provenance = std::vector<ProvenanceTier>(3, ProvenanceTier::systemDefault);
    for (int i = 0; i < 9; ++i)
        when.provenance.push_back(ProvenanceTier::actual);
    when.whatIfPercent = 20;
    when.inconclusive = true;
    when.commitment = CivilDate(2026, 11, 14);
    when.confidencePct = 84.5;

    ForecastRecordValues noConfidence = when;
    // The commitment day stays set, yet the chance line has to be empty, as it has no percentage
    // to show.
    noConfidence.confidencePct.reset();
    noConfidence.whatIfPercent = -25;
    noConfidence.inconclusive = false;

    ForecastRecordValues byDate;
    byDate.kind = ForecastKind::byDate;
    byDate.asOf = CivilDate(2026, 3, 5);
    byDate.backlog = 12;
    byDate.target = CivilDate(2026, 10, 31);
    byDate.resultCounts = {12, 10, 8, 6};
    byDate.confidencePct = 72.5;
    byDate.whatIfPercent = 12.5;

    ForecastRecordValues noTarget = byDate;
    noTarget.target.reset();
    // A chance of zero is a real answer and is still printed, unlike a missing one. A what-if of
    // zero is different: it changes nothing, so its part is left out of the context.
    noTarget.confidencePct = 0;
    noTarget.whatIfPercent = 0;
    // Counts belong to the levels 50, 70, 85 and 95 by position, so a list of two ends the summary
    // after P70.
    noTarget.resultCounts = {3, 2};

    const std::vector<Case> cases = {
        {"when",
         when,
         {"2026-10-31", "2026-11-07", "2026-11-14", "2026-11-28"},
         "When done",
         "P50 31 Oct · P70 7 Nov · P85 14 Nov · P95 28 Nov",
         "Commitment 14 Nov 2026: 85% chance",
         "12 remaining · as of 5 Mar 2026 · 9/12 weeks real · what-if +20% · inconclusive"},
        {"a day that does not read",
         noConfidence,
         {"2026-10-31", "garbage", "2026-11-14"},
         "When done",
         "P50 31 Oct · P85 14 Nov",
         "",
         "12 remaining · as of 5 Mar 2026 · 9/12 weeks real · what-if -25%"},
        {"by date",
         byDate,
         {},
         "How many by 31 Oct 2026",
         "P50 ≥12 · P70 ≥10 · P85 ≥8 · P95 ≥6",
         "73% chance all 12 remaining are done by then",
         "12 remaining · as of 5 Mar 2026 · 0/0 weeks real · what-if +12.5%"},
        {"by date without target",
         noTarget,
         {},
         "How many by ?",
         "P50 ≥3 · P70 ≥2",
         "0% chance all 12 remaining are done by then",
         "12 remaining · as of 5 Mar 2026 · 0/0 weeks real"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForecastRecord record(c.values);
        // The days are set as text after the record is built, which lets a case store one that is
        // not a date. They match the levels by position: with "garbage" in second place P70 drops
        // out, and the third day still belongs to P85.
        record.setResultDays(c.resultDays);
        EXPECT_EQ(ForecastLogRow::titleOf(record), c.title);
        EXPECT_EQ(ForecastLogRow::summaryOf(record), c.summary);
        EXPECT_EQ(ForecastLogRow::chanceOf(record), c.chance);
        EXPECT_EQ(ForecastLogRow::contextOf(record), c.context);
    }

    // An as-of text that does not read leaves its part out; other tiers are not real.
    ForecastRecord odd(when);
    odd.setAsOfDay("not a day");
    // Only the exact text "actual" counts as real, so the capitalised one and the empty one do
    // not, and one week of five is left.
    odd.setProvenance({"actual", "user_estimated", "carried_forward", "Actual", ""});
    odd.setSamples({1, 2, 3, 4, 5});
    odd.setWhatIfPercent(0);
    odd.setInconclusive(false);
    EXPECT_EQ(ForecastLogRow::contextOf(odd), "12 remaining · 1/5 weeks real");
}

TEST(ForecastCards, ColdStartSummaryAndCalibrationLines)
{
    // The estimate is used only with the user's tier: with the default tier, 9.0 is ignored and
    // the text keeps to 5 per week. A user's tier without a number shows a question mark, and
    // numbers keep six significant digits.
    EXPECT_EQ(ColdStartCard::summary(ProvenanceTier::systemDefault, std::nullopt),
              "Weeks before this project existed use the default of 5 tickets per week.");
    EXPECT_EQ(ColdStartCard::summary(ProvenanceTier::systemDefault, 9.0),
              "Weeks before this project existed use the default of 5 tickets per week.");
    EXPECT_EQ(ColdStartCard::summary(ProvenanceTier::userEstimated, 12.3456789),
              "Weeks before this project existed use your estimate of 12.3457 tickets per week.");
    EXPECT_EQ(ColdStartCard::summary(ProvenanceTier::userEstimated, 1000.0),
              "Weeks before this project existed use your estimate of 1000 tickets per week.");
    EXPECT_EQ(ColdStartCard::summary(ProvenanceTier::userEstimated, std::nullopt),
              "Weeks before this project existed use your estimate of ? tickets per week.");

    using Lines = std::array<QString, 3>;
    // The three values are the level, the hits and the number of forecasts judged. 2 of 3 gives
    // 66.7 and reads 67%. With nothing judged there is no share to work out, so the text is "No
    // data" and the last line is empty.
    EXPECT_EQ(AccuracyCard::calibrationLines({85, 2, 3}, "met the date"),
              (Lines{"85% level", "67%", "2 of 3 met the date"}));
    EXPECT_EQ(AccuracyCard::calibrationLines({50, 1, 8}, "reached the count"),
              (Lines{"50% level", "12%", "1 of 8 reached the count"})); // 12.5 rounds to even, as printf does
    EXPECT_EQ(AccuracyCard::calibrationLines({95, 0, 0}, "met the date"), (Lines{"95% level", "No data", ""}));

    AccuracyCard card;
    // Before a report is shown the card has a single text.
    EXPECT_EQ(card.shownTexts().size(), 1);
    AccuracyReport report;
    report.whenOutcomes.resize(1);
    for (int64_t level : accuracyLevels) {
        // Every level has 3 forecasts on this side, so even a level with no hits shows a
        // percentage and not "No data".
        report.whenCalibration.push_back({level, level == 85 ? 2 : 0, 3});
        report.byDateCalibration.push_back({level, 0, 0});
    }
    card.showReport(report);
    const QStringList texts = card.shownTexts();
    EXPECT_TRUE(texts.contains("“When will it be done” forecasts"));
    EXPECT_TRUE(texts.contains("“How many by a date” forecasts"));
    // All four come from the by-date side, where each level has nothing judged.
    EXPECT_EQ(texts.count("No data"), 4);
    EXPECT_TRUE(texts.contains("2 of 3 met the date"));
}
