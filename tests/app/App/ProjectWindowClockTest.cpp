#include "App/ProjectWindow.h"
#include "Board/CalendarView.h"
#include "Board/ColumnView.h"
#include "Board/ProjectWindowBoard.h"
#include "Board/TicketDetailView.h"
#include "Board/TicketDetailsSection.h"
#include "Forecast/ForecastView.h"
#include "Kit/Clock.h"
#include "Model/CivilDateConversions.h"
#include "Planning/IterationPanel.h"
#include "Planning/IterationsView.h"
#include "Planning/MilestoneSheet.h"
#include "Planning/RoadmapView.h"
#include "Reports/ReportsSheet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "PlanningFixture.h"

// A window given a clock hands that one clock to every tab and sheet, so that
// pinning it pins the time of the whole window: what they stamp, and the today
// they show.
TEST(ProjectWindowClock, EveryTabAndSheetWorksAtTheWindowsTime)
{
    PlanningFixture f;
    // Years away from the day the suite runs, at midday UTC, so that the day is
    // the same one in every time zone the suite runs in.
    const Instant pinned = Instant::fromDateTime(QDateTime(QDate(2031, 3, 12), QTime(12, 0), Qt::UTC));
    const QDate pinnedDay = f.calendar.dayOf(pinned);
    ProjectWindow window(f.context, *f.project, nullptr, Clock::fixed(pinned));
    window.resize(1300, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();

    // Board: a card added in a column is created at that time.
    ColumnView* backlog = window.board()->columnView(f.backlog);
    backlog->addField()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(backlog->addField(), "Pinned");
    QTest::keyClick(backlog->addField(), Qt::Key_Return);
    ASSERT_EQ(f.backlog->activeTickets().size(), 1u);
    Ticket* ticket = f.backlog->activeTickets().front();
    EXPECT_EQ(ticket->createdAt(), pinned);

    // The ticket editor: a move is recorded at that time.
    window.openTicket(ticket);
    TicketDetailView* editor = window.ticketEditor();
    ASSERT_NE(editor, nullptr);
    QComboBox* column = editor->detailsSection()->columnPicker();
    column->setFocus(Qt::TabFocusReason);
    QTest::keyClick(column, Qt::Key_Down);
    ASSERT_EQ(ticket->column(), f.inProgress);
    EXPECT_EQ(ticket->sortedEvents().back()->at(), pinned);
    EXPECT_EQ(ticket->startedAt(), pinned);
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ticketEditor() == nullptr; }));

    window.setViewMode(ProjectViewMode::calendar);
    auto* calendar = qobject_cast<CalendarView*>(window.content());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->titleLabel()->text(), CalendarView::monthTitle(pinnedDay));

    window.setViewMode(ProjectViewMode::forecast);
    auto* forecast = qobject_cast<ForecastView*>(window.content());
    ASSERT_NE(forecast, nullptr);
    EXPECT_EQ(forecast->asOfLabel()->text(), "As of " + displayText(civilDateUTC(pinned)) + " (UTC)");

    // Iterations: starting one stamps that time.
    Iteration* sprint = f.iteration("Sprint 1");
    window.setViewMode(ProjectViewMode::iterations);
    auto* iterations = qobject_cast<IterationsView*>(window.content());
    ASSERT_NE(iterations, nullptr);
    ASSERT_NE(iterations->panel(), nullptr);
    QTest::mouseClick(iterations->panel()->button("Start iteration"), Qt::LeftButton);
    EXPECT_EQ(sprint->startedAt(), pinned);

    // Roadmap: a new milestone starts on that day.
    window.setViewMode(ProjectViewMode::roadmap);
    auto* roadmap = qobject_cast<RoadmapView*>(window.content());
    ASSERT_NE(roadmap, nullptr);
    roadmap->showNewMilestone();
    ASSERT_NE(roadmap->milestoneSheet(), nullptr);
    EXPECT_EQ(roadmap->milestoneSheet()->datePicker()->date(), pinnedDay);
    roadmap->milestoneSheet()->close();

    // Reports: the period runs up to that day.
    window.openReports();
    ASSERT_NE(window.reportsSheet(), nullptr);
    EXPECT_EQ(window.reportsSheet()->options(), ReportOptions::lastDays(14, pinned));
    window.reportsSheet()->close();
}
