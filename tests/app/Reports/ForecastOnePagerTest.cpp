/*
 * Checks the one-page customer forecast, first through its text and colour functions alone and
 * then as a rendered PDF. steadyForecast() runs a forecast over a made-up history, pager() joins
 * it to project counts, levels and colours, and render() frames the page, checks that it fits,
 * writes the PDF and hands back the text of page 1 for the tests to search. One test changes the
 * process-wide default QLocale and has to put it back, because other tests in the same process
 * share it.
 */
#include "Reports/ForecastOnePager.h"

#include "Kit/ReportColours.h"
#include "Model/CivilDateConversions.h"
#include "Reports/ReportBuilder.h"

#include <QLocale>

#include <gtest/gtest.h>

#include "PdfSupport.h"

namespace {

// A real run over a steady history of five tickets a week.
WhenForecast steadyForecast(int64_t backlog, int actualWeeks = 12)
{
    ForecastInput input;
    input.asOf = CivilDate(2026, 10, 31);
    input.backlog = backlog;
    // The counts go 3, 4, 5, 6, 7 and start over, so twelve weeks add up to 57, or 4.75 a week.
    for (int i = 0; i < 12; ++i) {
        PeriodCount count;
        count.count = 3 + i % 5;
        // The estimated weeks come first: with actualWeeks 3, entries 0 to 8 are systemDefault and
        // 9 to 11 are actual. The default of 12 leaves no estimates.
        count.provenance = i < 12 - actualWeeks ? ProvenanceTier::systemDefault : ProvenanceTier::actual;
        input.history.push_back(count);
    }
    input.commitment = CivilDate(2026, 12, 18);
    return input.runWhen();
}

// Levels and colours are matched by position, so both lists must keep the same length and order:
// 85 is third and so is orange.
const std::vector<int64_t> levels{50, 70, 85, 95};
const std::vector<QColor> colours{ReportColours::green(), ReportColours::yellow(), ReportColours::orange(),
                                  ReportColours::red()};

// The default summary is a project of 40 tickets with 12 done. Its 28 open tickets need not equal
// the forecast's backlog, which the tests set separately.
ForecastOnePager pager(std::optional<WhenForecast> forecast, ProjectSummary summary = {40, 20, 8, 12, 1, 0, 0},
                       std::optional<ForecastHistoryPoint> previous = std::nullopt)
{
    return ForecastOnePager(std::move(forecast), std::move(previous), summary, levels, colours);
}

ReportMeta meta()
{
    ReportBranding branding;
    branding.preparedBy = QStringLiteral("Sam Reid");
    branding.contact = QStringLiteral("sam@reid.example");
    return {QStringLiteral("Website relaunch"),
            QStringLiteral("Prepared for Ada Byrne, Northwind"),
            Instant(1'793'000'000),
            branding,
            ReportAudience::customer,
            UserCalendar{QTimeZone::utc(), Qt::Monday}};
}

QString render(const ForecastOnePager& page, const QString& name, double* room = nullptr)
{
    const auto content = std::make_shared<ForecastOnePager>(page);
    const ReportFrame frame(meta(), QStringLiteral("Delivery forecast"), QStringLiteral("As of 31 Oct 2026"), 1, 1,
                            content);
    // The height is measured at the width the frame really offers, because wrapped text grows
    // taller as its width shrinks.
    EXPECT_LE(content->heightFor(frame.contentRect().width()), frame.contentRect().height()) << name.toStdString();
    if (room)
        *room = frame.contentRect().height() - content->heightFor(frame.contentRect().width());
    const auto bytes = ReportBuilder::render({frame});
    EXPECT_TRUE(bytes);
    const PdfFile pdf(*bytes, name);
    EXPECT_TRUE(pdf.checks());
    return pdf.pageText(1);
}

} // namespace

TEST(ForecastOnePager, ProgressTexts)
{
    // 1 of 8 is 12.5% and has to round up to 13%, and a project without tickets has to read 0%
    // although the share would divide by zero.
    const std::tuple<int64_t, int64_t, const char*> cases[] = {{0, 0, "0 of 0 tickets done (0%)"},
                                                               {12, 40, "12 of 40 tickets done (30%)"},
                                                               {1, 8, "1 of 8 tickets done (13%)"},
                                                               {40, 40, "40 of 40 tickets done (100%)"}};
    for (const auto& [done, total, text] : cases) {
        ProjectSummary summary;
        summary.done = done;
        summary.total = total;
        EXPECT_EQ(ForecastOnePager::progressText(summary), text);
    }
    EXPECT_EQ(ForecastOnePager::remainingText(1), "for the remaining 1 ticket");
    EXPECT_EQ(ForecastOnePager::remainingText(17), "for the remaining 17 tickets");
}

TEST(ForecastOnePager, ChanceColourFollowsTheUnroundedValue)
{
    // The text rounds but the colour does not: 84.6 reads "85%" and is still orange, because green
    // starts at exactly 85. In the same way 49.9 reads "50%" and stays red.
    const std::tuple<double, const char*, QColor> cases[] = {{84.6, "85%", ReportColours::orange()},
                                                             {85.0, "85%", ReportColours::green()},
                                                             {49.9, "50%", ReportColours::red()},
                                                             {50.0, "50%", ReportColours::orange()},
                                                             {0.5, "1%", ReportColours::red()}};
    for (const auto& [chance, text, colour] : cases) {
        EXPECT_EQ(ForecastOnePager::chanceText(chance), text) << chance;
        EXPECT_EQ(ForecastOnePager::chanceColour(chance), colour) << chance;
    }
}

TEST(ForecastOnePager, MethodNoteCountsInTheUsersLocaleAndNamesEstimatedWeeks)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString allActual = ForecastOnePager::method(steadyForecast(17));
    EXPECT_TRUE(
        allActual.contains("real weekly output 10,000 times against the work that remains. \"85% likely\" means"));
    EXPECT_TRUE(allActual.endsWith("move as work is finished or added."));
    // Three actual weeks out of twelve add the closing sentence about estimates; with twelve out
    // of twelve the text ends one sentence earlier.
    const QString young = ForecastOnePager::method(steadyForecast(17, 3));
    EXPECT_TRUE(young.endsWith(" 3 of the 12 weekly counts used are finished work; the rest are estimates because the "
                               "project is still young."));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(ForecastOnePager::method(steadyForecast(17)).contains(" 10.000 times"));
    // The default locale belongs to the whole process. The checks above are EXPECTs, which go on
    // after a failure, so this line is reached and the German grouping does not leak into later
    // tests.
    QLocale::setDefault(QLocale::c());
}

TEST(ForecastOnePager, FullPageFitsAndReadsAsWritten)
{
    const WhenForecast forecast = steadyForecast(17);
    // An ASSERT, because dates.at(85) below would throw if the run had given no 85% date.
    ASSERT_TRUE(forecast.dates.contains(85));
    ForecastHistoryPoint previous;
    previous.asOf = CivilDate(2026, 10, 17);
    previous.backlog = 25;
    previous.p50 = CivilDate(2026, 11, 20);
    previous.p85 = CivilDate(2026, 11, 27);
    previous.p95 = CivilDate(2026, 12, 4);
    const ForecastOnePager page = pager(forecast, {40, 20, 8, 12, 1, 0, 0}, previous);
    EXPECT_TRUE(page.showsHeadline());
    ASSERT_EQ(page.levelTiles().size(), 4u);
    EXPECT_EQ(page.levelTiles()[2].title, "85% LIKELY BY");
    EXPECT_EQ(page.levelTiles()[2].detail, "2026");

    const QString text = render(page, QStringLiteral("forecast-full"));
    EXPECT_TRUE(text.contains("12 of 40 tickets done (30%)"));
    EXPECT_TRUE(text.contains("85% likely to be finished by"));
    EXPECT_TRUE(text.contains(displayText(forecast.dates.at(85))));
    // The 17 is the forecast's backlog, not the 28 tickets that the summary leaves open.
    EXPECT_TRUE(text.contains("for the remaining 17 tickets"));
    EXPECT_TRUE(text.contains("50% LIKELY BY"));
    EXPECT_TRUE(text.contains(QStringLiteral("Chance of finishing by 18 Dec 2026")));
    EXPECT_TRUE(text.contains("How to read this."));
    EXPECT_TRUE(text.contains("P85"));
    // The PDF breaks long sentences over several lines, so white space is collapsed and just the
    // first 30 characters of each sentence are looked for.
    for (const QString& line : page.narrative())
        EXPECT_TRUE(text.simplified().contains(line.left(30))) << line.toStdString();
}

TEST(ForecastOnePager, InconclusiveDropsOnlyTheHeadline)
{
    WhenForecast forecast = steadyForecast(17);
    // Set after the run, so the dates are still there: all four tiles stay and the headline alone
    // goes.
    forecast.inconclusive = true;
    const ForecastOnePager page = pager(forecast);
    EXPECT_FALSE(page.showsHeadline());
    EXPECT_EQ(page.levelTiles().size(), 4u);
    const QString text = render(page, QStringLiteral("forecast-inconclusive"));
    EXPECT_FALSE(text.contains("85% likely to be finished by"));
    EXPECT_TRUE(text.contains("95% LIKELY BY"));
    EXPECT_TRUE(text.contains("How to read this."));
}

TEST(ForecastOnePager, NoForecastOrNothingLeftSayOnlyThat)
{
    const QString none = render(pager(std::nullopt, {}), QStringLiteral("forecast-none"));
    EXPECT_TRUE(none.contains("0 of 0 tickets done (0%)"));
    EXPECT_TRUE(none.contains("A forecast could not be produced."));

    // With a backlog of 0 the closing sentence takes the place of the tiles and the reading note,
    // even though a forecast was handed in.
    WhenForecast done = steadyForecast(0);
    const QString nothing = render(pager(done, {40, 0, 0, 40, 0, 0, 0}), QStringLiteral("forecast-nothing-left"));
    EXPECT_TRUE(nothing.contains("Nothing remains: all of the planned work is done."));
    EXPECT_FALSE(nothing.contains("LIKELY BY"));
    EXPECT_FALSE(nothing.contains("How to read this."));
}
