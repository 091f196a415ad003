#include "App/ProjectWindow.h"
#include "Board/ProjectWindowBoard.h"
#include "Kit/DragAutoScroll.h"

#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "SecondRun.h"

// A card held near a side of the board scrolls it, so that a column off the
// screen can be reached by drag at any window size; near the top or bottom of
// a long column, the column's cards scroll.

namespace {

struct WideBoard {
    explicit WideBoard(QSize size, int backlogTickets = 1)
    {
        for (int i = 1; i <= 5; ++i)
            f.service.addColumn(*f.project, QStringLiteral("Stage %1").arg(i), ColumnType::inProgress, std::nullopt);
        for (int i = 0; i < backlogTickets; ++i)
            tickets.push_back(f.add(QStringLiteral("Ticket %1").arg(i), f.backlog));
        window = std::make_unique<ProjectWindow>(f.context, *f.project);
        window->resize(size);
        window->show();
        QApplication::processEvents();
        mime.reset(TicketDragItem{tickets.front()->id()}.toMimeData());
    }
    BoardContent* board() const { return window->board(); }
    QScrollBar* bar() const { return board()->horizontalScrollBar(); }
    QPoint toGlobal(QPoint inViewport) const { return board()->viewport()->mapToGlobal(inViewport); }
    // The column under a point of the board's viewport, or null over a gap.
    ColumnView* columnAt(QPoint inViewport) const
    {
        for (ColumnView* view : board()->columnViews())
            if (view->rect().contains(view->mapFromGlobal(toGlobal(inViewport))))
                return view;
        return nullptr;
    }
    // Drags over `receiver` with the pointer at `inViewport`, as the platform
    // would, without letting go.
    void hold(QWidget* receiver, QPoint inViewport)
    {
        const QPoint at = receiver->mapFromGlobal(toGlobal(inViewport));
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &move);
    }
    // Lets go with the pointer at `inViewport`; the platform hands the drop to
    // the widget the drag last moved over. True when it was taken.
    bool release(QWidget* receiver, QPoint inViewport)
    {
        QDropEvent drop(QPointF(receiver->mapFromGlobal(toGlobal(inViewport))), Qt::MoveAction, mime.get(),
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &drop);
        return drop.isAccepted();
    }

    BoardFixture f;
    std::vector<Ticket*> tickets;
    std::unique_ptr<ProjectWindow> window;
    std::unique_ptr<QMimeData> mime;
};

const char* innerMarker = "VENDRIMO_REAL_DRAG_SCROLL";

} // namespace

TEST(BoardDragScroll, AHeldDragNearTheRightScrollsOnWithoutMovesUntilTheEnd)
{
    for (const QSize size : {QSize(1440, 900), QSize(1024, 700), QSize(700, 500)}) {
        WideBoard wide(size);
        ASSERT_GT(wide.bar()->maximum(), 0) << "eight columns fit " << size.width();
        const QPoint nearRight(wide.board()->viewport()->width() - 12, wide.board()->viewport()->height() / 2);
        ColumnView* first = wide.columnAt(nearRight);
        wide.hold(first ? static_cast<QWidget*>(first) : wide.board()->widget(), nearRight);
        EXPECT_TRUE(wide.board()->dragAutoScroll()->isScrolling()) << size.width();
        // The pointer stays still: no more moves come, the board goes on.
        for (int value = wide.bar()->value(), seen = 0; seen < 3; ++seen) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return wide.bar()->value() > value; }, 5000))
                << "stuck at " << value << " at " << size.width();
            value = wide.bar()->value();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return wide.bar()->value() == wide.bar()->maximum(); }, 10000));
        EXPECT_FALSE(wide.board()->dragAutoScroll()->isScrolling()) << "nothing left to scroll";
    }
}

TEST(BoardDragScroll, TheDropGoesToTheColumnThatScrolledUnderTheStillPointer)
{
    WideBoard wide(QSize(1024, 700));
    const int middle = wide.board()->viewport()->height() / 2;
    ColumnView* receiver = wide.board()->columnViews()[1];
    const QPoint pointer(receiver->mapTo(wide.board()->viewport(), receiver->rect().center()).x(), middle);
    wide.hold(receiver, pointer);
    wide.board()->dragAutoScroll()->stop();
    ASSERT_TRUE(receiver->isDropTargeted());

    // Two columns on: the outline follows to the column now under the pointer.
    wide.bar()->setValue(wide.bar()->value() + 2 * (ColumnView::width + 12));
    ColumnView* under = wide.columnAt(pointer);
    ASSERT_EQ(under, wide.board()->columnViews()[3]);
    EXPECT_FALSE(receiver->isDropTargeted());
    EXPECT_TRUE(under->isDropTargeted());

    EXPECT_TRUE(wide.release(receiver, pointer));
    EXPECT_EQ(wide.tickets.front()->column(), under->column());
    EXPECT_FALSE(under->isDropTargeted());
}

TEST(BoardDragScroll, ACardLetGoInTheGapBetweenTwoColumnsGoesToTheNearerOne)
{
    for (const int side : {-1, 1}) {
        WideBoard wide(QSize(1440, 900));
        QWidget* row = wide.board()->widget();
        ColumnView* left = wide.board()->columnViews()[1];
        ColumnView* right = wide.board()->columnViews()[2];
        const QPoint leftEdge = left->mapTo(wide.board()->viewport(), QPoint(ColumnView::width, 0));
        const QPoint rightEdge = right->mapTo(wide.board()->viewport(), QPoint(0, 0));
        ASSERT_GT(rightEdge.x() - leftEdge.x(), 4) << "a gap between the columns";
        // Two pixels from the one side of the gap or the other.
        const QPoint pointer(side < 0 ? leftEdge.x() + 2 : rightEdge.x() - 3, wide.board()->viewport()->height() / 2);
        ASSERT_EQ(wide.columnAt(pointer), nullptr);
        ColumnView* nearer = side < 0 ? left : right;
        ColumnView* farther = side < 0 ? right : left;

        wide.hold(row, pointer);
        EXPECT_FALSE(wide.board()->dragAutoScroll()->isScrolling());
        EXPECT_TRUE(nearer->isDropTargeted());
        EXPECT_TRUE(nearer->insertionLine()->isVisible());
        EXPECT_FALSE(farther->isDropTargeted());
        EXPECT_TRUE(wide.release(row, pointer));
        EXPECT_EQ(wide.tickets.front()->column(), nearer->column());
        EXPECT_FALSE(nearer->isDropTargeted());
    }
}

TEST(BoardDragScroll, TheLeftSideScrollsBackAndTheMiddleOrLeavingStops)
{
    WideBoard wide(QSize(1024, 700));
    wide.bar()->setValue(wide.bar()->maximum());
    const int height = wide.board()->viewport()->height() / 2;
    const QPoint nearLeft(6, height);
    ColumnView* view = wide.columnAt(QPoint(40, height));
    ASSERT_NE(view, nullptr);
    wide.hold(view, nearLeft);
    const int start = wide.bar()->value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wide.bar()->value() < start; }, 5000));

    // Into the middle: it stops where it is.
    const QPoint middle(wide.board()->viewport()->width() / 2, height);
    ColumnView* centre = wide.columnAt(middle);
    wide.hold(centre ? static_cast<QWidget*>(centre) : wide.board()->widget(), middle);
    EXPECT_FALSE(wide.board()->dragAutoScroll()->isScrolling());

    // Back to the edge, then out of the board: it stops too, and nothing is outlined.
    wide.hold(view, nearLeft);
    EXPECT_TRUE(wide.board()->dragAutoScroll()->isScrolling());
    QDragLeaveEvent leave;
    QApplication::sendEvent(view, &leave);
    EXPECT_FALSE(wide.board()->dragAutoScroll()->isScrolling());
    for (const ColumnView* column : wide.board()->columnViews())
        EXPECT_FALSE(column->isDropTargeted());
}

TEST(BoardDragScroll, AHeldDragNearTheBottomOfALongColumnScrollsItsCards)
{
    WideBoard wide(QSize(1024, 700), 60);
    ColumnView* backlog = wide.board()->columnView(wide.f.backlog);
    QScrollBar* cards = backlog->cardScrollBar();
    ASSERT_GT(cards->maximum(), 0);
    const QPoint column = backlog->mapTo(wide.board()->viewport(), QPoint(0, 0));
    const int bottom = backlog->addField()->mapTo(backlog, QPoint(0, 0)).y() - 14;
    wide.hold(backlog, column + QPoint(ColumnView::width / 2, bottom));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards->value() == cards->maximum(); }, 10000));
    EXPECT_NE(backlog->visibleCards().front()->ticket(), wide.tickets.front());

    // Over the header it goes back up, faster than from inside the list.
    wide.hold(backlog, column + QPoint(ColumnView::width / 2, 12));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards->value() == 0; }, 10000));
    QDragLeaveEvent leave;
    QApplication::sendEvent(backlog, &leave);
    EXPECT_FALSE(backlog->isDropTargeted());
}

TEST(BoardDragScroll, StepsGrowTowardsTheEdge)
{
    EXPECT_EQ(DragAutoScroll::stepAt(DragAutoScroll::edge), 0);
    EXPECT_EQ(DragAutoScroll::stepAt(DragAutoScroll::edge - 1), 2);
    EXPECT_EQ(DragAutoScroll::stepAt(0), DragAutoScroll::fastestStep);
    EXPECT_LT(DragAutoScroll::stepAt(30), DragAutoScroll::stepAt(10));
}

// Through the platform's own drag and drop, which sends no move while the
// pointer is still: the offscreen platform cannot drag, so this runs in a
// second run of this program on the minimal platform.
TEST(BoardDragScroll, ACardHeldAtTheRightEdgeWithTheMouseReachesAColumnOffTheScreen)
{
    if (qEnvironmentVariableIsSet(innerMarker))
        GTEST_SKIP() << "runs the drag in a second process";
    expectPassesInSecondRun(innerMarker, "BoardDragScroll.Inner", onTheMinimalPlatform());
}

TEST(BoardDragScroll, Inner)
{
    if (!qEnvironmentVariableIsSet(innerMarker))
        GTEST_SKIP() << "the second process of BoardDragScroll";
    for (const QSize size : {QSize(1440, 900), QSize(1024, 700), QSize(700, 500)}) {
        WideBoard wide(size);
        ColumnView* from = wide.board()->columnView(wide.f.backlog);
        ColumnView* far = wide.board()->columnViews().back();
        ASSERT_TRUE(far->visibleRegion().isEmpty()) << "the last column is on screen at " << size.width();
        TicketCard* card = from->visibleCards().front();
        const QPoint grip = card->rect().center();
        QWidget* viewport = wide.board()->viewport();
        const QPoint nearRight(viewport->width() - 20, viewport->height() / 2);

        bool reached = false;
        // The drag runs its own event loop; the pointer moves on inside it,
        // then stays still until the far column comes under it.
        QTimer::singleShot(0, [&] {
            QTest::mouseMove(viewport, nearRight - QPoint(4, 0));
            QTest::mouseMove(viewport, nearRight);
            reached = QTest::qWaitFor([&] { return wide.columnAt(nearRight) == far; }, 20000);
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, nearRight);
        });
        QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, grip);
        QTest::mouseMove(card, grip + QPoint(0, 30));
        QApplication::processEvents();

        ASSERT_TRUE(reached) << "the board never brought the last column under the pointer at " << size.width();
        EXPECT_EQ(wide.tickets.front()->column(), far->column()) << size.width();
        EXPECT_FALSE(far->isDropTargeted());
    }
}
