/*
 * Starts real forecast runs and checks what the section shows before, during and after them. A run
 * works on another thread and delivers its result through the event loop, so a test has to keep
 * that loop turning, by settle() or a signal spy, before it reads the days. A new share clears the
 * days shown and makes a run already under way land nothing. The section is mostly tested on its
 * own, without the sheet round it.
 */
#include "Planning/EpicForecastSection.h"

#include "Planning/EpicDetailSheet.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "PlanningFixture.h"

namespace {

// Waits until the section has no run under way.
bool settle(EpicForecastSection& section)
{
    // qWaitFor() handles events while it waits, and a blocking wait would hold back the very
    // delivery that ends the run. Returns false after ten seconds.
    return QTest::qWaitFor([&] { return !section.isRunning(); }, 10000);
}

// The texts of the four levels in rising order. A level without a result gives an empty text, so
// joining them to nothing shows that all four are empty.
QStringList levelTexts(const EpicForecastSection& section)
{
    QStringList texts;
    for (int level : {50, 70, 85, 95})
        texts << section.levelText(level);
    return texts;
}

} // namespace

TEST(EpicForecastSection, TheSameEpicForecastTwiceGivesTheSameDays)
{
    PlanningFixture f;
    Epic* epic = f.epic("Checkout", f.daysFromToday(-2));
    for (int i = 0; i < 6; ++i)
        f.ticket(QStringLiteral("Open %1").arg(i), f.backlog, epic);
    EpicForecastSection section(f.context, epic->id());
    EXPECT_TRUE(section.hintLabel()->text().contains("for the 6 open tickets of this epic"));
    EXPECT_TRUE(levelTexts(section).join("").isEmpty()) << "no result before a run";

    QTest::mouseClick(section.runButton(), Qt::LeftButton);
    EXPECT_FALSE(section.runButton()->isEnabled()) << "the only guard against a second run";
    ASSERT_TRUE(settle(section));
    EXPECT_TRUE(section.runButton()->isEnabled());
    ASSERT_TRUE(section.forecast().has_value());
    const QStringList first = levelTexts(section);
    // On a list, contains() looks for a whole entry and not a part of one, so this says that no
    // level is left empty.
    EXPECT_FALSE(first.contains(""));
    ASSERT_NE(section.chanceLabel(), nullptr) << "a due day gives a chance";
    EXPECT_EQ(section.chanceValue()->text(), "0%") << "a due day already past";

    section.runForecast();
    ASSERT_TRUE(settle(section));
    // Nothing changed between the two runs, so no level may move by even a day.
    EXPECT_EQ(levelTexts(section), first);

    section.sharePicker()->setCurrentIndex(2);
    EXPECT_EQ(section.share(), 0.5);
    EXPECT_FALSE(section.forecast().has_value()) << "a new share clears the days";
    EXPECT_TRUE(levelTexts(section).join("").isEmpty());
}

TEST(EpicForecastSection, ARunWhoseShareChangedMeanwhileLandsNothing)
{
    PlanningFixture f;
    Epic* epic = f.epic("Checkout");
    f.ticket("Open", f.backlog, epic);
    EpicForecastSection section(f.context, epic->id());
    // Watches before the run starts, so its end cannot be missed.
    QSignalSpy ended(&section, &EpicForecastSection::runEnded);
    section.runForecast();
    section.setShare(0.25); // before the run can return to this thread
    // Waits for the end of the run itself, so that the missing forecast below is a dropped result
    // and not one still on its way.
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_FALSE(section.forecast().has_value());
    EXPECT_EQ(section.chanceLabel(), nullptr) << "no due day, no chance row";

    section.runForecast();
    ASSERT_TRUE(settle(section));
    ASSERT_TRUE(section.forecast().has_value());
    // The share as a change from the whole: 0.25 - 1 is -0.75, or -75 percent. This run began
    // after the change, so its result is kept.
    EXPECT_EQ(section.forecast()->whatIfPercent, -75.0);
    EXPECT_EQ(section.chanceLabel(), nullptr);
}

TEST(EpicForecastSection, AClosedSheetReceivesNothing)
{
    PlanningFixture f;
    Epic* epic = f.epic("Checkout");
    f.ticket("Open", f.backlog, epic);
    QPointer<EpicDetailSheet> sheet = new EpicDetailSheet(f.context, *epic, {});
    sheet->open();
    auto* section = sheet->findChild<EpicForecastSection*>();
    ASSERT_NE(section, nullptr);
    section->runForecast();
    // Deleted with the run started and no turn of the event loop since, so its result cannot have
    // been delivered yet.
    delete sheet;
    // The run ends and its delivery goes through the loop, to nobody.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    // The second turn takes up what the first one may have posted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The pointer has been null since the delete; what counts is that the turns above passed
    // without touching the dead section.
    EXPECT_TRUE(sheet.isNull());
}

TEST(EpicForecastSection, AnEpicWithNothingOpenShowsOnlyThatSentence)
{
    PlanningFixture f;
    Epic* epic = f.epic("Checkout");
    Ticket* done = f.ticket("Shipped", f.done, epic);
    Ticket* archived = f.ticket("Gone", f.backlog, epic);
    f.service.archive(*archived, f.now);
    EpicForecastSection section(f.context, epic->id());
    // Shown because isVisible() is false for any child of a hidden widget.
    section.show();
    EXPECT_TRUE(section.nothingOpenLabel()->isVisible());
    EXPECT_FALSE(section.runButton()->isVisible());

    // Taking the ticket back out of done gives the epic one open ticket; the archived one still
    // does not count.
    f.service.moveTicket(*done, *f.backlog, std::nullopt, f.now);
    section.refresh();
    EXPECT_FALSE(section.nothingOpenLabel()->isVisible());
    EXPECT_TRUE(section.runButton()->isVisible());
}

TEST(EpicForecastSection, TooLittleThroughputSaysSomeSimulationsNeverFinished)
{
    PlanningFixture f;
    // A year of history without one finished ticket.
    f.project->setCreatedAt(f.now.addingSeconds(-365 * 86400.0));
    Epic* epic = f.epic("Checkout");
    f.ticket("Open", f.backlog, epic);
    EpicForecastSection section(f.context, epic->id());
    section.show();
    section.runForecast();
    ASSERT_TRUE(settle(section));
    // A run that could not finish its simulations still lands a forecast, and the label beside it
    // carries the warning.
    ASSERT_TRUE(section.forecast().has_value());
    EXPECT_TRUE(section.inconclusiveLabel()->isVisible());
}
