/*
 * Opens the main window and then each sheet under a real X11 window manager and checks that the
 * whole frame lies on the screen. The first test only prepares a display and starts this program
 * again; the second does the work in that new process, and an environment variable decides which
 * of the two runs. Inside, the main window comes first, since the frame measured on it stands in
 * for windows whose own frame never gets reported. Each further window is opened, measured and
 * closed before the next.
 */
#include "App/HelpView.h"
#include "App/NewProjectSheet.h"
#include "App/ProjectWindow.h"
#include "Board/AddColumnSheet.h"
#include "Board/ColumnSettingsSheet.h"
#include "Board/PeopleSheet.h"
#include "Board/TicketDetailView.h"
#include "DevPacks/DevPackSheet.h"
#include "Forecast/ScenarioSheet.h"
#include "Import/ImportView.h"
#include "Kit/ScreenFit.h"
#include "Kit/ViewHelpers.h"
#include "Planning/EpicDetailSheet.h"
#include "Planning/IterationCloseSheet.h"
#include "Planning/IterationFormSheet.h"
#include "Planning/MilestoneSheet.h"
#include "Reports/ProjectSetupSheet.h"
#include "Reports/ReportsSheet.h"
#include "Reports/WeeklyPackSheet.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <gtest/gtest.h>

#include "ManagedDisplay.h"
#include "PlanningFixture.h"
#include "SecondRun.h"

// Every window and sheet on a 1024 × 700 screen under a real window manager,
// whose frame and title bar are known only some time after a window shows:
// the offscreen platform of the other view tests frames its windows at once.
// The windows open in a second run of this program on a virtual display of
// its own with openbox.
namespace {
// Only its presence counts, not its value: qEnvironmentVariableIsSet is true for an empty variable
// as well.
const char* innerMarker = "VENDRIMO_WINDOW_MANAGER";
}

TEST(WindowManagerFit, EveryWindowAndSheetOpensWhollyOnASmallScreen)
{
    if (qEnvironmentVariableIsSet(innerMarker))
        GTEST_SKIP() << "runs the windows in a second process";
    ManagedDisplay display(QSize(1024, 700));
    ASSERT_TRUE(display.failure().isEmpty()) << display.failure().toStdString();
    // The string names the test below, so the two must be renamed together.
    expectPassesInSecondRun(innerMarker, "WindowManagerFit.Inner", display.environment());
}

TEST(WindowManagerFit, Inner)
{
    if (!qEnvironmentVariableIsSet(innerMarker))
        GTEST_SKIP() << "the second process of WindowManagerFit";
    // On another platform plugin the checks could pass without a window manager having framed
    // anything.
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    // Made before the first window is shown, so that it is in place for all of them.
    new ScreenFit(qApp);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // The available area leaves out what panels reserve. Here it must be the full display, as
    // `room` is the measure for each check that follows.
    ASSERT_EQ(room.size(), QSize(1024, 700));

    PlanningFixture f;
    Ticket* ticket = f.add("Audit the payment provider's webhook retries", f.backlog);
    Epic* epic = f.epic("Payments");
    Iteration* sprint = f.iteration("Sprint 1", f.daysFromToday(-3), f.daysFromToday(11));
    f.context.save();

    // The main window as it opens: over the whole screen, its frame included.
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* window = new ProjectWindow(f.context, *f.project);
    layout->addWidget(window);
    host.show();
    // Returns as soon as the window is visible with its frame known, or false after 5 seconds.
    const auto framed = [](QWidget* shown) {
        return QTest::qWaitFor([shown] { return shown->isVisible() && isFramed(*shown); }, 5000);
    };
    // Fatal, because the margins below are taken from this window and would be meaningless without
    // a frame.
    ASSERT_TRUE(framed(&host));
    // Left, top, right, bottom: how far the frame reaches past the client area on each side. With
    // the client area's top at 20 and the frame's top at 0, the top margin is 20.
    const QMargins frame(host.geometry().left() - host.frameGeometry().left(),
                         host.geometry().top() - host.frameGeometry().top(),
                         host.frameGeometry().right() - host.geometry().right(),
                         host.frameGeometry().bottom() - host.geometry().bottom());
    // setGeometry places the client area without its frame, so the margins come off first. With
    // margins of 1, 20, 1 and 5, for example, a room of 1024 × 700 leaves 1022 × 675 for the
    // content.
    host.setGeometry(room.marginsRemoved(frame));
    // The window manager answers in its own time, later on a busy machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return room.contains(host.frameGeometry()); }, 10000)) << "main window";

    // Where the window manager drew the frame. Now and then the platform
    // never learns it for a window; openbox frames every window alike.
    const auto outline = [&](QWidget* shown) {
        (void)framed(shown);
        // Evaluated anew on each poll, as both the frame and the position may still change. An
        // unframed window gets the main window's margins added to its client area.
        const auto drawn = [&] {
            return isFramed(*shown) ? shown->frameGeometry() : shown->geometry().marginsAdded(frame);
        };
        (void)QTest::qWaitFor([&] { return room.contains(drawn()); }, 10000);
        // The result of the wait is dropped on purpose: after a timeout the last rectangle goes
        // back to the caller, whose check then fails with its numbers.
        return drawn();
    };

    struct Opened {
        const char* name;
        std::function<QWidget*()> open;
    };
    // The openers capture by reference and run only in the loop below, while `f`, `host` and
    // `window` are still alive. Each returns a widget of what it opened, which need not be the
    // top-level one.
    const std::vector<Opened> windows{
        {"ticket editor",
         [&] {
             window->openTicket(ticket);
             return static_cast<QWidget*>(window->ticketEditor());
         }},
        {"column settings",
         [&] {
             window->editColumn(f.backlog);
             return static_cast<QWidget*>(window->columnSheet());
         }},
        {"add column",
         [&] {
             window->showAddColumn();
             return static_cast<QWidget*>(window->addColumnSheet());
         }},
        {"people",
         [&] {
             window->showPeople();
             return static_cast<QWidget*>(window->peopleSheet());
         }},
        {"project setup",
         [&] {
             window->showProjectSetup();
             return static_cast<QWidget*>(window->projectSetupSheet());
         }},
        {"dev packs",
         [&] {
             window->showDevPacks();
             return static_cast<QWidget*>(window->devPackSheet());
         }},
        {"import",
         [&] {
             window->openImport();
             return static_cast<QWidget*>(window->importView());
         }},
        {"reports",
         [&] {
             window->openReports();
             return static_cast<QWidget*>(window->reportsSheet());
         }},
        {"epic",
         [&] {
             window->openEpic(epic);
             return static_cast<QWidget*>(window->epicSheet());
         }},
        {"help",
         [&] {
             // Created without a parent, unlike the sheets below, so the window it belongs over is
             // passed to placeOver, before it shows.
             auto* help = new HelpWindow;
             placeOver(*help, host);
             help->show();
             return static_cast<QWidget*>(help);
         }},
        {"new project",
         [&] {
             // The sheet is only opened and closed, never filled in, so a callback that returns an
             // empty optional is enough.
             auto* sheet =
                 new NewProjectSheet([](const QString&, const QString&) { return std::optional<QString>(); }, &host);
             // Nothing else here deletes the sheet before `host` goes, so closing it must.
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             sheet->show();
             return static_cast<QWidget*>(sheet);
         }},
        {"scenario",
         [&] {
             auto* sheet = new ScenarioSheet(f.context, *f.project, Clock(), &host);
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             sheet->show();
             return static_cast<QWidget*>(sheet);
         }},
        {"weekly pack",
         [&] {
             auto* sheet = new WeeklyPackSheet(f.context, *f.project, &host);
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             sheet->show();
             return static_cast<QWidget*>(sheet);
         }},
        {"new iteration",
         [&] {
             auto* sheet = new IterationFormSheet(
                 f.context, *f.project, nullptr, [](Iteration&) {}, &host);
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             sheet->show();
             return static_cast<QWidget*>(sheet);
         }},
        {"close iteration",
         [&] {
             auto* sheet = new IterationCloseSheet(f.context, *f.project, *sprint, &host);
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             sheet->show();
             return static_cast<QWidget*>(sheet);
         }},
        {"new milestone",
         [&] {
             auto* sheet = new MilestoneSheet(
                 f.context, *f.project, nullptr, [](Milestone&) {}, &host);
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             sheet->show();
             return static_cast<QWidget*>(sheet);
         }},
    };
    for (const Opened& opened : windows) {
        SCOPED_TRACE(opened.name);
        QWidget* shown = opened.open();
        // Fatal: an opener that yields nothing leaves no window to measure, and the next line
        // would dereference null.
        ASSERT_NE(shown, nullptr);
        // The frame belongs to the top-level window, not to a view inside it. The QPointer turns
        // null if closing deletes that window.
        QPointer<QWidget> top = shown->window();
        const QRect drawn = outline(top);
        EXPECT_TRUE(room.contains(drawn))
            << "frame " << drawn.x() << ',' << drawn.y() << ' ' << drawn.width() << " × " << drawn.height();
        top->close();
        // Closed counts as either deleted or hidden, since not every window here is set to delete
        // itself. Waiting up to 3 seconds keeps one window from still being up when the next
        // opens.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !top || !top->isVisible(); }, 3000));
    }
}
