/*
 * Fills a store with texts of up to three million characters and checks how much of them the
 * project window, the ticket editor, the sheets and the development pack's page show, print or
 * store. The tests build a board, put the long texts in through the model's setters or the
 * clipboard, then open the real widgets and drive them with key presses. Two limits from Text run
 * through it: maxShownLength for one-line texts and maxReadLength for long ones, and a cut text is
 * one longer, for its ellipsis. Where a test asks whether anything was written, the store is saved
 * before the editor opens.
 */
#include "App/NewProjectSheet.h"
#include "App/ProjectWindow.h"
#include "Board/AddColumnSheet.h"
#include "Board/CalendarView.h"
#include "Board/ColumnSettingsSheet.h"
#include "Board/PeopleSheet.h"
#include "Board/TicketDetailsSection.h"
#include "Board/TicketListView.h"
#include "Board/TicketTableSupport.h"
#include "DevPack/DevTicketBrief.h"
#include "DevPacks/DevPackPDF.h"
#include "Kit/FieldBound.h"
#include "Kit/LongTextEdit.h"
#include "Model/Text.h"
#include "Model/UserCalendar.h"
#include "Planning/EpicDetailSheet.h"
#include "Planning/IterationFormSheet.h"
#include "Planning/MilestoneSheet.h"
#include "Reports/BrandingSettingsView.h"
#include "Reports/ProjectSetupSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include "TicketEditorFixture.h"

// A store may hold texts far longer than any field this version writes (an
// older version or a hand could leave them): every view lays out, and every
// page prints, no more than a bounded part of one, and merely looking at one
// never writes the cut part back.

namespace {

// Its presence at the end of a shown text is how the tests tell a cut text from a whole one; in a
// stored text it would mean that the cut part had been written back.
const QChar ellipsis(0x2026);

// Words, so that wrapping breaks between them, to a few million characters.
QString longText(const QString& words, qsizetype length)
{
    // Whole copies of the words are added until the length is reached, so the result may run past
    // it by less than one copy. "Details. " has 9 characters: asked for 3,000,000, it gives
    // 333,334 copies, or 3,000,006. The words must not be empty, or the loop would not end.
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text += words;
    return text;
}

// A board with one ticket whose title, epic name and assignee name are all millions of characters
// long. The objects are made with short texts first, and the long ones are set on them afterwards.
struct LongTitleBoard : BoardFixture {
    LongTitleBoard()
    {
        epic = service.createEpic(*project, QStringLiteral("Launch"), std::nullopt, std::nullopt);
        person = service.createPerson(QStringLiteral("Mira Tallow"));
        ticket = add(QStringLiteral("Short"), backlog);
        service.assign(*ticket, epic);
        service.setAssignee(*ticket, person);
        // Due now, so that the calendar has a pill for this ticket on the day of f.now.
        ticket->setDueDate(now);
        ticket->setTitle(title);
        epic->setName(longText(QStringLiteral("Epic name "), 2'000'000));
        person->setName(longText(QStringLiteral("Long name "), 2'000'000));
        context.save();
    }
    // Set by its initialiser, so it is ready before the constructor's body gives it to the ticket.
    // The tests compare the ticket's title with this copy to see that it is still whole.
    const QString title = longText(QStringLiteral("A title that goes on, über alle Wörter. "), 3'000'000);
    Epic* epic = nullptr;
    Person* person = nullptr;
    Ticket* ticket = nullptr;
};

qsizetype longest(const QStringList& texts)
{
    // An empty list gives 0, which would pass any upper bound, so a caller has to check first that
    // there is something to measure.
    qsizetype most = 0;
    for (const QString& text : texts)
        most = std::max(most, text.size());
    return most;
}

} // namespace

TEST(LongTexts, EveryModeShowsABoundedPartOfAHugeTitle)
{
    LongTitleBoard f;
    EditorWindow shown(f);
    ProjectWindow& window = shown.window;

    // The card: three lines, the last cut with an ellipsis.
    TicketCard* card = window.board()->columnView(f.backlog)->showCard(f.ticket);
    ASSERT_NE(card, nullptr);
    const QStringList lines = card->titleLines();
    EXPECT_LE(lines.size(), 3);
    EXPECT_TRUE(lines.back().endsWith(ellipsis));
    // The bound holds for the three lines together: the card may not keep the rest of the title in
    // a line that is merely clipped when painted.
    EXPECT_LT(lines.join(QString()).size(), 1000);

    for (ProjectViewMode mode : allProjectViewModes) {
        window.setViewMode(mode);
        QApplication::processEvents();
        ASSERT_NE(window.content(), nullptr) << title(mode).toStdString();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Grabbing makes the view lay out and paint itself in full. The picture is dropped; what
        // counts is that each mode gets through it with these texts.
        window.content()->grab();
    }

    window.setViewMode(ProjectViewMode::list);
    auto* list = qobject_cast<TicketListView*>(window.content());
    ASSERT_NE(list, nullptr);
    for (TicketField field : {TicketField::markedTitle, TicketField::epic, TicketField::assignee}) {
        const TicketTableModel* model = list->table()->ticketModel();
        // A negative column means that the table does not have this field, so there is nothing of
        // it to measure.
        if (model->column(field) < 0)
            continue;
        const QString text = model->index(0, model->column(field)).data(Qt::DisplayRole).toString();
        // Exactly the bound plus one: the part shown and its ellipsis. The equality also shows
        // that the text was really cut, which an upper bound alone would not.
        EXPECT_EQ(text.size(), Text::maxShownLength + 1);
        EXPECT_TRUE(text.endsWith(ellipsis));
    }

    window.setViewMode(ProjectViewMode::calendar);
    auto* calendar = qobject_cast<CalendarView*>(window.content());
    ASSERT_NE(calendar, nullptr);
    CalendarDayCell* day = calendar->cell(UserCalendar::current().dayOf(f.now));
    ASSERT_NE(day, nullptr);
    QStringList pills;
    // The help is measured with the pill's own text, since a tooltip has to be laid out too.
    for (const CalendarDayCell::Pill& pill : day->pills())
        pills << pill.text << pill.help;
    EXPECT_FALSE(pills.isEmpty());
    // The 20 characters over the bound leave room for the ellipsis and a little text beside the
    // cut title. The check for an empty list above keeps this from passing with no pills at all.
    EXPECT_LE(longest(pills), Text::maxShownLength + 20);
}

TEST(LongTexts, TheEditorShowsTheTitleCutAndOnlyAnEditWritesIt)
{
    LongTitleBoard f;
    f.ticket->setDetails(longText(QStringLiteral("Details. "), 3'000'000));
    // Saved before the editor opens, so that hasChanges() further down can be true only through
    // something done after this.
    f.context.save();
    const QString details = f.ticket->details();
    EditorWindow shown(f);

    TicketDetailView* editor = shown.open(f.ticket);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->titleField()->text(), Text::shownPart(f.title));
    EXPECT_TRUE(editor->titleField()->text().endsWith(ellipsis));
    // The description goes by maxReadLength, not by the title's shorter bound; the one over is
    // again the ellipsis.
    EXPECT_EQ(editor->descriptionEditor()->text().size(), Text::maxReadLength + 1);

    // Opened and closed without a keystroke: nothing to save, the texts whole.
    QTest::keyClick(editor->titleField(), Qt::Key_Return);
    QApplication::processEvents();
    // Return in the title field closes the editor, so the pointer from the first open is not used
    // after this; the test opens another below.
    EXPECT_EQ(shown.window.ticketEditor(), nullptr);
    EXPECT_FALSE(f.context.hasChanges());
    EXPECT_EQ(f.ticket->title(), f.title);
    EXPECT_EQ(f.ticket->details(), details);

    // A change elsewhere refreshes the open editor without writing either back.
    editor = shown.open(f.ticket);
    ASSERT_NE(editor, nullptr);
    // From here on hasChanges() would tell nothing, since this call changes the ticket itself. The
    // two texts are compared instead.
    f.service.setBlocked(*f.ticket, true);
    QApplication::processEvents();
    EXPECT_EQ(f.ticket->title(), f.title);
    EXPECT_EQ(f.ticket->details(), details);

    // The cut title is read only, and says why: typing never stores it cut.
    EXPECT_TRUE(editor->titleField()->isReadOnly());
    EXPECT_EQ(editor->titleBound()->caption()->text(), FieldBound::tooLongSentence(Text::maxShownLength));
    EXPECT_TRUE(editor->descriptionEditor()->isReadOnly());
    editor->titleField()->setFocus();
    // Moves the cursor to the end without selecting, so that a key let through would add to the
    // text there. The "!" in either field must leave the stored texts as they were.
    editor->titleField()->end(false);
    QTest::keyClicks(editor->titleField(), "!");
    editor->descriptionEditor()->setFocus();
    QTest::keyClicks(editor->descriptionEditor(), "!");
    QApplication::processEvents();
    EXPECT_EQ(f.ticket->title(), f.title);
    EXPECT_EQ(f.ticket->details(), details);
}

// A cut line's caption speaks of its first characters: the editor's title and
// the epic sheet's name open showing them, though each opens with the keyboard.
TEST(LongTexts, ACutTitleOrNameOpensShowingItsStart)
{
    BoardFixture f;
    const QString text = longText(QStringLiteral("Lorem ipsum dolor sit amet "), 50'000);
    Ticket* ticket = f.add(QStringLiteral("Short"), f.backlog);
    ticket->setTitle(text);
    Epic* epic = f.service.createEpic(*f.project, QStringLiteral("Launch"), std::nullopt, std::nullopt);
    epic->setName(text);
    f.context.save();
    // Gives the index of the character at the field's left edge: 0 when the text shows from its
    // start, a larger number when it has scrolled to a cursor at its end. QLineEdit settles its
    // sideways scroll when it paints, so the window is grabbed before the position is asked for.
    const auto firstShown = [](QLineEdit* field) {
        field->window()->grab();
        return field->cursorPositionAt(QPoint(field->contentsRect().left() + 6, field->height() / 2));
    };

    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->titleField()->hasFocus());
    EXPECT_TRUE(editor->titleField()->isReadOnly());
    EXPECT_EQ(firstShown(editor->titleField()), 0);
    // The editor is closed and its events are handled before the epic sheet opens, because the
    // sheet's name field is expected to have the focus next.
    editor->reject();
    QApplication::processEvents();

    EpicDetailSheet sheet(f.context, *epic, {});
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    auto* name = sheet.findChild<QLineEdit*>("epicName");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(firstShown(name), 0);
}

TEST(LongTexts, AnEditOfATitleLongerThanItsFieldKeepsTheWholeTitle)
{
    BoardFixture f;
    Ticket* ticket = f.add(QStringLiteral("Short"), f.backlog);
    const QString title = longText(QStringLiteral("An imported title "), 900'000);
    ticket->setTitle(title);
    f.context.save();
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);

    // The same keys would change a title that fits its field. This one is 900,000 characters long,
    // so the field is read only and " EDITED" must leave no trace after Return has closed the
    // editor and the store is saved.
    editor->titleField()->setFocus();
    editor->titleField()->end(false);
    QTest::keyClicks(editor->titleField(), " EDITED");
    QTest::keyClick(editor->titleField(), Qt::Key_Return);
    QApplication::processEvents();
    f.context.save();
    EXPECT_EQ(ticket->title(), title);
    // The field shows the title with an ellipsis at its end, so finding one in the stored title
    // would mean that the shown part had replaced the whole.
    EXPECT_FALSE(ticket->title().contains(ellipsis));
}

// The field holds what it can show whole, so what it stores is what it shows:
// a key on the full field and an undo leave the two alike.
TEST(LongTexts, ATitlePastedPastItsFieldIsStoredAsShownThroughAKeyAndAnUndo)
{
    BoardFixture f;
    Ticket* ticket = f.add(QStringLiteral("Short"), f.backlog);
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    QLineEdit* field = editor->titleField();
    field->setFocus();
    // The paste replaces "Short" as one step, which is what lets a single undo bring it back
    // below.
    field->selectAll();
    QApplication::clipboard()->setText(longText(QStringLiteral("Pasted "), 20'000));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(field->text().size(), Text::maxShownLength);
    EXPECT_EQ(ticket->title(), field->text());
    // This is the sentence for a paste that was cut, not tooLongSentence, which the field shows
    // for a stored text too long to edit.
    EXPECT_EQ(editor->titleBound()->caption()->text(), FieldBound::cutSentence(Text::maxShownLength));
    EXPECT_FALSE(editor->titleBound()->caption()->isHidden());

    // The field is full, so the X finds no room. It must change neither the shown nor the stored
    // title, and must leave no undo step of its own: the one Ctrl+Z below has to take back the
    // paste.
    QTest::keyClick(field, Qt::Key_X);
    f.context.save();
    QApplication::processEvents();
    EXPECT_EQ(ticket->title(), field->text());
    EXPECT_EQ(ticket->title().size(), Text::maxShownLength);

    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    f.context.save();
    QApplication::processEvents();
    EXPECT_EQ(field->text(), "Short");
    EXPECT_EQ(ticket->title(), "Short");
    // The short title is whole again, so the caption about the cut must go with the paste it spoke
    // of.
    EXPECT_TRUE(editor->titleBound()->caption()->isHidden());
}

TEST(LongTexts, EveryFieldOfAStoredTextCutsAPasteOnePastTheBoundAndSaysSo)
{
    BoardFixture f;
    Ticket* ticket = f.add(QStringLiteral("Short"), f.backlog);
    Epic* epic = f.service.createEpic(*f.project, QStringLiteral("Launch"), std::nullopt, std::nullopt);
    f.service.createPerson(QStringLiteral("Ann Lee"));
    // The last day is 13 days after the first, 13 times 86,400 seconds, so the iteration covers 14
    // days with both ends counted.
    Iteration* iteration = f.service.createIteration(*f.project, QStringLiteral("Sprint 1"), QString(), f.now,
                                                     f.now.addingSeconds(13 * 86'400.0));
    Milestone* milestone = f.service.createMilestone(*f.project, QStringLiteral("Go live"), f.now, nullptr, QString());
    // One past the bound, in lines, as a pasted log comes.
    const QString pasted =
        longText(QStringLiteral("A line of a long log, as it was pasted.\n"), Text::maxReadLength + 1);
    // A copy with spaces for its line ends, for the one-line fields. It is as long as the
    // original, so it overfills them just the same.
    const QString line = QString(pasted).replace(u'\n', u' ');

    // Finds each named field under the root, selects what it holds, pastes over it, and expects
    // the field to be filled to its own capacity with the caption saying so. A field must be a
    // LongTextEdit or a QLineEdit and have a FieldBound. The ASSERTs return from this lambda
    // alone: a field that is not found ends its list of names, while the test goes on with the
    // next sheet.
    const auto pasteInto = [&](QWidget* root, const QStringList& names) {
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            QWidget* field = root->findChild<QWidget*>(name);
            ASSERT_NE(field, nullptr);
            FieldBound* bound = FieldBound::of(field);
            ASSERT_NE(bound, nullptr);
            field->setFocus();
            auto* page = qobject_cast<LongTextEdit*>(field);
            if (page)
                page->selectAll();
            else
                qobject_cast<QLineEdit*>(field)->selectAll();
            QApplication::clipboard()->setText(page ? pasted : line);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            const qsizetype held = page ? page->text().size() : qobject_cast<QLineEdit*>(field)->text().size();
            // Compared with the field's own capacity, not with one of the Text constants, so that
            // fields with different limits go through the same check.
            EXPECT_EQ(held, bound->capacity());
            EXPECT_FALSE(bound->caption()->isHidden());
            EXPECT_EQ(bound->caption()->text(), FieldBound::cutSentence(bound->capacity()));
        }
    };

    {
        EditorWindow shown(f);
        TicketDetailView* editor = shown.open(ticket);
        ASSERT_NE(editor, nullptr);
        pasteInto(editor, {"titleField", "descriptionEditor", "tagsField", "newPersonField", "newEpicField",
                           "newChecklistItem", "newComment"});
        QApplication::processEvents();
        // The stored lengths are read while the editor is still open: what was pasted must reach
        // the ticket already cut, not when the editor closes.
        f.context.save();
        EXPECT_EQ(ticket->title().size(), Text::maxShownLength);
        EXPECT_EQ(ticket->details().size(), Text::maxReadLength);
        // Tags are stored one by one, so they are joined again to compare their length with that
        // of the one field they were pasted into. Splitting may drop characters, hence "at most"
        // and not "exactly".
        EXPECT_LE(Text::joinedTags(ticket->tags()).size(), Text::maxShownLength);
        editor->reject();
        QApplication::processEvents();

        shown.window.setViewMode(ProjectViewMode::board);
        pasteInto(&shown.window, {"addTicketField"});
        shown.window.setViewMode(ProjectViewMode::epics);
        // content() is asked for after the mode is set, since it gives the view of the current
        // mode.
        pasteInto(shown.window.content(), {"newEpicName"});
    }
    {
        PeopleSheet sheet(f.context);
        sheet.show();
        pasteInto(&sheet, {"addPerson", "personName", "personEmail", "personPhone"});
    }
    {
        AddColumnSheet added(f.context, *f.project);
        added.show();
        pasteInto(&added, {"columnName"});
        // Both sheets name their field "columnName", so the search has to start from the sheet
        // meant and not from something above the two.
        ColumnSettingsSheet settings(f.context, *f.inProgress);
        settings.show();
        pasteInto(&settings, {"columnName"});
    }
    {
        EpicDetailSheet sheet(f.context, *epic, {});
        sheet.show();
        pasteInto(&sheet, {"epicName", "epicDetails"});
    }
    {
        MilestoneSheet sheet(f.context, *f.project, milestone, {});
        sheet.show();
        pasteInto(&sheet, {"milestoneName", "milestoneNotes"});
    }
    {
        IterationFormSheet sheet(f.context, *f.project, iteration, {});
        sheet.show();
        pasteInto(&sheet, {"iterationName", "iterationGoal"});
    }
    {
        // No button is pressed in this test, so the callback makes no project and just returns an
        // empty optional.
        NewProjectSheet sheet([](const QString&, const QString&) { return std::optional<QString>(); });
        sheet.show();
        pasteInto(&sheet, {"projectName", "projectPrefix"});
        ProjectSetupSheet setup(f.context, *f.project);
        setup.show();
        pasteInto(&setup, {"clientName", "clientCompany", "clientEmail", "internalName", "internalEmail"});
        BrandingSettingsView branding;
        branding.show();
        pasteInto(&branding, {"preparedBy", "organisation", "contact"});
    }
}

// A paste into a description at or near the bound takes its room from what
// is pasted: the old text stays whole, and the stored text is never longer
// than the bound, whatever the pieces, line ends or surrogate pairs.
TEST(LongTexts, APasteIntoADescriptionNearTheBoundKeepsTheOldTextWhole)
{
    constexpr qsizetype bound = Text::maxReadLength;
    // One character of four UTF-8 bytes, which QString holds as two units, a surrogate pair. The
    // last case needs it to straddle the bound.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Without a space, so that the field holds it as pieces.
    const auto oldText = [](qsizetype length) {
        // The marks at both ends take 9 and 7 characters, which is the 16 taken off the middle, so
        // the result is exactly the length asked for. It must be at least 16. A loss at either end
        // of the old text shows up as a damaged mark.
        return QStringLiteral("OLD-START") + QString(length - 16, u'o') + QStringLiteral("OLD-END");
    };
    // Leaves room for exactly ten more characters, the number that the expected texts below count
    // with.
    const QString nearBound = oldText(bound - 10);
    // "First line" and its line end are 11 characters, so position 11 is the start of the long
    // line, where the selection of one case begins.
    const QString lined = QStringLiteral("First line\n") + oldText(10'000) + QStringLiteral("\nLast line");
    struct Case {
        const char* name;
        QString old;
        // Where the paste goes, in the characters the user sees; -1 selects all.
        qsizetype from;
        qsizetype to;
        QString pasted;
        QString expected;
    };
    // A selection gives its room back: over the whole text, the paste may fill the full bound.
    // Line ends count once they are made into \n: "a\r\nb\rc\r\n" shrinks from 8 characters to 6,
    // leaving 4 of the 10 for P. A pair is not split: after nine P one place is left, the emoji
    // needs two, and the text ends one short of the bound.
    const std::vector<Case> cases{
        {"at the start", nearBound, 0, 0, QString(10'000, u'P'), QString(10, u'P') + nearBound},
        {"in the middle", nearBound, 500'000, 500'000, QString(10'000, u'P'),
         QString(nearBound).insert(500'000, QString(10, u'P'))},
        {"at the end", nearBound, bound - 10, bound - 10, QString(10'000, u'P'), nearBound + QString(10, u'P')},
        {"over the whole of a shorter text", oldText(20'000), -1, -1, QString(1'200'000, u'P'), QString(bound, u'P')},
        {"over a selection from a line's start into a later piece", lined, 11, 11 + 4'010, QStringLiteral("Q"),
         QString(lined).replace(11, 4'010, QStringLiteral("Q"))},
        {"with CR and CR LF line ends", nearBound, bound - 10, bound - 10,
         QStringLiteral("a\r\nb\rc\r\n") + QString(100, u'P'),
         nearBound + QStringLiteral("a\nb\nc\n") + QString(4, u'P')},
        {"with a surrogate pair across the bound", nearBound, bound - 10, bound - 10,
         QString(9, u'P') + emoji + QStringLiteral("more"), nearBound + QString(9, u'P')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardFixture f;
        Ticket* ticket = f.add(QStringLiteral("Pasted into"), f.backlog);
        ticket->setDetails(c.old);
        f.context.save();
        EditorWindow shown(f);
        TicketDetailView* editor = shown.open(ticket);
        ASSERT_NE(editor, nullptr);
        LongTextEdit* description = editor->descriptionEditor();
        description->setFocus();
        if (c.from < 0) {
            QTest::keyClick(description, Qt::Key_A, Qt::ControlModifier);
        } else {
            // A user's position is the document's less the breaks before it.
            const auto place = [description](qsizetype at, QTextCursor::MoveMode mode, QTextCursor& cursor) {
                QTextBlock block = description->document()->begin();
                qsizetype before = 0;
                while (block.next().isValid()) {
                    const qsizetype next =
                        before + block.length() - (LongTextEdit::continuesLine(block.next()) ? 1 : 0);
                    if (next > at)
                        break;
                    before = next;
                    block = block.next();
                }
                cursor.setPosition(block.position() + int(at - before), mode);
            };
            QTextCursor cursor(description->document());
            // The first call sets the anchor and the second moves the cursor away from it, which
            // makes the selection. Equal positions select nothing, and the paste is then a plain
            // insertion.
            place(c.from, QTextCursor::MoveAnchor, cursor);
            place(c.to, QTextCursor::KeepAnchor, cursor);
            description->setTextCursor(cursor);
        }
        QGuiApplication::clipboard()->setText(c.pasted);
        QTest::keyClick(description, Qt::Key_V, Qt::ControlModifier);
        // The caption says so when some of it was left out.
        const bool whole = c.expected.contains(
            QString(c.pasted).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
        EXPECT_EQ(editor->descriptionBound()->caption()->isHidden(), whole);
        QTest::mouseClick(editor->doneButton(), Qt::LeftButton);
        QApplication::processEvents();
        f.context.save();
        EXPECT_EQ(ticket->details().size(), c.expected.size());
        // EXPECT_TRUE on the comparison, since EXPECT_EQ would print both texts on a failure, and
        // these are close to the bound in length. The sizes compared before it give a readable
        // hint.
        EXPECT_TRUE(ticket->details() == c.expected);
        EXPECT_LE(ticket->details().size(), bound);
    }
}

// An epic's details longer than the field holds show cut: a rename saved
// from the sheet keeps them whole, not the part shown.
TEST(LongTexts, TheMilestoneAndIterationSheetsLayNoFieldOverAnotherWhenTheirTextsAreLong)
{
    LongTitleBoard f;
    // Too long to edit, so that both captions show under their fields, and
    // the notes at their four lines.
    const QString name(Text::maxShownLength + 1, u'n');
    const QString page(Text::maxReadLength + 1, u'p');
    Milestone* milestone = f.service.createMilestone(*f.project, QStringLiteral("Go live"), f.now, f.epic, QString());
    milestone->setName(name);
    milestone->setDetails(page);
    Iteration* iteration = f.service.createIteration(*f.project, QStringLiteral("Sprint 1"), QString(), f.now,
                                                     f.now.addingSeconds(13 * 86400));
    iteration->setName(name);
    iteration->setGoal(page);

    MilestoneSheet milestoneSheet(f.context, *f.project, milestone, [](Milestone&) {});
    IterationFormSheet iterationSheet(f.context, *f.project, iteration, {});
    struct Case {
        QDialog* sheet;
        // Listed from top to bottom as they stand in the sheet: each is compared with the one
        // before it, so a new field has to be put in at its place.
        std::vector<QWidget*> fields;
    };
    const Case sheets[] = {
        {&milestoneSheet,
         std::vector<QWidget*>{milestoneSheet.nameField(), FieldBound::of(milestoneSheet.nameField())->caption(),
                               milestoneSheet.notesField(), FieldBound::of(milestoneSheet.notesField())->caption(),
                               milestoneSheet.datePicker(), milestoneSheet.epicPicker(), milestoneSheet.reachedSwitch(),
                               milestoneSheet.deleteButton()}},
        {&iterationSheet,
         std::vector<QWidget*>{iterationSheet.nameField(), FieldBound::of(iterationSheet.nameField())->caption(),
                               iterationSheet.goalField(), FieldBound::of(iterationSheet.goalField())->caption(),
                               iterationSheet.firstDayPicker(), iterationSheet.lastDayPicker()}},
    };
    for (const auto& [sheet, fields] : sheets) {
        SCOPED_TRACE(sheet->windowTitle().toStdString());
        sheet->show();
        QApplication::processEvents();
        // A null rectangle, whose bottom is -1, so the first field passes wherever it begins.
        QRect above;
        for (QWidget* field : fields) {
            SCOPED_TRACE(field->objectName().toStdString());
            ASSERT_TRUE(field->isVisible());
            const QRect shown(field->mapTo(sheet, QPoint(0, 0)), field->size());
            // A field whose maximum height is below its size hint, as one held to a few lines may
            // be, is measured against that maximum. Any other must get at least its hint.
            EXPECT_GE(shown.height(), std::min(field->minimumSizeHint().height(), field->maximumHeight()))
                << "squeezed";
            EXPECT_GE(shown.top(), above.bottom()) << "laid over the field above it";
            above = shown;
        }
    }
}

TEST(LongTexts, TheEpicSheetSavesARenameAndKeepsDetailsTooLongToShow)
{
    BoardFixture f;
    Epic* epic = f.service.createEpic(*f.project, QStringLiteral("Launch"), std::nullopt, std::nullopt);
    const QString details = longText(QStringLiteral("Details of the launch.\n"), Text::maxReadLength + 100);
    epic->setDetails(details);
    f.context.save();
    EpicDetailSheet sheet(f.context, *epic, {});
    sheet.show();
    auto* name = sheet.findChild<QLineEdit*>("epicName");
    ASSERT_NE(name, nullptr);
    name->selectAll();
    QTest::keyClicks(name, "Launch day");
    // The sheet is saved with the name changed and the details showing cut. The details, at least
    // 100 characters past the bound, must come through untouched.
    sheet.save();
    EXPECT_EQ(epic->name(), "Launch day");
    EXPECT_EQ(epic->details(), details);
}

TEST(LongTexts, APackPagePrintsABoundedPartOfEachText)
{
    LongTitleBoard f;
    f.ticket->setDetails(longText(QStringLiteral("Details. "), 3'000'000));
    // A fixed time zone and first weekday, so that the page does not depend on the settings of the
    // machine.
    const UserCalendar utc{QTimeZone::utc(), Qt::Monday};
    const std::vector<DevPackPDF::Block> blocks = DevPackPDF::blocks(brief(*f.ticket, false), utc, 480);

    qsizetype titleCharacters = 0;
    qsizetype printed = 0;
    for (const DevPackPDF::Block& block : blocks) {
        // The title may be spread over several blocks, so their lengths are added up before they
        // are held against the bound for one title.
        if (block.kind == DevPackPDF::Block::Kind::title)
            titleCharacters += block.text.size();
        printed += block.text.size();
    }
    EXPECT_LE(titleCharacters, Text::maxShownLength + 1);
    // One long text at its bound, plus room for four short ones, covers the description together
    // with the title, the names and the page's own words.
    EXPECT_LE(printed, Text::maxReadLength + 4 * Text::maxShownLength);
    EXPECT_TRUE(DevPackPDF::subtitle(f.title).endsWith(ellipsis));
    EXPECT_LE(DevPackPDF::subtitle(f.title).size(), 80);
}
