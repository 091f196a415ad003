/*
 * Checks the pages of the in-house report: forecast history, risks, accuracy, workload and flow
 * health. Builders such as point(), risk(), epic() and person() make rows from an index, so that
 * expected dates and counts can be worked out by hand. The tests query a page's texts, tiles and
 * chart directly, split long lists with the static pages() functions for the size that room()
 * gives, and pass the result to render(). The PDF is then read back, and expectPagesWithinRoom()
 * compares what was drawn with the frames. The chart tests lay charts out themselves to compare
 * positions.
 */
#include "Kit/ChartKit.h"
#include "Kit/DayText.h"
#include "Kit/ReportColours.h"
#include "Kit/ViewHelpers.h"
#include "Model/CivilDateConversions.h"
#include "Reports/AccuracyPage.h"
#include "Reports/FlowHealthPage.h"
#include "Reports/ForecastHistoryPage.h"
#include "Reports/ReportBuilder.h"
#include "Reports/RiskPage.h"
#include "Reports/WorkloadPage.h"

#include <QBuffer>
#include <QDateTime>
#include <QPdfWriter>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include "PdfSupport.h"
#include "ReportPageChecks.h"

namespace {

const UserCalendar utc{QTimeZone::utc(), Qt::Monday};

ReportMeta meta()
{
    ReportBranding branding;
    branding.preparedBy = QStringLiteral("Sam Reid");
    branding.contact = QStringLiteral("sam@example.com");
    return {QStringLiteral("Website relaunch"),
            QStringLiteral("Internal: for Priya"),
            Instant(1'790'000'000),
            branding,
            ReportAudience::inHouse,
            utc};
}

// The pages framed as one report under one title, rendered and kept for a look.
struct Rendered {
    // Kept beside the PDF because expectPagesWithinRoom() compares the two.
    std::vector<ReportFrame> frames;
    std::unique_ptr<PdfFile> pdf;
};

// A template because each test passes a vector of shared pointers to its own page class, and a
// vector of pointers to one class does not convert to a vector of pointers to another.
template <class Page>
Rendered render(const std::vector<std::shared_ptr<Page>>& pages, const QString& title, const QString& name)
{
    Rendered made;
    // Each page is numbered from 1 and told the total, which is where the "Page 2 of" line on a
    // continued page comes from.
    for (size_t i = 0; i < pages.size(); ++i)
        made.frames.emplace_back(meta(), title, QStringLiteral("As of 5 Oct 2026"), int64_t(i + 1),
                                 int64_t(pages.size()), pages[i]);
    const auto bytes = ReportBuilder::render(made.frames);
    EXPECT_TRUE(bytes);
    // A failed render is already reported above; the empty array keeps this line from reading an
    // empty optional.
    made.pdf = std::make_unique<PdfFile>(bytes.value_or(QByteArray()), name);
    return made;
}

// The room of an internal page with a subtitle, as the builder plans it.
QRectF room()
{
    // The frame is asked for its geometry alone and is never drawn, so it needs no content. Its
    // subtitle is the one render() uses, so that pages split for this room are framed with the
    // same lines above them.
    return ReportFrame(meta(), "Risks and blockers", QStringLiteral("As of 5 Oct 2026"), 1, 2, nullptr).contentRect();
}

// Runs lie a week apart from 3 September 2026: index 1 is 10 September and index 11 is 19
// November. The 50% and 95% dates stay fixed, and p85Offset moves the 85% date away from 20
// November, so an expected movement is the difference of two offsets.
ForecastHistoryPoint point(int index, int p85Offset, std::optional<CivilDate> commitment = std::nullopt,
                           std::optional<double> confidence = std::nullopt)
{
    const CivilDate asOf = CivilDate(2026, 9, 3).addingDays(7 * index);
    return {QUuid::createUuid(),
            utcMidnight(asOf).addingSeconds(3600),
            asOf,
            30 - index,
            CivilDate(2026, 11, 1),
            CivilDate(2026, 11, 20).addingDays(p85Offset),
            CivilDate(2026, 12, 10),
            commitment,
            confidence};
}

const QString longTitle = QStringLiteral("Rework the checkout so that saved cards, vouchers and gift cards all apply "
                                         "in one step without a reload of the page");

// The flag is separate from the detail text: it marks a ticket that needs attention, and a ticket
// may stand in a list without it.
RiskTicket risk(int number, const QString& detail, bool flagged,
                std::optional<QString> assignee = QStringLiteral("Ines Marr"))
{
    return {QUuid::createUuid(), QStringLiteral("WEB-%1").arg(number), longTitle, std::move(assignee), detail, flagged};
}

EpicStatusRow epic(int index, EpicStatus status, std::optional<CivilDate> due = CivilDate(2026, 11, 30))
{
    EpicStatusRow row;
    row.id = QUuid::createUuid();
    row.name = QStringLiteral("Payments platform migration, phase %1 of many").arg(index);
    row.total = 10;
    row.done = 3;
    row.due = due;
    row.status = status;
    return row;
}

// Every list of the risk page at or beyond its limit.
RiskReport fullRisks(int breaches)
{
    RiskReport risks;
    // Eleven tickets per list against the limit of 8 that the tests use, which leaves 3 hidden in
    // each. The numbers start at 0, 20 and 40, so no reference appears in two lists.
    for (int i = 0; i < 11; ++i) {
        risks.blocked.push_back(risk(i, QStringLiteral("waiting on WEB-100, WEB-101"), true));
        risks.overdue.push_back(risk(20 + i, QStringLiteral("due 3 Mar 2026, 14 days late"), true));
        risks.ageing.push_back(
            risk(40 + i, QStringLiteral("22 days in progress, older than 85% of finished work"), true));
    }
    // Each column holds 7 tickets against a limit of 5. The caller picks how many there are: one
    // fits on a page with everything else, and 70 force a second page.
    for (int i = 0; i < breaches; ++i)
        risks.wipBreaches.push_back({QUuid::createUuid(), QStringLiteral("Column %1").arg(i), 7, 5});
    // Six late and five at risk, together more than the 8 rows allowed, so the page has to choose
    // between them.
    for (int i = 0; i < 6; ++i)
        risks.lateEpics.push_back(epic(i, EpicStatus::late));
    for (int i = 0; i < 5; ++i)
        risks.atRiskEpics.push_back(epic(10 + i, EpicStatus::atRisk));
    risks.p85CycleDays = 6.5;
    return risks;
}

// The last three counts are the index modulo 3, 4 and 5. For rows 0, 1 and 2 each of them adds up
// to 0 + 1 + 2 = 3, which the tile test relies on.
WorkloadRow person(int index, int64_t notStarted, int64_t inProgress)
{
    return {QStringLiteral("P%1").arg(index),
            QStringLiteral("Person %1 with a name far too long for its column").arg(index),
            notStarted,
            inProgress,
            index % 3,
            index % 4,
            index % 5};
}

// The chart laid out as the page draws it: on a PDF page, as wide as the room.
ChartKit::ChartLayout laidOutOnAPage(const ChartKit::Chart& chart)
{
    // Declared before the writer so that it is destroyed after it: the writer keeps a pointer to
    // the buffer and may still write to it while closing.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one device unit is one PDF point, so text is measured on the scale of
    // the rectangle below.
    writer.setResolution(72);
    return ChartKit::layoutChart(chart, QRectF(0, 0, room().width(), 230), &writer);
}

// Where the run axis of `layout` places `day`: that of its first tick moved
// by whole days, so a day without a tick of its own is placed as a reader would.
double placeOfDay(const ChartKit::Chart& chart, const ChartKit::ChartLayout& layout, QDate day)
{
    // Needs at least one tick, so callers check that first. The day is found by counting: if the
    // first tick is 14 December, the 17th lies three day widths to its right. The width of a day
    // is the distance between second 0 and second 86,400, which holds because the axis is linear.
    const ChartKit::Tick& tick = layout.xTicks.front();
    const double perDay = layout.xPosition(86'400) - layout.xPosition(0);
    return tick.position + double(chart.x.day(tick.value).daysTo(day)) * perDay;
}

// Every tick of both axes shows its label, the day it stands for, and has a
// grid line across the plot; no grid line stands anywhere else.
void expectTicksLabelledOverGridLines(const ChartKit::Chart& chart, const ChartKit::ChartLayout& layout)
{
    const QRectF& plot = layout.plot;
    // The first pass takes the run axis, whose grid lines are upright, and the second the date
    // axis, whose lines are level.
    for (const bool upright : {true, false}) {
        const std::vector<ChartKit::Tick>& ticks = upright ? layout.xTicks : layout.yTicks;
        const ChartKit::Scale& scale = upright ? chart.x : chart.y;
        for (const ChartKit::Tick& tick : ticks) {
            SCOPED_TRACE((upright ? "run axis, " : "date axis, ") + tick.label.toStdString());
            EXPECT_FALSE(tick.labelRect.isEmpty());
            const QDate day = scale.day(tick.value);
            // Either form will do here, with the year or without it; the tests that care which one
            // is used check it themselves.
            EXPECT_TRUE(tick.label == axisDayText(day, false) || tick.label == axisDayText(day, true));
            // The line has to run from edge to edge of the plot at the tick's own position.
            // Counting exactly one also catches a line drawn twice.
            const QLineF across = upright ? QLineF(tick.position, plot.top(), tick.position, plot.bottom())
                                          : QLineF(plot.left(), tick.position, plot.right(), tick.position);
            EXPECT_EQ(std::count(layout.grid.begin(), layout.grid.end(), across), 1);
        }
    }
    // Each tick has its one line by now, so equal totals mean that no line is left over without a
    // tick.
    EXPECT_EQ(layout.grid.size(), layout.xTicks.size() + layout.yTicks.size());
}

} // namespace

// ---- Forecast history ------------------------------------------------------

TEST(ForecastHistoryPage, MovementSentences)
{
    const QString opening = QStringLiteral("Since the first forecast (3 Sep 2026)");
    // The sign picks "later" or "earlier" and the text shows the size without it. One day is
    // singular in both directions, and 0 has a wording of its own.
    const std::pair<int64_t, const char*> cases[] = {
        {12, "Since the first forecast (3 Sep 2026), the 85% date has moved later by 12 days."},
        {1, "Since the first forecast (3 Sep 2026), the 85% date has moved later by 1 day."},
        {-1, "Since the first forecast (3 Sep 2026), the 85% date has moved earlier by 1 day."},
        {-9, "Since the first forecast (3 Sep 2026), the 85% date has moved earlier by 9 days."},
        {0, "Since the first forecast (3 Sep 2026), the 85% date has not moved."},
    };
    for (const auto& [days, text] : cases)
        EXPECT_EQ(ForecastHistoryPage::sentence(opening, days), text);

    // Two points: both sentences compare the same two forecasts.
    const ForecastHistoryPage two({point(0, 0), point(1, -1)});
    // The 85% dates are 20 and 19 November. With two points the first forecast is also the
    // previous one, and still both sentences are given.
    EXPECT_EQ(two.movement(),
              QStringList({"Since the first forecast (3 Sep 2026), the 85% date has moved earlier by 1 day.",
                           "Since the previous forecast (3 Sep 2026), the 85% date has moved earlier by 1 day."}));
    // The 85% dates are 20, 25 and 25 November: five days later than the first forecast, unmoved
    // since the previous one.
    const ForecastHistoryPage three({point(0, 0), point(1, 5), point(2, 5)});
    EXPECT_EQ(three.movement()[0], "Since the first forecast (3 Sep 2026), the 85% date has moved later by 5 days.");
    EXPECT_EQ(three.movement()[1], "Since the previous forecast (10 Sep 2026), the 85% date has not moved.");
    // One forecast has nothing to be compared with, so there is no sentence.
    EXPECT_TRUE(ForecastHistoryPage({point(0, 0)}).movement().isEmpty());
}

TEST(ForecastHistoryPage, TableShowsTheNewestTenAndCountsTheRest)
{
    std::vector<ForecastHistoryPoint> points;
    for (int i = 0; i < 12; ++i)
        points.push_back(point(i, i));
    // Both sides of the limit of ten: exactly ten has no line, eleven has it in the singular and
    // twelve in the plural.
    const std::pair<size_t, std::optional<QString>> cases[] = {
        {1, std::nullopt}, {10, std::nullopt}, {11, "1 older forecast not shown"}, {12, "2 older forecasts not shown"}};
    for (const auto& [count, older] : cases) {
        const ForecastHistoryPage page(std::vector(points.begin(), points.begin() + long(count)));
        EXPECT_EQ(page.olderText(), older) << count;
        const auto rows = page.tableTexts();
        ASSERT_EQ(rows.size(), std::min<size_t>(count, 10));
        // Points go in oldest first and the table lists them newest first, so the last point of
        // the slice is the first row.
        EXPECT_EQ(rows.front()[0], displayText(points[count - 1].asOf));
    }
    const auto rows = ForecastHistoryPage(points).tableTexts();
    // Index 11 worked out: 3 September + 77 days is 19 November, 20 November + 11 days is 1
    // December, and the backlog is 30 - 11 = 19. The dash stands for the missing commitment. The
    // tenth row is then index 2, or 17 September.
    EXPECT_EQ(rows[0], QStringList({"19 Nov 2026", "1 Nov", "1 Dec", "10 Dec", "19", "\u2014"}));
    EXPECT_EQ(rows[9][0], "17 Sep 2026");
}

TEST(ForecastHistoryPage, AgreedTextsAndTheRuleOfTheNewestPointOnly)
{
    // Three stages: no commitment gives a dash, a date alone stands alone, and a confidence
    // follows rounded with halves going up, 72.5 to 73% and 72.4 to 72%.
    EXPECT_EQ(ForecastHistoryPage::agreed(point(0, 0)), QStringLiteral("\u2014"));
    EXPECT_EQ(ForecastHistoryPage::agreed(point(0, 0, CivilDate(2026, 10, 31))), "31 Oct");
    EXPECT_EQ(ForecastHistoryPage::agreed(point(0, 0, CivilDate(2026, 10, 31), 72.5)), "31 Oct, 73%");
    EXPECT_EQ(ForecastHistoryPage::agreed(point(0, 0, CivilDate(2026, 10, 31), 72.4)), "31 Oct, 72%");

    // The older point has a commitment and the newest has none. The chart draws no rule for it,
    // but the table still shows it, in row 1 because the newest comes first.
    const ForecastHistoryPage olderOnly({point(0, 0, CivilDate(2026, 10, 31), 50), point(1, 2)});
    EXPECT_TRUE(olderOnly.chart().rules.empty());
    EXPECT_EQ(olderOnly.tableTexts()[1][5], "31 Oct, 50%");
    const ForecastHistoryPage newest({point(0, 0), point(1, 2, CivilDate(2026, 12, 24))}, utc);
    ASSERT_EQ(newest.chart().rules.size(), 1u);
    // The rule lies at noon of the committed day in the user's calendar. The forecast dates are
    // placed by the same localNoon(), so a rule and a dot of one day share a height.
    EXPECT_EQ(newest.chart().rules[0].value, localNoon(CivilDate(2026, 12, 24), utc).secondsSince1970);

    const auto lines = newest.lines();
    // Two points with three levels each, grouped by point: 0 to 2 belong to the first and 3 to 5
    // to the second, each in the order 50, 85, 95. That is why index 1 and index 4 are the two 85%
    // entries.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1].level, "85%");
    // The id joins the level to the point's own id in capitals without braces, so the three
    // entries of one forecast stay distinct.
    EXPECT_EQ(lines[1].id, "85-" + newest.points()[0].id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(lines[4].date, localNoon(newest.points()[1].p85, utc));
}

TEST(ForecastHistoryPage, EmptyAndSingleHistoriesSayWhyThereIsNoChart)
{
    // With no forecasts the page still renders, with its explanation, but without the heading of
    // an empty table.
    const auto empty =
        render(std::vector{std::make_shared<ForecastHistoryPage>(std::vector<ForecastHistoryPoint>{}, utc)},
               "Forecast history", "history-empty");
    QString text = empty.pdf->pageText(1).simplified();
    EXPECT_TRUE(text.contains("No forecasts have been logged yet.")) << text.toStdString();
    EXPECT_TRUE(text.contains("Lines that stay level mean a stable plan"));
    EXPECT_FALSE(text.contains("Logged forecasts"));

    // A single forecast gives no movement to draw, so a sentence replaces the chart, while the
    // table still lists the one row.
    const auto single = render(std::vector{std::make_shared<ForecastHistoryPage>(std::vector{point(0, 0)}, utc)},
                               "Forecast history", "history-single");
    text = single.pdf->pageText(1).simplified();
    EXPECT_TRUE(text.contains("Only one forecast has been logged")) << text.toStdString();
    EXPECT_FALSE(text.contains("How the 85% date has moved"));
    EXPECT_TRUE(text.contains("Logged forecasts"));
}

TEST(ForecastHistoryPage, ThousandPointsKeepToOnePage)
{
    std::vector<ForecastHistoryPoint> points;
    for (int i = 0; i < 1000; ++i)
        points.push_back(point(i % 60, i % 17, CivilDate(2027, 1, 10), 40));
    const auto page = std::make_shared<ForecastHistoryPage>(points, utc);
    const auto made = render(std::vector{page}, "Forecast history", "history-thousand");
    EXPECT_TRUE(made.pdf->checks());
    // 1000 points less the ten in the table.
    EXPECT_TRUE(made.pdf->pageText(1).contains("990 older forecasts not shown"));
    expectPagesWithinRoom(*made.pdf, made.frames);
}

// Runs a year apart read with their year on both axes of the chart, as the
// page read back from the PDF shows; runs within a year keep "d MMM".
TEST(ForecastHistoryPage, ChartTicksOfRunsAYearApartCarryTheYear)
{
    // The middle dates move along with the run, so the date axis spans years as well. The runs
    // fall on 27 October of 2024, 2025 and 2026, and the last 95% date, 120 days on, is in
    // February 2027, which is why four years are accepted below.
    const auto yearly = [](int index) {
        ForecastHistoryPoint made = point(0, 0);
        const CivilDate asOf = CivilDate(2024, 10, 27).addingDays(365 * index);
        made.runAt = utcMidnight(asOf).addingSeconds(3600);
        made.asOf = asOf;
        made.p50 = asOf.addingDays(60);
        made.p85 = asOf.addingDays(90);
        made.p95 = asOf.addingDays(120);
        return made;
    };
    const ForecastHistoryPage years({yearly(0), yearly(1), yearly(2)}, utc);
    const ChartKit::ChartLayout layout = ChartKit::layoutChart(years.chart(), QRectF(0, 0, 500, 230));
    // Two ticks at least, so that the loop below has something to check and front() is valid
    // further down.
    ASSERT_GE(layout.xTicks.size(), 2u);
    for (const auto* ticks : {&layout.xTicks, &layout.yTicks})
        for (const ChartKit::Tick& tick : *ticks)
            EXPECT_TRUE(tick.label.endsWith(QStringLiteral(" 2024")) || tick.label.endsWith(QStringLiteral(" 2025"))
                        || tick.label.endsWith(QStringLiteral(" 2026")) || tick.label.endsWith(QStringLiteral(" 2027")))
                << tick.label.toStdString();

    const ForecastHistoryPage weeks({point(0, 0), point(1, 3), point(2, 5)}, utc);
    // "3 Sep" holds exactly one space; a year would add a second.
    for (const ChartKit::Tick& tick : ChartKit::layoutChart(weeks.chart(), QRectF(0, 0, 500, 230)).xTicks)
        EXPECT_EQ(tick.label.count(u' '), 1) << tick.label.toStdString();

    const auto made =
        render(std::vector{std::make_shared<ForecastHistoryPage>(std::vector{yearly(0), yearly(1), yearly(2)}, utc)},
               "Forecast history", "history-years");
    const QString text = made.pdf->pageText(1).simplified();
    // The page draws its chart at its own width, so its ticks need not all be those of the
    // 500-wide layout. The first one is enough to show that the year reaches the PDF.
    EXPECT_TRUE(text.contains(layout.xTicks.front().label)) << text.toStdString();
}

// Forecasts logged at any hour, in any zone: each dot stands over the day it
// was logged on in the user's calendar, on that day's tick where it has one (a
// run at 23:59 too, and the next one at 00:01 over the next day's), runs of a
// few days tick those days and no other, and every dot (the 95% one, at the
// top, too) is drawn whole inside the plot.
TEST(ForecastHistoryPage, EachRunStandsOverItsOwnDaysTickWhateverTheHour)
{
    struct Run {
        QDate day;
        QTime time; // in the user's zone
    };
    const QDate seventeenth(2026, 12, 17);
    const QDate eighteenth(2026, 12, 18);
    // An empty tick list means that the exact ticks are not checked for that case; the positions
    // of the dots still are.
    struct Case {
        std::string what;
        std::vector<Run> runs;
        std::vector<QDate> ticks; // every one, where it matters
    };
    std::vector<Case> cases;
    // Times from just after midnight to just before it. The added 20 and 40 seconds keep even the
    // latest case on one day: 23:59:00, 23:59:20 and 23:59:40.
    for (const QTime time : {QTime(0, 1), QTime(12, 0), QTime(20, 0), QTime(22, 35), QTime(22, 53), QTime(23, 59)})
        cases.push_back({"three at " + time.toString("HH:mm").toStdString(),
                         {{seventeenth, time}, {seventeenth, time.addSecs(20)}, {seventeenth, time.addSecs(40)}},
                         {seventeenth}});
    // Two minutes apart and yet on two days, so two ticks are expected and each dot belongs over
    // its own.
    cases.push_back({"at 23:59 and at 00:01",
                     {{seventeenth, QTime(23, 59)}, {eighteenth, QTime(0, 1)}},
                     {seventeenth, eighteenth}});
    // No run was logged on 16 December, but a span this short ticks each day in it, so the 16th is
    // expected too.
    cases.push_back({"over several days",
                     {{QDate(2026, 12, 14), QTime(9, 0)},
                      {QDate(2026, 12, 15), QTime(23, 59)},
                      {seventeenth, QTime(0, 1)},
                      {seventeenth, QTime(22, 53)}},
                     {QDate(2026, 12, 14), QDate(2026, 12, 15), QDate(2026, 12, 16), seventeenth}});
    cases.push_back(
        {"weeks apart",
         {{QDate(2026, 9, 3), QTime(22, 53)}, {QDate(2026, 9, 10), QTime(10, 0)}, {QDate(2026, 9, 17), QTime(23, 59)}},
         {}});

    // Zones far apart on both sides of UTC, one with a 45-minute offset. In Pago Pago, eleven
    // hours behind, 22:53 is already 09:53 of the next day in UTC; in Kiritimati, fourteen hours
    // ahead, 00:01 is still the day before. A day taken in UTC would therefore be wrong.
    for (const char* zone :
         {"UTC", "Europe/Berlin", "Pacific/Kiritimati", "Pacific/Pago_Pago", "America/Sao_Paulo", "Asia/Kathmandu"}) {
        const UserCalendar calendar{QTimeZone(zone), Qt::Monday};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + ", " + c.what);
            std::vector<ForecastHistoryPoint> points;
            for (const Run& run : c.runs) {
                // The running number moves the 85% date on by a day per run, so the dots of that
                // level differ in height as well.
                ForecastHistoryPoint made = point(0, int(points.size()));
                made.asOf = CivilDate(run.day.year(), run.day.month(), run.day.day());
                // The time is read as wall time in the user's zone, so run.day is the day the dot
                // has to stand over, whatever day it is in UTC.
                made.runAt = Instant::fromDateTime(QDateTime(run.day, run.time, calendar.timeZone));
                points.push_back(made);
            }
            const ForecastHistoryPage page(points, calendar);
            const ChartKit::Chart chart = page.chart();
            const ChartKit::ChartLayout layout = ChartKit::layoutChart(chart, QRectF(0, 0, 500, 230));

            // Named in the user's language, as every axis of days is, and each label shown.
            expectTicksLabelledOverGridLines(chart, layout);
            QStringList ticks;
            for (const ChartKit::Tick& tick : layout.xTicks)
                ticks << tick.label;
            if (!c.ticks.empty()) {
                QStringList expected;
                for (const QDate& day : c.ticks)
                    expected << axisDayText(day, false);
                EXPECT_EQ(ticks, expected) << ticks.join(", ").toStdString();
            }

            // Three dots per level, the runs' in their order.
            ASSERT_EQ(chart.points.size(), 3 * points.size());
            ASSERT_FALSE(layout.xTicks.empty());
            for (size_t i = 0; i < chart.points.size(); ++i) {
                const ChartKit::PointMark& dot = chart.points[i];
                // Dots come level by level with the runs in order inside each, so the remainder
                // gives the run: with three runs, dot 4 is the second level's dot for run 1.
                const QDate day = c.runs[i % points.size()].day;
                // Compared with a place counted from the first tick, which also works for a day
                // that has no tick of its own, as may happen when the runs are weeks apart.
                EXPECT_NEAR(layout.xPosition(dot.point.x()), placeOfDay(chart, layout, day), 0.01)
                    << "run " << i % points.size();
                const auto tick =
                    std::find_if(layout.xTicks.begin(), layout.xTicks.end(),
                                 [&](const ChartKit::Tick& t) { return t.label == axisDayText(day, false); });
                // Where the day does have a tick, the dot must stand exactly on it.
                if (tick != layout.xTicks.end()) {
                    EXPECT_NEAR(layout.xPosition(dot.point.x()), tick->position, 0.01) << "run " << i % points.size();
                }

                // The mark's size is taken as the square of its diameter, so the root gives the
                // width of the box drawn around the dot's centre.
                const double diameter = std::sqrt(dot.size);
                const QRectF drawn(layout.xPosition(dot.point.x()) - diameter / 2,
                                   layout.yPosition(dot.point.y()) - diameter / 2, diameter, diameter);
                // The whole box is tested, not just the centre: a dot centred on the edge of the
                // plot would lose half of itself.
                EXPECT_TRUE(layout.plot.contains(drawn))
                    << "a dot at " << drawn.x() << "," << drawn.y() << " of a plot from " << layout.plot.x() << ","
                    << layout.plot.y();
            }
            EXPECT_GE(layout.yTicks.size(), 2u);
        }
    }

    // As the PDF shows it: three forecasts logged late in the evening are
    // under their own day, and the next day is named nowhere on the page.
    std::vector<ForecastHistoryPoint> evening;
    for (int i = 0; i < 3; ++i) {
        ForecastHistoryPoint made = point(0, i);
        made.asOf = CivilDate(2026, 12, 17);
        // Ten seconds apart from 22:53:00, all on the evening of the 17th. If days were placed too
        // late, 18 December would appear on the axis.
        made.runAt = Instant::fromDateTime(QDateTime(seventeenth, QTime(22, 53, 10 * i), QTimeZone::utc()));
        evening.push_back(made);
    }
    const auto made =
        render(std::vector{std::make_shared<ForecastHistoryPage>(evening, utc)}, "Forecast history", "history-evening");
    const QString text = made.pdf->pageText(1);
    EXPECT_TRUE(text.contains(axisDayText(seventeenth, false))) << text.toStdString();
    EXPECT_FALSE(text.contains(axisDayText(eighteenth, false))) << text.toStdString();

    const UserCalendar berlin{QTimeZone("Europe/Berlin"), Qt::Monday};
    std::vector<ForecastHistoryPoint> days;
    for (int i = 0; i < 6; ++i) {
        ForecastHistoryPoint made = point(0, i % 3);
        // i + i / 2 skips days: 10, 11, 13, 14, 16 and 17 December. The times alternate between
        // 00:01 and 23:59, so neighbouring runs are either two minutes or almost four days apart.
        const QDate day = QDate(2026, 12, 10).addDays(i + i / 2);
        made.asOf = CivilDate(day.year(), day.month(), day.day());
        made.runAt = Instant::fromDateTime(QDateTime(day, i % 2 ? QTime(23, 59) : QTime(0, 1), berlin.timeZone));
        days.push_back(made);
    }
    // Nothing is read back from this one; render() itself still expects the PDF to be made.
    render(std::vector{std::make_shared<ForecastHistoryPage>(days, berlin)}, "Forecast history", "history-days");
}

// However many forecasts were logged, however far apart, both axes carry
// about six ticks, each labelled over its own grid line, and each dot stands
// over the day it was logged on, in any zone, a run late in the evening too.
// Runs of fewer days tick each of their days.
TEST(ForecastHistoryPage, AxesCarryAboutSixTicksWhateverTheRuns)
{
    struct Case {
        std::string what;
        std::vector<QDate> days; // of the runs, at 22:53 in the user's zone
        // Both bounds are inclusive. They are equal where each day of a short span must have its
        // own tick, and 4 to 7 where the axis has to thin them out.
        size_t fewestRunTicks;
        size_t mostRunTicks;
    };
    const auto daily = [](int count) {
        std::vector<QDate> days;
        for (int i = 0; i < count; ++i)
            days.push_back(QDate(2026, 1, 5).addDays(i));
        return days;
    };
    const std::vector<Case> cases = {
        {"one run", daily(1), 1, 1},
        {"three daily runs", daily(3), 3, 3},
        {"300 daily runs", daily(300), 4, 7},
        {"runs years apart", {QDate(2016, 3, 1), QDate(2021, 7, 14), QDate(2026, 11, 30)}, 4, 7},
        {"two runs a lifetime apart", {QDate(1971, 2, 1), QDate(2040, 2, 1)}, 4, 7},
    };
    for (const char* zone : {"UTC", "Europe/Berlin", "Pacific/Kiritimati"}) {
        const UserCalendar calendar{QTimeZone(zone), Qt::Monday};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + ", " + c.what);
            std::vector<ForecastHistoryPoint> points;
            for (const QDate& day : c.days) {
                // The number of runs so far, modulo 9, makes the 85% date swing by up to eight
                // days, so that the curve is not a straight line.
                ForecastHistoryPoint made = point(0, int(points.size() % 9));
                made.asOf = CivilDate(day.year(), day.month(), day.day());
                made.runAt = Instant::fromDateTime(QDateTime(day, QTime(22, 53), calendar.timeZone));
                // Dates are set relative to the run, so even one run spreads its three levels over
                // 60 days. That gives the date axis enough span for the four ticks asked for
                // below.
                made.p50 = made.asOf.addingDays(40);
                made.p85 = made.asOf.addingDays(70 + int(points.size() % 9));
                made.p95 = made.asOf.addingDays(100);
                points.push_back(made);
            }
            const ForecastHistoryPage page(points, calendar);
            const ChartKit::Chart chart = page.chart();
            // Laid out at the width of the real page on a PDF device, because how many labels fit
            // depends on both.
            const ChartKit::ChartLayout layout = laidOutOnAPage(chart);

            EXPECT_GE(layout.xTicks.size(), c.fewestRunTicks);
            EXPECT_LE(layout.xTicks.size(), c.mostRunTicks);
            EXPECT_GE(layout.yTicks.size(), 4u);
            EXPECT_LE(layout.yTicks.size(), 7u);
            expectTicksLabelledOverGridLines(chart, layout);
            ASSERT_FALSE(layout.xTicks.empty());
            for (size_t i = 0; i < chart.points.size(); ++i)
                EXPECT_NEAR(layout.xPosition(chart.points[i].point.x()),
                            placeOfDay(chart, layout, c.days[i % c.days.size()]), 0.01)
                    << "run " << i % c.days.size();
        }
    }

    // The pages show every tick's label (a single run's shows no chart).
    for (const int count : {3, 300}) {
        std::vector<ForecastHistoryPoint> points;
        for (int i = 0; i < count; ++i) {
            ForecastHistoryPoint made = point(0, i % 9);
            made.asOf = CivilDate(2026, 1, 5).addingDays(i);
            // 22:00 UTC, late in the day again, but the calendar is UTC here and the day stays the
            // same.
            made.runAt = utcMidnight(made.asOf).addingSeconds(22 * 3600);
            made.p50 = made.asOf.addingDays(40);
            made.p85 = made.asOf.addingDays(70 + i % 9);
            made.p95 = made.asOf.addingDays(100);
            points.push_back(made);
        }
        const auto page = std::make_shared<ForecastHistoryPage>(points, utc);
        const auto made = render(std::vector{page}, "Forecast history", QStringLiteral("history-daily-%1").arg(count));
        const QString text = made.pdf->pageText(1).simplified();
        // Repeats the page's own layout to learn which labels it should show; the PDF must then
        // hold each of them, on both axes.
        const ChartKit::ChartLayout layout = laidOutOnAPage(page->chart());
        for (const auto* ticks : {&layout.xTicks, &layout.yTicks})
            for (const ChartKit::Tick& tick : *ticks)
                EXPECT_TRUE(text.contains(tick.label)) << count << " runs, " << tick.label.toStdString();
    }
}

// ---- Risks -----------------------------------------------------------------

TEST(RiskPage, TilesCountWholeListsAndTheClearSentence)
{
    RiskReport risks;
    // The second argument is the number of rows a list may show. The tiles do not follow it: they
    // count the whole lists.
    RiskPage clear(risks, 8);
    EXPECT_TRUE(risks.isClear());
    for (const StatTile& tile : clear.tiles()) {
        EXPECT_EQ(tile.value, "0");
        EXPECT_EQ(tile.colour, ReportColours::gray());
    }
    EXPECT_EQ(clear.tiles()[3].detail, "or at risk: 0");
    EXPECT_EQ(clear.ageingTitle(), "In progress the longest");

    // A ticket in progress that is not flagged. It is listed, but its tile stays gray and the page
    // still counts as having nothing to attend to.
    risks.ageing.push_back(risk(1, QStringLiteral("2 days in progress"), false));
    risks.p85CycleDays = 9.96;
    const RiskPage young(risks, 8);
    EXPECT_EQ(young.tiles()[2].colour, ReportColours::gray());
    // The number of decimals is chosen before rounding: 9.96 is below ten and reads 10.0, while
    // exactly 10.0 reads 10.
    EXPECT_EQ(young.ageingTitle(), "In progress the longest (85% of finished work took 10.0 d or less)");
    risks.p85CycleDays = 10.0;
    EXPECT_EQ(RiskPage(risks, 8).ageingTitle(), "In progress the longest (85% of finished work took 10 d or less)");

    const auto made = render(std::vector{std::make_shared<RiskPage>(risks, 8)}, "Risks and blockers", "risks-clear");
    const QString text = made.pdf->pageText(1).simplified();
    // Unflagged work in progress does not spoil the all-clear.
    EXPECT_TRUE(text.contains("Nothing needs attention: no blocked or overdue tickets")) << text.toStdString();
    EXPECT_TRUE(text.contains("No open tickets are blocked."));
    EXPECT_TRUE(text.contains("No open tickets are past their due date."));
    EXPECT_TRUE(text.contains("2 days in progress"));
    // The two sections without entries leave out their headings as well, unlike the blocked and
    // overdue lists, which say that they are empty.
    EXPECT_FALSE(text.contains("Columns over their limit"));
    EXPECT_FALSE(text.contains("Epics late or at risk"));

    const RiskPage full(fullRisks(1), 8);
    const auto tiles = full.tiles();
    // All eleven are counted, although no more than eight would be listed.
    EXPECT_EQ(tiles[0].value, "11");
    EXPECT_EQ(tiles[0].colour, ReportColours::red());
    EXPECT_EQ(tiles[1].colour, ReportColours::orange());
    EXPECT_EQ(tiles[2].value, "11");
    EXPECT_EQ(tiles[3].value + u' ' + tiles[3].detail, "6 or at risk: 5");
}

TEST(RiskPage, EveryListFullWithLongNamesFitsOnePage)
{
    const RiskReport risks = fullRisks(1);
    const QRectF space = room();
    const auto pages = RiskPage::pages(risks, 8, space.width(), space.height());
    // On failure the message gives the height the page wanted and the height it had. The assertion
    // stops the test here, since the checks below read the first page alone.
    ASSERT_EQ(pages.size(), 1u) << RiskPage(risks, 8).heightFor(space.width()) << " in " << space.height();
    const auto made = render(pages, "Risks and blockers", "risks-full");
    const QString text = made.pdf->pageText(1);
    // 11 tickets less the 8 shown, once for each of the three lists.
    EXPECT_EQ(text.count("and 3 more"), 3) << text.toStdString();
    EXPECT_TRUE(text.contains("Column 0: 7 tickets, limit 5"));
    // Six late epics, then two of the five at risk; nothing tells of the other three.
    EXPECT_EQ(text.count("Late "), 6);
    EXPECT_EQ(text.count("At risk"), 2);
    EXPECT_TRUE(text.contains("3/10 done"));
    EXPECT_TRUE(text.contains("due 30 Nov 2026"));
    EXPECT_TRUE(text.contains("older than 85% of finished work"));
    expectPagesWithinRoom(*made.pdf, made.frames);
}

TEST(RiskPage, ColumnsOverTheirLimitContinueOnTheNextPage)
{
    const RiskReport risks = fullRisks(70);
    const QRectF space = room();
    const auto pages = RiskPage::pages(risks, 8, space.width(), space.height());
    // At least two, because pages[1] and page 2 of the PDF are read below.
    ASSERT_GE(pages.size(), 2u);
    EXPECT_TRUE(pages[0]->showsHead());
    EXPECT_FALSE(pages[1]->showsHead());
    // The epics come after the columns, so they have to wait for the page on which the columns
    // end.
    EXPECT_TRUE(pages.back()->showsEpics());
    // Each page covers the columns from breachesFrom() up to but not including breachesTo().
    // Starting each one where the last stopped shows that no column is lost or repeated, and the
    // final value of 70 shows that all were reached.
    size_t next = 0;
    for (const auto& page : pages) {
        EXPECT_EQ(page->breachesFrom(), next);
        next = page->breachesTo();
    }
    EXPECT_EQ(next, 70u);
    const auto made = render(pages, "Risks and blockers", "risks-columns");
    EXPECT_TRUE(made.pdf->pageText(2).contains("Risks and blockers"));
    EXPECT_TRUE(made.pdf->pageText(2).contains("Page 2 of"));
    EXPECT_TRUE(made.pdf->text().contains("Column 69: 7 tickets, limit 5"));
    expectPagesWithinRoom(*made.pdf, made.frames);
}

// ---- Accuracy --------------------------------------------------------------

TEST(AccuracyPage, CalibrationTilesRoundAndColourByTheLevel)
{
    // The row holds a level, the number of forecasts that met it and the number that finished.
    struct Case {
        CalibrationRow row;
        const char* title;
        const char* value;
        const char* detail;
        bool green;
    };
    // The tile is green when the share reaches its level: 2 of 3 is 67%, short of 70, while 3 of 4
    // is 75%. 17 of 20 is exactly 85% and counts as reached. One forecast is singular.
    const Case cases[] = {
        {{70, 2, 3}, "70% LEVEL", "67%", "2 of 3 forecasts", false},
        {{70, 3, 4}, "70% LEVEL", "75%", "3 of 4 forecasts", true},
        {{85, 17, 20}, "85% LEVEL", "85%", "17 of 20 forecasts", true},
        {{50, 1, 1}, "50% LEVEL", "100%", "1 of 1 forecast", true},
        {{95, 0, 2}, "95% LEVEL", "0%", "0 of 2 forecasts", false},
    };
    for (const Case& c : cases) {
        const auto tiles = AccuracyPage::calibrationTiles({c.row}, QStringLiteral("forecast"));
        ASSERT_EQ(tiles.size(), 1u);
        EXPECT_EQ(tiles[0].title, c.title);
        EXPECT_EQ(tiles[0].value, c.value);
        EXPECT_EQ(tiles[0].detail, c.detail);
        EXPECT_EQ(tiles[0].colour, c.green ? ReportColours::green() : ReportColours::orange()) << c.detail;
    }
}

namespace {

WhenOutcome whenOutcome(int index, WhenVerdict verdict, int64_t added = 0)
{
    // The four dates lie 10, 12, 14 and 20 days after the forecast. Finished work is given day 13,
    // after the 70% date and before the 85% date, which fits the withinP85 verdict used below.
    // Open work has no finishing day.
    const CivilDate asOf = CivilDate(2026, 9, 1).addingDays(index);
    return {QUuid::createUuid(),
            asOf,
            {asOf.addingDays(10), asOf.addingDays(12), asOf.addingDays(14), asOf.addingDays(20)},
            12,
            added,
            verdict.isFinished() ? std::optional(asOf.addingDays(13)) : std::nullopt,
            verdict};
}

ByDateOutcome byDate(int index, int64_t weeks, int64_t actual)
{
    // The four counts are what each level promised, falling as the level rises: nine tickets at
    // 50% but just three at 95%. The period ends whole weeks after the forecast.
    const CivilDate asOf = CivilDate(2026, 9, 1).addingDays(index);
    return {QUuid::createUuid(), asOf, asOf.addingDays(7 * weeks), weeks, {9, 7, 5, 3}, actual};
}

AccuracyReport fullAccuracy()
{
    AccuracyReport report;
    // Newest first, from 13 September back to 2 September. Even rows are finished and odd rows
    // open, and the added tickets go 0, 1, 2 and start over, so rows 0 and 1 already show both
    // kinds.
    for (int i = 0; i < 12; ++i)
        report.whenOutcomes.push_back(whenOutcome(
            12 - i, i % 2 ? WhenVerdict::stillOpen(3) : WhenVerdict::finished(WhenVerdict::Kind::withinP85), i % 3));
    // Nine rows, one more than the table shows. Even rows run one week and finish 4 tickets, odd
    // rows run two weeks and finish 2. Against the 95% count of 3 that makes five hits out of
    // nine, as in the last calibration row below.
    for (int i = 0; i < 9; ++i)
        report.byDateOutcomes.push_back(byDate(9 - i, 1 + i % 2, i % 2 ? 2 : 4));
    report.whenCalibration = {{50, 2, 6}, {70, 4, 6}, {85, 6, 6}, {95, 6, 6}};
    report.byDateCalibration = {{50, 0, 9}, {70, 0, 9}, {85, 0, 9}, {95, 5, 9}};
    return report;
}

} // namespace

TEST(AccuracyPage, TableCellsAndTheirLimits)
{
    const AccuracyPage page(fullAccuracy());
    const auto when = page.whenCells();
    // Asserted because the rows are indexed below: twelve outcomes cut down to the table's ten.
    ASSERT_EQ(when.size(), 10u);
    EXPECT_EQ(when[0][0].text, "13 Sep");
    EXPECT_EQ(when[0][1].text, "12");
    // Added tickets stand in brackets after the backlog, and row 0, with none added, shows the
    // plain number.
    EXPECT_EQ(when[1][1].text, "12 (+1)");
    // From 13 September: 10, 14 and 20 days on. The 70% date, 25 September, is left out of the
    // cell.
    EXPECT_EQ(when[0][2].text, "23 Sep / 27 Sep / 3 Oct");
    EXPECT_EQ(when[0][3].text, "26 Sep");
    EXPECT_EQ(when[1][3].text, QStringLiteral("\u2013"));
    EXPECT_EQ(when[0][4].text, "By the 85% date");
    EXPECT_EQ(when[0][4].colour, ReportColours::blue());
    EXPECT_EQ(when[1][4].text, "Still open, 3 left");
    EXPECT_EQ(when[1][4].colour, ReportColours::gray());
    EXPECT_EQ(page.olderText(), "2 older forecasts not shown");

    const auto byDates = page.byDateCells();
    ASSERT_EQ(byDates.size(), 8u);
    // Row 0 is the forecast of 10 September, and one week on is the 17th. Row 1 is that of the
    // 9th, and two weeks on is the 23rd.
    EXPECT_EQ(byDates[0][1].text, "1 week to 17 Sep");
    EXPECT_EQ(byDates[1][1].text, "2 weeks to 23 Sep");
    // The count for 70%, 7, is left out, as its date is in the other table.
    EXPECT_EQ(byDates[0][2].text, "9 / 5 / 3");
    EXPECT_EQ(byDates[0][3].text, "4");
    // Four finished tickets reach the 3 promised at 95%, and the two of the next row do not.
    EXPECT_EQ(byDates[0][4].text, "95% level");
    EXPECT_EQ(byDates[0][4].colour, ReportColours::green());
    EXPECT_EQ(byDates[1][4].text, "below 95%");
    EXPECT_EQ(byDates[1][4].colour, ReportColours::red());

    // The verdicts that the table above does not contain: the first two levels share green, and
    // work finished after the 95% date is red just like work still open past it.
    const std::pair<WhenVerdict, QColor> colours[] = {
        {WhenVerdict::finished(WhenVerdict::Kind::withinP50), ReportColours::green()},
        {WhenVerdict::finished(WhenVerdict::Kind::withinP70), ReportColours::green()},
        {WhenVerdict::finished(WhenVerdict::Kind::withinP95), ReportColours::orange()},
        {WhenVerdict::finished(WhenVerdict::Kind::later), ReportColours::red()},
        {WhenVerdict::pastP95(2), ReportColours::red()},
    };
    for (const auto& [verdict, colour] : colours)
        EXPECT_EQ(AccuracyPage::verdictColour(verdict), colour) << verdict.label().toStdString();
}

// "Forecast of" writes the year where a table's forecasts fall in more than
// one year, and only there; the PDF reads it back.
TEST(AccuracyPage, ForecastDaysOfMoreThanOneYearCarryTheYear)
{
    // Newest first, as the report lists them: the first is the latest year.
    AccuracyReport report;
    // Counted from 1 September 2026: 365 days on is the same day of 2027, and 120 days on is 30
    // December 2026.
    report.whenOutcomes = {whenOutcome(365, WhenVerdict::stillOpen(3)), whenOutcome(120, WhenVerdict::stillOpen(3)),
                           whenOutcome(0, WhenVerdict::stillOpen(3))};
    report.byDateOutcomes = {byDate(30, 1, 4), byDate(0, 1, 4)};
    report.whenCalibration = {{50, 0, 0}, {70, 0, 0}, {85, 0, 0}, {95, 0, 0}};
    report.byDateCalibration = {{50, 0, 2}, {70, 0, 2}, {85, 0, 2}, {95, 2, 2}};
    const AccuracyPage page(report);
    const auto when = page.whenCells();
    ASSERT_EQ(when.size(), 3u);
    EXPECT_EQ(when[0][0].text, "1 Sep 2027");
    EXPECT_EQ(when[1][0].text, "30 Dec 2026");
    EXPECT_EQ(when[2][0].text, "1 Sep 2026");
    const auto byDates = page.byDateCells();
    ASSERT_EQ(byDates.size(), 2u);
    // Each table decides for itself. These two forecasts lie in one year, so they stay short
    // although the other table needs the year.
    EXPECT_EQ(byDates[0][0].text, "1 Oct") << "forecasts of one year keep the short day";
    EXPECT_EQ(byDates[1][0].text, "1 Sep");

    const auto made =
        render(std::vector{std::make_shared<AccuracyPage>(report)}, "Forecast accuracy", "accuracy-years");
    const QString text = made.pdf->pageText(1).simplified();
    EXPECT_TRUE(text.contains("1 Sep 2026")) << text.toStdString();
    EXPECT_TRUE(text.contains("1 Sep 2027"));
}

// Thousands in plain digits, whatever the machine's language: in the cells
// as they stand on the page, in the tiles and in the line under the table.
TEST(AccuracyPage, ThousandsReadInPlainDigits)
{
    AccuracyReport report;
    for (int i = 0; i < 1012; ++i) {
        // The first row has nothing added, the second 1001 and the rest 5, so that the plain cell,
        // the widest cell and the usual cell stand side by side.
        WhenOutcome outcome = whenOutcome(1012 - i, WhenVerdict::stillOpen(1234), i == 0 ? 0 : i == 1 ? 1001 : 5);
        outcome.backlogThen = 1234;
        report.whenOutcomes.push_back(outcome);
    }
    ByDateOutcome byDateOutcome = byDate(1, 2, 1234);
    byDateOutcome.counts = {1500, 1400, 1200, 1100};
    report.byDateOutcomes = {byDateOutcome};
    report.whenCalibration = {{50, 1000, 1012}, {70, 1001, 1012}, {85, 1002, 1012}, {95, 1003, 1012}};
    report.byDateCalibration = {{50, 0, 1}, {70, 0, 1}, {85, 1, 1}, {95, 1, 1}};

    const AccuracyPage page(report);
    const auto when = page.whenCells();
    EXPECT_EQ(when[0][1].text, "1234");
    EXPECT_EQ(when[1][1].text, "1234 (+1001)");
    EXPECT_EQ(when[2][1].text, "1234 (+5)");
    EXPECT_EQ(when[0][4].text, "Still open, 1234 left");
    // 1012 outcomes less the ten shown.
    EXPECT_EQ(page.olderText(), "1002 older forecasts not shown");
    const auto byDates = page.byDateCells();
    EXPECT_EQ(byDates[0][2].text, "1500 / 1200 / 1100");
    EXPECT_EQ(byDates[0][3].text, "1234");
    EXPECT_EQ(AccuracyPage::calibrationTiles(report.whenCalibration, QStringLiteral("forecast"))[0].detail,
              "1000 of 1012 forecasts");

    const auto made =
        render(std::vector{std::make_shared<AccuracyPage>(report)}, "Forecast accuracy", "accuracy-thousands");
    const QString text = made.pdf->pageText(1).simplified();
    // The newest forecast is 1012 days after 1 September 2026, on 9 June 2029, so the 1234 after
    // "9 Jun" is the backlog and not a year. The whole report spans several years, but the ten
    // rows shown all lie in 2029 and keep the short day.
    for (const char* shown : {"9 Jun 1234 19 Jun", "Still open, 1234 left", "1002 older forecasts not shown",
                              "1500 / 1200 / 1100 1234 95% level", "1000 of 1012 forecasts", "1003 of 1012 forecasts"})
        EXPECT_TRUE(text.contains(shown)) << shown << " in " << text.toStdString();
    // A count of thousands and what was added since are wider than their
    // column together: it widens rather than cut off what was added.
    EXPECT_TRUE(text.contains("8 Jun 1234 (+1001) 18 Jun / 22 Jun / 28 Jun")) << text.toStdString();
    // Ten rows are shown, and the first two carry other numbers.
    EXPECT_EQ(text.count("1234 (+5)"), 8);
    // An ellipsis would mean that some text was cut to fit its column.
    EXPECT_FALSE(text.contains(QStringLiteral("\u2026")));
    expectPagesWithinRoom(*made.pdf, made.frames);
}

// Ten rows of the widest open counts, and the fullest how-many table, fit
// their page, the dates beside the counts whole.
TEST(AccuracyPage, BothTablesOfThousandsFitOnePage)
{
    AccuracyReport report = fullAccuracy();
    // All twelve outcomes are widened, not just the ten shown, and the second table keeps its
    // eight rows, so both tables are at their fullest.
    for (WhenOutcome& outcome : report.whenOutcomes) {
        outcome.backlogThen = 12345;
        outcome.addedSince = 10000;
    }
    const AccuracyPage page(report);
    EXPECT_EQ(page.whenCells()[0][1].text, "12345 (+10000)");
    const auto made =
        render(std::vector{std::make_shared<AccuracyPage>(report)}, "Forecast accuracy", "accuracy-thousands-full");
    EXPECT_TRUE(made.pdf->checks());
    const QString text = made.pdf->pageText(1).simplified();
    EXPECT_EQ(text.count(QStringLiteral("12345 (+10000)")), 10) << text.toStdString();
    // The dates directly after the count show that the wide column did not push them out or
    // shorten them.
    EXPECT_TRUE(text.contains("12345 (+10000) 23 Sep / 27 Sep / 3 Oct")) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("\u2026")));
    expectPagesWithinRoom(*made.pdf, made.frames);
}

TEST(AccuracyPage, SectionsShowOnlyForTheKindsLogged)
{
    // A report with neither kind still explains how to read the scores.
    const auto emptyPage =
        render(std::vector{std::make_shared<AccuracyPage>(AccuracyReport{})}, "Forecast accuracy", "accuracy-empty");
    QString text = emptyPage.pdf->pageText(1).simplified();
    EXPECT_TRUE(text.contains("There is nothing to compare yet.")) << text.toStdString();
    EXPECT_TRUE(text.contains("A well-calibrated forecast scores close to its level"));

    AccuracyReport open;
    open.whenOutcomes = {whenOutcome(1, WhenVerdict::stillOpen(4)), whenOutcome(2, WhenVerdict::stillOpen(2))};
    // Forecasts were logged but none has finished, so each level counts 0 out of 0, and a sentence
    // stands in for shares that could not be worked out.
    open.whenCalibration = {{50, 0, 0}, {70, 0, 0}, {85, 0, 0}, {95, 0, 0}};
    text = render(std::vector{std::make_shared<AccuracyPage>(open)}, "Forecast accuracy", "accuracy-open")
               .pdf->pageText(1)
               .simplified();
    EXPECT_TRUE(text.contains("No forecast has finished yet.")) << text.toStdString();
    EXPECT_TRUE(text.contains("Still open, 4 left"));
    EXPECT_FALSE(text.contains("How-many forecasts"));

    AccuracyReport four;
    four.byDateOutcomes = {byDate(1, 2, 4)};
    // One outcome row but four finished forecasts in the calibration. The next case changes the
    // calibration alone, to five, and the caution disappears, so it is this count that decides and
    // not the number of rows.
    four.byDateCalibration = {{50, 0, 4}, {70, 0, 4}, {85, 1, 4}, {95, 4, 4}};
    text = render(std::vector{std::make_shared<AccuracyPage>(four)}, "Forecast accuracy", "accuracy-four")
               .pdf->pageText(1)
               .simplified();
    EXPECT_TRUE(text.contains("Fewer than five finished forecasts")) << text.toStdString();
    EXPECT_FALSE(text.contains("When forecasts"));
    four.byDateCalibration = {{50, 0, 5}, {70, 0, 5}, {85, 1, 5}, {95, 5, 5}};
    text = render(std::vector{std::make_shared<AccuracyPage>(four)}, "Forecast accuracy", "accuracy-five")
               .pdf->pageText(1)
               .simplified();
    EXPECT_FALSE(text.contains("Fewer than five finished forecasts"));
}

TEST(AccuracyPage, BothTablesFullFitOnePage)
{
    const auto made =
        render(std::vector{std::make_shared<AccuracyPage>(fullAccuracy())}, "Forecast accuracy", "accuracy-full");
    EXPECT_TRUE(made.pdf->checks());
    expectPagesWithinRoom(*made.pdf, made.frames);
}

// ---- Workload --------------------------------------------------------------

TEST(WorkloadPage, BarsAreScaledToTheBusiestPerson)
{
    // Open work is 6 + 2 = 8, 2 + 2 = 4 and 0, so eight tickets fill the track.
    const std::vector<WorkloadRow> rows = {person(0, 6, 2), person(1, 2, 2), person(2, 0, 0)};
    const WorkloadPage page(rows);
    EXPECT_EQ(page.maximum(), 8);
    const QRectF track(0, 0, 200, 8);
    const auto busiest = page.bar(rows[0]).segmentRects(track);
    // The track of 200 gives 25 per ticket. Work in progress is drawn first, 2 x 25 = 50, and the
    // work not started runs on from there to 200. The second person's four tickets end at 100.
    EXPECT_DOUBLE_EQ(busiest[0].width(), 50);
    EXPECT_DOUBLE_EQ(busiest[1].right(), 200);
    EXPECT_DOUBLE_EQ(page.bar(rows[1]).segmentRects(track)[1].right(), 100);
    EXPECT_DOUBLE_EQ(page.bar(rows[2]).segmentRects(track)[1].right(), 0);
    // Only recently finished work: the maximum is 0 and counts as 1.
    const WorkloadPage idle({person(0, 0, 0)});
    EXPECT_EQ(idle.maximum(), 0);
    EXPECT_DOUBLE_EQ(idle.bar(person(0, 0, 0)).segmentRects(track)[1].width(), 0);
    // The scale is at least 1 even without rows, so a bar's length is never divided by zero.
    EXPECT_EQ(WorkloadPage::busiest({}), 1);

    const auto tiles = WorkloadPage::tiles(rows);
    // All open work, 8 + 4 + 0, then what is in progress, 2 + 2 + 0. The other two tiles are 0 + 1
    // + 2 from the index arithmetic in person().
    EXPECT_EQ(tiles[0].value, "12");
    EXPECT_EQ(tiles[1].value, "4");
    EXPECT_EQ(tiles[2].value, "3");
    EXPECT_EQ(tiles[3].value, "3");
    EXPECT_EQ(tiles[3].title, "FINISHED, 28 DAYS");
}

TEST(WorkloadPage, NoRowsShowZerosTheSentenceAndTheNote)
{
    const QRectF space = room();
    const auto pages = WorkloadPage::pages({}, space.width(), space.height());
    // No rows still make one page, so the report has somewhere to say that there is nothing to
    // show.
    ASSERT_EQ(pages.size(), 1u);
    for (const StatTile& tile : pages[0]->tiles(pages[0]->rows()))
        EXPECT_EQ(tile.value, "0");
    const QString text = render(pages, "Workload by person", "workload-empty").pdf->pageText(1).simplified();
    EXPECT_TRUE(text.contains("There are no open tickets and nothing was finished in the last 28 days."));
    EXPECT_TRUE(text.contains("It is not a measure of performance"));
    EXPECT_FALSE(text.contains("Open work"));
}

TEST(WorkloadPage, SixtyPeopleContinueUnderTheHeaderWithOneScale)
{
    std::vector<WorkloadRow> rows;
    // The open work is 60 for each of the first four people and falls off after them. Over all
    // sixty it adds up to 1830 not started and 90 in progress, the 1920 checked at the end.
    for (int i = 0; i < 60; ++i)
        rows.push_back(person(i, 60 - i, i % 4));
    const QRectF space = room();
    const auto pages = WorkloadPage::pages(rows, space.width(), space.height());
    ASSERT_GE(pages.size(), 3u);
    size_t shown = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i]->first(), i == 0);
        // The later pages hold less busy people, but their bars must use the scale of the whole
        // team, or equal lengths would mean different amounts from page to page.
        EXPECT_EQ(pages[i]->maximum(), 60);
        shown += pages[i]->rows().size();
    }
    EXPECT_EQ(shown, 60u);
    const auto made = render(pages, "Workload by person", "workload-sixty");
    for (int page = 1; page <= int(pages.size()); ++page) {
        const QString text = made.pdf->pageText(page);
        EXPECT_TRUE(text.contains("Open work")) << page;
        EXPECT_TRUE(text.contains("Done 28d")) << page;
        EXPECT_TRUE(text.contains("not a measure of performance")) << page;
        // The table's header and the note are repeated on each page; the tiles belong to page 1
        // alone.
        EXPECT_EQ(text.contains("FINISHED, 28 DAYS"), page == 1) << page;
    }
    // The tiles total every row, not those of the first page.
    EXPECT_EQ(pages[0]->tiles(rows)[0].value, "1920");
    expectPagesWithinRoom(*made.pdf, made.frames);
}

TEST(WorkloadPage, ACountThatWidensItsColumnWidensItOnEveryPage)
{
    std::vector<WorkloadRow> rows;
    for (int i = 0; i < 60; ++i)
        rows.push_back(person(i, 2, 1));
    // The wide number is in the first row, so just page 1 shows it. The other pages have to be
    // told about the width, as nothing of their own would widen the column.
    rows[0].inProgress = 1234567;
    const QRectF space = room();
    const auto pages = WorkloadPage::pages(rows, space.width(), space.height());
    ASSERT_GE(pages.size(), 2u);
    const auto made = render(pages, "Workload by person", "workload-wide-count");
    EXPECT_TRUE(made.pdf->pageText(1).contains("1234567"));
    // The header's "Doing" stands where it stands on the first page, so the
    // bars of every page keep one length.
    std::vector<double> doing;
    for (const auto& words : made.pdf->words())
        for (const auto& word : words)
            if (word.text == "Doing")
                doing.push_back(word.box.left());
    // One header per page. The assertion also keeps front() valid below.
    ASSERT_EQ(doing.size(), pages.size());
    for (double left : doing)
        EXPECT_DOUBLE_EQ(left, doing.front());
}

// ---- Flow health -----------------------------------------------------------

TEST(FlowHealthPage, TilesReadTheTrendCycleAndAgeing)
{
    FlowHealth health;
    health.recentThroughput = 2.25;
    health.trend = ThroughputTrend::level;
    health.inProgress = 4;
    FlowHealthPage page(health, {}, {}, Instant(0), Instant(86'400));
    auto tiles = page.tiles();
    // 2.25 is shown with one decimal, as 2.2, and the level trend reads as "steady".
    EXPECT_EQ(tiles[0].value + u' ' + tiles[0].detail, "2.2 per week, steady");
    EXPECT_EQ(tiles[0].colour, ReportColours::blue());
    // No cycle summary was set, so both cycle tiles show a dash instead of a zero that would look
    // like a measurement.
    EXPECT_EQ(tiles[1].value, QStringLiteral("\u2013"));
    EXPECT_EQ(tiles[2].value, QStringLiteral("\u2013"));
    EXPECT_EQ(tiles[3].detail, "0 too old");
    EXPECT_EQ(tiles[3].colour, ReportColours::indigo());

    health.trend = ThroughputTrend::down;
    // 9.96 keeps its decimal and reads 10.0 d, while exactly 10.0 reads 10 d, because the choice
    // is made before rounding.
    health.cycle = CycleTimeSummary{5, 8, 9.96, 10, 10.0, 12};
    // One ticket that is too old is enough to turn the last tile from indigo to red.
    health.ageingOverP85 = 1;
    tiles = FlowHealthPage(health, {}, {}, Instant(0), Instant(86'400)).tiles();
    EXPECT_EQ(tiles[0].detail, "per week, falling");
    EXPECT_EQ(tiles[0].colour, ReportColours::orange());
    EXPECT_EQ(tiles[1].value, "10.0 d");
    EXPECT_EQ(tiles[2].value, "10 d");
    EXPECT_EQ(tiles[3].colour, ReportColours::red());

    std::vector<WeekThroughput> weeks(12);
    weeks[3].count = 20;
    weeks[11].count = 4;
    // The average is taken over all twelve weeks, the empty ones included: (20 + 4) / 12 = 2. No
    // weeks at all give 0 rather than a division by zero.
    EXPECT_DOUBLE_EQ(FlowHealthPage::averageThroughput(weeks), 2);
    EXPECT_DOUBLE_EQ(FlowHealthPage::averageThroughput({}), 0);
}

TEST(FlowHealthPage, NotesOfManyColumnsOverTheirLimitContinueAndTheChartsFollow)
{
    FlowHealth health;
    health.recentThroughput = 3;
    for (int i = 0; i < 60; ++i)
        health.notes << QStringLiteral("Column %1 holds 9 tickets against a limit of 5.").arg(i);
    std::vector<WeekThroughput> weeks(12);
    // Finished on day 80 of a range of 84 days, so the cycle time chart has a point inside its
    // range.
    const CycleTimePoint finished{QUuid::createUuid(), "WEB-1", "Done", Instant(80 * 86'400.0), 4};
    const FlowHealthPage whole(health, weeks, {finished}, Instant(0), Instant(84 * 86'400.0));
    const QRectF space = room();
    const auto pages = FlowHealthPage::pages(whole, space.width(), space.height());
    ASSERT_GE(pages.size(), 2u);
    qsizetype next = 0;
    // The head stands on the first page and the charts on the last. In between, each page takes up
    // the notes where the one before stopped, so none is lost or repeated, and the total of 60
    // shows that the last one was reached.
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i]->showsHead(), i == 0);
        EXPECT_EQ(pages[i]->showsCharts(), i + 1 == pages.size());
        EXPECT_EQ(pages[i]->notesFrom(), next);
        next = pages[i]->notesTo();
    }
    EXPECT_EQ(next, 60);
    const auto made = render(pages, "Flow health", "flow-health-many-notes");
    // The charts follow the notes, so their title has to be looked for on the last page, whatever
    // its number.
    const QString last = made.pdf->pageText(int(pages.size()));
    EXPECT_TRUE(last.contains("Cycle time, days from start to finish")) << last.toStdString();
    EXPECT_TRUE(made.pdf->text().contains("Column 59 holds"));
    expectPagesWithinRoom(*made.pdf, made.frames);

    // A usual page stays whole.
    health.notes = {QStringLiteral("Throughput is steady.")};
    const FlowHealthPage usual(health, weeks, {finished}, Instant(0), Instant(84 * 86'400.0));
    EXPECT_EQ(FlowHealthPage::pages(usual, space.width(), space.height()).size(), 1u);
}

// ---- Every internal page ---------------------------------------------------

// Counts of thousands beside 300-letter names: the names give way, every
// number reads whole, and the pages still keep to their room.
TEST(InternalPages, CountsOfThousandsBesideLongNamesReadWhole)
{
    // No spaces, so the name cannot wrap and has to be cut wherever a number needs the room.
    const QString longName = QString(300, u'N');
    const QRectF space = room();

    RiskReport risks;
    risks.wipBreaches.push_back({QUuid::createUuid(), longName, 12345, 1000});
    EpicStatusRow late = epic(1, EpicStatus::late);
    late.name = longName;
    late.done = 1100;
    late.total = 3610;
    risks.lateEpics.push_back(late);
    // The same long text serves as title and as assignee, so two neighbouring columns compete with
    // the reference for the width.
    risks.blocked.push_back(
        {QUuid::createUuid(), QStringLiteral("SHOPPI-12345"), longName, longName, QStringLiteral("flagged"), true});

    WorkloadRow busy = person(0, 23456, 12345);
    busy.name = longName;
    busy.blocked = 3141;
    busy.overdue = 4242;
    busy.doneRecently = 56789;

    AccuracyReport accuracy;
    WhenOutcome when = whenOutcome(1, WhenVerdict::stillOpen(3), 1234);
    when.backlogThen = 12345;
    accuracy.whenOutcomes = {when};
    accuracy.whenCalibration = {{50, 0, 0}, {70, 0, 0}, {85, 0, 0}, {95, 0, 0}};
    ByDateOutcome byDates = byDate(1, 2, 99999);
    byDates.counts = {12345, 23456, 34567, 45678};
    accuracy.byDateOutcomes = {byDates};
    accuracy.byDateCalibration = {{50, 0, 1}, {70, 0, 1}, {85, 0, 1}, {95, 1, 1}};

    std::vector<ForecastHistoryPoint> history = {point(0, 0), point(1, 2)};
    // Changed on the newest of the two points, which is the first row of the table.
    history[1].backlog = 123456;

    // Each entry is rendered while the array is being built. Rendered owns its PDF through a
    // unique_ptr and cannot be copied, so the loop below takes the entries by reference.
    const struct {
        const char* name;
        Rendered made;
        QStringList whole;
    } cases[] = {
        {"risks",
         render(RiskPage::pages(risks, 8, space.width(), space.height()), "Risks and blockers", "risks-thousands"),
         {QStringLiteral("N\u2026: 12345 tickets, limit 1000"), "1100/3610 done", "SHOPPI-12345"}},
        {"workload",
         render(WorkloadPage::pages({busy}, space.width(), space.height()), "Workload by person", "workload-thousands"),
         {"12345", "23456", "3141", "4242", "56789"}},
        {"accuracy",
         render(std::vector{std::make_shared<AccuracyPage>(accuracy)}, "Forecast accuracy", "accuracy-thousands"),
         {"12345 (+1234)", "12345 / 34567 / 45678", "99999"}},
        {"history",
         render(std::vector{std::make_shared<ForecastHistoryPage>(history, utc)}, "Forecast history",
                "history-thousands"),
         {"123456"}},
    };
    for (const auto& c : cases) {
        // The text of all pages together, because a split page may put the number on any of them.
        const QString text = c.made.pdf->text();
        for (const QString& number : c.whole)
            EXPECT_TRUE(text.contains(number)) << c.name << ": " << number.toStdString() << "\n" << text.toStdString();
        expectPagesWithinRoom(*c.made.pdf, c.made.frames);
    }
}
