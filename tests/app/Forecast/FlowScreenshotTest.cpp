/*
 * Drives the Flow tab and the scenario sheet through a series of states and saves a picture of
 * each. The assertions only guard the setup, so how the pictures look is left to whoever views
 * them. Each Flow view lives in its own block and is gone before the next project is filled with
 * tickets.
 */
#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Board/DemoProject.h"
#include "Forecast/FlowView.h"
#include "Forecast/ForecastService.h"
#include "Forecast/ForecastView.h"
#include "Forecast/ScenarioSheet.h"
#include "Kit/Appearance.h"
#include "Kit/BackgroundRun.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "ScreenshotSupport.h"

// Pictures of the Flow tab (the demo at every range, an empty project, many
// tickets in progress) and of the scenario sheet before and after a run.

namespace {

// Takes three pictures: as the view stands, halfway down and at the end. The first one counts on
// the bar being at the top, which is why the last step puts it back for the next call on the same
// view.
void saveScrolled(FlowView& view, const QString& name)
{
    saveShot(&view, name);
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    saveShot(&view, name + "-middle");
    bar->setValue(bar->maximum());
    saveShot(&view, name + "-bottom");
    bar->setValue(0);
}

} // namespace

using FlowScreenshots = DemoScreenshotTest;

TEST_F(FlowScreenshots, DemoEmptyAndCrowded)
{

    {
        FlowView view(context, *project);
        view.resize(1440, 900);
        view.show();
        for (int64_t weeks : {8, 12, 26}) {
            view.rangeButton(weeks)->click();
            saveScrolled(view, QStringLiteral("flow-demo-%1").arg(weeks));
        }
        view.resize(900, 700);
        saveScrolled(view, "flow-demo-900");
    }

    Project* empty = service.createProject("Empty", std::nullopt, now, ColumnTemplate::standard());
    {
        FlowView view(context, *empty);
        view.resize(1024, 700);
        view.show();
        saveScrolled(view, "flow-empty");
    }

    // Created 200 days back, before the earliest start set below: for i = 39 that is 39 * 3.1 + 20
    // = 140.9 days ago.
    Project* crowded =
        service.createProject("Crowded", std::nullopt, now.addingSeconds(-200 * 86400.0), ColumnTemplate::standard());
    BoardColumn* doing = nullptr;
    // There is no break, so the test on `doing` is what keeps the first in-progress column and not
    // the last.
    for (BoardColumn* column : crowded->sortedColumns())
        if (column->type() == ColumnType::inProgress && !doing)
            doing = column;
    ASSERT_NE(doing, nullptr);
    BoardColumn* done = crowded->sortedColumns().back();
    for (int i = 0; i < 40; ++i) {
        Ticket* t = service.createTicket(*crowded, QStringLiteral("Finished work item %1").arg(i), {},
                                         TicketPriority::medium, done, nullptr, std::nullopt, {}, now);
        // The start lies 0.8 * i + 19 days before the finish, so cycle times run from 19 days up
        // to 50.2 for i = 39.
        t->setStartedAt(now.addingSeconds(-(i * 3.1 + 20) * 86400.0));
        t->setCompletedAt(now.addingSeconds(-(i * 2.3 + 1) * 86400.0));
    }
    for (int i = 0; i < 60; ++i) {
        Ticket* t = service.createTicket(*crowded,
                                         i % 7 == 0 ? QStringLiteral("A rather long title for a ticket that has been "
                                                                     "in progress for a long time, number %1")
                                                          .arg(i)
                                                    : QStringLiteral("In progress %1").arg(i),
                                         {}, TicketPriority::medium, doing, nullptr, std::nullopt, {}, now);
        t->setStartedAt(now.addingSeconds(-(i * 1.3) * 86400.0));
    }
    // The dates were set after createTicket() returned, so they are saved here before the view is
    // built.
    context.save();
    {
        FlowView view(context, *crowded);
        view.resize(1440, 900);
        view.show();
        saveScrolled(view, "flow-crowded");
    }
}

using ScenarioScreenshots = DemoScreenshotTest;

TEST_F(ScenarioScreenshots, BeforeAndAfterARun)
{

    ForecastView view(context, *project);
    view.resize(1440, 900);
    view.show();
    view.compareButton()->click();
    ScenarioSheet* sheet = view.scenarioSheet();
    ASSERT_NE(sheet, nullptr);
    saveShot(sheet, "scenarios-before");

    sheet->addButton()->click();
    // Index 2 needs three rows to exist, hence the click on the add button first.
    sheet->rows()[2].name->setText("Two more developers from the platform team join after the spring release");
    sheet->rows()[2].throughput->setText("35");
    sheet->rows()[2].tickets->setText("-4");
    // The spy has to be connected before the click. wait() counts only a signal that arrives while
    // it waits, so the run must end through the event loop and not inside click().
    QSignalSpy ended(sheet->backgroundRun(), &BackgroundRun::ended);
    sheet->runButton()->click();
    ASSERT_TRUE(ended.wait(20000));
    saveShot(sheet, "scenarios-after");
    sheet->rows()[1].tickets->setText("2.5");
    saveShot(sheet, "scenarios-invalid");
}
