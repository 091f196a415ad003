/*
 * Walks one project window through three sizes and three view modes, then through a filter without
 * matches and the sheets, handing a widget to saveShot at each stop. The window is reused, so each
 * step starts from the mode, filter and size left by the one before, and the order of the calls
 * matters.
 */
#include "App/ProjectWindow.h"
#include "Board/AddColumnSheet.h"
#include "Board/BoardService.h"
#include "Board/ColumnSettingsSheet.h"
#include "Board/DemoProject.h"
#include "Board/PeopleSheet.h"
#include "Kit/Appearance.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include "ScreenshotSupport.h"

// Pictures of the list, calendar and archive of the demo project, and of the
// column sheets and the People sheet.

using TicketViewsScreenshots = DemoScreenshotTest;

TEST_F(TicketViewsScreenshots, DemoProject)
{
    // A long name and an archive to look at.
    std::vector<Ticket*> tickets = project->tickets().toVector();
    tickets.front()->setTitle(QStringLiteral(
        "A very long ticket title that goes on and on to see how the list and the calendar cut it & more"));
    // Takes indices 0, 5, 10 and so on up to 35, at most eight tickets, and dates each archiving i
    // hours before now, so index 10 was archived ten hours ago. Tickets already archived are left
    // as they are.
    for (std::size_t i = 0; i < tickets.size() && i < 40; i += 5)
        if (!tickets[i]->isArchived())
            service.archive(*tickets[i], now.addingSeconds(-3600.0 * double(i)));

    ProjectWindow window(context, *project);
    for (const QSize size : {QSize(1440, 900), QSize(1024, 700), QSize(900, 600)}) {
        const QString suffix = QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
        window.resize(size);
        window.show();
        window.setViewMode(ProjectViewMode::list);
        saveShot(&window, "list" + suffix);
        window.setViewMode(ProjectViewMode::calendar);
        saveShot(&window, "calendar" + suffix);
        window.setViewMode(ProjectViewMode::archived);
        saveShot(&window, "archive" + suffix);
    }
    window.resize(1440, 900);
    TicketFilter nothing;
    nothing.text = QStringLiteral("no ticket says this");
    // The loop's last pass left the window in archived mode, so the filter empties that view.
    window.setFilter(nothing);
    saveShot(&window, "archive-empty-filtered");
    window.setFilter({});

    window.setViewMode(ProjectViewMode::board);
    window.editColumn(project->sortedColumns()[1]);
    saveShot(window.columnSheet(), "column-settings");
    window.editColumn(nullptr);
    window.showAddColumn();
    saveShot(window.addColumnSheet(), "add-column");
    window.addColumnSheet()->reject();
    window.showPeople();
    saveShot(window.peopleSheet(), "people");
}
