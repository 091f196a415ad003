/*
 * Drives the iteration form and the closing sheet the way a user would, then checks what they
 * display and what ends up in the model. Apart from the proposal test, which calls a static
 * function, the tests arrange iterations and tickets through a PlanningFixture and its service,
 * open a sheet, and then set fields, click buttons or call save() and closeIteration(). Results
 * are read back from the sheet's widgets and from the Iteration and Ticket objects. A test that
 * expects a sheet to disappear holds it in a QPointer and runs the pending events before looking.
 */
#include "Kit/LongTextEdit.h"
#include "Planning/IterationCloseSheet.h"
#include "Planning/IterationFormSheet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "PlanningFixture.h"

// The number in the name is the project's iteration count plus one, and the span is 14 days
// counting both ends: 28 March plus 13 days is 10 April. The first day is the later of today and
// the day after the latest last day.
TEST(IterationFormSheet, ProposesTheNextSprintFromTodayOrTheDayAfterTheLatestLastDay)
{
    PlanningFixture f;
    // The zone and the clock are both passed in, so the expected dates do not depend on the
    // machine that runs the test.
    const UserCalendar berlin{QTimeZone("Europe/Berlin"), Qt::Monday};
    // The evening before the clocks go forward (29 March 2026 has 23 hours).
    const Instant now = berlin.startOfDay(QDate(2026, 3, 28)).addingSeconds(22 * 3600);
    // Asks the project again on every call, so iterations added between two calls count in the
    // next proposal.
    const auto propose = [&] { return IterationFormSheet::proposal(*f.project, now, berlin); };

    auto proposed = propose();
    EXPECT_EQ(proposed.name, "Sprint 1");
    EXPECT_EQ(proposed.firstDay, QDate(2026, 3, 28));
    EXPECT_EQ(proposed.lastDay, QDate(2026, 4, 10));

    // The day after its last day is 15 February, which lies before today, 28 March, so today wins.
    // The name still moves on, because old iterations are counted too.
    f.iteration("Long ago", berlin.startOfDay(QDate(2026, 2, 1)), berlin.startOfDay(QDate(2026, 2, 14)));
    proposed = propose();
    EXPECT_EQ(proposed.name, "Sprint 2");
    EXPECT_EQ(proposed.firstDay, QDate(2026, 3, 28)) << "an old last day starts the next one today";

    // A planned iteration that ends on the day the clocks change counts too.
    f.iteration("Planned", berlin.startOfDay(QDate(2026, 3, 16)), berlin.startOfDay(QDate(2026, 3, 29)));
    proposed = propose();
    EXPECT_EQ(proposed.name, "Sprint 3");
    EXPECT_EQ(proposed.firstDay, QDate(2026, 3, 30));
    EXPECT_EQ(proposed.lastDay, QDate(2026, 4, 12));
}

TEST(IterationFormSheet, CreatesWithTheDefaultsAndRefusesATakenOrBlankName)
{
    PlanningFixture f;
    Iteration* first = f.iteration("Sprint 1");
    Iteration* second = f.iteration("Sprint 2");
    // One iteration is left, so the proposed number is 2 again, a name the survivor still holds.
    // The default itself therefore causes the clash that the first save runs into.
    f.service.deleteIteration(*first);
    (void)second;
    QList<QUuid> saved;
    // The QPointer becomes null when the sheet is destroyed, which tells an accepted save from a
    // refused one. The callback collects the saved ids, so an empty list shows that a refused save
    // reported nothing.
    QPointer<IterationFormSheet> sheet =
        new IterationFormSheet(f.context, *f.project, nullptr, [&](Iteration& iteration) { saved << iteration.id(); });
    sheet->open();
    EXPECT_EQ(sheet->titleLabel()->text(), "New iteration");
    EXPECT_EQ(sheet->nameField()->text(), "Sprint 2") << "the count dropped when Sprint 1 went";
    sheet->save();
    EXPECT_EQ(takeAlert(sheet->errorAlert()), "\"Sprint 2\" is already in use.");
    // A refused save has to leave the sheet open for another try, and the lines below would
    // dereference null without it.
    ASSERT_FALSE(sheet.isNull());
    sheet->nameField()->setText("   ");
    sheet->save();
    EXPECT_EQ(takeAlert(sheet->errorAlert()), "A name, title or path cannot be empty.");
    EXPECT_TRUE(saved.isEmpty());

    sheet->nameField()->setText("Sprint 3");
    // The surrounding spaces are there to be trimmed: the stored goal is expected without them.
    sheet->goalField()->setText("  Checkout works  ");
    sheet->firstDayPicker()->setDate(QDate(2026, 3, 2));
    sheet->lastDayPicker()->setDate(QDate(2026, 3, 15));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // The pending events have to run before the QPointer can be expected to be null.
    QApplication::processEvents();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(sheet.isNull());
    const Iteration* made = f.context.object<Iteration>(saved.front());
    EXPECT_EQ(made->name(), "Sprint 3");
    EXPECT_EQ(made->goal(), "Checkout works");
    EXPECT_EQ(made->startDate(), f.day(2026, 3, 2));
    EXPECT_EQ(made->endDate(), f.day(2026, 3, 15));
}

// The first day leads: moving it past the last day drags the last day along and raises the
// earliest date the second picker accepts.
TEST(IterationFormSheet, TheLastDayNeverFallsBeforeTheFirst)
{
    PlanningFixture f;
    auto* sheet = new IterationFormSheet(f.context, *f.project, nullptr, {});
    sheet->open();
    sheet->firstDayPicker()->setDate(QDate(2026, 3, 2));
    sheet->lastDayPicker()->setDate(QDate(2026, 3, 15));
    // The range was 2 to 15 March; a first day of 20 March would leave it reversed, so the last
    // day becomes 20 March as well.
    sheet->firstDayPicker()->setDate(QDate(2026, 3, 20));
    EXPECT_EQ(sheet->lastDayPicker()->date(), QDate(2026, 3, 20));
    EXPECT_EQ(sheet->lastDayPicker()->minimumDate(), QDate(2026, 3, 20));
    // 1 March is below the minimum of 20 March, so the picker keeps 20 March.
    sheet->lastDayPicker()->setDate(QDate(2026, 3, 1));
    EXPECT_EQ(sheet->lastDayPicker()->date(), QDate(2026, 3, 20));
    sheet->close();
}

TEST(IterationFormSheet, EditingStoresTheDaysAtTheirStartAndClosesWhenTheIterationGoes)
{
    PlanningFixture f;
    // The days begin at 10:00 and end at 18:00, so a save that kept the time of day would show up
    // in the comparison with the plain day starts.
    Iteration* iteration = f.iteration("Sprint 1", f.day(2026, 3, 2).addingSeconds(10 * 3600),
                                       f.day(2026, 3, 15).addingSeconds(18 * 3600));
    QPointer<IterationFormSheet> sheet = new IterationFormSheet(f.context, *f.project, iteration, {});
    sheet->open();
    EXPECT_EQ(sheet->titleLabel()->text(), "Edit iteration");
    EXPECT_EQ(sheet->firstDayPicker()->date(), QDate(2026, 3, 2));
    sheet->save();
    EXPECT_EQ(iteration->startDate(), f.day(2026, 3, 2));
    EXPECT_EQ(iteration->endDate(), f.day(2026, 3, 15));

    sheet = new IterationFormSheet(f.context, *f.project, iteration, {});
    sheet->open();
    // The iteration is deleted behind the open sheet's back, which must not go on offering to edit
    // it. Either outcome passes, destroyed or merely hidden.
    f.service.deleteIteration(*iteration);
    QApplication::processEvents();
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
}

TEST(IterationCloseSheet, WithoutOpenTicketsThereIsNothingToMove)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1");
    Ticket* done = f.ticket("Shipped", f.done, nullptr, iteration);
    // The ticket joins before the start, because the committed figure counts what the iteration
    // holds when it starts.
    f.service.startIteration(*iteration, f.now);
    auto* sheet = new IterationCloseSheet(f.context, *f.project, *iteration);
    sheet->open();
    EXPECT_EQ(sheet->titleLabel()->text(), "Close Sprint 1");
    EXPECT_EQ(sheet->figure("Committed at the start"), "1");
    EXPECT_EQ(sheet->figure("Done"), "1");
    EXPECT_EQ(sheet->figure("Still open"), "0");
    // With nothing open there is no destination to choose, so the picker is absent rather than
    // empty; callers must check for null.
    EXPECT_EQ(sheet->destinationPicker(), nullptr);
    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    EXPECT_EQ(iteration->state(), IterationState::closed);
    EXPECT_EQ(iteration->finishedCount(), 1);
    // Finished work stays with the iteration that finished it; closing moves open tickets.
    EXPECT_EQ(done->iteration(), iteration);
}

TEST(IterationCloseSheet, OpenTicketsGoToTheBacklogOrTheChosenIteration)
{
    for (const bool intoNext : {false, true}) {
        // Closing changes the model for good, so both passes, backlog and Sprint 2, start from a
        // fresh fixture.
        PlanningFixture f;
        Iteration* iteration = f.iteration("Sprint 1");
        Iteration* next = f.iteration("Sprint 2", f.daysFromToday(14), f.daysFromToday(27));
        Iteration* closed = f.iteration("Sprint 0", f.daysFromToday(-14), f.daysFromToday(-1));
        f.service.startIteration(*closed, f.now);
        // Sprint 0 is closed before Sprint 1 starts, and serves to show that a closed iteration is
        // not offered as a destination.
        f.service.closeIteration(*closed, IterationCarryOver::backlog(), f.now);
        Ticket* open = f.ticket("Pay", f.backlog, nullptr, iteration);
        f.service.startIteration(*iteration, f.now);
        auto* sheet = new IterationCloseSheet(f.context, *f.project, *iteration);
        sheet->open();
        ASSERT_NE(sheet->destinationPicker(), nullptr);
        EXPECT_EQ(sheet->destinationHeader()->text(), "The 1 open tickets");
        QStringList choices;
        for (int i = 0; i < sheet->destinationPicker()->count(); ++i)
            choices << sheet->destinationPicker()->itemText(i);
        EXPECT_EQ(choices, QStringList({"The backlog", "Sprint 2"}));
        // The backlog comes first and is the default; it is expressed as an empty optional, not as
        // an id.
        EXPECT_FALSE(sheet->destination().has_value());
        if (intoNext)
            sheet->destinationPicker()->setCurrentIndex(1);
        sheet->closeIteration();
        EXPECT_EQ(iteration->state(), IterationState::closed);
        // The ticket counts as carried over in both passes, whether it lands in the backlog or in
        // Sprint 2.
        EXPECT_EQ(iteration->carriedOverCount(), 1);
        EXPECT_EQ(open->iteration(), intoNext ? next : nullptr);
    }
}

// Thousands in plain digits, whatever the machine's language.
TEST(IterationCloseSheet, ThousandsOfTicketsAreCountedInPlainDigits)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1");
    f.addMany(1234, [&](Ticket& ticket) { f.service.setIteration(ticket, iteration); });
    // These 1001 are moved to done before the start and still count as committed: 1234 + 1001 =
    // 2235.
    f.addMany(1001, [&](Ticket& ticket) {
        f.service.setIteration(ticket, iteration);
        f.service.moveTicket(ticket, *f.done, 0, f.now);
    });
    f.service.startIteration(*iteration, f.now);
    auto* sheet = new IterationCloseSheet(f.context, *f.project, *iteration);
    sheet->open();
    EXPECT_EQ(sheet->figure("Committed at the start"), "2235");
    EXPECT_EQ(sheet->figure("Done"), "1001");
    EXPECT_EQ(sheet->figure("Still open"), "1234");
    ASSERT_NE(sheet->destinationHeader(), nullptr);
    EXPECT_EQ(sheet->destinationHeader()->text(), "The 1234 open tickets");
    sheet->close();
}

TEST(IterationCloseSheet, ADestinationClosedMeanwhileLeavesTheChoicesAndTheTicketsGoToTheBacklog)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1");
    Iteration* next = f.iteration("Sprint 2", f.daysFromToday(14), f.daysFromToday(27));
    Ticket* open = f.ticket("Pay", f.backlog, nullptr, iteration);
    f.service.startIteration(*iteration, f.now);
    auto* sheet = new IterationCloseSheet(f.context, *f.project, *iteration);
    sheet->open();
    // Picks Sprint 2 first, so that its deletion has a choice to undo and not just an entry to
    // remove.
    sheet->setDestination(next->id());
    f.service.deleteIteration(*next);
    QApplication::processEvents();
    // The one entry left is the backlog, and the choice falls back to it, so closing never refers
    // to the deleted iteration.
    EXPECT_EQ(sheet->destinationPicker()->count(), 1);
    EXPECT_FALSE(sheet->destination().has_value());
    sheet->closeIteration();
    EXPECT_EQ(open->iteration(), nullptr);
    EXPECT_EQ(iteration->state(), IterationState::closed);
}
