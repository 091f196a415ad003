#include "App/MainWindow.h"
#include "App/NewProjectSheet.h"
#include "App/ProjectWindow.h"
#include "App/RootView.h"
#include "Board/ColumnSettingsSheet.h"
#include "Board/PeopleSheet.h"
#include "Board/ProjectWindowBoard.h"
#include "Board/RowsShownNote.h"
#include "Board/TicketCard.h"
#include "Board/TicketChecklistSection.h"
#include "Board/TicketCommentsSection.h"
#include "Board/TicketDetailView.h"
#include "Board/TicketLinksSection.h"
#include "Import/ImportView.h"
#include "Kit/ScreenFit.h"
#include "Planning/EpicDetailSheet.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "PlanningFixture.h"
#include "RealDesktop.h"
#include "ScreenshotSupport.h"

// The keyboard as a user meets it on a desktop: keys pressed on a keyboard
// reach the window the window manager gave the focus, the main window at
// launch and each sheet as it opens over it. They run in a second run of this
// program on a virtual display of its own with openbox, at a laptop's size and
// on a small screen.
namespace {

const char* innerMarker = "VENDRIMO_REAL_KEYBOARD";

void runOnScreen(QSize size, const QString& inner = QStringLiteral("RealKeyboard.Inner"))
{
    runOnDesktop(innerMarker, size, inner);
}

// The whole screen, window frames included, when pictures are asked for.
void shootScreen(const QString& name) { shootScreen(QStringLiteral("keyboard"), name); }

} // namespace

TEST(RealKeyboard, OnALaptopScreen)
{
    if (qEnvironmentVariableIsSet(innerMarker))
        GTEST_SKIP() << "runs the keys in a second process";
    runOnScreen(QSize(1440, 900));
}

TEST(RealKeyboard, OnASmallScreen)
{
    if (qEnvironmentVariableIsSet(innerMarker))
        GTEST_SKIP() << "runs the keys in a second process";
    runOnScreen(QSize(1024, 700));
}

TEST(RealKeyboard, Inner)
{
    if (!qEnvironmentVariableIsSet(innerMarker))
        GTEST_SKIP() << "the second process of RealKeyboard";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    Desktop desktop;
    RealInput& input = desktop.input;
    ASSERT_TRUE(input.isConnected());

    PlanningFixture f;
    Epic* epic = f.epic("Payments");
    Ticket* first = f.add("Audit the payment provider's webhook retries", f.backlog);
    f.add("Ship the release notes", f.inProgress);
    f.context.save();

    // Launch: the keyboard belongs to the board's first card, not to the
    // sidebar's "+", whose menu Return or Space would open.
    MainWindow window(f.context);
    ASSERT_TRUE(launches(window));
    auto* project = qobject_cast<ProjectWindow*>(window.rootView()->projectView());
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<TicketCard*>(QApplication::focusWidget()) != nullptr; }))
        << "the focus is on "
        << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
    EXPECT_EQ(qobject_cast<TicketCard*>(QApplication::focusWidget())->ticket(), first);
    shootScreen("launch");
    ASSERT_TRUE(input.key(Qt::Key_Return));
    EXPECT_FALSE(window.rootView()->newProjectMenuButton()->menu()->isVisible());
    ASSERT_TRUE(becomesActive(project->ticketEditor())) << "Return opens the card with the focus";
    EXPECT_EQ(project->selectedTicket(), first);
    // In the editor Return is Done.
    ASSERT_TRUE(input.key(Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return project->ticketEditor() == nullptr; }))
        << "the focus is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing") << " "
        << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "");
    ASSERT_TRUE(becomesActive(&window));

    // A comment typed, then Tab to Post: Return posts it, and the editor stays.
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<TicketCard*>(QApplication::focusWidget()) != nullptr; }));
    ASSERT_TRUE(input.key(Qt::Key_Return));
    QPointer<TicketDetailView> editor = project->ticketEditor();
    ASSERT_TRUE(becomesActive(editor));
    Ticket* opened = project->selectedTicket();
    ASSERT_NE(opened, nullptr);
    TicketCommentsSection* comments = editor->commentsSection();
    comments->newCommentField()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(input.type("Client confirmed the launch date"));
    ASSERT_TRUE(input.key(Qt::Key_Tab));
    EXPECT_TRUE(comments->postButton()->hasFocus());
    shootScreen("post-focused");
    ASSERT_TRUE(input.key(Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->comments().size() == 1; })) << "Return is Post";
    EXPECT_EQ(opened->comments().at(0)->body(), "Client confirmed the launch date");
    QTest::qWait(200);
    EXPECT_TRUE(editor && editor->isVisible()) << "the editor stays open";
    shootScreen("comment-posted");
    ASSERT_TRUE(input.key(Qt::Key_Escape));
    ASSERT_TRUE(QTest::qWaitFor([&] { return project->ticketEditor() == nullptr; }));
    ASSERT_TRUE(becomesActive(&window));

    // People: a name typed, then Tab to Add: Return adds the person, and the sheet stays.
    project->showPeople();
    PeopleSheet* people = project->peopleSheet();
    ASSERT_TRUE(becomesActive(people));
    people->addField()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(input.type("Cleo Vance"));
    ASSERT_TRUE(input.key(Qt::Key_Tab));
    EXPECT_TRUE(people->addButton()->hasFocus());
    ASSERT_TRUE(input.key(Qt::Key_Return));
    const auto cleo = [&] { return f.context.fetch<Person>([](const Person& p) { return p.name() == "Cleo Vance"; }); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return cleo().size() == 1; })) << "Return is Add";
    EXPECT_EQ(project->peopleSheet(), people);
    shootScreen("person-added");
    ASSERT_TRUE(input.key(Qt::Key_Escape));
    ASSERT_TRUE(QTest::qWaitFor([&] { return project->peopleSheet() == nullptr; }));
    ASSERT_TRUE(becomesActive(&window));

    // Column settings: a click on Move right moves at once and leaves the
    // keyboard where it was, so Return then saves and closes, moving no more.
    project->editColumn(f.backlog);
    ColumnSettingsSheet* columns = project->columnSheet();
    ASSERT_TRUE(becomesActive(columns));
    ASSERT_TRUE(input.click(*columns->moveRightButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.backlog->position() == 1; }));
    EXPECT_FALSE(columns->moveRightButton()->hasFocus());
    shootScreen("column-moved");
    ASSERT_TRUE(input.key(Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return project->columnSheet() == nullptr; })) << "Return is Save";
    EXPECT_EQ(f.backlog->position(), 1);
    ASSERT_TRUE(becomesActive(&window));

    // The epic sheet: Return on "Delete epic…" asks first; Escape keeps the epic.
    project->openEpic(epic);
    QPointer<EpicDetailSheet> epicSheet = project->epicSheet();
    ASSERT_TRUE(becomesActive(epicSheet));
    epicSheet->deleteButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(input.key(Qt::Key_Return));
    ASSERT_TRUE(becomesActive(epicSheet->deleteConfirmation())) << "Return is Delete epic…";
    ASSERT_TRUE(input.key(Qt::Key_Escape));
    ASSERT_TRUE(QTest::qWaitFor([&] { return epicSheet->deleteConfirmation() == nullptr; }));
    ASSERT_TRUE(becomesActive(epicSheet));
    ASSERT_TRUE(input.key(Qt::Key_Escape));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !epicSheet || !epicSheet->isVisible(); }));
    EXPECT_EQ(f.project->epics().size(), 1u);
    ASSERT_TRUE(becomesActive(&window));

    // A new project: a name typed, then Tab to Cancel: Return creates nothing.
    const std::size_t projects = f.context.fetch<Project>().size();
    window.rootView()->showNewProject();
    QPointer<NewProjectSheet> newProject = window.rootView()->newProjectSheet();
    ASSERT_TRUE(becomesActive(newProject));
    newProject->nameField()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(input.type("Website relaunch"));
    for (int tabs = 0; tabs < 6 && !newProject->cancelButton()->hasFocus(); ++tabs)
        ASSERT_TRUE(input.key(Qt::Key_Tab));
    ASSERT_TRUE(newProject->cancelButton()->hasFocus());
    shootScreen("new-project-cancel");
    ASSERT_TRUE(input.key(Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !newProject || !newProject->isVisible(); })) << "Return is Cancel";
    EXPECT_EQ(f.context.fetch<Project>().size(), projects);
    ASSERT_TRUE(becomesActive(&window));

    // Import: Return on "Choose file…" opens the chooser; once a file is
    // loaded the keyboard is on Import, so Return imports, then closes.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("tickets.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("title\nOne\nTwo\nThree\nFour\n");
    file.close();
    project->openImport();
    ImportView* import = project->importView();
    ASSERT_TRUE(becomesActive(import));
    EXPECT_TRUE(import->chooseButton()->hasFocus());
    ASSERT_TRUE(input.key(Qt::Key_Return));
    ASSERT_TRUE(becomesActive(import->openPanel())) << "Return on Choose file… opens the chooser";
    ASSERT_TRUE(input.type(path));
    ASSERT_TRUE(input.key(Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return import->openPanel() == nullptr && import->isActiveWindow() && !import->isReading(); }));
    EXPECT_EQ(import->summaryLabel()->text(), "4 tickets ready to import, 0 rows skipped.");
    EXPECT_TRUE(import->importButton()->hasFocus());
    shootScreen("import-loaded");
    ASSERT_TRUE(input.key(Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return import->report().has_value(); })) << "Return is Import";
    EXPECT_EQ(import->report()->imported, 4);
    EXPECT_EQ(import->openPanel(), nullptr);
    ASSERT_TRUE(input.key(Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return project->importView() == nullptr; })) << "then Close";
    EXPECT_EQ(f.backlog->activeTickets().size(), 5u);
}

TEST(RealKeyboard, AfterAClick)
{
    if (qEnvironmentVariableIsSet(innerMarker))
        GTEST_SKIP() << "runs the clicks in a second process";
    runOnScreen(QSize(1440, 900), QStringLiteral("RealKeyboard.AfterAClickInner"));
}

// A click on a button beside a field (Add, Post), as the window system
// delivers it, leaves the keyboard in that field, and one on Show more where
// it was; after a sheet that made or removed something, it is on the board.
TEST(RealKeyboard, AfterAClickInner)
{
    if (!qEnvironmentVariableIsSet(innerMarker))
        GTEST_SKIP() << "the second process of RealKeyboard.AfterAClick";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    Desktop desktop;
    RealInput& input = desktop.input;
    ASSERT_TRUE(input.isConnected());

    PlanningFixture f;
    Ticket* ticket = f.add("Audit the payment provider's webhook retries", f.backlog);
    for (int i = 0; i < 60; ++i)
        f.context.insert(std::make_unique<ChecklistItem>(QStringLiteral("Step %1").arg(i), i))->setTicket(ticket);
    Ticket* other = f.add("Ship the release notes", f.inProgress);
    Ticket* third = f.add("Rotate the signing keys", f.inProgress);
    BoardColumn* review = f.service.addColumn(*f.project, "Review", ColumnType::inProgress, std::nullopt);
    f.context.save();

    MainWindow window(f.context);
    ASSERT_TRUE(launches(window));
    auto* project = qobject_cast<ProjectWindow*>(window.rootView()->projectView());
    ASSERT_NE(project, nullptr);
    project->openTicket(ticket);
    QPointer<TicketDetailView> editor = project->ticketEditor();
    ASSERT_TRUE(becomesActive(editor));
    const auto clickInView = [&](QScrollArea* form, QWidget* button) {
        form->ensureWidgetVisible(button);
        QTest::qWait(50);
        return input.click(*button);
    };
    const auto focusName = [] {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName().toStdString() : std::string("nothing");
    };

    // The checklist's Add, clicked: the next keys land in its field.
    TicketChecklistSection* checklist = editor->checklistSection();
    checklist->newItemField()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(input.type("Mouse add"));
    ASSERT_TRUE(clickInView(editor->leftForm(), checklist->addButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticket->checklistTotal() == 61; }));
    ASSERT_TRUE(input.type("typed next"));
    EXPECT_EQ(checklist->newItemField()->text(), "typed next") << "the focus is on " << focusName();
    shootScreen("checklist-added-by-click");

    // Show more, clicked: the keyboard stays in the field it was in.
    ASSERT_TRUE(clickInView(editor->leftForm(), checklist->rowsShownNote()->moreButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return checklist->rows().size() == 61u; }));
    ASSERT_TRUE(input.type(" again"));
    EXPECT_EQ(checklist->newItemField()->text(), "typed next again") << "the focus is on " << focusName();

    // Post, clicked: the next keys land in the comment field.
    TicketCommentsSection* comments = editor->commentsSection();
    comments->newCommentField()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(input.type("Mouse post"));
    ASSERT_TRUE(clickInView(editor->leftForm(), comments->postButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticket->comments().size() == 1; }));
    ASSERT_TRUE(input.type("typed next"));
    EXPECT_EQ(comments->newCommentField()->text(), "typed next") << "the focus is on " << focusName();

    // Add link, by Return and by a click: the keyboard is back on the ticket
    // picker, never on "Add file…", where a second Return would open a chooser.
    TicketLinksSection* links = editor->linksSection();
    const auto choose = [&](const Ticket* target) {
        QComboBox* picker = links->targetPicker();
        const int index = picker->findText(target->referenceCode(), Qt::MatchStartsWith);
        ASSERT_GT(index, 0);
        picker->setCurrentIndex(index);
        emit picker->activated(index);
    };
    choose(other);
    links->addButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(input.key(Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return links->linkCount() == 1; }));
    EXPECT_TRUE(links->targetPicker()->hasFocus()) << "the focus is on " << focusName();
    shootScreen("link-added-by-return");
    links->kindPicker()->setFocus(Qt::TabFocusReason);
    choose(third);
    ASSERT_TRUE(clickInView(editor->rightForm(), links->addButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return links->linkCount() == 2; }));
    EXPECT_TRUE(links->targetPicker()->hasFocus()) << "the focus is on " << focusName();
    ASSERT_TRUE(input.key(Qt::Key_Escape));
    ASSERT_TRUE(QTest::qWaitFor([&] { return project->ticketEditor() == nullptr; }));
    ASSERT_TRUE(becomesActive(&window));

    const auto onBoardOf = [&](ProjectWindow* shown) {
        QWidget* focused = QApplication::focusWidget();
        return shown && shown->board() && focused && shown->board()->isAncestorOf(focused);
    };
    // Delete column, clicked: the keyboard is on the board.
    project->editColumn(review);
    ColumnSettingsSheet* columns = project->columnSheet();
    ASSERT_TRUE(becomesActive(columns));
    ASSERT_TRUE(input.click(*columns->deleteButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return project->columnSheet() == nullptr; }));
    ASSERT_TRUE(becomesActive(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return onBoardOf(project); })) << "the focus is on " << focusName();
    shootScreen("column-deleted");

    // A new project, created by Return: the keyboard is on its board.
    window.rootView()->showNewProject();
    QPointer<NewProjectSheet> newProject = window.rootView()->newProjectSheet();
    ASSERT_TRUE(becomesActive(newProject));
    ASSERT_TRUE(input.type("Website relaunch"));
    ASSERT_TRUE(input.key(Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !newProject || !newProject->isVisible(); }));
    ASSERT_TRUE(becomesActive(&window));
    auto* made = qobject_cast<ProjectWindow*>(window.rootView()->projectView());
    ASSERT_NE(made, project);
    EXPECT_TRUE(QTest::qWaitFor([&] { return onBoardOf(made); })) << "the focus is on " << focusName();
    shootScreen("project-created");
}
