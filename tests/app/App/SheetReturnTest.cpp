/*
 * Checks where the keyboard focus goes and what Return does in the sheets and editors of a project
 * window. Each test builds a PlanningFixture or a lone sheet, shows it in an active window, sends
 * key or mouse events through QTest, and then looks at both the stored model and which sheets
 * remain open. Checking both sides matters, because a Return that reached the wrong button could
 * store the right thing and still close the sheet. Events are processed after each step, since
 * sheets may open, close or move the focus only once the event loop runs. Sheets that may be
 * destroyed on closing are held by QPointer or asked for again through the window.
 */
#include "App/NewProjectSheet.h"
#include "App/ProjectWindow.h"
#include "Board/ColumnSettingsSheet.h"
#include "Board/PeopleSheet.h"
#include "Board/RowsShownNote.h"
#include "Board/TicketChecklistSection.h"
#include "Board/TicketCommentsSection.h"
#include "Board/TicketDetailView.h"
#include "Board/TicketDetailsSection.h"
#include "Board/TicketLinksSection.h"
#include "DevPacks/DevPackSheet.h"
#include "Planning/EpicDetailSheet.h"
#include "Planning/IterationFormSheet.h"
#include "Planning/IterationsView.h"
#include "Planning/MilestoneSheet.h"
#include "Reports/ProjectSetupSheet.h"
#include "Reports/ReportsSheet.h"
#include "Reports/WeeklyPackSheet.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>
#include <gtest/gtest.h>

#include "PlanningFixture.h"
#include "TicketEditorFixture.h"

// Return on a button that holds the focus presses that button, as Space
// does; from a field it presses the sheet's default; and a click on a side
// button that acts at once leaves the keyboard where it was.
namespace {

// Hosts a ProjectWindow for the fixture's project in a shown, active window. It keeps a reference
// to the fixture, so the fixture must be declared first and outlive it; the tests do this, and the
// widgets go before the model they display.
struct Shown {
    PlanningFixture& f;
    QWidget host;
    ProjectWindow* window;

    explicit Shown(PlanningFixture& fixture) : f(fixture)
    {
        auto* layout = new QVBoxLayout(&host);
        // Created without a parent; adding it to the layout makes it a child of host, which then
        // deletes it.
        window = new ProjectWindow(f.context, *f.project);
        layout->addWidget(window);
        host.resize(1280, 800);
        host.show();
        host.activateWindow();
        // Qt gives a widget the focus only in the active window, so the host is made active here
        // without waiting for the window system to agree.
        QApplication::setActiveWindow(&host);
        QApplication::processEvents();
    }

    // The ticket's editor, opened.
    TicketDetailView* openTicket(Ticket* ticket)
    {
        // The editor is fetched after the events have run, and the window may report null if none
        // is open, so callers that keep it check it first.
        window->openTicket(ticket);
        QApplication::processEvents();
        return window->ticketEditor();
    }
};

// Gives `button` the focus in its window, which becomes the active one, as a
// Tab there would.
void focusIn(QWidget* button)
{
    QWidget* window = button->window();
    // The window is activated before setFocus, because in an inactive window setFocus only notes
    // which widget gets the focus later, and hasFocus would stay false.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    button->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

// A click on `button` as the window system delivers one: to its window, at
// the button, so that Qt gives the focus as it does for the user's clicks.
void clickThroughWindow(QScrollArea* form, QWidget* button)
{
    // Scrolls the button into view first. The click goes to a point and not to a widget, so a
    // button outside the visible part would let it land on whatever lies there.
    form->ensureWidgetVisible(button);
    QApplication::processEvents();
    QWidget* window = button->window();
    // Uses the QWindow form of mouseClick, which needs a window that has been shown. The button's
    // centre is mapped to window coordinates: a button of 81 by 25 at (400, 300) is clicked at
    // (440, 312).
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      button->mapTo(window, button->rect().center()));
    QApplication::processEvents();
}

} // namespace

// The button Return pressed, given the focus by Tab, and the window's own
// button where Return opens a sheet.
TEST(SheetReturn, ReturnPressesTheFocusedButtonAndTheSheetStaysAsThatButtonLeavesIt)
{
    // One row of the table. The two functions are separate so that the loop can put the focus and
    // the key press between them, the same way for each row.
    struct Case {
        const char* name;
        // Opens the sheet, types what a user would, and returns the button given the focus next.
        std::function<QPushButton*(Shown&)> open;
        // What Return has done once the event loop has run.
        std::function<void(Shown&)> expect;
    };
    // Both helpers look their object up afresh on each call, so the checks after Return read the
    // current state and not a pointer kept from before it.
    const auto editorOf = [](Shown& s) { return s.openTicket(s.f.backlog->activeTickets().front()); };
    const auto ticketOf = [](Shown& s) { return s.f.backlog->activeTickets().front(); };
    const std::vector<Case> cases{
        {"editor: Post posts the typed comment",
         [&](Shown& s) {
             TicketCommentsSection* comments = editorOf(s)->commentsSection();
             comments->newCommentField()->setText("Client confirmed the launch date");
             return comments->postButton();
         },
         [&](Shown& s) {
             // The editor still being open shows that Return pressed Post and did not also reach
             // Done, which would have closed it. An ASSERT in these functions leaves only the
             // function, not the whole test.
             ASSERT_NE(s.window->ticketEditor(), nullptr);
             // Exactly one comment, so a Return handled twice, by the button and again by the
             // field or sheet, would fail here.
             ASSERT_EQ(ticketOf(s)->comments().size(), 1u);
             EXPECT_EQ(ticketOf(s)->comments().at(0)->body(), "Client confirmed the launch date");
             EXPECT_TRUE(s.window->ticketEditor()->commentsSection()->newCommentField()->text().isEmpty());
             // The emptied field has the keyboard back, not the control after Post.
             EXPECT_TRUE(s.window->ticketEditor()->commentsSection()->newCommentField()->hasFocus());
         }},
        {"editor: the checklist's Add adds the step",
         [&](Shown& s) {
             TicketChecklistSection* checklist = editorOf(s)->checklistSection();
             checklist->newItemField()->setText("Check the refunds");
             return checklist->addButton();
         },
         [&](Shown& s) {
             ASSERT_NE(s.window->ticketEditor(), nullptr);
             ASSERT_EQ(ticketOf(s)->checklist().size(), 1u);
             EXPECT_EQ(ticketOf(s)->checklist().at(0)->title(), "Check the refunds");
             EXPECT_TRUE(s.window->ticketEditor()->checklistSection()->newItemField()->hasFocus());
         }},
        {"editor: New person's Add creates and assigns the person",
         [&](Shown& s) {
             TicketDetailsSection* details = editorOf(s)->detailsSection();
             details->newPersonField()->setText("Cleo Vance");
             return details->addPersonButton();
         },
         [&](Shown& s) {
             ASSERT_NE(s.window->ticketEditor(), nullptr);
             ASSERT_NE(ticketOf(s)->assignee(), nullptr);
             EXPECT_EQ(ticketOf(s)->assignee()->name(), "Cleo Vance");
         }},
        {"editor: New epic's Add creates the epic",
         [&](Shown& s) {
             TicketDetailsSection* details = editorOf(s)->detailsSection();
             details->newEpicField()->setText("Refunds");
             return details->addEpicButton();
         },
         [&](Shown& s) {
             ASSERT_NE(s.window->ticketEditor(), nullptr);
             ASSERT_NE(ticketOf(s)->epic(), nullptr);
             EXPECT_EQ(ticketOf(s)->epic()->name(), "Refunds");
         }},
        {"editor: Add link links the picked ticket",
         [&](Shown& s) {
             TicketLinksSection* links = editorOf(s)->linksSection();
             // The picker is set by the text of its entry 1. The backlog's second ticket, added in
             // the loop below, is there to be the other end of the link.
             EXPECT_TRUE(choose(links->targetPicker(), links->targetPicker()->itemText(1)));
             return links->addButton();
         },
         [&](Shown& s) {
             ASSERT_NE(s.window->ticketEditor(), nullptr);
             EXPECT_EQ(ticketOf(s)->outgoingLinks().size(), 1u);
         }},
        {"people: Add creates the typed person",
         [](Shown& s) {
             s.window->showPeople();
             s.window->peopleSheet()->addField()->setText("Ann Lee");
             return s.window->peopleSheet()->addButton();
         },
         [](Shown& s) {
             ASSERT_NE(s.window->peopleSheet(), nullptr);
             EXPECT_TRUE(s.window->peopleSheet()->addField()->text().isEmpty());
             EXPECT_TRUE(s.window->peopleSheet()->addField()->hasFocus());
             // Fetches by name from the whole context, so the person must really be stored and
             // must be there once.
             const auto named = s.f.context.fetch<Person>([](const Person& p) { return p.name() == "Ann Lee"; });
             EXPECT_EQ(named.size(), 1u);
         }},
        {"column settings: Move right moves and the sheet stays",
         [](Shown& s) {
             s.window->editColumn(s.f.backlog);
             return s.window->columnSheet()->moveRightButton();
         },
         [](Shown& s) {
             EXPECT_NE(s.window->columnSheet(), nullptr);
             EXPECT_EQ(s.f.backlog->position(), 1);
         }},
        {"new iteration: Cancel saves nothing",
         [](Shown& s) {
             s.window->setViewMode(ProjectViewMode::iterations);
             auto* view = qobject_cast<IterationsView*>(s.window->content());
             view->newButton()->click();
             // The click only asks for the sheet; events run before newSheet is used.
             QApplication::processEvents();
             view->newSheet()->nameField()->setText("Sprint 1");
             return view->newSheet()->cancelButton();
         },
         [](Shown& s) {
             EXPECT_EQ(qobject_cast<IterationsView*>(s.window->content())->newSheet(), nullptr);
             // The typed name was discarded with the sheet, so the project still has no
             // iterations.
             EXPECT_TRUE(s.f.project->iterations().empty());
         }},
        {"project setup: Cancel keeps the stored client",
         [](Shown& s) {
             s.window->showProjectSetup();
             s.window->projectSetupSheet()->clientNameField()->setText("Dana Client");
             return s.window->projectSetupSheet()->cancelButton();
         },
         [](Shown& s) {
             EXPECT_EQ(s.window->projectSetupSheet(), nullptr);
             EXPECT_TRUE(s.f.project->clientName().isEmpty());
         }},
        {"reports: Close closes, with no save panel",
         [](Shown& s) {
             s.window->openReports();
             return s.window->reportsSheet()->closeButton();
         },
         [](Shown& s) { EXPECT_EQ(s.window->reportsSheet(), nullptr); }},
        {"reports: Weekly pack… opens the weekly pack",
         [](Shown& s) {
             s.window->openReports();
             return s.window->reportsSheet()->weeklyButton();
         },
         [](Shown& s) {
             ReportsSheet* sheet = s.window->reportsSheet();
             ASSERT_NE(sheet, nullptr);
             EXPECT_NE(sheet->weeklySheet(), nullptr);
             // Neither running work nor a save panel: Return opened the weekly pack and did not
             // set off an export from the sheet behind it as well.
             EXPECT_FALSE(sheet->working());
             EXPECT_EQ(sheet->savePanel(), nullptr);
         }},
        {"epic: Delete epic… asks first",
         [](Shown& s) {
             s.window->openEpic(s.f.epic("Payments"));
             return s.window->epicSheet()->deleteButton();
         },
         [](Shown& s) {
             ASSERT_NE(s.window->epicSheet(), nullptr);
             EXPECT_NE(s.window->epicSheet()->deleteConfirmation(), nullptr);
             // Opening the confirmation must not delete anything yet, so the one epic created for
             // this row is still there.
             EXPECT_EQ(s.f.project->epics().size(), 1u);
         }},
        {"weekly pack: Close",
         [](Shown& s) {
             s.window->openReports();
             s.window->reportsSheet()->showWeeklyPack();
             return s.window->reportsSheet()->weeklySheet()->closeButton();
         },
         [](Shown& s) { EXPECT_EQ(s.window->reportsSheet()->weeklySheet(), nullptr); }},
        {"development packs: Close",
         [](Shown& s) {
             s.window->showDevPacks();
             return s.window->devPackSheet()->closeButton();
         },
         [](Shown& s) { EXPECT_EQ(s.window->devPackSheet(), nullptr); }},
        {"iterations: New iteration of the window",
         [](Shown& s) {
             s.window->setViewMode(ProjectViewMode::iterations);
             return qobject_cast<IterationsView*>(s.window->content())->newButton();
         },
         [](Shown& s) { EXPECT_NE(qobject_cast<IterationsView*>(s.window->content())->newSheet(), nullptr); }},
    };
    // Each row gets its own fixture and window, so a person, link or moved column from one row
    // cannot affect the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanningFixture f;
        f.add("Audit the webhook retries", f.backlog);
        f.add("Ship the release notes", f.backlog);
        Shown shown(f);
        QPushButton* button = c.open(shown);
        // This check and the focus check below end the whole test when they fail, so the remaining
        // rows do not run.
        ASSERT_NE(button, nullptr);
        focusIn(button);
        // QTest sends the key straight to the button whether or not it has the focus, so the focus
        // has to be proved first or the row would show nothing about it.
        ASSERT_TRUE(button->hasFocus());
        QTest::keyClick(button, Qt::Key_Return);
        QApplication::processEvents();
        c.expect(shown);
    }
}

TEST(SheetReturn, ReturnOnANewProjectsCancelCreatesNothing)
{
    int created = 0;
    // The callback counts how often a project is asked for. The QPointer turns null if the sheet
    // deletes itself on closing.
    QPointer<NewProjectSheet> sheet = new NewProjectSheet([&](const QString&, const QString&) {
        ++created;
        return std::optional<QString>();
    });
    sheet->show();
    sheet->nameField()->setText("Website relaunch");
    focusIn(sheet->cancelButton());
    QTest::keyClick(sheet->cancelButton(), Qt::Key_Return);
    QApplication::processEvents();
    // Both endings count as closed: the sheet deleted, or merely hidden. The delete at the end
    // covers the hidden case and does nothing on null.
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_EQ(created, 0);
    delete sheet;
}

// A side button clicked, then Return: what the sheet is for, once.
TEST(SheetReturn, AClickOnASideButtonLeavesTheKeyboardWhereItWas)
{
    PlanningFixture f;
    Shown shown(f);
    shown.window->editColumn(f.backlog);
    ColumnSettingsSheet* sheet = shown.window->columnSheet();
    focusIn(sheet->nameField());
    QTest::mouseClick(sheet->moveRightButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(f.backlog->position(), 1);
    EXPECT_TRUE(sheet->nameField()->hasFocus());
    // The key goes to whichever widget holds the focus, not to a named one. Had the click moved
    // the focus to Move right, Return would press that button again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    // The window is asked for its sheet, because the raw pointer above may dangle once Save has
    // closed it.
    EXPECT_EQ(shown.window->columnSheet(), nullptr) << "Return is Save";
    // Still 1, as after the click: Return saved and did not move the column a second time.
    EXPECT_EQ(f.backlog->position(), 1);
}

// "Show more" under a long list acts at once and leaves the editor open: a
// click on it leaves the keyboard in the title, where Return is Done.
TEST(SheetReturn, AClickOnShowMoreLeavesTheKeyboardWhereItWas)
{
    PlanningFixture f;
    Ticket* ticket = f.add("Audit the webhook retries", f.backlog);
    // Sixty steps are more than the section shows at first, so the note with its Show more button
    // is there to click.
    for (int i = 0; i < 60; ++i)
        f.context.insert(std::make_unique<ChecklistItem>(QStringLiteral("Step %1").arg(i), i))->setTicket(ticket);
    f.context.save();
    Shown shown(f);
    QPointer<TicketDetailView> editor = shown.openTicket(ticket);
    ASSERT_NE(editor, nullptr);
    focusIn(editor->titleField());
    clickThroughWindow(editor->leftForm(), editor->checklistSection()->rowsShownNote()->moreButton());
    // One click brings out the whole list, and the editor is still open to be asked for its rows.
    EXPECT_EQ(editor->checklistSection()->rows().size(), 60u);
    EXPECT_TRUE(editor->titleField()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(shown.window->ticketEditor(), nullptr) << "Return is Done";
}

// Add or Post clicked as the window system delivers a click, to the window
// at the button, not to the button: Qt would give the keyboard to the nearest
// ancestor that takes a click's focus. It stays in the field for what comes next.
TEST(SheetReturn, AClickOnAddOrPostLeavesTheKeyboardInItsField)
{
    PlanningFixture f;
    Ticket* ticket = f.add("Audit the webhook retries", f.backlog);
    f.context.save();
    Shown shown(f);
    QPointer<TicketDetailView> editor = shown.openTicket(ticket);
    ASSERT_NE(editor, nullptr);
    // Unlike the table of the first test, these rows share one open editor and hold pointers into
    // it. That works because adding or posting leaves the editor open, and each row stores a
    // different kind of thing.
    struct Case {
        const char* name;
        QScrollArea* form;
        QLineEdit* field;
        QPushButton* button;
        // Looks at the ticket itself. The first two rows want a count of exactly 1, so a click
        // handled twice would fail them.
        std::function<bool()> stored;
    };
    const std::vector<Case> cases{
        {"a checklist item", editor->leftForm(), editor->checklistSection()->newItemField(),
         editor->checklistSection()->addButton(), [&] { return ticket->checklistTotal() == 1; }},
        {"a comment", editor->leftForm(), editor->commentsSection()->newCommentField(),
         editor->commentsSection()->postButton(), [&] { return ticket->comments().size() == 1; }},
        {"a new person", editor->rightForm(), editor->detailsSection()->newPersonField(),
         editor->detailsSection()->addPersonButton(), [&] { return ticket->assignee() != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        focusIn(c.field);
        QTest::keyClicks(c.field, "Mouse add");
        clickThroughWindow(c.form, c.button);
        EXPECT_TRUE(c.stored());
        EXPECT_TRUE(c.field->hasFocus()) << "the focus is on "
                                         << (QApplication::focusWidget()
                                                 ? qPrintable(QApplication::focusWidget()->objectName())
                                                 : "nothing");
        // Typing goes to the widget that really has the focus, as a user's next keys would, and
        // not to the field by name.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClicks(focused, "typed next");
        // Proves two things at once: the field was emptied and it kept the keyboard. Left
        // unemptied, it could read "Mouse addtyped next"; with the focus elsewhere, it would lack
        // the new text.
        EXPECT_EQ(c.field->text(), "typed next");
    }
}

TEST(SheetReturn, TheMilestoneSheetSavesFromItsFieldsAndAsksBeforeADelete)
{
    PlanningFixture f;
    Milestone* milestone = f.service.createMilestone(*f.project, "Beta", f.daysFromToday(20), nullptr, QString());
    QWidget host;
    host.show();
    int deleted = 0;
    // The delete callback only counts and leaves the milestone in the store, so the counter is
    // what tells whether a delete went through. The host is the sheet's parent and deletes it at
    // the end if it is still there.
    QPointer<MilestoneSheet> sheet = new MilestoneSheet(
        f.context, *f.project, milestone, [&](Milestone&) { ++deleted; }, &host);
    sheet->show();
    focusIn(sheet->deleteButton());
    QTest::keyClick(sheet->deleteButton(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_NE(sheet->deleteConfirmation(), nullptr);
    // Turning the question down must leave the milestone sheet open, as the second half of the
    // test goes on using it.
    sheet->deleteConfirmation()->reject();
    QApplication::processEvents();
    EXPECT_EQ(deleted, 0);

    sheet->nameField()->setText("Public beta");
    focusIn(sheet->nameField());
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_EQ(deleted, 0);
    // One milestone under the new name: saving changed the existing one and did not add a second.
    ASSERT_EQ(f.project->milestones().size(), 1u);
    EXPECT_EQ(f.project->milestones().at(0)->name(), "Public beta");
}

// Done keeps the default though the sections' buttons are shown after it.
TEST(SheetReturn, ReturnInTheEditorsTitleIsDone)
{
    PlanningFixture f;
    f.add("Audit the webhook retries", f.backlog);
    Shown shown(f);
    QPointer<TicketDetailView> editor = shown.openTicket(f.backlog->activeTickets().front());
    ASSERT_NE(editor, nullptr);
    focusIn(editor->titleField());
    // Asked while the title has the focus, because in a QDialog a focused auto-default button
    // takes over the default for as long as it holds the focus.
    EXPECT_TRUE(editor->doneButton()->isDefault());
    QTest::keyClick(editor->titleField(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(shown.window->ticketEditor(), nullptr);
}
