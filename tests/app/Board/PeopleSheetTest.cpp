/*
 * Drives the people sheet with key presses, clicks and focus changes, and checks the result both
 * in the stored people and tickets and in the sheet's rows. ShownPeople opens the sheet on the
 * fixture's context. Typing leaves an edit pending in its row; Return, moving the focus out of the
 * row, or closing the sheet commits it. A refused edit leaves a sentence in the sheet's error
 * alert, which takeAlert reads and dismisses before the test goes on.
 */
#include "Board/PeopleSheet.h"

#include "Board/PersonRow.h"
#include "Kit/AssigneeBadge.h"
#include "Kit/ErrorAlert.h"
#include "Model/Text.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "BoardFixture.h"

namespace {

// Holds the sheet through a QPointer because a closed sheet may already be deleted; the pointer is
// then null and the delete in the destructor does nothing.
struct ShownPeople {
    explicit ShownPeople(BoardFixture& f) : sheet(new PeopleSheet(f.context))
    {
        sheet->show();
        sheet->activateWindow();
        // Focus changes reach only an active window, and rows commit when they lose the focus, so
        // the sheet is made active before a test begins.
        QApplication::setActiveWindow(sheet);
        QApplication::processEvents();
    }
    ~ShownPeople() { delete sheet.data(); }
    QPointer<PeopleSheet> sheet;
};

// Reads the name fields in row order, so it shows the sorting and also any text that is typed but
// not yet stored.
QStringList shownNames(const PeopleSheet& sheet)
{
    QStringList names;
    for (const PersonRow* row : sheet.rows())
        names << row->nameField()->text();
    return names;
}

// Replaces the text by key presses, because setText would not count as a user's edit in QLineEdit.
// An empty `text` just leaves the field blank. Nothing is committed here; the caller does that
// with Return, a focus change or Done.
void retype(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Returns the pending sentence and closes the alert. Without a pending alert the result is an
// empty string, so a refusal that never came fails the caller's comparison instead of crashing.
QString takeAlert(ErrorAlert* alert)
{
    // Read before the alert is accepted, since closing it may clear what is pending.
    const QString sentence = alert->pending().value_or(QString());
    if (alert->alert())
        alert->alert()->accept();
    QApplication::processEvents();
    return sentence;
}

} // namespace

TEST(PeopleSheet, AddsTrimmedNamesAndKeepsARefusedOne)
{
    BoardFixture f;
    f.service.createPerson("Ann Lee");
    ShownPeople shown(f);
    PeopleSheet& sheet = *shown.sheet;
    QTest::keyClicks(sheet.addField(), "  Bo Chan ");
    QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
    EXPECT_EQ(shownNames(sheet), QStringList({"Ann Lee", "Bo Chan"}));
    EXPECT_EQ(sheet.addField()->text(), "");

    // Names are compared without regard to letter case, so "ann lee" collides with "Ann Lee". The
    // refused text stays in the field to be corrected.
    QTest::keyClicks(sheet.addField(), "ann lee");
    QTest::keyClick(sheet.addField(), Qt::Key_Return);
    EXPECT_EQ(takeAlert(sheet.errorAlert()), "\"ann lee\" is already in use.");
    EXPECT_EQ(sheet.addField()->text(), "ann lee");
    EXPECT_TRUE(sheet.isVisible());

    // Return in a blank field reaches the service, which says why.
    retype(sheet.addField(), "  ");
    // The button is disabled for a field of spaces, so Return is the way to reach the refusal
    // checked next.
    EXPECT_FALSE(sheet.addButton()->isEnabled());
    QTest::keyClick(sheet.addField(), Qt::Key_Return);
    EXPECT_EQ(takeAlert(sheet.errorAlert()), "A name, title or path cannot be empty.");
}

TEST(PeopleSheet, ARowCommitsWhenTheFocusLeavesItOrOnReturnNotBetweenItsFields)
{
    BoardFixture f;
    Person* ann = f.service.createPerson("Ann");
    Person* bo = f.service.createPerson("Bo");
    ShownPeople shown(f);
    PeopleSheet& sheet = *shown.sheet;
    PersonRow* annRow = sheet.row(ann->id());

    retype(annRow->nameField(), "Anna");
    // The email field is in the same row, so this focus change commits nothing: the person is
    // still "Ann" and the row stays dirty.
    annRow->emailField()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(ann->name(), "Ann");
    EXPECT_TRUE(annRow->isDirty());

    // Into another row: stored.
    sheet.row(bo->id())->phoneField()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(ann->name(), "Anna");
    EXPECT_FALSE(annRow->isDirty());

    // Return stores and does not press Done.
    retype(sheet.row(bo->id())->phoneField(), " +44 20 7946 0000 ");
    QTest::keyClick(sheet.row(bo->id())->phoneField(), Qt::Key_Return);
    EXPECT_EQ(bo->phone(), "+44 20 7946 0000");
    EXPECT_EQ(sheet.row(bo->id())->phoneField()->text(), "+44 20 7946 0000");
    EXPECT_TRUE(sheet.isVisible());

    // Into the add field: stored too.
    retype(annRow->emailField(), "anna@example.com");
    sheet.addField()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(ann->email(), "anna@example.com");
}

TEST(PeopleSheet, RefusedEditsShowTheirSentenceAndTheStoredValuesAgain)
{
    BoardFixture f;
    Person* ann = f.service.createPerson("Ann");
    // Gives Ann a stored address, so that a refused email has a value to go back to.
    f.service.updatePerson(*ann, "Ann", "ann@example.com", "");
    f.service.createPerson("Bo");
    ShownPeople shown(f);
    PeopleSheet& sheet = *shown.sheet;
    PersonRow* row = sheet.row(ann->id());
    // Each refusal starts from the stored values that the one before restored. Both fields are
    // checked every time, whichever was typed in.
    const struct {
        QLineEdit* field;
        QString typed;
        QString sentence;
    } refusals[] = {
        {row->emailField(), "ann at example.com", "That does not look like an email address."},
        {row->nameField(), "BO", "\"BO\" is already in use."},
        {row->nameField(), "  ", "A name, title or path cannot be empty."},
    };
    for (const auto& refusal : refusals) {
        retype(refusal.field, refusal.typed);
        QTest::keyClick(refusal.field, Qt::Key_Return);
        EXPECT_EQ(takeAlert(sheet.errorAlert()), refusal.sentence);
        EXPECT_EQ(row->nameField()->text(), "Ann");
        EXPECT_EQ(row->emailField()->text(), "ann@example.com");
    }
    // Their own name in other letter case, and an empty address, are fine.
    retype(row->nameField(), "ANN");
    // Both fields of the row are now pending, and the single Return below stores them together.
    retype(row->emailField(), "");
    QTest::keyClick(row->emailField(), Qt::Key_Return);
    EXPECT_EQ(ann->name(), "ANN");
    EXPECT_EQ(ann->email(), "");
}

TEST(PeopleSheet, ARenameReSortsTheRowsAndRecoloursTheBadge)
{
    BoardFixture f;
    Person* ann = f.service.createPerson("Ann");
    f.service.createPerson("Bo");
    ShownPeople shown(f);
    PeopleSheet& sheet = *shown.sheet;
    PersonRow* row = sheet.row(ann->id());
    const QColor before = row->badge()->colour();
    retype(row->nameField(), "Zed");
    QTest::keyClick(row->nameField(), Qt::Key_Return);
    EXPECT_EQ(shownNames(sheet), QStringList({"Bo", "Zed"}));
    // Sorting moves the existing row instead of building a new one, so the pointer taken before
    // the rename is still valid.
    EXPECT_EQ(sheet.row(ann->id()), row);
    EXPECT_EQ(row->badge()->colour(), personBadgeColour("Zed"));
    // This needs two names with different badge colours; keep that in mind when changing "Ann" or
    // "Zed".
    EXPECT_NE(row->badge()->colour(), before);
    EXPECT_EQ(row->badge()->initials(), "Z");
}

TEST(PeopleSheet, DeletingAPersonWithTicketsAsksFirstAndNamesHowManyLoseTheirAssignee)
{
    BoardFixture f;
    Person* ann = f.service.createPerson("Ann");
    Project* other = f.service.createProject("Other", std::nullopt, f.now, ColumnTemplate::standard());
    // One ticket in this project, one in another and one archived make the 3 that the question
    // names.
    Ticket* here = f.add("Here");
    Ticket* there = f.add("There", nullptr, other);
    Ticket* archived = f.add("Archived");
    for (Ticket* ticket : {here, there, archived})
        f.service.setAssignee(*ticket, ann);
    f.service.archive(*archived, f.now);
    ShownPeople shown(f);
    PeopleSheet& sheet = *shown.sheet;
    PersonRow* row = sheet.row(ann->id());

    // Cancel, the default, keeps the person and every assignment.
    QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
    // The question does not block: the click returns while it is open, so the test can look at it
    // and answer it.
    QMessageBox* question = row->deleteConfirmation();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), "Delete this person?");
    EXPECT_EQ(question->informativeText(), "3 tickets will lose their assignee. The tickets stay where they are.");
    EXPECT_EQ(question->defaultButton(), question->button(QMessageBox::Cancel));
    // Return presses the default button, so this answers Cancel.
    QTest::keyClick(question, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(row->deleteConfirmation(), nullptr);
    EXPECT_EQ(sheet.rows().size(), 1u);
    EXPECT_EQ(here->assignee(), ann);

    // Delete removes the person; their tickets stay, unassigned, and a
    // pending edit of the row is not stored into anyone.
    retype(row->nameField(), "Changed");
    QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
    question = row->deleteConfirmation();
    ASSERT_NE(question, nullptr);
    // Found by its object name, which therefore has to stay "deleteButton" in the dialog.
    question->findChild<QPushButton*>("deleteButton")->click();
    QApplication::processEvents();
    EXPECT_TRUE(sheet.rows().empty());
    EXPECT_TRUE(f.context.fetch<Person>().empty());
    for (const Ticket* ticket : {here, there, archived})
        EXPECT_EQ(ticket->assignee(), nullptr) << ticket->title().toStdString();
    EXPECT_EQ(f.context.fetch<Ticket>().size(), 3u);
    // Nothing was refused either: the pending "Changed" was dropped with the row, not offered to
    // the service.
    EXPECT_FALSE(sheet.errorAlert()->pending().has_value());

    EXPECT_EQ(PersonRow::unassignedText(1), "1 ticket will lose its assignee. The ticket stays where it is.");
}

TEST(PeopleSheet, APersonWithoutTicketsGoesAtOnce)
{
    BoardFixture f;
    Person* bo = f.service.createPerson("Bo");
    ShownPeople shown(f);
    PersonRow* row = shown.sheet->row(bo->id());
    QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
    // With no ticket to lose its assignee there is nothing to ask, so the click deletes straight
    // away.
    EXPECT_EQ(row->deleteConfirmation(), nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(shown.sheet->rows().empty());
    EXPECT_TRUE(f.context.fetch<Person>().empty());
}

TEST(PeopleSheet, CountsTicketsInEveryProjectArchivedOnesIncluded)
{
    BoardFixture f;
    Person* ann = f.service.createPerson("Ann");
    Project* other = f.service.createProject("Other", std::nullopt, f.now, ColumnTemplate::standard());
    Ticket* mine = f.add("Here");
    Ticket* there = f.add("There", nullptr, other);
    f.service.setAssignee(*mine, ann);
    ShownPeople shown(f);
    EXPECT_EQ(shown.sheet->row(ann->id())->ticketCount()->text(), "1 tickets");
    // Assigned and archived while the sheet is open: the label has to follow without the sheet
    // being opened again.
    f.service.setAssignee(*there, ann);
    f.service.archive(*there, f.now);
    EXPECT_EQ(shown.sheet->row(ann->id())->ticketCount()->text(), "2 tickets");

    // Thousands in plain digits, whatever the machine's language, in the
    // count and in the question before the person goes.
    f.addMany(1232, [&](Ticket& ticket) { f.service.setAssignee(ticket, ann); });
    PersonRow* row = shown.sheet->row(ann->id());
    EXPECT_EQ(row->ticketCount()->text(), "1234 tickets");
    QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
    ASSERT_NE(row->deleteConfirmation(), nullptr);
    EXPECT_EQ(row->deleteConfirmation()->informativeText(),
              "1234 tickets will lose their assignee. The tickets stay where they are.");
    // Closes the question without deleting Ann, so it is not left open when the sheet is
    // destroyed.
    row->deleteConfirmation()->reject();
}

TEST(PeopleSheet, DoneStoresPendingEditsAndStaysOpenWhileOneIsRefused)
{
    BoardFixture f;
    Person* ann = f.service.createPerson("Ann");
    f.service.createPerson("Bo");
    ShownPeople shown(f);
    PeopleSheet& sheet = *shown.sheet;

    // A refused edit: the sheet stays, the row shows the stored name again.
    PersonRow* row = sheet.row(ann->id());
    retype(row->nameField(), "bo");
    sheet.accept();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(takeAlert(sheet.errorAlert()), "\"bo\" is already in use.");
    EXPECT_EQ(row->nameField()->text(), "Ann");

    // Escape stores first, too, and a refusal keeps the sheet.
    retype(row->emailField(), "not an address");
    // Escape would simply close an ordinary QDialog; here it must try to store the pending edit
    // first.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(takeAlert(sheet.errorAlert()), "That does not look like an email address.");

    // An accepted edit is stored by Done, which then closes.
    retype(row->phoneField(), "555");
    QTest::mouseClick(sheet.doneButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(ann->phone(), "555");
    // Closing may hide the sheet or delete it, so the QPointer is tested before use. The `sheet`
    // and `row` variables must not be touched after Done.
    EXPECT_TRUE(shown.sheet.isNull() || !shown.sheet->isVisible());
}

// A name longer than its field holds (an import's, an older version's) shows
// cut and read only; a key in it, an edit of another field of the row, and
// Done keep it whole.
TEST(PeopleSheet, ANameTooLongToShowSurvivesAnEditOfTheRow)
{
    BoardFixture f;
    Person* ann = f.service.createPerson("Ann");
    // The repeated part has 22 characters, so the name is 3 + 22 * 9000 = 198003 characters long,
    // far above the 32767 that a QLineEdit holds by default.
    const QString name = QStringLiteral("Ann") + QStringLiteral(" of the very long name").repeated(9'000);
    // Set on the person directly, not through the service, to get such a name into the store.
    ann->setName(name);
    f.context.save();
    ShownPeople shown(f);
    PeopleSheet& sheet = *shown.sheet;
    PersonRow* row = sheet.row(ann->id());
    EXPECT_EQ(row->nameField()->text(), Text::shownPart(name));
    EXPECT_TRUE(row->nameField()->isReadOnly());
    row->nameField()->setFocus();
    // Moves the cursor to the end without selecting, where the S typed next would be appended if
    // the field could be edited.
    row->nameField()->end(false);
    QTest::keyClick(row->nameField(), Qt::Key_S);
    QTest::keyClick(row->nameField(), Qt::Key_Return);
    EXPECT_EQ(ann->name(), name);

    // This edit makes the row commit, and updatePerson takes name, email and phone together. The
    // name passed on has to be the stored one, since the field's cut text would shorten it.
    retype(row->phoneField(), "555");
    QTest::mouseClick(sheet.doneButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(ann->phone(), "555");
    EXPECT_EQ(ann->name(), name);
}
