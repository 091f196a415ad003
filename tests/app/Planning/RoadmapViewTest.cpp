/*
 * Tests the roadmap view as a live widget on a real store and a real background forecast. A change
 * saved through the service reaches the view, which rebuilds its scene and starts a new run if the
 * forecast's inputs differ; the tests read the result from the scene, the summary panel and the
 * scroll bar. Counters of runs and scenes show that work is not done twice. Because runs end on
 * the thread pool, a test waits for the view to be idle before it reads a forecast, or holds the
 * pool to look at the state in between.
 */
#include "Planning/RoadmapView.h"

#include "App/ProjectWindow.h"
#include "App/RootView.h"
#include "Kit/BackgroundRun.h"
#include "Kit/ContentUnavailableView.h"
#include "Kit/ElidedLabel.h"
#include "Kit/ElidedNamesLabel.h"
#include "Kit/ErrorAlert.h"
#include "Model/ModelContext.h"
#include "Planning/MilestoneSheet.h"
#include "Planning/RoadmapCanvas.h"
#include "Planning/RoadmapLabelColumn.h"
#include "Planning/RoadmapSummaryPanel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

#include "ForecastFixture.h"
#include "PlanningFixture.h"
#include "PoolLatch.h"
#include "ScreenshotSupport.h"

namespace {

// The forecast fixture's steady history, with epics of open tickets on it.
struct RoadmapFixture : ForecastFixture {
    RoadmapFixture() : ForecastFixture(5, 0) {}

    UserCalendar calendar = UserCalendar::current();
    Instant day(int year, int month, int dayOfMonth) const
    {
        return calendar.startOfDay(QDate(year, month, dayOfMonth));
    }
    // The start date is not among the arguments of createEpic, so a second call sets it. The open
    // tickets go to the backlog, and their number sets how long the forecast takes: 10 open at
    // five a week last two weeks.
    Epic* epic(const QString& name, std::optional<Instant> start, std::optional<Instant> due, int open = 3)
    {
        Epic* made = service.createEpic(*project, name, std::nullopt, due);
        service.updateEpic(*made, name, QString(), start, due, std::nullopt);
        for (int i = 0; i < open; ++i)
            service.createTicket(*project, name + QStringLiteral(" %1").arg(i), QString(), TicketPriority::medium,
                                 backlog, made, std::nullopt, {}, now);
        return made;
    }
    // The callback captures the fixture, so the fixture must outlive the view; the tests declare
    // it first. The sizes 54 and 44 are the row and header heights that rowPoint counts with. The
    // fixture's clock keeps "today" fixed, without which the expected dates would drift.
    std::unique_ptr<RoadmapView> view()
    {
        auto made = std::make_unique<RoadmapView>(
            context, *project, [this](Epic& epic) { opened.push_back(&epic); }, 54, 44, 250, clock());
        made->resize(1200, 700);
        made->show();
        return made;
    }
    std::vector<Epic*> opened;
};

// Spins the event loop while waiting, which the finished run needs to deliver its result to the
// view. Returns false after 20 seconds.
bool waitForIdle(RoadmapView& view)
{
    return QTest::qWaitFor([&] { return !view.isForecasting(); }, 20000);
}

// The middle of a row: below the header of 44, rows of 54 each, plus half a row. Row 0 gives y =
// 71 and row 1 gives y = 125. The numbers must match those passed in RoadmapFixture::view.
QPoint rowPoint(int row, double x = 10) { return QPoint(int(x), int(44 + 54 * row + 27)); }

void click(QWidget* widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
}

} // namespace

TEST(RoadmapView, EmptyStateUntilAnEpicHasADateOrAMilestoneExists)
{
    RoadmapFixture f;
    f.epic("Undated", std::nullopt, std::nullopt);
    auto view = f.view();
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_EQ(view->emptyState()->titleLabel()->text(), "No dated epics");

    // The milestone is enough to end the empty state, with no new view and no event loop in
    // between. The undated epic still gets no row and is counted in the note instead.
    f.service.createMilestone(*f.project, "Go live", f.day(2026, 6, 1), nullptr, "");
    EXPECT_FALSE(view->showsEmptyState());
    EXPECT_EQ(view->scene().epics.size(), 0u);
    EXPECT_EQ(view->scene().milestones.size(), 1u);
    ASSERT_NE(view->undatedNote(), nullptr);
    EXPECT_EQ(view->undatedNote()->text(), "1 epics without dates are not shown here.");
    ASSERT_TRUE(waitForIdle(*view));
}

TEST(RoadmapView, ForecastsOnOpeningAndAgainOnlyWhenItsInputsChange)
{
    RoadmapFixture f;
    Epic* api = f.epic("API", f.day(2026, 3, 1), f.day(2026, 3, 20), 10);
    Epic* app = f.epic("App", f.day(2026, 3, 10), f.day(2026, 6, 1), 5);
    auto view = f.view();
    ASSERT_TRUE(waitForIdle(*view));
    ASSERT_TRUE(view->forecast());
    // One run for opening the view, even though two epics with their tickets were created before
    // it.
    EXPECT_EQ(view->runsStarted(), 1);
    // Ten open at five a week: two weeks for every simulation.
    EXPECT_EQ(view->forecast()->epics.at(api->id()).p85, CivilDate(2026, 3, 19));
    const QStringList lines = view->summaryPanel()->shownLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.front().startsWith("All open work done by "));
    EXPECT_FALSE(view->canvas()->bandRect(0).isEmpty());

    // A rename, a colour and the zoom leave the forecast alone.
    f.service.updateEpic(*api, "API v2", "", api->startDate(), api->dueDate(), "8B5CF6");
    view->zoomButton(RoadmapZoom::weeks)->click();
    EXPECT_EQ(view->zoom(), RoadmapZoom::weeks);
    EXPECT_EQ(view->scene().range.pointsPerDay, 14.0);
    EXPECT_FALSE(view->isForecasting());
    EXPECT_EQ(view->runsStarted(), 1);
    // The new name is on screen although no run started: the scene is rebuilt from the project,
    // and the forecast is kept.
    EXPECT_EQ(view->scene().epics[0].name, "API v2");

    // A dependency does not.
    f.service.addEpicDependency(*app, *api, f.now);
    // The count rises as soon as the dependency is saved, so the run starts within the call and
    // not on a later turn.
    EXPECT_EQ(view->runsStarted(), 2);
    ASSERT_TRUE(waitForIdle(*view));
    EXPECT_EQ(view->scene().arrows.size(), 1u);
    // App is planned from 10 March and API is due on 20 March, so the arrow is marked as a
    // conflict and the summary's last line says 10 days.
    EXPECT_TRUE(view->scene().arrows[0].conflict);
    EXPECT_EQ(view->summaryPanel()->shownLines().back(), "App is planned to start 10 days before API v2 is due.");
}

// The first forecast of a project stores its filler; that save must not lay
// out the view it came from a second time from inside its constructor.
TEST(RoadmapView, TheFirstForecastsSaveLaysTheViewOutOnce)
{
    RoadmapFixture f;
    f.epic("API", f.day(2026, 3, 1), f.day(2026, 3, 20));
    ASSERT_TRUE(f.project->fillerCounts().isEmpty());
    int changes = 0;
    // Connected before the view exists, so that a save made inside its constructor is counted too.
    QObject::connect(&f.context, &ModelContext::changed, [&changes] { ++changes; });

    auto view = f.view();
    EXPECT_EQ(f.project->fillerCounts().size(), 12);
    EXPECT_EQ(changes, 1);
    // The view hears of its own save while it is still being built. A second scene or a second run
    // here would mean it had reacted to it.
    EXPECT_EQ(view->scenesBuilt(), 1);
    EXPECT_EQ(view->runsStarted(), 1);
    ASSERT_TRUE(waitForIdle(*view));
    EXPECT_TRUE(view->forecast());
}

TEST(RoadmapView, QuickChangesDuringAHeldRunEndOnTheNewestState)
{
    RoadmapFixture f;
    Epic* api = f.epic("API", f.day(2026, 3, 1), f.day(2026, 4, 1), 10);
    std::unique_ptr<RoadmapView> view;
    {
        // Holds the thread pool for the length of this block, so the first run cannot finish. The
        // view is declared outside because it must live on after the latch lets go.
        PoolLatch latch;
        view = f.view();
        ASSERT_TRUE(view->isForecasting());
        // Two changes while the first run is held: one run queued, not two.
        f.service.createTicket(*f.project, "More", QString(), TicketPriority::medium, f.backlog, api, std::nullopt, {},
                               f.now);
        f.service.createTicket(*f.project, "Even more", QString(), TicketPriority::medium, f.backlog, api, std::nullopt,
                               {}, f.now);
        // The changes are noted but no further run starts while one is under way. After the latch
        // goes, the old result is dropped and a single new run covers both tickets: two started,
        // one delivered.
        EXPECT_EQ(view->runsStarted(), 1);
        EXPECT_FALSE(view->forecast());
    }
    ASSERT_TRUE(waitForIdle(*view));
    EXPECT_EQ(view->runsStarted(), 2);
    EXPECT_EQ(view->runsDelivered(), 1);
    ASSERT_TRUE(view->forecast());
    // Twelve open: the stale run of ten never landed.
    const RoadmapForecast expected =
        ForecastService(f.context).roadmapInput(*f.project, f.clock().todayUTC(), UserCalendar::current()).run();
    EXPECT_EQ(*view->forecast(), expected);
    EXPECT_EQ(view->forecast()->epics.at(api->id()).open, 12);
}

TEST(RoadmapView, ARestoredLoopStillGivesAVerdict)
{
    RoadmapFixture f;
    Epic* a = f.epic("A", f.day(2026, 3, 1), f.day(2026, 3, 20));
    Epic* b = f.epic("B", f.day(2026, 3, 10), f.day(2026, 4, 20));
    // Inserted straight into the context and not through the service, as a restore would bring
    // them in. Each epic then waits for the other, and the forecast must still come to an end with
    // dates.
    for (auto [successor, predecessor] : {std::pair{a, b}, std::pair{b, a}}) {
        EpicDependency* record = f.context.insert(std::make_unique<EpicDependency>(Instant(0)));
        record->setPredecessor(predecessor);
        record->setSuccessor(successor);
    }
    f.context.save();
    auto view = f.view();
    ASSERT_TRUE(waitForIdle(*view));
    ASSERT_TRUE(view->forecast());
    EXPECT_EQ(view->summaryPanel()->summary().verdict, RoadmapSummary::Verdict::dates);
    EXPECT_EQ(view->scene().arrows.size(), 2u);
}

TEST(RoadmapView, LeavingTheModeMidRunDropsTheResult)
{
    RoadmapFixture f;
    f.epic("API", f.day(2026, 3, 1), f.day(2026, 4, 1));
    // Declared before the view, so that the run is still held when the view is destroyed below.
    PoolLatch latch;
    auto view = f.view();
    ASSERT_TRUE(view->isForecasting());
    // The order is the point: first the view goes, then the run is let finish, and then the events
    // it may have posted are processed. A result delivered to the destroyed view would crash here;
    // getting to the end is the pass.
    view.reset();
    latch.release();
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
    SUCCEED();
}

TEST(RoadmapView, ClicksOnRowsAndCellsOpenTheEpicOrTheMilestoneSheet)
{
    RoadmapFixture f;
    Epic* api = f.epic("API", f.day(2026, 3, 1), f.day(2026, 3, 20));
    Milestone* live = f.service.createMilestone(*f.project, "Go live", f.day(2026, 4, 1), api, "");
    auto view = f.view();
    ASSERT_TRUE(waitForIdle(*view));
    // The canvas is wider than its viewport and has been scrolled, while clicks are given in
    // canvas coordinates. Adding the offset puts them on the part that is in view.
    const int scrolled = view->canvasScrollArea()->horizontalScrollBar()->value();

    click(view->canvas(), rowPoint(0, scrolled + 20));
    click(view->labelColumn(), rowPoint(0));
    EXPECT_EQ(f.opened, (std::vector<Epic*>{api, api}));
    // The header opens nothing.
    click(view->canvas(), QPoint(scrolled + 20, 10));
    EXPECT_EQ(f.opened.size(), 2u);

    // Milestones follow the epics, so with one epic the milestone is in row 1.
    click(view->labelColumn(), rowPoint(1));
    ASSERT_NE(view->milestoneSheet(), nullptr);
    EXPECT_EQ(view->milestoneSheet()->milestoneID(), live->id());
    view->milestoneSheet()->deleteButton()->click();
    ASSERT_TRUE(pressMessageButton(view->milestoneSheet()->deleteConfirmation(), "Delete milestone"));
    // The sheet closes; the milestone goes on the next turn, its epic stays.
    EXPECT_EQ(view->milestoneSheet(), nullptr);
    QTRY_COMPARE(f.project->milestones().size(), 0);
    EXPECT_EQ(view->scene().milestones.size(), 0u);
    // Deleting the milestone must also take it out of its epic's list, or the epic would keep
    // pointing at something gone.
    EXPECT_EQ(api->milestones().size(), 0);
    EXPECT_EQ(f.project->epics().size(), 1);

    view->addMilestoneButton()->click();
    ASSERT_NE(view->milestoneSheet(), nullptr);
    // A null id marks a sheet for a new milestone; an existing one carries the milestone's own id,
    // as above.
    EXPECT_TRUE(view->milestoneSheet()->milestoneID().isNull());
    view->milestoneSheet()->close();
}

TEST(RoadmapView, TodayCentresTodaysLine)
{
    RoadmapFixture f;
    // Three years of timeline, so that today lies far enough from both ends for the scroll bar to
    // reach the centred position without being clamped.
    f.epic("Long", f.day(2025, 1, 1), f.day(2027, 12, 1));
    auto view = f.view();
    QScrollBar* bar = view->canvasScrollArea()->horizontalScrollBar();
    const int width = view->canvasScrollArea()->viewport()->width();
    const int centred = int(view->scene().range.todayX - width / 2.0);
    // The first scroll may come only after the layout has settled, hence the retry. The button's
    // effect below is expected at once.
    QTRY_COMPARE(bar->value(), centred);
    bar->setValue(0);
    view->todayButton()->click();
    EXPECT_EQ(bar->value(), centred);
    // The label column scrolls with the canvas up and down, never sideways.
    EXPECT_EQ(view->labelColumn()->x(), 0);
    ASSERT_TRUE(waitForIdle(*view));
}

TEST(RoadmapView, TheLegendIsNeverCutAndTheFirstMonthInViewKeepsItsName)
{
    AppliedAppearance appearance;
    RoadmapFixture f;
    f.epic("Long", f.day(2025, 1, 1), f.day(2027, 12, 1));
    auto view = f.view();
    ASSERT_TRUE(waitForIdle(*view));
    // The project window beside the sidebar at 1440, 1024 and the minimum.
    for (int width : {1440 - 221, 1024 - 221, 900 - 181}) {
        SCOPED_TRACE(width);
        view->resize(width, 700);
        QApplication::processEvents();
        ElidedLabel* legend = view->legend();
        // Equal texts mean that nothing was elided. The legend may shrink its font instead, but
        // not below 70% of the normal size; the 0.01 allows for rounding.
        EXPECT_EQ(legend->shownText(), legend->text());
        EXPECT_GE(legend->shownFont().pointSizeF(), legend->font().pointSizeF() * 0.7 - 0.01);
        EXPECT_LE(legend->mapTo(view.get(), QPoint(legend->width(), 0)).x(), view->width());
        const QRect buttons = view->addMilestoneButton()->geometry();
        EXPECT_FALSE(legend->geometry().intersects(buttons));

        // Scrolled so that a month's line lies left of the view, its name
        // stands whole at the view's left edge.
        QScrollBar* bar = view->canvasScrollArea()->horizontalScrollBar();
        const RoadmapRange& range = view->scene().range;
        for (const QDate month : {QDate(2026, 2, 1), QDate(2026, 3, 1), QDate(2025, 11, 1)}) {
            // Puts the month's first day 20 points left of the viewport's edge, where a name drawn
            // at its line would be cut.
            bar->setValue(int(range.x(month)) + 20);
            QApplication::processEvents();
            // Read back from the bar, which may have clamped the value asked for.
            const int left = bar->value();
            bool named = false;
            for (const RoadmapCanvas::HeaderLabel& label : view->canvas()->headerLabels(left, left + 400)) {
                if (label.kind != RoadmapCanvas::HeaderLabel::Kind::month || label.rect.right() < left)
                    continue;
                EXPECT_GE(label.rect.left(), left) << label.text.toStdString() << " cut at the view's edge";
                // A label that starts before the next month's line belongs to this month. Without
                // this check, the next month's name alone would satisfy the loop.
                named = named || label.rect.left() < range.x(month.addMonths(1));
            }
            EXPECT_TRUE(named) << month.toString(Qt::ISODate).toStdString();
        }
    }
}

// In the main window at the desktop's sizes, the summary's lines that name
// epics take a line or two however long the names, cut where the words
// around them stay whole, and leave the timeline its room.
TEST(RoadmapView, LongEpicNamesTakeALineOrTwoOfTheSummaryAndLeaveTheTimelineItsRoom)
{
    AppliedAppearance appearance;
    RoadmapFixture f;
    // Ten open at five a week finish after the due day; App waits for API and
    // is planned to start before API is due.
    Epic* api = f.epic("API", f.day(2026, 3, 1), f.day(2026, 3, 10), 10);
    Epic* app = f.epic("App", f.day(2026, 3, 5), f.day(2026, 6, 1), 5);
    f.service.addEpicDependency(*app, *api, f.now);
    // 26 characters repeated 400 times, 10,400 in all, far more than any width can show.
    const QString longName = QStringLiteral("Payments platform rebuild ").repeated(400);
    // Passes the dates back unchanged, so the forecast and the lines' other words stay as they are
    // and just the name differs.
    const auto rename = [&](const QString& name) {
        f.service.updateEpic(*api, name, QString(), api->startDate(), api->dueDate(), std::nullopt);
        QApplication::processEvents();
    };

    RootView root(f.context, nullptr, f.clock());
    root.show();
    root.select(f.project);
    auto* window = qobject_cast<ProjectWindow*>(root.projectView());
    ASSERT_NE(window, nullptr);
    window->setViewMode(ProjectViewMode::roadmap);
    auto* view = qobject_cast<RoadmapView*>(window->content());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitForIdle(*view));
    RoadmapSummaryPanel* summary = view->summaryPanel();

    // The conflict's line may be made anew by a summary: asked for each time.
    struct Line {
        const char* what;
        std::function<ElidedNamesLabel*()> label;
        QString start;
        QString end;
    };
    const std::vector<Line> named{
        {"chain", [&] { return summary->chainLabel(); },
         "Longest chain: ", " \u2192 App. A delay in any of these delays the end."},
        {"at risk", [&] { return summary->atRiskLabel(); }, "At risk, 85% date after the due date: ", " (+9 days)"},
        {"conflict", [&] { return summary->conflictLabels().front(); }, "App is planned to start 5 days before ",
         " is due."},
    };
    for (const QSize size : {QSize(1440, 900), QSize(1024, 700)}) {
        SCOPED_TRACE(size.width());
        root.resize(size);
        // Back to the short name first, since the previous size left the long one in place; the
        // timeline's height is then measured with one line per label.
        rename("API");
        const int timeline = view->canvasScrollArea()->height();
        for (const Line& line : named)
            EXPECT_EQ(line.label()->shownLines().size(), 1) << line.what;

        rename(longName);
        int linesAdded = 0;
        for (const Line& line : named) {
            SCOPED_TRACE(line.what);
            const ElidedNamesLabel* label = line.label();
            ASSERT_TRUE(label->isVisible());
            const QStringList lines = label->shownLines();
            ASSERT_GE(lines.size(), 1);
            EXPECT_LE(lines.size(), 2);
            EXPECT_LE(label->height(), 2 * label->fontMetrics().lineSpacing());
            linesAdded += int(lines.size()) - 1;
            // Wrapped lines are joined again so that the start and end can be checked wherever the
            // break fell. The name must give way in the middle, with its beginning and an ellipsis
            // still to be seen.
            const QString shown = lines.join(u' ');
            EXPECT_TRUE(shown.startsWith(line.start)) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(line.end)) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QStringLiteral("Payments platform")));
            EXPECT_TRUE(shown.contains(u'\u2026'));
        }
        // The timeline gives up no more than the lines added.
        const int captionLine = summary->chainLabel()->fontMetrics().lineSpacing();
        // With two labels grown by a line each, the timeline may lose two line heights, plus 2 for
        // rounding. The next check is an absolute floor: half of the window's height.
        EXPECT_GE(view->canvasScrollArea()->height(), timeline - linesAdded * captionLine - 2);
        EXPECT_GE(view->canvasScrollArea()->height(), size.height() / 2);
        if (!shotFolder().isEmpty())
            saveShot(&root, QStringLiteral("roadmap-long-names-%1").arg(size.width()));
    }
}

// A zoom keeps today where it stood when it was in view, and otherwise the
// day in the middle of the view in the middle, whichever way the scale goes.
TEST(RoadmapView, AZoomKeepsTodayOrTheMiddleDayInView)
{
    RoadmapFixture f;
    const QDate today = UserCalendar::current().dayOf(f.now);
    Epic* epic = f.epic("Long", f.day(2024, 1, 1), f.day(2029, 12, 1));
    auto view = f.view();
    ASSERT_TRUE(waitForIdle(*view));
    QScrollBar* bar = view->canvasScrollArea()->horizontalScrollBar();
    // Turns a position in the viewport into a day: the scroll offset is added, and the sum divided
    // by the points per day and rounded down. At 14 points a day, an offset of 1400 and x = 0 give
    // the 100th day after the range's start.
    const auto dayAt = [&](double viewportX) {
        const RoadmapRange& range = view->scene().range;
        return range.start.addDays(qint64(std::floor((bar->value() + viewportX) / range.pointsPerDay)));
    };
    // Goes through a real click on the button. A failed ASSERT leaves just this lambda, so the
    // caller carries on.
    const auto zoomTo = [&](RoadmapZoom zoom) {
        click(view->zoomButton(zoom), view->zoomButton(zoom)->rect().center());
        ASSERT_EQ(view->zoom(), zoom);
    };
    // Goes in and out, both by one step and straight between the widest and the closest scale.
    const std::vector<RoadmapZoom> zooms = {RoadmapZoom::quarters, RoadmapZoom::weeks, RoadmapZoom::months,
                                            RoadmapZoom::weeks, RoadmapZoom::quarters};
    // The project window beside the sidebar at 1440 and at 1024.
    for (int width : {1440 - 221, 1024 - 221}) {
        SCOPED_TRACE(width);
        view->resize(width, 700);
        QApplication::processEvents();
        const double shown = view->canvasScrollArea()->viewport()->width();
        zoomTo(RoadmapZoom::months);
        view->todayButton()->click();
        // Today a little left of the middle: it stays where it is on screen.
        bar->setValue(bar->value() + int(shown / 4));
        const double todayOnScreen = view->scene().range.todayX - bar->value();
        for (RoadmapZoom zoom : zooms) {
            SCOPED_TRACE(zoomLabel(zoom).toStdString());
            zoomTo(zoom);
            // Compared with the position before the first zoom, not the one before this zoom, so
            // small errors that add up over the five steps would show as well.
            EXPECT_NEAR(view->scene().range.todayX - bar->value(), todayOnScreen, 1.0);
        }
        // Today out of view: the day in the middle stays in the middle.
        bar->setValue(int(view->scene().range.x(QDate(2028, 6, 1)) - shown / 2));
        const QDate middle = dayAt(shown / 2);
        for (RoadmapZoom zoom : {RoadmapZoom::weeks, RoadmapZoom::months, RoadmapZoom::quarters}) {
            SCOPED_TRACE(zoomLabel(zoom).toStdString());
            zoomTo(zoom);
            // A day of tolerance, because the bar holds whole numbers and dayAt rounds down.
            EXPECT_LE(std::abs(dayAt(shown / 2).daysTo(middle)), 1);
        }
    }

    // A short roadmap, whole in view at Quarters with today near its left
    // end: every zoom still shows today.
    f.service.updateEpic(*epic, "Long", QString(), f.calendar.startOfDay(today.addDays(-20)),
                         f.calendar.startOfDay(today.addDays(90)), std::nullopt);
    // New dates are part of the forecast's inputs, so this update starts another run.
    ASSERT_TRUE(waitForIdle(*view));
    for (int width : {1440 - 221, 1024 - 221}) {
        SCOPED_TRACE(width);
        view->resize(width, 700);
        QApplication::processEvents();
        const double shown = view->canvasScrollArea()->viewport()->width();
        for (RoadmapZoom zoom : zooms) {
            SCOPED_TRACE(zoomLabel(zoom).toStdString());
            zoomTo(zoom);
            // Today has to lie between the first and the last visible day. Its exact place is left
            // open, since a timeline that fits the viewport has no room to scroll.
            EXPECT_LE(dayAt(0), today);
            EXPECT_GE(dayAt(shown - 1), today);
        }
    }
}
