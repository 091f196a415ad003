/*
 * Checks that a window is shrunk and moved until it lies on the screen together with its frame.
 * The first test gives fittedGeometry plain rectangles with known answers; the second runs
 * fitToScreen on real windows, the ticket editor, the help and a small plain one, and compares
 * their frames with the screen's available area.
 */
#include "Kit/ScreenFit.h"

#include "App/HelpView.h"
#include "Board/TicketActionsSection.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <gtest/gtest.h>

#include "TicketEditorFixture.h"

TEST(ScreenFit, AWindowIsCutToTheRoomAndMovedWhollyInside)
{
    const QRect small(0, 0, 1024, 700);
    // Left, top, right and bottom. In a room of 1024 × 700 this leaves 1024 - 2 = 1022 by 700 - 25
    // = 675 for the window itself.
    const QMargins titleBar(1, 24, 1, 1);
    struct Case {
        const char* name;
        QRect wanted;
        QMargins frame;
        QRect room;
        QRect fitted;
    };
    // Size is cut first, then the place is moved. "help" keeps its width of 980, is cut from 680
    // to 675 high and so has to go up from 30 to 24; "off the right edge" keeps its size and ends
    // at x = 1024 - 1 - 600 = 423.
    const std::vector<Case> cases{
        // The ticket editor as it used to open: 1024 × 700 placed at y = 40.
        {"editor", QRect(0, 40, 1024, 700), titleBar, small, QRect(1, 24, 1022, 675)},
        {"help", QRect(22, 30, 980, 680), titleBar, small, QRect(22, 24, 980, 675)},
        {"fits where it is", QRect(100, 100, 600, 520), titleBar, small, QRect(100, 100, 600, 520)},
        {"off the right edge", QRect(700, 100, 600, 520), titleBar, small, QRect(423, 100, 600, 520)},
        {"above the top", QRect(100, -50, 600, 520), titleBar, small, QRect(100, 24, 600, 520)},
        {"no frame, a panel at the top", QRect(0, 0, 980, 680), QMargins(), QRect(0, 32, 1024, 668),
         QRect(0, 32, 980, 668)},
        {"a second screen to the right", QRect(1500, 40, 1024, 700), titleBar, QRect(1440, 0, 1024, 700),
         QRect(1441, 24, 1022, 675)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect fitted = fittedGeometry(c.wanted, c.frame, c.room);
        EXPECT_EQ(fitted, c.fitted);
        // Geometry leaves out the frame, so it is added back before asking whether the room holds
        // the window.
        EXPECT_TRUE(c.room.contains(fitted.marginsAdded(c.frame)));
    }
}

TEST(ScreenFit, TheTicketEditorAndHelpFitTheScreenWithTheirButtonsOnIt)
{
    BoardFixture f;
    Ticket* ticket = f.add("Audit the payment provider's webhook retries");
    EditorWindow shown(f);
    const QRect room = shown.window.screen()->availableGeometry();
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    // Taller and wider than the screen, and placed low on it, as the editor
    // was on a 1024 × 700 screen.
    editor->setMinimumSize(room.size() + QSize(40, 40));
    // The minimum set above is larger than the room as well, and Qt lets no window shrink below
    // its minimum, so fitting has to lower that too.
    editor->setGeometry(QRect(room.topLeft() + QPoint(0, 40), room.size() + QSize(60, 60)));
    fitToScreen(*editor);
    EXPECT_TRUE(room.contains(editor->frameGeometry())) << "editor";
    // Archive and Delete are reached by scrolling the form, inside the window.
    QApplication::processEvents();
    QWidget* remove = editor->actionsSection()->deleteButton();
    editor->rightForm()->ensureWidgetVisible(remove);
    QApplication::processEvents();
    // The button sits inside a scrolled form, so its corner is mapped to the editor's coordinates
    // before the two are compared.
    EXPECT_TRUE(editor->rect().contains(QRect(remove->mapTo(editor, QPoint()), remove->size())));

    HelpWindow help;
    help.show();
    // As large as the room but 30 pixels in, so it hangs over the right and bottom edges.
    help.setGeometry(QRect(room.topLeft() + QPoint(30, 30), room.size()));
    fitToScreen(help);
    EXPECT_TRUE(room.contains(help.frameGeometry())) << "help";
    EXPECT_LE(help.minimumHeight(), room.height());

    // A window already inside is left as it is.
    QWidget small;
    small.setGeometry(room.left() + 20, room.top() + 20, 300, 200);
    small.show();
    // Read after show, so that only fitToScreen can account for a difference.
    const QRect before = small.geometry();
    fitToScreen(small);
    EXPECT_EQ(small.geometry(), before);
}
