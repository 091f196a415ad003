/*
 * Saves pictures of the Epics and Iterations modes and of the sheets opened from them. The fixture
 * first adds epic links and three iterations to the demo project: one closed, one running and one
 * not yet started. Each test then opens a project window, switches its mode, brings a view or
 * sheet into the wanted state and hands the widget to saveShot. The assertions only make sure that
 * the views and data exist and that the forecast has finished; the look of the pictures is not
 * judged here.
 */
#include "App/ProjectWindow.h"
#include "Board/BoardService.h"
#include "Board/DemoProject.h"
#include "Kit/Appearance.h"
#include "Model/Persistence.h"
#include "Planning/EpicDetailSheet.h"
#include "Planning/EpicForecastSection.h"
#include "Planning/EpicsView.h"
#include "Planning/IterationCloseSheet.h"
#include "Planning/IterationFormSheet.h"
#include "Planning/IterationPanel.h"
#include "Planning/IterationsView.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include "ScreenshotSupport.h"

// Pictures of the Epics and Iterations modes on the demo project.

namespace {

class PlanningScreenshots : public DemoScreenshotTest {
protected:
    void SetUp() override
    {
        DemoScreenshotTest::SetUp();
        // A skip in the base SetUp returns only from that function. Without this check the code
        // below would go on with a project that may not have been set up.
        if (IsSkipped())
            return;
        // The demo plans no iterations and links no epics: these do.
        std::vector<Epic*> epics(project->epics().begin(), project->epics().end());
        // Epic 2 is linked to both 0 and 1, and epic 3 to 2, which gives a join followed by a
        // chain. The demo must hold at least four epics for these indexes.
        service.addEpicDependency(*epics[2], *epics[0], now);
        service.addEpicDependency(*epics[2], *epics[1], now);
        service.addEpicDependency(*epics[3], *epics[2], now);
        // Dates are whole days from now, so the iterations keep their place around the present.
        // They follow one another without overlap: -28 to -15, -14 to 6, and 7 to 20.
        const auto day = [this](int offset) { return now.addingSeconds(offset * 86400.0); };
        Iteration* closed = service.createIteration(*project, "Sprint 1", "Payments end to end", day(-28), day(-15));
        Iteration* active =
            service.createIteration(*project, "Sprint 2", "Checkout works on every phone", day(-14), day(-1 + 7));
        Iteration* planned = service.createIteration(*project, "Sprint 3 with a rather long name to see how it folds",
                                                     "", day(7), day(20));
        std::vector<Ticket*> done;
        std::vector<Ticket*> open;
        for (Ticket* ticket : project->tickets()) {
            if (ticket->isArchived())
                continue;
            (ticket->isOpen() ? open : done).push_back(ticket);
        }
        // The slices do not overlap, so no ticket is moved from one iteration to another: done
        // tickets 0 to 5 and 6 to 8, open ones 0, 1 to 7 and 8 to 11. The size checks let a
        // shorter list simply fill less.
        for (std::size_t i = 0; i < 6 && i < done.size(); ++i)
            service.setIteration(*done[i], closed);
        // One unfinished ticket, so that closing the iteration has something to carry over to the
        // backlog.
        service.setIteration(*open[0], closed);
        service.startIteration(*closed, day(-28));
        service.closeIteration(*closed, IterationCarryOver::backlog(), day(-14));
        for (std::size_t i = 6; i < 9 && i < done.size(); ++i)
            service.setIteration(*done[i], active);
        for (std::size_t i = 1; i < 8 && i < open.size(); ++i)
            service.setIteration(*open[i], active);
        service.startIteration(*active, day(-14));
        for (std::size_t i = 8; i < 12 && i < open.size(); ++i)
            service.setIteration(*open[i], planned);
    }
};

} // namespace

TEST_F(PlanningScreenshots, EpicsAndTheEpicSheet)
{
    ProjectWindow window(context, *project);
    window.setViewMode(ProjectViewMode::epics);
    for (const QSize size : {QSize(1440, 900), QSize(1024, 700), QSize(900, 600)}) {
        window.resize(size);
        window.show();
        // The name holds only the width, so each size in the list needs a different one.
        saveShot(&window, QStringLiteral("epics-%1").arg(size.width()));
    }
    window.resize(1440, 900);
    auto* view = qobject_cast<EpicsView*>(window.content());
    ASSERT_NE(view, nullptr);
    // The loop does not stop at the first match, so the last epic that waits on another is shown.
    Epic* withDependencies = nullptr;
    for (Epic* epic : project->epics())
        if (!epic->waitsOn().isEmpty())
            withDependencies = epic;
    ASSERT_NE(withDependencies, nullptr);
    view->edit(withDependencies);
    saveShot(view->sheet(), "epic-sheet");
    // Its forecast, scrolled into view.
    EpicForecastSection* forecast = view->sheet()->forecastSection();
    forecast->runForecast();
    // The forecast finishes later, while the event loop runs. Waiting up to 20 seconds keeps the
    // picture from showing a half-done state.
    ASSERT_TRUE(QTest::qWaitFor([forecast] { return !forecast->isRunning(); }, 20000));
    if (auto* scroll = view->sheet()->findChild<QScrollArea*>())
        scroll->ensureWidgetVisible(forecast);
    saveShot(view->sheet(), "epic-sheet-forecast");
    view->edit(nullptr);
}

TEST_F(PlanningScreenshots, IterationsInEveryStateAndTheirSheets)
{
    ProjectWindow window(context, *project);
    window.setViewMode(ProjectViewMode::iterations);
    window.resize(1440, 900);
    window.show();
    auto* view = qobject_cast<IterationsView*>(window.content());
    ASSERT_NE(view, nullptr);
    for (const QUuid& id : view->rowIDs()) {
        view->select(id);
        const Iteration* iteration = context.object<Iteration>(id);
        // Pictures are named by state, so two iterations in the same state would share a name. The
        // fixture makes one of each kind it uses.
        saveShot(&window, QStringLiteral("iterations-%1").arg(rawValue(iteration->state())));
    }
    window.resize(900, 600);
    saveShot(&window, "iterations-900");
    window.resize(1440, 900);

    view->openNewSheet();
    saveShot(view->newSheet(), "iteration-new-sheet");
    view->newSheet()->close();
    // The closing sheet is reached through the panel of the selected row, so the active iteration
    // must be selected first.
    for (const QUuid& id : view->rowIDs())
        if (context.object<Iteration>(id)->state() == IterationState::active) {
            view->select(id);
            view->panel()->openCloseSheet();
            saveShot(view->panel()->closeSheet(), "iteration-close-sheet");
            view->panel()->closeSheet()->reject();
        }
}
