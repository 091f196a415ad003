/*
 * Walks a ForecastView through its states and saves a picture of each one. Runs go through
 * runAndWait, which blocks until the background work has ended, because a picture taken sooner
 * would show no result. The first part repeats the same walk at two widths on one project; the
 * second builds a project whose backlog can hardly be finished.
 */
#include "Board/BoardService.h"
#include "Board/DemoProject.h"
#include "Forecast/ForecastService.h"
#include "Forecast/ForecastView.h"
#include "Forecast/WhenResultView.h"
#include "Kit/Appearance.h"
#include "Kit/BackgroundRun.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "ScreenshotSupport.h"

// Pictures of the Forecast tab on the demo project: both questions, the
// chart as curve and bars, an inconclusive run, the log and the accuracy card.

namespace {

void runAndWait(ForecastView& view)
{
    // The spy exists before the run starts, so the end cannot slip past it. On a timeout
    // ASSERT_TRUE leaves only this helper; the caller goes on.
    QSignalSpy ended(view.backgroundRun(), &BackgroundRun::ended);
    view.run();
    ASSERT_TRUE(ended.wait(10000));
}

// The whole tab, scrolled to the bottom as well, in one picture each.
void saveTab(ForecastView& view, const QString& name)
{
    saveShot(&view, name);
    view.scrollArea()->verticalScrollBar()->setValue(view.scrollArea()->verticalScrollBar()->maximum());
    saveShot(&view, name + "-bottom");
    // Back to the top, because callers take further pictures of the same view.
    view.scrollArea()->verticalScrollBar()->setValue(0);
}

} // namespace

using ForecastScreenshots = DemoScreenshotTest;

TEST_F(ForecastScreenshots, DemoProject)
{

    // The view is new for each width but the project is shared: the two forecasts logged at 1440
    // are already listed when the pictures at 900 begin.
    for (int width : {1440, 900}) {
        const QString size = QString::number(width);
        ForecastView view(context, *project);
        view.resize(width, 900);
        view.show();
        saveShot(&view, "forecast-empty-" + size);

        runAndWait(view);
        saveTab(view, "forecast-curve-" + size);
        view.whenResultView()->setShowsCurve(false);
        saveShot(&view, "forecast-bars-" + size);

        QTest::keyClicks(view.logNoteField(), "Before the spring release");
        // Logged before the question changes, since switching it removes the result.
        QTest::mouseClick(view.logButton(), Qt::LeftButton);
        view.setMode(ForecastMode::byDate);
        runAndWait(view);
        QTest::mouseClick(view.logButton(), Qt::LeftButton);
        saveTab(view, "forecast-bydate-" + size);

        view.setMode(ForecastMode::when);
        view.whatIfField()->setText("-99.9");
        runAndWait(view);
        saveShot(&view, "forecast-whatif-" + size);
        view.whatIfField()->setText("0");
    }

    // A project with almost no throughput: some runs never finish.
    Project* starved = service.createProject(
        "Starved", std::nullopt, now,
        {{"Backlog", ColumnType::backlog, std::nullopt}, {"Done", ColumnType::done, std::nullopt}});
    for (int i = 0; i < 400; ++i)
        service.createTicket(*starved, QString("Ticket %1").arg(i), {}, TicketPriority::medium, nullptr, nullptr,
                             std::nullopt, {}, now);
    // At 0.3 tickets a week, 400 tickets need about 400 / 0.3 = 1333 weeks.
    ForecastService(context).setColdStartEstimate(*starved, 0.3);
    ForecastView view(context, *starved);
    view.resize(1440, 900);
    view.show();
    runAndWait(view);
    saveShot(&view, "forecast-inconclusive");
    view.resize(900, 600);
    saveShot(&view, "forecast-minimum");
}
