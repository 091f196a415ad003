/*
 * Drives the milestone sheet through its own widgets and checks what reaches the model and, in one
 * test, the stored row. Each test builds a fixture, opens a sheet, changes fields, presses Save or
 * Delete and then reads the milestone back. A null milestone puts the sheet into creation mode,
 * while an existing one is edited in place. When a save fails, the sheet shows an alert and stays
 * open with its input, so the same sheet can be saved again. Deletion goes to a callback, which
 * the tests use to record the request.
 */
#include "Planning/MilestoneSheet.h"

#include "Kit/LongTextEdit.h"
#include "Kit/PickerChoices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "PlanningFixture.h"
#include "StoreFixture.h"

namespace {

// Keeps the picker's order and includes the "None" row, so comparing the result checks sorting as
// well as content.
QStringList epicChoiceTexts(const MilestoneSheet& sheet)
{
    QStringList texts;
    for (const PickerChoice& choice : pickerChoices(sheet.epicPicker()))
        texts << choice.text;
    return texts;
}

// The name must be among the picker's texts: findText returns -1 for an unknown one, and that
// index clears the selection. "None" is chosen the same way as an epic.
void chooseEpic(MilestoneSheet& sheet, const QString& name)
{
    sheet.epicPicker()->setCurrentIndex(sheet.epicPicker()->findText(name));
}

} // namespace

TEST(MilestoneSheet, ANewMilestoneStartsTodayWithoutAnEpicAndIsCreatedOnSave)
{
    PlanningFixture f;
    // Created out of alphabetical order, so the expected list below cannot be mere creation order.
    f.epic("zebra");
    Epic* beta = f.epic("Beta");
    f.epic("Alpha");
    std::vector<Milestone*> deleted;
    auto* sheet = new MilestoneSheet(f.context, *f.project, nullptr, [&](Milestone& m) { deleted.push_back(&m); });
    sheet->open();
    EXPECT_EQ(sheet->titleLabel()->text(), "New milestone");
    EXPECT_EQ(sheet->datePicker()->date(), f.calendar.dayOf(Instant::now()));
    EXPECT_EQ(sheet->epicPicker()->currentText(), "None");
    EXPECT_EQ(epicChoiceTexts(*sheet), QStringList({"None", "Alpha", "Beta", "zebra"}));
    // A milestone that does not exist yet can be neither reached nor deleted, so both accessors
    // return null in creation mode. Code that uses them must check for that.
    EXPECT_EQ(sheet->reachedSwitch(), nullptr);
    EXPECT_EQ(sheet->deleteButton(), nullptr);
    EXPECT_EQ(sheet->size(), QSize(480, 480));

    // A blank name: the service's sentence, nothing stored, the input kept.
    QTest::keyClicks(sheet->nameField(), "   ");
    // Chosen before the failing save, so that the check after the alert can tell kept input from a
    // form reset to "None".
    chooseEpic(*sheet, "Beta");
    sheet->saveButton()->click();
    EXPECT_EQ(takeAlert(sheet->errorAlert()), "A name, title or path cannot be empty.");
    EXPECT_TRUE(f.project->milestones().isEmpty());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->epicPicker()->currentText(), "Beta");

    sheet->nameField()->setText("Go live");
    QTest::keyClicks(sheet->notesField(), "With the store listing");
    sheet->datePicker()->setDate(QDate(2026, 7, 1));
    // Return in the name field has to save by itself; no click on Save follows.
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    // Asserted rather than expected, because the next line indexes the list.
    ASSERT_EQ(f.project->milestones().size(), 1);
    const Milestone* made = f.project->milestones()[0];
    EXPECT_EQ(made->name(), "Go live");
    EXPECT_EQ(made->details(), "With the store listing");
    EXPECT_EQ(made->date(), f.day(2026, 7, 1));
    EXPECT_EQ(made->epic(), beta);
    EXPECT_FALSE(made->isDone());
    EXPECT_TRUE(deleted.empty());
}

TEST(MilestoneSheet, EditingStoresTheDayAtItsStartAndReachedOnlyWhenSwitched)
{
    PlanningFixture f;
    Epic* launch = f.epic("Launch");
    // The time handed in is 15:00, or 54,000 seconds into 1 May. After the save the date must
    // equal the start of that day.
    Milestone* milestone =
        f.service.createMilestone(*f.project, "Beta", f.day(2026, 5, 1).addingSeconds(15 * 3600), launch, "");
    const Instant reachedEarlier = f.day(2026, 4, 1);
    f.service.setMilestone(*milestone, true, reachedEarlier);

    // A successful save closes the sheet, so each round of edits needs a new one, filled from the
    // milestone's current state.
    const auto openSheet = [&] {
        auto* sheet = new MilestoneSheet(f.context, *f.project, milestone, [](Milestone&) {});
        sheet->open();
        return sheet;
    };
    // Untouched switch: the earlier completion time survives; None clears the epic.
    MilestoneSheet* sheet = openSheet();
    EXPECT_EQ(sheet->titleLabel()->text(), "Milestone");
    EXPECT_TRUE(sheet->reachedSwitch()->isChecked());
    EXPECT_EQ(sheet->epicPicker()->currentText(), "Launch");
    chooseEpic(*sheet, "None");
    sheet->saveButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(milestone->date(), f.day(2026, 5, 1));
    EXPECT_EQ(milestone->epic(), nullptr);
    EXPECT_EQ(milestone->completedAt(), reachedEarlier);

    // Off, then on again: cleared, then the time of the save.
    sheet = openSheet();
    sheet->reachedSwitch()->click();
    sheet->saveButton()->click();
    EXPECT_FALSE(milestone->isDone());
    sheet = openSheet();
    EXPECT_FALSE(sheet->reachedSwitch()->isChecked());
    // Taken before the click and the save. The completion time comes from the running clock, so
    // the test can only demand that it is no earlier than this.
    const Instant before = Instant::now();
    sheet->reachedSwitch()->click();
    sheet->saveButton()->click();
    ASSERT_TRUE(milestone->completedAt());
    EXPECT_GE(*milestone->completedAt(), before);
}

// One press of Save is one step: when the store takes the update but not the
// reached mark, neither is kept, in memory or in the file.
TEST(MilestoneSheet, ASaveTheStoreRefusesPartWayKeepsNeitherChange)
{
    StoreFixture f;
    Milestone* milestone = f.service.createMilestone(*f.project, "Beta", f.now, nullptr, "");
    // The trigger fires only for an update that sets completedAt, so a change of name alone still
    // passes. RAISE(ABORT) makes the statement fail with the given text, which the alert then
    // quotes.
    f.sql("CREATE TRIGGER refuse BEFORE UPDATE OF \"completedAt\" ON \"Milestone\" "
          "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    auto* sheet = new MilestoneSheet(f.context, *f.project, milestone, [](Milestone&) {});
    sheet->open();
    sheet->nameField()->setText("Beta launch");
    sheet->reachedSwitch()->click();
    sheet->saveButton()->click();
    EXPECT_EQ(takeAlert(sheet->errorAlert()),
              "The changes could not be saved (database or disk is full) and were undone.");
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->nameField()->text(), "Beta launch");
    EXPECT_EQ(milestone->name(), "Beta");
    EXPECT_FALSE(milestone->isDone());
    // Nothing may stay pending after the undo, or a later save of the same context could write
    // half of this edit.
    EXPECT_FALSE(f.context.hasChanges());
    // Read by SQL, so the check does not depend on the object in memory.
    EXPECT_EQ(f.storedText("SELECT \"name\" FROM \"Milestone\""), "Beta");

    // With the trigger gone, the same sheet saves without retyping, which shows that the field and
    // the switch kept their input.
    f.sql("DROP TRIGGER refuse");
    sheet->saveButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(milestone->name(), "Beta launch");
    EXPECT_TRUE(milestone->isDone());
    // In SQLite the IS NOT NULL test yields 1 or 0, so one string covers both the name and the
    // reached mark.
    EXPECT_EQ(f.storedText("SELECT \"name\" || ':' || (\"completedAt\" IS NOT NULL) FROM \"Milestone\""),
              "Beta launch:1");
}

TEST(MilestoneSheet, AnEpicDeletedWhileOpenIsNotSaved)
{
    PlanningFixture f;
    Epic* gone = f.epic("Gone");
    Milestone* milestone = f.service.createMilestone(*f.project, "M", f.day(2026, 5, 1), nullptr, "");
    auto* sheet = new MilestoneSheet(f.context, *f.project, milestone, [](Milestone&) {});
    sheet->open();
    chooseEpic(*sheet, "Gone");
    // Deleted while it is the picker's current choice. The open sheet must drop it, or saving
    // would tie the milestone to an epic that no longer exists.
    f.service.deleteEpic(*gone);
    EXPECT_EQ(epicChoiceTexts(*sheet), QStringList({"None"}));
    sheet->saveButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(milestone->epic(), nullptr);
}

TEST(MilestoneSheet, DeleteIsHandedToThePresenterOnlyWhenConfirmed)
{
    PlanningFixture f;
    Milestone* milestone = f.service.createMilestone(*f.project, "M", f.day(2026, 5, 1), nullptr, "");
    std::vector<Milestone*> asked;
    auto* sheet = new MilestoneSheet(f.context, *f.project, milestone, [&](Milestone& m) { asked.push_back(&m); });
    sheet->open();

    sheet->deleteButton()->click();
    ASSERT_NE(sheet->deleteConfirmation(), nullptr);
    EXPECT_EQ(sheet->deleteConfirmation()->text(), "Delete this milestone?");
    QTest::keyClick(sheet->deleteConfirmation(), Qt::Key_Escape);
    // Lets events queued by the dismissal run first, so a late call to the callback would be seen
    // by the checks below.
    QApplication::processEvents();
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(f.project->milestones().size(), 1);

    sheet->deleteButton()->click();
    EXPECT_TRUE(pressMessageButton(sheet->deleteConfirmation(), "Delete milestone"));
    // Exactly one request after two presses of Delete: the cancelled one left nothing behind.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], milestone);
    // The sheet deletes nothing itself.
    EXPECT_EQ(f.project->milestones().size(), 1);
    sheet->close();
}
