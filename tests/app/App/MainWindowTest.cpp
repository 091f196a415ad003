/*
 * Drives a MainWindow over a fresh store and checks what a user would notice: focus, title, menus,
 * shortcuts and the windows it opens. The store is declared before the window, so the window is
 * destroyed first and does not outlive the data it shows. Input arrives as synthetic keys,
 * triggered actions or direct calls, and results are read back through rootView() and the project
 * view it holds. Changes to the store and activation take effect through the event loop, so many
 * tests process events before they look. Auxiliary windows are found by object name among the
 * application's top-level widgets.
 */
#include "App/MainWindow.h"

#include "App/HelpView.h"
#include "App/NewProjectSheet.h"
#include "App/ProjectWindow.h"
#include "App/RootView.h"
#include "Board/BoardService.h"
#include "Board/PeopleSheet.h"
#include "Board/ProjectWindowBoard.h"
#include "Board/TicketCard.h"
#include "Board/TicketDetailView.h"
#include "Kit/ContentUnavailableView.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Model/Text.h"
#include "Reports/BrandingSettingsView.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

#include "BoardFixture.h"

namespace {

// Collects the top-level windows with this object name that are on screen. Hidden ones are
// filtered out because topLevelWidgets() also lists windows that are closed but not yet deleted.
// The size of the result is how the tests prove that a window was opened once and not twice.
QList<QWidget*> visibleWindows(const char* objectName)
{
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == objectName)
            found.append(w);
    }
    return found;
}

} // namespace

TEST(MainWindow, IsTitledAndAtLeastMinimumSize)
{
    auto container = Persistence::makeContainer(true);
    MainWindow window(container->mainContext());
    window.show();
    EXPECT_EQ(window.windowTitle(), "Vendrimo");
    EXPECT_GE(window.width(), 900);
    EXPECT_GE(window.height(), 600);
}

// Goes round the whole circle: empty page, sheet, first project, deletion, empty page. The same
// startBlank pointer is compared at the end, so the button has to survive while the page is
// hidden.
TEST(MainWindow, OnAFreshStoreReturnStartsABlankProjectAndDoesSoAgainOnceTheLastIsDeleted)
{
    auto container = Persistence::makeContainer(true);
    MainWindow window(container->mainContext());
    window.show();
    // QApplication::focusWidget() is null until one of the application's windows is active, so the
    // focus can't be read before this wait succeeds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    RootView* root = window.rootView();
    auto* startBlank = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(startBlank, nullptr) << "the page's main button has the focus, not the sidebar's +";
    EXPECT_EQ(startBlank->text(), "Start a blank project");
    EXPECT_TRUE(root->emptyState()->isAncestorOf(startBlank));

    QTest::keyClick(startBlank, Qt::Key_Return);
    NewProjectSheet* sheet = root->newProjectSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // The sidebar's + button has a menu of its own. It must stay shut, which shows that Return
    // went to the page's button.
    EXPECT_FALSE(root->newProjectMenuButton()->menu()->isVisible());
    QTest::keyClicks(sheet->nameField(), "Website");
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    // Lets the work queued by accepting the sheet run before the selection is read. The new
    // project is expected to be selected without a call to select().
    QApplication::processEvents();
    ASSERT_NE(root->selection(), nullptr);

    // The last project deleted from the list: the page is back, and so is its focus.
    root->projectList()->setFocus(Qt::MouseFocusReason);
    // The selection is dereferenced here, which the assertion above allows. The deletion itself
    // waits for the click on deleteButton in the confirmation.
    root->confirmDelete(*root->selection());
    root->deleteConfirmation()->findChild<QPushButton*>("deleteButton")->click();
    QApplication::processEvents();
    EXPECT_TRUE(root->emptyState()->isVisible());
    // Asks the window for its focus widget, not the application: the window remembers its focus
    // child even when it is not the active one, so this holds whichever window the closed
    // confirmation leaves active.
    EXPECT_EQ(window.focusWidget(), startBlank);
}

// Runs the same start twice, with and without cards, since the place for the focus differs.
TEST(MainWindow, WithAProjectTheKeyboardStartsOnItsBoardNotOnTheSidebar)
{
    struct Case {
        const char* name;
        // Fills the project; returns the ticket whose card has the focus, or
        // none for the first column's add field.
        std::function<Ticket*(BoardFixture&)> fill;
    };
    // In the first case f.backlog gets no ticket, so the focus has to pass over that column to the
    // next with a card. Of the three tickets added, the expected one is the first in f.inProgress,
    // not the second there nor the one in f.done.
    const std::vector<Case> cases{
        {"the first card in column order",
         [](BoardFixture& f) {
             Ticket* first = f.add("Ship the release notes", f.inProgress);
             f.add("Write the changelog", f.inProgress);
             f.add("Tag the build", f.done);
             return first;
         }},
        {"no card: the field that adds one", [](BoardFixture&) { return static_cast<Ticket*>(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps the first case's tickets out of the second. It is
        // filled before the window exists, because the test is about where the focus lands at the
        // start.
        BoardFixture f;
        Ticket* expected = c.fill(f);
        MainWindow window(f.context);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* project = qobject_cast<ProjectWindow*>(window.rootView()->projectView());
        ASSERT_NE(project, nullptr);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_NE(focused, window.rootView()->newProjectMenuButton());
        if (expected) {
            auto* card = qobject_cast<TicketCard*>(focused);
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->ticket(), expected);
            // Return opens it.
            QTest::keyClick(card, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(project->selectedTicket(), expected);
            ASSERT_NE(project->ticketEditor(), nullptr);
            // Closes the editor before the window and the fixture go out of scope at the end of
            // this pass.
            project->ticketEditor()->reject();
            QApplication::processEvents();
        } else {
            // With no card to focus, the keyboard starts in the add field of the first column, so
            // typing can create a ticket at once.
            EXPECT_EQ(focused, project->board()->columnView(f.backlog)->addField());
        }
    }
}

TEST(MainWindow, HelpMenuOpensTheOneHelpWindow)
{
    auto container = Persistence::makeContainer(true);
    MainWindow window(container->mainContext());
    window.show();
    auto* action = window.findChild<QAction*>("helpAction");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "Vendrimo Help");
    EXPECT_TRUE(action->shortcuts().contains(QKeySequence("Ctrl+?")));
    EXPECT_TRUE(action->shortcuts().contains(QKeySequence(Qt::Key_F1)));

    EXPECT_TRUE(visibleWindows("help").isEmpty());
    // Qt matches window shortcuts against the active window, so the main window has to be active
    // before the key is sent.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Question, Qt::ControlModifier);
    EXPECT_EQ(visibleWindows("help").size(), 1);
    // The help window may have taken activation when it opened, so the main window is made active
    // again before F1. Three requests follow one another, Ctrl+?, F1 and the action itself, and
    // together they must leave one help window.
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_F1);
    action->trigger();
    const QList<QWidget*> helps = visibleWindows("help");
    ASSERT_EQ(helps.size(), 1);
    EXPECT_EQ(helps.first()->windowTitle(), "Vendrimo Help");
    EXPECT_EQ(helps.first()->size(), QSize(980, 680));

    // Closing and opening again starts afresh.
    auto* help = static_cast<HelpWindow*>(helps.first());
    QTest::keyClicks(help->view()->searchField(), "epic");
    help->close();
    // processEvents() does not carry out deleteLater() requests made at the same event loop level,
    // so the deferred deletions are sent explicitly. This way the reopened window is a new one and
    // not the old one shown again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(visibleWindows("help").isEmpty());
    HelpWindow* reopened = window.showHelp();
    // The search for "epic" typed before closing must be gone, and the selection must be back on
    // the first topic.
    EXPECT_TRUE(reopened->view()->query().isEmpty());
    EXPECT_EQ(reopened->view()->selection(), QString("start"));
}

TEST(MainWindow, SettingsShowTheBrandingForm)
{
    auto container = Persistence::makeContainer(true);
    MainWindow window(container->mainContext());
    window.show();
    auto* action = window.findChild<QAction*>("settingsAction");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence("Ctrl+,"));
    // Triggered twice on purpose: the second request must reuse the open window, so the count
    // below stays at one.
    action->trigger();
    action->trigger();
    const QList<QWidget*> settings = visibleWindows("settings");
    ASSERT_EQ(settings.size(), 1);
    EXPECT_NE(settings.first()->findChild<BrandingSettingsView*>(), nullptr);
}

TEST(MainWindow, TheTitleNamesTheSelectedProject)
{
    auto container = Persistence::makeContainer(true);
    BoardService service(container->mainContext());
    Project* bravo = service.createProject("Bravo", std::nullopt, Instant::now(), ColumnTemplate::standard());
    Project* alpha = service.createProject("Alpha", std::nullopt, Instant::now(), ColumnTemplate::standard());
    MainWindow window(container->mainContext());
    window.show();
    QApplication::processEvents();
    // Alpha is the project shown at the start although Bravo was created first, so the initial
    // selection does not simply follow the order of creation.
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Alpha \u2014 Vendrimo"));
    window.rootView()->select(bravo);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Bravo \u2014 Vendrimo"));
    bravo->setName("Bravo two");
    // A rename reaches the title once the context is saved and events have run. A change of
    // selection, by contrast, is checked straight after select(), with no event processing in
    // between.
    container->mainContext().save();
    QApplication::processEvents();
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Bravo two \u2014 Vendrimo"));
    // A name of millions of characters (an import's, a hand's) names it in part.
    bravo->setName(QStringLiteral("Bravo ").repeated(400'000));
    container->mainContext().save();
    QApplication::processEvents();
    EXPECT_EQ(window.windowTitle(), Text::shownPart(bravo->name()) + QString::fromUtf8(" \u2014 Vendrimo"));
    // The suffix is 11 characters long: a space, the dash, a space and the eight letters of the
    // name. The bound of 12 leaves room for one more beyond maxShownLength. The name itself has 6
    // × 400,000 = 2,400,000 characters, so an uncut title would fail by far.
    EXPECT_LE(window.windowTitle().size(), Text::maxShownLength + 12);
    window.rootView()->select(nullptr);
    EXPECT_EQ(window.windowTitle(), "Vendrimo");
    (void)alpha;
}

TEST(MainWindow, TheProjectMenuHoldsTheToolbarsEntriesAndTheModes)
{
    auto container = Persistence::makeContainer(true);
    MainWindow window(container->mainContext());
    window.show();
    QApplication::processEvents();
    auto* menu = window.findChild<QMenu*>("projectMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(window.menuBar()->actions().contains(menu->menuAction()));
    // Without a project the menu keeps its place in the menu bar but is disabled.
    EXPECT_FALSE(menu->menuAction()->isEnabled()) << "no project is selected";

    // The service is a temporary that ends with this statement, while the project stays in the
    // context. The window is already open, so it has to notice the new project and select it by
    // itself.
    BoardService(container->mainContext())
        .createProject("Alpha", std::nullopt, Instant::now(), ColumnTemplate::standard());
    QApplication::processEvents();
    auto* project = qobject_cast<ProjectWindow*>(window.rootView()->projectView());
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(menu->menuAction()->isEnabled());
    QStringList entries;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        entries << action->text() + (action->shortcut().isEmpty() ? QString() : u'\t' + action->shortcut().toString());
    }
    EXPECT_EQ(entries, QStringList({"&People\u2026", "&Import\u2026", "E&xport tickets", "Project &setup\u2026",
                                    "&Dev packs\u2026", "&Reports\u2026", "Board\tCtrl+1", "List\tCtrl+2",
                                    "Calendar\tCtrl+3", "Roadmap\tCtrl+4", "Epics\tCtrl+5", "Iterations\tCtrl+6",
                                    "Forecast\tCtrl+7", "Flow\tCtrl+8", "Archived\tCtrl+9"}));

    // The entries act on the selected project's window, and the modes show which is on.
    menu->actions().at(0)->trigger();
    EXPECT_TRUE(project->showingPeople());
    // Closes the sheet opened by the first entry, so that the mode change below is tested without
    // it.
    project->peopleSheet()->reject();
    QAction* calendar = project->modeShortcut(ProjectViewMode::calendar);
    calendar->trigger();
    EXPECT_EQ(project->viewMode(), ProjectViewMode::calendar);
    EXPECT_TRUE(calendar->isChecked());
    // Switching modes must also take the mark off the previous one, so that the menu shows a
    // single current mode.
    EXPECT_FALSE(project->modeShortcut(ProjectViewMode::board)->isChecked());

    window.rootView()->select(nullptr);
    EXPECT_FALSE(menu->menuAction()->isEnabled());
    // Deselecting empties the menu as well as disabling it, so no entry remains that would act on
    // a project window no longer shown.
    EXPECT_TRUE(menu->actions().isEmpty());
}

// Sends the application's shortcuts from inside a ticket editor, where the main window is not the
// active one.
TEST(MainWindow, QuitSettingsAndHelpWorkWhileASheetIsOpen)
{
    auto container = Persistence::makeContainer(true);
    BoardService service(container->mainContext());
    Project* project = service.createProject("Alpha", std::nullopt, Instant::now(), ColumnTemplate::standard());
    Ticket* ticket = service.createTicket(*project, "Draft", QString(), TicketPriority::medium, nullptr, nullptr,
                                          std::nullopt, {}, Instant::now());
    MainWindow window(container->mainContext());
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    auto* projectWindow = qobject_cast<ProjectWindow*>(window.rootView()->projectView());
    ASSERT_NE(projectWindow, nullptr);
    projectWindow->openTicket(ticket);
    // A QPointer becomes null when its object is deleted. The editor may be gone after quitting,
    // and a plain pointer would then dangle in the check below.
    QPointer<TicketDetailView> editor = projectWindow->ticketEditor();
    ASSERT_NE(editor, nullptr);
    QApplication::setActiveWindow(editor);
    editor->titleField()->setFocus();
    QApplication::processEvents();

    QTest::keyClick(editor->titleField(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(visibleWindows("settings").size(), 1);
    // Settings are already open, so showSettings() serves here to reach the window and close it.
    // The editor must then be made active again, or the next keys would not go through it.
    window.showSettings()->close();
    QApplication::setActiveWindow(editor);
    editor->titleField()->setFocus();

    // The typed text is added to "Draft" and is not confirmed by any button. Quitting straight
    // afterwards must still store it, hence the expected title "Draft copy".
    QTest::keyClicks(editor->titleField(), " copy");
    QTest::keyClick(editor->titleField(), Qt::Key_Q, Qt::ControlModifier);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull() || !editor->isVisible());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(ticket->title(), "Draft copy");
}

TEST(MainWindow, ClosingTheMainWindowClosesItsSheetsFirst)
{
    auto container = Persistence::makeContainer(true);
    BoardService(container->mainContext())
        .createProject("Alpha", std::nullopt, Instant::now(), ColumnTemplate::standard());
    MainWindow window(container->mainContext());
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    auto* projectWindow = qobject_cast<ProjectWindow*>(window.rootView()->projectView());
    ASSERT_NE(projectWindow, nullptr);
    projectWindow->showPeople();
    QPointer<QWidget> sheet = projectWindow->peopleSheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    // close() returns true only if the window accepts the close event, so an open sheet must not
    // hold it back.
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
    EXPECT_FALSE(window.isVisible());
}

TEST(MainWindow, ClosingTheMainWindowClosesHelpAndSettingsSoTheApplicationEnds)
{
    auto container = Persistence::makeContainer(true);
    MainWindow window(container->mainContext());
    window.show();
    QPointer<HelpWindow> help = window.showHelp();
    QPointer<SettingsWindow> settings = window.showSettings();
    // Neither keeps the application running on its own.
    EXPECT_FALSE(help->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(settings->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_TRUE(window.testAttribute(Qt::WA_QuitOnClose));
    window.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Null pointers prove that both windows were deleted and not just hidden.
    EXPECT_TRUE(help.isNull());
    EXPECT_TRUE(settings.isNull());
}

TEST(MainWindow, HelpAndSettingsOpenOverTheMainWindowAndCloseFromTheKeyboard)
{
    auto container = Persistence::makeContainer(true);
    MainWindow window(container->mainContext());
    window.resize(1000, 700);
    window.move(40, 30);
    window.show();
    const QRect screen = window.screen()->availableGeometry();
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(keys.toString().toStdString());
        // Both windows are opened when the list is built, before the first pass of this loop, and
        // the second key sequence opens them anew. That makes four closings in all. The explicit
        // list type gives the two different pointer types their common base.
        for (QWidget* opened : std::initializer_list<QWidget*>{window.showHelp(), window.showSettings()}) {
            QPointer<QWidget> shown = opened;
            // Wholly on screen, or on one too small for it, from its top left corner.
            EXPECT_TRUE(screen.contains(shown->frameGeometry())
                        || (shown->width() > screen.width() && screen.contains(shown->frameGeometry().topLeft())))
                << shown->objectName().toStdString();
            EXPECT_TRUE(shown->geometry().intersects(window.geometry())) << shown->objectName().toStdString();
            // Settings were opened last, so help has to be made active before its key is sent.
            QApplication::setActiveWindow(shown);
            QTest::keySequence(shown.data(), keys);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(shown.isNull());
        }
    }
}

TEST(MainWindow, APopupMenuShowsOnlyItsOwnEntriesAfterTheKeysMovedThroughIt)
{
    auto container = Persistence::makeContainer(true);
    BoardService(container->mainContext())
        .createProject("Alpha", std::nullopt, Instant::now(), ColumnTemplate::standard());
    MainWindow window(container->mainContext());
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    auto* projectWindow = qobject_cast<ProjectWindow*>(window.rootView()->projectView());
    ASSERT_NE(projectWindow, nullptr);
    QMenu* exportMenu = projectWindow->toolbarAction(QStringLiteral("Export tickets"))->menu();
    ASSERT_NE(exportMenu, nullptr);
    // Keeps the actions as they were before the menu was shown. The later comparisons are by
    // pointer and order, so an entry added, removed or replaced during keyboard navigation would
    // show up.
    const QList<QAction*> entries = exportMenu->actions();
    // popup() returns at once, unlike exec(), which would block here until the menu closed and
    // leave no chance to send the keys.
    exportMenu->popup(projectWindow->mapToGlobal(QPoint(20, 20)));
    QApplication::processEvents();
    QTest::keyClick(exportMenu, Qt::Key_Down);
    QTest::keyClick(exportMenu, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(exportMenu->actions(), entries);
    QTest::keyClick(exportMenu, Qt::Key_Escape);
    QApplication::processEvents();
    // Checked again after Escape, since closing the menu must not leave anything behind in it
    // either.
    EXPECT_EQ(exportMenu->actions(), entries);
}
