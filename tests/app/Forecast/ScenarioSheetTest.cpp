/*
 * Tests the sheet that compares what-if scenarios with today's forecast, from its pure text
 * helpers up to whole runs. Scenario rows hold a name, a throughput change and a ticket change; a
 * run reads them, computes in the background and fills a table with one column for today and one
 * per scenario. Even history makes the dates exact, so whole rows can be compared as text. The
 * last tests cover how the sheet lives beside the tab: closing, deletion and keyboard focus.
 */
#include "Forecast/ScenarioSheet.h"

#include "Kit/BackgroundRun.h"
#include "Kit/Chance.h"
#include "Kit/ErrorAlert.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "ForecastFixture.h"
#include "StoreLock.h"

namespace {

// Replaces the text by key events, so the sheet validates as it does for a user. An empty text
// just clears the field.
void retype(QLineEdit* field, const QString& text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// False if the click did not start a run, without waiting the ten seconds, or if the run did not
// end in time. Being a bool, it lets the calling test stop with ASSERT_TRUE.
bool runAndWait(ScenarioSheet& sheet)
{
    QSignalSpy ended(sheet.backgroundRun(), &BackgroundRun::ended);
    QTest::mouseClick(sheet.runButton(), Qt::LeftButton);
    return sheet.isRunning() && ended.wait(10000);
}

// Only the dates are filled in, keyed by level in percent: 50 maps to the day reached with 50%
// likelihood.
WhenForecast forecastWith(std::map<int64_t, CivilDate> dates)
{
    WhenForecast forecast;
    forecast.dates = std::move(dates);
    return forecast;
}

} // namespace

TEST(ScenarioSheet, FieldsAreReadAsTheForecastFieldsAre)
{
    // The two flags say whether the text is accepted as a throughput change and as a ticket
    // change.
    struct Case {
        const char* text;
        bool throughput;
        bool tickets;
    };
    // Throughput must be above -100 and at most 1000; tickets must be whole and from -10000 to
    // 10000. Whole is judged by value, not spelling: "10.0" and "1e3" pass as tickets, "2.5" does
    // not. "1000.5" fails both, being too large for one and not whole for the other.
    const Case cases[] = {
        {"-100", false, true}, {"-99.9", true, false}, {"1000", true, true},    {"1000.5", false, false},
        {"1,5", true, false},  {" 20\t", true, true},  {"", false, false},      {"10.0", true, true},
        {"2.5", true, false},  {"10000", false, true}, {"-10000", false, true}, {"10001", false, false},
        {"1e3", true, true},   {"5%", false, false},   {"1 000", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ScenarioSheet::throughputChange(c.text).has_value(), c.throughput);
        EXPECT_EQ(ScenarioSheet::ticketChange(c.text).has_value(), c.tickets);
    }
    EXPECT_EQ(ScenarioSheet::throughputChange("1,5"), 1.5);
    EXPECT_EQ(ScenarioSheet::ticketChange("10.0"), 10);
    EXPECT_EQ(ScenarioSheet::ticketChange("-10000"), -10000);

    // Typed into the sheet, a refused text disables Run and shows the red line.
    ForecastFixture f;
    ScenarioSheet sheet(f.context, *f.project, f.clock());
    sheet.show();
    EXPECT_TRUE(sheet.runButton()->isEnabled());
    EXPECT_FALSE(sheet.invalidLine()->isVisible());
    retype(sheet.rows()[0].throughput, "-100");
    EXPECT_FALSE(sheet.runButton()->isEnabled());
    EXPECT_TRUE(sheet.invalidLine()->isVisible());
    EXPECT_EQ(sheet.invalidLine()->text(), "Throughput must be above -100. Tickets must be a whole number.");
    retype(sheet.rows()[0].throughput, "-99.9");
    retype(sheet.rows()[1].tickets, "2.5");
    // The first row is valid again but the second now is not: a single bad field in any row
    // disables Run.
    EXPECT_FALSE(sheet.runButton()->isEnabled());
    retype(sheet.rows()[1].tickets, "10.0");
    EXPECT_TRUE(sheet.runButton()->isEnabled());
    EXPECT_FALSE(sheet.invalidLine()->isVisible());
}

TEST(ScenarioSheet, DetailsTitlesAndDifferences)
{
    EXPECT_EQ(ScenarioSheet::detail(20, 0), "+20% throughput");
    // A part that is zero is left out; when both are, the text is "No change".
    EXPECT_EQ(ScenarioSheet::detail(-12.5, 10), "-12.5% throughput, +10 tickets");
    EXPECT_EQ(ScenarioSheet::detail(0, -5), "-5 tickets");
    EXPECT_EQ(ScenarioSheet::detail(0, 0), "No change");
    // Six significant digits are shown, so 0.1234567 is rounded to 0.123457.
    EXPECT_EQ(ScenarioSheet::detail(0.1234567, 0), "+0.123457% throughput");
    EXPECT_EQ(ScenarioSheet::title(""), "Scenario");
    EXPECT_EQ(ScenarioSheet::title("  "), "  ");
    EXPECT_EQ(ScenarioSheet::title("Hire <b>two</b>"), "Hire <b>two</b>");

    const CivilDate day{2026, 4, 10};
    // Has no date for 70, which the last case below needs.
    const WhenForecast baseline = forecastWith({{50, day}, {85, day}});
    struct Case {
        const char* name;
        WhenForecast forecast;
        const WhenForecast* base;
        int64_t level;
        // No value means there is no difference to show, either because the days are equal or
        // because one side lacks a date.
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"one day later", forecastWith({{50, day.addingDays(1)}}), &baseline, 50, "+1 days"},
        {"two weeks later", forecastWith({{50, day.addingDays(14)}}), &baseline, 50, "+14 days"},
        {"five days earlier", forecastWith({{50, day.addingDays(-5)}}), &baseline, 50, "-5 days"},
        {"same day", forecastWith({{50, day}}), &baseline, 50, std::nullopt},
        {"no baseline", forecastWith({{50, day.addingDays(3)}}), nullptr, 50, std::nullopt},
        {"level missing here", forecastWith({}), &baseline, 50, std::nullopt},
        {"level missing in the baseline", forecastWith({{70, day}}), &baseline, 70, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted in calendar days from the baseline to the scenario, so a plus sign means later.
        EXPECT_EQ(ScenarioSheet::delta(c.forecast, c.base, c.level), c.text);
    }
    // Later is bad and red, earlier good and green, judged from the text itself.
    EXPECT_EQ(ScenarioSheet::deltaColour("+1 days"), colourOf(NamedColour::red));
    EXPECT_EQ(ScenarioSheet::deltaColour("-5 days"), colourOf(NamedColour::green));
}

TEST(ScenarioSheet, AddingAndRemovingScenarios)
{
    ForecastFixture f;
    ScenarioSheet sheet(f.context, *f.project, f.clock());
    ASSERT_EQ(sheet.rows().size(), 2u);
    EXPECT_EQ(sheet.rows()[0].name->text(), "Add a person");
    EXPECT_EQ(sheet.rows()[0].throughput->text(), "20");
    EXPECT_EQ(sheet.rows()[1].name->text(), "Scope grows");
    EXPECT_EQ(sheet.rows()[1].tickets->text(), "10");
    EXPECT_EQ(sheet.windowModality(), Qt::NonModal) << "the tab makes it window-modal when it opens it";
    EXPECT_EQ(sheet.size(), QSize(760, 560));

    QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
    ASSERT_EQ(sheet.scenarios().size(), 3u);
    EXPECT_EQ(sheet.scenarios()[2].name, "Scenario 3");
    // Three scenarios are the limit; removing one makes room again.
    EXPECT_FALSE(sheet.addButton()->isEnabled());

    // Removing every scenario leaves a valid sheet that compares today alone.
    while (!sheet.rows().empty()) {
        QTest::mouseClick(sheet.rows().front().remove, Qt::LeftButton);
        // Lets the sheet finish the removal before the next round. The rows are read anew each
        // time, as the old button pointers no longer hold.
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(sheet.addButton()->isEnabled());
    EXPECT_TRUE(sheet.runButton()->isEnabled());
    ASSERT_TRUE(runAndWait(sheet));
    ASSERT_EQ(sheet.columns().size(), 1u);
    // The first cell is empty because it stands above the column of row labels.
    EXPECT_EQ(sheet.resultTexts()[0], QStringList({"", "Today\nAs things stand"}));
}

TEST(ScenarioSheet, RunComparesEveryScenarioWithToday)
{
    // Five tickets a week, ten open: done in two weeks, whatever the simulation draws.
    ForecastFixture f;
    ForecastService(f.context).setCommitment(*f.project, ForecastFixture::todayDay.addingDays(14));
    ScenarioSheet sheet(f.context, *f.project, f.clock());
    retype(sheet.rows()[0].name, "");
    retype(sheet.rows()[0].throughput, "0");
    retype(sheet.rows()[0].tickets, "0");
    QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
    retype(sheet.rows()[2].name, "Cut scope");
    // Takes away more than the 10 tickets there are; the remaining count stops at 0.
    retype(sheet.rows()[2].tickets, "-50");
    ASSERT_TRUE(runAndWait(sheet));
    ASSERT_EQ(sheet.columns().size(), 4u);

    const QList<QStringList> texts = sheet.resultTexts();
    // Header, tickets remaining, four levels and, since a commitment is set, its chance.
    ASSERT_EQ(texts.size(), 7);
    EXPECT_EQ(texts[0], QStringList({"", "Today\nAs things stand", "Scenario\nNo change", "Scope grows\n+10 tickets",
                                     "Cut scope\n-50 tickets"}));
    EXPECT_EQ(texts[1], QStringList({"Tickets remaining", "10", "10", "20", "0"}));
    // Ten more tickets take two more weeks; none left is done today.
    EXPECT_EQ(texts[2],
              QStringList({"50% by", "19 Mar 2026", "19 Mar 2026", "2 Apr 2026\n+14 days", "5 Mar 2026\n-14 days"}));
    EXPECT_EQ(texts[5][0], "95% by");
    EXPECT_EQ(texts[6], QStringList({"Chance of 19 Mar 2026", "100%", "100%", "0%", "100%"}));
    const QList<QLabel*> deltas = sheet.deltaLabels();
    // Two scenarios differ from today at four levels each, 2 x 4 = 8; the unchanged one adds none.
    // They are listed row by row, so the first two belong to the 50% row: one later, one earlier.
    ASSERT_EQ(deltas.size(), 8);
    EXPECT_EQ(deltas[0]->palette().color(QPalette::WindowText), colourOf(NamedColour::red));
    EXPECT_EQ(deltas[1]->palette().color(QPalette::WindowText), colourOf(NamedColour::green));

    // Later edits leave the table as it was run.
    retype(sheet.rows()[1].name, "Renamed");
    EXPECT_EQ(sheet.resultTexts(), texts);
}

TEST(ScenarioSheet, NoCommitmentNoChanceRow)
{
    ForecastFixture f;
    ScenarioSheet sheet(f.context, *f.project, f.clock());
    ASSERT_TRUE(runAndWait(sheet));
    const QList<QStringList> texts = sheet.resultTexts();
    // One row fewer than with a commitment, so the table ends with the last level.
    ASSERT_EQ(texts.size(), 6);
    EXPECT_EQ(texts.back()[0], "95% by");
}

TEST(ScenarioSheet, AnInputThatCannotBeBuiltRunsNothing)
{
    // A project with no history has its cold-start filler drawn and saved first: the store refuses it.
    ForecastFixture f(0, 3, /*onDisk*/ true);
    Project* fresh = f.service.createProject("Fresh", std::nullopt, f.now, ColumnTemplate::standard());
    ScenarioSheet sheet(f.context, *fresh, f.clock());
    // The lock lasts as long as the click, so waiting for it would be in vain; the save has to
    // fail at once.
    f.context.setBusyTimeout(0);
    whileStoreLocked(f.context.path(), [&] { QTest::mouseClick(sheet.runButton(), Qt::LeftButton); });
    // The failure comes while the input is built, before any background work, so no end signal
    // follows and no table appears.
    EXPECT_FALSE(sheet.isRunning());
    EXPECT_TRUE(sheet.errorAlert()->pending());
    EXPECT_TRUE(sheet.columns().empty());
    EXPECT_EQ(sheet.resultsTable(), nullptr);
}

TEST(ScenarioSheet, ClosingMidRunHearsNothing)
{
    ForecastFixture f;
    {
        // Holds the run back, so that the sheet is certain to be destroyed in the middle of it.
        PoolLatch latch;
        auto sheet = std::make_unique<ScenarioSheet>(f.context, *f.project, f.clock());
        sheet->run();
        ASSERT_TRUE(sheet->isRunning());
        EXPECT_FALSE(sheet->runButton()->isEnabled());
        sheet.reset();
        latch.release();
    }
    // Delivers anything the run left queued; a call into the destroyed sheet would surface here.
    QCoreApplication::processEvents();
}

TEST(ScenarioSheet, OpensWindowModalFromTheForecastTabAndClosesOnEscape)
{
    ForecastFixture f;
    ForecastView view(f.context, *f.project, f.clock());
    view.show();
    QTest::mouseClick(view.compareButton(), Qt::LeftButton);
    // Turns null by itself when the sheet is deleted, which is how the test sees the deletion.
    QPointer<ScenarioSheet> sheet = view.scenarioSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(sheet->isVisible());
    QTest::keyClick(sheet, Qt::Key_Escape);
    // Closing only schedules the deletion, and an ordinary pass over the events may leave deferred
    // deletions waiting. They are therefore sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());

    // Close does the same, and the tab opens a fresh sheet next time.
    QTest::mouseClick(view.compareButton(), Qt::LeftButton);
    sheet = view.scenarioSheet();
    ASSERT_NE(sheet, nullptr);
    // Back to the two starting scenarios: nothing is carried over from the closed sheet.
    EXPECT_EQ(sheet->scenarios().size(), 2u);
    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());
}

TEST(ScenarioSheet, TheRunButtonsOfTheTabAndTheSheetKeepTheFocusThroughTheirRuns)
{
    ForecastFixture f;
    ForecastView view(f.context, *f.project, f.clock());
    view.resize(900, 700);
    view.show();
    QApplication::setActiveWindow(&view);
    QTest::mouseClick(view.compareButton(), Qt::LeftButton);
    QPointer<ScenarioSheet> sheet = view.scenarioSheet();
    ASSERT_NE(sheet, nullptr);
    QApplication::setActiveWindow(sheet);
    struct Case {
        const char* name;
        QPushButton* run;
        BackgroundRun* background;
    };
    // The sheet comes first because it is window-modal and blocks the tab while open. Both cases
    // are built before the loop starts, so the sheet's buttons are read while it still exists.
    for (const Case& c : {Case{"Run comparison", sheet->runButton(), sheet->backgroundRun()},
                          Case{"Run forecast", view.runButton(), view.backgroundRun()}}) {
        SCOPED_TRACE(c.name);
        if (c.run->window() != QApplication::activeWindow()) {
            // Reached only for the tab's button: the sheet must be gone before the tab can be
            // active and take the focus.
            sheet->close();
            QApplication::setActiveWindow(&view);
        }
        c.run->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(c.run->hasFocus());
        QSignalSpy ended(c.background, &BackgroundRun::ended);
        // Space presses the focused button, so the run starts from the keyboard as it would for a
        // user without a mouse.
        QTest::keyClick(c.run, Qt::Key_Space);
        ASSERT_FALSE(c.run->isEnabled()) << "it runs";
        // Disabling a focused widget makes Qt pass the focus on. Landing on another button would
        // be risky, as the next Space would press it; the cast gives null for no focus or a widget
        // that is no button.
        EXPECT_EQ(qobject_cast<QAbstractButton*>(QApplication::focusWidget()), nullptr)
            << "no other button took the focus";
        ASSERT_TRUE(ended.wait(10000));
        EXPECT_EQ(QApplication::focusWidget(), c.run) << "the focus came back when the run ended";
    }
}
