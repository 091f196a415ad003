#include "App/ProjectWindow.h"
#include "Board/ProjectWindowBoard.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "ScreenshotSupport.h"
#include "SecondRun.h"

// While a card is held over a column, the line that shows where it will land
// is drawn in the right gap and the card's image, which follows the pointer,
// leaves it in sight, wherever the card was grabbed.

namespace {

constexpr const char* innerMarker = "VENDRIMO_DRAG_IMAGE_INNER";

// The image the platform moves with the pointer while a drag runs: the one
// window of its own that the application did not make from a widget.
QWindow* dragImageWindow()
{
    for (QWindow* window : QGuiApplication::allWindows())
        if (window->isVisible() && window->inherits("QShapedPixmapWindow"))
            return window;
    return nullptr;
}

QRect globalRect(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

} // namespace

// Through the platform's own drag and drop: the offscreen platform cannot
// drag, so this runs in a second run of this program on the minimal platform.
TEST(BoardDragImage, TheHeldCardLeavesTheInsertionLineInSightWhereverItWasGrabbed)
{
    if (qEnvironmentVariableIsSet(innerMarker))
        GTEST_SKIP() << "runs the drag in a second process";
    expectPassesInSecondRun(innerMarker, "BoardDragImage.Inner", onTheMinimalPlatform());
}

TEST(BoardDragImage, Inner)
{
    if (!qEnvironmentVariableIsSet(innerMarker))
        GTEST_SKIP() << "the second process of BoardDragImage";
    // Cards as tall as the application draws them.
    AppliedAppearance appearance;
    BoardFixture f;
    Ticket* held = f.add("Held card with a title long enough to take two lines of the card", f.backlog);
    std::vector<Ticket*> done;
    for (const char* title : {"Short", "A finished ticket whose long title wraps onto a second and a third line",
                              "Another finished ticket", "Last"})
        done.push_back(f.add(title, f.done));

    for (const QSize size : {QSize(1440, 900), QSize(1024, 700)}) {
        ProjectWindow window(f.context, *f.project);
        window.resize(size);
        window.show();
        QApplication::processEvents();
        ColumnView* from = window.board()->columnView(f.backlog);
        ColumnView* to = window.board()->columnView(f.done);
        window.board()->ensureWidgetVisible(to);
        QApplication::processEvents();
        TicketCard* card = from->showCard(held);
        ASSERT_NE(card, nullptr);
        const auto cardRect = [&](int i) { return globalRect(to->showCard(done[i])); };

        // The pointer over a card, in the gap below one, low on a card and
        // below the last; the gap the line must stand in for each.
        struct Hold {
            const char* where;
            QPoint at;
            int before; // the card the line stands in front of; -1 after the last
        };
        const int middle = cardRect(0).center().x();
        const std::vector<Hold> holds = {
            {"over the top of the first card", QPoint(middle, cardRect(0).top() + 3), 0},
            {"over the top of the second card", QPoint(middle, cardRect(1).top() + 3), 1},
            {"over the middle of the second card", cardRect(1).center(), 1},
            {"low on the second card", QPoint(middle, cardRect(1).bottom() - 2), 1},
            {"high in the gap below the second card", QPoint(middle, cardRect(1).bottom() + 2), 2},
            {"low in the gap below the second card", QPoint(middle, cardRect(2).top() - 2), 2},
            {"over the last card", cardRect(3).center(), 3},
            {"below the last card", QPoint(middle, cardRect(3).bottom() + 30), -1},
        };
        const QPoint grips[] = {QPoint(4, 4), card->rect().center(), QPoint(card->width() - 5, card->height() - 5)};
        for (const QPoint grip : grips) {
            SCOPED_TRACE(testing::Message() << size.width() << " grabbed at " << grip.x() << "," << grip.y());
            int checked = 0;
            // The drag runs its own event loop; the pointer moves on inside it.
            QTimer::singleShot(0, [&] {
                QWidget* top = window.window();
                for (const Hold& hold : holds) {
                    SCOPED_TRACE(hold.where);
                    QTest::mouseMove(top, top->mapFromGlobal(hold.at));
                    QApplication::processEvents();
                    QWidget* line = to->insertionLine();
                    if (!line->isVisible()) {
                        ADD_FAILURE() << "no line";
                        continue;
                    }
                    const QRect drawn = globalRect(line);
                    if (hold.before >= 0) {
                        EXPECT_LT(drawn.bottom(), cardRect(hold.before).top());
                        if (hold.before > 0) {
                            EXPECT_GT(drawn.top(), cardRect(hold.before - 1).bottom());
                        }
                    } else {
                        EXPECT_GT(drawn.top(), cardRect(3).bottom());
                    }
                    // At least as wide as the card that will land there.
                    EXPECT_GE(drawn.width(), cardRect(0).width() - 4);
                    const QWindow* image = dragImageWindow();
                    if (!image) {
                        ADD_FAILURE() << "no drag image";
                        continue;
                    }
                    EXPECT_EQ(image->geometry().size(), card->size());
                    EXPECT_FALSE(image->geometry().intersects(drawn))
                        << "the image at " << image->geometry().y() << "+" << image->height() << " covers the line at "
                        << drawn.y() << "+" << drawn.height();
                    ++checked;
                    // Run on a desktop's platform with a shot folder named, the screen as the user sees it.
                    if (!shotFolder().isEmpty() && grip == card->rect().center())
                        QGuiApplication::primaryScreen()->grabWindow(0).save(
                            QDir(shotFolder())
                                .filePath(QStringLiteral("drag-held-%1-%2.png").arg(size.width()).arg(checked)));
                }
                // Let go over the card itself: nothing moves.
                const QPoint home = card->mapToGlobal(grip);
                QTest::mouseMove(top, top->mapFromGlobal(home));
                QTest::mouseRelease(top, Qt::LeftButton, Qt::NoModifier, top->mapFromGlobal(home));
            });
            QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, grip);
            QTest::mouseMove(card, grip + QPoint(0, QApplication::startDragDistance() + 4));
            QApplication::processEvents();
            EXPECT_EQ(checked, int(holds.size()));
            EXPECT_EQ(held->column(), f.backlog);
            EXPECT_FALSE(to->insertionLine()->isVisible());
        }
    }
}
