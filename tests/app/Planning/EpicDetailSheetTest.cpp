/*
 * Drives the epic sheet through its widgets and checks both what it shows and what the epic in the
 * fixture's store then holds. A test builds its PlanningFixture first and the sheet after it, so
 * the sheet closes before the store it reads goes away. Two ways of writing are kept apart: name,
 * dates and colour reach the epic by a save, while the dependency switches act at the click and
 * outlast Cancel. A refused change is read back from the sheet's alert. Deletion is handed to a
 * callback, which ShownSheet records and ProjectWindow carries out.
 */
#include "Planning/EpicDetailSheet.h"

#include "App/ProjectWindow.h"
#include "Kit/ElidedNamesLabel.h"
#include "Kit/LongTextEdit.h"
#include "Kit/ViewHelpers.h"
#include "Model/Text.h"
#include "Planning/EpicForecastSection.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <limits>

#include "PlanningFixture.h"

namespace {

// A sheet as a presenter shows it, with the epics whose deletion it asked for.
struct ShownSheet {
    // The callback writes into this object, so a ShownSheet must stay where it was built. It keeps
    // the id, which can still be compared whatever becomes of the epic. The list is initialised
    // after the sheet, so the callback is of use only once construction is over.
    ShownSheet(PlanningFixture& f, Epic& epic)
        : sheet(new EpicDetailSheet(f.context, epic, [this](Epic& epic) { deleted << epic.id(); }))
    {
        sheet->open();
        // Lets what open() posted run, so that sizes and visibility are settled before a test
        // reads them.
        QApplication::processEvents();
    }
    ~ShownSheet()
    {
        // A saved or cancelled sheet may be gone by now; the pointer is null then and there is
        // nothing to close.
        if (sheet)
            sheet->close();
    }
    QStringList switchNames() const
    {
        QStringList names;
        // A check box reads a single & as the mark of a shortcut key, so a name's own & stands
        // doubled in its text: "R&&D" is turned back into "R&D".
        for (const QCheckBox* box : sheet->dependencySwitches())
            names << QString(box->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
        return names;
    }
    // Turns null by itself when the sheet is deleted, which is how the tests see that it closed.
    QPointer<EpicDetailSheet> sheet;
    // Ids in the order the callback got them; it stays empty while no deletion was confirmed.
    QList<QUuid> deleted;
};

} // namespace

TEST(EpicDetailSheet, AnUndatedEpicOpensWithBothSwitchesOffAndPickersOnToday)
{
    PlanningFixture f;
    Epic* epic = f.epic("Checkout");
    ShownSheet shown(f, *epic);
    // Today by the fixture's calendar, since the calendar decides which day an instant falls on.
    const QDate today = f.calendar.dayOf(Instant::now());
    EXPECT_EQ(shown.sheet->nameField()->text(), "Checkout");
    EXPECT_FALSE(shown.sheet->startSwitch()->isChecked());
    // isVisible() also needs the parents to be shown, so this says something about the switch only
    // because the sheet is open.
    EXPECT_FALSE(shown.sheet->startPicker()->isVisible());
    EXPECT_FALSE(shown.sheet->dueSwitch()->isChecked());
    shown.sheet->startSwitch()->click();
    shown.sheet->dueSwitch()->click();
    EXPECT_TRUE(shown.sheet->startPicker()->isVisible());
    EXPECT_EQ(shown.sheet->startPicker()->date(), today);
    EXPECT_EQ(shown.sheet->duePicker()->date(), today);
    EXPECT_EQ(shown.sheet->width(), EpicDetailSheet::preferredWidth);
    EXPECT_LE(shown.sheet->height(), EpicDetailSheet::preferredHeight);
}

TEST(EpicDetailSheet, SaveStoresDaysAtTheirStartClearsSwitchedOffDatesAndClosesTheSheet)
{
    PlanningFixture f;
    Epic* epic = f.epic("Checkout");
    // The dates lie 15 and 9 hours into their days. A save that stored the old instants again
    // would therefore fail the comparison with the plain day below.
    f.service.updateEpic(*epic, "Checkout", "", f.day(2026, 3, 2).addingSeconds(15 * 3600),
                         f.day(2026, 3, 20).addingSeconds(9 * 3600), std::nullopt);
    ShownSheet shown(f, *epic);
    EXPECT_TRUE(shown.sheet->startSwitch()->isChecked());
    shown.sheet->nameField()->setText("  Checkout v2 ");
    shown.sheet->detailsEditor()->setText("Pay and ship");
    // The switch is on because the epic has a start date, so this click turns it off and the save
    // has to clear the date.
    shown.sheet->startSwitch()->click();
    QTest::mouseClick(shown.sheet->saveButton(), Qt::LeftButton);
    // A widget may be deleted by a posted event, so the loop gets a turn before the pointer is
    // read.
    QApplication::processEvents();

    EXPECT_TRUE(shown.sheet.isNull()) << "a saved sheet closes";
    EXPECT_EQ(epic->name(), "Checkout v2");
    EXPECT_EQ(epic->details(), "Pay and ship");
    EXPECT_FALSE(epic->startDate().has_value());
    EXPECT_EQ(epic->dueDate(), f.day(2026, 3, 20)) << "the stored time of day goes";
}

TEST(EpicDetailSheet, RefusedSavesKeepTheSheetOpenWithTheInput)
{
    PlanningFixture f;
    // Holds the name that the last case below tries to take in another case of letters.
    f.epic("Payments");
    Epic* epic = f.epic("Checkout");
    ShownSheet shown(f, *epic);
    shown.sheet->startSwitch()->click();
    shown.sheet->dueSwitch()->click();
    shown.sheet->startPicker()->setDate(QDate(2026, 5, 10));
    struct Case {
        QString name;
        QDate due;
        QString sentence;
    };
    // Each row breaks one rule and keeps the others, so the sentence tells which rule refused: a
    // blank name, a due day of 9 May before the start on 10 May, and a name that differs from
    // "Payments" only by its capital. All run on one sheet, which must stay usable after a
    // refusal.
    for (const Case& c : std::vector<Case>{
             {"   ", QDate(2026, 5, 10), "A name, title or path cannot be empty."},
             {"Checkout", QDate(2026, 5, 9), "The due date cannot be before the start date."},
             {"payments", QDate(2026, 5, 10), "\"payments\" is already in use."},
         }) {
        shown.sheet->nameField()->setText(c.name);
        shown.sheet->duePicker()->setDate(c.due);
        shown.sheet->save();
        EXPECT_EQ(takeAlert(shown.sheet->errorAlert()), c.sentence);
        // Ends the test here if the sheet closed, as the lines below go through the pointer.
        ASSERT_FALSE(shown.sheet.isNull());
        EXPECT_TRUE(shown.sheet->isVisible());
        // The field keeps the raw input, the three blanks of the first row included.
        EXPECT_EQ(shown.sheet->nameField()->text(), c.name);
    }
    // Two of the refused saves had a valid due day. That none was stored shows that a refusal
    // writes nothing, not even the valid part.
    EXPECT_EQ(epic->name(), "Checkout");
    EXPECT_FALSE(epic->dueDate().has_value());

    shown.sheet->nameField()->setText("Checkout");
    shown.sheet->duePicker()->setDate(QDate(2026, 5, 10));
    shown.sheet->save();
    QApplication::processEvents();
    EXPECT_TRUE(shown.sheet.isNull()) << "one day from start to due is accepted";
    // Both are stored at the start of 10 May, so they are the same instant and not merely the same
    // day.
    EXPECT_EQ(epic->startDate(), epic->dueDate());
}

TEST(EpicDetailSheet, ASwatchRingsWhenClickedAndIsStoredOnlyBySave)
{
    PlanningFixture f;
    Epic* epic = f.epic("Checkout");
    ShownSheet shown(f, *epic);
    // No colour was ever given to this epic, so the sheet starts without a choice.
    EXPECT_FALSE(shown.sheet->colourHex().has_value());
    QToolButton* teal = shown.sheet->swatchButton("14B8A6");
    ASSERT_NE(teal, nullptr);
    EXPECT_FALSE(teal->isChecked());
    teal->click();
    EXPECT_EQ(shown.sheet->colourHex(), QString("14B8A6"));
    EXPECT_TRUE(teal->isChecked());
    // Choosing one swatch must not ring another.
    EXPECT_FALSE(shown.sheet->swatchButton("3B82F6")->isChecked());
    // The choice is the sheet's own until the save; the epic still has no colour here.
    EXPECT_FALSE(epic->colorHex().has_value());
    shown.sheet->save();
    EXPECT_EQ(epic->colorHex(), QString("14B8A6"));
}

TEST(EpicDetailSheet, WaitsForSwitchesActAtOnceRefuseLoopsAndSurviveCancel)
{
    PlanningFixture f;
    Epic* a = f.epic("A");
    Epic* b = f.epic("B");
    Epic* c = f.epic("C");
    // The first argument waits for the second: B waits for A.
    f.service.addEpicDependency(*b, *a, f.now);
    {
        // The inner block closes this sheet before the next one opens. C lists the other two epics
        // but not itself, and as nothing waits for it there is no value to show.
        ShownSheet shown(f, *c);
        EXPECT_EQ(shown.switchNames(), QStringList({"A", "B"}));
        EXPECT_EQ(shown.sheet->waitedForByValue(), nullptr);
    }
    ShownSheet shown(f, *a);
    EXPECT_EQ(shown.switchNames(), QStringList({"B", "C"}));
    ASSERT_NE(shown.sheet->waitedForByValue(), nullptr);
    EXPECT_EQ(shown.sheet->waitedForByValue()->text(), "B");

    // B already waits for A, so A waiting for B would close the loop A, B, A. The click turns the
    // switch on, the change is refused, and the switch has to fall back to off to match the store.
    shown.sheet->dependencySwitch(b->id())->click();
    EXPECT_EQ(takeAlert(shown.sheet->errorAlert()), "That would make the epics wait on each other in a loop.");
    EXPECT_FALSE(shown.sheet->dependencySwitch(b->id())->isChecked());
    EXPECT_TRUE(a->waitsOn().isEmpty());

    // C waits for nothing, so this one is allowed, and it is in the store before any save.
    shown.sheet->dependencySwitch(c->id())->click();
    EXPECT_TRUE(shown.sheet->waitsFor(c->id()));
    ASSERT_EQ(a->waitsOn().size(), 1);
    // The second click takes the record away again. Cancel then has nothing to undo, because the
    // switches do not wait for a save.
    shown.sheet->dependencySwitch(c->id())->click();
    QTest::mouseClick(shown.sheet->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(a->waitsOn().isEmpty()) << "switched off stays off after Cancel";
}

TEST(EpicDetailSheet, LongNamesOfOtherEpicsNeverWidenThePage)
{
    PlanningFixture f;
    Epic* epic = f.epic("Checkout");
    QString words;
    // The phrase has 26 characters, so the loop stops after 77 rounds at 2,002, and trimming the
    // last blank leaves 2,001. This name can wrap at its blanks.
    while (words.size() < 2'000)
        words += QStringLiteral("payments platform rebuild ");
    Epic* wordy = f.epic(words.trimmed());
    // One word without a blank, so there is no place to wrap it and its full width would push the
    // page out.
    Epic* unbroken = f.epic(QString(Text::maxShownLength, u'x'));
    // Both epics wait for Checkout, so their names appear twice on its sheet: on their switches
    // and among the epics that wait for it.
    f.service.addEpicDependency(*unbroken, *epic, f.now);
    f.service.addEpicDependency(*wordy, *epic, f.now);
    ShownSheet shown(f, *epic);
    auto* pane = shown.sheet->findChild<QScrollArea*>();
    ASSERT_NE(pane, nullptr);
    QApplication::processEvents();

    // The name and details fields end inside the pane, their right edges and
    // the details' scroll bar in view; nothing scrolls sideways.
    EXPECT_EQ(pane->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(pane->widget()->width(), pane->viewport()->width());
    for (QWidget* field :
         {static_cast<QWidget*>(shown.sheet->nameField()), static_cast<QWidget*>(shown.sheet->detailsEditor())}) {
        // A field's own position counts from its parent, so it is mapped to the viewport to
        // compare it with the pane's edge.
        const QRect inPane(field->mapTo(pane->viewport(), QPoint(0, 0)), field->size());
        EXPECT_LE(inPane.right(), pane->viewport()->width()) << field->objectName().toStdString();
    }
    // A name cut on its switch reads whole in its tip.
    EXPECT_EQ(shown.sheet->dependencySwitch(wordy->id())->toolTip(), plainToolTip(wordy->name()));
    // Wrapping cannot help this name, so its switch has to stay narrower than the text.
    EXPECT_LE(shown.sheet->dependencySwitch(unbroken->id())->width(), pane->viewport()->width());
}

TEST(EpicDetailSheet, SwitchingOffRemovesEveryRecordOfThePair)
{
    PlanningFixture f;
    Epic* a = f.epic("A");
    Epic* b = f.epic("B");
    f.service.addEpicDependency(*a, *b, f.now);
    // A second record of the same pair, as an old backup may hold.
    auto* duplicate = f.context.insert(std::make_unique<EpicDependency>(f.now));
    // Set on the record itself and not through the service: predecessor B, successor A, the same
    // direction as the pair above.
    duplicate->setPredecessor(b);
    duplicate->setSuccessor(a);
    f.context.save();
    ShownSheet shown(f, *a);
    // Two records, yet one switch stands for the pair.
    ASSERT_TRUE(shown.sheet->dependencySwitch(b->id())->isChecked());
    // One click must remove both records. If one were left, A would still wait for B and the
    // switch would not stay off.
    shown.sheet->dependencySwitch(b->id())->click();
    EXPECT_TRUE(a->waitsOn().isEmpty());
    EXPECT_FALSE(shown.sheet->dependencySwitch(b->id())->isChecked());
}

TEST(EpicDetailSheet, ASingleEpicWithOnlyArchivedTicketsShowsItsEmptySections)
{
    PlanningFixture f;
    Epic* epic = f.epic("Alone");
    // It lies in the done column, so if archived tickets were counted the value below would read 1
    // of 1.
    Ticket* gone = f.ticket("Gone", f.done, epic);
    f.service.archive(*gone, f.now);
    ShownSheet shown(f, *epic);
    EXPECT_TRUE(shown.sheet->dependencySwitches().empty());
    EXPECT_TRUE(shown.sheet->noOtherEpicsLabel()->isVisible());
    // With no ticket to divide by, the share is given as 0%.
    EXPECT_EQ(shown.sheet->progressValue("Done"), "0 of 0 (0%)");
    EXPECT_EQ(shown.sheet->progressBar()->value(), 0);
    EXPECT_TRUE(shown.sheet->noTicketsLabel()->isVisible());
    EXPECT_FALSE(shown.sheet->ticketTable()->isVisible());
}

TEST(EpicDetailSheet, ProgressAndTicketsAreReadLive)
{
    PlanningFixture f;
    Epic* epic = f.epic("Checkout");
    Ticket* pay = f.ticket("Pay", f.inProgress, epic);
    f.service.setBlocked(*pay, true);
    f.ticket("Ship", f.done, epic);
    // Done and flagged at once, to tell a flag that is set from a ticket that counts as blocked.
    Ticket* flaggedDone = f.ticket("Flagged but done", f.done, epic);
    f.service.setBlocked(*flaggedDone, true);
    ShownSheet shown(f, *epic);
    // Two of three is 66.7 percent, rounded to 67.
    EXPECT_EQ(shown.sheet->progressValue("Done"), "2 of 3 (67%)");
    EXPECT_EQ(shown.sheet->progressValue("In progress"), "1");
    // Two tickets carry the flag, but the done one is left out of the count.
    EXPECT_EQ(shown.sheet->progressValue("Blocked"), "1");
    QTableWidget* table = shown.sheet->ticketTable();
    // The columns read below are 0 the code, 1 the title, 2 the blocked mark and 3 the name of the
    // board column.
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 0)->text(), "MOB-1");
    EXPECT_EQ(table->item(0, 1)->text(), "Pay");
    EXPECT_FALSE(table->item(0, 2)->icon().isNull()) << "open and blocked";
    EXPECT_TRUE(table->item(2, 2)->icon().isNull()) << "a done ticket shows no mark";
    EXPECT_EQ(table->item(0, 3)->text(), "In Progress");

    // Changed through the service with the sheet left alone: one turn of the event loop has to be
    // enough for the new numbers.
    f.service.moveTicket(*pay, *f.done, std::nullopt, f.now);
    QApplication::processEvents();
    EXPECT_EQ(shown.sheet->progressValue("Done"), "3 of 3 (100%)");
}

TEST(EpicDetailSheet, DeleteConfirmationHandsTheEpicToThePresenter)
{
    PlanningFixture f;
    Epic* epic = f.epic("Checkout");
    ShownSheet shown(f, *epic);
    QTest::mouseClick(shown.sheet->deleteButton(), Qt::LeftButton);
    ASSERT_NE(shown.sheet->deleteConfirmation(), nullptr);
    EXPECT_EQ(shown.sheet->deleteConfirmation()->text(), "Delete this epic?");
    // Cancelling must leave the callback uncalled; the next request then asks afresh.
    ASSERT_TRUE(pressMessageButton(shown.sheet->deleteConfirmation(), "Cancel"));
    EXPECT_TRUE(shown.deleted.isEmpty());
    shown.sheet->requestDelete();
    ASSERT_TRUE(pressMessageButton(shown.sheet->deleteConfirmation(), "Delete epic"));
    // One id in all: the cancelled round added nothing. The sheet itself deletes nothing, so the
    // epic can still be read here.
    EXPECT_EQ(shown.deleted, QList<QUuid>({epic->id()}));
}

TEST(EpicDetailSheet, ClosesWhenItsEpicIsDeletedElsewhere)
{
    PlanningFixture f;
    Epic* epic = f.epic("Checkout");
    ShownSheet shown(f, *epic);
    // The epic is gone after this call, so only the sheet's pointer may be read from here on.
    f.service.deleteEpic(*epic);
    QApplication::processEvents();
    // Either a deleted or a hidden sheet counts as closed.
    EXPECT_TRUE(shown.sheet.isNull() || !shown.sheet->isVisible());
}

TEST(EpicDetailSheet, TheProjectWindowShowsTheSheetOfTheEpicItOpensAndDeletesFromIt)
{
    PlanningFixture f;
    Epic* epic = f.epic("Checkout");
    Ticket* ticket = f.ticket("Pay", f.backlog, epic);
    ProjectWindow window(f.context, *f.project);
    window.show();
    window.openEpic(epic);
    ASSERT_NE(window.epicSheet(), nullptr);
    EXPECT_EQ(window.epicSheet()->epicID(), epic->id());

    window.epicSheet()->requestDelete();
    ASSERT_TRUE(pressMessageButton(window.epicSheet()->deleteConfirmation(), "Delete epic"));
    // The window lets go of the epic and its sheet at once, before the deletion is looked for.
    EXPECT_EQ(window.editingEpic(), nullptr);
    EXPECT_EQ(window.epicSheet(), nullptr);
    // The deletion may come on a later turn of the event loop, so the loop runs for 20 ms before
    // the store is read.
    QTest::qWait(20);
    EXPECT_TRUE(f.project->epics().isEmpty());
    // Deleting an epic only detaches its tickets; this one must still exist.
    EXPECT_EQ(ticket->epic(), nullptr);

    Epic* other = f.epic("Payments");
    window.openEpic(other);
    QTest::keyClick(window.epicSheet(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(window.editingEpic(), nullptr) << "closing the sheet ends the editing";
}

TEST(EpicDetailSheet, TheForecastsRunButtonKeepsTheFocusThroughItsRun)
{
    PlanningFixture f;
    Epic* epic = f.epic("Checkout");
    // Open tickets are needed, as without them the section offers no run button.
    for (int i = 0; i < 6; ++i)
        f.ticket(QStringLiteral("Open %1").arg(i), f.backlog, epic);
    ShownSheet shown(f, *epic);
    // A widget has the keyboard focus only in the active window, so without this the check of
    // hasFocus() below would fail.
    QApplication::setActiveWindow(shown.sheet);
    EpicForecastSection* section = shown.sheet->forecastSection();
    QPushButton* run = section->runButton();
    run->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(run->hasFocus());

    QTest::keyClick(run, Qt::Key_Space);
    ASSERT_TRUE(section->isRunning());
    // The run button is disabled during a run, and Qt moves the focus on when the widget that
    // holds it is disabled. On the delete button, the next Space would ask to delete the epic.
    EXPECT_NE(QApplication::focusWidget(), shown.sheet->deleteButton());
    // Space while it runs presses nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(shown.sheet->deleteConfirmation(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section->isRunning(); }, 10000));
    EXPECT_EQ(QApplication::focusWidget(), run) << "the focus came back when the run ended";
    EXPECT_TRUE(section->forecast().has_value());
}

// In the epic's ticket list a code of a key of up to six letters and up to
// the largest number a ticket can hold reads whole, as wide as the style
// says its cell needs, while a long column name gives way.
TEST(EpicDetailSheet, ATicketCodeOfManyDigitsReadsWholeBesideALongColumnName)
{
    // The largest number has 19 digits, so with a key of six letters and the hyphen the longest
    // code here has 26 characters.
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    const struct {
        const char* key;
        qint64 number;
    } cases[] = {{"MOB", 12345}, {"MOBILE", 12345}, {"USED", largest}, {"MOBILE", largest}, {"WWWWWW", largest}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + ' ' + std::to_string(c.number));
        PlanningFixture f;
        // Key, column name and number are all set before the sheet is built, so its table is laid
        // out with them from the start.
        f.project->setKey(QString::fromLatin1(c.key));
        f.inProgress->setName(QStringLiteral("Doing ") + QString(300, u'd'));
        Epic* epic = f.epic("Checkout");
        f.ticket("Pay", f.inProgress, epic)->setNumber(c.number);
        ShownSheet shown(f, *epic);
        QTableWidget* table = shown.sheet->ticketTable();
        ASSERT_EQ(table->rowCount(), 1);
        // The room a cell's text loses at its two sides: the style's focus margin and one pixel,
        // twice. A margin of 2 gives 2 * (2 + 1) = 6 pixels.
        const int margin = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
        const QFontMetricsF metrics(table->font());
        // sizeHintForColumn() is public in the base class but protected in the table view, so it
        // is called through the base.
        const QAbstractItemView* view = table;
        EXPECT_GE(table->columnWidth(0), view->sizeHintForColumn(0)) << "the code is not cut";
        EXPECT_GE(table->columnWidth(0) - margin, metrics.horizontalAdvance(table->item(0, 0)->text()));
        // The column's name has 306 characters and must be the one that is cut.
        EXPECT_LT(table->columnWidth(3) - margin, metrics.horizontalAdvance(table->item(0, 3)->text()));
        EXPECT_GT(table->columnWidth(1), 0) << "the title keeps its room";
    }
}
