/*
 * Checks where the roadmap canvas puts bars, forecast bands, captions, header labels and today's
 * line, and which clicks it reports. Most tests build a project, turn it into a scene for a fixed
 * today and hand the canvas a pointer to that scene; the header test fills in only a scene's zoom
 * and range. Geometry is then read through the canvas's query methods, so no pixels are compared.
 * The scene is declared before the canvas that uses it and so outlives it.
 */
#include "Planning/RoadmapCanvas.h"

#include "Kit/DayText.h"
#include "Planning/RoadmapScene.h"

#include <QScopeGuard>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "PlanningFixture.h"

namespace {

// Today is pinned to noon on 5 March 2026, so lateness and positions do not depend on the day the
// tests run.
struct CanvasFixture : PlanningFixture {
    Instant today = day(2026, 3, 5).addingSeconds(12 * 3600);

    // Sets the dates on the epic itself and saves, which lets a test store a due date before the
    // start. Either date may be absent.
    Epic* dated(const char* name, std::optional<Instant> start, std::optional<Instant> due)
    {
        Epic* made = epic(name);
        made->setStartDate(start);
        made->setDueDate(due);
        context.save();
        return made;
    }
    RoadmapScene scene(const std::optional<RoadmapForecast>& forecast = std::nullopt) const
    {
        // The last two numbers are the row height and the header height. The middle of row r is
        // therefore at 44 + 54 * r + 27: 71 for the first row and 125 for the second.
        return buildRoadmapScene(*project, forecast, RoadmapZoom::months, today, calendar, 54, 44);
    }
    // Rows are looked up by name because the scene's order need not be the order of creation. An
    // absent name gives -1, which is not a valid row.
    int row(const RoadmapScene& scene, const QString& name) const
    {
        for (std::size_t i = 0; i < scene.epics.size(); ++i)
            if (scene.epics[i].name == name)
                return int(i);
        return -1;
    }
};

} // namespace

TEST(RoadmapCanvas, BarsAndCaptionsOfEachKindOfSpan)
{
    CanvasFixture f;
    // Due four days before today with one of two tickets still open, which is what makes it late.
    // February 2026 has 28 days, hence the length in the caption.
    Epic* late = f.dated("Late", f.day(2026, 2, 1), f.day(2026, 3, 1));
    f.ticket("Open", f.backlog, late);
    f.ticket("Done", f.done, late);
    f.dated("Backwards", f.day(2026, 4, 10), f.day(2026, 4, 1));
    f.dated("Starts only", f.day(2026, 5, 1), std::nullopt);
    f.dated("Empty", f.day(2026, 6, 1), f.day(2026, 6, 11));
    const RoadmapScene scene = f.scene();
    RoadmapCanvas canvas;
    canvas.setScene(&scene);

    const int lateRow = f.row(scene, "Late");
    EXPECT_EQ(canvas.captionTexts(lateRow),
              QStringList({abbreviatedDayText(QDate(2026, 3, 1)), "28 days · 1/2 done · late"}));
    EXPECT_EQ(scene.epics[std::size_t(lateRow)].colour(), colourOf(NamedColour::red));
    // The months zoom draws 5 points a day, so 28 days make 140 points.
    EXPECT_EQ(canvas.barRect(lateRow).width(), 28 * 5.0);
    // The bar's middle sits 6 points above the row's.
    EXPECT_EQ(canvas.barRect(lateRow).center().y(), 44 + 54 * lateRow + 27 - 6);

    const int backwards = f.row(scene, "Backwards");
    // From 10 April back to 1 April is -9 days. The bar falls back to a least width of 8 points,
    // while the caption keeps the negative count.
    EXPECT_EQ(canvas.barRect(backwards).width(), 8.0);
    EXPECT_EQ(canvas.captionTexts(backwards)[1], "-9 days · 0/0 done");

    const int startsOnly = f.row(scene, "Starts only");
    // Without a due date there is no length to draw, so the bar is empty and a single caption
    // names the start.
    EXPECT_TRUE(canvas.barRect(startsOnly).isEmpty());
    EXPECT_EQ(canvas.captionTexts(startsOnly), QStringList({"Starts " + abbreviatedDayText(QDate(2026, 5, 1))}));

    EXPECT_EQ(canvas.captionTexts(f.row(scene, "Empty"))[1], "10 days · 0/0 done");
    // Without a forecast no band is drawn.
    EXPECT_TRUE(canvas.bandRect(lateRow).isEmpty());
}

TEST(RoadmapCanvas, BandsSpanTheForecastDaysAtLeastFourPointsLong)
{
    CanvasFixture f;
    // A starts a day before B and so takes row 0. The row numbers below rely on that order.
    Epic* a = f.dated("A", f.day(2026, 3, 1), f.day(2026, 4, 1));
    Epic* b = f.dated("B", f.day(2026, 3, 2), f.day(2026, 4, 1));
    RoadmapForecast forecast;
    // The band runs from 1 to 11 April, 10 days or 50 points, and its end is the day named after
    // "85%". The chance of 62.4 is shown as 62%.
    EpicSchedule wide{a->id(), 3,    CivilDate(2026, 4, 1), CivilDate(2026, 4, 11), CivilDate(2026, 4, 1), 62.4,
                      10,      false};
    // Both ends fall on 20 March, so the band has no length of its own and gets the 4 point
    // minimum. With no chance given, the part about the due date is left out of the text.
    EpicSchedule point{
        b->id(), 3, CivilDate(2026, 3, 20), CivilDate(2026, 3, 20), CivilDate(2026, 4, 1), std::nullopt, -12, false};
    forecast.epics = {{a->id(), wide}, {b->id(), point}};
    const RoadmapScene scene = f.scene(forecast);
    RoadmapCanvas canvas;
    canvas.setScene(&scene);

    EXPECT_EQ(canvas.bandRect(0).width(), 10 * 5.0);
    EXPECT_EQ(canvas.bandRect(0).left(), scene.x(QDate(2026, 4, 1)));
    // The band lies 14 points below the middle of the row and the bar 6 above it: 85 against 65 in
    // row 0.
    EXPECT_EQ(canvas.bandRect(0).center().y(), 44 + 27 + 14);
    EXPECT_EQ(canvas.bandText(0), "85%: 11 Apr · 62% by due date");
    EXPECT_EQ(canvas.bandRect(1).width(), 4.0);
    EXPECT_EQ(canvas.bandText(1), "85%: 20 Mar");
}

TEST(RoadmapCanvas, ClicksOnRowsAndMilestoneCaptions)
{
    CanvasFixture f;
    Epic* a = f.dated("A", f.day(2026, 3, 1), f.day(2026, 4, 1));
    Milestone* m = f.service.createMilestone(*f.project, "Go live", f.day(2026, 4, 2), a, "");
    RoadmapForecast forecast;
    // A chance halfway between two whole numbers, expected to round up to 85.
    forecast.milestoneChances = {{m->id(), 84.5}};
    const RoadmapScene scene = f.scene(forecast);
    RoadmapCanvas canvas;
    canvas.setScene(&scene);
    canvas.show();
    EXPECT_EQ(canvas.milestoneTexts(0), QStringList({"Go live", "85% chance A is done by then"}));
    EXPECT_EQ(scene.milestones[0].colour(), colourOf(NamedColour::orange));

    std::vector<QUuid> epics;
    std::vector<QUuid> milestones;
    QObject::connect(&canvas, &RoadmapCanvas::epicClicked, [&](const QUuid& id) { epics.push_back(id); });
    QObject::connect(&canvas, &RoadmapCanvas::milestoneClicked, [&](const QUuid& id) { milestones.push_back(id); });
    // Three heights, three outcomes: y 54 lies in the epic's row (44 to 98), y 138 in the
    // milestone's row (98 to 152), and y 20 in the header, which reports nothing.
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 44 + 10));
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(5, 44 + 54 + 40));
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 20));
    // Comparing whole lists also shows that no click was reported twice or as the wrong kind.
    EXPECT_EQ(epics, std::vector<QUuid>{a->id()});
    EXPECT_EQ(milestones, std::vector<QUuid>{m->id()});
}

TEST(RoadmapCanvas, HeaderLabelsNeitherOverlapNorRunOffTheCanvasInAnyLanguage)
{
    // Month names differ in width from one language to the next; the
    // machine's own is among those tried.
    const QLocale machine;
    // The default locale belongs to the whole process, so it is put back however the test ends;
    // otherwise later tests would format dates in the last language tried.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(machine); });
    const UserCalendar utc{QTimeZone::utc(), Qt::Monday};
    // The range ends on 3 February, two days into its last month.
    const std::vector<Instant> dates{utc.startOfDay(QDate(2026, 6, 1)), utc.startOfDay(QDate(2026, 12, 5))};
    for (const QLocale& language :
         {machine, QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale(QLocale::German, QLocale::Germany),
          QLocale(QLocale::French, QLocale::France), QLocale(QLocale::Finnish, QLocale::Finland)}) {
        QLocale::setDefault(language);
        for (RoadmapZoom zoom : roadmapZooms()) {
            // The days crowd around the turn of the month, where today's label and the name of the
            // month compete for the same space.
            for (const QDate today : {QDate(2026, 11, 29), QDate(2026, 11, 30), QDate(2026, 12, 1), QDate(2026, 12, 2),
                                      QDate(2026, 12, 4), QDate(2026, 12, 9), QDate(2026, 12, 20)}) {
                RoadmapScene scene;
                scene.zoom = zoom;
                scene.range = roadmapRange(dates, utc.startOfDay(today).addingSeconds(9 * 3600), zoom, utc);
                RoadmapCanvas canvas;
                canvas.setScene(&scene);
                const auto labels = canvas.headerLabels();
                const std::string where = language.name().toStdString() + ", " + zoomLabel(zoom).toStdString() + " on "
                                          + today.toString(Qt::ISODate).toStdString();
                // Each pair is compared once. Rectangles that merely share an edge do not
                // intersect in Qt, so labels may touch.
                for (std::size_t i = 0; i < labels.size(); ++i) {
                    const QRectF& rect = labels[i].rect;
                    EXPECT_GE(rect.left(), 0) << where;
                    EXPECT_LE(rect.right(), scene.range.width) << labels[i].text.toStdString() << " cut off, " << where;
                    for (std::size_t j = i + 1; j < labels.size(); ++j)
                        EXPECT_FALSE(rect.intersects(labels[j].rect))
                            << labels[i].text.toStdString() << " and " << labels[j].text.toStdString() << ", " << where;
                }
                // Today's month keeps a name within its bounds, and so does the
                // next when today is its eve.
                const auto named = [&](QDate month) {
                    return std::any_of(labels.begin(), labels.end(), [&](const RoadmapCanvas::HeaderLabel& label) {
                        return label.kind == RoadmapCanvas::HeaderLabel::Kind::month && !label.text.isEmpty()
                               && label.rect.left() >= scene.range.x(month)
                               && label.rect.right() <= scene.range.x(month.addMonths(1));
                    });
                };
                EXPECT_TRUE(named(QDate(today.year(), today.month(), 1))) << where;
                // For the November days this is the coming month; for the December days it is the
                // current one again.
                EXPECT_TRUE(named(QDate(2026, 12, 1))) << where;
                EXPECT_EQ(
                    std::count_if(labels.begin(), labels.end(),
                                  [](const auto& l) { return l.kind == RoadmapCanvas::HeaderLabel::Kind::today; }),
                    1);
            }
        }
    }
}

// Captions that end just before, on and after today, at every zoom.
TEST(RoadmapCanvas, TodaysLineBreaksOffAtEveryTextAndTheCanvasHoldsEveryText)
{
    CanvasFixture f;
    // Each epic lasts 30 days and ends between 1 and 24 days before today. The ends move left a
    // day at a time, so the captions meet the line at many different offsets.
    for (int back = 1; back <= 24; back += 1)
        f.dated(qPrintable(QStringLiteral("Epic %1").arg(back)), f.today.addingSeconds(-86'400.0 * (back + 30)),
                f.today.addingSeconds(-86'400.0 * back));
    f.dated("Open-ended", f.today.addingSeconds(-86'400.0 * 3), std::nullopt);
    Milestone* milestone =
        f.service.createMilestone(*f.project, "Launch", f.today.addingSeconds(-86'400.0 * 2), nullptr, QString());
    ASSERT_NE(milestone, nullptr);
    for (RoadmapZoom zoom : roadmapZooms()) {
        SCOPED_TRACE(zoomLabel(zoom).toStdString());
        const RoadmapScene scene = buildRoadmapScene(*f.project, std::nullopt, zoom, f.today, f.calendar, 54, 44);
        RoadmapCanvas canvas;
        canvas.setScene(&scene);
        const double todayX = scene.range.todayX;
        // The strip the line would fill if nothing interrupted it: 2 points wide over the full
        // height.
        const QRectF band(todayX, 0, 2, scene.height());
        std::vector<QRectF> texts;
        // Today's own label goes with the line and does not count as a text it must avoid.
        for (const RoadmapCanvas::HeaderLabel& label : canvas.headerLabels())
            if (label.kind != RoadmapCanvas::HeaderLabel::Kind::today)
                texts.push_back(label.rect);
        for (int row = 0; row < scene.rowCount(); ++row)
            for (const QRectF& rect : canvas.textRects(row)) {
                texts.push_back(rect);
                EXPECT_LE(rect.right(), canvas.width()) << "a row's text runs off the canvas";
            }
        int crossed = 0;
        for (const QRectF& text : texts)
            crossed += text.intersects(band);
        // Guards against an empty success: if no text lay on the line, the checks for gaps below
        // would prove nothing.
        EXPECT_GT(crossed, 0) << "the fixture puts texts on the line";
        double drawn = 0;
        // The line comes as separate stretches, each a pair of top and bottom. Every one is
        // widened to the same 2 points and tested against every text.
        for (const auto& [from, to] : canvas.todayLine(0, scene.height())) {
            const QRectF stretch(todayX, from, 2, to - from);
            drawn += to - from;
            for (const QRectF& text : texts)
                EXPECT_FALSE(stretch.intersects(text)) << "at y " << text.top();
        }
        // A line with no stretches at all would pass the loop above, so more than half the height
        // must still be drawn.
        EXPECT_GT(drawn, scene.height() / 2) << "the line still runs down the canvas";
    }
}

TEST(RoadmapCanvas, ALongMilestoneNameIsCutWhereTheTimelineEndsRatherThanWideningIt)
{
    CanvasFixture f;
    Epic* epic = f.dated("A", f.day(2026, 3, 1), f.day(2026, 4, 1));
    f.epic(QStringLiteral("E ") + QString(300, u'e'));
    f.service.createMilestone(*f.project, QString(300, u'm'), f.day(2026, 3, 20), epic, QString());
    f.service.createMilestone(*f.project, QStringLiteral("Last ") + QString(300, u'l'), f.day(2026, 4, 1), nullptr,
                              QString());
    // An empty forecast is still a present one, so this scene is built with a forecast that holds
    // no figures, whereas the scenes in the loop have none.
    RoadmapForecast forecast;
    const RoadmapScene scene = f.scene(forecast);
    for (RoadmapZoom zoom : roadmapZooms()) {
        SCOPED_TRACE(zoomLabel(zoom).toStdString());
        const RoadmapScene zoomed = buildRoadmapScene(*f.project, std::nullopt, zoom, f.today, f.calendar, 54, 44);
        RoadmapCanvas canvas;
        canvas.setScene(&zoomed);
        // At most a short caption's room past the last month.
        EXPECT_LE(canvas.width(), std::ceil(zoomed.range.width) + 200);
        // Milestone rows follow the epic rows, so the count of epics is the first milestone's row.
        const int firstMilestone = int(zoomed.epics.size());
        for (int row = firstMilestone; row < zoomed.rowCount(); ++row) {
            const RoadmapCanvas::TextStack stack = canvas.textStacks(row).at(0);
            // The ellipsis at the end of the first line shows that the name was cut and did not
            // merely happen to fit.
            EXPECT_TRUE(stack.lines.at(0).first.endsWith(QChar(0x2026)));
            for (const QRectF& rect : canvas.textRects(row))
                EXPECT_LE(rect.right(), canvas.width());
        }
    }
    // Well before the end, the name ends with the timeline.
    RoadmapCanvas canvas;
    canvas.setScene(&scene);
    // The canvas width is a whole number, so the range is rounded up. Equality means the long
    // names added nothing.
    EXPECT_EQ(canvas.width(), int(std::ceil(scene.range.width)));
}
