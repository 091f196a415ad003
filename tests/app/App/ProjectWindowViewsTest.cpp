/*
 * Drives a shown project window through its view modes, filter bar and sheets, and checks what is
 * left once each has been used. Each test fills a BoardFixture and then puts a ShownWindow over
 * its context and project. Input goes in as clicks and keys on the real widgets, or through the
 * window's own methods. The results are read from the window's getters, which return null or false
 * again once a sheet has closed.
 */
#include "App/ProjectWindow.h"
#include "Board/AddColumnSheet.h"
#include "Board/ArchivedView.h"
#include "Board/CalendarView.h"
#include "Board/ColumnSettingsSheet.h"
#include "Board/FilterBar.h"
#include "Board/PeopleSheet.h"
#include "Board/ProjectWindowBoard.h"
#include "Board/TicketListView.h"
#include "Board/TicketTableSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "BoardFixture.h"

// The project window's List, Calendar and Archived modes and the sheets it
// opens for columns and people.

namespace {

// Declare it after the fixture. Locals are destroyed in reverse order, so the window then goes
// before the context and project it was built on.
struct ShownWindow {
    explicit ShownWindow(BoardFixture& f) : window(f.context, *f.project)
    {
        window.resize(1300, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    ProjectWindow window;
};

} // namespace

TEST(ProjectWindowViews, TheFilterReachesTheListCalendarAndArchiveAndTheyOpenTickets)
{
    BoardFixture f;
    Ticket* report = f.add("Weekly report");
    f.add("Login page");
    Ticket* archived = f.add("Old report");
    f.service.archive(*archived, f.now);
    ShownWindow shown(f);
    ProjectWindow& window = shown.window;

    window.setViewMode(ProjectViewMode::list);
    auto* list = qobject_cast<TicketListView*>(window.content());
    ASSERT_NE(list, nullptr);
    QTest::keyClicks(window.filterBar()->searchField(), "report");
    // The wait lets the typed filter arrive after the last key. The whole vector is compared, so
    // "Login page" has to be gone, and so does "Old report", which matches the text but is
    // archived.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->rows() == std::vector<Ticket*>{report}; }));
    QTest::mouseDClick(list->table()->viewport(), Qt::LeftButton, {},
                       cellCentre(list->table(), 0, TicketField::reference));
    EXPECT_EQ(window.selectedTicket(), report);

    window.setViewMode(ProjectViewMode::archived);
    auto* archive = qobject_cast<ArchivedView*>(window.content());
    ASSERT_NE(archive, nullptr);
    // The text typed in list mode still applies here. "Weekly report" matches it too but is not
    // archived, so it stays out.
    EXPECT_EQ(archive->rows(), std::vector<Ticket*>{archived});
    // Without a filter there is still one row, because the view holds archived tickets only.
    window.setFilter({});
    EXPECT_EQ(archive->rows(), std::vector<Ticket*>{archived});

    window.setViewMode(ProjectViewMode::calendar);
    ASSERT_NE(qobject_cast<CalendarView*>(window.content()), nullptr);
}

TEST(ProjectWindowViews, TheListStartsAfreshEachTimeItIsShown)
{
    BoardFixture f;
    f.add("B");
    f.add("A");
    ShownWindow shown(f);
    shown.window.setViewMode(ProjectViewMode::list);
    auto* list = qobject_cast<TicketListView*>(shown.window.content());
    // One click on the title header sorts upwards, turning B, A (the order of creation) into A, B.
    clickHeader(list->table(), TicketField::markedTitle);
    EXPECT_EQ(BoardFixture::titles(list->rows()), QStringList({"A", "B"}));
    shown.window.setViewMode(ProjectViewMode::board);
    shown.window.setViewMode(ProjectViewMode::list);
    // Fetched again, because the earlier pointer belongs to the view shown before the two
    // switches.
    list = qobject_cast<TicketListView*>(shown.window.content());
    EXPECT_EQ(BoardFixture::titles(list->rows()), QStringList({"B", "A"}));
}

TEST(ProjectWindowViews, TheGearOpensTheColumnsSettingsAndClosingClearsIt)
{
    BoardFixture f;
    ShownWindow shown(f);
    ProjectWindow& window = shown.window;
    ColumnView* column = window.board()->columnView(f.inProgress);
    ASSERT_TRUE(column->settingsButton()->isEnabled());
    QTest::mouseClick(column->settingsButton(), Qt::LeftButton);
    EXPECT_EQ(window.editingColumn(), f.inProgress);
    ASSERT_NE(window.columnSheet(), nullptr);
    QTest::mouseClick(window.columnSheet()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(window.editingColumn(), nullptr);
    EXPECT_EQ(window.columnSheet(), nullptr);

    // Deleting the column from its sheet closes the sheet and clears the item.
    BoardColumn* review = f.service.addColumn(*f.project, "Review", ColumnType::inProgress, std::nullopt);
    window.editColumn(review);
    // Review has no tickets, and the one click is enough to delete it.
    QTest::mouseClick(window.columnSheet()->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(window.editingColumn(), nullptr);
    EXPECT_EQ(window.columnSheet(), nullptr);
}

TEST(ProjectWindowViews, AddColumnAndPeopleOpenTheirSheetsUntilTheyClose)
{
    BoardFixture f;
    ShownWindow shown(f);
    ProjectWindow& window = shown.window;
    QTest::mouseClick(window.board()->addColumnButton(), Qt::LeftButton);
    ASSERT_TRUE(window.showingAddColumn());
    QTest::keyClicks(window.addColumnSheet()->nameField(), "QA");
    QTest::mouseClick(window.addColumnSheet()->addButton(), Qt::LeftButton);
    EXPECT_FALSE(window.showingAddColumn());
    // With only the name filled in, the sheet puts the new column third, at index 2.
    EXPECT_EQ(f.project->sortedColumns()[2]->name(), "QA");

    QAction* people = window.toolbarAction("People");
    ASSERT_TRUE(people->isEnabled());
    people->trigger();
    ASSERT_TRUE(window.showingPeople());
    QTest::keyClick(window.peopleSheet(), Qt::Key_Escape);
    EXPECT_FALSE(window.showingPeople());
}
