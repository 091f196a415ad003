/*
 * Checks the roadmap's date arithmetic without drawing anything: spans of epics, their order, day
 * offsets, the padded range, ticks, dependency arrows and range texts. Spans come first, since
 * both the order of epics and the texts build on them. The range and the zoom then turn days into
 * points, and arrows are placed on that scale with a row height and a header height. Dates and
 * time zones are fixed, so the expected values can be worked out by hand.
 */
#include "Planning/RoadmapLayout.h"

#include "Kit/DayText.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "PlanningFixture.h"

namespace {

QStringList names(const std::vector<Epic*>& epics)
{
    QStringList result;
    for (const Epic* epic : epics)
        result << epic->name();
    return result;
}

// The row's place in the list passed to roadmapArrows sets its height and the index reported in an
// arrow. Predecessors are named by id and default to none.
RoadmapArrowRow arrowRow(const QUuid& id, std::optional<QDate> start, std::optional<QDate> end,
                         std::vector<QUuid> predecessors = {})
{
    return {id, start, end, std::move(predecessors)};
}

} // namespace

TEST(RoadmapLayout, SpanTakesSetDatesAsStoredAndInfersTheStartOfAnEpicWithOnlyADueDate)
{
    PlanningFixture f;
    const Instant now = f.day(2026, 3, 5).addingSeconds(3600 * 10);

    // Due before its start, as a restored file may hold it.
    Epic* set = f.epic("Set");
    set->setStartDate(f.day(2026, 4, 1));
    set->setDueDate(f.day(2026, 3, 1));
    f.context.save();
    // The last member of a span tells whether its start was inferred. It is false here because the
    // start was set, and the reversed dates are neither swapped nor clamped.
    EXPECT_EQ(roadmapSpan(*set, now), (RoadmapSpan{f.day(2026, 4, 1), f.day(2026, 3, 1), false}));

    Epic* startOnly = f.epic("Start only");
    f.service.updateEpic(*startOnly, "Start only", "", f.day(2026, 4, 1), std::nullopt, std::nullopt);
    EXPECT_EQ(roadmapSpan(*startOnly, now), (RoadmapSpan{f.day(2026, 4, 1), std::nullopt, false}));

    // With neither date there is nothing to place, so no span comes back.
    EXPECT_FALSE(roadmapSpan(*f.epic("Undated"), now));

    // No active ticket: now, or the due date when that comes first.
    Epic* later = f.epic("Due later", f.day(2026, 6, 1));
    EXPECT_EQ(roadmapSpan(*later, now), (RoadmapSpan{now, f.day(2026, 6, 1), true}));
    Epic* past = f.epic("Due past", f.day(2026, 1, 1));
    EXPECT_EQ(roadmapSpan(*past, now), (RoadmapSpan{f.day(2026, 1, 1), f.day(2026, 1, 1), true}));

    // The earliest active ticket; an archived one does not count.
    Ticket* first = f.ticket("First", f.backlog, later);
    Ticket* archived = f.ticket("Archived", f.backlog, later);
    first->setCreatedAt(f.day(2026, 2, 10));
    // A month earlier than the other ticket, so the start would be 10 January if archived tickets
    // counted. The expected 10 February shows they do not.
    archived->setCreatedAt(f.day(2026, 1, 10));
    f.context.save();
    f.service.archive(*archived, now);
    EXPECT_EQ(roadmapSpan(*later, now), (RoadmapSpan{f.day(2026, 2, 10), f.day(2026, 6, 1), true}));

    // Every ticket created after the due date: a span of no length.
    Ticket* late = f.ticket("Late", f.backlog, past);
    // The ticket dates from 1 February, after the due date of 1 January. The inferred start is
    // held at the due date, so it never passes the end.
    late->setCreatedAt(f.day(2026, 2, 1));
    f.context.save();
    EXPECT_EQ(roadmapSpan(*past, now), (RoadmapSpan{f.day(2026, 1, 1), f.day(2026, 1, 1), true}));
}

TEST(RoadmapLayout, DatedEpicsComeBySpanStartThenByPlainName)
{
    PlanningFixture f;
    const Instant now = f.day(2026, 3, 5);
    // All three share one start, so only the name decides. Plain comparison puts capitals before
    // small letters: Beta, Zulu, then alpha.
    for (const char* name : {"alpha", "Zulu", "Beta"}) {
        Epic* epic = f.epic(name);
        f.service.updateEpic(*epic, name, "", f.day(2026, 4, 1), std::nullopt, std::nullopt);
    }
    // Its name would sort last among these, yet it comes first because its start of 20 March
    // outranks the name.
    Epic* earlier = f.epic("later name, earlier start");
    f.service.updateEpic(*earlier, earlier->name(), "", f.day(2026, 3, 20), f.day(2026, 5, 1), std::nullopt);
    f.epic("Undated");
    EXPECT_EQ(names(datedEpics(*f.project, now)), QStringList({"later name, earlier start", "Beta", "Zulu", "alpha"}));
}

TEST(RoadmapLayout, OffsetsCountCalendarDaysAcrossADaylightSavingChange)
{
    UserCalendar berlin{QTimeZone("Europe/Berlin"), Qt::Monday};
    // 29 Mar 2026 has 23 hours in Berlin.
    const Instant before = berlin.startOfDay(QDate(2026, 3, 28)).addingSeconds(23 * 3600);
    const Instant after = berlin.startOfDay(QDate(2026, 3, 30)).addingSeconds(60);
    EXPECT_EQ(dayOffset(after, before, berlin), 2.0);
    EXPECT_EQ(dayOffset(before, after, berlin), -2.0);
    // An infinite time has no calendar day, so the offset falls back to 0.
    EXPECT_EQ(dayOffset(Instant(std::numeric_limits<double>::infinity()), before, berlin), 0.0);
}

TEST(RoadmapLayout, RangePadsTheDatesAndKeepsAWidthFloor)
{
    const UserCalendar utc{QTimeZone::utc(), Qt::Monday};
    const Instant now = utc.startOfDay(QDate(2026, 3, 5)).addingSeconds(7 * 3600);

    // Only today: 14 days before, 60 after, 74 days of 5 points under the floor.
    RoadmapRange small = roadmapRange({}, now, RoadmapZoom::months, utc);
    EXPECT_EQ(small.start, QDate(2026, 2, 19));
    EXPECT_EQ(small.end, QDate(2026, 5, 4));
    EXPECT_EQ(small.width, 700.0);
    EXPECT_EQ(small.todayX, 14 * 5.0);

    // 100 days in Weeks: 14 points a day.
    const Instant first = utc.startOfDay(QDate(2026, 3, 10));
    // The two dates are 26 days apart; with 14 days before and 60 after, that gives 100 days, or
    // 1,400 points, well above the floor.
    RoadmapRange weeks = roadmapRange({first, first.addingSeconds(26 * 86400.0)}, first, RoadmapZoom::weeks, utc);
    EXPECT_EQ(weeks.start.daysTo(weeks.end), 100);
    EXPECT_EQ(weeks.width, 1400.0);

    // A date far in the past widens the range to the left; today moves right.
    RoadmapRange wide = roadmapRange({utc.startOfDay(QDate(2025, 1, 1))}, now, RoadmapZoom::quarters, utc);
    EXPECT_EQ(wide.start, QDate(2024, 12, 18));
    // From 18 December 2024 to 5 March 2026 is 442 days, which at 1.6 points a day puts today at
    // 707.2. The comparison allows for rounding because 1.6 has no exact binary form.
    EXPECT_DOUBLE_EQ(wide.todayX, 1.6 * QDate(2024, 12, 18).daysTo(QDate(2026, 3, 5)));

    // Dates centuries away from a restored file: capped, never overflowing.
    RoadmapRange far = roadmapRange({utc.startOfDay(QDate(9000, 1, 1))}, now, RoadmapZoom::weeks, utc);
    EXPECT_EQ(far.width, maximumCanvasWidth);
    // Only the width is capped. Positions keep their scale, so the end of the range lies beyond
    // the canvas.
    EXPECT_GT(far.x(far.end), maximumCanvasWidth);
}

TEST(RoadmapLayout, TicksStartAtTheMonthAndAtTheCalendarsFirstWeekday)
{
    const std::vector<QDate> months = monthStarts(QDate(2026, 1, 20), QDate(2026, 4, 1));
    // The first tick is the start of the month that holds 20 January, so it lies before the range.
    // The end is included when it is itself the first of a month.
    EXPECT_EQ(months, (std::vector<QDate>{{2026, 1, 1}, {2026, 2, 1}, {2026, 3, 1}, {2026, 4, 1}}));
    // An invalid date gives no ticks.
    EXPECT_TRUE(monthStarts(QDate(), QDate(2026, 4, 1)).empty());

    // 20 Jan 2026 is a Tuesday.
    EXPECT_EQ(weekStarts(QDate(2026, 1, 20), QDate(2026, 2, 9), Qt::Monday),
              (std::vector<QDate>{{2026, 1, 26}, {2026, 2, 2}, {2026, 2, 9}}));
    // The next Sunday would be 8 February, a day past the end, so two ticks remain.
    EXPECT_EQ(weekStarts(QDate(2026, 1, 20), QDate(2026, 2, 7), Qt::Sunday),
              (std::vector<QDate>{{2026, 1, 25}, {2026, 2, 1}}));
    // A range starting on the first weekday starts with it.
    EXPECT_EQ(weekStarts(QDate(2026, 1, 19), QDate(2026, 1, 19), Qt::Monday), (std::vector<QDate>{{2026, 1, 19}}));
}

TEST(RoadmapLayout, ArrowsRunFromThePredecessorsEndAndConflictByZoom)
{
    const QDate start(2026, 1, 1);
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QDate due(2026, 2, 1);
    struct Case {
        RoadmapZoom zoom;
        int successorStartsAfterDue; // days
        bool conflict;
    };
    // Two cases for each zoom sit on either side of the limit. The arrow starts 7 points after the
    // predecessor's end, so the gap in points must cover that: in months, 1 day gives 5 and
    // conflicts, 2 days give 10 and do not. In quarters, 4 days give 6.4 and 5 days give 8.
    const Case cases[] = {
        {RoadmapZoom::weeks, 0, true},   {RoadmapZoom::weeks, 1, false},   {RoadmapZoom::months, 1, true},
        {RoadmapZoom::months, 2, false}, {RoadmapZoom::quarters, 4, true}, {RoadmapZoom::quarters, 5, false},
    };
    for (const Case& c : cases) {
        const std::vector<RoadmapArrowRow> rows{
            arrowRow(a, QDate(2026, 1, 10), due),
            arrowRow(b, due.addDays(c.successorStartsAfterDue), std::nullopt, {a}),
        };
        const double ppd = pointsPerDay(c.zoom);
        const std::vector<RoadmapArrow> arrows = roadmapArrows(rows, start, ppd, 54, 44);
        ASSERT_EQ(arrows.size(), 1u);
        EXPECT_EQ(arrows[0].conflict, c.conflict) << zoomLabel(c.zoom).toStdString() << c.successorStartsAfterDue;
        // The due date is 31 days after the start of the range. Both ends of the arrow sit at bar
        // height, 6 points above the middle of their rows: y 65 and 119.
        EXPECT_EQ(arrows[0].from, QPointF(ppd * 31 + 7, 44 + 27 - 6));
        EXPECT_EQ(arrows[0].to, QPointF(ppd * (31 + c.successorStartsAfterDue), 44 + 54 + 27 - 6));
    }
}

TEST(RoadmapLayout, ArrowsSkipPredecessorsOffTheRoadmapOrWithoutAnEnd)
{
    const QDate start(2026, 1, 1);
    const QUuid noEnd = QUuid::createUuid();
    const QUuid offRoadmap = QUuid::createUuid();
    const QUuid ended = QUuid::createUuid();
    const QUuid loopA = QUuid::createUuid();
    const QUuid loopB = QUuid::createUuid();
    // The third row names three predecessors, but one has no end and another has no row, so only
    // the arrow from row 1 remains. The two rows that wait on each other add one arrow each,
    // making three.
    const std::vector<RoadmapArrowRow> rows{
        arrowRow(noEnd, QDate(2026, 1, 5), std::nullopt),
        arrowRow(ended, QDate(2026, 1, 5), QDate(2026, 1, 20)),
        arrowRow(QUuid::createUuid(), QDate(2026, 2, 1), QDate(2026, 3, 1), {noEnd, offRoadmap, ended}),
        // Two epics waiting on each other from a restored file: both arrows drawn.
        arrowRow(loopA, QDate(2026, 1, 1), QDate(2026, 1, 10), {loopB}),
        arrowRow(loopB, QDate(2026, 1, 11), QDate(2026, 1, 20), {loopA}),
    };
    const std::vector<RoadmapArrow> arrows = roadmapArrows(rows, start, 5, 54, 44);
    ASSERT_EQ(arrows.size(), 3u);
    // Arrows come in the order of the successors' rows, so the indexes below are fixed.
    EXPECT_EQ(arrows[0].predecessorRow, 1);
    EXPECT_EQ(arrows[0].successorRow, 2);
    EXPECT_EQ(arrows[1].successorRow, 3);
    // The first epic of the loop starts on 1 January, long before its predecessor ends on the
    // 20th.
    EXPECT_TRUE(arrows[1].conflict);
    EXPECT_EQ(arrows[2].successorRow, 4);
}

TEST(RoadmapLayout, DateRangeTextsNameTheSpan)
{
    const UserCalendar utc{QTimeZone::utc(), Qt::Monday};
    const Instant feb = utc.startOfDay(QDate(2026, 2, 5));
    const Instant mar = utc.startOfDay(QDate(2026, 3, 5));
    // Built with the same day formatter the result is expected to use, so the comparison holds in
    // any locale.
    const QString febText = abbreviatedDayText(QDate(2026, 2, 5));
    const QString marText = abbreviatedDayText(QDate(2026, 3, 5));
    EXPECT_EQ(dateRangeText(std::nullopt, utc), "");
    // An inferred start is worded as "first ticket" instead of a date; the same dates with the
    // flag off show both days.
    EXPECT_EQ(dateRangeText(RoadmapSpan{feb, mar, true}, utc), "first ticket \u2192 " + marText);
    EXPECT_EQ(dateRangeText(RoadmapSpan{feb, mar, false}, utc), febText + " \u2192 " + marText);
    EXPECT_EQ(dateRangeText(RoadmapSpan{feb, std::nullopt, false}, utc), "Starts " + febText);
}
