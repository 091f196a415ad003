/*
 * Copies what the roadmap shows out of the model and forecast into plain rows, and finds the row
 * under a y. buildRoadmapScene collects epic rows, milestone rows and their dates first, then
 * derives the range from the dates and the arrows from the range. Row numbers run through the
 * epics and on into the milestones; rowAt, itemAt and the arrows rely on that order.
 */
#include "Planning/RoadmapScene.h"

#include "Board/DependencyQueries.h"
#include "Board/EpicQueries.h"
#include "Board/MilestoneQueries.h"
#include "Kit/DayText.h"
#include "Kit/ViewHelpers.h"
#include "Model/Models.h"
#include "Model/Text.h"
#include "Planning/RoadmapSummary.h"

#include <cmath>

QColor RoadmapEpicRow::colour() const { return late ? colourOf(NamedColour::red) : swatch; }

QColor RoadmapMilestoneRow::colour() const { return tone ? colourOf(*tone) : secondaryTextColour(); }

int RoadmapScene::rowAt(double y) const
{
    if (y < headerHeight || rowHeight <= 0)
        return -1;
    // The bound is checked while the row is still a double, so a very large y is never converted
    // to an int that cannot hold it. With a header of 44 and rows of 54, y 150 gives floor(106 /
    // 54) = row 1.
    const double row = std::floor((y - headerHeight) / rowHeight);
    return row < rowCount() ? int(row) : -1;
}

std::optional<RoadmapSceneItem> RoadmapScene::itemAt(double y) const
{
    const int row = rowAt(y);
    if (row < 0)
        return std::nullopt;
    if (row < int(epics.size())) {
        const RoadmapEpicRow& epic = epics[std::size_t(row)];
        // The id and name are copied, so the item does not depend on the scene afterwards.
        return RoadmapSceneItem{row, true, epic.id, epic.name};
    }
    const RoadmapMilestoneRow& milestone = milestones[std::size_t(row) - epics.size()];
    return RoadmapSceneItem{row, false, milestone.id, milestone.name};
}

RoadmapScene buildRoadmapScene(const Project& project, const std::optional<RoadmapForecast>& forecast, RoadmapZoom zoom,
                               Instant now, const UserCalendar& calendar, double rowHeight, double headerHeight)
{
    RoadmapScene scene;
    scene.zoom = zoom;
    scene.rowHeight = rowHeight;
    scene.headerHeight = headerHeight;
    scene.firstDayOfWeek = calendar.firstDayOfWeek;

    const std::vector<Epic*> epics = datedEpics(project, now);
    scene.undatedEpics = int(project.epics().size()) - int(epics.size());
    // A chain of a single epic waits for nothing, so it gets no mark.
    const bool chainMarked = forecast && forecast->longestChain.size() >= 2;
    std::vector<Instant> dates;
    std::vector<RoadmapArrowRow> arrowRows;
    for (const Epic* epic : epics) {
        RoadmapEpicRow row;
        row.id = epic->id();
        row.name = Text::shownPart(epic->name());
        row.swatch = swatch(*epic);
        row.late = isLate(*epic, now);
        // datedEpics returned only epics that have a span, so there is a value to take. Passing
        // the same `now` also keeps the start shown equal to the one sorted by.
        row.span = *roadmapSpan(*epic, now);
        row.startDay = calendar.dayOf(row.span.start);
        if (row.span.end)
            row.endDay = calendar.dayOf(*row.span.end);
        const EpicProgress progress = epicProgress(*epic);
        row.done = progress.done;
        row.total = progress.total;
        if (forecast) {
            // An epic the forecast does not know keeps an empty schedule, and with it no chain
            // mark and no 85 % day.
            if (const auto found = forecast->epics.find(epic->id()); found != forecast->epics.end())
                row.schedule = found->second;
        }
        row.startText = abbreviatedDayText(row.startDay);
        if (row.endDay)
            row.endText = abbreviatedDayText(*row.endDay);
        row.dateRangeText = dateRangeText(row.span, calendar);
        row.onLongestChain = chainMarked && row.schedule && row.schedule->isOnLongestChain;

        dates.push_back(row.span.start);
        if (row.span.end)
            dates.push_back(*row.span.end);
        // Added in the same pass as the scene's row, so an index in arrowRows is also the epic's
        // row number. Predecessors without dates are listed too; roadmapArrows drops them because
        // it finds no row for them.
        RoadmapArrowRow arrowRow{row.id, row.startDay, row.endDay, {}};
        for (const Epic* predecessor : predecessors(*epic))
            arrowRow.predecessors.push_back(predecessor->id());
        arrowRows.push_back(std::move(arrowRow));
        scene.epics.push_back(std::move(row));
    }
    for (const Milestone* milestone : sortedMilestones(project)) {
        RoadmapMilestoneRow row;
        row.id = milestone->id();
        row.name = Text::shownPart(milestone->name());
        row.day = calendar.dayOf(milestone->date());
        row.dayText = abbreviatedDayText(row.day);
        row.done = milestone->isDone();
        row.tone = milestoneColour(*milestone, forecast, now, calendar);
        row.detail = milestoneDetail(*milestone, forecast);
        // Milestones widen the range as epics do, so a flag beyond the last epic still lies on the
        // canvas.
        dates.push_back(milestone->date());
        scene.milestones.push_back(std::move(row));
    }
    for (const RoadmapEpicRow& row : scene.epics)
        if (row.schedule && row.schedule->p85) {
            const CivilDate& day = *row.schedule->p85;
            const QDate date(int(day.year), int(day.month), int(day.day));
            // The range takes instants, so the forecast's civil day becomes the start of that day.
            // A day QDate cannot represent is replaced by `now`, which the range includes anyway,
            // so it widens nothing.
            dates.push_back(date.isValid() ? calendar.startOfDay(date) : now);
        }
    scene.range = roadmapRange(dates, now, zoom, calendar);
    // Has to follow the range, whose start and scale place the arrows.
    scene.arrows = roadmapArrows(arrowRows, scene.range.start, scene.range.pointsPerDay, rowHeight, headerHeight);
    return scene;
}
