/*
 * Measures, at two window sizes, how far the Forecast tab of a demo project could be scrolled
 * sideways. One store and one project serve both sizes, while the window is built anew for each.
 * The steps build on one another: each mode is run before its result is logged, and the width is
 * read again after each change.
 */
#include "App/MainWindow.h"
#include "App/ProjectWindow.h"
#include "App/RootView.h"
#include "Forecast/ForecastView.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSize>

#include <gtest/gtest.h>

#include "ForecastFixture.h"
#include "ScreenshotSupport.h"

// The Forecast tab of the demo project in the application's own appearance:
// before a run, with a result of each question and with both logged, nothing
// of it scrolls sideways at the window's least size or at a middling one.
TEST(ForecastTab, TheDemoProjectNeverScrollsSideways)
{
    // Named so that it lasts until the test ends, after the windows; an unnamed temporary would be
    // gone before the first window was built.
    const AppliedAppearance appearance;
    const std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    BoardService service(context);
    Project* project = DemoProject::build(service, Instant::now());
    ASSERT_NE(project, nullptr);

    for (const QSize& size : {QSize(900, 600), QSize(1024, 700)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        MainWindow main(context);
        main.resize(size);
        main.show();
        QApplication::setActiveWindow(&main);
        main.rootView()->select(project);
        QApplication::processEvents();
        auto* window = main.findChild<ProjectWindow*>();
        ASSERT_NE(window, nullptr);
        window->setViewMode(ProjectViewMode::forecast);
        auto* forecast = qobject_cast<ForecastView*>(window->content());
        ASSERT_NE(forecast, nullptr);
        // The maximum of the bar is the width by which the content exceeds the viewport: 930
        // pixels of content in a viewport of 900 give 30, and content that fits gives 0. Events
        // are processed three times because one layout pass can post the next.
        const auto sideways = [&] {
            for (int turn = 0; turn < 3; ++turn)
                QApplication::processEvents();
            return forecast->scrollArea()->horizontalScrollBar()->maximum();
        };
        // A window whose contents need more room is widened when shown, and the zeros below would
        // then say nothing about the size asked for.
        EXPECT_EQ(main.width(), size.width());
        EXPECT_EQ(sideways(), 0) << "before a run";
        ASSERT_TRUE(ForecastFixture::runAndWait(*forecast));
        EXPECT_EQ(sideways(), 0) << "with when it will be done";
        forecast->logButton()->click();
        EXPECT_EQ(sideways(), 0) << "logged";
        forecast->modeButton(ForecastMode::byDate)->click();
        ASSERT_TRUE(ForecastFixture::runAndWait(*forecast));
        EXPECT_EQ(sideways(), 0) << "with how many by a date";
        forecast->logButton()->click();
        EXPECT_EQ(sideways(), 0) << "both logged";
    }
}
