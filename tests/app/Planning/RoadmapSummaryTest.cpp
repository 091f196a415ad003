/*
 * Tests the text and colour the roadmap derives from a project and its forecast. Most tests build
 * a RoadmapForecast by hand instead of running simulations, so that dates, slips and chances are
 * exact and the expected strings can be spelled out. They cover the signature that tells whether a
 * forecast is out of date, the summary's verdict, chain, risk and conflict lines, the panel that
 * shows them, and the colour and detail of a milestone.
 */
#include "Planning/RoadmapSummary.h"

#include "Kit/Chance.h"
#include "Kit/ElidedNamesLabel.h"
#include "Planning/RoadmapSummaryPanel.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include "PlanningFixture.h"

namespace {

// The count of 5 and the empty window are filler: the tests here look at the tier, which decides
// whether a week counts as real in the basis note.
PeriodCount week(ProvenanceTier tier) { return PeriodCount{PeriodWindow{}, 5, tier}; }

// The slip is passed in, not worked out from p85 and the epic's due date, so a test can state a
// risk for an epic that has no due date at all.
EpicSchedule schedule(const Epic& epic, std::optional<int64_t> slip, bool onChain = false)
{
    EpicSchedule result;
    result.id = epic.id();
    result.p50 = CivilDate(2026, 4, 1);
    result.p85 = CivilDate(2026, 4, 10);
    result.p85SlipDays = slip;
    result.isOnLongestChain = onChain;
    return result;
}

// Four confidence levels, and a history of three weeks of which two are actual. The 85 entry
// becomes the headline date, the other three the line beside it.
RoadmapForecast forecastWithDates()
{
    RoadmapForecast forecast;
    forecast.projectDates = {{50, CivilDate(2026, 4, 2)},
                             {70, CivilDate(2026, 4, 6)},
                             {85, CivilDate(2026, 4, 10)},
                             {95, CivilDate(2026, 4, 20)}};
    forecast.history = {week(ProvenanceTier::actual), week(ProvenanceTier::systemDefault),
                        week(ProvenanceTier::actual)};
    return forecast;
}

std::vector<QString> texts(const std::vector<NamedText>& lines)
{
    std::vector<QString> result;
    for (const NamedText& line : lines)
        result.push_back(line.text());
    return result;
}

} // namespace

TEST(RoadmapSummary, SignatureFollowsTheForecastsInputsAndNothingElse)
{
    PlanningFixture f;
    Epic* a = f.epic("A", f.day(2026, 6, 1));
    Epic* b = f.epic("B");
    Ticket* ticket = f.ticket("T", f.backlog, a);
    Milestone* milestone = f.service.createMilestone(*f.project, "Go live", f.day(2026, 7, 1), a, "");
    QString signature = roadmapForecastSignature(*f.project);

    // Runs one change and compares the signature with the one before it. The baseline then moves
    // on, so a step is judged against the state the previous step left, not against the start, and
    // the order of the steps matters. The label is printed when an expectation fails.
    const auto changes = [&](const char* what, auto change) {
        change();
        const QString next = roadmapForecastSignature(*f.project);
        const bool changed = next != signature;
        signature = next;
        return ::testing::AssertionResult(changed) << what;
    };
    // Not part of it: names, colours, details.
    EXPECT_FALSE(
        changes("rename", [&] { f.service.updateEpic(*a, "A renamed", "", std::nullopt, a->dueDate(), "EF4444"); }));
    EXPECT_FALSE(changes("ticket title", [&] {
        ticket->setTitle("Other");
        f.context.save();
    }));
    // Name and notes change while date and epic are passed back as they were, so a difference
    // could come only from the text.
    EXPECT_FALSE(changes("milestone name",
                         [&] { f.service.updateMilestone(*milestone, "Launch", milestone->date(), a, "notes"); }));
    // Part of it.
    EXPECT_TRUE(changes("start", [&] { f.service.moveTicket(*ticket, *f.inProgress, 0, f.now); }));
    EXPECT_TRUE(changes("done", [&] { f.service.moveTicket(*ticket, *f.done, 0, f.now); }));
    // B had no due date until now, so this covers a date appearing rather than one being moved.
    EXPECT_TRUE(
        changes("due date", [&] { f.service.updateEpic(*b, "B", "", std::nullopt, f.day(2026, 5, 1), std::nullopt); }));
    EXPECT_TRUE(changes("waits for", [&] { f.service.addEpicDependency(*b, *a, f.now); }));
    EXPECT_TRUE(changes("reached", [&] { f.service.setMilestone(*milestone, true, f.now); }));
    // The name is already "Launch" and the date is unchanged. The notes are cleared as well, but
    // the step above showed that they don't count, which leaves the epic as the cause.
    EXPECT_TRUE(
        changes("milestone epic", [&] { f.service.updateMilestone(*milestone, "Launch", milestone->date(), b, ""); }));
    EXPECT_TRUE(changes("new epic", [&] { f.epic("C"); }));
}

TEST(RoadmapSummary, StatesTheVerdictChainRiskAndBasis)
{
    PlanningFixture f;
    const UserCalendar calendar = UserCalendar::current();
    Epic* api = f.epic("api");
    Epic* backend = f.epic("Backend");
    Epic* mobile = f.epic("Mobile");
    RoadmapForecast forecast = forecastWithDates();
    forecast.epics = {
        {api->id(), schedule(*api, 3)}, {backend->id(), schedule(*backend, 0)}, {mobile->id(), schedule(*mobile, 12)}};
    // The second id belongs to no epic of the project. It must be left out of the line without
    // leaving a gap or a stray arrow, while the others keep the chain's order.
    forecast.longestChain = {backend->id(), QUuid::createUuid(), mobile->id(), api->id()};

    const RoadmapSummary summary = roadmapSummary(*f.project, forecast, std::nullopt, calendar);
    EXPECT_EQ(summary.verdict, RoadmapSummary::Verdict::dates);
    EXPECT_EQ(summary.doneBy, "10 Apr 2026");
    // The year is written once, after the last date, and 85% is missing because it is the
    // headline.
    EXPECT_EQ(summary.otherLevels, "· 50%: 2 Apr  70%: 6 Apr  95%: 20 Apr 2026");
    EXPECT_EQ(summary.chainLine.text(),
              "Longest chain: Backend \u2192 Mobile \u2192 api. A delay in any of these delays the end.");
    // A slip of 0 is not a risk; capitals before small letters.
    EXPECT_EQ(summary.atRiskLine.text(), "At risk, 85% date after the due date: Mobile (+12 days), api (+3 days)");
    // Two of the three weeks are actual; the one with the system default is not counted.
    EXPECT_TRUE(summary.basisNote.endsWith("Based on 2 real weeks of throughput."));

    // The same forecast cut down to its edge cases: a chain of one has no arrows and gets its own
    // wording, a level without a date shows a dash instead of vanishing, and a history without
    // actual weeks counts as 0.
    forecast.longestChain = {mobile->id()};
    forecast.projectDates.erase(70);
    forecast.history = {week(ProvenanceTier::systemDefault)};
    const RoadmapSummary one = roadmapSummary(*f.project, forecast, std::nullopt, calendar);
    EXPECT_EQ(one.chainLine.text(), "Finishes last: Mobile.");
    EXPECT_EQ(one.otherLevels, "· 50%: 2 Apr  70%: -  95%: 20 Apr 2026");
    EXPECT_TRUE(one.basisNote.endsWith("Based on 0 real weeks of throughput."));
}

TEST(RoadmapSummary, NothingOpenErrorsAndConflictsStandApart)
{
    PlanningFixture f;
    const UserCalendar calendar = UserCalendar::current();
    // No forecast, no error and no epics: there is nothing to say, and the summary reports itself
    // empty.
    EXPECT_TRUE(roadmapSummary(*f.project, std::nullopt, std::nullopt, calendar).isEmpty());

    Epic* design = f.epic("Design");
    Epic* build = f.epic("Build");
    f.service.updateEpic(*design, "Design", "", f.day(2026, 3, 1), f.day(2026, 3, 20), std::nullopt);
    f.service.updateEpic(*build, "Build", "", f.day(2026, 3, 15), f.day(2026, 4, 30), std::nullopt);
    f.service.addEpicDependency(*build, *design, f.now);
    // Build starts on 15 March and Design, which it waits for, is due on 20 March: 5 days. The
    // line comes from the planned dates, so it has to read the same in the three summaries below,
    // whatever became of the forecast.
    const std::vector<QString> conflict{"Build is planned to start 5 days before Design is due."};

    const RoadmapSummary plain = roadmapSummary(*f.project, std::nullopt, std::nullopt, calendar);
    EXPECT_FALSE(plain.isEmpty());
    // A missing forecast is not an error. The verdict stays none, yet the summary is not empty
    // because it still has the conflict to show.
    EXPECT_EQ(plain.verdict, RoadmapSummary::Verdict::none);
    EXPECT_EQ(texts(plain.conflictLines), conflict);

    RoadmapForecast idle = forecastWithDates();
    // A forecast that exists but holds no project dates means nothing is open, which is a
    // different verdict from having no forecast.
    idle.projectDates.clear();
    const RoadmapSummary nothing = roadmapSummary(*f.project, idle, std::nullopt, calendar);
    EXPECT_EQ(nothing.verdict, RoadmapSummary::Verdict::nothingOpen);
    EXPECT_EQ(texts(nothing.conflictLines), conflict);

    const RoadmapSummary failed = roadmapSummary(*f.project, std::nullopt, QString("The store is full."), calendar);
    EXPECT_EQ(failed.verdict, RoadmapSummary::Verdict::error);
    EXPECT_EQ(failed.error, "The store is full.");
    EXPECT_EQ(texts(failed.conflictLines), conflict);
}

// The panel keeps a row per conflict from one summary to the next: rows
// follow the lines as they come and go, and none outlives its line.
TEST(RoadmapSummaryPanel, ConflictRowsFollowTheLinesAsTheyComeAndGo)
{
    // Fills in nothing but the conflict lines, so the panel's visibility below depends on them
    // alone.
    const auto summaryOf = [](const std::vector<QString>& names) {
        RoadmapSummary summary;
        for (const QString& name : names)
            summary.conflictLines.push_back(NamedText().name(name).words(" is planned to start early."));
        return summary;
    };
    RoadmapSummaryPanel panel;
    // The steps repeat the same rows, shrink to one with a different name, drop to none and grow
    // past the first size. Reused rows must therefore take on new text, and surplus ones must go.
    for (const std::vector<QString>& names : std::vector<std::vector<QString>>{
             {"Build", "Launch"}, {"Build", "Launch"}, {"Design"}, {}, {"Build", "Launch", "Design"}}) {
        SCOPED_TRACE(names.size());
        panel.setSummary(summaryOf(names));
        // An ASSERT, because the loop below indexes the labels and would read past the end if
        // there were too few.
        ASSERT_EQ(panel.conflictLabels().size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(panel.conflictLabels()[i]->text(), names[i] + " is planned to start early.");
        // The chain's and the risks' labels, and one per conflict.
        EXPECT_EQ(panel.findChildren<ElidedNamesLabel*>().size(), qsizetype(2 + names.size()));
        EXPECT_EQ(panel.isHidden(), names.empty());
    }
}

TEST(RoadmapSummary, MilestoneColourJudgesTheUnroundedChanceAndDetailRoundsIt)
{
    PlanningFixture f;
    const UserCalendar calendar = UserCalendar::current();
    // Noon on 5 March. The milestone dated the same day began twelve hours earlier and still must
    // not count as passed, so the comparison has to go by calendar day and not by instant.
    const Instant now = f.day(2026, 3, 5).addingSeconds(12 * 3600);
    Epic* launch = f.epic("Launch");
    Milestone* tied = f.service.createMilestone(*f.project, "Tied", f.day(2026, 5, 1), launch, "");
    Milestone* loose = f.service.createMilestone(*f.project, "Loose", f.day(2026, 5, 1), nullptr, "");
    Milestone* passed = f.service.createMilestone(*f.project, "Passed", f.day(2026, 3, 4), nullptr, "");
    Milestone* today = f.service.createMilestone(*f.project, "Today", f.day(2026, 3, 5), nullptr, "");

    // Without a forecast: by the date alone.
    EXPECT_EQ(milestoneColour(*tied, std::nullopt, now, calendar), std::nullopt);
    EXPECT_EQ(milestoneColour(*passed, std::nullopt, now, calendar), NamedColour::red);
    EXPECT_EQ(milestoneColour(*today, std::nullopt, now, calendar), std::nullopt);
    EXPECT_EQ(milestoneDetail(*tied, std::nullopt), "");
    EXPECT_EQ(milestoneDetail(*loose, std::nullopt), "No epic tied to it");

    struct Case {
        double chance;
        NamedColour colour;
        const char* detail;
    };
    // The limits are 85 for green and 50 for orange, applied to the raw number. 84.5 is written as
    // 85% but stays orange, and 49.6 is written as 50% but stays red. Rounding before judging
    // would turn these two green and orange.
    const Case cases[] = {
        {85.0, NamedColour::green, "85% chance Launch is done by then"},
        {84.5, NamedColour::orange, "85% chance Launch is done by then"},
        {50.0, NamedColour::orange, "50% chance Launch is done by then"},
        {49.6, NamedColour::red, "50% chance Launch is done by then"},
    };
    for (const Case& c : cases) {
        RoadmapForecast forecast;
        forecast.milestoneChances = {{tied->id(), c.chance}, {passed->id(), c.chance}};
        EXPECT_EQ(milestoneColour(*tied, forecast, now, calendar), c.colour) << c.chance;
        EXPECT_EQ(milestoneDetail(*tied, forecast), c.detail);
        // A stored chance outranks the passed date.
        EXPECT_EQ(milestoneColour(*passed, forecast, now, calendar), c.colour);
        // This milestone has a chance but no epic tied to it, so the sentence falls back to "the
        // epic" where the name would stand.
        EXPECT_EQ(milestoneDetail(*passed, forecast), QString(c.detail).replace("Launch", "the epic"));
    }

    // Being reached outranks both the passed date and a chance of 10%, either of which would have
    // made it red.
    f.service.setMilestone(*passed, true, now);
    RoadmapForecast unlikely;
    unlikely.milestoneChances = {{passed->id(), 10.0}};
    EXPECT_EQ(milestoneColour(*passed, unlikely, now, calendar), NamedColour::green);
    EXPECT_EQ(milestoneDetail(*passed, unlikely), "Reached");
}
