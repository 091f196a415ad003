/*
 * Checks how saved forecasts are judged against what the tickets later did. Each test saves
 * records and tickets in a project, asks accuracyReport for the state at a chosen moment, and
 * compares the outcomes and calibration rows. A "when" record is judged by the day the last ticket
 * of its scope finished, a "by_date" record by how many tickets finished in the whole weeks before
 * its target. Many cases sit one second either side of the midnight that ends the as-of day. The
 * final test holds the report to a slow walk over random tickets.
 */
#include "Reports/ForecastAccuracy.h"

#include <random>

#include "ReportTestSupport.h"

namespace {

// As-of day 2026-03-02; its end, E, is midnight UTC starting the 3rd.
const QString asOfText = QStringLiteral("2026-03-02");
// One day for each of the levels 50, 70, 85 and 95, in that order, so 12 March is the 70% date and
// 20 March the 95% date.
const QStringList whenDays{"2026-03-10", "2026-03-12", "2026-03-15", "2026-03-20"};

class ForecastAccuracyTest : public ReportTest {
protected:
    const Instant endOfAsOf = at(2026, 3, 3);

    // The stored backlog only has to be above zero for the record to be judged. The outcome counts
    // its scope from the tickets, so the default 5 need not match the tickets a test creates.
    ForecastRecord* whenRecord(const QString& asOf = asOfText, qint64 backlog = 5)
    {
        return newRecord(QStringLiteral("when"), asOf, whenDays, backlog);
    }
    // Counts run from the 50% level to the 95% level and fall, because a surer promise covers
    // fewer tickets. The target stays text so that a test can pass one that does not parse.
    ForecastRecord* byDateRecord(const QString& target, QList<qint64> counts = {10, 8, 6, 4},
                                 const QString& asOf = asOfText)
    {
        ForecastRecord* record = newRecord(QStringLiteral("by_date"), asOf, {});
        record->setTargetDay(target);
        record->setResultCounts(counts);
        return record;
    }
    Ticket* createdAt(Instant created) { return newTicket(backlog, created); }
    // The default creation day lies before the usual as-of day, so such a ticket is in scope
    // unless it finished before that day ended.
    Ticket* finishedAt(Instant completed, Instant created = at(2026, 3, 1))
    {
        return finishedTicket(completed, created);
    }
    // Hits are cumulative: a finish by the 50% date is also a hit at 70, 85 and 95, so the numbers
    // never fall from left to right in a real report. The four rows share one total.
    static std::vector<CalibrationRow> rows(int64_t hits50, int64_t hits70, int64_t hits85, int64_t hits95,
                                            int64_t total)
    {
        return {{50, hits50, total}, {70, hits70, total}, {85, hits85, total}, {95, hits95, total}};
    }
};

TEST_F(ForecastAccuracyTest, NoRecordsGiveAnEmptyReportWithEightZeroRows)
{
    const AccuracyReport report = accuracyReport(*project, at(2026, 3, 10));
    EXPECT_TRUE(report.isEmpty());
    EXPECT_EQ(report.whenCalibration, rows(0, 0, 0, 0, 0));
    EXPECT_EQ(report.byDateCalibration, rows(0, 0, 0, 0, 0));
    // A total of zero has to give 0 and not the undefined result of 0 / 0.
    for (const CalibrationRow& row : report.whenCalibration)
        EXPECT_EQ(row.hitPct(), 0.0);
}

TEST_F(ForecastAccuracyTest, VerdictLabels)
{
    using Kind = WhenVerdict::Kind;
    EXPECT_EQ(WhenVerdict::stillOpen(3).label(), QStringLiteral("Still open, 3 left"));
    EXPECT_EQ(WhenVerdict::pastP95(3).label(), QStringLiteral("Past the 95% date, 3 left"));
    EXPECT_EQ(WhenVerdict::finished(Kind::withinP50).label(), QStringLiteral("By the 50% date"));
    EXPECT_EQ(WhenVerdict::finished(Kind::withinP70).label(), QStringLiteral("By the 70% date"));
    EXPECT_EQ(WhenVerdict::finished(Kind::withinP85).label(), QStringLiteral("By the 85% date"));
    EXPECT_EQ(WhenVerdict::finished(Kind::withinP95).label(), QStringLiteral("By the 95% date"));
    EXPECT_EQ(WhenVerdict::finished(Kind::later).label(), QStringLiteral("Later than the 95% date"));
    EXPECT_FALSE(WhenVerdict::stillOpen(1).isFinished());
    EXPECT_FALSE(WhenVerdict::pastP95(1).isFinished());
    EXPECT_TRUE(WhenVerdict::finished(Kind::later).isFinished());
    // The number left is part of a verdict's equality, not only its kind.
    EXPECT_NE(WhenVerdict::stillOpen(1), WhenVerdict::stillOpen(2));
}

TEST_F(ForecastAccuracyTest, WhenRecordsThatCannotBeJudgedAreSkipped)
{
    // This ticket is in scope for an as-of day of 2 March. Without it each record below would be
    // skipped for its empty scope, and the test would not show that the record's own defect is
    // enough.
    createdAt(at(2026, 3, 1));
    whenRecord(asOfText, 0);                                                   // backlog 0
    newRecord(QStringLiteral("when"), asOfText, whenDays.mid(0, 3));           // three days
    newRecord(QStringLiteral("when"), QStringLiteral("02/03/2026"), whenDays); // as-of unreadable
    // Four of the five days can be read, so counting the readable ones would accept this record.
    // The unreadable second day must rule it out.
    newRecord(QStringLiteral("when"), asOfText, {"2026-03-10", "x", "2026-03-15", "2026-03-20", "2026-03-25"});
    whenRecord(QStringLiteral("2026-02-27")); // every ticket created after its as-of day: empty scope
    EXPECT_TRUE(accuracyReport(*project, at(2026, 3, 10)).whenOutcomes.empty());
}

TEST_F(ForecastAccuracyTest, ScopeIsWhatStoodOpenAtTheEndOfTheAsOfDay)
{
    ForecastRecord* record = whenRecord();
    createdAt(at(2026, 3, 2, 23, 59, 59));                             // created on the as-of day: in scope, open
    finishedAt(at(2026, 3, 3), at(2026, 3, 1));                        // finished exactly at E: in scope
    finishedAt(at(2026, 3, 2, 23), at(2026, 3, 1));                    // finished before E: out
    createdAt(endOfAsOf);                                              // created at E: added since
    createdAt(at(2026, 3, 5))->setArchivedAt(at(2026, 3, 6));          // added but archived: neither
    createdAt(at(2026, 2, 1))->setArchivedAt(at(2026, 3, 4));          // archived unfinished: out
    Ticket* archivedDone = finishedAt(at(2026, 3, 8), at(2026, 2, 1)); // archived after finishing: in
    archivedDone->setArchivedAt(at(2026, 3, 9));

    const AccuracyReport report = accuracyReport(*project, at(2026, 3, 10));
    ASSERT_EQ(report.whenOutcomes.size(), 1u);
    const WhenOutcome& outcome = report.whenOutcomes[0];
    EXPECT_EQ(outcome.id, record->id());
    EXPECT_EQ(outcome.asOf, CivilDate(2026, 3, 2));
    EXPECT_EQ(outcome.dates, (std::vector<CivilDate>{{2026, 3, 10}, {2026, 3, 12}, {2026, 3, 15}, {2026, 3, 20}}));
    // The three are the ticket of 2 March, the one finished exactly at E and the one archived
    // after finishing. The record's stored 5 plays no part.
    EXPECT_EQ(outcome.backlogThen, 3);
    EXPECT_EQ(outcome.addedSince, 1);
    // One scope ticket is still open, so there is no finish day, although the other two are done.
    EXPECT_EQ(outcome.finishedOn, std::nullopt);
    EXPECT_EQ(outcome.verdict, WhenVerdict::stillOpen(1));
    EXPECT_FALSE(report.isEmpty());
}

TEST_F(ForecastAccuracyTest, FinishedVerdictByTheDayTheLastScopeTicketFinished)
{
    struct Case {
        Instant lastFinish;
        WhenVerdict::Kind kind;
    };
    using Kind = WhenVerdict::Kind;
    // A forecast date covers its whole UTC day: 23:59 on 10 March still meets the 50% date, while
    // the midnight that starts 11 March already falls to the 70% level.
    const Case cases[] = {
        {at(2026, 3, 10, 23, 59), Kind::withinP50}, {at(2026, 3, 11), Kind::withinP70},
        {at(2026, 3, 12, 18), Kind::withinP70},     {at(2026, 3, 13), Kind::withinP85},
        {at(2026, 3, 20, 12), Kind::withinP95},     {at(2026, 3, 21), Kind::later},
    };
    whenRecord();
    // This ticket stays finished on 4 March throughout, so the verdict can follow the table only
    // if the latest finish in the scope decides.
    finishedAt(at(2026, 3, 4));
    Ticket* last = finishedAt(at(2026, 3, 4));
    for (const Case& c : cases) {
        last->setCompletedAt(c.lastFinish);
        const AccuracyReport report = accuracyReport(*project, at(2026, 4, 1));
        ASSERT_EQ(report.whenOutcomes.size(), 1u);
        EXPECT_EQ(report.whenOutcomes[0].verdict, WhenVerdict::finished(c.kind))
            << report.whenOutcomes[0].verdict.label().toStdString();
        EXPECT_EQ(report.whenOutcomes[0].finishedOn, civilDateUTC(c.lastFinish));
        EXPECT_EQ(report.whenOutcomes[0].backlogThen, 2);
    }
}

TEST_F(ForecastAccuracyTest, OpenWorkIsPastThe95PercentDateFromTheDayAfterIt)
{
    whenRecord();
    for (int i = 0; i < 3; ++i)
        createdAt(at(2026, 3, 1));
    // An hour before 20 March ends the 95% date is not yet missed. The verdict changes at the next
    // midnight, with the same three tickets open.
    const AccuracyReport onTheDay = accuracyReport(*project, at(2026, 3, 20, 23));
    EXPECT_EQ(onTheDay.whenOutcomes[0].verdict, WhenVerdict::stillOpen(3));
    const AccuracyReport dayAfter = accuracyReport(*project, at(2026, 3, 21));
    EXPECT_EQ(dayAfter.whenOutcomes[0].verdict, WhenVerdict::pastP95(3));
    EXPECT_TRUE(dayAfter.whenOutcomes[0].verdict.label().startsWith(QStringLiteral("Past the 95% date, ")));
    EXPECT_EQ(dayAfter.whenCalibration, rows(0, 0, 0, 0, 0)); // open work counts in no row
}

TEST_F(ForecastAccuracyTest, ByDatePeriodIsTheWholeWeeksAfterTheAsOfDay)
{
    byDateRecord(QStringLiteral("2026-03-08"));                          // 6 days: never judged
    ForecastRecord* record = byDateRecord(QStringLiteral("2026-03-15")); // 13 days: one whole week, W = 9 March
    byDateRecord(QStringLiteral("2026-03-30"), {1, 2, 3});               // too few counts
    byDateRecord(QStringLiteral("next month"));                          // target unreadable
    finishedAt(at(2026, 3, 3));                                          // exactly at E: counted
    finishedAt(at(2026, 3, 9, 23, 59, 59));                              // last second of W: counted
    finishedAt(at(2026, 3, 10));                                         // end of W: not counted
    finishedAt(at(2026, 3, 2, 23, 59, 59));                              // before E: not counted
    finishedAt(at(2026, 3, 2));                                          // midnight starting the as-of day: not counted
    finishedAt(at(2026, 3, 5))->setArchivedAt(at(2026, 3, 6));           // archived: counted
    finishedAt(at(2026, 3, 6), at(2026, 3, 4));                          // created after the as-of day: counted
    for (int i = 0; i < 3; ++i)
        finishedAt(at(2026, 3, 7));

    // The one whole week ends with 9 March, and the record is judged as soon as that day begins.
    // An hour before, there is no outcome.
    EXPECT_TRUE(accuracyReport(*project, at(2026, 3, 8, 23)).byDateOutcomes.empty());
    const AccuracyReport report = accuracyReport(*project, at(2026, 3, 9));
    ASSERT_EQ(report.byDateOutcomes.size(), 1u);
    const ByDateOutcome& outcome = report.byDateOutcomes[0];
    // The 1 is the number of whole weeks, since 13 days hold one. The 7 is the finishes from 3
    // March up to, but not including, midnight of 10 March: one each on the 3rd, 5th, 6th and 9th,
    // and three on the 7th.
    EXPECT_EQ(outcome,
              (ByDateOutcome{record->id(), CivilDate(2026, 3, 2), CivilDate(2026, 3, 15), 1, {10, 8, 6, 4}, 7}));
    // Seven finished tickets fall short of the 10 and 8 promised at 50% and 70%, but cover the 6
    // and 4 promised at 85% and 95%.
    EXPECT_EQ(outcome.levelsReached(), (std::vector<int64_t>{85, 95}));
    EXPECT_EQ(report.byDateCalibration, rows(0, 0, 1, 1, 1));
    EXPECT_TRUE(report.whenOutcomes.empty());
}

TEST_F(ForecastAccuracyTest, WhenCalibrationCountsOnlyFinishedOutcomes)
{
    // Three forecasts with separate scopes: each as-of day sees only the
    // tickets created by then and not finished before its end.
    ForecastRecord* early = newRecord(QStringLiteral("when"), QStringLiteral("2026-01-05"),
                                      {"2026-01-20", "2026-01-25", "2026-01-30", "2026-02-05"});
    finishedAt(at(2026, 1, 10), at(2026, 1, 4)); // within 50%
    ForecastRecord* middle = newRecord(QStringLiteral("when"), QStringLiteral("2026-02-01"),
                                       {"2026-02-03", "2026-02-04", "2026-02-05", "2026-02-06"});
    finishedAt(at(2026, 2, 20), at(2026, 1, 31)); // later than 95%; also ends the early scope late
    ForecastRecord* open = newRecord(QStringLiteral("when"), QStringLiteral("2026-03-01"), whenDays);
    createdAt(at(2026, 2, 28)); // still open

    const AccuracyReport report = accuracyReport(*project, at(2026, 3, 5));
    ASSERT_EQ(report.whenOutcomes.size(), 3u);
    // Outcomes run from the newest as-of day to the oldest, the reverse of the order in which
    // these records were made.
    EXPECT_EQ(report.whenOutcomes[0].id, open->id());
    EXPECT_EQ(report.whenOutcomes[1].id, middle->id());
    EXPECT_EQ(report.whenOutcomes[2].id, early->id());
    EXPECT_EQ(report.whenOutcomes[1].verdict.kind, WhenVerdict::Kind::later);
    EXPECT_EQ(report.whenOutcomes[0].verdict, WhenVerdict::stillOpen(1));
    // The second ticket was created after the early forecast's as-of day, so
    // the early scope finished on 10 January.
    EXPECT_EQ(report.whenOutcomes[2].verdict.kind, WhenVerdict::Kind::withinP50);
    // Two of the three forecasts have finished. The early one hits at each level and the middle
    // one at none, which gives 1 of 2 in each row. The open one is left out of the total as well
    // as the hits.
    EXPECT_EQ(report.whenCalibration, rows(1, 1, 1, 1, 2));
    EXPECT_DOUBLE_EQ(CalibrationRow({50, 1, 3}).hitPct(), 100.0 / 3.0);
}

TEST_F(ForecastAccuracyTest, SameAsOfDayKeepsRelationshipOrderNewerDayFirst)
{
    // Old enough to be in the scope of all three records. With an empty scope they would be
    // skipped and there would be no order to check.
    createdAt(at(2026, 1, 1));
    ForecastRecord* first = whenRecord();
    ForecastRecord* newer = whenRecord(QStringLiteral("2026-03-04"));
    ForecastRecord* second = whenRecord();
    const AccuracyReport report = accuracyReport(*project, at(2026, 3, 5));
    ASSERT_EQ(report.whenOutcomes.size(), 3u);
    EXPECT_EQ(report.whenOutcomes[0].id, newer->id());
    EXPECT_EQ(report.whenOutcomes[1].id, first->id());
    EXPECT_EQ(report.whenOutcomes[2].id, second->id());
}

// The judgement walked out ticket by ticket, as plainly as it can be said, to
// hold the indexed implementation to on random projects.
struct Plain {
    int64_t backlogThen = 0, addedSince = 0, open = 0;
    // Days since 1970, set only when the scope holds at least one ticket and none of them is open.
    std::optional<int64_t> finishedDay;
};

// Takes the end of the as-of day in seconds since 1970. A ticket created at that very second
// counts as added, not as part of the scope.
Plain judgedPlainly(const Project& project, double end)
{
    Plain plain;
    // Lies below any date used here, so the first finish found replaces it. It is never read as a
    // result, because a finish day is set only when a finished ticket was seen.
    double latest = -1e300;
    for (const Ticket* t : project.tickets()) {
        const double created = t->createdAt().secondsSince1970;
        const auto completed = t->completedAt();
        if (created >= end && !t->isArchived())
            ++plain.addedSince;
        // An archived ticket stays in scope only if it has a completion date: work put away
        // unfinished no longer holds the forecast up.
        const bool inScope =
            created < end && (!completed || completed->secondsSince1970 >= end) && (!t->isArchived() || completed);
        if (!inScope)
            continue;
        ++plain.backlogThen;
        if (!completed)
            ++plain.open;
        else
            latest = std::max(latest, completed->secondsSince1970);
    }
    if (plain.backlogThen > 0 && plain.open == 0)
        plain.finishedDay = static_cast<int64_t>(std::floor(latest / 86'400.0));
    return plain;
}

TEST_F(ForecastAccuracyTest, AgreesWithAPlainWalkOnRandomProjects)
{
    // The fixed seed makes the engine repeat its sequence, so a failure can be run again with the
    // same tickets.
    std::mt19937_64 random(20260314);
    std::uniform_real_distribution<double> day(0, 60);
    const double origin = at(2026, 1, 1).secondsSince1970;
    for (int i = 0; i < 300; ++i) {
        const double created = origin + day(random) * 86'400.0;
        Ticket* t = newTicket(backlog, Instant(created));
        // Shapes 0 and 1 stay open, 2 and 3 finish up to 60 days after creation, and 4 finishes up
        // to 60 hours before it.
        const int shape = static_cast<int>(random() % 5);
        // Most finish after they were made; some carry imported dates that run backwards.
        if (shape >= 2)
            t->setCompletedAt(Instant(shape == 4 ? created - day(random) * 3600.0 : created + day(random) * 86'400.0));
        // Chosen without regard to completion, so some tickets are archived before they finish,
        // some after, and some without ever finishing.
        if (random() % 4 == 0)
            t->setArchivedAt(Instant(created + 86'400.0));
    }
    for (int d = 0; d < 100; d += 3) {
        const CivilDate asOf = CivilDate(2026, 1, 1).addingDays(d);
        newRecord(QStringLiteral("when"), QString::fromStdString(asOf.description()), whenDays);
    }
    const AccuracyReport report = accuracyReport(*project, at(2026, 3, 16));
    std::size_t judged = 0;
    for (const WhenOutcome& outcome : report.whenOutcomes) {
        const Plain plain = judgedPlainly(*project, utcMidnight(outcome.asOf.addingDays(1)).secondsSince1970);
        EXPECT_EQ(outcome.backlogThen, plain.backlogThen) << outcome.asOf.description();
        EXPECT_EQ(outcome.addedSince, plain.addedSince) << outcome.asOf.description();
        // Both sides are empty while scope work is open, so this also checks that no finish day is
        // reported too early.
        EXPECT_EQ(outcome.finishedOn ? std::optional(outcome.finishedOn->daysSinceEpoch()) : std::nullopt,
                  plain.finishedDay);
        if (!outcome.verdict.isFinished()) {
            EXPECT_EQ(outcome.verdict.remaining, plain.open);
        }
        ++judged;
    }
    // The comparisons above would pass if the report had no outcomes. Of the 34 records saved,
    // more than 20 must have been judged.
    EXPECT_GT(judged, 20u);
}

} // namespace
