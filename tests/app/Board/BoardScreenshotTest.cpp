/*
 * Lays out the demo project in real widgets and saves pictures of it through the fixture's
 * saveShot or a direct grab. The first test takes one window through its states in turn, so a
 * state has to be undone before the next picture that should not show it: the drag is left, the
 * filter emptied, the size set back. The second opens the people sheet and pictures the question
 * asked before a person with tickets is deleted.
 */
#include "App/ProjectWindow.h"
#include "Board/BoardService.h"
#include "Board/ColumnView.h"
#include "Board/DemoProject.h"
#include "Board/FilterBar.h"
#include "Board/PeopleSheet.h"
#include "Board/PersonRow.h"
#include "Board/ProjectWindowBoard.h"
#include "Board/TicketCard.h"
#include "Kit/Appearance.h"
#include "Model/Persistence.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ScreenshotSupport.h"

// Pictures of the project window on the demo project.

using BoardScreenshots = DemoScreenshotTest;

TEST_F(BoardScreenshots, DemoProject)
{

    ProjectWindow window(context, *project);
    window.resize(1440, 860);
    window.show();
    saveShot(&window, "board-demo");
    // A few cards up close.
    for (ColumnView* column : window.board()->columnViews()) {
        const auto cards = column->visibleCards();
        if (cards.size() < 2)
            continue;
        const QPixmap card = cards[1]->grab();
        // The file is named after the column, so two columns of one name would share a picture.
        ASSERT_TRUE(card.scaled(card.size() * 3, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                        .save(QDir(shotFolder()).filePath("card-" + column->nameLabel()->text() + ".png")));
    }

    // A card held in the gap between two cards: the line shows where it lands.
    for (ColumnView* column : window.board()->columnViews()) {
        const auto cards = column->visibleCards();
        // Two cards make the gap and a third is carried, so the dragged card is not one of the
        // neighbours.
        if (cards.size() < 3)
            continue;
        // Halfway between the bottom of the first card and the top of the second, in the column's
        // coordinates: 100 and 108 would give 104.
        const int gap =
            (cards[0]->mapTo(column, QPoint(0, cards[0]->height())).y() + cards[1]->mapTo(column, QPoint(0, 0)).y())
            / 2;
        std::unique_ptr<QMimeData> mime(TicketDragItem{cards[2]->ticket()->id()}.toMimeData());
        // The event keeps just a pointer to the mime data, which therefore has to live past
        // sendEvent.
        QDragEnterEvent enter(QPoint(ColumnView::width / 2, gap), Qt::MoveAction, mime.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(column, &enter);
        saveShot(&window, "board-drag-insertion-line");
        const QPixmap close = column->grab();
        ASSERT_TRUE(close.scaled(close.size() * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                        .save(QDir(shotFolder()).filePath("board-drag-insertion-line-column.png")));
        // Ends the drag, or the insertion line could stay in the pictures that follow.
        QDragLeaveEvent leave;
        QApplication::sendEvent(column, &leave);
        break;
    }

    TicketFilter filter;
    filter.text = QStringLiteral("report");
    window.setFilter(filter);
    saveShot(&window, "board-demo-filtered");

    window.setFilter({});
    window.resize(900, 600);
    saveShot(&window, "board-demo-narrow");
    window.resize(760, 600);
    saveShot(&window, "board-demo-narrowest");
    {
        const QPixmap bar = window.toolbar()->grab();
        ASSERT_TRUE(bar.scaled(bar.size() * 3).save(QDir(shotFolder()).filePath("toolbar-folded.png")));
    }

    window.setViewMode(ProjectViewMode::list);
    window.resize(1440, 860);
    saveShot(&window, "list-placeholder");
    window.setViewMode(ProjectViewMode::forecast);
    saveShot(&window, "forecast-placeholder");
}

TEST_F(BoardScreenshots, DeletingAPersonWithTicketsAsksFirst)
{
    ProjectWindow window(context, *project);
    window.resize(1440, 860);
    window.show();
    PeopleSheet sheet(context, &window);
    sheet.show();
    for (PersonRow* row : sheet.rows()) {
        // A count has no leading zero, so a first character of 0 means no tickets: "0" is skipped,
        // "10" is not.
        if (row->ticketCount()->text().startsWith(u'0'))
            continue;
        row->deleteButton()->click();
        // The click returns with the question still open, which is what lets the test picture it
        // and answer it.
        ASSERT_NE(row->deleteConfirmation(), nullptr);
        saveShot(row->deleteConfirmation(), "people-delete-question");
        row->deleteConfirmation()->button(QMessageBox::Cancel)->click();
        break;
    }
}
