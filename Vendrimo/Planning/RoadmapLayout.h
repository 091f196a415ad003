#pragma once

// Where things stand on the roadmap: which epics are rows and in which order,
// the stretch of days each covers, the range and scale of the timeline, its
// ticks and the arrows between rows. Pure computation over the model and the
// user's calendar; the canvas and the label column draw what this gives.
//
// Days are the user's calendar days as Julian day numbers, so that a position
// is whole days times the scale, whatever daylight saving does in between.
// Positions are doubles: the canvas of a range centuries long is capped where
// a widget ends, never overflowed.

#include "Model/Instant.h"
#include "Model/UserCalendar.h"

#include <QDate>
#include <QPointF>
#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class Epic;
class Project;

enum class RoadmapZoom { weeks, months, quarters };

// The zoom control's order.
const std::array<RoadmapZoom, 3>& roadmapZooms();
// "Weeks", "Months", "Quarters".
QString zoomLabel(RoadmapZoom zoom);
// Points of canvas width per calendar day: 14, 5 and 1.6.
double pointsPerDay(RoadmapZoom zoom);

// The stretch an epic covers. An epic with only a due date starts at its
// first active ticket's creation (or now without one), or at the due date
// when that is earlier; its start is then inferred.
struct RoadmapSpan {
    Instant start;
    std::optional<Instant> end;
    bool inferred = false;

    friend bool operator==(const RoadmapSpan&, const RoadmapSpan&) = default;
};

// None for an epic with neither a start nor a due date.
std::optional<RoadmapSpan> roadmapSpan(const Epic& epic, Instant now);

// The epics with a start or a due date, by span start, equal starts by name in
// plain text order.
std::vector<Epic*> datedEpics(const Project& project, Instant now);

// Whole calendar days from the day of `from` to the day of `date`, negative
// when `date` lies before; 0 when either is beyond the calendar.
double dayOffset(Instant date, Instant from, const UserCalendar& calendar);

// The widest canvas a scroll area can hold.
inline constexpr double maximumCanvasWidth = 16777215.0;

// The days the timeline covers and its size at one zoom.
struct RoadmapRange {
    QDate start; // 14 days before the earliest date
    QDate end;   // 60 days after the latest
    double pointsPerDay = 5;
    double width = 700;
    double todayX = 0;

    // The x of a day, unclamped.
    double x(QDate day) const { return pointsPerDay * double(day.toJulianDay() - start.toJulianDay()); }
};

// The range around the days of the given instants (now among them: it is
// always added), at the zoom's scale, at least 700 points wide.
RoadmapRange roadmapRange(const std::vector<Instant>& dates, Instant now, RoadmapZoom zoom,
                          const UserCalendar& calendar);

// The first day of every month from the month holding `from` to `to`; the
// first entry usually lies before `from`.
std::vector<QDate> monthStarts(QDate from, QDate to);
// The first weekday of the calendar on every week from the first on or after
// `from` to `to`.
std::vector<QDate> weekStarts(QDate from, QDate to, Qt::DayOfWeek firstDayOfWeek);

// One "waits for" arrow, from the end of the predecessor's bar to the start
// of the successor's; a conflict when it has to run backwards.
struct RoadmapArrow {
    QPointF from;
    QPointF to;
    bool conflict = false;
    int predecessorRow = 0;
    int successorRow = 0;

    friend bool operator==(const RoadmapArrow&, const RoadmapArrow&) = default;
};

// What the arrows need of one epic row: its id, its span's first and last
// day (none without an end) and the ids it waits for, in predecessor order.
struct RoadmapArrowRow {
    QUuid id;
    std::optional<QDate> startDay; // none for a row without a span
    std::optional<QDate> endDay;
    std::vector<QUuid> predecessors;
};

// The arrows in the order of the successors' rows, then of their
// predecessors. Predecessors that are not rows, or have no end, get none.
std::vector<RoadmapArrow> roadmapArrows(const std::vector<RoadmapArrowRow>& rows, QDate rangeStart, double pointsPerDay,
                                        double rowHeight, double headerHeight);

// "first ticket → 5 Mar 2026", "5 Feb 2026 → 5 Mar 2026", "Starts 5 Feb 2026",
// or "" without a span; days in the locale's abbreviated form.
QString dateRangeText(const std::optional<RoadmapSpan>& span, const UserCalendar& calendar);
