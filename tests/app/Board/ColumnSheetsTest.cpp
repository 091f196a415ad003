/*
 * Works the column settings sheet and the add-column sheet with clicks and keys, then reads the
 * outcome back from the project, its columns or the stored rows. Each test that opens a sheet
 * first builds a fixture of its own, since the sheet works on that fixture's context and columns.
 * A successful save or deletion closes the sheet. A refused one leaves it open with an alert,
 * which takeAlert reads and dismisses before the test uses the sheet again.
 */
#include "Board/AddColumnSheet.h"
#include "Board/ColumnSettingsSheet.h"
#include "Kit/ErrorAlert.h"
#include "Model/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>
#include <limits>

#include "BoardFixture.h"
#include "StoreFixture.h"

namespace {

// Follows the sorted order, so comparing the result with a list checks the places of the columns
// as well as their names.
QStringList names(const Project& project)
{
    QStringList result;
    for (const BoardColumn* column : project.sortedColumns())
        result << column->name();
    return result;
}

// A sheet of its own, shown as the window would show it; deleted when closed.
template <class Sheet, class... Args>
QPointer<Sheet> openSheet(Args&&... args)
{
    // The caller gets a QPointer, which turns null once the sheet is deleted. That is why the
    // tests accept either a null pointer or a hidden sheet after a successful save.
    auto* sheet = new Sheet(std::forward<Args>(args)...);
    sheet->show();
    // Lets the sheet be laid out and drawn first, because the clicks that follow depend on the
    // sizes of its widgets.
    QApplication::processEvents();
    return sheet;
}

// A click on the box of a check box, which does not span its whole row.
void clickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

// Goes through key events, so the field reacts as it does to a user: QLineEdit emits textEdited
// for keys but not for setText. A length limit or a read-only state would apply as well.
void retype(QLineEdit* field, const QString& text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// The sentence an open sheet's alert shows, then dismissed.
QString takeAlert(ErrorAlert* alert)
{
    // Copied before the alert is dismissed, so the sentence does not depend on what dismissing
    // clears. With nothing pending the result is an empty string, which fails the caller's
    // comparison instead of reading an empty optional.
    const QString sentence = alert->pending().value_or(QString());
    if (alert->alert())
        alert->alert()->accept();
    // Lets the closing of the alert finish, so that the next click or key reaches the sheet.
    QApplication::processEvents();
    return sentence;
}

} // namespace

// A column without a limit starts with the toggle off and the stepper hidden, and turning the
// toggle on offers 3. A column with a limit starts with the toggle on and its own number.
TEST(ColumnSettingsSheet, TheLimitToggleAndStepperStartFromTheColumn)
{
    BoardFixture f;
    auto unlimited = openSheet<ColumnSettingsSheet>(f.context, *f.backlog);
    EXPECT_FALSE(unlimited->limitToggle()->isChecked());
    EXPECT_FALSE(unlimited->limitStepper()->isVisible());
    EXPECT_EQ(unlimited->typeLabel()->text(), "Backlog (not started)");
    clickBox(unlimited->limitToggle());
    EXPECT_TRUE(unlimited->limitStepper()->isVisible());
    EXPECT_EQ(unlimited->limitStepper()->text(), "WIP limit: 3");
    // The spin box clamps what it is given to its range of 1 to 99: 0 becomes 1 and 150 becomes
    // 99. A limit of zero can therefore not be entered here.
    unlimited->limitStepper()->setValue(0);
    EXPECT_EQ(unlimited->limitStepper()->value(), 1);
    unlimited->limitStepper()->setValue(150);
    EXPECT_EQ(unlimited->limitStepper()->value(), 99);
    unlimited->close();

    f.service.setWIPLimit(*f.inProgress, 7);
    auto limited = openSheet<ColumnSettingsSheet>(f.context, *f.inProgress);
    EXPECT_TRUE(limited->limitToggle()->isChecked());
    EXPECT_EQ(limited->limitStepper()->value(), 7);
    EXPECT_EQ(limited->typeLabel()->text(), "In progress");
    // Off and saved: no limit.
    clickBox(limited->limitToggle());
    QTest::mouseClick(limited->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(f.inProgress->wipLimit().has_value());
    EXPECT_TRUE(limited.isNull() || !limited->isVisible());
}

// The stepper cannot hold 150, as its range ends at 99, so the sheet has to report the stored
// number until the user changes it. Otherwise a save meant for the name alone would lower the
// limit to 99.
TEST(ColumnSettingsSheet, AStoredLimitAboveTheSteppersRangeSurvivesSaveUntilStepped)
{
    BoardFixture f;
    f.service.setWIPLimit(*f.inProgress, 150);
    auto sheet = openSheet<ColumnSettingsSheet>(f.context, *f.inProgress);
    EXPECT_EQ(sheet->limit(), 150);
    sheet->save();
    EXPECT_EQ(f.inProgress->wipLimit(), 150);

    sheet = openSheet<ColumnSettingsSheet>(f.context, *f.inProgress);
    // The step starts from the clamped value, not from the stored one: 99 goes down to 98, and
    // that replaces the 150.
    QTest::keyClick(sheet->limitStepper(), Qt::Key_Down);
    sheet->save();
    EXPECT_EQ(f.inProgress->wipLimit(), 98);
}

// Three saves on one sheet, two refused and one accepted. What was entered stays in the sheet
// between them, while the column keeps its old name and limit until the accepted save.
TEST(ColumnSettingsSheet, RenamesAreTrimmedAndRefusalsKeepTheSheetAndTheLimit)
{
    BoardFixture f;
    f.service.setWIPLimit(*f.inProgress, 4);
    auto sheet = openSheet<ColumnSettingsSheet>(f.context, *f.inProgress);
    // Trimmed to "backlog", which clashes with the Backlog column because letter case does not
    // count. The alert quotes the trimmed form.
    retype(sheet->nameField(), "  backlog ");
    // The 9 is not written while the name is refused, so the column still has 4 below. It waits in
    // the stepper and is stored by the last save of this test.
    sheet->limitStepper()->setValue(9);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    EXPECT_EQ(takeAlert(sheet->errorAlert()), "\"backlog\" is already in use.");
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(f.inProgress->name(), "In Progress");
    EXPECT_EQ(f.inProgress->wipLimit(), 4);

    // Blanks alone trim to nothing and are refused as an empty name.
    retype(sheet->nameField(), "   ");
    sheet->save();
    EXPECT_EQ(takeAlert(sheet->errorAlert()), "A name, title or comment cannot be empty.");
    EXPECT_TRUE(sheet->isVisible());

    // Its own name in other letter case, with spaces around it.
    retype(sheet->nameField(), "  in progress  ");
    // Return in the name field saves as the button does. A column's own name does not count as
    // taken, so changing only its letter case is allowed.
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    EXPECT_EQ(f.inProgress->name(), "in progress");
    EXPECT_EQ(f.inProgress->wipLimit(), 9);
}

// A name longer than the field holds (an import's, an older version's) shows
// cut and read only: saving another setting keeps it whole, and so does a key.
TEST(ColumnSettingsSheet, ANameTooLongToShowSurvivesASaveAndAKey)
{
    BoardFixture f;
    // 25 characters repeated 2,000 times make 50,000, more than the 32,767 a QLineEdit holds by
    // default. The name also ends in a space, so a save that trimmed it would fail the comparisons
    // below.
    const QString name = QStringLiteral("Waiting for the customer ").repeated(2'000);
    // Set on the column itself rather than typed into a sheet, as the name field could not take it
    // whole.
    f.inProgress->setName(name);
    f.context.save();
    auto sheet = openSheet<ColumnSettingsSheet>(f.context, *f.inProgress);
    EXPECT_EQ(sheet->nameField()->text(), Text::shownPart(name));
    sheet->limitStepper()->setValue(5);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    EXPECT_EQ(f.inProgress->name(), name);
    EXPECT_EQ(f.inProgress->wipLimit(), 5);

    sheet = openSheet<ColumnSettingsSheet>(f.context, *f.inProgress);
    EXPECT_TRUE(sheet->nameField()->isReadOnly());
    // Puts the cursor at the end without selecting anything, where Backspace would remove a
    // character if the field could be edited.
    sheet->nameField()->end(false);
    QTest::keyClick(sheet->nameField(), Qt::Key_Backspace);
    sheet->save();
    EXPECT_EQ(f.inProgress->name(), name);
}

// One press of Save is one step: when the store takes the new name but not the
// limit, neither is kept, in memory or in the file, and the sheet keeps both.
TEST(ColumnSettingsSheet, ASaveTheStoreRefusesPartWayKeepsNeitherSetting)
{
    StoreFixture f;
    BoardColumn* toDo = f.column(1);
    // The trigger fires only for an UPDATE that sets wipLimit, so a change of the name alone would
    // go through. The text given to RAISE is what the alert shows in parentheses.
    f.sql("CREATE TRIGGER refuse BEFORE UPDATE OF \"wipLimit\" ON \"BoardColumn\" "
          "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    auto sheet = openSheet<ColumnSettingsSheet>(f.context, *toDo);
    retype(sheet->nameField(), "Ready");
    clickBox(sheet->limitToggle());
    sheet->limitStepper()->setValue(4);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    EXPECT_EQ(takeAlert(sheet->errorAlert()),
              "The changes could not be saved (database or disk is full) and were undone.");
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->nameField()->text(), "Ready");
    EXPECT_EQ(toDo->name(), "To Do");
    EXPECT_FALSE(toDo->wipLimit().has_value());
    // Nothing may stay pending either, or a later save of something else would write the refused
    // values.
    EXPECT_FALSE(f.context.hasChanges());
    EXPECT_EQ(f.storedText("SELECT \"name\" FROM \"BoardColumn\" WHERE \"position\" = 1"), "To Do");

    // With the trigger gone, the same sheet is saved again without retyping, which shows that it
    // kept the name and the limit.
    f.sql("DROP TRIGGER refuse");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
    EXPECT_EQ(toDo->name(), "Ready");
    EXPECT_EQ(toDo->wipLimit(), 4);
    // Name and limit are read as one string from the file. In SQL a null limit would make the
    // whole expression null, so this also proves that a limit was stored.
    EXPECT_EQ(f.storedText("SELECT \"name\" || ':' || \"wipLimit\" FROM \"BoardColumn\" WHERE \"position\" = 1"),
              "Ready:4");
}

TEST(ColumnSettingsSheet, MovesActAtOnceAndStopAtTheEdges)
{
    BoardFixture f;
    auto sheet = openSheet<ColumnSettingsSheet>(f.context, *f.backlog);
    QTest::mouseClick(sheet->moveLeftButton(), Qt::LeftButton);
    EXPECT_EQ(names(*f.project), QStringList({"Backlog", "In Progress", "Done"}));
    // The first press puts Backlog second, the next puts it last, and the third finds it at the
    // edge and changes nothing. Reaching an edge is not an error, so no alert is pending.
    QTest::mouseClick(sheet->moveRightButton(), Qt::LeftButton);
    QTest::mouseClick(sheet->moveRightButton(), Qt::LeftButton);
    QTest::mouseClick(sheet->moveRightButton(), Qt::LeftButton);
    EXPECT_EQ(names(*f.project), QStringList({"In Progress", "Done", "Backlog"}));
    EXPECT_FALSE(sheet->errorAlert()->pending().has_value());
    // Cancel does not undo a move.
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(names(*f.project), QStringList({"In Progress", "Done", "Backlog"}));
}

// A restored board keeps the positions its file gave, with gaps and at the
// ends of the range: the buttons move a column by its place among the others.
TEST(ColumnSettingsSheet, MovesGoByPlaceWhateverTheStoredPositions)
{
    BoardFixture f;
    // The smallest and the largest qint64 sit at the two ends. A move that added one to the
    // position of the last column would overflow.
    const auto spread = [&] {
        f.backlog->setPosition(std::numeric_limits<qint64>::min());
        f.inProgress->setPosition(10);
        f.done->setPosition(std::numeric_limits<qint64>::max());
        f.context.save();
    };
    spread();
    auto last = openSheet<ColumnSettingsSheet>(f.context, *f.done);
    QTest::mouseClick(last->moveRightButton(), Qt::LeftButton);
    EXPECT_EQ(names(*f.project), QStringList({"Backlog", "In Progress", "Done"}));
    last->close();
    // Sets the extreme positions again, so the second half does not depend on what the first move
    // stored.
    spread();
    auto middle = openSheet<ColumnSettingsSheet>(f.context, *f.inProgress);
    QTest::mouseClick(middle->moveLeftButton(), Qt::LeftButton);
    EXPECT_EQ(names(*f.project), QStringList({"In Progress", "Backlog", "Done"}));
    QTest::mouseClick(middle->moveRightButton(), Qt::LeftButton);
    EXPECT_EQ(names(*f.project), QStringList({"Backlog", "In Progress", "Done"}));
    EXPECT_FALSE(middle->errorAlert()->pending().has_value());
    middle->close();
}

TEST(ColumnSettingsSheet, DeletionIsRefusedForTicketsAndTheLastBacklogOrDone)
{
    BoardFixture f;
    Ticket* ticket = f.add("Old", f.inProgress);
    // An archived ticket still belongs to its column, so it blocks the deletion although it is no
    // longer active.
    f.service.archive(*ticket, f.now);
    const struct {
        BoardColumn* column;
        QString sentence;
    } refusals[] = {
        {f.inProgress, "Column \"In Progress\" still has tickets. Move or delete them first."},
        {f.backlog, "The board needs at least one Backlog column."},
        {f.done, "The board needs at least one Done column."},
    };
    for (const auto& refusal : refusals) {
        auto sheet = openSheet<ColumnSettingsSheet>(f.context, *refusal.column);
        QTest::mouseClick(sheet->deleteButton(), Qt::LeftButton);
        EXPECT_EQ(takeAlert(sheet->errorAlert()), refusal.sentence);
        EXPECT_TRUE(sheet->isVisible());
        sheet->close();
    }
    // A second column of the in-progress type without tickets: none of the three refusals applies,
    // so it is deleted at once and its sheet closes.
    BoardColumn* review = f.service.addColumn(*f.project, "Review", ColumnType::inProgress, std::nullopt);
    auto sheet = openSheet<ColumnSettingsSheet>(f.context, *review);
    QTest::mouseClick(sheet->deleteButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
    EXPECT_EQ(names(*f.project), QStringList({"Backlog", "In Progress", "Done"}));
}

// The index is the place of the last Done column, which moves one to the right. With Backlog,
// Done, In progress, Done it is 3, not 1. There is no index for a new Done column or for a board
// without one. When the only Done column stands first, the index is 0, ahead even of Backlog.
TEST(AddColumnSheet, ANewColumnGoesBeforeTheLastDoneColumnUnlessItIsDone)
{
    using T = ColumnType;
    const struct {
        std::vector<ColumnType> board;
        ColumnType type;
        std::optional<qint64> index;
    } cases[] = {
        {{T::backlog, T::done, T::inProgress, T::done}, T::inProgress, 3},
        {{T::backlog, T::done, T::inProgress, T::done}, T::backlog, 3},
        {{T::backlog, T::done, T::inProgress, T::done}, T::done, std::nullopt},
        {{T::backlog, T::inProgress, T::inProgress, T::inProgress, T::done}, T::inProgress, 4},
        {{T::backlog, T::inProgress}, T::inProgress, std::nullopt},
        {{T::backlog, T::inProgress}, T::backlog, std::nullopt},
        {{}, T::inProgress, std::nullopt},
        {{T::done, T::backlog}, T::inProgress, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddColumnSheet::insertionIndex(c.board, c.type), c.index);
}

TEST(AddColumnSheet, AddsWithTheChosenTypeAndKeepsTheInputOnARefusal)
{
    BoardFixture f;
    auto sheet = openSheet<AddColumnSheet>(f.context, *f.project);
    EXPECT_EQ(sheet->typePicker()->currentText(), "In progress");
    EXPECT_EQ(sheet->typePicker()->itemText(0), "Backlog (not started)");
    EXPECT_EQ(sheet->typePicker()->itemText(2), "Done (counts as throughput)");
    // Blanks count as no name, so the button stays disabled.
    QTest::keyClicks(sheet->nameField(), "   ");
    EXPECT_FALSE(sheet->addButton()->isEnabled());

    // Clashes with "Done" in spite of the letter case. The type is changed from its default as
    // well, to show that the refusal resets neither the name nor the choice.
    retype(sheet->nameField(), "DONE");
    sheet->typePicker()->setCurrentIndex(0);
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    EXPECT_EQ(takeAlert(sheet->errorAlert()), "\"DONE\" is already in use.");
    EXPECT_EQ(sheet->nameField()->text(), "DONE");
    EXPECT_EQ(sheet->typePicker()->currentIndex(), 0);

    // The last Done column is at index 2, so QA takes that place and Done moves to 3. Its type is
    // Backlog, yet it does not go beside the other Backlog column.
    retype(sheet->nameField(), " QA ");
    QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
    EXPECT_EQ(names(*f.project), QStringList({"Backlog", "In Progress", "QA", "Done"}));
    EXPECT_EQ(f.project->sortedColumns()[2]->type(), ColumnType::backlog);
    EXPECT_FALSE(f.project->sortedColumns()[2]->wipLimit().has_value());
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
}
