/*
 * Drives the ticket editor with key presses and clicks and checks the ticket, the board behind it
 * and the editor's sections. A test usually fills a BoardFixture, opens the editor through
 * EditorWindow, acts on a widget and then reads the ticket and the widgets. Edits reach the ticket
 * in memory at once, while saving waits for the context's timer, so tests about saving have to let
 * the event loop run. Closing may also finish only in the event loop, hence the processEvents
 * calls before the window is asked whether it still has an editor. After a close the old editor
 * pointer is not used again; open() gives a new one.
 */
#include "Board/ActivityRowsModel.h"
#include "Board/TicketActionsSection.h"
#include "Board/TicketChecklistSection.h"
#include "Board/TicketCommentsSection.h"
#include "Board/TicketDetailsSection.h"
#include "Board/TicketFlowSection.h"
#include "Board/TicketHistorySection.h"
#include "Board/TicketLinksSection.h"
#include "Kit/DayText.h"
#include "Kit/LongTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <charconv>
#include <functional>
#include <gtest/gtest.h>

#include "StoreLock.h"
#include "TicketEditorFixture.h"

// The ticket editor as a whole: opening and closing from the board, the
// direct edits, the live "Blocked" mark, and the activity sections.

namespace {

// Waits until the context has no unsaved changes, or gives false once the autosave delay plus
// three seconds have passed. qWaitFor keeps the event loop running meanwhile, without which the
// save timer could not fire.
bool waitUntilSaved(ModelContext& context)
{
    return QTest::qWaitFor([&context] { return !context.hasChanges(); }, context.autosaveDelay() + 3000);
}

// Takes just the text of each row, in the model's order, so that a whole list can be compared at
// once and a wrong order fails too.
QStringList texts(const ActivityRowsModel* rows)
{
    QStringList result;
    for (const ActivityRowsModel::Row& row : rows->rows())
        result << row.text;
    return result;
}

} // namespace

TEST(TicketEditor, OpensFromACardAndKeepsDirectEditsThroughDoneAndReturn)
{
    BoardFixture f;
    Ticket* ticket = f.add("Draft", f.backlog);
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowModality(), Qt::WindowModal);
    EXPECT_EQ(shown.window.selectedTicket(), ticket);
    EXPECT_EQ(editor->referenceLabel()->text(), "MOB-1");
    EXPECT_EQ(editor->titleField()->text(), "Draft");
    EXPECT_LE(editor->width(), 1100);
    EXPECT_LE(editor->height(), 780);

    // Every keystroke reaches the ticket and the card behind the editor.
    editor->titleField()->setFocus();
    // Moves the cursor to the end without selecting anything, so the typed text is added to
    // "Draft" and does not replace it.
    editor->titleField()->end(false);
    QTest::keyClicks(editor->titleField(), " plan");
    EXPECT_EQ(ticket->title(), "Draft plan");
    // The ticket is checked before this and the card after it: the title is written during the key
    // press, while the board may need a turn of the event loop to follow.
    QApplication::processEvents();
    TicketCard* card = shown.window.board()->columnView(f.backlog)->showCard(ticket);
    EXPECT_EQ(card->titleLines().join(' '), "Draft plan");
    editor->descriptionEditor()->setFocus();
    // Return in the description is a new line, not Done.
    QTest::keyClicks(editor->descriptionEditor(), "Two");
    QTest::keyClick(editor->descriptionEditor(), Qt::Key_Return);
    QTest::keyClicks(editor->descriptionEditor(), "lines");
    EXPECT_EQ(ticket->details(), "Two\nlines");

    // Return in the title is Done; the edits stay and the timer saves them.
    QPointer<TicketDetailView> closing = editor;
    QTest::keyClick(editor->titleField(), Qt::Key_Return);
    QApplication::processEvents();
    // The editor may be hidden or already deleted at this point. The QPointer turns null on
    // deletion, so either outcome can be checked without touching a dead object.
    EXPECT_TRUE(!closing || !closing->isVisible());
    EXPECT_EQ(shown.window.selectedTicket(), nullptr);
    EXPECT_EQ(shown.window.ticketEditor(), nullptr);
    // The save is awaited after the editor has closed, which shows that it does not depend on the
    // editor being open.
    ASSERT_TRUE(waitUntilSaved(f.context));
    EXPECT_EQ(ticket->title(), "Draft plan");

    // Reopened: the edit is there.
    editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->titleField()->text(), "Draft plan");
    EXPECT_EQ(editor->descriptionEditor()->text(), "Two\nlines");
}

TEST(TicketEditor, ABlankTitleNeverReachesTheTicketAndTheFieldSaysWhy)
{
    BoardFixture f;
    Ticket* ticket = f.add("Draft", f.backlog);
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    QLineEdit* title = editor->titleField();
    EXPECT_FALSE(editor->titleNote()->isVisible());

    // Emptied, then only spaces: the ticket keeps its title and the note says why.
    title->setFocus();
    title->selectAll();
    QTest::keyClick(title, Qt::Key_Delete);
    EXPECT_EQ(ticket->title(), "Draft");
    EXPECT_TRUE(editor->titleNote()->isVisible());
    EXPECT_EQ(editor->titleNote()->text(), "A ticket needs a title. It keeps its last one until you type another.");
    // The three spaces stay in the field, and the text typed next goes after them. That is why the
    // title becomes "   Plan" further down: it is written as typed, without trimming.
    QTest::keyClicks(title, "   ");
    EXPECT_EQ(ticket->title(), "Draft");
    EXPECT_TRUE(editor->titleNote()->isVisible());

    // A real title is written live again and the note goes.
    QTest::keyClicks(title, "Plan");
    EXPECT_EQ(ticket->title(), "   Plan");
    EXPECT_FALSE(editor->titleNote()->isVisible());

    // Leaving the field blank shows the kept title in it again.
    title->selectAll();
    QTest::keyClick(title, Qt::Key_Backspace);
    // Moving the focus away ends the edit. Only then is the kept title put back; while the user is
    // still in the field it may stay blank.
    editor->descriptionEditor()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(title->text(), "   Plan");
    EXPECT_FALSE(editor->titleNote()->isVisible());

    // Done with a blank field: the ticket leaves the editor with its title.
    title->setFocus();
    title->selectAll();
    QTest::keyClick(title, Qt::Key_Delete);
    // The field is blank when Done is clicked, so closing must not carry the empty text over to
    // the ticket. The title is checked again after the save for the same reason.
    QTest::mouseClick(editor->doneButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(shown.window.ticketEditor(), nullptr);
    ASSERT_TRUE(waitUntilSaved(f.context));
    EXPECT_EQ(ticket->title(), "   Plan");
}

TEST(TicketEditor, EscapeAndCtrlWCloseAndEachOpeningStartsAfresh)
{
    BoardFixture f;
    Ticket* ticket = f.add("One", f.backlog);
    f.add("Two", f.backlog);
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    // Leaves something unfinished in four text fields and both link pickers. None of it is added,
    // so it should be gone when the same ticket is opened again.
    QTest::keyClicks(editor->commentsSection()->newCommentField(), "unposted");
    QTest::keyClicks(editor->checklistSection()->newItemField(), "unadded");
    QTest::keyClicks(editor->detailsSection()->newPersonField(), "Someone");
    QTest::keyClicks(editor->detailsSection()->newEpicField(), "Something");
    ASSERT_TRUE(choose(editor->linksSection()->kindPicker(), "Related to"));
    ASSERT_TRUE(choose(editor->linksSection()->targetPicker(), "MOB-2  Two"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(shown.window.ticketEditor(), nullptr);

    editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->commentsSection()->newCommentField()->text(), "");
    EXPECT_EQ(editor->checklistSection()->newItemField()->text(), "");
    EXPECT_EQ(editor->detailsSection()->newPersonField()->text(), "");
    EXPECT_EQ(editor->detailsSection()->newEpicField()->text(), "");
    // The link section starts from "Blocked by" with no target, not from the "Related to" and
    // MOB-2 chosen before. Without a target there is nothing to link, so the add button is off.
    EXPECT_EQ(editor->linksSection()->linkKind(), LinkKind::blockedBy);
    EXPECT_EQ(editor->linksSection()->kindPicker()->currentText(), "Blocked by");
    EXPECT_TRUE(editor->linksSection()->linkTarget().isNull());
    EXPECT_EQ(editor->linksSection()->targetPicker()->currentText(), "Choose a ticket");
    EXPECT_FALSE(editor->linksSection()->addButton()->isEnabled());

    QTest::keyClick(editor, Qt::Key_W, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(shown.window.ticketEditor(), nullptr);
    EXPECT_EQ(shown.window.selectedTicket(), nullptr);
}

// An editor can go while a field is mid-edit (its window closes, its ticket
// is deleted): QDialog hides it once it is an editor no more, and the field
// then loses the focus. Finishing that edit reaches neither the editor nor
// its sections, which would otherwise rewrite the field from a ticket through
// an editor already torn down.
TEST(TicketEditor, GoingWhileAFieldIsMidEditLeavesTheFieldAlone)
{
    // One field and the text left in it when the editor goes. The lambdas capture nothing, so they
    // convert to the plain function pointer. An empty typed text means that the field is just
    // cleared.
    struct Case {
        const char* name;
        QLineEdit* (*field)(const TicketDetailView&);
        QString typed;
    };
    const Case cases[] = {
        {"blank title", [](const TicketDetailView& e) { return e.titleField(); }, QString()},
        {"tags as typed", [](const TicketDetailView& e) { return e.detailsSection()->tagsField(); }, "a,,b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardFixture f;
        Ticket* ticket = f.add("Draft", f.backlog);
        EditorWindow shown(f);
        TicketDetailView* editor = shown.open(ticket);
        ASSERT_NE(editor, nullptr);
        QLineEdit* field = c.field(*editor);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, c.typed);
        // The case only means something if the field has the focus, because losing it is what
        // would finish the edit during the deletion.
        ASSERT_TRUE(field->hasFocus());

        QStringList rewrites;
        // Serves as the context of the connection, which ends when the watcher does. It is
        // declared after the list, so it is destroyed first and the lambda cannot write to a list
        // that is gone. Connecting after the typing keeps the test's own changes out of the list.
        QObject watcher;
        QObject::connect(field, &QLineEdit::textChanged, &watcher,
                         [&rewrites](const QString& text) { rewrites << text; });
        // Deleted directly rather than closed, so the field loses its focus while the editor is
        // being torn down. Any rewrite of the field in that time would be recorded in the list.
        delete editor;
        EXPECT_EQ(rewrites, QStringList());
        EXPECT_EQ(ticket->title(), "Draft");
    }
}

TEST(TicketEditor, BlockedMarkFollowsTheFlagAndTheOpenBlockers)
{
    BoardFixture f;
    Ticket* waiting = f.add("Waiting", f.backlog);
    Ticket* blocker = f.add("Blocker", f.backlog);
    f.service.addLink(*waiting, *blocker, LinkKind::blockedBy, f.now);
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(waiting);
    ASSERT_NE(editor, nullptr);
    // isVisibleTo asks whether the label would show if the editor did, so the result depends on
    // the label and not on the state of the window.
    EXPECT_TRUE(editor->blockedLabel()->isVisibleTo(editor));

    // The blocker finishes elsewhere: the mark goes at once.
    f.service.moveTicket(*blocker, *f.done, std::nullopt, f.now);
    // No events are processed between the move and this check: the mark has to follow within the
    // service call itself. Moving the blocker back out of the done column makes it open again, and
    // the mark returns just as directly.
    EXPECT_FALSE(editor->blockedLabel()->isVisibleTo(editor));
    f.service.moveTicket(*blocker, *f.inProgress, std::nullopt, f.now);
    EXPECT_TRUE(editor->blockedLabel()->isVisibleTo(editor));

    // Removing the last open blocker clears it, unless the flag is set.
    clickToggle(editor->detailsSection()->blockedToggle());
    EXPECT_TRUE(waiting->blocked());
    ASSERT_NE(editor->linksSection()->removeButton(0), nullptr);
    QTest::mouseClick(editor->linksSection()->removeButton(0), Qt::LeftButton);
    EXPECT_TRUE(waiting->outgoingLinks().empty());
    EXPECT_TRUE(editor->blockedLabel()->isVisibleTo(editor));
    clickToggle(editor->detailsSection()->blockedToggle());
    EXPECT_FALSE(waiting->blocked());
    EXPECT_FALSE(editor->blockedLabel()->isVisibleTo(editor));
}

TEST(TicketEditor, ReturnInTheCommentAndChecklistFieldsAddsAndKeepsTheEditorOpen)
{
    BoardFixture f;
    Ticket* ticket = f.add("Notes", f.backlog);
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    TicketCommentsSection* comments = editor->commentsSection();
    TicketChecklistSection* checklist = editor->checklistSection();

    QLineEdit* comment = comments->newCommentField();
    comment->setFocus();
    // The spaces around the text are there to show that the stored comment is trimmed, unlike a
    // ticket's title.
    QTest::keyClicks(comment, "  First note ");
    QTest::keyClick(comment, Qt::Key_Return);
    QApplication::processEvents();
    // Return in the title field closes the editor, so each Return here is followed by a check that
    // the same editor is still open.
    EXPECT_EQ(shown.window.ticketEditor(), editor);
    ASSERT_EQ(ticket->comments().size(), 1);
    EXPECT_EQ(ticket->comments()[0]->body(), "First note");
    EXPECT_EQ(comment->text(), "");
    EXPECT_EQ(texts(comments->rowsModel()), QStringList({"First note"}));

    // Blank: the button refuses, Return asks the service, which explains.
    QTest::keyClicks(comment, "   ");
    EXPECT_FALSE(comments->postButton()->isEnabled());
    QTest::keyClick(comment, Qt::Key_Return);
    EXPECT_EQ(takeAlert(editor), "A name, title or comment cannot be empty.");
    // A refused comment stays in the field, while an accepted one empties it.
    EXPECT_EQ(comment->text(), "   ");
    EXPECT_EQ(ticket->comments().size(), 1);
    EXPECT_EQ(shown.window.ticketEditor(), editor);

    QLineEdit* step = checklist->newItemField();
    step->setFocus();
    QTest::keyClicks(step, " Write it ");
    // Key_Enter is the key on the number pad, a different code from Key_Return, and both have to
    // add the step.
    QTest::keyClick(step, Qt::Key_Enter);
    ASSERT_EQ(ticket->checklistTotal(), 1);
    EXPECT_EQ(ticket->sortedChecklist()[0]->title(), "Write it");
    EXPECT_EQ(step->text(), "");
    // The field was emptied by the step just added, so this Return sends an empty title. The total
    // stays at 1.
    QTest::keyClick(step, Qt::Key_Return);
    EXPECT_EQ(takeAlert(editor), "A name, title or path cannot be empty.");
    EXPECT_EQ(ticket->checklistTotal(), 1);
    EXPECT_EQ(shown.window.ticketEditor(), editor);
}

TEST(TicketEditor, ReturnInTheNewPersonAndNewEpicFieldsAddsAndKeepsTheEditorOpen)
{
    // What differs between the two fields: how to reach the field and its picker, how to read the
    // name the ticket ends up with, and the sentence shown for a blank name. The steps in the loop
    // are the same for both.
    struct Case {
        const char* name;
        std::function<QLineEdit*(TicketDetailsSection&)> field;
        std::function<QComboBox*(TicketDetailsSection&)> picker;
        std::function<QString(const Ticket&)> given; // the name the ticket now has
        QString blankSentence;
    };
    const std::vector<Case> cases{
        {"new person", [](TicketDetailsSection& s) { return s.newPersonField(); },
         [](TicketDetailsSection& s) { return s.assigneePicker(); },
         [](const Ticket& t) { return t.assignee() ? t.assignee()->name() : QString(); },
         "A name, title or path cannot be empty."},
        {"new epic", [](TicketDetailsSection& s) { return s.newEpicField(); },
         [](TicketDetailsSection& s) { return s.epicPicker(); },
         [](const Ticket& t) { return t.epic() ? t.epic()->name() : QString(); },
         "A name, title or comment cannot be empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardFixture f;
        Ticket* ticket = f.add("Plan", f.backlog);
        EditorWindow shown(f);
        TicketDetailView* editor = shown.open(ticket);
        ASSERT_NE(editor, nullptr);
        TicketDetailsSection& details = *editor->detailsSection();
        QLineEdit* field = c.field(details);
        field->setFocus();

        QTest::keyClicks(field, "  Ann Lee ");
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(shown.window.ticketEditor(), editor) << "Return is not Done here";
        // One Return does three things: it creates the person or epic under the trimmed name,
        // gives it to the ticket and selects it in the picker.
        EXPECT_EQ(c.given(*ticket), "Ann Lee");
        EXPECT_EQ(c.picker(details)->currentText(), "Ann Lee");
        EXPECT_EQ(field->text(), "");
        EXPECT_EQ(takeAlert(editor), "");

        // Enter does the same; a taken name keeps the field for the user to mend.
        QTest::keyClicks(field, "ann lee");
        QTest::keyClick(field, Qt::Key_Enter);
        EXPECT_EQ(takeAlert(editor), "\"ann lee\" is already in use.");
        EXPECT_EQ(field->text(), "ann lee");
        EXPECT_EQ(shown.window.ticketEditor(), editor);

        // Blank: the button refuses, Return asks the service, which explains.
        field->clear();
        // The field is cleared first because the refused "ann lee" is still in it; spaces typed
        // after it would not make a blank name.
        QTest::keyClicks(field, "   ");
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(takeAlert(editor), c.blankSentence);
        EXPECT_EQ(shown.window.ticketEditor(), editor);
    }
}

TEST(TicketEditorChecklist, CountsInTheHeadingAndPositionsCloseUp)
{
    BoardFixture f;
    Ticket* ticket = f.add("Steps", f.backlog);
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    TicketChecklistSection* checklist = editor->checklistSection();
    // With no steps the heading has no count; "(0/3)" appears once there is something to count.
    EXPECT_EQ(checklist->title(), "Checklist");
    EXPECT_FALSE(checklist->addButton()->isEnabled());
    for (const char* title : {"Plan", "Build & test", "Ship"}) {
        // Each title is typed into the field as the previous add left it, so the loop also relies
        // on adding to empty the field. Otherwise the second step would begin with "Plan".
        QTest::keyClicks(checklist->newItemField(), title);
        QTest::mouseClick(checklist->addButton(), Qt::LeftButton);
    }
    ASSERT_EQ(checklist->rows().size(), 3u);
    EXPECT_EQ(checklist->title(), "Checklist (0/3)");
    // A title is shown as typed, its "&" no shortcut mark.
    EXPECT_EQ(checklist->rows()[1].toggle->text(), "Build && test");

    // The toggle is fetched through rows() at each use and not kept in a variable, so the test
    // does not depend on the row widgets surviving a change.
    clickToggle(checklist->rows()[0].toggle);
    EXPECT_TRUE(ticket->sortedChecklist()[0]->isDone());
    EXPECT_EQ(checklist->title(), "Checklist (1/3)");
    EXPECT_TRUE(checklist->rows()[0].toggle->font().strikeOut());
    EXPECT_FALSE(checklist->rows()[1].toggle->font().strikeOut());

    // Removes the middle step. Plan and Ship had positions 0 and 2; Ship has to move to 1 so that
    // the positions run without a gap.
    QTest::mouseClick(checklist->rows()[1].deleteButton, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(checklist->rows().size(), 2u);
    const auto items = ticket->sortedChecklist();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->title(), "Plan");
    EXPECT_EQ(items[0]->position(), 0);
    EXPECT_EQ(items[1]->title(), "Ship");
    EXPECT_EQ(items[1]->position(), 1);
    EXPECT_EQ(checklist->rows()[1].toggle->text(), "Ship");
    EXPECT_EQ(checklist->title(), "Checklist (1/2)");

    QTest::keyClicks(checklist->newItemField(), "Celebrate");
    QTest::mouseClick(checklist->addButton(), Qt::LeftButton);
    // The new step takes the next free position: after 0 and 1 that is 2. Had the gap stayed, Ship
    // would hold 2 already.
    EXPECT_EQ(ticket->sortedChecklist().back()->position(), 2);
    // Ticking the done step off takes the strike away.
    clickToggle(checklist->rows()[0].toggle);
    EXPECT_FALSE(checklist->rows()[0].toggle->font().strikeOut());
    EXPECT_EQ(checklist->title(), "Checklist (0/3)");
}

TEST(TicketEditorFlow, CycleTimeRoundsAsPrintfDoes)
{
    struct Case {
        double days;
        const char* shown;
    };
    // 0.05 is 0.05000000000000000277 as a double and rounds up, 0.35 is
    // 0.34999999999999997780 and rounds down, 0.25 is a tie that goes to the
    // even digit; a finish before the start stays negative.
    const std::vector<Case> cases{{1.5, "1.5 days"},    {0.05, "0.1 days"},   {0.25, "0.2 days"}, {0.35, "0.3 days"},
                                  {-0.04, "-0.0 days"}, {-2.26, "-2.3 days"}, {0, "0.0 days"}};
    for (const Case& c : cases) {
        // printf's "%.1f" rounding, without the process locale's decimal comma.
        char printed[64];
        // to_chars does not end the text with a null character, so the length comes from the
        // returned end pointer. For 1.5 it writes "1.5", three characters.
        const char* end = std::to_chars(printed, printed + sizeof printed, c.days, std::chars_format::fixed, 1).ptr;
        // Checks the table itself against the standard rounding before the section's own text is
        // held to it, so a wrong expectation is told apart from wrong code.
        EXPECT_EQ(std::string(printed, size_t(end - printed)) + " days", c.shown);
        EXPECT_EQ(TicketFlowSection::cycleTimeText(c.days), QString::fromLatin1(c.shown));
    }

    BoardFixture f;
    Ticket* ticket = f.add("Timed", f.backlog);
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    TicketFlowSection* flow = editor->flowSection();
    EXPECT_EQ(flow->startedLabel()->text(), "Not started");
    EXPECT_EQ(flow->completedLabel()->text(), "Not completed");
    // The label exists only while there is a cycle time, so it is asked for again after each move
    // and tested for null before use.
    EXPECT_EQ(flow->cycleTimeLabel(), nullptr);
    EXPECT_EQ(flow->createdLabel()->text(), abbreviatedDateTimeText(ticket->createdAt()));

    // A fixed start instead of the current time. Done follows 36 hours later, and 36 / 24 gives
    // the 1.5 days expected below.
    const Instant nine = UserCalendar::current().startOfDay(QDate(2026, 3, 2)).addingSeconds(9 * 3600);
    f.service.moveTicket(*ticket, *f.inProgress, std::nullopt, nine);
    f.service.moveTicket(*ticket, *f.done, std::nullopt, nine.addingSeconds(36 * 3600));
    ASSERT_NE(flow->cycleTimeLabel(), nullptr);
    EXPECT_EQ(flow->cycleTimeLabel()->text(), "1.5 days");
    EXPECT_EQ(flow->startedLabel()->text(), abbreviatedDateTimeText(nine));

    // Back in progress: no completion, no cycle time.
    f.service.moveTicket(*ticket, *f.inProgress, std::nullopt, nine.addingSeconds(40 * 3600));
    // Leaving the done column takes the completion back, and without an end there is no time to
    // show.
    EXPECT_EQ(flow->completedLabel()->text(), "Not completed");
    EXPECT_EQ(flow->cycleTimeLabel(), nullptr);
}

TEST(TicketEditorHistory, ListsArrivalsOldestFirstUnchangedByARename)
{
    BoardFixture f;
    Ticket* ticket = f.add("Moving", f.backlog);
    // This move is made before the editor opens, so the first check covers history that was
    // already there; the move made through the column picker covers a row added while it is open.
    f.service.moveTicket(*ticket, *f.inProgress, std::nullopt, f.now);
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    // The same model pointer is read before and after the changes, so the new row has to arrive in
    // this model.
    const ActivityRowsModel* history = editor->historySection()->rowsModel();
    EXPECT_EQ(texts(history), QStringList({"Created in Backlog", "Backlog \u2192 In Progress"}));
    EXPECT_EQ(history->rows()[1].caption, abbreviatedDateTimeText(f.now));

    // A move made in the editor adds its row; renaming a column rewrites no history.
    ASSERT_TRUE(choose(editor->detailsSection()->columnPicker(), "Done"));
    // The rename comes after both moves. The rows still say "In Progress", so a row shows the name
    // the column had at the time of the move.
    f.service.renameColumn(*f.inProgress, "Doing");
    EXPECT_EQ(texts(history),
              QStringList({"Created in Backlog", "Backlog \u2192 In Progress", "In Progress \u2192 Done"}));
}

TEST(TicketEditorActions, ArchiveClosesRestoreStaysDeleteAsksFirst)
{
    BoardFixture f;
    Ticket* ticket = f.add("Old", f.backlog);
    Ticket* other = f.add("Other", f.backlog);
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    QPushButton* archive = editor->actionsSection()->archiveButton();
    EXPECT_EQ(archive->text(), "Archive ticket");
    QTest::mouseClick(archive, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(ticket->isArchived());
    EXPECT_EQ(shown.window.ticketEditor(), nullptr);
    // The archived ticket leaves the column on the board too, not just the editor.
    EXPECT_EQ(BoardFixture::titles(shown.window.board()->columnView(f.backlog)->cards()), QStringList({"Other"}));

    editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->actionsSection()->archiveButton()->text(), "Restore ticket");
    // An archived ticket cannot be moved to another column from here; it has to be restored first.
    EXPECT_FALSE(editor->detailsSection()->columnPicker()->isEnabled());
    QTest::mouseClick(editor->actionsSection()->archiveButton(), Qt::LeftButton);
    EXPECT_FALSE(ticket->isArchived());
    EXPECT_EQ(shown.window.ticketEditor(), editor);
    EXPECT_EQ(editor->actionsSection()->archiveButton()->text(), "Archive ticket");
    // The ticket was added first but comes back last: restoring puts it at the end of its column
    // instead of its old place.
    EXPECT_EQ(BoardFixture::titles(f.backlog->activeTickets()), QStringList({"Other", "Old"}));

    // Cancel keeps everything; Delete closes the editor, then the ticket goes.
    f.service.addComment(*ticket, "note", f.now);
    // The link gives the deletion something to clean up at the other ticket, which is checked at
    // the end through its incoming links.
    f.service.addLink(*ticket, *other, LinkKind::relatedTo, f.now);
    QTest::mouseClick(editor->actionsSection()->deleteButton(), Qt::LeftButton);
    // The click returns while the question is still open, so the test can read it and press its
    // buttons. It is fetched again for the second round, as the first one has been answered.
    QMessageBox* question = editor->deleteConfirmation();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), "Delete this ticket permanently?");
    EXPECT_EQ(question->informativeText(),
              "Deleting removes it from throughput history. Archive it instead to keep the record.");
    question->button(QMessageBox::Cancel)->click();
    QApplication::processEvents();
    EXPECT_EQ(shown.window.ticketEditor(), editor);
    EXPECT_EQ(f.project->tickets().size(), 2);

    QTest::mouseClick(editor->actionsSection()->deleteButton(), Qt::LeftButton);
    question = editor->deleteConfirmation();
    ASSERT_NE(question, nullptr);
    QAbstractButton* remove = nullptr;
    // The button is found by its text, so the wording the user sees is part of the check. The null
    // test after the loop stops the test if no button has it.
    for (QAbstractButton* button : question->buttons())
        if (button->text() == "Delete")
            remove = button;
    ASSERT_NE(remove, nullptr);
    remove->click();
    // Checked without processing events: the editor is gone at once while the ticket is still
    // there. In this order the editor does not have to show a ticket that has been deleted under
    // it.
    EXPECT_EQ(shown.window.ticketEditor(), nullptr);
    EXPECT_EQ(f.project->tickets().size(), 2); // deleted on the next turn
    // Runs the event loop for 20 milliseconds so that the postponed deletion can happen. Before
    // this the project still has both tickets.
    QTest::qWait(20);
    EXPECT_EQ(f.project->tickets().size(), 1);
    EXPECT_TRUE(other->incomingLinks().empty());
    EXPECT_EQ(BoardFixture::titles(shown.window.board()->columnView(f.backlog)->cards()), QStringList({"Other"}));
}

TEST(TicketEditor, ShowsMarkupAndAmpersandsAsTyped)
{
    BoardFixture f;
    Ticket* ticket = f.add("<b>Bold</b> & co", f.backlog);
    Ticket* other = f.add("<i>linked</i>", f.backlog);
    f.service.addLink(*ticket, *other, LinkKind::relatedTo, f.now);
    f.service.addComment(*ticket, "<a href='x'>click</a>", f.now);
    f.service.addChecklistItem(*ticket, "Fish & <u>chips</u>");
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->titleField()->text(), "<b>Bold</b> & co");
    EXPECT_EQ(texts(editor->commentsSection()->rowsModel()), QStringList({"<a href='x'>click</a>"}));
    ASSERT_NE(editor->linksSection()->rowTitleLabel(0), nullptr);
    EXPECT_EQ(editor->linksSection()->rowTitleLabel(0)->text(), "<i>linked</i>");
    // By default a QLabel guesses the format and would show this title in italics without its
    // tags. text() returns the same string either way, so the format has to be checked separately.
    EXPECT_EQ(editor->linksSection()->rowTitleLabel(0)->textFormat(), Qt::PlainText);
    // A button's text treats a single "&" as a shortcut mark, so the title's "&" is doubled to
    // appear once. The tags need no change, since a check box does not read markup.
    EXPECT_EQ(editor->checklistSection()->rows()[0].toggle->text(), "Fish && <u>chips</u>");
    EXPECT_EQ(editor->referenceLabel()->textFormat(), Qt::PlainText);
}

TEST(TicketEditor, ARefusedSaveUndoesTheChangeAndSaysSoAboveTheEditor)
{
    // The store is a real file in a temporary folder, because whileStoreLocked needs a path to
    // lock. For that reason the board is built by hand here and not with BoardFixture.
    QTemporaryDir folder;
    const QString path = folder.filePath("Vendrimo.store");
    auto container = Persistence::openContainer(path);
    ModelContext& context = container->mainContext();
    // With no busy timeout a save against the locked store fails at once instead of waiting for
    // the lock to go.
    context.setBusyTimeout(0);
    BoardService service(context);
    Project* project = service.createProject(
        "Locked", std::nullopt, Instant::now(),
        {{"Backlog", ColumnType::backlog, std::nullopt}, {"Done", ColumnType::done, std::nullopt}});
    BoardColumn* backlog = project->sortedColumns()[0];
    Ticket* ticket = service.createTicket(*project, "Kept", {}, TicketPriority::medium, backlog, nullptr, std::nullopt,
                                          {}, Instant::now());
    Ticket* other = service.createTicket(*project, "Other", {}, TicketPriority::medium, backlog, nullptr, std::nullopt,
                                         {}, Instant::now());
    // Added before the lock is taken, so the removal tried below has an existing link to bring
    // back.
    service.addLink(*ticket, *other, LinkKind::relatedTo, Instant::now());
    EditorWindow shown(context, *project);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);

    // Everything in the lambda runs while the store is locked, including the wait for the timer,
    // so a save tried in there cannot succeed.
    whileStoreLocked(path, [&] {
        // A removal that cannot be saved comes back, with the sentence.
        QTest::mouseClick(editor->linksSection()->removeButton(0), Qt::LeftButton);
        QApplication::processEvents();
        // Both sides are checked: the ticket has its link again and the section has its row again.
        // Undoing only the data would leave the editor showing something else.
        EXPECT_EQ(ticket->outgoingLinks().size(), 1);
        EXPECT_EQ(editor->linksSection()->rows().size(), 1u);
        // Takes the first alert away before the second part begins; the wait below looks for any
        // alert and would otherwise end at once on this one.
        EXPECT_FALSE(takeAlert(editor).isEmpty());

        // A typed title that the timer cannot save is undone, also in the focused field.
        editor->titleField()->setFocus();
        editor->titleField()->end(false);
        QTest::keyClicks(editor->titleField(), " lost");
        // The edit is in the ticket first, as with any typed title. It is the failed save later on
        // that takes it back to "Kept".
        EXPECT_EQ(ticket->title(), "Kept lost");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return editor->errorAlert()->alert() != nullptr; }, context.autosaveDelay() + 3000));
        EXPECT_EQ(ticket->title(), "Kept");
        EXPECT_EQ(editor->titleField()->text(), "Kept");
        // The alert belongs to the editor and not to the board window. The editor is window modal,
        // so it blocks the window behind it, and the message has to appear above the editor.
        EXPECT_EQ(editor->errorAlert()->alert()->parentWidget(), editor);
        EXPECT_FALSE(takeAlert(editor).isEmpty());
    });
}
