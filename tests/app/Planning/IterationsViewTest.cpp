/*
 * Exercises the iterations screen as a whole: the sidebar list, the detail panel beside it, the
 * velocity texts and the sheet for a new iteration. Most tests fill a PlanningFixture first and
 * then show the view through ShownIterations, which also records the tickets opened from it. Later
 * changes go through the service or the fixture, and the pending events run before the view is
 * read again. The last tests watch the list itself: its scroll position across a rebuild, rows
 * built on demand, and rows that fit the sidebar, the latter inside a real ProjectWindow.
 */
#include "Planning/IterationsView.h"

#include "App/ProjectWindow.h"
#include "Kit/CapsuleLabel.h"
#include "Kit/ContentUnavailableView.h"
#include "Model/ModelContext.h"
#include "Planning/IterationFormSheet.h"
#include "Planning/IterationOutlookCard.h"
#include "Planning/IterationPanel.h"
#include "Planning/IterationRow.h"
#include "Planning/TicketLine.h"
#include "Planning/TicketLineList.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "PlanningFixture.h"

namespace {

// Shows the view at a fixed size and runs the events, so visibility and layout can be checked at
// once. The callback captures this and writes to opened, which is constructed after view, so it
// may run only once construction is over, as it does when a test clicks a line.
struct ShownIterations {
    explicit ShownIterations(PlanningFixture& f)
        : view(f.context, *f.project, [this](Ticket& ticket) { opened << ticket.id(); })
    {
        view.resize(1200, 800);
        view.show();
        QApplication::processEvents();
    }
    IterationRow* row(int index) { return view.showRow(index); }
    IterationsView view;
    QList<QUuid> opened;
};

// Closes an iteration at a given instant, with the given tickets finished in it.
void closeWith(PlanningFixture& f, Iteration* iteration, int finished, Instant closedAt)
{
    // The tickets join before the start and are already done, so they count as finished when the
    // iteration closes. With finished at 0 the helper adds none.
    for (int i = 0; i < finished; ++i)
        f.ticket(QStringLiteral("Done %1").arg(i), f.done, nullptr, iteration);
    // An iteration is started before it is closed; one minute earlier keeps the two instants in
    // order.
    f.service.startIteration(*iteration, closedAt.addingSeconds(-60));
    f.service.closeIteration(*iteration, IterationCarryOver::backlog(), closedAt);
}

} // namespace

TEST(IterationsView, AProjectWithoutIterationsShowsTheEmptyStates)
{
    PlanningFixture f;
    ShownIterations shown(f);
    EXPECT_EQ(shown.view.list()->count(), 0);
    EXPECT_EQ(shown.view.panel(), nullptr);
    // Without iterations there is no panel at all, and the empty state takes its place. The
    // velocity caption stays to explain what would fill it, while the average is hidden rather
    // than shown as zero.
    EXPECT_TRUE(shown.view.emptyState()->isVisible());
    EXPECT_EQ(shown.view.emptyState()->titleLabel()->text(), "No iterations yet");
    EXPECT_FALSE(shown.view.velocityAverageLabel()->isVisible());
    EXPECT_EQ(shown.view.velocityCaptionLabel()->text(),
              "Close an iteration to start a record of tickets finished per iteration.");
}

TEST(IterationsView, ListsActiveThenPlannedByFirstDayThenClosedLatestFirst)
{
    PlanningFixture f;
    Iteration* closedEarly = f.iteration("Closed early", f.day(2026, 1, 1), f.day(2026, 1, 14));
    closeWith(f, closedEarly, 0, f.day(2026, 1, 14));
    Iteration* closedLate = f.iteration("Closed late", f.day(2026, 1, 15), f.day(2026, 1, 28));
    closeWith(f, closedLate, 0, f.day(2026, 1, 28));
    // Created before the twins although it begins a month later, so plain creation order would
    // fail the check below. The twins share a first day, which covers the tie.
    Iteration* laterPlan = f.iteration("Planned later", f.day(2026, 6, 1), f.day(2026, 6, 14));
    Iteration* planTwin1 = f.iteration("Twin one", f.day(2026, 5, 1), f.day(2026, 5, 14));
    Iteration* planTwin2 = f.iteration("Twin two", f.day(2026, 5, 1), f.day(2026, 5, 14));
    ShownIterations shown(f);
    EXPECT_EQ(shown.view.rowIDs(), std::vector<QUuid>({planTwin1->id(), planTwin2->id(), laterPlan->id(),
                                                       closedLate->id(), closedEarly->id()}));
    EXPECT_EQ(shown.view.list()->currentItem(), nullptr) << "the fallback is shown, not highlighted";
    ASSERT_NE(shown.view.panel(), nullptr);
    // With nothing chosen and nothing active, the panel takes the first planned iteration, here
    // the one beginning on 1 May.
    EXPECT_EQ(shown.view.panel()->iterationID(), planTwin1->id());

    // Starting it moves it from third place to the top of the list, and the fallback panel
    // follows, since no choice has been made yet.
    f.service.startIteration(*laterPlan, f.now);
    QApplication::processEvents();
    EXPECT_EQ(shown.view.rowIDs().front(), laterPlan->id());
    EXPECT_EQ(shown.view.panel()->iterationID(), laterPlan->id()) << "the active one when there is one";

    // The order is now the active one, the twins, then the closed ones, so row 3 is the one closed
    // latest.
    shown.view.list()->setCurrentRow(3);
    QApplication::processEvents();
    EXPECT_EQ(shown.view.selectedID(), closedLate->id());
    EXPECT_EQ(shown.view.panel()->iterationID(), closedLate->id());
    // Deletes the chosen iteration. The selection must not cling to an id that no longer exists,
    // so the panel returns to the fallback, which is the active iteration.
    f.service.deleteIteration(*closedLate);
    QApplication::processEvents();
    EXPECT_EQ(shown.view.panel()->iterationID(), laterPlan->id()) << "falls back once the chosen one is gone";
}

// Last step of the fallback: with neither an active nor a planned iteration, the one closed on 28
// January wins over the one closed on 14 January.
TEST(IterationsView, OnlyClosedIterationsFallBackToTheLatestClosed)
{
    PlanningFixture f;
    Iteration* first = f.iteration("First", f.day(2026, 1, 1), f.day(2026, 1, 14));
    closeWith(f, first, 0, f.day(2026, 1, 14));
    Iteration* second = f.iteration("Second", f.day(2026, 1, 15), f.day(2026, 1, 28));
    closeWith(f, second, 0, f.day(2026, 1, 28));
    ShownIterations shown(f);
    EXPECT_EQ(shown.view.panel()->iterationID(), second->id());
}

TEST(IterationsView, VelocityAveragesTheSixMostRecentlyClosed)
{
    struct Case {
        std::vector<qint64> finished;
        QString average;
        QString caption;
    };
    // The average has one decimal even when it is whole: 18 / 3 gives 6.0, and 6 / 5 gives 1.2.
    // The caption repeats the counts in the order they were given.
    for (const Case& c : std::vector<Case>{
             {{5, 7, 6}, "6.0 tickets finished per iteration", "Average of the last 3 closed. 5, 7, 6"},
             {{1, 2}, "1.5 tickets finished per iteration", "Average of the last 2 closed. 1, 2"},
             {{0, 0}, "0.0 tickets finished per iteration", "Average of the last 2 closed. 0, 0"},
             {{1, 1, 1, 1, 2}, "1.2 tickets finished per iteration", "Average of the last 5 closed. 1, 1, 1, 1, 2"},
         }) {
        const auto texts = IterationsView::velocityTexts(c.finished);
        ASSERT_TRUE(texts.has_value());
        EXPECT_EQ(texts->average, c.average);
        EXPECT_EQ(texts->caption, c.caption);
    }
    // No closed iteration means no texts, which differs from {0, 0}: two iterations that finished
    // nothing do have an average, 0.0.
    EXPECT_FALSE(IterationsView::velocityTexts({}).has_value());

    PlanningFixture f;
    for (int i = 0; i < 9; ++i) {
        Iteration* iteration =
            f.iteration(QStringLiteral("Sprint %1").arg(i + 1), f.day(2026, 1, 1 + i), f.day(2026, 1, 2 + i));
        // Sprint 1 finishes 0 tickets, Sprint 2 finishes 1, and so on up to 8 for Sprint 9, each
        // closed a day after the one before.
        closeWith(f, iteration, i, f.day(2026, 1, 2 + i));
    }
    // Of the nine, the last six remain, oldest first: 3 + 4 + 5 + 6 + 7 + 8 = 33, and 33 / 6 =
    // 5.5. All nine would average 4.0.
    EXPECT_EQ(IterationsView::recentFinishedCounts(*f.project), std::vector<qint64>({3, 4, 5, 6, 7, 8}));
    ShownIterations shown(f);
    EXPECT_EQ(shown.view.velocityAverageLabel()->text(), "5.5 tickets finished per iteration");
}

TEST(IterationsView, RowsShowStateDaysAndHowFarTheIterationCame)
{
    PlanningFixture f;
    Iteration* planned = f.iteration("Planned", f.day(2026, 3, 2), f.day(2026, 3, 15));
    Iteration* closed = f.iteration("Closed", f.day(2025, 12, 29), f.day(2026, 1, 11));
    // Still open at the close, so it goes to the backlog. The closed row nevertheless says 2 of 3,
    // so its total includes tickets that have since left the iteration.
    f.ticket("Open", f.backlog, nullptr, closed);
    closeWith(f, closed, 2, f.day(2026, 1, 11));
    ShownIterations shown(f);
    IterationRow* plannedRow = shown.row(0);
    ASSERT_EQ(plannedRow->iterationID(), planned->id());
    EXPECT_EQ(plannedRow->stateBadge()->text(), "Planned");
    // The year appears once when both days share it; a range across New Year names it on both
    // sides, as the closed row shows.
    EXPECT_EQ(plannedRow->dateRangeLabel()->text(), "2 Mar to 15 Mar 2026");
    EXPECT_EQ(plannedRow->progressLabel()->text(), "0 of 0 done");
    ASSERT_NE(plannedRow->progressBar(), nullptr);
    // An iteration without tickets gives 0 of 0, and the bar must stay at zero rather than trip
    // over the empty total.
    EXPECT_EQ(plannedRow->progressBar()->value(), 0);

    IterationRow* closedRow = shown.row(1);
    EXPECT_EQ(closedRow->stateBadge()->text(), "Closed");
    EXPECT_EQ(closedRow->dateRangeLabel()->text(), "29 Dec 2025 to 11 Jan 2026");
    EXPECT_EQ(closedRow->progressLabel()->text(), "2 of 3 finished");
    // A closed iteration is a record, not progress, so its row has no bar and callers must expect
    // null.
    EXPECT_EQ(closedRow->progressBar(), nullptr);
}

TEST(IterationsView, SavingTheNewIterationSheetSelectsItAndCancellingChangesNothing)
{
    PlanningFixture f;
    Iteration* first = f.iteration("Sprint 1");
    ShownIterations shown(f);
    QTest::mouseClick(shown.view.newButton(), Qt::LeftButton);
    ASSERT_NE(shown.view.newSheet(), nullptr);
    // Cancelling must leave both the selection and the model alone: no id is chosen, and the
    // project still has its single iteration.
    QTest::mouseClick(shown.view.newSheet()->cancelButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(shown.view.selectedID().has_value());
    EXPECT_EQ(f.project->iterations().size(), 1);

    shown.view.openNewSheet();
    IterationFormSheet* sheet = shown.view.newSheet();
    EXPECT_EQ(sheet->nameField()->text(), "Sprint 2");
    // Return in the name field saves just as the button would, with the proposed name and days
    // left unchanged.
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(f.project->iterations().size(), 2);
    const Iteration* made = f.project->iterations().items().back();
    EXPECT_NE(made->id(), first->id());
    EXPECT_EQ(shown.view.selectedID(), made->id());
    EXPECT_EQ(shown.view.panel()->iterationID(), made->id());
    // Unlike the fallback, a newly saved iteration counts as a choice, so its row is highlighted
    // as well.
    ASSERT_NE(shown.view.list()->currentItem(), nullptr);
}

TEST(IterationsView, ALineOpensItsTicketThroughTheCallback)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1");
    Ticket* ticket = f.ticket("Pay", f.backlog, nullptr, iteration);
    ShownIterations shown(f);
    ASSERT_EQ(shown.view.panel()->iterationList()->count(), 1u);
    // The click position is given in the line's own coordinates, near its left end. The callback
    // receives it once, so the recorded list holds exactly this ticket.
    QTest::mouseClick(shown.view.panel()->iterationList()->showLine(0), Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(shown.opened, QList<QUuid>({ticket->id()}));
}

// The first forecast of a project stores its filler; that save must not
// rebuild the view it came from, leaving a second panel and run behind.
TEST(IterationsView, TheFirstForecastsSaveBuildsTheViewOnce)
{
    PlanningFixture f;
    f.iteration("Sprint 1");
    f.iteration("Sprint 2", f.day(2026, 6, 1), f.day(2026, 6, 14));
    // Guards the premise: with counts already stored, the first forecast would have nothing to
    // save and the test would prove nothing.
    ASSERT_TRUE(f.project->fillerCounts().isEmpty());
    int changes = 0;
    // Connected after the iterations are made, so their own changes are not counted and the single
    // one expected below comes from building the view.
    QObject::connect(&f.context, &ModelContext::changed, [&changes] { ++changes; });

    // Built directly, without showing it or running events, so the forecast's save happens while
    // the constructor is at work.
    IterationsView view(f.context, *f.project, {});
    EXPECT_EQ(f.project->fillerCounts().size(), 12);
    EXPECT_EQ(changes, 1);
    // A rebuild set off by that save would leave two panels here, or a second run on the outlook
    // card.
    EXPECT_EQ(view.findChildren<IterationPanel*>().size(), 1);
    ASSERT_NE(view.panel(), nullptr);
    EXPECT_EQ(view.panel()->outlookCard()->runsStarted(), 1);
}

// Every change rebuilds the rows: a list scrolled down stays where it is.
TEST(IterationsView, TheListKeepsItsScrollPositionWhenAChangeRebuildsIt)
{
    PlanningFixture f;
    for (int i = 1; i <= 30; ++i)
        f.iteration(QStringLiteral("Sprint %1").arg(i));
    ShownIterations shown(f);
    // A lower window than usual, so that thirty rows overflow and there is something to scroll.
    shown.view.resize(1200, 500);
    QApplication::processEvents();
    QScrollBar* bar = shown.view.list()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "thirty rows do not fit";
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    // A position of 0 would hide a failure, since a list that jumps back to the top ends there
    // too.
    ASSERT_GT(scrolled, 0);

    // The ticket belongs to no iteration, yet the change still reaches the view and makes it
    // rebuild.
    f.ticket("Planned", f.backlog);
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), scrolled);
}

// Only the rows near the view are built; scrolling builds the others, each
// in an item of its own height.
TEST(IterationsView, RowsAreBuiltAsTheyComeNearTheView)
{
    PlanningFixture f;
    for (int i = 0; i < 60; ++i) {
        // Each iteration begins a day after the one before, and every second one is closed, so the
        // list holds 30 planned rows followed by 30 closed ones and covers both kinds.
        Iteration* iteration =
            f.iteration(QStringLiteral("Sprint %1").arg(i + 1), f.day(2025, 1, 1).addingSeconds(i * 86400.0),
                        f.day(2025, 1, 2).addingSeconds(i * 86400.0));
        if (i % 2)
            closeWith(f, iteration, 0, f.day(2025, 1, 2).addingSeconds(i * 86400.0));
    }
    ShownIterations shown(f);
    QListWidget* list = shown.view.list();
    // An item without a widget is a row not built yet, so this collects the indexes of the rows
    // that exist at the moment of the call.
    const auto built = [list] {
        std::vector<int> rows;
        for (int i = 0; i < list->count(); ++i)
            if (list->itemWidget(list->item(i)))
                rows.push_back(i);
        return rows;
    };
    ASSERT_EQ(list->count(), 60);
    EXPECT_LT(built().size(), 40u);
    EXPECT_EQ(list->itemWidget(list->item(59)), nullptr);

    list->scrollToBottom();
    // Scrolling alone must build the last row; no events are run in between.
    EXPECT_NE(list->itemWidget(list->item(59)), nullptr);
    // built() is asked again here, so the rows added by the scrolling are measured too.
    for (int i : built()) {
        // Measured on one row of its kind, the item gives this row, within
        // its margins, the height its own measure would.
        QWidget* row = list->itemWidget(list->item(i));
        EXPECT_EQ(row->height(), row->sizeHint().height()) << i;
    }
}

// Every row fits the sidebar from the first frame, the first of its kind
// (which the list measures its rows on) as much as the others: in the project
// window at the sizes people use, and again when the mode is left and chosen
// again by keyboard.
TEST(IterationsView, EveryRowFitsTheSidebarFromTheFirstFrame)
{
    PlanningFixture f;
    // One closed, one active and one planned iteration, so every state badge is checked, and the
    // long name puts pressure on the width.
    Iteration* closed = f.iteration("Closed", f.daysFromToday(-28), f.daysFromToday(-15));
    closeWith(f, closed, 1, f.daysFromToday(-15));
    Iteration* active = f.iteration("Active sprint with a name long enough to need cutting in the sidebar");
    f.service.startIteration(*active, f.now);
    f.iteration("Planned next", f.daysFromToday(14), f.daysFromToday(27));
    for (const QSize size : {QSize(1440, 900), QSize(1024, 700)}) {
        ProjectWindow window(f.context, *f.project);
        window.resize(size);
        window.show();
        QApplication::processEvents();
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(testing::Message() << size.width() << (round ? " after Ctrl+1, Ctrl+6" : ""));
            // Leaves the mode first, so that the second round checks a view the user has come back
            // to.
            if (round)
                QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier);
            QTest::keyClick(&window, Qt::Key_6, Qt::ControlModifier);
            // Looked up in each round, because a pointer kept from before the mode changed may no
            // longer be the window's content.
            auto* view = qobject_cast<IterationsView*>(window.content());
            ASSERT_NE(view, nullptr);
            // As the first frame draws it: the window laid out, no more.
            QApplication::processEvents();
            QListWidget* list = view->list();
            const QRect viewport = list->viewport()->rect();
            ASSERT_LE(viewport.width(), IterationsView::sidebarWidth);
            int rows = 0;
            for (int i = 0; i < list->count(); ++i) {
                auto* row = qobject_cast<IterationRow*>(list->itemWidget(list->item(i)));
                // Rows not built are skipped here; the count after the loop makes sure that none
                // of the three was.
                if (!row)
                    continue;
                ++rows;
                SCOPED_TRACE(row->stateBadge()->text().toStdString());
                const QRect placed = row->geometry();
                EXPECT_GE(placed.left(), viewport.left());
                EXPECT_LE(placed.right(), viewport.right());
                // The badge's position is relative to its parent, so it is mapped to the viewport
                // before the edges are compared. At least 6 pixels must remain on the right.
                const QRect badge(row->stateBadge()->mapTo(list->viewport(), QPoint(0, 0)), row->stateBadge()->size());
                EXPECT_LE(badge.right(), viewport.right() - 6);
                // The closed row has no bar, so this check applies to the others.
                if (QProgressBar* progress = row->progressBar()) {
                    EXPECT_LE(progress->mapTo(list->viewport(), QPoint(progress->width(), 0)).x(),
                              viewport.right() - 6);
                }
            }
            // Without this count, a list that had built no rows would pass every check above.
            EXPECT_EQ(rows, 3);
        }
    }
}
