/*
 * Turns a project and its stored forecast into text and colour, keeping no state between calls.
 * One function flattens the forecast's inputs into a string, which the caller compares with the
 * one it kept. The others read a forecast that has already been made and do not start one. The
 * summary settles its verdict step by step: conflicts are collected first, then an error, a
 * missing forecast or a project with nothing open ends the work early, and the date lines come
 * last. The milestone functions test reached, chance and fallback in the same order, so caption
 * and colour agree.
 */
#include "Planning/RoadmapSummary.h"

#include "Board/DependencyQueries.h"
#include "Board/EpicQueries.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

#include "NumberText.h"

namespace {

// One form for epics, predecessors and milestones, so the text sorts in the signature compare like
// with like.
QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// A missing date is written as the number 0.0 rather than left out, so an entry has the same
// fields with or without dates.
QString secondsText(const std::optional<Instant>& instant)
{
    return QString::fromStdString(NumberText::pythonRepr(instant ? instant->secondsSince1970 : 0.0));
}

// A level the forecast does not hold gives a dash, so the sentence around it keeps its shape. The
// summary asks for the year on the 85% and 95% days and leaves it off the 50% and 70% days.
QString levelDay(const RoadmapForecast& forecast, int64_t level, bool withYear)
{
    const auto found = forecast.projectDates.find(level);
    if (found == forecast.projectDates.end())
        return QStringLiteral("-");
    return withYear ? displayText(found->second) : displayShort(found->second);
}

} // namespace

QString roadmapForecastSignature(const Project& project)
{
    // Carries the sort key beside the epic, so the id is turned into text once per epic and not
    // again in each comparison.
    struct Entry {
        QString key;
        const Epic* epic;
    };
    std::vector<Entry> epics;
    epics.reserve(std::size_t(project.epics().size()));
    for (const Epic* epic : project.epics())
        epics.push_back({idText(epic->id()), epic});
    // The order must come from the ids: if it followed the store, the same state could give a
    // different text and start a needless forecast.
    std::sort(epics.begin(), epics.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });

    // The stored type text decides, matched exactly, as the epic's progress counts it.
    std::vector<const BoardColumn*> doneColumns;
    // Columns of any other type go in neither list, so their tickets count as open and not
    // started.
    std::vector<const BoardColumn*> startedColumns;
    for (const BoardColumn* column : project.columns()) {
        if (column->typeRaw() == QLatin1String("done"))
            doneColumns.push_back(column);
        else if (column->typeRaw() == QLatin1String("in_progress"))
            startedColumns.push_back(column);
    }
    QStringList entries;
    entries.reserve(qsizetype(epics.size()) + project.milestones().size());
    for (const Entry& entry : epics) {
        const Epic& epic = *entry.epic;
        // Only the two counts the forecast reads: no ordering of the tickets
        // and no walk over their blockers, as a full progress would do.
        qint64 open = 0;
        qint64 startedOrDone = 0;
        for (const Ticket* ticket : epic.tickets()) {
            // Archived tickets enter neither count, so archiving an open ticket changes the
            // signature.
            if (ticket->archivedAt())
                continue;
            // 2 is done, 1 is in progress, 0 is everything else, including a ticket without a
            // column. Columns are compared by pointer.
            const auto kind =
                std::find(doneColumns.begin(), doneColumns.end(), ticket->column()) != doneColumns.end()            ? 2
                : std::find(startedColumns.begin(), startedColumns.end(), ticket->column()) != startedColumns.end() ? 1
                                                                                                                    : 0;
            // A ticket in progress counts on both sides. One ticket of each kind gives open = 2
            // (kinds 0 and 1) and startedOrDone = 2 (kinds 1 and 2).
            open += kind == 2 ? 0 : 1;
            startedOrDone += kind > 0 ? 1 : 0;
        }
        QStringList waitsFor;
        for (const Epic* predecessor : predecessors(epic))
            waitsFor.append(idText(predecessor->id()));
        // Sorted for the same reason as the epics: the order of the links is not an input.
        std::sort(waitsFor.begin(), waitsFor.end());
        // Bars part the fields, commas the predecessors and semicolons the entries. None of them
        // occurs in an id or a number, so two different states cannot run together into one text.
        entries.append(entry.key + u'|' + plainIntegerText(open) + u'|' + plainIntegerText(startedOrDone) + u'|'
                       + secondsText(epic.startDate()) + u'|' + secondsText(epic.dueDate()) + u'|'
                       + waitsFor.join(u','));
    }
    QStringList milestones;
    for (const Milestone* milestone : project.milestones())
        milestones.append(idText(milestone->id()) + u'|' + secondsText(milestone->date()) + u'|'
                          + (milestone->epic() ? idText(milestone->epic()->id()) : QString()) + u'|'
                          + (milestone->isDone() ? QStringLiteral("true") : QStringLiteral("false")));
    // Each text starts with the milestone's id, so the id decides the order here too.
    std::sort(milestones.begin(), milestones.end());
    entries.append(milestones);
    return entries.join(u';');
}

// An error wins over a forecast when both are passed. Each early return leaves the later texts
// empty, while the conflict lines, filled before the first return, go out with every verdict.
RoadmapSummary roadmapSummary(const Project& project, const std::optional<RoadmapForecast>& forecast,
                              const std::optional<QString>& forecastError, const UserCalendar& calendar)
{
    RoadmapSummary summary;
    // The forecast's chain holds ids only, so the names are looked up in the project as it is now.
    QHash<QUuid, QString> names;
    for (const Epic* epic : project.epics())
        names.insert(epic->id(), Text::shownPart(epic->name()));

    // An overlap of 3 reads "Launch is planned to start 3 days before Beta is due."
    for (const EpicScheduleConflict& conflict : scheduleConflicts(project, calendar))
        summary.conflictLines.push_back(NamedText()
                                            .name(Text::shownPart(conflict.successor->name()))
                                            .words(QStringLiteral(" is planned to start ")
                                                   + plainIntegerText(conflict.overlapDays)
                                                   + QStringLiteral(" days before "))
                                            .name(Text::shownPart(conflict.predecessor->name()))
                                            .words(QStringLiteral(" is due.")));

    if (forecastError) {
        summary.verdict = RoadmapSummary::Verdict::error;
        summary.error = *forecastError;
        return summary;
    }
    // The verdict stays none here, so the panel shows only if there are conflict lines.
    if (!forecast)
        return summary;
    // A forecast without an 85% day is taken to have no open work. Past this point that day
    // exists, while the other levels may still come out as a dash.
    if (!forecast->projectDates.contains(85)) {
        summary.verdict = RoadmapSummary::Verdict::nothingOpen;
        return summary;
    }
    summary.verdict = RoadmapSummary::Verdict::dates;
    summary.doneBy = levelDay(*forecast, 85, true);
    summary.otherLevels = QStringLiteral("· 50%: ") + levelDay(*forecast, 50, false) + QStringLiteral("  70%: ")
                          + levelDay(*forecast, 70, false) + QStringLiteral("  95%: ") + levelDay(*forecast, 95, true);

    // An epic deleted since the forecast ran has no name and is skipped: three ids with one gone
    // read as a chain of two. If no name is left, the chain line stays empty.
    QStringList chain;
    for (const QUuid& id : forecast->longestChain)
        if (const auto found = names.constFind(id); found != names.constEnd())
            chain.append(*found);
    if (chain.size() == 1) {
        summary.chainLine.words(QStringLiteral("Finishes last: ")).name(chain.front()).words(QStringLiteral("."));
    } else if (chain.size() > 1) {
        summary.chainLine.words(QStringLiteral("Longest chain: "));
        for (qsizetype i = 0; i < chain.size(); ++i) {
            if (i > 0)
                summary.chainLine.words(QStringLiteral(" \u2192 "));
            summary.chainLine.name(chain[i]);
        }
        summary.chainLine.words(QStringLiteral(". A delay in any of these delays the end."));
    }

    struct AtRisk {
        QString name;
        int64_t slip;
    };
    std::vector<AtRisk> atRisk;
    for (const Epic* epic : project.epics()) {
        const auto schedule = forecast->epics.find(epic->id());
        // An epic added since the forecast ran has no schedule and is passed over. The slip is
        // read without a check of its own, so isAtRisk() may be true only when p85SlipDays holds a
        // value.
        if (schedule != forecast->epics.end() && schedule->second.isAtRisk())
            atRisk.push_back({Text::shownPart(epic->name()), *schedule->second.p85SlipDays});
    }
    // Sorted by name for reading; the stable sort leaves epics of the same name in the project's
    // order.
    std::stable_sort(atRisk.begin(), atRisk.end(),
                     [](const AtRisk& a, const AtRisk& b) { return Text::scalarLess(a.name, b.name); });
    if (!atRisk.empty()) {
        summary.atRiskLine.words(QStringLiteral("At risk, 85% date after the due date: "));
        for (std::size_t i = 0; i < atRisk.size(); ++i) {
            if (i > 0)
                summary.atRiskLine.words(QStringLiteral(", "));
            summary.atRiskLine.name(atRisk[i].name)
                .words(QStringLiteral(" (+") + plainIntegerText(atRisk[i].slip) + QStringLiteral(" days)"));
        }
    }

    // Only weeks marked actual count as real: a history of 8 weeks with 3 of them actual is
    // reported as 3.
    const auto realWeeks =
        std::count_if(forecast->history.begin(), forecast->history.end(),
                      [](const PeriodCount& week) { return week.provenance == ProvenanceTier::actual; });
    summary.basisNote = QStringLiteral("Each epic is forecast as if the team worked only on it. An epic that waits for "
                                       "others starts when the last of them is done. Epics that do not wait for each "
                                       "other are shown side by side, so their dates do not add up. Based on ")
                        + plainIntegerText(realWeeks) + QStringLiteral(" real weeks of throughput.");
    return summary;
}

std::optional<NamedColour> milestoneColour(const Milestone& milestone, const std::optional<RoadmapForecast>& forecast,
                                           Instant now, const UserCalendar& calendar)
{
    // A reached milestone is green whatever its chance or date. A stored chance comes next and
    // decides even when the day has passed.
    if (milestone.isDone())
        return NamedColour::green;
    if (forecast) {
        if (const auto chance = forecast->milestoneChances.find(milestone.id());
            chance != forecast->milestoneChances.end())
            return chanceColour(chance->second);
    }
    // The limit is the start of today in the user's calendar. At 14:00 on 5 March a milestone
    // dated 5 March 00:00 is not yet red, and one dated 4 March is.
    if (milestone.date() < calendar.startOfDay(calendar.dayOf(now)))
        return NamedColour::red;
    return std::nullopt;
}

QString milestoneDetail(const Milestone& milestone, const std::optional<RoadmapForecast>& forecast)
{
    if (milestone.isDone())
        return QStringLiteral("Reached");
    if (forecast) {
        // The chance may be older than the milestone's link to its epic, so a general word stands
        // in when the epic is no longer tied.
        if (const auto chance = forecast->milestoneChances.find(milestone.id());
            chance != forecast->milestoneChances.end())
            return chanceText(chance->second) + QStringLiteral(" chance ")
                   + (milestone.epic() ? Text::shownPart(milestone.epic()->name()) : QStringLiteral("the epic"))
                   + QStringLiteral(" is done by then");
    }
    return milestone.epic() ? QString() : QStringLiteral("No epic tied to it");
}
