#include "Forecast/RoadmapForecast.h"

#include "Forecast/ForecastInput.h"
#include "Model/Text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>

#include "MonteCarlo.h"
#include "SeedDerivation.h"
#include "TaskPool.h"

namespace {

constexpr uint64_t seedStep = 0x9E3779B97F4A7C15ULL;
constexpr double daysPerWeek = 7.0;

// Runs body(0) ... body(count − 1) on up to `threads` threads of the pool
// that every forecast shares, so that the epics' own runs, which spread over
// it too, never add threads of their own. Each index is independent, so the
// results do not depend on which thread ran what; the first failure by index
// is rethrown, so that the error too is the same whatever the threads.
void forEachIndexInParallel(size_t count, int threads, const std::function<void(size_t)>& body)
{
    TaskPool::shared().forEachIndex(count, std::max(threads, 1), body);
}

// Per cent of finishing times (in weeks) within `days` of the as-of day.
double share(const std::vector<double>& finishingTimes, int64_t days)
{
    if (finishingTimes.empty())
        return 100.0;
    const double limit = static_cast<double>(days) / daysPerWeek;
    const auto within =
        std::count_if(finishingTimes.begin(), finishingTimes.end(), [&](double weeks) { return weeks <= limit; });
    return static_cast<double>(within) / static_cast<double>(finishingTimes.size()) * 100.0;
}

} // namespace

std::vector<QUuid> RoadmapForecastInput::topologicalOrder(const std::vector<RoadmapEpicNode>& epics)
{
    QSet<QUuid> ids;
    for (const RoadmapEpicNode& node : epics)
        ids.insert(node.id);

    std::vector<const RoadmapEpicNode*> remaining;
    remaining.reserve(epics.size());
    for (const RoadmapEpicNode& node : epics)
        remaining.push_back(&node);
    std::stable_sort(remaining.begin(), remaining.end(), [](const RoadmapEpicNode* a, const RoadmapEpicNode* b) {
        return Text::scalarLess(a->name, b->name);
    });

    QSet<QUuid> placed;
    std::vector<QUuid> order;
    order.reserve(epics.size());
    while (!remaining.empty()) {
        std::vector<const RoadmapEpicNode*> ready;
        std::vector<const RoadmapEpicNode*> waiting;
        for (const RoadmapEpicNode* node : remaining) {
            const bool isReady = std::all_of(node->predecessors.begin(), node->predecessors.end(),
                                             [&](const QUuid& p) { return !ids.contains(p) || placed.contains(p); });
            (isReady ? ready : waiting).push_back(node);
        }
        if (ready.empty()) {
            // The rest wait on each other in a loop: release the first by name.
            ready.push_back(waiting.front());
            waiting.erase(waiting.begin());
        }
        for (const RoadmapEpicNode* node : ready) {
            order.push_back(node->id);
            placed.insert(node->id);
        }
        remaining = std::move(waiting);
    }
    return order;
}

RoadmapForecast RoadmapForecastInput::run() const { return run(TaskPool::shared().threadCount()); }

RoadmapForecast RoadmapForecastInput::run(int threads) const
{
    using namespace ForecastConstants;
    const std::vector<double> samples = ThroughputHistory::samples(history);

    QHash<QUuid, size_t> indexOf;
    for (size_t i = 0; i < epics.size(); ++i)
        indexOf.insert(epics[i].id, i); // ids are unique in a project
    const auto isOpen = [&](const QUuid& id) {
        const auto found = indexOf.constFind(id);
        return found != indexOf.cend() && epics[*found].open >= 1;
    };

    const std::vector<QUuid> order = topologicalOrder(epics);

    // Each open epic's own simulation. The seed mixes in the epic's position,
    // so epics with equal open counts do not run in lockstep. A run spreads
    // over the same pool, within the same number of threads, so that the
    // epics and their runs together stay within `threads`.
    std::vector<size_t> openIndices;
    for (size_t i = 0; i < epics.size(); ++i)
        if (epics[i].open >= 1)
            openIndices.push_back(i);
    std::vector<ForecastResult> results(epics.size());
    const SimulationPlan plan{.threads = std::max(threads, 1)};
    forEachIndexInParallel(openIndices.size(), threads, [&](size_t task) {
        const size_t i = openIndices[task];
        const uint64_t seed = deriveSeed(samples, epics[i].open) + (static_cast<uint64_t>(i) + 1) * seedStep;
        results[i] = runForecast(plan, samples, epics[i].open, simulations, maxWeeks, seed);
    });

    RoadmapForecast forecast;
    forecast.asOf = asOf;
    forecast.history = history;
    for (size_t i : openIndices) {
        forecast.iterations = results[i].iterations;
        forecast.inconclusive = forecast.inconclusive || results[i].inconclusive;
    }
    const auto runs = static_cast<size_t>(forecast.iterations);

    // Finishing times in weeks from the as-of day, run by run, along the
    // dependencies. An epic with nothing open finishes at once.
    QHash<QUuid, std::vector<double>> finishing;
    for (const QUuid& id : order) {
        const size_t i = indexOf.value(id);
        const RoadmapEpicNode& node = epics[i];
        const std::vector<int64_t>& durations = results[i].periodsDistribution;
        if (node.open < 1 || durations.empty()) {
            finishing.insert(id, std::vector<double>(runs, 0.0));
            continue;
        }
        std::vector<double> times(durations.size(),
                                  static_cast<double>(std::max<int64_t>(node.startOffsetDays, 0)) / daysPerWeek);
        for (const QUuid& predecessor : node.predecessors) {
            const auto found = finishing.constFind(predecessor);
            if (found == finishing.cend())
                continue; // not an epic here, or one still waiting inside a loop
            const std::vector<double>& before = *found;
            for (size_t k = 0; k < times.size() && k < before.size(); ++k)
                times[k] = std::max(times[k], before[k]);
        }
        for (size_t k = 0; k < times.size(); ++k)
            times[k] += static_cast<double>(durations[k]);
        finishing.insert(id, std::move(times));
    }

    // The open epics' percentiles, sorted apart on every core like the runs.
    std::vector<std::pair<double, double>> openPercentiles(openIndices.size());
    forEachIndexInParallel(openIndices.size(), threads, [&](size_t task) {
        const std::vector<double>& times = finishing.constFind(epics[openIndices[task]].id).value();
        if (times.empty())
            return;
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        openPercentiles[task] = {percentile(sorted, 50), percentile(sorted, 85)};
    });

    // Each epic's dates and chances.
    QHash<QUuid, double> p85Weeks;
    size_t openTask = 0;
    for (size_t i = 0; i < epics.size(); ++i) {
        const RoadmapEpicNode& node = epics[i];
        EpicSchedule schedule;
        schedule.id = node.id;
        schedule.open = node.open;
        schedule.dueDay = node.dueDay;
        const std::vector<double>& times = finishing[node.id];
        const bool open = openTask < openIndices.size() && openIndices[openTask] == i;
        const auto [p50w, p85w] = open ? openPercentiles[openTask++] : std::pair<double, double>{};
        if (open && !times.empty()) {
            p85Weeks.insert(node.id, p85w);
            schedule.p50 = forecastDate(asOf, p50w, periodDays);
            schedule.p85 = forecastDate(asOf, p85w, periodDays);
            if (node.dueDay) {
                schedule.chanceByDue = share(times, node.dueDay->daysSinceEpoch() - asOf.daysSinceEpoch());
                schedule.p85SlipDays = schedule.p85->daysSinceEpoch() - node.dueDay->daysSinceEpoch();
            }
        } else if (node.dueDay) {
            schedule.chanceByDue = 100.0;
        }
        forecast.epics.insert_or_assign(node.id, schedule);
    }

    // The project's dates: the last open epic of each run.
    if (forecast.iterations > 0 && !openIndices.empty()) {
        std::vector<double> projectWeeks(runs, 0.0);
        for (size_t i : openIndices) {
            const std::vector<double>& times = finishing[epics[i].id];
            for (size_t k = 0; k < runs && k < times.size(); ++k)
                projectWeeks[k] = std::max(projectWeeks[k], times[k]);
        }
        std::sort(projectWeeks.begin(), projectWeeks.end());
        for (int64_t level : confidenceLevels)
            forecast.projectDates.emplace(
                level, forecastDate(asOf, percentile(projectWeeks, static_cast<double>(level)), periodDays));
    }

    // The longest chain: back from the open epic that finishes last, always
    // to the open predecessor that finishes last.
    if (!openIndices.empty()) {
        const RoadmapEpicNode* end = nullptr;
        double endWeeks = 0;
        for (size_t i : openIndices) {
            const RoadmapEpicNode& node = epics[i];
            const double weeks = p85Weeks.value(node.id, 0.0);
            if (!end || weeks > endWeeks || (weeks == endWeeks && Text::scalarLess(node.name, end->name))) {
                end = &node;
                endWeeks = weeks;
            }
        }
        std::vector<QUuid> chain{end->id};
        QSet<QUuid> onChain{end->id};
        const RoadmapEpicNode* current = end;
        for (;;) {
            std::optional<QUuid> next;
            double nextWeeks = 0;
            for (const QUuid& predecessor : current->predecessors) {
                if (!isOpen(predecessor))
                    continue;
                const double weeks = p85Weeks.value(predecessor, 0.0);
                if (!next || weeks > nextWeeks) {
                    next = predecessor;
                    nextWeeks = weeks;
                }
            }
            // Dependency loops can come back from a backup: a walk that
            // returns to the chain ends there instead of circling for ever.
            if (!next || onChain.contains(*next))
                break;
            chain.push_back(*next);
            onChain.insert(*next);
            current = &epics[indexOf.value(*next)];
        }
        std::reverse(chain.begin(), chain.end());
        for (const QUuid& id : chain)
            forecast.epics[id].isOnLongestChain = true;
        forecast.longestChain = std::move(chain);
    }

    // Milestones tied to an epic: the chance that epic is done by their day.
    for (const RoadmapMilestoneNode& milestone : milestones) {
        if (milestone.isDone || !milestone.epicID || !indexOf.contains(*milestone.epicID))
            continue;
        const RoadmapEpicNode& epic = epics[indexOf.value(*milestone.epicID)];
        if (epic.open == 0) {
            forecast.milestoneChances.insert_or_assign(milestone.id, 100.0);
            continue;
        }
        const auto found = finishing.constFind(epic.id);
        if (found == finishing.cend())
            continue;
        forecast.milestoneChances.insert_or_assign(
            milestone.id, share(*found, milestone.day.daysSinceEpoch() - asOf.daysSinceEpoch()));
    }
    return forecast;
}
