#include "Board/AddColumnSheet.h"
#include "Board/ColumnSettingsSheet.h"
#include "Board/DemoProject.h"
#include "Board/FilterBar.h"
#include "Forecast/ForecastView.h"
#include "Planning/EpicDetailSheet.h"
#include "Planning/IterationCloseSheet.h"
#include "Planning/IterationFormSheet.h"
#include "Planning/MilestoneSheet.h"
#include "Reports/ReportsSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QListWidget>
#include <QScrollArea>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "FakeReportMaker.h"
#include "TicketEditorFixture.h"
#include "WheelSupport.h"

// Resting the pointer on a picker, date field or stepper and turning the wheel,
// as a user scrolling a form does, in every window that has one: nothing is
// stored, no control changes, and the pane around it scrolls.

namespace {

// The demo project, a user's first sight of the application, with an active
// iteration and a milestone so that every sheet has something to show.
struct DemoFixture {
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    BoardService service{context};
    Instant now = Instant::now();
    Project* project = DemoProject::build(service, now);
    Iteration* iteration = [this] {
        Iteration* made = service.createIteration(*project, QStringLiteral("Sprint 9"), QString(), now,
                                                  now.addingSeconds(13 * 86400));
        service.startIteration(*made, now);
        // Open tickets, so that closing asks where they go.
        for (Ticket* open : project->tickets())
            if (open->column() && open->column()->type() == ColumnType::inProgress)
                service.setIteration(*open, made);
        return made;
    }();
    Milestone* milestone = service.createMilestone(*project, QStringLiteral("Launch"), now.addingSeconds(30 * 86400),
                                                   project->epics().at(0), QString());

    Ticket* ticket(qint64 number) const
    {
        for (Ticket* candidate : project->tickets())
            if (candidate->number() == number)
                return candidate;
        return nullptr;
    }
};

// Shows `window` small enough that its form scrolls.
void showSmall(QWidget* window, QSize size = QSize(620, 420))
{
    window->resize(size);
    window->show();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

} // namespace

TEST(WheelOverForms, TheTicketEditorScrollsPastItsPickersAndChangesNothing)
{
    DemoFixture f;
    Ticket* ticket = f.ticket(15);
    ASSERT_TRUE(ticket);
    const QString column = ticket->column()->name();
    const TicketPriority priority = ticket->priority();
    const auto events = ticket->events().size();
    const std::optional<Instant> completed = ticket->completedAt();
    EditorWindow window(f.context, *f.project);
    TicketDetailView* editor = window.open(ticket);
    ASSERT_TRUE(editor);
    showSmall(editor, QSize(900, 500));

    // Column, priority, assignee, epic, iteration, due date, link kind and target.
    EXPECT_GE(expectWheelPassesEveryControl(editor, f.context), 8);
    EXPECT_EQ(ticket->column()->name(), column);
    EXPECT_EQ(ticket->priority(), priority);
    EXPECT_EQ(ticket->events().size(), events);
    EXPECT_EQ(ticket->completedAt(), completed);

    // The right pane rolled from top to bottom with the pointer resting in
    // one place: pickers pass under it and none of them stops the scrolling.
    QScrollBar* bar = editor->rightForm()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    QWidget* rest = editor->rightForm()->viewport();
    for (int notch = 0; notch < 100 && bar->value() < bar->maximum(); ++notch) {
        const int position = bar->value();
        turnWheel(rest, -1);
        ASSERT_GT(bar->value(), position) << "stopped at notch " << notch;
    }
    EXPECT_EQ(ticket->column()->name(), column);
    EXPECT_FALSE(f.context.hasChanges());
}

TEST(WheelOverForms, TheFilterBarKeepsItsFilter)
{
    DemoFixture f;
    ProjectWindow window(f.context, *f.project);
    showSmall(&window, QSize(1024, 700));
    ASSERT_TRUE(window.filterBar()->isVisible());
    EXPECT_GE(expectWheelPassesEveryControl(window.filterBar(), f.context), 5);
}

TEST(WheelOverForms, TheForecastTabKeepsItsDates)
{
    DemoFixture f;
    ForecastView view(f.context, *f.project);
    showSmall(&view, QSize(700, 420));
    if (!view.commitmentToggle()->isChecked())
        QTest::mouseClick(view.commitmentToggle(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, view.commitmentToggle()->height() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(view.commitmentPicker()->isVisible());
    const std::optional<Instant> committed = f.project->committedDate();
    ASSERT_TRUE(committed);

    EXPECT_GE(expectWheelPassesEveryControl(&view, f.context), 1);
    EXPECT_EQ(f.project->committedDate(), committed);

    view.modeButton(ForecastMode::byDate)->click();
    QApplication::processEvents();
    ASSERT_TRUE(view.targetPicker()->isVisible());
    EXPECT_GE(expectWheelPassesEveryControl(&view, f.context), 2);
    EXPECT_EQ(f.project->committedDate(), committed);
}

TEST(WheelOverForms, EverySheetKeepsItsFields)
{
    DemoFixture f;
    FakeReportMaker reports;
    struct Case {
        const char* name;
        std::function<QDialog*()> open;
        int controls;
    };
    const Case cases[] = {
        {"column settings", [&] { return new ColumnSettingsSheet(f.context, *f.project->sortedColumns()[2]); }, 1},
        {"add column", [&] { return new AddColumnSheet(f.context, *f.project); }, 1},
        {"milestone", [&] { return new MilestoneSheet(f.context, *f.project, f.milestone, [](Milestone&) {}); }, 2},
        {"new iteration", [&] { return new IterationFormSheet(f.context, *f.project, nullptr, {}); }, 2},
        {"close iteration", [&] { return new IterationCloseSheet(f.context, *f.project, *f.iteration); }, 1},
        {"epic", [&] { return new EpicDetailSheet(f.context, *f.project->epics().at(0), {}); }, 2},
        {"reports",
         [&] {
             auto* sheet = new ReportsSheet(f.context, *f.project, nullptr, reports.maker());
             // The kind that asks for a period.
             const auto found = sheet->kindList()->findItems(title(ReportKind::completed), Qt::MatchExactly);
             if (!found.isEmpty())
                 sheet->kindList()->setCurrentItem(found.front());
             return sheet;
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> sheet(c.open());
        showSmall(sheet.get(), sheet->minimumSizeHint().expandedTo(QSize(200, 200)));
        EXPECT_GE(expectWheelPassesEveryControl(sheet.get(), f.context), c.controls);
    }
}
