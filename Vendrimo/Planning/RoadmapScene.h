#pragma once

#include "Forecast/RoadmapForecast.h"
#include "Kit/Chance.h"
#include "Planning/RoadmapLayout.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

class Project;

// Everything the roadmap's canvas and label column draw, read from the model
// and the stored forecast once per change, so that painting (each scroll
// frame) touches no model object and counts no ticket. Names are their shown
// parts (Text::shownPart).

struct RoadmapEpicRow {
    QUuid id;
    QString name;
    QColor swatch;
    bool late = false;
    RoadmapSpan span;
    QDate startDay;
    std::optional<QDate> endDay;
    qint64 done = 0;
    qint64 total = 0;
    std::optional<EpicSchedule> schedule;
    QString startText;     // the span's start, abbreviated
    QString endText;       // its end, abbreviated; empty without one
    QString dateRangeText; // of the label cell
    // Marked in the label column: on a longest chain of two or more epics.
    bool onLongestChain = false;

    // The bar's and captions' colour: red when late, else the epic's own.
    QColor colour() const;
    // Whole days from the span's start to its end; negative when the end comes first.
    qint64 dayCount() const { return endDay ? endDay->toJulianDay() - startDay.toJulianDay() : 0; }
};

struct RoadmapMilestoneRow {
    QUuid id;
    QString name;
    QDate day;
    QString dayText;
    bool done = false;
    std::optional<NamedColour> tone; // none: the secondary colour
    QString detail;

    QColor colour() const;
};

// What a row of the scene shows: an epic (the rows first) or a milestone.
struct RoadmapSceneItem {
    int row = -1;
    bool isEpic = true;
    QUuid id;
    QString name;
};

struct RoadmapScene {
    std::vector<RoadmapEpicRow> epics;
    std::vector<RoadmapMilestoneRow> milestones;
    std::vector<RoadmapArrow> arrows;
    RoadmapRange range;
    RoadmapZoom zoom = RoadmapZoom::months;
    double rowHeight = 54;
    double headerHeight = 44;
    Qt::DayOfWeek firstDayOfWeek = Qt::Monday;
    int undatedEpics = 0;

    int rowCount() const { return int(epics.size() + milestones.size()); }
    double height() const { return headerHeight + rowHeight * rowCount(); }
    // The row under a y of the canvas, or -1 in the header and below the last.
    int rowAt(double y) const;
    // The epic or milestone of the row under a y of the canvas.
    std::optional<RoadmapSceneItem> itemAt(double y) const;
    // The x of a day on the canvas.
    double x(QDate day) const { return range.x(day); }
};

// The rows of the project's dated epics and milestones, their arrows and the
// range they span at the zoom, with the forecast's 85 % days widening it.
RoadmapScene buildRoadmapScene(const Project& project, const std::optional<RoadmapForecast>& forecast, RoadmapZoom zoom,
                               Instant now, const UserCalendar& calendar, double rowHeight, double headerHeight);
