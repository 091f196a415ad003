/*
 * Drives the real main window through a table of scenarios, each of which opens a sheet, closes it
 * and checks which widget then has the keyboard. The outer test starts the inner one in a second
 * process, once for each of two screen sizes, and the inner one skips itself unless the marker
 * variable is set. Inside, small lambdas act as the user's hands (click, key, type) and are
 * combined into openers that return the sheet they brought up. One loop then runs the scenarios in
 * order against a single demo project and window. Changes made by one scenario stay for the next,
 * so the order of the table matters.
 */
#include "App/MainWindow.h"
#include "App/NewProjectSheet.h"
#include "App/ProjectWindow.h"
#include "App/RootView.h"
#include "Board/AddColumnSheet.h"
#include "Board/BoardService.h"
#include "Board/ColumnSettingsSheet.h"
#include "Board/ColumnView.h"
#include "Board/DemoProject.h"
#include "Board/PeopleSheet.h"
#include "Board/ProjectWindowBoard.h"
#include "Board/TicketActionsSection.h"
#include "Board/TicketCard.h"
#include "Board/TicketDetailView.h"
#include "DevPacks/DevPackSheet.h"
#include "Forecast/ForecastView.h"
#include "Forecast/ScenarioSheet.h"
#include "Import/ImportView.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Model/UserCalendar.h"
#include "Planning/EpicCard.h"
#include "Planning/EpicDetailSheet.h"
#include "Planning/EpicsView.h"
#include "Planning/IterationCloseSheet.h"
#include "Planning/IterationFormSheet.h"
#include "Planning/IterationPanel.h"
#include "Planning/IterationsView.h"
#include "Planning/MilestoneSheet.h"
#include "Planning/RoadmapView.h"
#include "Reports/ProjectSetupSheet.h"
#include "Reports/ReportsSheet.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

#include "RealDesktop.h"

// Wherever a sheet or dialog closes, by a button, Return or Escape, the
// keyboard is back on the control that opened it, or, when that control went
// with what the sheet changed, in the view it was in: never on the sidebar's
// "+", whose menu the next Return would open. Keys and clicks go through the
// window system of a display with a window manager, which gives the window
// under a closed sheet the keyboard again.
namespace {

// Name of an environment variable whose presence alone tells the two tests apart; its value is not
// read. The outer test hands it to runOnDesktop and skips when it is already set, which keeps the
// second process from starting a third.
const char* innerMarker = "VENDRIMO_KEYBOARD_AFTER_SHEET";

// The demo project as a user loads it, with what it lacks for the sheets:
// two empty columns to delete, a started iteration and one to plan.
struct DemoSession {
    // Members are initialised in the order they are declared, and each of the first three needs
    // the one above it: the context is a reference into the container, and the service works on
    // that context. Reordering them would bind a reference to something not yet made.
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    BoardService service{context};
    Project* project = nullptr;
    BoardColumn* lastOfDemo = nullptr;
    BoardColumn* staging = nullptr;
    BoardColumn* shipped = nullptr;

    DemoSession()
    {
        const Instant now = Instant::now();
        project = DemoProject::build(service, now);
        // Taken before the two extra columns are added, so it stays the demo's own last column.
        // Once Staging and Shipped have both been deleted, this is the column whose settings
        // button should get the keyboard.
        lastOfDemo = project->sortedColumns().back();
        staging = service.addColumn(*project, "Staging", ColumnType::inProgress, std::nullopt);
        shipped = service.addColumn(*project, "Shipped", ColumnType::inProgress, std::nullopt);
        const UserCalendar calendar = UserCalendar::current();
        const QDate today = calendar.dayOf(now);
        // The dates are relative to today, so the test does not age: the first iteration began
        // three days ago and ends in ten, and the second starts on day 11, right after it. Run on
        // the 15th, that gives the 12th to the 25th, then a start on the 26th.
        Iteration* open =
            service.createIteration(*project, "Sprint 1", "Checkout", calendar.startOfDay(today.addDays(-3)),
                                    calendar.startOfDay(today.addDays(10)));
        service.startIteration(*open, now);
        service.createIteration(*project, "Sprint 2", "Invoices", calendar.startOfDay(today.addDays(11)),
                                calendar.startOfDay(today.addDays(24)));
        context.save();
    }

    Epic* epic(const QString& name) const
    {
        // The first epic whose name matches exactly, or null. Names change during the run, so this
        // lookup only suits the time before the scenarios start.
        for (Epic* epic : project->epics())
            if (epic->name() == name)
                return epic;
        return nullptr;
    }
};

// One way of opening a sheet and closing it, and where the keyboard must be after.
struct Case {
    // Shown by SCOPED_TRACE with a failure, so it has to tell one scenario from all the others by
    // how the sheet is opened and how it is closed.
    const char* name;
    // Brings the view about and opens the sheet as a user does; the sheet.
    std::function<QWidget*()> open;
    // Closes it as a user does.
    std::function<void(QWidget* sheet)> close;
    // Whether the control with the keyboard is where it belongs.
    std::function<bool()> landed;
    // What is left to close (the sheet under a confirmation).
    std::function<void()> after = [] {};
};

} // namespace

TEST(KeyboardAfterSheet, OnADesktop)
{
    // A plain run of the whole test binary reaches both tests; the two opposite checks of the
    // marker let exactly one of them do its work in each process.
    if (qEnvironmentVariableIsSet(innerMarker))
        GTEST_SKIP() << "runs the keys in a second process";
    // Some forty sheets opened and closed through the window system.
    for (const QSize& screen : {QSize(1440, 900), QSize(1024, 700)}) {
        // Both sizes run the same inner test, so the trace is what tells which screen a failure
        // belongs to.
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(screen.width()).arg(screen.height()).toStdString());
        runOnDesktop(innerMarker, screen, QStringLiteral("KeyboardAfterSheet.Inner"), 400000);
    }
}

TEST(KeyboardAfterSheet, Inner)
{
    if (!qEnvironmentVariableIsSet(innerMarker))
        GTEST_SKIP() << "the second process of KeyboardAfterSheet";
    // The keys and clicks have to travel through an X server to test the focus changes a window
    // manager causes. With another Qt platform plugin, such as offscreen, the scenarios would not
    // exercise that path.
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    Desktop desktop;
    RealInput& input = desktop.input;
    ASSERT_TRUE(input.isConnected());

    // Declared before the window so that it is destroyed after it: the window holds on to this
    // session's context for as long as it lives.
    DemoSession s;
    MainWindow window(s.context);
    ASSERT_TRUE(launches(window));
    RootView* root = window.rootView();
    // Not const, and captured by reference in the lambdas below: the loop at the end assigns it
    // again after a scenario, and every lambda then works on the project view now shown.
    auto* project = qobject_cast<ProjectWindow*>(root->projectView());
    ASSERT_NE(project, nullptr);

    // Null when no widget of this application has the keyboard, for instance while no window of it
    // is active, so the checks below must cope with null.
    const auto focused = [] { return QApplication::focusWidget(); };
    // isAncestorOf is false for the widget itself and for widgets in another window. Focus on the
    // bare view therefore doesn't count, and neither does focus inside a sheet that is its own
    // window, even if the view is its parent.
    const auto within = [&](const QWidget* part) { return part && focused() && part->isAncestorOf(focused()); };
    const auto shown = [&](ProjectViewMode mode) {
        project->setViewMode(mode);
        QApplication::processEvents();
    };
    // A click on `widget`, scrolled into view first as a user would.
    const auto click = [&](QWidget* widget) {
        // An ASSERT inside a lambda leaves only that lambda, not the test, and it compiles only
        // where the return type is void. That is why the helpers that return a sheet use EXPECT
        // and carry on, and why the loop checks again for a missing sheet.
        ASSERT_NE(widget, nullptr);
        // Goes all the way up instead of stopping at the first scroll area, as they can be nested:
        // the inner one is scrolled first, then the one around it. The test on area->widget()
        // leaves out areas that hold the target outside their scrolled content.
        for (QWidget* part = widget->parentWidget(); part; part = part->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(part);
                area && area->widget() && area->widget()->isAncestorOf(widget))
                area->ensureWidgetVisible(widget);
        // Where it has come to rest, as a user aims: a view just made may
        // still be laying out.
        QPoint at = widget->mapToGlobal(QPoint());
        (void)QTest::qWaitFor(
            [&] {
                QTest::qWait(50);
                const QPoint now = widget->mapToGlobal(QPoint());
                // std::exchange stores the new position and returns the previous one, so the wait
                // ends once two readings 50 ms apart agree. With y going 300, 280, 280, the first
                // comparison (300 with 280) fails and the second (280 with 280) ends it. If the
                // widget keeps moving, the click goes ahead after two seconds anyway.
                return std::exchange(at, now) == now;
            },
            2000);
        ASSERT_TRUE(widget->isVisible() && input.click(*widget))
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    };
    const auto key = [&](int code) { ASSERT_TRUE(input.key(code)); };
    const auto type = [&](const QString& text) { ASSERT_TRUE(input.type(text)); };
    // What a click on a control or card of the view just opened.
    const auto opened = [&](QWidget* sheet) {
        // The argument was read before this wait begins, so the sheet has to exist by the time the
        // click or key call returns; only its activation is waited for. The pointer is returned
        // even if the expectation fails, and the loop handles null.
        EXPECT_TRUE(becomesActive(sheet)) << "no sheet came up";
        return sheet;
    };

    // The board as at launch: the keyboard on a card.
    const auto onBoard = [&] {
        shown(ProjectViewMode::board);
        project->focusContent();
        QTest::qWait(50);
    };
    // Looked up on each use and not kept, since switching views or deleting a column can replace
    // the column views.
    const auto column = [&](BoardColumn* c) { return project->board()->columnView(c); };
    const auto gear = [&](BoardColumn* c) -> QWidget* {
        ColumnView* view = column(c);
        return view ? view->settingsButton() : nullptr;
    };
    // The column's settings, reached by Tab from the previous column and opened by Space.
    const auto gearByKeys = [&](BoardColumn* c) -> QWidget* {
        // Starting from the board's own focus state makes the scenario independent of where the
        // previous one left the keyboard.
        onBoard();
        const auto& views = project->board()->columnViews();
        const auto at = std::find(views.begin(), views.end(), column(c));
        // The column needs a neighbour before it, as the Tab is pressed from that neighbour's add
        // field, the stop just ahead of the wanted button. For Staging this is the demo's last
        // column, so the first column of the board can't be opened this way.
        EXPECT_TRUE(at != views.begin() && at != views.end());
        project->board()->ensureWidgetVisible(gear(c));
        (*(at - 1))->addField()->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Tab);
        // Checked before Space is sent, because Space presses whatever has the keyboard; a wrong
        // Tab order is then reported by the widget it reached and not just as a missing sheet.
        EXPECT_EQ(focused(), gear(c)) << "Tab reached " << focusDescription();
        key(Qt::Key_Space);
        return opened(project->columnSheet());
    };
    const auto gearByClick = [&](BoardColumn* c) -> QWidget* {
        // The board made anew, its first card with the keyboard, which the click gives the gear.
        shown(ProjectViewMode::list);
        shown(ProjectViewMode::board);
        project->board()->ensureWidgetVisible(gear(c));
        QTest::qWait(50);
        click(gear(c));
        return opened(project->columnSheet());
    };
    const auto columnSheet = [&] { return project->columnSheet(); };

    Ticket* ticket = s.project->sortedColumns()[1]->activeTickets().front();
    // The second column must hold at least two active tickets: this one is deleted by a scenario,
    // while the other has to keep its card. With a single ticket, front and back would be the same
    // and the assertion below stops the test.
    Ticket* doomed = s.project->sortedColumns()[1]->activeTickets().back();
    ASSERT_NE(ticket, doomed);
    const auto cardOf = [&](Ticket* t) -> TicketCard* {
        // Any missing link, be it no board shown or no view for the ticket's column, ends in null,
        // which click reports as a failure of its own.
        ColumnView* view = project->board() ? project->board()->columnView(t->column()) : nullptr;
        return view ? view->showCard(t) : nullptr;
    };
    const auto onCardOf = [&](Ticket* t) {
        // Compares the ticket behind the card, not the card widget, so a card rebuilt while the
        // editor was open still counts as the right place.
        auto* card = qobject_cast<TicketCard*>(focused());
        return card && card->ticket() == t;
    };
    const auto editorByClick = [&](Ticket* t) -> QWidget* {
        onBoard();
        click(cardOf(t));
        return opened(project->ticketEditor());
    };
    const auto editor = [&] { return project->ticketEditor(); };
    const auto askToDeleteTicket = [&]() -> QWidget* {
        // Needs the editor to be open already. It returns the confirmation and not the editor, so
        // the loop waits for the box to close while the editor may stay up beneath it.
        click(editor()->actionsSection()->deleteButton());
        return opened(editor()->deleteConfirmation());
    };
    const auto confirmation = [&](QMessageBox* box) -> QWidget* { return opened(box); };
    // Finds the button by its object name, which lets the ticket, epic and iteration confirmations
    // share this one closer. A box without such a button gives null and fails in click.
    const auto pressDelete = [&](QWidget* box) { click(box->findChild<QPushButton*>("deleteButton")); };

    // The id is kept because the name doesn't last: the two saving scenarios turn "Billing" into
    // "Billing plans" and then "Billing plans and invoices", after which a search by the old name
    // would find nothing.
    const QUuid billing = s.epic("Billing")->id();
    // Set by billingByClick on each opening. The epic lambdas below dereference it, so they may
    // run only after that opener.
    EpicsView* epics = nullptr;
    const auto epicCard = [&]() -> EpicCard* {
        for (EpicCard* card : epics->cards())
            if (card->epicID() == billing)
                return card;
        return nullptr;
    };
    const auto onEpicCard = [&] {
        auto* card = qobject_cast<EpicCard*>(focused());
        return card && card->epicID() == billing;
    };
    const auto billingByClick = [&]() -> QWidget* {
        // The view has to be switched before the cast, since content() gives whatever view is
        // shown at the moment and the cast yields null for any other kind.
        shown(ProjectViewMode::epics);
        epics = qobject_cast<EpicsView*>(project->content());
        EXPECT_NE(epics, nullptr);
        click(epicCard());
        return opened(epics->sheet());
    };
    const auto epicSheet = [&] { return epics->sheet(); };
    const auto renamed = [&](const QString& suffix) {
        QLineEdit* name = epicSheet()->nameField();
        click(name);
        // The click puts the cursor wherever it hits the text. Moving to the end without selecting
        // makes the typed suffix extend the name, where a selection would be overwritten.
        name->end(false);
        type(suffix);
    };

    RoadmapView* roadmap = nullptr;
    const auto addMilestone = [&]() -> QWidget* {
        shown(ProjectViewMode::roadmap);
        roadmap = qobject_cast<RoadmapView*>(project->content());
        EXPECT_NE(roadmap, nullptr);
        click(roadmap->addMilestoneButton());
        return opened(roadmap->milestoneSheet());
    };

    IterationsView* iterations = nullptr;
    const auto iterationsShown = [&] {
        shown(ProjectViewMode::iterations);
        iterations = qobject_cast<IterationsView*>(project->content());
        EXPECT_NE(iterations, nullptr);
    };
    const auto newIteration = [&]() -> QWidget* {
        iterationsShown();
        click(iterations->newButton());
        return opened(iterations->newSheet());
    };
    const auto panelButton = [&](const QString& text) { return iterations->panel()->button(text); };
    // Evaluated once, on the spot, and kept as an id. If no iteration has that name, the result is
    // a null id.
    const QUuid running = [&] {
        for (Iteration* iteration : s.project->iterations())
            if (iteration->name() == "Sprint 1")
                return iteration->id();
        return QUuid();
    }();
    const auto closeRunning = [&]() -> QWidget* {
        iterationsShown();
        // Selects the started iteration explicitly, so the panel offers its close button whatever
        // the view would have selected by itself.
        iterations->select(running);
        QApplication::processEvents();
        click(panelButton("Close iteration\u2026"));
        return opened(iterations->panel()->closeSheet());
    };
    // The sheet is passed as a function because it doesn't exist until the button has been
    // clicked; passing the pointer would read it too early. The iteration acted on is the one the
    // view has selected.
    const auto fromPanel = [&](const QString& text, const std::function<QWidget*()>& sheet) -> QWidget* {
        iterationsShown();
        click(panelButton(text));
        return opened(sheet());
    };

    ForecastView* forecast = nullptr;
    const auto compare = [&]() -> QWidget* {
        shown(ProjectViewMode::forecast);
        forecast = qobject_cast<ForecastView*>(project->content());
        EXPECT_NE(forecast, nullptr);
        click(forecast->compareButton());
        return opened(forecast->scenarioSheet());
    };

    const auto toolbarEntry = [&](const QString& text) {
        // The button the toolbar made for the action. It is hidden while the entry is folded into
        // the overflow menu, which fromToolbarHere uses to choose its route.
        return project->toolbar()->widgetForAction(project->toolbarAction(text));
    };
    // A button that runs its menu inside the press, in an event loop of its
    // own (the "+", the toolbar's overflow): its entry is clicked from within
    // that loop once the menu shows.
    const auto choose = [&](QToolButton* button, QAction* entry) {
        ASSERT_NE(button, nullptr);
        QMenu* menu = button->menu();
        ASSERT_NE(menu, nullptr);
        QTimer chooser;
        bool chosen = false;
        QObject::connect(&chooser, &QTimer::timeout, menu, [&] {
            // Sending the click may itself let events run, and the timer could fire again in the
            // middle of it. Setting the flag before the click, together with stopping the timer,
            // keeps the entry from being clicked twice.
            if (chosen || !menu->isVisible())
                return;
            chosen = true;
            chooser.stop();
            EXPECT_TRUE(input.click(*menu, menu->actionGeometry(entry).center()));
        });
        // Must start before the button is clicked: the press can stay inside the menu's own event
        // loop until the menu closes, and by then nothing would be left to choose the entry.
        chooser.start(50);
        click(button);
        // Covers the other order, in which the click returns before the menu has opened. It also
        // keeps the locals captured by the timer's lambda alive until the choice is made.
        EXPECT_TRUE(QTest::qWaitFor([&] { return chosen; }));
    };
    // Works in whatever view is shown, unlike fromToolbar, which goes to the board first. When
    // folded, the entry is reached through the button Qt itself names qt_toolbar_ext_button.
    const auto fromToolbarHere = [&](const QString& text, const std::function<QWidget*()>& sheet) -> QWidget* {
        // On a small screen the entry has folded into the toolbar's overflow menu.
        if (QWidget* entry = toolbarEntry(text); entry && entry->isVisible())
            click(entry);
        else
            choose(project->toolbar()->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")),
                   project->toolbarAction(text));
        return opened(sheet());
    };
    const auto fromToolbar = [&](const QString& text, const std::function<QWidget*()>& sheet) -> QWidget* {
        // Puts the keyboard on the board before the toolbar is used. The scenarios that open a
        // sheet this way expect it back inside the board, not on the toolbar entry.
        onBoard();
        return fromToolbarHere(text, sheet);
    };
    // People, opened from the toolbar once Control and `digit` have shown another view.
    const auto peopleAfterShortcut = [&](char digit) -> QWidget* {
        onBoard();
        // Only compared, never dereferenced, so it doesn't matter if the old view is destroyed.
        // Without the wait below, the toolbar could be clicked while the board is still the view,
        // and the scenario would test the wrong return place.
        const QWidget* before = project->content();
        EXPECT_TRUE(input.control(QLatin1Char(digit)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return project->content() != before; })) << "no other view";
        return fromToolbarHere("People", [&] { return project->peopleSheet(); });
    };
    const auto addColumn = [&]() -> QWidget* {
        onBoard();
        project->board()->ensureWidgetVisible(project->board()->addColumnButton());
        click(project->board()->addColumnButton());
        return opened(project->addColumnSheet());
    };
    const auto newProject = [&]() -> QWidget* {
        onBoard();
        QMenu* menu = root->newProjectMenuButton()->menu();
        // The entry is the first action of the menu, so adding one ahead of it would change what
        // this opens. The button pressed is the very one that must not have the keyboard
        // afterwards.
        choose(root->newProjectMenuButton(), menu->actions().front());
        return opened(root->newProjectSheet());
    };
    const auto onShownBoard = [&] {
        // Asks the root view again instead of using `project`, which is refreshed only after a
        // scenario ends, while making a new project can put another project view in place during
        // it.
        auto* shownProject = qobject_cast<ProjectWindow*>(root->projectView());
        return shownProject && within(shownProject->board());
    };

    // The lambdas capture by reference and run only when their turn comes. Order counts: Staging's
    // settings are opened four times before the fifth scenario deletes it, Shipped goes next, and
    // the Billing epic and the running iteration are likewise used up only after the scenarios
    // that need them. The scenario that makes a new project stands last, since the earlier ones
    // rely on the demo's columns and tickets.
    const std::vector<Case> cases{
        {"column settings from its button by Tab and Space, saved by Return", [&] { return gearByKeys(s.staging); },
         [&](QWidget*) { key(Qt::Key_Return); }, [&] { return focused() == gear(s.staging); }},
        {"column settings from its button by Tab and Space, cancelled by Escape", [&] { return gearByKeys(s.staging); },
         [&](QWidget*) { key(Qt::Key_Escape); }, [&] { return focused() == gear(s.staging); }},
        {"column settings from its button by a click, saved by a click", [&] { return gearByClick(s.staging); },
         [&](QWidget*) { click(columnSheet()->saveButton()); }, [&] { return focused() == gear(s.staging); }},
        {"column settings from its button by a click, cancelled by a click", [&] { return gearByClick(s.staging); },
         [&](QWidget*) { click(columnSheet()->cancelButton()); }, [&] { return focused() == gear(s.staging); }},
        // The column that takes the deleted one's place, or the one before the last.
        {"column deleted from its button reached by Tab and Space", [&] { return gearByKeys(s.staging); },
         [&](QWidget*) { click(columnSheet()->deleteButton()); }, [&] { return focused() == gear(s.shipped); }},
        {"last column deleted from its button reached by a click", [&] { return gearByClick(s.shipped); },
         [&](QWidget*) { click(columnSheet()->deleteButton()); }, [&] { return focused() == gear(s.lastOfDemo); }},

        {"ticket editor from a click on its card, closed by Done", [&] { return editorByClick(ticket); },
         [&](QWidget*) { click(editor()->doneButton()); }, [&] { return onCardOf(ticket); }},
        {"ticket editor from a click on its card, closed by Return", [&] { return editorByClick(ticket); },
         [&](QWidget*) { key(Qt::Key_Return); }, [&] { return onCardOf(ticket); }},
        {"ticket editor from a click on its card, closed by Escape", [&] { return editorByClick(ticket); },
         [&](QWidget*) { key(Qt::Key_Escape); }, [&] { return onCardOf(ticket); }},
        {"confirmation of a ticket's deletion, cancelled by Escape",
         [&] {
             // The editor is only a step on the way, so its pointer is dropped; the sheet under
             // test is the confirmation on top. Escape must close that one alone and return to the
             // delete button of the editor, which `after` then closes.
             editorByClick(ticket);
             return askToDeleteTicket();
         },
         [&](QWidget*) { key(Qt::Key_Escape); },
         [&] { return editor() && focused() == editor()->actionsSection()->deleteButton(); },
         [&] {
             key(Qt::Key_Escape);
             EXPECT_TRUE(QTest::qWaitFor([&] { return editor() == nullptr; }));
         }},
        {"ticket deleted from its editor",
         [&] {
             // Uses the ticket set aside for deletion. Its card goes with it, so no particular
             // widget can be named and focus anywhere inside the board is accepted.
             editorByClick(doomed);
             return askToDeleteTicket();
         },
         pressDelete, [&] { return within(project->board()); }},

        {"epic sheet from a click on its card, renamed and saved by a click", billingByClick,
         [&](QWidget*) {
             renamed(" plans");
             click(epicSheet()->saveButton());
         },
         onEpicCard},
        {"epic sheet from a click on its card, renamed and saved by Return", billingByClick,
         [&](QWidget*) {
             renamed(" and invoices");
             key(Qt::Key_Return);
         },
         onEpicCard},
        {"epic sheet from a click on its card, cancelled by a click", billingByClick,
         [&](QWidget*) { click(epicSheet()->cancelButton()); }, onEpicCard},
        {"epic sheet from a click on its card, cancelled by Escape", billingByClick,
         [&](QWidget*) { key(Qt::Key_Escape); }, onEpicCard},
        {"confirmation of an epic's deletion, cancelled by a click",
         [&] {
             // As with the ticket, the box is the sheet under test and the epic sheet stays
             // beneath it. This scenario must leave the epic in place, because the next one opens
             // it again.
             billingByClick();
             click(epicSheet()->deleteButton());
             return confirmation(epicSheet()->deleteConfirmation());
         },
         [&](QWidget* box) { click(qobject_cast<QMessageBox*>(box)->button(QMessageBox::Cancel)); },
         [&] { return epicSheet() && focused() == epicSheet()->deleteButton(); },
         [&] {
             // Closes the epic sheet left under the cancelled confirmation and waits until it is
             // gone; otherwise it would still be open when the next scenario clicks the card.
             key(Qt::Key_Escape);
             EXPECT_TRUE(QTest::qWaitFor([&] { return epicSheet() == nullptr; }));
         }},
        {"epic deleted from its sheet",
         [&] {
             billingByClick();
             click(epicSheet()->deleteButton());
             return confirmation(epicSheet()->deleteConfirmation());
         },
         pressDelete, [&] { return within(epics); }},

        {"new milestone, saved by Return", addMilestone,
         [&](QWidget*) {
             // Typed without clicking a field first, so the scenario also relies on the sheet
             // opening with the keyboard in its text field. The new iteration, column and project
             // scenarios do the same.
             type("Beta");
             key(Qt::Key_Return);
         },
         [&] { return focused() == roadmap->addMilestoneButton(); }},
        {"new milestone, cancelled by Escape", addMilestone, [&](QWidget*) { key(Qt::Key_Escape); },
         [&] { return focused() == roadmap->addMilestoneButton(); }},

        {"new iteration, saved by Return", newIteration,
         [&](QWidget*) {
             type("Sprint 3");
             key(Qt::Key_Return);
         },
         [&] { return focused() == iterations->newButton(); }},
        {"new iteration, cancelled by a click", newIteration,
         [&](QWidget*) { click(iterations->newSheet()->cancelButton()); },
         [&] { return focused() == iterations->newButton(); }},
        {"iteration edited, saved by a click",
         [&] { return fromPanel("Edit\u2026", [&] { return iterations->panel()->editSheet(); }); },
         [&](QWidget*) { click(iterations->panel()->editSheet()->saveButton()); },
         [&] { return focused() == panelButton("Edit\u2026"); }},
        {"iteration close sheet, cancelled by Escape", closeRunning, [&](QWidget*) { key(Qt::Key_Escape); },
         [&] { return focused() == panelButton("Close iteration\u2026"); }},
        {"iteration close sheet, cancelled by a click", closeRunning,
         [&](QWidget*) { click(iterations->panel()->closeSheet()->cancelButton()); },
         [&] { return focused() == panelButton("Close iteration\u2026"); }},
        {"iteration closed from its sheet by a click", closeRunning,
         [&](QWidget*) { click(iterations->panel()->closeSheet()->closeButton()); },
         [&] { return within(iterations); }},
        {"iteration deleted",
         [&] { return fromPanel("Delete\u2026", [&] { return iterations->panel()->deleteConfirmation(); }); },
         pressDelete, [&] { return within(iterations); }},

        {"scenario comparison, closed by a click", compare,
         [&](QWidget*) { click(forecast->scenarioSheet()->closeButton()); },
         [&] { return focused() == forecast->compareButton(); }},
        {"scenario comparison, closed by Escape", compare, [&](QWidget*) { key(Qt::Key_Escape); },
         [&] { return focused() == forecast->compareButton(); }},

        {"people, closed by Done", [&] { return fromToolbar("People", [&] { return project->peopleSheet(); }); },
         [&](QWidget*) { click(project->peopleSheet()->doneButton()); }, [&] { return within(project->board()); }},
        {"people, closed by Escape", [&] { return fromToolbar("People", [&] { return project->peopleSheet(); }); },
         [&](QWidget*) { key(Qt::Key_Escape); }, [&] { return within(project->board()); }},
        {"people after Control-2 showed the list, closed by Done", [&] { return peopleAfterShortcut('2'); },
         [&](QWidget*) { click(project->peopleSheet()->doneButton()); },
         [&] { return project->viewMode() == ProjectViewMode::list && within(project->content()); }},
        {"people after Control-5 showed the epics, closed by Escape", [&] { return peopleAfterShortcut('5'); },
         [&](QWidget*) { key(Qt::Key_Escape); },
         [&] { return project->viewMode() == ProjectViewMode::epics && within(project->content()); }},
        {"project setup, cancelled by Escape",
         [&] { return fromToolbar("Project setup", [&] { return project->projectSetupSheet(); }); },
         [&](QWidget*) { key(Qt::Key_Escape); }, [&] { return within(project->board()); }},
        {"development packs, closed by Escape",
         [&] { return fromToolbar("Dev packs", [&] { return project->devPackSheet(); }); },
         [&](QWidget*) { key(Qt::Key_Escape); }, [&] { return within(project->board()); }},
        {"reports, closed by a click", [&] { return fromToolbar("Reports", [&] { return project->reportsSheet(); }); },
         [&](QWidget*) { click(project->reportsSheet()->closeButton()); }, [&] { return within(project->board()); }},
        {"add column, cancelled by Escape", addColumn, [&](QWidget*) { key(Qt::Key_Escape); },
         [&] { return focused() == project->board()->addColumnButton(); }},
        {"add column, added by Return", addColumn,
         [&](QWidget*) {
             type("Ready to ship");
             key(Qt::Key_Return);
         },
         [&] { return focused() == project->board()->addColumnButton(); }},
        {"import window, cancelled by a click",
         [&] { return fromToolbar("Import", [&] { return project->importView(); }); },
         [&](QWidget*) { click(project->importView()->cancelButton()); }, [&] { return within(project->board()); }},
        {"import window, cancelled by Escape",
         [&] { return fromToolbar("Import", [&] { return project->importView(); }); },
         [&](QWidget*) { key(Qt::Key_Escape); }, [&] { return within(project->board()); }},

        {"new project, cancelled by Escape", newProject, [&](QWidget*) { key(Qt::Key_Escape); }, onShownBoard},
        {"new project, made by Return", newProject,
         [&](QWidget*) {
             type("Website relaunch");
             key(Qt::Key_Return);
         },
         onShownBoard},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A QPointer turns null when the widget is destroyed, so the wait after closing can accept
        // a sheet that was deleted as well as one that was only hidden, without touching a dead
        // object.
        const QPointer<QWidget> sheet = c.open();
        if (!sheet) {
            ADD_FAILURE() << "no sheet";
            continue;
        }
        c.close(sheet);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet || !sheet->isVisible(); })) << "the sheet stays";
        // The check is polled until it holds or the wait runs out, as focus comes back some time
        // after the sheet goes. A `landed` function must therefore only look and change nothing.
        EXPECT_TRUE(QTest::qWaitFor(c.landed)) << "the keyboard is on " << focusDescription();
        // Nothing that comes after the close moves it on.
        QTest::qWait(150);
        // The same check once more after the pause catches focus that arrives and then leaves. If
        // the button gets the keyboard and something takes it 60 ms later, the wait above can pass
        // while this fails.
        EXPECT_TRUE(c.landed()) << "the keyboard moved on to " << focusDescription();
        EXPECT_EQ(keyboardOutOfSight(), "") << "the keyboard is on " << focusDescription();
        // Stated apart from `landed` so that it holds for every scenario, including those that
        // accept a whole view and those opened from this very button.
        EXPECT_NE(focused(), root->newProjectMenuButton());
        // Comes before the window is expected to be active, since a sheet left under a
        // confirmation would still hold the keyboard.
        c.after();
        // The next scenario's keys go to the active window, so the main window has to be it before
        // the loop goes on.
        EXPECT_TRUE(becomesActive(&window));
        // A scenario may have put another project view in place; the lambdas share this variable
        // by reference and follow it from here.
        project = qobject_cast<ProjectWindow*>(root->projectView());
    }
}
