/*
 * Drives a ProjectWindow over a small board with keys, clicks, drops and triggered actions, and
 * checks what the window then shows and what the project then holds. A test builds its fixture,
 * fills it, and then opens the window on the fixture's context and project, so the fixture has to
 * outlive the window. Some effects are there when a call returns, while others come with a later
 * turn of the event loop, so tests process events or wait before checking those. The board, the
 * filter bar and the content belong to the mode shown and are asked for again after a switch that
 * replaces them.
 */
#include "App/ProjectWindow.h"

#include "App/ProjectToolbar.h"
#include "App/RootView.h"
#include "Board/ColumnSettingsSheet.h"
#include "Board/ColumnView.h"
#include "Board/FilterBar.h"
#include "Board/PeopleSheet.h"
#include "Board/ProjectWindowBoard.h"
#include "Board/TicketDetailView.h"
#include "Board/TicketDetailsSection.h"
#include "Forecast/FlowView.h"
#include "Forecast/ForecastView.h"
#include "Formats/TicketXLSX.h"
#include "Kit/CapsuleLabel.h"
#include "Kit/ElidedLabel.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FileDocuments.h"
#include "Kit/PickerChoices.h"
#include "Kit/ViewHelpers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "PickerRows.h"
#include "ScreenshotSupport.h"

namespace {

// Holds the window by value beside a fixture it only borrows. Tests declare the fixture first, so
// the window is destroyed before the context and project it refers to.
struct ShownWindow {
    // A null project means the fixture's own; a test passes another one to open the window on a
    // project it made itself.
    explicit ShownWindow(BoardFixture& f, Project* project = nullptr)
        : window(f.context, project ? *project : *f.project)
    {
        // Sized before it is shown, so the first layout is already made at this width. Which
        // controls fold depends on the width, so tests about folding set their own afterwards.
        window.resize(1300, 800);
        window.show();
        window.activateWindow();
        // Qt reports a focus widget only inside the active window, and activateWindow() merely
        // asks the window system for that. Setting it here makes the later focus checks hold
        // without waiting for an answer.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    ProjectWindow window;
};

// Reads the labels of the column views and not the project's columns, so a comparison covers both
// the order of the views on the board and the text they display.
QStringList columnNames(const BoardContent* board)
{
    QStringList names;
    for (const ColumnView* view : board->columnViews())
        names << view->nameLabel()->text();
    return names;
}

} // namespace

TEST(ProjectWindow, OpensOnTheBoardWithAnEmptyFilterAndNothingOpen)
{
    BoardFixture f;
    ShownWindow shown(f);
    ProjectWindow& window = shown.window;
    EXPECT_EQ(window.windowTitle(), "Mobile app");
    EXPECT_EQ(window.viewMode(), ProjectViewMode::board);
    EXPECT_TRUE(window.modeButton(ProjectViewMode::board)->isChecked());
    EXPECT_EQ(window.filter(), TicketFilter{});
    EXPECT_EQ(window.selectedTicket(), nullptr);
    EXPECT_FALSE(window.errorAlert()->pending().has_value());
    ASSERT_NE(window.board(), nullptr);
    EXPECT_EQ(columnNames(window.board()), QStringList({"Backlog", "In Progress", "Done"}));

    // Entries that merely wrap a widget are left out, which leaves the real actions in toolbar
    // order. The icon text is the short label; where none is set, Qt derives it from the action's
    // text without ampersands and dots.
    QStringList toolbar;
    for (QAction* action : window.toolbar()->actions())
        if (!qobject_cast<QWidgetAction*>(action))
            toolbar << action->iconText();
    EXPECT_EQ(toolbar, QStringList({"People", "Import", "Export tickets", "Project setup", "Dev packs", "Reports"}));
}

TEST(ProjectWindow, CtrlReturnRunsTheForecastWhereverTheFocusIs)
{
    BoardFixture f;
    ShownWindow shown(f);
    ProjectWindow& window = shown.window;
    QTest::keyClick(&window, Qt::Key_7, Qt::ControlModifier);
    QApplication::processEvents();
    // The keyboard on the mode control, outside the view.
    window.modeButton(ProjectViewMode::board)->setFocus();
    auto* view = qobject_cast<ForecastView*>(window.content());
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->isAncestorOf(QApplication::focusWidget()));
    // Either outcome shows that the shortcut arrived: a forecast under way or a message waiting in
    // the alert. It is asserted false before the key is sent, so a true result afterwards can only
    // come from that key.
    const auto ran = [view] { return view->isRunning() || view->errorAlert()->pending().has_value(); };
    ASSERT_FALSE(ran());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    // A run, or the sentence why this project cannot run one yet.
    EXPECT_TRUE(ran());
}

TEST(ProjectWindow, CtrlAndADigitSwitchModesAndTheFilterBarFollows)
{
    BoardFixture f;
    ShownWindow shown(f);
    ProjectWindow& window = shown.window;
    // One shortcut with the mode it leads to and what the filter bar does there. The last field
    // counts only where the bar is shown, since without a bar there is no toggle to ask.
    struct Case {
        Qt::Key key;
        ProjectViewMode mode;
        bool filterBar;
        bool archivedToggle;
    };
    // The order makes each key a real change of mode. The window opens on the board, so Control-1
    // comes last, after Flow; pressed first, it would pass even if it did nothing.
    const std::vector<Case> cases{
        {Qt::Key_3, ProjectViewMode::calendar, true, false},  {Qt::Key_9, ProjectViewMode::archived, true, false},
        {Qt::Key_2, ProjectViewMode::list, true, true},       {Qt::Key_4, ProjectViewMode::roadmap, false, false},
        {Qt::Key_5, ProjectViewMode::epics, false, false},    {Qt::Key_6, ProjectViewMode::iterations, false, false},
        {Qt::Key_7, ProjectViewMode::forecast, false, false}, {Qt::Key_8, ProjectViewMode::flow, false, false},
        {Qt::Key_1, ProjectViewMode::board, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(title(c.mode).toStdString());
        QTest::keyClick(&window, c.key, Qt::ControlModifier);
        EXPECT_EQ(window.viewMode(), c.mode);
        EXPECT_TRUE(window.modeButton(c.mode)->isChecked());
        // The pointer itself is the answer: the bar is null in a mode without one. That is also
        // why the toggle is read only inside the branch below.
        EXPECT_EQ(window.filterBar() != nullptr, c.filterBar);
        if (c.filterBar) {
            EXPECT_EQ(window.filterBar()->archivedToggle()->isVisibleTo(&window), c.archivedToggle);
        }
        // The board too exists only in its own mode, so a pointer to it must not be kept across a
        // switch to another one.
        EXPECT_EQ(window.board() != nullptr, c.mode == ProjectViewMode::board);
        // The modes with the filter bar have their views; of the others, those
        // still to come show their name.
        if (auto* placeholder = qobject_cast<QLabel*>(window.content())) {
            EXPECT_FALSE(showsFilterBar(c.mode));
            EXPECT_EQ(placeholder->text(), title(c.mode));
        }
        if (c.mode == ProjectViewMode::forecast) {
            EXPECT_NE(qobject_cast<ForecastView*>(window.content()), nullptr);
        }
        if (c.mode == ProjectViewMode::flow) {
            EXPECT_NE(qobject_cast<FlowView*>(window.content()), nullptr);
        }
        if (c.mode == ProjectViewMode::epics) {
            EXPECT_EQ(window.content()->objectName(), "epicsView");
        }
        if (c.mode == ProjectViewMode::iterations) {
            EXPECT_EQ(window.content()->objectName(), "iterationsView");
        }
    }
    // A click on a segment does the same.
    window.modeButton(ProjectViewMode::flow)->click();
    EXPECT_EQ(window.viewMode(), ProjectViewMode::flow);
}

TEST(ProjectWindow, CtrlFFocusesTheSearchOnlyWhereTheBarIsShown)
{
    BoardFixture f;
    ShownWindow shown(f);
    ProjectWindow& window = shown.window;
    // The first Control-F is pressed where no bar exists. The board is shown afterwards to prove
    // that the press was dropped and not kept for the bar that appears later; only the second
    // press may move the focus.
    window.setViewMode(ProjectViewMode::forecast);
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    window.setViewMode(ProjectViewMode::board);
    FilterBar* bar = window.filterBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->searchField()->hasFocus());
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(bar->searchField()->hasFocus());
}

TEST(ProjectWindow, OneFilterSurvivesModeSwitchesAndNarrowsTheBoard)
{
    BoardFixture f;
    f.add("Pay bills", f.backlog);
    f.add("Login", f.backlog);
    ShownWindow shown(f);
    ProjectWindow& window = shown.window;
    QTest::keyClicks(window.filterBar()->searchField(), "pay");
    EXPECT_EQ(window.filter().text, "pay");
    // The board follows on the next turn of the event loop, after the field drew the letters.
    EXPECT_TRUE(BoardFixture::titles(window.board()->columnView(f.backlog)->cards()).contains("Login"));
    // Without this turn of the loop the board would still list Login, as the check above expects.
    QCoreApplication::processEvents();
    EXPECT_EQ(BoardFixture::titles(window.board()->columnView(f.backlog)->cards()), QStringList({"Pay bills"}));

    window.setViewMode(ProjectViewMode::forecast);
    window.setViewMode(ProjectViewMode::board);
    EXPECT_EQ(window.filter().text, "pay");
    EXPECT_EQ(window.filterBar()->searchField()->text(), "pay");
    // No events are processed after the switch back, so the board made for this mode must start
    // out with the filter applied and not show all cards first.
    EXPECT_EQ(BoardFixture::titles(window.board()->columnView(f.backlog)->cards()), QStringList({"Pay bills"}));
    // A new card that the filter hides does not appear.
    f.add("Other", f.backlog);
    EXPECT_EQ(BoardFixture::titles(window.board()->columnView(f.backlog)->cards()), QStringList({"Pay bills"}));
}

TEST(ProjectWindow, TheBoardFollowsTheProjectsColumns)
{
    BoardFixture f;
    ShownWindow shown(f);
    BoardContent* board = shown.window.board();
    EXPECT_EQ(board->addColumnButton()->text(), "Add column");

    // The last argument is the position. Position 2 puts Review between In Progress at 1 and Done,
    // which moves on to 3.
    BoardColumn* review = f.service.addColumn(*f.project, "Review", ColumnType::inProgress, 2, 2);
    EXPECT_EQ(columnNames(board), QStringList({"Backlog", "In Progress", "Review", "Done"}));
    f.service.moveColumn(*review, 0);
    f.service.renameColumn(*review, "Checks");
    EXPECT_EQ(columnNames(board), QStringList({"Checks", "Backlog", "In Progress", "Done"}));
    f.service.deleteColumn(*review);
    // The deleted column's view is expected to be gone only once events have run, whereas the
    // addition, the move and the renaming above are checked straight after their calls.
    QApplication::processEvents();
    EXPECT_EQ(columnNames(board), QStringList({"Backlog", "In Progress", "Done"}));
}

// Where the keyboard goes when a sheet closes over a view that changed under
// it: to the column that took a deleted one's place, or the one before the
// last, and into the view a shortcut showed, never the toolbar's "Board".
TEST(ProjectWindow, AfterASheetTheKeyboardIsBesideADeletedColumnOrInTheViewShown)
{
    // Makes a window the active one at once. The request to the window system may go unanswered in
    // a test run, so Qt is also told directly, and the pending focus events are then delivered.
    const auto giveKeyboardTo = [](QWidget* window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
    };
    // Both steps are functions because the window and the fixture are built anew for each case. A
    // null sheet from the first means that none opened, which the loop reports before it goes on.
    struct Case {
        const char* name;
        // Opens a sheet over the board as a user does; the sheet.
        std::function<QDialog*(ProjectWindow&, BoardFixture&)> open;
        // Where the keyboard is once it has closed.
        std::function<bool(ProjectWindow&, BoardFixture&)> landed;
    };
    // Looks the button up by its column at each call, so the same helper opens the sheet and later
    // names the place where the keyboard should have landed.
    const auto gear = [](ProjectWindow& w, BoardColumn* column) -> QWidget* {
        return w.board()->columnView(column)->settingsButton();
    };
    // The column's settings, opened from its gear by Space; Delete column pressed.
    const auto deleted = [&](ProjectWindow& w, BoardColumn* column) -> QDialog* {
        // The gear gets the focus before it opens the sheet, so the widget that had the keyboard
        // is the very one that goes away with the column. Simply giving the focus back to it is
        // then impossible.
        gear(w, column)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(gear(w, column), Qt::Key_Space);
        ColumnSettingsSheet* sheet = w.columnSheet();
        if (!sheet)
            return nullptr;
        giveKeyboardTo(sheet);
        QTest::mouseClick(sheet->deleteButton(), Qt::LeftButton);
        return sheet;
    };
    // Switches mode from inside the content, opens the people sheet and closes it with Escape. The
    // action is triggered and not clicked, so no mouse press moves the focus between the switch
    // and the sheet.
    const auto peopleAfter = [&](ProjectWindow& w, Qt::Key digit) -> QDialog* {
        w.focusContent();
        QTest::keyClick(QApplication::focusWidget(), digit, Qt::ControlModifier);
        w.toolbarAction("People")->trigger();
        PeopleSheet* sheet = w.peopleSheet();
        if (!sheet)
            return nullptr;
        giveKeyboardTo(sheet);
        QTest::keyClick(sheet, Qt::Key_Escape);
        return sheet;
    };
    const std::vector<Case> cases{
        {"a middle column deleted: the one now in its place",
         [&](ProjectWindow& w, BoardFixture& f) {
             // Position 1 puts Review between Backlog and In Progress. Once it is deleted, In
             // Progress slides back to 1, so its gear is the one expected to have the keyboard.
             return deleted(w, f.service.addColumn(*f.project, "Review", ColumnType::inProgress, std::nullopt, 1));
         },
         [&](ProjectWindow& w, BoardFixture& f) { return QApplication::focusWidget() == gear(w, f.inProgress); }},
        {"the last column deleted: the one before it",
         [&](ProjectWindow& w, BoardFixture& f) {
             // Without a position the column goes to the end, after Done. Deleting it leaves
             // nothing to slide into its place, so the keyboard must go back to Done.
             return deleted(w, f.service.addColumn(*f.project, "Shipped", ColumnType::inProgress, std::nullopt));
         },
         [&](ProjectWindow& w, BoardFixture& f) { return QApplication::focusWidget() == gear(w, f.done); }},
        {"people after Control-2: in the list",
         [&](ProjectWindow& w, BoardFixture&) { return peopleAfter(w, Qt::Key_2); },
         [](ProjectWindow& w, BoardFixture&) {
             // Both halves are needed. The mode alone would hold with the keyboard on the toolbar,
             // and the focus test alone would hold in a view of the wrong mode.
             return w.viewMode() == ProjectViewMode::list && w.content()->isAncestorOf(QApplication::focusWidget());
         }},
        {"people after Control-6: in the iterations",
         [&](ProjectWindow& w, BoardFixture&) { return peopleAfter(w, Qt::Key_6); },
         [](ProjectWindow& w, BoardFixture&) {
             return w.viewMode() == ProjectViewMode::iterations
                    && w.content()->isAncestorOf(QApplication::focusWidget());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two cases delete a column they added and all of them move the focus, so
        // nothing is shared from one case to the next.
        BoardFixture f;
        f.add("A", f.backlog);
        ShownWindow shown(f);
        QApplication::processEvents();
        // A sheet may be destroyed when it closes. The guarded pointer turns null then, and the
        // wait below takes both null and hidden as closed, without touching a dead object.
        const QPointer<QDialog> sheet = c.open(shown.window, f);
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet || !sheet->isVisible(); }));
        giveKeyboardTo(&shown.window);
        // Focus work that is still queued when the window becomes active gets its turn here, so
        // the check sees where the keyboard comes to rest.
        QTest::qWait(20);
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(c.landed(shown.window, f))
            << "the keyboard is on " << (focused ? focused->metaObject()->className() : "nothing") << " "
            << (focused ? focused->objectName().toStdString() : "");
    }
}

TEST(ProjectWindow, ArrowsCarryTheFocusAcrossColumnsAndTabFollowsTheColumnsAsTheyStand)
{
    BoardFixture f;
    f.add("A", f.backlog);
    Ticket* b = f.add("B", f.backlog);
    Ticket* c = f.add("C", f.done);
    ShownWindow shown(f);
    BoardContent* board = shown.window.board();
    EXPECT_EQ(board->focusPolicy(), Qt::NoFocus) << "no stop of the Tab chain that shows nothing";
    // Null when the focus is on something other than a card, so a comparison with a ticket then
    // fails instead of matching by chance.
    const auto focused = [] {
        auto* card = qobject_cast<TicketCard*>(QApplication::focusWidget());
        return card ? card->ticket() : nullptr;
    };

    ColumnView* backlog = board->columnView(f.backlog);
    // Starts from B, found by the height of its centre in the column. The return value tells that
    // a card took the focus, without which the arrow keys below would go elsewhere.
    ASSERT_TRUE(backlog->focusCardNear(cardCentre(backlog, b).y()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(focused(), c) << "past the empty In Progress";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(focused(), c) << "nothing further right";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    // Going back to the left crosses the empty column again. Only the column is checked, since
    // which of the two cards in the Backlog lies level with C is not the point here.
    EXPECT_EQ(focused()->column(), f.backlog);

    // A column made or moved later stands in the chain where it stands on
    // the board, and "Add column" comes after the last.
    BoardColumn* review = f.service.addColumn(*f.project, "Review", ColumnType::inProgress, 2, 2);
    // Added at 2 and then moved to 1, the column stands between Backlog and In Progress although
    // its widgets were made last. Qt's own Tab order follows the order in which widgets were made,
    // so the board has to rearrange it.
    f.service.moveColumn(*review, 1);
    QApplication::processEvents();
    // Turns a widget into a readable stop of the chain. A widget that is none of the board's known
    // stops yields its class name, so a wrong stop shows up by name in the failed comparison.
    const auto describe = [board](QWidget* widget) -> QString {
        if (auto* card = qobject_cast<TicketCard*>(widget))
            return "card " + card->ticket()->title();
        if (widget == board->addColumnButton())
            return "Add column";
        for (ColumnView* view : board->columnViews()) {
            if (widget == view->settingsButton())
                return view->column()->name() + " gear";
            if (widget == view->addField())
                return view->column()->name() + " field";
        }
        return widget ? widget->metaObject()->className() : "nothing";
    };
    // Starting in Backlog's field leaves that column's own gear and cards out. The eight steps are
    // two for Review, two for In Progress, three for Done with its card between gear and field,
    // and one for the button.
    board->columnView(f.backlog)->addField()->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << describe(QApplication::focusWidget());
    }
    EXPECT_EQ(reached, QStringList({"Review gear", "Review field", "In Progress gear", "In Progress field", "Done gear",
                                    "card C", "Done field", "Add column"}));
}

TEST(ProjectWindow, ByKeyboardATicketIsAddedOpenedAndMovedToTheNextColumn)
{
    BoardFixture f;
    ShownWindow shown(f);
    ProjectWindow& window = shown.window;
    ColumnView* backlog = window.board()->columnView(f.backlog);
    backlog->addField()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(backlog->addField(), "Write the release notes");
    QTest::keyClick(backlog->addField(), Qt::Key_Return);
    ASSERT_EQ(f.backlog->activeTickets().size(), 1u);
    Ticket* ticket = f.backlog->activeTickets().front();

    // The focus is still in the field after Return. A column's cards come before its field in the
    // Tab chain, so one step back lands on the card just made.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    auto* card = qobject_cast<TicketCard*>(QApplication::focusWidget());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->ticket(), ticket);
    QTest::keyClick(card, Qt::Key_Return);
    TicketDetailView* editor = window.ticketEditor();
    ASSERT_NE(editor, nullptr);
    QComboBox* column = editor->detailsSection()->columnPicker();
    column->setFocus(Qt::TabFocusReason);
    // On a closed picker the Down key chooses the next entry without opening the list. From
    // Backlog that is In Progress, and the ticket is moved at once, while the editor is still
    // open.
    QTest::keyClick(column, Qt::Key_Down);
    EXPECT_EQ(ticket->column(), f.inProgress);
    QTest::keyClick(editor, Qt::Key_Escape);
    // The window lets go of the editor some time after Escape, so the test waits for the null
    // pointer before it looks at the board.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.ticketEditor() == nullptr; }));
    EXPECT_EQ(BoardFixture::titles(window.board()->columnView(f.inProgress)->cards()),
              QStringList({"Write the release notes"}));
}

TEST(ProjectWindow, AProjectWithoutColumnsShowsOnlyAddColumn)
{
    BoardFixture f;
    // Inserted directly and not created through the service, so no column template is applied and
    // the project has none. The context takes ownership through the unique pointer and hands back
    // a plain one, which the window is opened on.
    Project* empty = f.context.insert(std::make_unique<Project>("Empty", "EMP", f.now));
    f.context.save();
    ShownWindow shown(f, empty);
    EXPECT_TRUE(shown.window.board()->columnViews().empty());
    EXPECT_TRUE(shown.window.board()->addColumnButton()->isVisibleTo(&shown.window));
}

TEST(ProjectWindow, ARefusedDropIsShownInTheWindowsAlert)
{
    BoardFixture f;
    Ticket* archived = f.add("Old", f.done);
    f.service.archive(*archived, f.now);
    ShownWindow shown(f);
    ColumnView* backlog = shown.window.board()->columnView(f.backlog);
    // The helper returns whether the column took the drop. The refusal has to show in two places:
    // in this result and as the sentence waiting in the window's alert.
    EXPECT_FALSE(dropTicket(backlog, archived, freeSpace(backlog)));
    ASSERT_TRUE(shown.window.errorAlert()->pending().has_value());
    EXPECT_EQ(*shown.window.errorAlert()->pending(), "Archived tickets cannot be moved. Restore the ticket first.");
    ASSERT_NE(shown.window.errorAlert()->alert(), nullptr);
    // Pressing OK has to clear the pending sentence as well as close the box, since the pending
    // text is what the window reports as its open error.
    shown.window.errorAlert()->alert()->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(shown.window.errorAlert()->pending().has_value());
}

TEST(ProjectWindow, ADropRedrawsBothColumnsConcerned)
{
    BoardFixture f;
    Ticket* a = f.add("A", f.backlog);
    f.add("B", f.backlog);
    ShownWindow shown(f);
    ColumnView* backlog = shown.window.board()->columnView(f.backlog);
    ColumnView* inProgress = shown.window.board()->columnView(f.inProgress);
    EXPECT_TRUE(dropTicket(inProgress, a, freeSpace(inProgress)));
    EXPECT_EQ(BoardFixture::titles(backlog->cards()), QStringList({"B"}));
    EXPECT_EQ(BoardFixture::titles(inProgress->cards()), QStringList({"A"}));
    EXPECT_EQ(backlog->wipBadge()->text(), "1");
    // The badge gives the count alone for Backlog and the count over the limit for In Progress:
    // one card of three allowed after the drop.
    EXPECT_EQ(inProgress->wipBadge()->text(), "1/3");
    // Arriving in a column of work in progress is what gives the ticket its start time, so the
    // drop must have gone through the same rules as any other move.
    EXPECT_TRUE(a->startedAt().has_value());
}

TEST(ProjectWindow, TheCsvExportProposesTheProjectsNameAndWritesTheFile)
{
    BoardFixture f;
    f.add("Export me", f.backlog);
    ShownWindow shown(f);
    ProjectWindow& window = shown.window;
    window.csvExportAction()->trigger();
    QFileDialog* panel = window.exportPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(ProjectWindow::exportFileName("Mobile app"), "Mobile app tickets");
    EXPECT_EQ(panel->defaultSuffix(), "csv");

    QTemporaryDir folder;
    const QString path = folder.filePath("Mobile app tickets.csv");
    panel->selectFile(path);
    // QFileDialog declares accept() as protected, while it is public in QDialog. The call is
    // virtual, so the file dialog's own version still runs and reports the chosen file.
    static_cast<QDialog*>(panel)->accept();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("Export me"));
    EXPECT_FALSE(window.errorAlert()->pending().has_value());

    // Each export is built afresh; a failed write shows its sentence.
    f.add("Second", f.backlog);
    window.csvExportAction()->trigger();
    // The second card was added after the first export, so finding it here shows that the document
    // is built on each trigger and not kept from the last one.
    EXPECT_TRUE(window.exportDocument()->text.contains("Second"));
    const QString folderPath = folder.filePath("a-folder.csv");
    // A folder that stands where the file should go cannot be opened for writing, which makes the
    // save fail on any system.
    ASSERT_TRUE(QDir().mkpath(folderPath));
    // The signal is sent by hand because the dialog, asked to accept a folder, would step into it
    // and not report it as chosen.
    emit window.exportPanel()->fileSelected(folderPath);
    EXPECT_TRUE(window.errorAlert()->pending().has_value());
}

TEST(ProjectWindow, TheExportPanelStartsInTheFolderLastUsedForAnExport)
{
    // The remembered folder does not exist, so the panel is expected to fall back to the home
    // folder.
    rememberFolder(PanelKind::ticketExport, "/no/such/folder/x.csv");
    BoardFixture f;
    ShownWindow shown(f);
    ProjectWindow& window = shown.window;
    window.csvExportAction()->trigger();
    EXPECT_EQ(window.exportPanel()->directory().absolutePath(), QDir::homePath());
    QTemporaryDir folder;
    emit window.exportPanel()->fileSelected(folder.filePath("tickets.csv"));
    // Sending the signal does not close the panel as accepting it would, so it is closed here
    // before the next export opens one.
    window.exportPanel()->close();
    window.excelExportAction()->trigger();
    // The folder was used by the CSV export and is offered to the Excel export: both kinds share
    // one remembered folder.
    EXPECT_EQ(window.exportPanel()->directory().absolutePath(), QDir(folder.path()).absolutePath());

    // A save that fails leaves the folder of the last save that succeeded.
    QTemporaryDir refusing;
    // No file system takes a name this long.
    emit window.exportPanel()->fileSelected(refusing.filePath(QString(300, u'x') + QStringLiteral(".xlsx")));
    EXPECT_TRUE(window.errorAlert()->pending().has_value());
    window.exportPanel()->close();
    window.csvExportAction()->trigger();
    // The failed save was in another existing folder, so seeing the earlier folder here shows that
    // the folder is remembered only after a successful write.
    EXPECT_EQ(window.exportPanel()->directory().absolutePath(), QDir(folder.path()).absolutePath());
    window.exportPanel()->close();
}

TEST(ProjectWindow, TheFilterBarKeepsOneRowAndTheBoardStaysPutWhileTyping)
{
    BoardFixture f;
    // Long names must not widen the pickers.
    Project* demo = f.service.loadDemoProject(Instant::now());
    f.service.createEpic(*demo, "An epic with a rather long name indeed", std::nullopt, std::nullopt);
    f.service.createPerson("Maximiliane Oberndorfer-Wittgenstein", std::nullopt);
    // An iteration brings the sixth picker.
    const Instant start = Instant::now();
    f.service.createIteration(*demo, "Iteration with a long name to pick", "", start,
                              start.addingSeconds(14 * 86400.0));
    ShownWindow shown(f, demo);
    ProjectWindow& window = shown.window;
    // Beside the sidebar of a main window 1440 pixels wide.
    window.resize(1440 - 221, 800);
    QApplication::processEvents();
    FilterBar* bar = window.filterBar();
    ASSERT_TRUE(bar->findChild<QComboBox*>("tagPicker")->isVisibleTo(bar));
    ASSERT_TRUE(bar->findChild<QComboBox*>("iterationPicker")->isVisibleTo(bar));
    // The height of a single row, taken from the bar's own search box plus 16. If the controls
    // wrapped onto a second row, the bar would be taller than this and the comparisons below would
    // fail.
    const int oneRow = bar->findChild<QWidget*>("searchBox")->height() + 16;
    // Beside the sidebar at 1440 and 1024 pixels and at the main window's minimum.
    for (const auto& [mode, width] : std::vector<std::pair<ProjectViewMode, int>>{{ProjectViewMode::board, 1440 - 221},
                                                                                  {ProjectViewMode::list, 1440 - 221},
                                                                                  {ProjectViewMode::board, 1024 - 221},
                                                                                  {ProjectViewMode::list, 1024 - 221},
                                                                                  {ProjectViewMode::list, 900 - 181}}) {
        // The widths come to 1219, 803 and 719 pixels. The bar stays the same object between board
        // and list, so the pointer taken above remains good throughout the loop.
        window.resize(width, 800);
        window.setViewMode(mode);
        QApplication::processEvents();
        SCOPED_TRACE(std::to_string(width) + " mode " + std::to_string(static_cast<int>(mode)));
        EXPECT_EQ(bar->height(), oneRow);
        // Each control shows whole inside the bar or is an entry of "More".
        for (QWidget* control : std::initializer_list<QWidget*>{
                 bar->epicPicker(), bar->assigneePicker(), bar->priorityPicker(), bar->statusPicker(),
                 bar->iterationPicker(), bar->tagPicker(), bar->blockedToggle(), bar->thisWeekToggle()}) {
            const bool folded = std::ranges::find(bar->foldedControls(), control) != bar->foldedControls().end();
            // Exactly one of the two must hold. A control that is both visible and folded would be
            // offered twice, and one that is neither could not be reached at all.
            EXPECT_NE(control->isVisible(), folded) << control->objectName().toStdString();
            if (control->isVisible()) {
                EXPECT_LE(control->geometry().right(), bar->width()) << control->objectName().toStdString();
            }
        }
        EXPECT_EQ(bar->moreButton()->isVisible(), !bar->foldedControls().empty());
        // The top of the content in window coordinates. Typing makes the clear button appear, and
        // if that changed the bar's height the content would jump, which the comparisons with this
        // point would catch.
        const QPoint contentTop = window.content()->mapTo(&window, QPoint());
        QTest::keyClicks(bar->searchField(), "a");
        QApplication::processEvents();
        EXPECT_TRUE(bar->findChild<QPushButton*>("clearFilters")->isVisible());
        EXPECT_EQ(bar->height(), oneRow);
        EXPECT_EQ(window.content()->mapTo(&window, QPoint()), contentTop);
        // Clearing also empties the search for the next width, where the button has to appear
        // afresh.
        bar->findChild<QPushButton*>("clearFilters")->click();
        QApplication::processEvents();
        EXPECT_EQ(window.content()->mapTo(&window, QPoint()), contentTop);
    }
}

TEST(ProjectWindow, AFilterFoldedIntoMoreIsSetFromItsMenu)
{
    BoardFixture f;
    ShownWindow shown(f);
    ProjectWindow& window = shown.window;
    window.resize(1024 - 221, 700);
    QApplication::processEvents();
    FilterBar* bar = window.filterBar();
    ASSERT_TRUE(bar->moreButton()->isVisible());
    ASSERT_FALSE(bar->thisWeekToggle()->isVisible());
    // The menu's entries are made when it is about to open. This test reads them without opening
    // it, so it has them filled in directly.
    bar->fillMoreMenu();
    QMenu* menu = bar->moreButton()->menu();
    QAction* thisWeek = nullptr;
    QMenu* statuses = nullptr;
    for (QAction* entry : menu->actions()) {
        if (entry->text() == "This week")
            thisWeek = entry;
        if (entry->menu() && entry->text() == "Status")
            statuses = entry->menu();
    }
    ASSERT_NE(thisWeek, nullptr);
    thisWeek->trigger();
    EXPECT_TRUE(window.filter().thisWeekOnly);
    // The button is marked while a filter set behind it is active, because the folded control
    // cannot show that itself. The mark has to go again once the filters are cleared.
    EXPECT_TRUE(bar->moreButton()->property("holdsFilter").toBool());
    // Whether the status picker folds at this width depends on the space the other controls need,
    // so its menu is checked only if it is there. Its entries stand in the picker's order, which
    // makes the last entry the picker's last index.
    if (statuses) {
        statuses->actions().last()->trigger();
        EXPECT_EQ(bar->statusPicker()->currentIndex(), bar->statusPicker()->count() - 1);
        EXPECT_NE(window.filter().status, StatusFilter::any);
    }
    bar->clearButton()->click();
    EXPECT_EQ(window.filter(), TicketFilter{});
    EXPECT_FALSE(bar->moreButton()->property("holdsFilter").toBool());
}

// A store written by hand may hold more tags than the picker measures: it
// still offers every one in order, the chosen one shows, and each filters.
TEST(ProjectWindow, APickerOfMoreTagsThanItMeasuresOffersEachAndFiltersByIt)
{
    BoardFixture f;
    QStringList many;
    for (int i = 0; i < measuredPickerChoices + 100; ++i)
        many << QStringLiteral("tag%1").arg(i, 4, 10, QLatin1Char('0'));
    // Heavy has every tag and Striped only the last, so the filters below give different results:
    // zebra leaves both cards, any numbered tag leaves Heavy alone, and Plain is in neither.
    f.add("Heavy", f.backlog)->setTags(many + QStringList{"zebra"});
    f.add("Striped", f.backlog)->setTags({"zebra"});
    f.add("Plain", f.backlog);
    f.context.save();
    ShownWindow shown(f);
    ProjectWindow& window = shown.window;
    FilterBar* bar = window.filterBar();
    QComboBox* picker = bar->tagPicker();
    ASSERT_TRUE(picker->isVisible());
    // One entry for "Any tag", one for each numbered tag and one for zebra, which two tickets have
    // but the picker lists once. The numbers are padded to four digits, so that tag0002 sorts
    // before tag0010 and the order matches the loop's.
    ASSERT_EQ(picker->count(), 1 + many.size() + 1);
    EXPECT_EQ(picker->itemText(0), "Any tag");
    for (int i = 0; i < many.size(); ++i)
        ASSERT_EQ(picker->itemText(i + 1), many[i]);
    EXPECT_EQ(picker->itemText(picker->count() - 1), "zebra");
    // Processes events first, because the board follows the filter on the next turn of the loop,
    // and sorts the titles so that the order of the cards does not matter.
    const auto backlog = [&] {
        QCoreApplication::processEvents();
        QStringList titles = BoardFixture::titles(window.board()->columnView(f.backlog)->cards());
        titles.sort();
        return titles;
    };

    EXPECT_EQ(shownListRows(picker), pickerListRows);

    // The last entry, from the open list.
    picker->setFocus();
    picker->showPopup();
    ASSERT_TRUE(picker->view()->isVisible());
    QTest::keyClick(picker->view(), Qt::Key_End);
    QTest::keyClick(picker->view(), Qt::Key_Return);
    EXPECT_FALSE(picker->view()->isVisible());
    EXPECT_EQ(window.filter().tag, std::optional<QString>("zebra"));
    EXPECT_EQ(picker->currentText(), "zebra");
    EXPECT_EQ(backlog(), QStringList({"Heavy", "Striped"}));

    // One past the measured ones, typed into the closed picker.
    QTest::keyClicks(picker, "tag1050");
    // A combo box joins keys typed in quick succession into one search, so the seven keys lead to
    // this entry and not to the first one that starts with the last letter.
    EXPECT_EQ(window.filter().tag, std::optional<QString>("tag1050"));
    EXPECT_EQ(picker->currentText(), "tag1050");
    EXPECT_EQ(backlog(), QStringList({"Heavy"}));

    // Folded into More, a list of a few rows of all of them, the chosen one
    // current, as the picker drops them down: never a menu taller than the screen.
    window.resize(600, 700);
    QApplication::processEvents();
    ASSERT_TRUE(std::ranges::find(bar->foldedControls(), picker) != bar->foldedControls().end());
    QMenu* more = bar->moreButton()->menu();
    // More ▸ Tag opened, as a user opens it; More fills itself as it opens.
    const auto openTagList = [&]() -> QListView* {
        // Unlike exec(), popup() returns at once, so the test can go on to look inside the open
        // menu.
        more->popup(bar->moreButton()->mapToGlobal(QPoint()));
        QApplication::processEvents();
        QMenu* entries = nullptr;
        for (QAction* entry : more->actions())
            if (entry->menu() && entry->text() == "Tag")
                entries = entry->menu();
        // The submenu must hold a single entry, the one that carries the list widget. One entry
        // for each tag would be the very menu that has to be avoided, and the caller then gets
        // null.
        if (!entries || entries->actions().size() != 1)
            return nullptr;
        auto* shortList = qobject_cast<QWidgetAction*>(entries->actions().front());
        entries->popup(more->geometry().topRight());
        QApplication::processEvents();
        return shortList ? qobject_cast<QListView*>(shortList->defaultWidget()) : nullptr;
    };
    QListView* list = openTagList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), picker->count());
    // List and picker share their row numbers, so a row chosen in one is the same choice in the
    // other.
    EXPECT_EQ(list->currentIndex().row(), picker->currentIndex());
    ASSERT_TRUE(list->isVisible());
    EXPECT_LE(list->window()->height(), window.screen()->availableGeometry().height() / 2);
    // The rectangle is in the viewport's coordinates, like the area it is compared with. The
    // chosen tag1050 lies far down the list, so it is inside only if the list scrolled to it on
    // opening.
    const QRect current = list->visualRect(list->currentIndex());
    EXPECT_TRUE(list->viewport()->rect().contains(current)) << "the chosen entry is in view";
    if (!shotFolder().isEmpty())
        saveShot(list->window(), QStringLiteral("more-tag-list"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    // Choosing in the list has to close the menu that holds it and also the one above, as a normal
    // menu entry would.
    EXPECT_FALSE(more->isVisible());
    EXPECT_EQ(window.filter().tag, std::optional<QString>("zebra"));
    EXPECT_EQ(backlog(), QStringList({"Heavy", "Striped"}));

    // By the keyboard: Tag in More, then Right, puts the keyboard in the list.
    more->popup(bar->moreButton()->mapToGlobal(QPoint()));
    QApplication::processEvents();
    // Bounded by the number of entries, so a menu without Tag ends in the assertion below and not
    // in an endless loop.
    for (int step = 0;
         step < more->actions().size() && (!more->activeAction() || more->activeAction()->text() != "Tag"); ++step)
        QTest::keyClick(more, Qt::Key_Down);
    ASSERT_NE(more->activeAction(), nullptr);
    ASSERT_EQ(more->activeAction()->text(), "Tag");
    QTest::keyClick(more, Qt::Key_Right);
    QApplication::processEvents();
    // Keys go to the open popup's focus widget, as the window system's do.
    const auto keyed = [] {
        QWidget* popup = QApplication::activePopupWidget();
        return popup && popup->focusWidget() ? popup->focusWidget() : popup;
    };
    ASSERT_NE(qobject_cast<QListView*>(keyed()), nullptr)
        << "the keys go to " << (keyed() ? keyed()->metaObject()->className() : "nothing");
    QTest::keyClick(keyed(), Qt::Key_Home);
    QTest::keyClick(keyed(), Qt::Key_Return);
    EXPECT_FALSE(more->isVisible());
    EXPECT_EQ(window.filter().tag, std::nullopt) << "the first entry is Any tag";

    // A click on an entry chooses it.
    list = openTagList();
    ASSERT_NE(list, nullptr);
    // Row 0 is "Any tag" and row 1 is tag0000, so row 2 is tag0001.
    const QModelIndex second = list->model()->index(2, 0);
    // The list opens at its current entry, and a row that is scrolled out has no place to click.
    // Item views take the mouse on their viewport, whose coordinates the rectangle uses.
    list->scrollTo(second);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(second).center());
    EXPECT_FALSE(more->isVisible());
    EXPECT_EQ(window.filter().tag, std::optional<QString>("tag0001"));
    EXPECT_EQ(backlog(), QStringList({"Heavy"}));
}

TEST(ProjectWindow, TheMoreFiltersArrowStandsClearOfTheRoundedCorner)
{
    AppliedAppearance appearance;
    BoardFixture f;
    ShownWindow shown(f);
    shown.window.resize(1024 - 221, 700);
    QApplication::processEvents();
    QPushButton* more = shown.window.filterBar()->moreButton();
    ASSERT_TRUE(more->isVisible());
    const QImage image = more->grab().toImage();
    // The image is measured in device pixels and the font and the button in logical ones, so every
    // length taken from them is multiplied by this. At a ratio of 2 the corner of 6 becomes 12.
    const qreal ratio = image.devicePixelRatio();
    // The arrow: the dark pixels right of the word.
    const int from = int((1 + 8 + more->fontMetrics().horizontalAdvance(more->text()) + 2) * ratio);
    // Starts as a null rectangle, which a union ignores, and grows by each dark pixel to the
    // smallest box around them all. If none is found it stays empty and the assertion stops the
    // test before the edges are compared.
    QRect arrow;
    for (int y = 0; y < image.height(); ++y)
        for (int x = from; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 140)
                arrow |= QRect(x, y, 1, 1);
    ASSERT_FALSE(arrow.isEmpty());
    const int corner = int(6 * ratio);
    EXPECT_LT(arrow.right(), image.width() - corner) << "clear of the right edge's rounding";
    EXPECT_LT(arrow.bottom(), image.height() - corner) << "clear of the bottom edge's rounding";
    EXPECT_NEAR(arrow.center().y(), image.height() / 2, 3 * ratio) << "level with the word";
}

TEST(ProjectWindow, TheExcelExportWritesTheTicketWorkbook)
{
    BoardFixture f;
    f.add("Export me", f.backlog);
    ShownWindow shown(f);
    ProjectWindow& window = shown.window;
    ASSERT_TRUE(window.excelExportAction()->isEnabled());
    window.excelExportAction()->trigger();
    QFileDialog* panel = window.exportPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->defaultSuffix(), "xlsx");
    ASSERT_TRUE(window.excelDocument().has_value());

    QTemporaryDir folder;
    const QString path = folder.filePath("Mobile app tickets.xlsx");
    panel->selectFile(path);
    static_cast<QDialog*>(panel)->accept();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The file has to hold the document's bytes unchanged. The title is then looked for in the
    // text read back from the workbook, because an xlsx file is a zip archive and its raw bytes
    // need not contain it.
    EXPECT_EQ(bytes, window.excelDocument()->data);
    EXPECT_TRUE(TicketXLSX::csv(bytes).contains("Export me"));
    EXPECT_FALSE(window.errorAlert()->pending().has_value());
}

TEST(ProjectWindow, DeletingATicketClosesTheEditorFirstThenTheCardGoes)
{
    BoardFixture f;
    Ticket* ticket = f.add("Doomed", f.backlog);
    f.add("Stays", f.backlog);
    ShownWindow shown(f);
    ProjectWindow& window = shown.window;
    window.openTicket(ticket);
    EXPECT_EQ(window.selectedTicket(), ticket);
    window.deleteTicket(*ticket);
    EXPECT_EQ(window.selectedTicket(), nullptr);
    // Both cards are still there right after the call: the window gives up its selection first,
    // and the ticket itself is deleted on a later turn, once nothing in the editor refers to it.
    EXPECT_EQ(window.board()->columnView(f.backlog)->cards().size(), 2u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.board()->columnView(f.backlog)->cards().size() == 1; }));
    EXPECT_EQ(BoardFixture::titles(window.board()->columnView(f.backlog)->cards()), QStringList({"Stays"}));
    // The remaining ticket is at the first position, with no gap where the deleted one stood.
    EXPECT_EQ(f.backlog->activeTickets().front()->position(), 0);
}

TEST(ProjectWindow, DeletingAnEpicLeavesItsTicketsOnTheBoard)
{
    BoardFixture f;
    Epic* epic = f.service.createEpic(*f.project, "Billing", std::nullopt, std::nullopt);
    Ticket* ticket = f.add("Invoice", f.backlog);
    f.service.assign(*ticket, epic);
    ShownWindow shown(f);
    shown.window.openEpic(epic);
    shown.window.deleteEpic(*epic);
    EXPECT_EQ(shown.window.editingEpic(), nullptr);
    // As with a ticket, the window stops editing the epic at once and the deletion follows later.
    // Only then is the ticket checked: it stays on the board, without an epic.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.project->epics().empty(); }));
    EXPECT_EQ(ticket->epic(), nullptr);
    EXPECT_EQ(BoardFixture::titles(shown.window.board()->columnView(f.backlog)->cards()), QStringList({"Invoice"}));
}

TEST(ProjectWindow, ADeletedProjectIsLetGo)
{
    BoardFixture f;
    f.add("A", f.backlog);
    ShownWindow shown(f);
    f.context.remove(f.project);
    f.context.save();
    // The window drops its pointer during the save, before events are processed, so nothing that
    // runs later can reach the removed project through it.
    EXPECT_EQ(shown.window.project(), nullptr);
    QApplication::processEvents();
    // What stays on screen until the window goes holds nothing of the project
    // and paints without reaching for it.
    const QList<ColumnView*> columns = shown.window.board()->findChildren<ColumnView*>();
    EXPECT_FALSE(columns.isEmpty());
    for (const ColumnView* column : columns)
        EXPECT_TRUE(column->cards().empty());
    // Grabbing paints the whole window at once, which would touch the removed project if a widget
    // still held on to it.
    EXPECT_FALSE(shown.window.grab().isNull());
}

TEST(ProjectWindow, ANarrowWindowKeepsEverySegmentWholeAndFoldsTheToolbar)
{
    BoardFixture f;
    ShownWindow shown(f);
    // Counts the toolbar's actions that have no visible button, which is how entries that moved
    // into the overflow appear from outside.
    const auto hiddenEntries = [&] {
        int hidden = 0;
        for (QAction* action : shown.window.toolbar()->actions()) {
            QWidget* button = shown.window.toolbar()->widgetForAction(action);
            if (!button || !button->isVisible())
                ++hidden;
        }
        return hidden;
    };
    shown.window.resize(1600, 700);
    QApplication::processEvents();
    EXPECT_EQ(shown.window.toolbar()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(hiddenEntries(), 0);
    // The narrowest detail pane of the main window: symbols only, and what
    // still does not fit behind the toolbar's extension button.
    shown.window.resize(720, 600);
    QApplication::processEvents();
    EXPECT_EQ(shown.window.toolbar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    for (ProjectViewMode mode : allProjectViewModes) {
        QAbstractButton* segment = shown.window.modeButton(mode);
        // A segment that is hidden has been folded away; only those still shown have to be whole.
        if (segment->isVisible()) {
            EXPECT_GE(segment->width(), segment->sizeHint().width()) << title(mode).toStdString();
        }
    }
    // Whether symbols alone still overflow at 720 pixels depends on the font and the style, so the
    // extension button is checked only if something is hidden. The name it is looked up by is the
    // one Qt gives it.
    if (hiddenEntries() > 0) {
        auto* extension = shown.window.toolbar()->findChild<QToolButton*>("qt_toolbar_ext_button");
        ASSERT_NE(extension, nullptr);
        EXPECT_TRUE(extension->isVisible());
        EXPECT_FALSE(extension->icon().isNull());
    }
}

TEST(ProjectWindow, AnotherProjectInTheMainWindowStartsAfreshOnTheBoard)
{
    BoardFixture f;
    Project* other = f.service.createProject("Website", std::nullopt, f.now, ColumnTemplate::standard());
    RootView root(f.context);
    root.resize(1400, 800);
    root.show();
    QApplication::processEvents();
    root.select(f.project);
    auto* first = qobject_cast<ProjectWindow*>(root.projectView());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->project(), f.project);
    // Leaves the first project in another mode and with a filter, so that the defaults seen after
    // the second selection cannot merely be values that never changed.
    first->setViewMode(ProjectViewMode::list);
    TicketFilter filter;
    filter.text = QStringLiteral("pay");
    first->setFilter(filter);

    root.select(other);
    // Fetched again after the selection, because the first window belongs to the project that was
    // left and must not be used any more.
    auto* second = qobject_cast<ProjectWindow*>(root.projectView());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->project(), other);
    EXPECT_EQ(second->viewMode(), ProjectViewMode::board);
    EXPECT_EQ(second->filter(), TicketFilter{});
    EXPECT_EQ(second->filterBar()->searchField()->text(), "");
}

namespace {

// Counts the paints of the widgets it watches.
struct PaintCounter : QObject {
    int paints = 0;
    // Returning false lets the event go on to the card, so a watched card still paints. One
    // counter can watch several cards and then gives their sum.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

TEST(ProjectWindow, ADropRedrawsTheColumnsItConcernsAndLeavesTheOthersAlone)
{
    BoardFixture f;
    Ticket* moved = f.add("Moved", f.backlog);
    f.add("Stays", f.backlog);
    for (int i = 0; i < 5; ++i)
        f.add(QStringLiteral("Finished %1").arg(i), f.done);
    ShownWindow shown(f);
    // The first paints after showing must be over before the counters are installed, or they would
    // be counted as redraws caused by the drop.
    QTest::qWait(20);
    PaintCounter backlogPaints;
    PaintCounter donePaints;
    for (TicketCard* card : shown.window.board()->columnView(f.backlog)->visibleCards())
        card->installEventFilter(&backlogPaints);
    for (TicketCard* card : shown.window.board()->columnView(f.done)->visibleCards())
        card->installEventFilter(&donePaints);

    ColumnView* inProgress = shown.window.board()->columnView(f.inProgress);
    ASSERT_TRUE(dropTicket(inProgress, moved, freeSpace(inProgress)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return backlogPaints.paints > 0; }));
    // Gives any paint still waiting for the Done column its chance to arrive; without this, a
    // count of zero could just mean that it was read too early.
    QApplication::processEvents();
    EXPECT_EQ(donePaints.paints, 0);
}

// A move that renumbers two columns changes more tickets than the backlog holds;
// the backlog's card waiting on the moved blocker is still redrawn.
TEST(ProjectWindow, ACardWaitingOnABlockerThatMovedElsewhereIsRedrawn)
{
    BoardFixture f;
    Ticket* waiting = f.add("Waiting", f.backlog);
    Ticket* blocker = f.add("Blocker", f.inProgress);
    for (int i = 0; i < 3; ++i) {
        f.add(QStringLiteral("Working %1").arg(i), f.inProgress);
        f.add(QStringLiteral("Finished %1").arg(i), f.done);
    }
    // The waiting card is linked to the blocker in the other column, so the move changes what it
    // shows although the card itself stays where it is.
    f.service.addLink(*waiting, *blocker, LinkKind::blockedBy, f.now);
    ShownWindow shown(f);
    QTest::qWait(20);
    PaintCounter paints;
    // Waiting is the only card in the Backlog, so any paint counted here is its own.
    for (TicketCard* card : shown.window.board()->columnView(f.backlog)->visibleCards())
        card->installEventFilter(&paints);

    f.service.moveTicket(*blocker, *f.done, 0, f.now);
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.paints > 0; }));
}

TEST(ProjectWindow, TheTopRowKeepsEveryModeLabelAndThenTheNameWhole)
{
    BoardFixture f;
    f.project->setName("Delivery platform");
    f.context.save();
    ShownWindow shown(f);
    ProjectWindow& window = shown.window;
    auto* name = window.findChild<QLabel*>("projectName");
    ASSERT_NE(name, nullptr);
    // The width the whole name needs in its own font. The label may be given more room but not
    // less, at all three widths.
    const int nameWidth = name->fontMetrics().horizontalAdvance(name->text());
    // The project window beside the sidebar: at the main window's minimum,
    // at 1024 and at 1440 pixels.
    for (int width : {716, 840, 1256}) {
        SCOPED_TRACE(width);
        window.resize(width, 700);
        QApplication::processEvents();
        // Every mode is a whole segment or an entry of "More".
        const QList<QAction*> folded = window.moreModesButton()->menu()->actions();
        for (ProjectViewMode mode : allProjectViewModes) {
            QAbstractButton* segment = window.modeButton(mode);
            if (segment->isVisible()) {
                EXPECT_GE(segment->width(), segment->fontMetrics().horizontalAdvance(segment->text()) + 4)
                    << title(mode).toStdString();
            } else {
                // The menu holds the very action that carries the mode's shortcut, so choosing the
                // entry and pressing the keys are the same command.
                EXPECT_TRUE(folded.contains(window.modeShortcut(mode))) << title(mode).toStdString();
            }
        }
        EXPECT_EQ(window.moreModesButton()->isVisible(), !folded.isEmpty());
        EXPECT_LE(window.modeControl()->geometry().right(), window.width());
        EXPECT_GE(name->width(), nameWidth) << "the name before the toolbar's icons and the last modes";
    }
    // All nine show from 1024 pixels on.
    EXPECT_FALSE(window.moreModesButton()->isVisible());
    // The loop ended at 1256, where the check above was made. 840 is set again because it is the
    // width beside the sidebar in a window of 1024, the narrowest at which all nine modes must
    // fit.
    window.resize(840, 700);
    QApplication::processEvents();
    EXPECT_FALSE(window.moreModesButton()->isVisible());
}

TEST(ProjectWindow, AModeFoldedIntoMoreIsChosenFromItsMenu)
{
    BoardFixture f;
    f.project->setName("Delivery platform");
    f.context.save();
    ShownWindow shown(f);
    ProjectWindow& window = shown.window;
    window.resize(716, 700);
    QApplication::processEvents();
    QToolButton* more = window.moreModesButton();
    ASSERT_TRUE(more->isVisible());
    const QList<QAction*> folded = more->menu()->actions();
    ASSERT_FALSE(folded.isEmpty());
    EXPECT_FALSE(more->isChecked());
    // Modes fold from the end of the row, so the last entry is the last mode, Archived.
    folded.last()->trigger();
    EXPECT_EQ(window.viewMode(), ProjectViewMode::archived);
    EXPECT_TRUE(more->isChecked()) << "the mode shown is one of its entries";
    window.modeButton(ProjectViewMode::board)->click();
    EXPECT_EQ(window.viewMode(), ProjectViewMode::board);
    EXPECT_FALSE(more->isChecked());
}

TEST(ProjectWindow, MoreNamesTheModeShownWhenThatModeIsFoldedIntoIt)
{
    BoardFixture f;
    f.project->setName(QStringLiteral("Demo \u2013 Payments platform"));
    f.context.save();
    ShownWindow shown(f);
    ProjectWindow& window = shown.window;
    QToolButton* more = window.moreModesButton();
    // Beside the sidebar in a window 1024 wide, and at the main window's minimum.
    for (int width : {840, 716}) {
        SCOPED_TRACE(width);
        window.resize(width, 700);
        QApplication::processEvents();
        for (auto [key, mode] : {std::pair{Qt::Key_8, ProjectViewMode::flow}, {Qt::Key_9, ProjectViewMode::archived}}) {
            QTest::keyClick(&window, key, Qt::ControlModifier);
            QApplication::processEvents();
            ASSERT_EQ(window.viewMode(), mode);
            // At the wider size the segment may still have its place in the row, and then the
            // button has nothing to name. Only a folded mode goes on to the checks below.
            if (window.modeButton(mode)->isVisible())
                continue;
            EXPECT_TRUE(more->isVisible());
            EXPECT_TRUE(more->isChecked());
            EXPECT_TRUE(more->text().startsWith(title(mode))) << more->text().toStdString();
            EXPECT_GE(more->width(), more->fontMetrics().horizontalAdvance(more->text()) + 4) << "the name is whole";
            EXPECT_LE(window.modeControl()->geometry().right(), window.width());
        }
        QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier);
        QApplication::processEvents();
        // Back on the board, the button either disappears or reads plainly "More" again; the name
        // of the mode just left must not remain on it.
        EXPECT_FALSE(more->isVisible() && more->text() != QStringLiteral("More")) << more->text().toStdString();
    }
    EXPECT_TRUE(more->isVisible()) << "the narrowest window folds the last modes";
}

TEST(ProjectWindow, TheToolbarFoldsItsEntriesBeforeTheProjectsNameIsCut)
{
    BoardFixture f;
    f.project->setName(QStringLiteral("Demo \u2013 Payments platform"));
    f.context.save();
    // Counts the widths at which the name was shortened. Without at least one of them the loop
    // would have checked nothing, which the expectation after it rules out.
    int cut = 0;
    // Each window opens at its width, as the main window's does.
    for (int width = 1300; width >= 700; width -= 20) {
        // A new window for each of the 31 widths tests the first layout, where a single resized
        // window would only test how it adapts from the previous width.
        ProjectWindow window(f.context, *f.project);
        window.resize(width, 700);
        window.show();
        QApplication::processEvents();
        auto* name = window.findChild<ElidedLabel*>("projectName");
        ASSERT_NE(name, nullptr);
        if (name->shownText() == name->text())
            continue;
        ++cut;
        // A shortened name is accepted only when the toolbar is already down to its minimum width,
        // with no more entries left to fold.
        EXPECT_LE(window.toolbar()->width(), window.toolbar()->minimumSizeHint().width())
            << "at " << width << " the name is cut while the toolbar keeps entries";
    }
    EXPECT_GT(cut, 0) << "the narrowest windows cut the name";

    // A longer name takes its room at once.
    ShownWindow shown(f);
    shown.window.resize(900, 700);
    // The short name comes first so that the toolbar can spread into the room it leaves. The
    // longer name set next must get that room back, without a resize to cause a new layout.
    f.project->setName(QStringLiteral("Demo"));
    f.context.save();
    QApplication::processEvents();
    f.project->setName(QStringLiteral("Demo \u2013 Payments"));
    f.context.save();
    QApplication::processEvents();
    auto* name = shown.window.findChild<ElidedLabel*>("projectName");
    EXPECT_EQ(name->shownText(), name->text());
}

TEST(ProjectWindow, TheModeSegmentWithTheFocusIsRingedInTheAccent)
{
    BoardFixture f;
    ShownWindow shown(f);
    QAbstractButton* segment = shown.window.modeButton(ProjectViewMode::list);
    // Counts the pixels of exactly the accent colour in a picture of the segment; each comparison
    // adds one or nothing.
    const auto accentPixels = [segment] {
        const QImage image = segment->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += QColor(image.pixel(x, y)) == accentColour();
        return count;
    };
    // The board is the mode shown, so the list's segment is neither selected nor focused here and
    // has to be free of the accent.
    EXPECT_EQ(accentPixels(), 0);
    segment->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(segment->hasFocus());
    // A ring has a top and a bottom edge, each about as wide as the segment, so it exceeds this
    // number, while a single thin line under the text would not.
    EXPECT_GT(accentPixels(), segment->width());
}

// The toolbar widens its overflow button through a style of its own, and is
// drawn in the application's style as every other control, whatever the desktop's.
TEST(ProjectWindow, TheToolbarIsDrawnInTheApplicationsStyle)
{
    // Kept by name, because setting another style makes the application delete the one it has, and
    // a pointer to it would dangle.
    const QString desktopStyle = QApplication::style()->name();
    const QPalette palette = QApplication::palette();
    // Picks a style that differs from the one in use: Fusion where the desktop's is Windows, and
    // Windows otherwise. If both were the same, the test could not tell the application's style
    // from the desktop's.
    const QString applicationStyle =
        desktopStyle.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0 ? "Fusion" : "Windows";
    QApplication::setStyle(QStyleFactory::create(applicationStyle));
    {
        // The toolbar lives only inside this block, so it is gone before the application's style
        // is changed back.
        ProjectToolbar toolbar(true);
        // Its own style sheet wraps the style the toolbar is given, which it owns.
        const auto* style = toolbar.toolbar()->findChild<QProxyStyle*>();
        ASSERT_NE(style, nullptr);
        // The proxy must sit on top of the style the application was just given. A proxy made
        // without naming a base could end up on the desktop's style instead.
        EXPECT_EQ(style->baseStyle()->name(), QApplication::style()->name());
    }
    QApplication::setStyle(QStyleFactory::create(desktopStyle));
    // Set after the style, since a style can bring its own palette with it; the tests that follow
    // then find the same colours as before.
    QApplication::setPalette(palette);
}
