/*
 * Opens tickets that hold far more than the editor lays out at once and checks what it shows. Each
 * test fills a ticket through the fixture, saves the context, opens the ticket in an EditorWindow
 * and reads the sections back. The first two tests page through long lists with the note's button,
 * letting events run after each click before they look at the rows again. The last two turn to one
 * very long text: a description close to the read bound, and a checklist item that must not push
 * the form wider than its viewport.
 */
#include "Board/ActivityRowsModel.h"
#include "Board/RowsShownNote.h"
#include "Board/TicketChecklistSection.h"
#include "Board/TicketCommentsSection.h"
#include "Board/TicketFilesSection.h"
#include "Board/TicketLinksSection.h"
#include "Kit/FieldBound.h"
#include "Kit/LongTextEdit.h"
#include "Model/Text.h"
#include "Model/TicketBounds.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "TicketEditorFixture.h"

// A store written by hand or by an older version may give one ticket more
// checklist items, links, files and comments than the editor could lay out a
// row for each: it opens, shows the first rows and says how many there are.

namespace {

// One ticket whose lists are written straight into the store, past the bounds.
struct CrowdedTicket : BoardFixture {
    // Inserts each object into the context and then sets its ticket, without going through the
    // service. A count of zero skips that list.
    CrowdedTicket(qsizetype items, qsizetype links, qsizetype files, qsizetype comments)
    {
        ticket = add(QStringLiteral("Crowded"), backlog);
        // Every link leads to this one ticket with the same kind. The editor refuses such a repeat
        // when a user adds it, so the links have to be inserted directly.
        Ticket* other = add(QStringLiteral("Other"), backlog);
        for (qsizetype i = 0; i < items; ++i) {
            // The index is in the title as well as in the second argument, so a row's text tells
            // its place in the list.
            auto* item = context.insert(std::make_unique<ChecklistItem>(QStringLiteral("Step %1").arg(i), i));
            item->setTicket(ticket);
        }
        for (qsizetype i = 0; i < links; ++i) {
            auto* link = context.insert(std::make_unique<TicketLink>(LinkKind::relatedTo, now.addingSeconds(i)));
            link->setSource(ticket);
            link->setTarget(other);
        }
        for (qsizetype i = 0; i < files; ++i) {
            // Nothing here opens these files, so the paths need not exist; the names and the count
            // are what the test reads.
            auto* file = context.insert(std::make_unique<TicketFileLink>(QStringLiteral("file%1.txt").arg(i),
                                                                         QStringLiteral("/nowhere/file%1.txt").arg(i),
                                                                         now.addingSeconds(i)));
            file->setTicket(ticket);
        }
        for (qsizetype i = 0; i < comments; ++i) {
            // A higher index is a later comment, so the latest 50 of 130 are Note 80 to Note 129.
            auto* comment =
                context.insert(std::make_unique<TicketComment>(QStringLiteral("Note %1").arg(i), now.addingSeconds(i)));
            comment->setTicket(ticket);
        }
        context.save();
    }
    Ticket* ticket = nullptr;
};

} // namespace

TEST(TicketEditorLongLists, EachSectionShowsItsFirstRowsAndSaysHowManyThereAre)
{
    // The texts expected below, 1500 and 1001, hold only while both bounds are 1000. With pages of
    // 50, 250 files fill five pages exactly, while 130 comments leave a last page of 30.
    CrowdedTicket f(TicketBounds::maxChecklistItems + 500, TicketBounds::maxLinks + 1, 250, 130);
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(f.ticket);
    ASSERT_NE(editor, nullptr);

    TicketChecklistSection* checklist = editor->checklistSection();
    // An assert, not an expectation: front() and back() on an empty list would be undefined.
    ASSERT_EQ(checklist->rows().size(), 50u);
    EXPECT_EQ(checklist->rows().front().toggle->text(), "Step 0");
    EXPECT_EQ(checklist->rows().back().toggle->text(), "Step 49");
    EXPECT_EQ(checklist->title(), "Checklist (0/1500)");
    EXPECT_TRUE(checklist->rowsShownNote()->isVisible());
    EXPECT_EQ(checklist->rowsShownNote()->label()->text(), "Showing the first 50 of 1500 checklist items.");

    TicketLinksSection* links = editor->linksSection();
    EXPECT_EQ(links->rows().size(), 50u);
    // The count covers every link in the store, not just the rows laid out.
    EXPECT_EQ(links->linkCount(), 1001);
    EXPECT_EQ(links->rowsShownNote()->label()->text(), "Showing the first 50 of 1001 links.");

    TicketFilesSection* files = editor->filesSection();
    EXPECT_EQ(files->rows().size(), 50u);
    EXPECT_EQ(files->rows().front().name, "file0.txt");
    EXPECT_EQ(files->rowsShownNote()->label()->text(), "Showing the first 50 of 250 files.");

    // The comments show their latest, oldest first as ever.
    TicketCommentsSection* comments = editor->commentsSection();
    ASSERT_EQ(comments->rowsModel()->rows().size(), 50u);
    EXPECT_EQ(comments->rowsModel()->rows().front().text, "Note 80");
    EXPECT_EQ(comments->rowsModel()->rows().back().text, "Note 129");
    EXPECT_EQ(comments->rowsShownNote()->label()->text(), "Showing the latest 50 of 130 comments.");

    // "Show more" lays out a page more; at the whole list the note goes.
    QTest::mouseClick(files->rowsShownNote()->moreButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(files->rows().size(), 100u);
    EXPECT_EQ(files->rowsShownNote()->label()->text(), "Showing the first 100 of 250 files.");
    // One click has already brought 100 rows; three more add 50 each and reach 250.
    for (int click = 0; click < 3; ++click) {
        QTest::mouseClick(files->rowsShownNote()->moreButton(), Qt::LeftButton);
        QApplication::processEvents();
    }
    EXPECT_EQ(files->rows().size(), 250u);
    EXPECT_EQ(files->rows().back().name, "file249.txt");
    EXPECT_FALSE(files->rowsShownNote()->isVisible());
    // From 50 to 100, then to 130: the last page is a short one. Earlier comments join at the
    // front, so Note 0 becomes the first row.
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(comments->rowsShownNote()->moreButton(), Qt::LeftButton);
        QApplication::processEvents();
    }
    EXPECT_EQ(comments->rowsModel()->rows().size(), 130u);
    EXPECT_EQ(comments->rowsModel()->rows().front().text, "Note 0");
    EXPECT_FALSE(comments->rowsShownNote()->isVisible());

    // A shown row still acts on its own item, and the count follows.
    clickToggle(checklist->rows()[3].toggle);
    EXPECT_EQ(checklist->title(), "Checklist (1/1500)");
    // Rows start at the first item, so row 3 and sorted item 3 are the same one.
    EXPECT_TRUE(f.ticket->sortedChecklist()[3]->isDone());
    // Removing a shown link lets the next one move up: the total falls from 1001 to 1000 while the
    // page stays at 50 rows.
    QTest::mouseClick(links->removeButton(0), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(links->linkCount(), 1000);
    EXPECT_EQ(links->rows().size(), 50u);
    EXPECT_EQ(links->rowsShownNote()->label()->text(), "Showing the first 50 of 1000 links.");
}

TEST(TicketEditorLongLists, ShowMoreStopsAtTheBoundHoweverManyTheStoreHolds)
{
    CrowdedTicket f(TicketBounds::maxChecklistItems * 3, 0, 0, 0);
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(f.ticket);
    ASSERT_NE(editor, nullptr);
    TicketChecklistSection* checklist = editor->checklistSection();
    // Fetched once and clicked throughout, so the note must keep the same button while rows are
    // added.
    QPushButton* more = checklist->rowsShownNote()->moreButton();
    // Only the button's hiding ends this loop. With a bound of 1000 and pages of 50 that takes 19
    // clicks.
    while (more->isVisible()) {
        QTest::mouseClick(more, Qt::LeftButton);
        QApplication::processEvents();
    }
    EXPECT_EQ(checklist->rows().size(), std::size_t(TicketBounds::maxChecklistItems));
    // Unlike a list shown to its end, this one keeps its note when the button goes, because two
    // thirds of the items still have no row.
    EXPECT_TRUE(checklist->rowsShownNote()->isVisible());
    EXPECT_EQ(checklist->rowsShownNote()->label()->text(),
              RowsShownNote::sentence(RowsShownNote::Shown::first, TicketBounds::maxChecklistItems,
                                      3 * TicketBounds::maxChecklistItems, QStringLiteral("checklist items")));
}

TEST(TicketEditorLongLists, ADescriptionOfAMillionLettersWithoutASpaceShowsWholeAndTakesKeys)
{
    BoardFixture f;
    Ticket* ticket = f.add(QStringLiteral("Log"), f.backlog);
    // Three short of the bound: the keys below bring it to the bound exactly.
    const QString details(Text::maxReadLength - 3, QLatin1Char('x'));
    ticket->setDetails(details);
    f.context.save();
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    LongTextEdit* description = editor->descriptionEditor();
    EXPECT_EQ(description->text(), details);
    // The document splits the single line into many blocks, yet text() above gives it back without
    // those breaks.
    EXPECT_GT(description->document()->blockCount(), 100);
    // Renders the editor, so the long text is really painted before the check for changes.
    editor->grab();

    // Opened and painted: nothing written back.
    EXPECT_FALSE(f.context.hasChanges());
    description->setFocus();
    description->moveCursor(QTextCursor::End);
    QTest::keyClicks(description, QStringLiteral("yz"));
    EXPECT_EQ(ticket->details(), details + QStringLiteral("yz"));
    description->moveCursor(QTextCursor::Start);
    // The third and last free place: the two letters and this line break fill the field. A break
    // the user types is kept in the ticket, unlike those the editor puts between pieces.
    QTest::keyClick(description, Qt::Key_Return);
    EXPECT_EQ(ticket->details(), QStringLiteral("\n") + details + QStringLiteral("yz"));

    // At the bound, the field takes no more and says so; counted as the user
    // sees it, without the breaks between the pieces of the long line.
    QTest::keyClick(description, Qt::Key_A);
    EXPECT_EQ(ticket->details(), QStringLiteral("\n") + details + QStringLiteral("yz"));
    // isHidden() asks about the caption's own state, so the answer does not hang on whether its
    // parents are on the screen.
    EXPECT_FALSE(editor->descriptionBound()->caption()->isHidden());
}

TEST(TicketEditorLongLists, ALongChecklistItemIsCutWithoutWideningTheColumn)
{
    BoardFixture f;
    Ticket* ticket = f.add(QStringLiteral("Password reset"), f.backlog);
    // 34 characters repeated 60 times make 2040, ending in a space that the toggle's text must
    // also keep.
    const QString title = QStringLiteral("Confirm the reset mail with legal ").repeated(60);
    f.context.insert(std::make_unique<ChecklistItem>(title, 0))->setTicket(ticket);
    f.context.save();
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);

    TicketChecklistSection* checklist = editor->checklistSection();
    // The section's parent is the form's content, then comes the viewport, then the scroll area.
    // Another widget in between would make the cast null and stop the test here.
    auto* form = qobject_cast<QScrollArea*>(checklist->parentWidget()->parentWidget()->parentWidget());
    ASSERT_NE(form, nullptr);
    EXPECT_LE(form->widget()->width(), form->viewport()->width());
    const QPushButton* add = checklist->addButton();
    // The button's rectangle is moved into viewport coordinates and must lie wholly inside, so it
    // is in view without scrolling either way.
    EXPECT_TRUE(form->viewport()->rect().contains(QRect(add->mapTo(form->viewport(), QPoint(0, 0)), add->size())));
    // The toggle still holds the whole title; the cut is not made in its text.
    EXPECT_EQ(checklist->rows().front().toggle->text(), title);
}
