/*
 * Tests what the outlook card says about an iteration: its chance, verdict, colour and sentence,
 * and its empty, late and failed forms. The text functions are called directly with made-up
 * numbers, while the other tests show a real card through ShownOutlook on data from
 * PlanningFixture. That card runs a forecast when follow() finds something new, at first and again
 * after a change in the context. The answer comes in after follow() returns, so tests wait with
 * settle() before they read labels or forecast().
 */
#include "Planning/IterationOutlookCard.h"

#include "Kit/Chance.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "PlanningFixture.h"

namespace {

struct ShownOutlook {
    ShownOutlook(PlanningFixture& f, Iteration& iteration) : outlook(f.context, f.project->id(), iteration.id())
    {
        outlook.resize(900, 300);
        // A child widget's isVisible() is false while its window is hidden, so the card has to be
        // shown for the visibility checks to mean anything.
        outlook.show();
        // The card is the connection's receiver, so Qt ends the connection when the card is
        // destroyed and the captured this is not used after that.
        QObject::connect(&f.context, &ModelContext::changed, &outlook, [this] { outlook.follow(); });
        outlook.follow();
    }
    bool settle()
    {
        // qWaitFor() runs the event loop while it polls, which lets the answer come in, and gives
        // up after 10 seconds with false. It returns at once when nothing is running, so the run
        // to wait for must have started already.
        return QTest::qWaitFor([this] { return !outlook.isRunning(); }, 10000);
    }
    IterationOutlookCard outlook;
};

// Fills in only the three fields the sentences are checked on; the rest keep their defaults.
IterationForecast forecastWith(int64_t open, int64_t daysLeft, CivilDate lastDay)
{
    IterationForecast forecast;
    forecast.open = open;
    forecast.daysLeft = daysLeft;
    forecast.lastDay = lastDay;
    return forecast;
}

} // namespace

TEST(IterationOutlookCard, VerdictAndSentenceFollowTheChanceTheTicketsAndTheDaysLeft)
{
    struct Verdict {
        double pct;
        QString chance;
        QString verdict;
        NamedColour colour;
    };
    // The text is rounded but the verdict and colour go by the exact number. 84.6 and 85.0 both
    // read 85%, yet only 85.0 is on track; 49.99 reads 50% and is still unlikely. The bounds 50
    // and 85 themselves belong to the better verdict.
    for (const Verdict& c : std::vector<Verdict>{{84.6, "85%", "At risk", NamedColour::orange},
                                                 {85.0, "85%", "On track", NamedColour::green},
                                                 {49.99, "50%", "Unlikely", NamedColour::red},
                                                 {50.0, "50%", "At risk", NamedColour::orange}}) {
        EXPECT_EQ(chanceText(c.pct), c.chance);
        EXPECT_EQ(IterationOutlookCard::verdict(c.pct), c.verdict) << c.pct;
        EXPECT_EQ(chanceColour(c.pct), c.colour) << c.pct;
    }
    EXPECT_EQ(IterationOutlookCard::sentence(forecastWith(5, 9, {2026, 3, 14})),
              "Chance that the 5 open tickets are done by 14 Mar 2026, with 9 days of work left.");
    EXPECT_EQ(IterationOutlookCard::sentence(forecastWith(1, 1, {2026, 3, 2})),
              "Chance that the 1 open ticket are done by 2 Mar 2026, with 1 day of work left.");
    // Zero days left switches to another sentence, which names neither the chance nor the date,
    // although lastDay is set.
    EXPECT_EQ(IterationOutlookCard::sentence(forecastWith(3, 0, {2026, 3, 2})),
              "The last day has passed with 3 open tickets still open.");
}

// Thousands in plain digits, whatever the machine's language.
TEST(IterationOutlookCard, ThousandsOfOpenTicketsReadInPlainDigits)
{
    // Four digits are the fewest at which grouping can show, so a separator in either the ticket
    // count or the day count would fail here.
    EXPECT_EQ(IterationOutlookCard::sentence(forecastWith(1234, 1000, {2026, 3, 14})),
              "Chance that the 1234 open tickets are done by 14 Mar 2026, with 1000 days of work left.");

    PlanningFixture f;
    // The end lies seven days back, so the card on show takes the sentence for a passed last day,
    // and the label is checked as well as sentence() itself.
    Iteration* iteration = f.iteration("Late", f.daysFromToday(-20), f.daysFromToday(-7));
    f.addMany(1234, [&](Ticket& ticket) { f.service.setIteration(ticket, iteration); });
    f.service.startIteration(*iteration, f.now);
    ShownOutlook shown(f, *iteration);
    ASSERT_TRUE(shown.settle());
    EXPECT_EQ(shown.outlook.sentenceLabel()->text(), "The last day has passed with 1234 open tickets still open.");
}

// Both iterations have zero open tickets, so that number alone cannot choose the text: the card
// must also know whether the iteration holds any tickets at all.
TEST(IterationOutlookCard, EmptyAndFinishedIterationsShowNoChance)
{
    PlanningFixture f;
    Iteration* empty = f.iteration("Empty");
    ShownOutlook shownEmpty(f, *empty);
    ASSERT_TRUE(shownEmpty.settle());
    EXPECT_TRUE(shownEmpty.outlook.nothingOpenLabel()->isVisible());
    EXPECT_EQ(shownEmpty.outlook.nothingOpenLabel()->text(),
              "No tickets in this iteration yet. Add tickets from the backlog below.");
    EXPECT_FALSE(shownEmpty.outlook.chanceLabel()->isVisible());

    Iteration* finished = f.iteration("Finished");
    f.ticket("Shipped", f.done, nullptr, finished);
    ShownOutlook shownFinished(f, *finished);
    ASSERT_TRUE(shownFinished.settle());
    EXPECT_EQ(shownFinished.outlook.nothingOpenLabel()->text(), "Nothing is left open in this iteration.");
    EXPECT_FALSE(shownFinished.outlook.chanceLabel()->isVisible());
}

// With no days left there is no time to count capacity in, so the block is hidden. A chance of 0
// lies below the bound of 50, which gives the red "Unlikely".
TEST(IterationOutlookCard, PastItsLastDayTheChanceIsZeroWithoutACapacityBlock)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Late", f.daysFromToday(-20), f.daysFromToday(-7));
    for (int i = 0; i < 3; ++i)
        f.ticket(QStringLiteral("Open %1").arg(i), f.backlog, nullptr, iteration);
    f.service.startIteration(*iteration, f.now);
    ShownOutlook shown(f, *iteration);
    ASSERT_TRUE(shown.settle());
    EXPECT_EQ(shown.outlook.chanceLabel()->text(), "0%");
    EXPECT_EQ(shown.outlook.verdictLabel()->text(), "Unlikely");
    EXPECT_EQ(shown.outlook.sentenceLabel()->text(), "The last day has passed with 3 open tickets still open.");
    EXPECT_FALSE(shown.outlook.capacityBlock()->isVisible());
    EXPECT_EQ(shown.outlook.chanceLabel()->palette().color(QPalette::WindowText), colourOf(NamedColour::red));
}

TEST(IterationOutlookCard, CapacityCountsAreGreenWhereTheyCoverTheOpenTicketsAndTheColdStartIsNamed)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1", f.daysFromToday(0), f.daysFromToday(13));
    for (int i = 0; i < 3; ++i)
        f.ticket(QStringLiteral("Open %1").arg(i), f.backlog, nullptr, iteration);
    ShownOutlook shown(f, *iteration);
    ASSERT_TRUE(shown.settle());
    ASSERT_TRUE(shown.outlook.forecast().has_value());
    const IterationForecast& forecast = *shown.outlook.forecast();
    EXPECT_TRUE(shown.outlook.capacityBlock()->isVisible());
    EXPECT_EQ(shown.outlook.capacityTitle()->text(), "Capacity in the time left, against the 3 you need");
    const std::vector<QLabel*> counts = shown.outlook.capacityCounts();
    // Labels and levels are paired by position, so this order must match that of capacityCounts(),
    // with a level here for each label.
    const int64_t levels[] = {50, 70, 85, 95};
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const int64_t count = forecast.counts.at(levels[i]);
        EXPECT_EQ(counts[i]->text().toLongLong(), count);
        // Three tickets are open, so a count of 2 is red and a count of 3 is already green:
        // exactly enough counts as covered.
        EXPECT_EQ(counts[i]->palette().color(QPalette::WindowText),
                  colourOf(count < 3 ? NamedColour::red : NamedColour::green));
    }
    // A project made today has only its cold-start estimate.
    EXPECT_TRUE(shown.outlook.coldStartNote()->isVisible());
    EXPECT_EQ(shown.outlook.coldStartNote()->text(),
              "Based on 0 real weeks of throughput; the rest is the project's cold-start estimate.");
}

// The number of runs is compared, not the labels, because a needless second run would end in the
// same text and go unnoticed.
TEST(IterationOutlookCard, RunsAgainWhenItsSignatureChangesAndNotForARename)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1");
    Ticket* ticket = f.ticket("Pay", f.backlog, nullptr, iteration);
    ShownOutlook shown(f, *iteration);
    ASSERT_TRUE(shown.settle());
    int runs = shown.outlook.runsStarted();
    EXPECT_EQ(runs, 1);

    f.service.updateIteration(*iteration, "Sprint One", "A goal", iteration->startDate(), iteration->endDate());
    // Lets a queued notice of the change arrive first, so an unchanged number means the change was
    // ignored and is not merely pending.
    QApplication::processEvents();
    EXPECT_EQ(shown.outlook.runsStarted(), runs) << "a rename or a goal leaves the outlook alone";
    f.ticket("Elsewhere", f.backlog);
    QApplication::processEvents();
    EXPECT_EQ(shown.outlook.runsStarted(), runs) << "tickets outside the iteration do not count";

    // The changes run in this order on one card, each from the state the one before it left.
    const std::vector<std::function<void()>> changes{
        [&] { f.service.moveTicket(*ticket, *f.done, std::nullopt, f.now); },
        [&] { f.ticket("Another", f.backlog, nullptr, iteration); },
        [&] { f.service.setIteration(*ticket, nullptr); },
        [&] {
            // The name stays as it was and the goal was shown above not to count, so the end date,
            // moved by 86400 seconds or one day, is what must start the run.
            f.service.updateIteration(*iteration, "Sprint One", "", iteration->startDate(),
                                      iteration->endDate().addingSeconds(86400));
        },
        [&] { f.service.startIteration(*iteration, f.now); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        QApplication::processEvents();
        // Exactly one new run is due for each change: none would leave the card stale, and two
        // would fail as well.
        EXPECT_EQ(shown.outlook.runsStarted(), ++runs) << "change " << i;
    }
    ASSERT_TRUE(shown.settle());
}

TEST(IterationOutlookCard, TwoQuickChangesEndOnTheLastState)
{
    PlanningFixture f;
    Iteration* iteration = f.iteration("Sprint 1");
    ShownOutlook shown(f, *iteration);
    ASSERT_TRUE(shown.settle());
    // The first run is still under way when the second change comes.
    f.ticket("One", f.backlog, nullptr, iteration);
    // Called directly, with no wait before the second ticket, so that the two runs overlap.
    shown.outlook.follow();
    f.ticket("Two", f.backlog, nullptr, iteration);
    shown.outlook.follow();
    ASSERT_TRUE(shown.settle());
    ASSERT_TRUE(shown.outlook.forecast().has_value());
    // A count of 1 would be the answer of the first run, left standing or arriving over the newer
    // one.
    EXPECT_EQ(shown.outlook.forecast()->open, 2);
}

TEST(IterationOutlookCard, AFailedForecastShowsItsSentenceInTheCard)
{
    PlanningFixture f;
    // Ten years are about 3650 days, so an end 4000 days ahead makes the forecast fail: forecast()
    // stays empty and the reason goes to the error label.
    Iteration* iteration = f.iteration("Forever", f.daysFromToday(0), f.daysFromToday(4000));
    f.ticket("Pay", f.backlog, nullptr, iteration);
    ShownOutlook shown(f, *iteration);
    ASSERT_TRUE(shown.settle());
    EXPECT_FALSE(shown.outlook.forecast().has_value());
    EXPECT_TRUE(shown.outlook.errorLabel()->isVisible());
    EXPECT_EQ(shown.outlook.errorLabel()->text(), "That date is more than ten years away.");
    EXPECT_EQ(shown.outlook.errorLabel()->palette().color(QPalette::WindowText), colourOf(NamedColour::orange));
}
