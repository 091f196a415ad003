#include "App/ProjectWindow.h"
#include "Board/ColumnSettingsSheet.h"
#include "Board/PeopleSheet.h"
#include "DevPacks/DevPackSheet.h"
#include "Import/ImportView.h"
#include "Planning/EpicDetailSheet.h"
#include "Planning/IterationsView.h"
#include "Planning/MilestoneSheet.h"
#include "Reports/BrandingSettingsView.h"
#include "Reports/ReportsSheet.h"
#include "Reports/WeeklyPackSheet.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <gtest/gtest.h>

#include "PlanningFixture.h"

// Return pressed on a side button that holds the focus ("Move right",
// "Delete…", "Weekly pack…"): a sheet with a default action does that, and
// only a sheet without one, or the window, presses the focused button.
namespace {

struct Shown {
    PlanningFixture& f;
    QWidget host;
    ProjectWindow* window;

    explicit Shown(PlanningFixture& fixture) : f(fixture)
    {
        auto* layout = new QVBoxLayout(&host);
        window = new ProjectWindow(f.context, *f.project);
        layout->addWidget(window);
        host.resize(1280, 800);
        host.show();
        host.activateWindow();
        QApplication::setActiveWindow(&host);
        QApplication::processEvents();
    }
};

// Gives `button` the focus in its window, which becomes the active one, as a
// Tab there would.
void focusIn(QWidget* button)
{
    QWidget* window = button->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    button->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

} // namespace

TEST(SheetReturn, ReturnOnAFocusedSideButtonPressesTheSheetsDefaultOrTheButtonWhereThereIsNone)
{
    struct Case {
        const char* name;
        // Opens the sheet and returns the side button, given the focus next.
        std::function<QPushButton*(Shown&)> open;
        // What Return has done once the event loop has run.
        std::function<void(Shown&)> expect;
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::vector<Case> cases{
        {"column settings: Save, not Move right",
         [](Shown& s) {
             s.window->editColumn(s.f.backlog);
             return s.window->columnSheet()->moveRightButton();
         },
         [](Shown& s) {
             EXPECT_EQ(s.window->columnSheet(), nullptr);
             EXPECT_EQ(s.f.backlog->position(), 0);
         }},
        {"import: Import, not Choose file…",
         [&](Shown& s) {
             const QString path = folder.filePath("tickets.csv");
             QFile file(path);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("title\nOne\nTwo\n");
             file.close();
             s.window->openImport();
             ImportView* view = s.window->importView();
             view->chooseButton()->click();
             view->openPanel()->selectFile(path);
             static_cast<QDialog*>(view->openPanel())->accept();
             QApplication::processEvents();
             return view->chooseButton();
         },
         [](Shown& s) {
             ASSERT_NE(s.window->importView(), nullptr);
             ASSERT_TRUE(s.window->importView()->report().has_value());
             EXPECT_EQ(s.window->importView()->report()->imported, 2);
             EXPECT_EQ(s.window->importView()->openPanel(), nullptr);
         }},
        {"reports: Save PDF…, not Weekly pack…",
         [](Shown& s) {
             s.window->openReports();
             return s.window->reportsSheet()->weeklyButton();
         },
         [](Shown& s) {
             // The report is being built for its save panel.
             ReportsSheet* sheet = s.window->reportsSheet();
             EXPECT_TRUE(sheet->working() || sheet->savePanel() != nullptr);
             EXPECT_EQ(sheet->weeklySheet(), nullptr);
         }},
        {"branding: Done, not Choose logo",
         [](Shown& s) {
             s.window->openReports();
             s.window->reportsSheet()->showBranding();
             return s.window->reportsSheet()->brandingSheet()->findChild<BrandingSettingsView*>()->chooseButton();
         },
         [](Shown& s) {
             EXPECT_EQ(s.window->reportsSheet()->brandingSheet(), nullptr);
             EXPECT_EQ(s.window->reportsSheet()->findChild<QFileDialog*>(), nullptr);
         }},
        {"epic: Save, not Delete epic…",
         [](Shown& s) {
             s.window->openEpic(s.f.epic("Payments"));
             return s.window->epicSheet()->deleteButton();
         },
         [](Shown& s) {
             EXPECT_EQ(s.window->epicSheet(), nullptr);
             EXPECT_EQ(s.f.project->epics().size(), 1u);
         }},
        {"people: Done, not Add",
         [](Shown& s) {
             s.window->showPeople();
             s.window->peopleSheet()->addField()->setText("Ann Lee");
             return s.window->peopleSheet()->addButton();
         },
         [](Shown& s) { EXPECT_EQ(s.window->peopleSheet(), nullptr); }},
        // Without a default action the focused button is pressed.
        {"weekly pack: the focused Close",
         [](Shown& s) {
             s.window->openReports();
             s.window->reportsSheet()->showWeeklyPack();
             return s.window->reportsSheet()->weeklySheet()->closeButton();
         },
         [](Shown& s) { EXPECT_EQ(s.window->reportsSheet()->weeklySheet(), nullptr); }},
        {"development packs: the focused Close",
         [](Shown& s) {
             s.window->showDevPacks();
             return s.window->devPackSheet()->closeButton();
         },
         [](Shown& s) { EXPECT_EQ(s.window->devPackSheet(), nullptr); }},
        {"iterations: the focused New iteration of the window",
         [](Shown& s) {
             s.window->setViewMode(ProjectViewMode::iterations);
             return qobject_cast<IterationsView*>(s.window->content())->newButton();
         },
         [](Shown& s) { EXPECT_NE(qobject_cast<IterationsView*>(s.window->content())->newSheet(), nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanningFixture f;
        Shown shown(f);
        QPushButton* side = c.open(shown);
        ASSERT_NE(side, nullptr);
        focusIn(side);
        ASSERT_TRUE(side->hasFocus());
        QTest::keyClick(side, Qt::Key_Return);
        QApplication::processEvents();
        c.expect(shown);
    }
}

TEST(SheetReturn, ReturnSavesTheMilestoneSheetRatherThanAskingToDelete)
{
    PlanningFixture f;
    Milestone* milestone = f.service.createMilestone(*f.project, "Beta", f.daysFromToday(20), nullptr, QString());
    QWidget host;
    host.show();
    int deleted = 0;
    QPointer<MilestoneSheet> sheet = new MilestoneSheet(
        f.context, *f.project, milestone, [&](Milestone&) { ++deleted; }, &host);
    sheet->show();
    focusIn(sheet->deleteButton());
    QTest::keyClick(sheet->deleteButton(), Qt::Key_Return);
    QApplication::processEvents();
    // Saved and closed, with no confirmation of a delete asked for.
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(f.project->milestones().size(), 1u);
    EXPECT_EQ(host.findChild<QMessageBox*>(), nullptr);
}
