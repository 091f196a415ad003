#include "App/ProjectWindow.h"
#include "Board/BoardService.h"
#include "Board/ColumnView.h"
#include "Board/DemoProject.h"
#include "Board/FilterBar.h"
#include "Board/ProjectWindowBoard.h"
#include "Board/TicketCard.h"
#include "Kit/Appearance.h"
#include "Model/Persistence.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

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
        ASSERT_TRUE(card.scaled(card.size() * 3, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                        .save(QDir(shotFolder()).filePath("card-" + column->nameLabel()->text() + ".png")));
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
