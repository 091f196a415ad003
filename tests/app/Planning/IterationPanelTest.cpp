/*
 * Drives the iteration panel by clicks, keys and scrolling, and compares what it shows with the
 * iteration and tickets behind it. ShownPanel puts a panel on data from PlanningFixture; tickets
 * then move between the panel's two lists, the iteration's own and the backlog, while the header
 * follows the iteration's state. After a change made through the service with the panel on show,
 * the tests let events run before they read it. The outlook card can change height when its
 * forecast comes in, so the tests that click at a fixed spot or walk with Tab wait for that first.
 * The lists keep line widgets only for some rows, so a row may have to be scrolled to before its
 * line can be read.
 */
#include "Planning/IterationPanel.h"

#include "App/ProjectWindow.h"
#include "App/RootView.h"
#include "Kit/CapsuleLabel.h"
#include "Kit/ElidedNamesLabel.h"
#include "Planning/IterationCloseSheet.h"
#include "Planning/IterationFormSheet.h"
#include "Planning/IterationOutlookCard.h"
#include "Planning/IterationsView.h"
#include "Planning/TicketLine.h"
#include "Planning/TicketLineList.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "PlanningFixture.h"
#include "ScreenshotSupport.h"

namespace {

struct ShownPanel {
    ShownPanel(PlanningFixture& f, Iteration& iteration)
        : panel(f.context, *f.project, iteration, [this](Ticket& ticket) { opened << ticket.id(); })
    {
        panel.resize(1000, 800);
        panel.show();
        // Lets the first layout happen, so that tests find lines, sizes and visibility as a user
        // would see them.
        QApplication::processEvents();
    }
    // The codes the lines show, each line scrolled into view in turn: only
    // the lines near the view exist.
    static QStringList codes(TicketLineList* list)
    {
        QStringList codes;
        // showLine() scrolls the page as it goes, so a test that cares about the scroll position
        // must read it before it calls codes().
        for (std::size_t i = 0; i < list->count(); ++i)
            codes << list->showLine(i)->referenceCode();
        return codes;
    }
    IterationPanel panel;
    QList<QUuid> opened;
};

} // namespace

// One panel lives through all three states, so the buttons, the badge and the sections have to
// change in place and not only when a panel is built.
TEST(IterationPanel, OffersTheButtonsOfEachStateAndNothingElse)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1");
    f.ticket("Pay", f.backlog, nullptr, iteration);
    ShownPanel shown(f, *iteration);
    EXPECT_EQ(shown.panel.buttonTexts(), QStringList({"Start iteration", "Edit\u2026", "Delete\u2026"}));
    EXPECT_EQ(shown.panel.stateBadge()->text(), "Planned");
    EXPECT_NE(shown.panel.backlogSection(), nullptr);
    EXPECT_EQ(shown.panel.resultCard(), nullptr);

    // A real click, so the button's connection is tested along with what it does.
    QTest::mouseClick(shown.panel.button("Start iteration"), Qt::LeftButton);
    EXPECT_EQ(iteration->state(), IterationState::active);
    EXPECT_EQ(iteration->committedCount(), 1);
    EXPECT_EQ(shown.panel.buttonTexts(), QStringList({"Close iteration\u2026", "Edit\u2026", "Delete\u2026"}));
    EXPECT_EQ(shown.panel.stateBadge()->text(), "Active");

    f.service.closeIteration(*iteration, IterationCarryOver::backlog(), f.now);
    QApplication::processEvents();
    EXPECT_EQ(shown.panel.buttonTexts(), QStringList({"Delete\u2026"}));
    // The section is gone altogether once the iteration is closed, so the accessor gives null and
    // not a hidden widget.
    EXPECT_EQ(shown.panel.backlogSection(), nullptr);
    ASSERT_NE(shown.panel.resultCard(), nullptr);
    // One ticket was in the iteration at the start and it was still open at the close: 1
    // committed, 0 finished, 1 carried over.
    EXPECT_EQ(shown.panel.resultFigure("Committed"), "1");
    EXPECT_EQ(shown.panel.resultFigure("Finished"), "0");
    EXPECT_EQ(shown.panel.resultFigure("Carried over"), "1");
    // Only the beginning is compared, because the rest depends on the day the test runs.
    EXPECT_TRUE(shown.panel.closedOnLabel()->text().startsWith("Closed on "));
    EXPECT_EQ(shown.panel.iterationList()->count(), 0u) << "the open ticket went back to the backlog";
}

TEST(IterationPanel, AClosedIterationKeepsItsDoneTicketsWithoutControls)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1");
    f.ticket("Shipped", f.done, nullptr, iteration);
    f.service.startIteration(*iteration, f.now);
    // Carrying over to the backlog concerns open tickets only, so the done one is still in the
    // iteration afterwards.
    f.service.closeIteration(*iteration, IterationCarryOver::backlog(), f.now);
    ShownPanel shown(f, *iteration);
    ASSERT_EQ(shown.panel.iterationList()->count(), 1u);
    // The control still exists on the line and is merely hidden, so trailing() can be asked
    // without a null check.
    EXPECT_FALSE(shown.panel.iterationList()->showLine(0)->trailing()->isVisible());
}

TEST(IterationPanel, StartingWhileAnotherIterationIsActiveShowsItsName)
{
    PlanningFixture f;
    // The name has quotes of its own, to show that the alert puts it between quotes unchanged,
    // with nothing escaped or dropped.
    Iteration* running = f.iteration("Sprint \"Alpha\"");
    f.service.startIteration(*running, f.now);
    Iteration* next = f.iteration("Sprint 2");
    ShownPanel shown(f, *next);
    shown.panel.start();
    EXPECT_EQ(takeAlert(shown.panel.errorAlert()),
              "\"Sprint \"Alpha\"\" is still active. Close it before starting another iteration.");
    // A refused start must leave the iteration as it was.
    EXPECT_EQ(next->state(), IterationState::planned);
}

// The badge needs both a passed last day and an open ticket. The dates stay as they are here, so
// finishing the only ticket is what takes it away. The iteration was never started, so the badge
// does not depend on the active state.
TEST(IterationPanel, PastItsLastDayWithOpenTicketsShowsTheBadgeUntilTheyAreDone)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1", f.daysFromToday(-20), f.daysFromToday(-7));
    Ticket* ticket = f.ticket("Pay", f.backlog, nullptr, iteration);
    ShownPanel shown(f, *iteration);
    EXPECT_TRUE(shown.panel.overdueBadge()->isVisible());
    EXPECT_EQ(shown.panel.overdueBadge()->text(), "Past its last day");
    f.service.moveTicket(*ticket, *f.done, std::nullopt, f.now);
    QApplication::processEvents();
    EXPECT_FALSE(shown.panel.overdueBadge()->isVisible());
}

TEST(IterationPanel, TheBacklogHoldsOnlyOpenTicketsInNoIterationByPriorityThenNumber)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1");
    Iteration* other = f.iteration("Sprint 2");
    // The codes in the comments follow the order of creation, so moving or adding a ticket here
    // changes the expected lists below.
    f.ticket("Low", f.backlog, nullptr, nullptr, TicketPriority::low);           // MOB-1
    f.ticket("Urgent", f.inProgress, nullptr, nullptr, TicketPriority::urgent);  // MOB-2
    f.ticket("Medium", nullptr, nullptr, nullptr, TicketPriority::medium);       // MOB-3, no column
    f.ticket("Urgent too", f.backlog, nullptr, nullptr, TicketPriority::urgent); // MOB-4
    f.ticket("Done", f.done);                                                    // MOB-5
    f.ticket("Elsewhere", f.backlog, nullptr, other);                            // MOB-6
    Ticket* archived = f.ticket("Archived", f.backlog);                          // MOB-7
    f.service.archive(*archived, f.now);
    ShownPanel shown(f, *iteration);
    // Four of the seven remain: MOB-5 is done, MOB-6 is in another iteration and MOB-7 is
    // archived. A ticket without a column still counts as open. The two urgent ones tie and go by
    // number, MOB-2 before MOB-4, then the medium MOB-3 and the low MOB-1.
    EXPECT_EQ(ShownPanel::codes(shown.panel.backlogList()), QStringList({"MOB-2", "MOB-4", "MOB-3", "MOB-1"}));
    EXPECT_FALSE(shown.panel.backlogLimitNote()->isVisible());

    // Adding moves the ticket from one list to the other at once; taking it out moves it back.
    qobject_cast<QToolButton*>(shown.panel.backlogList()->showLine(0)->trailing())->click();
    // Nothing runs the event loop between the click and this check, so the panel has to refill its
    // lists within the click itself.
    EXPECT_EQ(ShownPanel::codes(shown.panel.iterationList()), QStringList({"MOB-2"}));
    EXPECT_EQ(ShownPanel::codes(shown.panel.backlogList()), QStringList({"MOB-4", "MOB-3", "MOB-1"}));
    EXPECT_EQ(shown.panel.backlogList()->showLine(0)->trailing()->toolTip(), plainToolTip("Add to Sprint 1"));
    qobject_cast<QToolButton*>(shown.panel.iterationList()->showLine(0)->trailing())->click();
    EXPECT_EQ(shown.panel.iterationList()->count(), 0u);
    EXPECT_TRUE(shown.panel.noTicketsLabel()->isVisible());
    EXPECT_EQ(shown.panel.backlogList()->count(), 4u);
}

TEST(IterationPanel, TheSearchMatchesTitlesAndCodesAsPlainCaselessText)
{
    PlanningFixture f;
    // The key is the front part of each code, so the searches below can look for "abc" in codes
    // and in a title alike.
    f.project->setKey("ABC");
    Iteration* iteration = f.iteration("Sprint 1");
    for (int number = 1; number <= 100; ++number)
        f.ticket(QStringLiteral("Task %1").arg(number), f.backlog);
    Ticket* renamed = f.ticket("Rename ABC-1 in the docs", f.backlog); // ABC-101
    f.ticket("x'; DROP TABLE tickets; --", f.backlog);                 // ABC-102
    ShownPanel shown(f, *iteration);

    struct Case {
        QString typed;
        QStringList codes;
    };
    // Blanks around the text are dropped and case is ignored. "abc-1" then matches inside a code:
    // 1, 10 to 19 and 100 to 102, which makes 14 tickets, in order of number. Quotes and
    // semicolons are ordinary characters.
    for (const Case& c : std::vector<Case>{
             {"  abc-1\t",
              {"ABC-1", "ABC-10", "ABC-11", "ABC-12", "ABC-13", "ABC-14", "ABC-15", "ABC-16", "ABC-17", "ABC-18",
               "ABC-19", "ABC-100", "ABC-101", "ABC-102"}},
             {"RENAME abc", {"ABC-101"}},
             {"'; drop", {"ABC-102"}},
             {"nothing like it", {}},
         }) {
        shown.panel.searchField()->setText(c.typed);
        EXPECT_EQ(ShownPanel::codes(shown.panel.backlogList()), c.codes) << c.typed.toStdString();
    }
    // The last case left a text that matches nothing in the field, so the label speaks of the
    // search; a backlog that is empty without a search has another text.
    EXPECT_EQ(shown.panel.backlogEmptyLabel()->text(), "No ticket matches.");
    EXPECT_TRUE(shown.panel.backlogEmptyLabel()->isVisible());
    EXPECT_EQ(IterationPanel::backlog(*f.project, "rename ").size(), 1);

    // A title and the key changed while the panel is shown are searched as they now stand.
    renamed->setTitle("Review the notes");
    f.project->setKey("XYZ");
    f.context.save();
    // The numbers stay and only the key changes, so ABC-101 is now XYZ-101. Search text kept from
    // before the change would still find "rename" and "abc-10".
    for (const Case& c : std::vector<Case>{{"review", {"XYZ-101"}},
                                           {"rename", {}},
                                           {"abc-10", {}},
                                           {"xyz-10", {"XYZ-10", "XYZ-100", "XYZ-101", "XYZ-102"}}}) {
        shown.panel.searchField()->setText(c.typed);
        EXPECT_EQ(ShownPanel::codes(shown.panel.backlogList()), c.codes) << c.typed.toStdString();
    }
}

TEST(IterationPanel, TheBacklogShowsTheFirst200AndSaysSo)
{
    // 200 tickets just fill the list and need no note, while 250 leave 50 out. The list holds 200
    // lines either way, so only the note tells the two apart.
    for (const int count : {200, 250}) {
        PlanningFixture f;
        Iteration* iteration = f.iteration("Sprint 1");
        for (int i = 0; i < count; ++i)
            f.ticket(QStringLiteral("Task %1").arg(i), f.backlog, nullptr, nullptr,
                     i % 2 ? TicketPriority::high : TicketPriority::low);
        ShownPanel shown(f, *iteration);
        TicketLineList* lines = shown.panel.backlogList();
        ASSERT_EQ(lines->count(), 200u);
        // Numbers start at 1 and odd values of i are high, so i = 1 makes MOB-2 the first high
        // ticket. MOB-1 is low and has to come after all the high ones.
        EXPECT_EQ(lines->showLine(0)->referenceCode(), "MOB-2") << "high priority first";
        EXPECT_EQ(shown.panel.backlogLimitNote()->isVisible(), count > 200) << count;
    }
}

TEST(IterationPanel, AnEmptyBacklogSaysEveryOpenTicketIsPlanned)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1");
    // The project has no tickets at all here; the backlog uses the same text as when all open
    // tickets are planned.
    ShownPanel shown(f, *iteration);
    EXPECT_TRUE(shown.panel.backlogEmptyLabel()->isVisible());
    EXPECT_EQ(shown.panel.backlogEmptyLabel()->text(), "Every open ticket is already in an iteration.");
    EXPECT_FALSE(shown.panel.goalLabel()->isVisible()) << "no goal, no goal line";
}

TEST(IterationPanel, DeletingWaitsForTheNextTurnAndLeavesTheTicketsInTheProject)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1");
    Ticket* ticket = f.ticket("Pay", f.backlog, nullptr, iteration);
    // Kept by value, because the iteration pointer must not be used once the object is deleted.
    // Looking up the id gives null from then on.
    const QUuid id = iteration->id();
    ShownPanel shown(f, *iteration);
    QTest::mouseClick(shown.panel.button("Delete\u2026"), Qt::LeftButton);
    ASSERT_NE(shown.panel.deleteConfirmation(), nullptr);
    EXPECT_EQ(shown.panel.deleteConfirmation()->text(), "Delete this iteration?");
    // Found by its text, since the order of buttons in a message box differs between platforms.
    QAbstractButton* confirm = nullptr;
    for (QAbstractButton* button : shown.panel.deleteConfirmation()->buttons())
        if (button->text() == "Delete iteration")
            confirm = button;
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    // Deleting within the click would take the iteration away while the panel is still handling
    // it, so the object must outlive click().
    EXPECT_NE(f.context.object<Iteration>(id), nullptr) << "not before the next turn";
    // Runs the event loop for 20 ms, which gives the postponed deletion its turn.
    QTest::qWait(20);
    EXPECT_EQ(f.context.object<Iteration>(id), nullptr);
    EXPECT_EQ(ticket->iteration(), nullptr);
    EXPECT_EQ(ticket->project(), f.project);
    // The panel outlives its iteration here, so from now on its accessors have to answer null and
    // not reach for the deleted object.
    EXPECT_EQ(shown.panel.resultCard(), nullptr);
    EXPECT_EQ(shown.panel.backlogSection(), nullptr);
}

TEST(IterationPanel, EditAndCloseOpenTheirSheetsOnThisIteration)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1");
    f.service.startIteration(*iteration, f.now);
    ShownPanel shown(f, *iteration);
    QTest::mouseClick(shown.panel.button("Edit\u2026"), Qt::LeftButton);
    ASSERT_NE(shown.panel.editSheet(), nullptr);
    EXPECT_EQ(shown.panel.editSheet()->titleLabel()->text(), "Edit iteration");
    shown.panel.editSheet()->nameField()->setText("Sprint One");
    shown.panel.editSheet()->save();
    EXPECT_EQ(iteration->name(), "Sprint One");
    // The sheet has changed the iteration already; the panel's name label follows once events have
    // run.
    QApplication::processEvents();
    EXPECT_EQ(shown.panel.nameLabel()->text(), "Sprint One");

    QTest::mouseClick(shown.panel.button("Close iteration\u2026"), Qt::LeftButton);
    ASSERT_NE(shown.panel.closeSheet(), nullptr);
    // Nothing is chosen on the sheet first: the iteration has no tickets that would need a place
    // to go.
    shown.panel.closeSheet()->closeIteration();
    EXPECT_EQ(iteration->state(), IterationState::closed);
}

// In the main window at the desktop's sizes and at its smallest, the header
// gives a name of any length a line or two of its own, a short one whole, and
// keeps its buttons in view below it.
TEST(IterationPanel, ALongNameTakesALineOrTwoAndLeavesTheButtonsInView)
{
    AppliedAppearance appearance;
    struct Case {
        const char* what;
        QString name;
        bool cut;
    };
    // The phrase has 22 characters, so 455 repeats give 10,010, cut to 10,000. The last name has
    // no spaces, so it offers no place to break a line between words.
    const std::vector<Case> cases{
        {"a short name", QStringLiteral("Sprint 1"), false},
        {"10,000 characters of words", QStringLiteral("Checkout and payments ").repeated(455).left(10'000), true},
        {"one word of 200,000 characters", QString(200'000, u'W'), true},
    };
    for (const QSize size : {QSize(1440, 900), QSize(1024, 700), QSize(900, 600)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << size.width() << ", " << c.what);
            // Project and window are made anew for each size and name, so no layout or stored size
            // carries over from the case before.
            PlanningFixture f;
            f.iteration(c.name);
            RootView root(f.context);
            root.resize(size);
            root.show();
            // The order matters: selecting the project brings up its window, the window is then
            // switched to its iterations, and only after that is there an IterationsView whose
            // panel can be laid out and measured.
            root.select(f.project);
            auto* window = qobject_cast<ProjectWindow*>(root.projectView());
            ASSERT_NE(window, nullptr);
            window->setViewMode(ProjectViewMode::iterations);
            auto* view = qobject_cast<IterationsView*>(window->content());
            ASSERT_NE(view, nullptr);
            QApplication::processEvents();
            IterationPanel* panel = view->panel();
            ASSERT_NE(panel, nullptr);

            const ElidedNamesLabel* name = panel->nameLabel();
            const QStringList lines = name->shownLines();
            EXPECT_LE(lines.size(), 2);
            EXPECT_LE(name->height(), 2 * name->fontMetrics().lineSpacing());
            if (c.cut) {
                EXPECT_TRUE(lines.back().endsWith(u'\u2026'));
                // The name has no ellipsis of its own, so a first line that is a plain beginning
                // of it cannot also be the cut one. A cut name must therefore fill both lines
                // before it is shortened.
                EXPECT_TRUE(c.name.startsWith(lines.front()));
            } else {
                EXPECT_EQ(lines, QStringList{c.name});
            }
            const QWidget* viewport = panel->scrollArea()->viewport();
            // Name and buttons are both mapped to the viewport, so their rectangles can be
            // compared, and lying within its rect means being in view without scrolling.
            const QRect nameRect(name->mapTo(viewport, QPoint()), name->size());
            ASSERT_EQ(panel->buttonTexts(), QStringList({"Start iteration", "Edit\u2026", "Delete\u2026"}));
            for (const QString& text : panel->buttonTexts()) {
                SCOPED_TRACE(text.toStdString());
                const QPushButton* button = panel->button(text);
                ASSERT_TRUE(button->isVisible());
                const QRect shown(button->mapTo(viewport, QPoint()), button->size());
                EXPECT_TRUE(viewport->rect().contains(shown));
                EXPECT_FALSE(shown.intersects(nameRect));
            }
            // The outlook follows close below.
            EXPECT_LT(panel->outlookCard()->mapTo(viewport, QPoint()).y(), viewport->height() / 3);
            if (!shotFolder().isEmpty())
                saveShot(&root, QStringLiteral("iteration-name-%1-%2").arg(size.width()).arg(c.name.size()));
        }
    }
}

TEST(IterationPanel, APanelThatGoesAwayTakesItsSheetsWithoutActingOnThem)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1");
    f.ticket("Pay", f.backlog, nullptr, iteration);
    f.service.startIteration(*iteration, f.now);
    {
        ShownPanel shown(f, *iteration);
        // The sheet is still open when the block ends and the panel is destroyed.
        shown.panel.openCloseSheet();
        ASSERT_NE(shown.panel.closeSheet(), nullptr);
    }
    // Gives anything the sheet may have left queued a chance to act, so the active state below
    // shows that its going away was not taken as a confirmation.
    QApplication::processEvents();
    EXPECT_EQ(iteration->state(), IterationState::active);
}

// Adding a ticket puts a line above the backlog and may grow the outlook:
// the line that takes the added one's place stays under the pointer, so
// clicking on at one spot adds one ticket after another.
TEST(IterationPanel, PlusKeepsTheNextBacklogLineUnderThePointer)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1");
    for (int i = 0; i < 40; ++i)
        f.ticket(QStringLiteral("Ticket %1").arg(i), f.backlog);
    ShownPanel shown(f, *iteration);
    shown.panel.resize(900, 520);
    IterationOutlookCard* outlook = shown.panel.outlookCard();
    // The end of the run is not enough: the card's new height still has to be laid out and the
    // scroll position adjusted, which takes another turn of the event loop.
    const auto outlookSettled = [&] {
        const bool settled = QTest::qWaitFor([&] { return !outlook->isRunning(); }, 10000);
        QApplication::processEvents();
        return settled;
    };
    ASSERT_TRUE(outlookSettled());
    QScrollArea* area = shown.panel.scrollArea();
    // The margin of 200 keeps row 12 well away from the top and bottom edges, so there is room for
    // the content to shift.
    area->ensureWidgetVisible(shown.panel.backlogList()->showLine(12), 0, 200);
    QApplication::processEvents();
    const int scrolled = area->verticalScrollBar()->value();
    // Makes sure the page is scrolled before the clicks, as the test is about a position held in
    // the middle of the content.
    ASSERT_GT(scrolled, 0);
    const QWidget* plus = shown.panel.backlogList()->lineAt(12)->trailing();
    // The point is fixed in the panel's own coordinates, so it stays put like a real pointer while
    // the lines move beneath it.
    const QPoint pointer = plus->mapTo(&shown.panel, plus->rect().center());
    // Asks which widget lies at the point, as a real click would. Anything other than a line's
    // button gives null, which makes the loop stop with a message.
    const auto lineUnderPointer = [&]() -> TicketLine* {
        auto* button = qobject_cast<QToolButton*>(shown.panel.childAt(pointer));
        return button ? qobject_cast<TicketLine*>(button->parentWidget()) : nullptr;
    };

    // Each click runs the outlook again, which grows the card when its answer
    // comes in: the clicks come while it runs, the last one after it is done.
    QStringList added;
    for (int click = 0; click < 3; ++click) {
        if (click == 2) {
            ASSERT_TRUE(outlookSettled());
        }
        TicketLine* line = lineUnderPointer();
        ASSERT_NE(line, nullptr) << "no line under the pointer before click " << click + 1;
        added << line->referenceCode();
        QToolButton* under = qobject_cast<QToolButton*>(line->trailing());
        // mouseClick() goes to the widget it is given, wherever that lies. The fixed point is
        // therefore mapped into the button that was found under it, so the click lands where the
        // pointer is.
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(&shown.panel, pointer));
    }
    ASSERT_TRUE(outlookSettled());
    // Row 12 is the 13th line, MOB-13, because equal priorities go by number. Once it is added,
    // MOB-14 moves up to row 12, and MOB-15 after that.
    EXPECT_EQ(added, QStringList({"MOB-13", "MOB-14", "MOB-15"}));
    EXPECT_EQ(lineUnderPointer(), shown.panel.backlogList()->lineAt(12));
    EXPECT_GT(area->verticalScrollBar()->value(), scrolled) << "the content above grew, so the list scrolled on";
    // Comes after the check of the scroll position, because codes() scrolls through the whole
    // list.
    EXPECT_EQ(ShownPanel::codes(shown.panel.iterationList()), added);

    // Once the user scrolls, the list stays where they take it, also when a
    // change made elsewhere rebuilds it.
    area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    // triggerAction() emits actionTriggered as a user's page step does, which setValue() does not.
    // The position is read after the step, as the one that has to last.
    const int chosen = area->verticalScrollBar()->value();
    f.service.setIteration(*f.ticket("Planned elsewhere", f.backlog), iteration);
    ASSERT_TRUE(outlookSettled());
    // Three were added by clicks and one through the service.
    EXPECT_EQ(shown.panel.iterationList()->count(), 4u);
    EXPECT_EQ(area->verticalScrollBar()->value(), chosen);
}

// Hundreds of lines: only those near the view exist, and wherever the panel
// is scrolled, and after a change refills them, each shows its own row.
TEST(IterationPanel, OnlyTheLinesNearTheViewExistAndEachShowsItsRow)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1");
    for (int i = 0; i < 150; ++i)
        f.ticket(QStringLiteral("Planned %1").arg(i), f.backlog, nullptr, iteration);
    for (int i = 0; i < 250; ++i)
        f.ticket(QStringLiteral("Waiting %1").arg(i), f.backlog);
    ShownPanel shown(f, *iteration);
    QScrollArea* area = shown.panel.scrollArea();
    QScrollBar* bar = area->verticalScrollBar();
    // An ASSERT inside this lambda leaves only the lambda, so the checks at later scroll positions
    // still run after one has failed.
    const auto check = [&](const std::string& where) {
        for (TicketLineList* list : {shown.panel.iterationList(), shown.panel.backlogList()}) {
            SCOPED_TRACE(where + (list == shown.panel.backlogList() ? ", backlog" : ", iteration"));
            // Lines for a screen in view, one above and one below, and the
            // two ends; made once and handed on as the page scrolls.
            EXPECT_LT(list->findChildren<TicketLine*>().size(), 80);
            // The top of row 1 is taken as the height of every row, which needs rows evenly spaced
            // from 0 and at least two of them.
            const int pitch = list->rowTop(1);
            for (std::size_t i = 0; i < list->count(); ++i) {
                const int top = list->mapTo(area->viewport(), QPoint(0, list->rowTop(i))).y();
                // A row counts as in view when even one pixel shows. With a height of 40 and a
                // viewport of 600, tops from -39 to 599 are in and -40 and 600 are out.
                const bool inView = top < area->viewport()->height() && top + pitch > 0;
                // lineAt() gives null for a row that has no line at the moment, where showLine()
                // would scroll to it. That is allowed out of view and wrong in view.
                TicketLine* line = list->lineAt(i);
                if (inView) {
                    ASSERT_NE(line, nullptr) << "row " << i << " is in view";
                }
                if (!line)
                    continue;
                EXPECT_TRUE(line->isVisible()) << i;
                // A line handed on to another row has to be both moved and refilled, so its place
                // and its code are checked against the row it now stands for.
                EXPECT_EQ(line->y(), list->rowTop(i)) << i;
                EXPECT_EQ(line->referenceCode(), f.context.object<Ticket>(list->ticketIDs()[i])->referenceCode()) << i;
            }
        }
    };
    check("at the top");
    bar->setValue(bar->maximum() / 2);
    check("half way");
    bar->setValue(bar->maximum());
    check("at the end");
    EXPECT_NE(shown.panel.backlogList()->lineAt(shown.panel.backlogList()->count() - 1), nullptr);
    EXPECT_EQ(shown.panel.iterationList()->lineAt(70), nullptr) << "far above the view";

    // A ticket added from the backlog shifts every row below it by one.
    bar->setValue(bar->maximum() / 2);
    // The iteration grows from 150 to 151 rows. The backlog still has 249 tickets, so it goes on
    // showing its full 200, with a new one coming in at the end.
    f.service.setIteration(*IterationPanel::backlog(*f.project, QString()).front(), iteration);
    QApplication::processEvents();
    check("after a change");
}

// By keyboard the backlog reads as if every line were there: Tab goes from
// each line to its "+" and on to the next line, scrolled into view.
TEST(IterationPanel, TabWalksEveryLineAndItsControlInOrder)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1");
    for (int i = 0; i < 60; ++i)
        f.ticket(QStringLiteral("Waiting %1").arg(i), f.backlog);
    ShownPanel shown(f, *iteration);
    shown.panel.resize(900, 500);
    shown.panel.activateWindow();
    // Keyboard focus counts only in the active window, so the panel is made active here and it is
    // not left to the window system.
    QApplication::setActiveWindow(&shown.panel);
    // The outlook's forecast changes the card's height when it comes in, and
    // keys reach the panel only once that layout has settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.panel.outlookCard()->isRunning(); }, 10000));
    QApplication::processEvents();
    TicketLineList* list = shown.panel.backlogList();
    QWidget* viewport = shown.panel.scrollArea()->viewport();
    // Asked afresh each time, because every key press may move the focus to another widget.
    const auto focused = [&] { return shown.panel.focusWidget(); };
    const auto expectFocusOn = [&](std::size_t row, bool control) {
        TicketLine* line = list->lineAt(row);
        ASSERT_NE(line, nullptr) << row;
        // Each row is two stops for Tab: the line itself, then the control at its end.
        ASSERT_EQ(focused(), control ? line->trailing() : static_cast<QWidget*>(line)) << row;
        EXPECT_EQ(line->referenceCode(), f.context.object<Ticket>(list->ticketIDs()[row])->referenceCode()) << row;
        const QRect shownAt(focused()->mapTo(viewport, QPoint(0, 0)), focused()->size());
        EXPECT_TRUE(viewport->rect().contains(shownAt)) << "row " << row << " is scrolled into view";
    };

    shown.panel.searchField()->setFocus(Qt::TabFocusReason);
    // The list comes right after the search field, so 60 rows with two stops each take 120
    // presses, and each one must land on the next stop.
    for (std::size_t row = 0; row < list->count(); ++row)
        for (const bool control : {false, true}) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            expectFocusOn(row, control);
        }
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_FALSE(list->isAncestorOf(focused())) << "Tab leaves the list after its last line";
    // Going back from outside the list has to enter it at its last stop, the control of row 59,
    // and not at its first line.
    QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    expectFocusOn(list->count() - 1, true);

    // The row is compared before it is lowered, so the unsigned counter runs from 59 down to 0 and
    // stops without wrapping round inside the body.
    for (std::size_t row = list->count(); row-- > 0;)
        for (const bool control : {true, false}) {
            // The focus already stands on the last row's control from the step above; another
            // press here would put every later check one stop off.
            if (row + 1 == list->count() && control)
                continue;
            QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
            expectFocusOn(row, control);
        }
    QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), shown.panel.searchField());

    // The wheel takes the page far from the line with the focus: Tab still
    // goes on from that line, not from what is in view.
    list->showLine(10)->trailing()->setFocus(Qt::TabFocusReason);
    QScrollBar* bar = shown.panel.scrollArea()->verticalScrollBar();
    // Row 10 is now far out of view. If its line were handed on to another row while scrolling,
    // the focus would go with it and Tab would go on from the wrong place.
    bar->setValue(bar->maximum());
    QTest::keyClick(focused(), Qt::Key_Tab);
    expectFocusOn(11, false);
    bar->setValue(bar->maximum());
    QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    expectFocusOn(10, true);
}

TEST(IterationPanel, TheFocusGoesToTheButtonTakingThePlaceOfAHiddenOneNeverToDelete)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1");
    f.ticket("Pay", f.backlog, nullptr, iteration);
    ShownPanel shown(f, *iteration);
    QApplication::setActiveWindow(&shown.panel);
    QPushButton* start = shown.panel.button("Start iteration");
    start->setFocus(Qt::TabFocusReason);
    // hasFocus() is true only in the active window. If this failed, the checks on where the focus
    // goes next would prove nothing.
    ASSERT_TRUE(start->hasFocus());
    // Space presses the focused button, which starts the iteration and so hides the very button
    // that holds the focus.
    QTest::keyClick(start, Qt::Key_Space);
    ASSERT_EQ(iteration->state(), IterationState::active);
    EXPECT_EQ(QApplication::focusWidget(), shown.panel.button("Close iteration\u2026"));

    // Closed, only "Delete…" is left: the focus does not go to it by itself.
    f.service.closeIteration(*iteration, IterationCarryOver::backlog(), f.now);
    QApplication::processEvents();
    ASSERT_EQ(shown.panel.buttonTexts(), QStringList({"Delete\u2026"}));
    EXPECT_NE(QApplication::focusWidget(), shown.panel.button("Delete\u2026"));
    // The focus may be nowhere or on some other widget. Space is sent to whatever has it, as from
    // a user who presses the key once more, and must not open the question about deleting.
    if (QWidget* focused = QApplication::focusWidget())
        QTest::keyClick(focused, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Space asked to delete nothing";
}
