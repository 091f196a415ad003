/*
 * Computes the roadmap's geometry and texts from the model, with no state kept between calls.
 * roadmapSpan decides which days an epic covers, and datedEpics filters and sorts by it.
 * roadmapRange then fixes the first day and the scale that turn days into x positions;
 * roadmapArrows needs both, so the range has to be computed first. Tick days come from monthStarts
 * and weekStarts, which return dates and leave the positioning to their caller.
 */
#include "Planning/RoadmapLayout.h"

#include "Board/EpicQueries.h"
#include "Kit/DayText.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <algorithm>

const std::array<RoadmapZoom, 3>& roadmapZooms()
{
    static const std::array<RoadmapZoom, 3> zooms{RoadmapZoom::weeks, RoadmapZoom::months, RoadmapZoom::quarters};
    return zooms;
}

QString zoomLabel(RoadmapZoom zoom)
{
    switch (zoom) {
    case RoadmapZoom::weeks:
        return QStringLiteral("Weeks");
    case RoadmapZoom::months:
        return QStringLiteral("Months");
    case RoadmapZoom::quarters:
        return QStringLiteral("Quarters");
    }
    // Reached only by a value outside the enumeration, since each zoom returns above.
    return {};
}

double pointsPerDay(RoadmapZoom zoom)
{
    switch (zoom) {
    case RoadmapZoom::weeks:
        // A month of 30 days is thus 420 points wide by weeks, 150 by months and 48 by quarters.
        return 14.0;
    case RoadmapZoom::months:
        return 5.0;
    case RoadmapZoom::quarters:
        return 1.6;
    }
    return 5.0;
}

std::optional<RoadmapSpan> roadmapSpan(const Epic& epic, Instant now)
{
    if (epic.startDate())
        return RoadmapSpan{*epic.startDate(), epic.dueDate(), false};
    if (!epic.dueDate())
        return std::nullopt;
    const Instant due = *epic.dueDate();
    std::optional<Instant> earliest;
    // Archived tickets do not count, so archiving the oldest one can move an inferred start later.
    for (const Ticket* ticket : epic.tickets())
        if (!ticket->archivedAt() && (!earliest || ticket->createdAt() < *earliest))
            earliest = ticket->createdAt();
    const Instant from = earliest.value_or(now);
    // Keeps an inferred start from passing the end: with a due date of 5 March and a first ticket
    // of 9 March, the span starts and ends on 5 March.
    return RoadmapSpan{due < from ? due : from, due, true};
}

std::vector<Epic*> datedEpics(const Project& project, Instant now)
{
    struct Row {
        Epic* epic;
        Instant start;
    };
    std::vector<Row> rows;
    for (Epic* epic : project.epics())
        if (const std::optional<RoadmapSpan> span = roadmapSpan(*epic, now))
            rows.push_back({epic, span->start});
    // Starts are compared as instants, not days, so two epics of the same day can still be ordered
    // by time. The stable sort leaves epics with equal start and name in the project's order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.start != b.start)
            return a.start < b.start;
        return Text::scalarLess(a.epic->name(), b.epic->name());
    });
    std::vector<Epic*> epics;
    epics.reserve(rows.size());
    for (const Row& row : rows)
        epics.push_back(row.epic);
    return epics;
}

double dayOffset(Instant date, Instant from, const UserCalendar& calendar)
{
    const QDate day = calendar.dayOf(date);
    const QDate fromDay = calendar.dayOf(from);
    if (!day.isValid() || !fromDay.isValid())
        return 0;
    return double(day.toJulianDay() - fromDay.toJulianDay());
}

RoadmapRange roadmapRange(const std::vector<Instant>& dates, Instant now, RoadmapZoom zoom,
                          const UserCalendar& calendar)
{
    // Today seeds both ends. If it has no valid day, the first valid date takes its place.
    QDate first = calendar.dayOf(now);
    QDate last = first;
    for (const Instant date : dates) {
        const QDate day = calendar.dayOf(date);
        if (!day.isValid())
            continue;
        if (!first.isValid() || day < first)
            first = day;
        if (!last.isValid() || day > last)
            last = day;
    }
    RoadmapRange range;
    // Near the calendar's limits the margin is dropped rather than stored as an invalid date.
    // Dates from 5 February to 1 April 2026, with today between them, give 22 January to 31 May.
    range.start = first.addDays(-14).isValid() ? first.addDays(-14) : first;
    range.end = last.addDays(60).isValid() ? last.addDays(60) : last;
    range.pointsPerDay = pointsPerDay(zoom);
    // x() reads start and pointsPerDay, so both must be set by now. The 129 days from 22 January
    // to 31 May make 1806 points by weeks, but 645 by months, which is raised to 700.
    const double full = range.x(range.end);
    range.width = std::min(std::max(full, 700.0), maximumCanvasWidth);
    range.todayX = range.x(calendar.dayOf(now));
    return range;
}

std::vector<QDate> monthStarts(QDate from, QDate to)
{
    std::vector<QDate> starts;
    if (!from.isValid() || !to.isValid())
        return starts;
    // Stepping from the first of a month never meets a day that the next month lacks. The validity
    // check ends the loop at the calendar's limit.
    for (QDate month(from.year(), from.month(), 1); month.isValid() && month <= to; month = month.addMonths(1))
        starts.push_back(month);
    return starts;
}

std::vector<QDate> weekStarts(QDate from, QDate to, Qt::DayOfWeek firstDayOfWeek)
{
    std::vector<QDate> starts;
    if (!from.isValid() || !to.isValid())
        return starts;
    // Days to the next first weekday, 0 if `from` is one. From a Thursday (4) to Monday (1) it is
    // (1 - 4 + 7) % 7 = 4; without the + 7 the remainder could be negative and the week would
    // start before `from`.
    QDate week = from.addDays((int(firstDayOfWeek) - from.dayOfWeek() + 7) % 7);
    for (; week.isValid() && week <= to; week = week.addDays(7))
        starts.push_back(week);
    return starts;
}

std::vector<RoadmapArrow> roadmapArrows(const std::vector<RoadmapArrowRow>& rows, QDate rangeStart, double pointsPerDay,
                                        double rowHeight, double headerHeight)
{
    // The same formula as RoadmapRange::x, so arrows meet the bars only if the start and scale
    // passed in are the range's own.
    const auto x = [&](QDate day) { return pointsPerDay * double(day.toJulianDay() - rangeStart.toJulianDay()); };
    // Arrows attach 6 above the row's centre: with a header of 44 and rows of 54, row 1 gives 44 +
    // 54 + 27 - 6 = 119.
    const auto rowY = [&](int row) { return headerHeight + rowHeight * row + rowHeight * 0.5 - 6; };
    std::vector<RoadmapArrow> arrows;
    for (int i = 0; i < int(rows.size()); ++i) {
        const RoadmapArrowRow& successor = rows[std::size_t(i)];
        // A successor needs only a start, while a predecessor needs an end to leave from.
        if (!successor.startDay)
            continue;
        for (const QUuid& predecessorID : successor.predecessors) {
            const auto found = std::find_if(rows.begin(), rows.end(),
                                            [&](const RoadmapArrowRow& row) { return row.id == predecessorID; });
            if (found == rows.end() || !found->startDay || !found->endDay)
                continue;
            const int j = int(found - rows.begin());
            RoadmapArrow arrow;
            arrow.from = QPointF(x(*found->endDay) + 7, rowY(j));
            arrow.to = QPointF(x(*successor.startDay), rowY(i));
            arrow.conflict = arrow.to.x() < arrow.from.x();
            arrow.predecessorRow = j;
            arrow.successorRow = i;
            arrows.push_back(arrow);
        }
    }
    return arrows;
}

QString dateRangeText(const std::optional<RoadmapSpan>& span, const UserCalendar& calendar)
{
    if (!span)
        return {};
    const auto text = [&](Instant instant) { return abbreviatedDayText(calendar.dayOf(instant)); };
    if (!span->end)
        return QStringLiteral("Starts ") + text(span->start);
    const QString arrow = QStringLiteral(" \u2192 ");
    // Tested after the missing end, which loses nothing: roadmapSpan infers a start only when
    // there is a due date.
    if (span->inferred)
        return QStringLiteral("first ticket") + arrow + text(*span->end);
    return text(span->start) + arrow + text(*span->end);
}
