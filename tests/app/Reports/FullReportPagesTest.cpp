/*
 * Checks the summary, flow and epics pages of the full report against small hand-made data. data()
 * gives the project counts, forecast() a finished forecast without running a simulation, and
 * ticket() and epic() rows with names long enough to strain the layout. Each test asks a page for
 * its tiles or texts directly, or passes it to render(), which frames it, writes a PDF and returns
 * both, so that the text can be searched and expectPagesWithinRoom() can compare the drawn page
 * with its frame.
 */
#include "Kit/ReportColours.h"
#include "Model/CivilDateConversions.h"
#include "Reports/EpicsPage.h"
#include "Reports/FlowPage.h"
#include "Reports/ReportBuilder.h"
#include "Reports/SummaryPage.h"

#include <QLocale>

#include <gtest/gtest.h>
#include <memory>

#include "PdfSupport.h"
#include "ReportPageChecks.h"

namespace {

const UserCalendar utc{QTimeZone::utc(), Qt::Monday};
// Each level takes the colour at the same position, so the two lists have to be changed together.
const std::vector<int64_t> levels = {50, 70, 85, 95};
const std::vector<QColor> colours = {ReportColours::green(), ReportColours::yellow(), ReportColours::orange(),
                                     ReportColours::red()};

ReportData data()
{
    ReportData made;
    // 15:00 UTC on the report's own day. The flow tests count their ticket times back from this
    // instant rather than from the clock, so their results do not depend on when they run.
    made.generated = utcMidnight(CivilDate(2026, 10, 5)).addingSeconds(15 * 3600.0);
    made.asOf = CivilDate(2026, 10, 5);
    // 20 tickets in all and 10 done, which leaves the 10 that the summary page asks about.
    made.summary = {20, 7, 3, 10, 0, 0, 0};
    return made;
}

WhenForecast forecast()
{
    WhenForecast made;
    made.asOf = CivilDate(2026, 10, 5);
    made.backlog = 10;
    made.iterations = 10'000;
    // Nine finished weeks of 3 tickets, then three estimated weeks of 5: the source of "9 of 12
    // weekly counts".
    for (int i = 0; i < 12; ++i)
        made.history.push_back({{}, i < 9 ? 3 : 5, i < 9 ? ProvenanceTier::actual : ProvenanceTier::systemDefault});
    // Level 70 is left out of both periods and dates on purpose, to show what a page does with a
    // level that has no date.
    made.periods = {{50, 3.2}, {85, 4.5}, {95, 5.1}};
    made.dates = {{50, CivilDate(2026, 10, 28)}, {85, CivilDate(2026, 11, 6)}, {95, CivilDate(2026, 11, 10)}};
    // The runs add up to the 10,000 iterations, and the last figure of each row is the running
    // share: 40, then 40 + 45 = 85, then 100.
    made.histogram = {{3, 4000, 40, 40}, {4, 4500, 45, 85}, {5, 1500, 15, 100}};
    return made;
}

ReportTicketRow ticket(int number, const QString& detail)
{
    return {QUuid::createUuid(), QStringLiteral("WEB-%1").arg(number),
            QStringLiteral("Rework the checkout so that saved cards, vouchers and gift cards all apply in one step"),
            detail};
}

// The due text is the same whether or not the epic is late, so the word "late" found on a page
// must come from the flag.
ReportEpicRow epic(int index, bool late)
{
    return {QUuid::createUuid(),
            QStringLiteral("Phase %1: payments platform migration with a name too long for its column").arg(index),
            3,
            10,
            0.3,
            QStringLiteral("30 Nov 2026"),
            late,
            ReportColours::blue()};
}

ReportMeta meta()
{
    ReportBranding branding;
    branding.preparedBy = QStringLiteral("Sam Reid");
    branding.contact = QStringLiteral("sam@example.com");
    return {QStringLiteral("Website relaunch"),
            QStringLiteral("Internal use only"),
            Instant(1'790'000'000),
            branding,
            ReportAudience::inHouse,
            utc};
}

// The frames are kept beside the PDF because expectPagesWithinRoom() needs both.
struct Rendered {
    std::vector<ReportFrame> frames;
    std::unique_ptr<PdfFile> pdf;
};

Rendered render(std::shared_ptr<const PageContent> page, const QString& name)
{
    Rendered made;
    made.frames.emplace_back(meta(), QStringLiteral("Epics and attention"), std::nullopt, 3, 3, std::move(page));
    const auto bytes = ReportBuilder::render(made.frames);
    EXPECT_TRUE(bytes);
    // A failed render is already reported above; the empty array lets the helper go on without
    // reading an empty optional.
    made.pdf = std::make_unique<PdfFile>(bytes.value_or(QByteArray()), name);
    return made;
}

} // namespace

TEST(SummaryPage, CountTilesAndTheQuestionComeFromTheSummary)
{
    ReportData made = data();
    const SummaryPage quiet(made, levels, colours);
    EXPECT_EQ(quiet.question(), "When will the remaining 10 tickets be done?");
    const auto tiles = quiet.countTiles();
    EXPECT_EQ(tiles[0].value, "10");
    EXPECT_EQ(tiles[2].value + u' ' + tiles[2].detail, "10 of 20");
    EXPECT_EQ(tiles[3].colour, ReportColours::gray());
    EXPECT_EQ(tiles[4].colour, ReportColours::gray());
    made.summary.blocked = 1;
    made.summary.overdue = 2;
    // A new page is built from the changed data. The two tiles that were gray at zero now take
    // their alarm colours, red for one blocked ticket and orange for two overdue ones.
    const auto alarmed = SummaryPage(made, levels, colours).countTiles();
    EXPECT_EQ(alarmed[3].colour, ReportColours::red());
    EXPECT_EQ(alarmed[4].colour, ReportColours::orange());
}

TEST(SummaryPage, ForecastTilesCommitmentAndMethod)
{
    ReportData made = data();
    made.forecast = forecast();
    const SummaryPage page(made, levels, colours);
    const auto tiles = page.levelTiles();
    // No 70% date: no tile, and the others keep their level's colour.
    ASSERT_EQ(tiles.size(), 3u);
    // With 70 missing, 85 moves up to index 1 among the tiles. It must still be orange, the colour
    // at its place in the levels, and not the yellow of index 1.
    EXPECT_EQ(tiles[1].title, "85% LIKELY BY");
    EXPECT_EQ(tiles[1].value, "6 Nov 2026");
    EXPECT_EQ(tiles[1].colour, ReportColours::orange());
    EXPECT_FALSE(page.commitmentText());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(SummaryPage::methodText(*made.forecast),
              "Based on 10,000 simulations. 9 of 12 weekly counts are finished work; the rest are cold-start "
              "estimate.");
    // Grouping such as "10,000" follows the default locale, which the whole process shares, so it
    // is set for this check and then put back.
    QLocale::setDefault(QLocale::system());

    // The chance is rounded to the nearest whole number with halves going up: 72.5 reads 73% and
    // 72.4 reads 72%.
    const std::pair<double, const char*> chances[] = {
        {72.5, "Commitment 31 Oct 2026: 73% chance of finishing by then."},
        {72.4, "Commitment 31 Oct 2026: 72% chance of finishing by then."}};
    for (const auto& [chance, text] : chances) {
        made.forecast->commitment = CivilDate(2026, 10, 31);
        made.forecast->commitmentConfidencePct = chance;
        EXPECT_EQ(SummaryPage(made, levels, colours).commitmentText(), text);
    }
    // A commitment date without a confidence gives no sentence at all, rather than one with a gap.
    made.forecast->commitmentConfidencePct.reset();
    EXPECT_FALSE(SummaryPage(made, levels, colours).commitmentText());
}

TEST(SummaryPage, WithoutAForecastOrWithNothingLeft)
{
    ReportData made = data();
    QString text = render(std::make_shared<SummaryPage>(made, levels, colours), "summary-none").pdf->pageText(1);
    EXPECT_TRUE(text.contains("No forecast could be produced.")) << text.toStdString();
    EXPECT_TRUE(text.contains("REMAINING"));

    made.forecast = forecast();
    // The dates and the commitment stay set, so the checks below show that a backlog of 0 alone
    // hides the tiles, the commitment and the method line.
    made.forecast->backlog = 0;
    made.forecast->commitment = CivilDate(2026, 10, 31);
    made.forecast->commitmentConfidencePct = 90;
    text = render(std::make_shared<SummaryPage>(made, levels, colours), "summary-nothing").pdf->pageText(1);
    EXPECT_TRUE(text.contains("Nothing remains, so the work is already done.")) << text.toStdString();
    EXPECT_FALSE(text.contains("LIKELY BY"));
    EXPECT_FALSE(text.contains("Commitment"));
    EXPECT_FALSE(text.contains("Based on"));

    // Starts from a fresh forecast, because the one above had its backlog set to 0.
    made.forecast = forecast();
    made.forecast->inconclusive = true;
    const auto full = render(std::make_shared<SummaryPage>(made, levels, colours), "summary-inconclusive");
    EXPECT_TRUE(full.pdf->pageText(1).simplified().contains("Some simulations never finished within ten years"));
    expectPagesWithinRoom(*full.pdf, full.frames);
}

TEST(FlowPage, NothingFinishedShowsDashesAndTheSentence)
{
    ReportData made = data();
    FlowTicket open;
    open.id = QUuid::createUuid();
    open.createdAt = made.generated.addingSeconds(-20 * 86'400.0);
    open.startedAt = made.generated.addingSeconds(-10 * 86'400.0);
    open.inProgressNow = true;
    // A single ticket, started ten days ago and not finished. Throughput is then a true 0.0, while
    // the cycle times have nothing to measure and show a dash.
    made.flowTickets = {open};
    const auto page = std::make_shared<FlowPage>(made, utc);
    const auto tiles = page->tiles();
    EXPECT_EQ(tiles[0].value, "0.0");
    EXPECT_EQ(tiles[1].value, QStringLiteral("\u2013"));
    EXPECT_EQ(tiles[2].value, QStringLiteral("\u2013"));
    EXPECT_EQ(page->figures().weeks.size(), 12u);
    EXPECT_EQ(page->figures().flow.size(), 84u);
    // The range counts both ends: 14 July to 5 October is 84 days, or twelve whole weeks.
    EXPECT_EQ(page->figures().since, utcMidnight(CivilDate(2026, 7, 14)));
    // The stacked areas: done at the bottom, in progress on it, not started on top.
    const ChartKit::Chart chart = page->flowChart();
    ASSERT_EQ(chart.series.size(), 3u);
    // Nothing is done and one ticket is in progress, so the middle area ends at 0 + 1 = 1 and the
    // area above it starts there.
    EXPECT_EQ(chart.series[1].points.back().y(), 1);
    EXPECT_EQ(chart.series[2].lower.back(), 1);
    const QString text = render(page, "flow-nothing-finished").pdf->pageText(1);
    EXPECT_TRUE(text.contains("No tickets finished in this range.")) << text.toStdString();
    EXPECT_TRUE(text.contains("Throughput, last 12 weeks"));
}

TEST(FlowPage, CycleTimeTilesSwitchDecimalsAtTen)
{
    ReportData made = data();
    for (double days : {9.96, 9.96, 12.4}) {
        FlowTicket done;
        done.id = QUuid::createUuid();
        done.completedAt = made.generated.addingSeconds(-86'400.0);
        // Start and finish are set exactly the cycle time apart, so the dates and cycleDays tell
        // the same story.
        done.startedAt = done.completedAt->addingSeconds(-days * 86'400);
        done.createdAt = *done.startedAt;
        done.cycleDays = days;
        made.flowTickets.push_back(done);
    }
    const auto tiles = FlowPage(made, utc).tiles();
    // The number of decimals is chosen before rounding: 9.96 is below ten, keeps one decimal and
    // reads 10.0, while 12.4 is above ten and reads 12.
    EXPECT_EQ(tiles[1].value, "10.0 d");
    EXPECT_EQ(tiles[2].value, "12 d");
}

TEST(EpicsPage, LimitsTheirMoreLinesAndLateEpics)
{
    // The arguments are the length of the list and its limit: 15 - 12 leaves 3. A list exactly at
    // its limit has no line, and a limit of 0 still counts what is hidden.
    EXPECT_EQ(EpicsPage::moreText(15, 12), "and 3 more");
    EXPECT_FALSE(EpicsPage::moreText(12, 12));
    EXPECT_EQ(EpicsPage::moreText(8, 6), "and 2 more");
    EXPECT_EQ(EpicsPage::moreText(1, 0), "and 1 more");
    EXPECT_EQ(EpicsPage::dueText(epic(1, true)), "30 Nov 2026 late");
    ReportEpicRow undated = epic(2, false);
    undated.dueText = QStringLiteral("\u2013");
    EXPECT_EQ(EpicsPage::dueText(undated), QStringLiteral("\u2013"));

    const QString text = render(std::make_shared<EpicsPage>(data(), 12, 6), "epics-empty").pdf->pageText(1);
    for (const char* empty : {"This project has no epics.", "No open tickets are blocked.",
                              "No open tickets are past their due date.", "Nothing is in progress."})
        EXPECT_TRUE(text.contains(empty)) << empty;
}

TEST(EpicsPage, TwelveEpicsAndThreeFullListsOfLongTitlesFitOnePage)
{
    ReportData made = data();
    // Even numbers are late. Of the twelve epics shown, 0 to 11, those are 0, 2, 4, 6, 8 and 10,
    // hence six "late" texts below.
    for (int i = 0; i < 15; ++i)
        made.epics.push_back(epic(i, i % 2 == 0));
    // Eight tickets per list against a limit of six. The numbers start at 0, 20 and 40 so that the
    // lists cannot be confused: the oldest list shows WEB-40 to WEB-45 and hides WEB-46.
    for (int i = 0; i < 8; ++i) {
        made.blocked.push_back(ticket(i, QStringLiteral("blocked by WEB-100, WEB-101, WEB-102")));
        made.overdue.push_back(ticket(20 + i, QStringLiteral("due 3 Mar, 14 days late")));
        made.oldest.push_back(ticket(40 + i, QStringLiteral("22 days in progress")));
    }
    const auto page = render(std::make_shared<EpicsPage>(made, 12, 6), "epics-full");
    const QString text = page.pdf->pageText(1);
    EXPECT_TRUE(text.contains("and 3 more")) << text.toStdString();
    EXPECT_EQ(text.count("and 2 more"), 3);
    EXPECT_EQ(text.count("30 Nov 2026 late"), 6);
    EXPECT_TRUE(text.contains("Phase 11:"));
    EXPECT_FALSE(text.contains("Phase 12:"));
    EXPECT_TRUE(text.contains("WEB-45"));
    EXPECT_FALSE(text.contains("WEB-46"));
    expectPagesWithinRoom(*page.pdf, page.frames);
}

TEST(EpicsPage, CountsOfThousandsAndLongReferencesReadWholeBesideLongNames)
{
    // 300 letters without a space offer no place to wrap, so the name has to be cut to leave room
    // for the count or the reference beside it.
    const QString longName = QString(300, u'N');
    ReportData made = data();
    ReportEpicRow big = epic(0, false);
    big.name = longName;
    big.done = 1100;
    big.total = 3610;
    made.epics.push_back(big);
    ReportTicketRow blocked = ticket(12345, QStringLiteral("flagged as blocked"));
    blocked.reference = QStringLiteral("SHOPPI-12345");
    blocked.title = longName;
    made.blocked.push_back(blocked);
    const auto page = render(std::make_shared<EpicsPage>(made, 12, 6), "epics-page-thousands");
    const QString text = page.pdf->pageText(1);
    EXPECT_TRUE(text.contains("1100/3610")) << text.toStdString();
    EXPECT_TRUE(text.contains("SHOPPI-12345")) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("N\u2026")), 2) << "both long texts give way";
    expectPagesWithinRoom(*page.pdf, page.frames);
}
