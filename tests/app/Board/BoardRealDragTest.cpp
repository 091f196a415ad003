#include "App/ProjectWindow.h"
#include "Board/ProjectWindowBoard.h"

#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "SecondRun.h"

// A card dragged with the mouse from one column onto a card of another, through
// the platform's own drag and drop. The offscreen platform of the other view
// tests cannot drag, so the drag runs in a second run of this program on the
// minimal platform.
namespace {
const char* innerMarker = "VENDRIMO_REAL_DRAG";
}

TEST(RealDrag, ACardDraggedWithTheMouseLandsInFrontOfTheCardItIsDroppedOn)
{
    if (qEnvironmentVariableIsSet(innerMarker))
        GTEST_SKIP() << "runs the drag in a second process";
    expectPassesInSecondRun(innerMarker, "RealDrag.Inner", onTheMinimalPlatform(), 60000);
}

TEST(RealDrag, Inner)
{
    if (!qEnvironmentVariableIsSet(innerMarker))
        GTEST_SKIP() << "the second process of RealDrag";
    ASSERT_TRUE(QGuiApplication::platformName().startsWith("minimal"));
    BoardFixture f;
    Ticket* a = f.add("A", f.backlog);
    Ticket* b = f.add("B", f.inProgress);
    Ticket* c = f.add("C", f.inProgress);
    ProjectWindow window(f.context, *f.project);
    window.resize(1200, 700);
    window.show();
    QApplication::processEvents();
    ColumnView* from = window.board()->columnView(f.backlog);
    ColumnView* to = window.board()->columnView(f.inProgress);
    TicketCard* card = from->showCard(a);
    ASSERT_NE(card, nullptr);
    const QPoint grip = card->rect().center();
    const QPoint target = cardCentre(to, c);

    bool outlined = false;
    // The drag runs its own event loop; the pointer moves on inside it.
    QTimer::singleShot(0, [&] {
        QTest::mouseMove(to, target - QPoint(0, 4));
        QTest::mouseMove(to, target);
        outlined = to->isDropTargeted();
        QTest::mouseRelease(to, Qt::LeftButton, Qt::NoModifier, target);
    });
    QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(card, grip + QPoint(0, 30));
    QApplication::processEvents();

    EXPECT_TRUE(outlined);
    EXPECT_FALSE(to->isDropTargeted());
    EXPECT_EQ(a->column(), f.inProgress);
    EXPECT_EQ(BoardFixture::titles(f.inProgress->activeTickets()), QStringList({"B", "A", "C"}));
    EXPECT_EQ(BoardFixture::titles(to->cards()), QStringList({"B", "A", "C"}));
    EXPECT_TRUE(from->cards().empty());
    (void)b;
}
