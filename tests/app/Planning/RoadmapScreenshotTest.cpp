/*
 * Saves pictures of the roadmap for a person to look at. The demo project is first given
 * dependencies, milestones and undated or half-dated epics through the service, then shown in a
 * project window, and the pictures are taken once the background forecast has ended. The empty
 * state comes last, from a second container of its own. Apart from the view being found and the
 * forecast ending in time, nothing is asserted about the content.
 */
#include "App/ProjectWindow.h"
#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Board/DemoProject.h"
#include "Kit/Appearance.h"
#include "Model/Persistence.h"
#include "Planning/MilestoneSheet.h"
#include "Planning/RoadmapView.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "ScreenshotSupport.h"

// Pictures of the Roadmap mode: the demo with dependencies, a late epic, an
// epic dated only by its due day, milestones reached, missed and ahead, at
// every zoom; the empty state and the milestone sheet.

using RoadmapScreenshots = DemoScreenshotTest;

TEST_F(RoadmapScreenshots, TheDemosRoadmapAtEveryZoomAndTheMilestoneSheet)
{
    // Sorted by due day so that the indexes below follow the timeline; the code needs at least six
    // epics. The first epic passed waits for the second, so 0, 2 and 3 form one chain and 4 waits
    // for 1.
    std::vector<Epic*> epics(project->epics().begin(), project->epics().end());
    std::sort(epics.begin(), epics.end(), [](const Epic* a, const Epic* b) { return a->dueDate() < b->dueDate(); });
    const auto day = [this](int offset) { return now.addingSeconds(offset * 86400.0); };
    service.addEpicDependency(*epics[2], *epics[0], now);
    service.addEpicDependency(*epics[3], *epics[2], now);
    service.addEpicDependency(*epics[4], *epics[1], now);
    // Dated only by its due day: its start is inferred from its first ticket.
    service.updateEpic(*epics[5], epics[5]->name(), epics[5]->details(), std::nullopt, epics[5]->dueDate(),
                       epics[5]->colorHex());
    Milestone* reached = service.createMilestone(*project, "Private beta", day(-20), epics[0], "");
    // Reached a day before its date of 20 days ago; "Design freeze", three days past and not
    // marked, is the missed one.
    service.setMilestone(*reached, true, day(-21));
    service.createMilestone(*project, "Design freeze", day(-3), nullptr, "");
    service.createMilestone(*project, "Public launch", day(90), epics[4], "");
    service.createEpic(*project, "Someday", std::nullopt, std::nullopt);

    ProjectWindow window(context, *project);
    window.setViewMode(ProjectViewMode::roadmap);
    window.resize(1440, 900);
    window.show();
    auto* view = qobject_cast<RoadmapView*>(window.content());
    ASSERT_NE(view, nullptr);
    // Without this wait the pictures could catch the view before its forecast bands and summary
    // are there.
    ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isForecasting(); }, 20000));
    for (RoadmapZoom zoom : roadmapZooms()) {
        view->setZoom(zoom);
        view->scrollToToday();
        saveShot(&window, QStringLiteral("roadmap-%1").arg(zoomLabel(zoom).toLower()));
    }
    // The narrower pictures keep the last zoom of the loop.
    window.resize(1024, 700);
    saveShot(&window, "roadmap-1024");
    window.resize(900, 600);
    saveShot(&window, "roadmap-900");
    window.resize(1440, 900);

    view->addMilestoneButton()->click();
    saveShot(view->milestoneSheet(), "milestone-sheet-new");
    view->milestoneSheet()->close();
    view->editMilestone(reached);
    saveShot(view->milestoneSheet(), "milestone-sheet-edit");
    view->milestoneSheet()->close();

    std::unique_ptr<ModelContainer> emptyContainer = Persistence::makeContainer(true);
    BoardService emptyService(emptyContainer->mainContext());
    Project* empty = emptyService.createProject("Empty", std::nullopt, now, ColumnTemplate::standard());
    RoadmapView emptyView(emptyContainer->mainContext(), *empty, [](Epic&) {});
    emptyView.resize(1024, 700);
    emptyView.show();
    saveShot(&emptyView, "roadmap-empty");
}
