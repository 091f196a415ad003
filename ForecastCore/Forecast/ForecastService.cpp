/*
 * Builds forecast inputs from the model and writes back what forecasting needs to keep: filler
 * counts, the estimate, the commitment and the log. Each input method gets its throughput from
 * history, which first calls ensureFiller, so asking for an input can itself save the project.
 * Writers open a ModelOperation, make their changes and commit last; an exception before the
 * commit abandons the changes. The runs themselves happen elsewhere, on the values returned here.
 */
#include "Forecast/ForecastService.h"

#include "Board/BoardError.h"
#include "Board/DependencyQueries.h"
#include "Board/EpicQueries.h"
#include "Board/IterationQueries.h"
#include "Board/PMError.h"
#include "Forecast/ForecastServiceError.h"
#include "Model/CivilDateConversions.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QList>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

#include "ColdStart.h"

using namespace ForecastConstants;

namespace {

// The note as it is stored: trimmed, and refused past the bound of every stored text.
QString storableNote(const QString& note)
{
    QString trimmed = Text::trimmed(note);
    requireStorableText(trimmed);
    return trimmed;
}

constexpr uint64_t rateMultiplier = 0x9E3779B97F4A7C15ULL;
constexpr double maxWeeklyEstimate = 1000;

// Both ends are accepted. New estimates and stored rates go through this one test, so a rate that
// can be set can also be used later.
bool isAcceptedEstimate(double rate) { return std::isfinite(rate) && rate >= 0 && rate <= maxWeeklyEstimate; }

// Replaces the project's filler without saving it: the caller must hold an open ModelOperation and
// commit. The seed depends on just the project's id and the rate, not on the time of the draw.
void drawFiller(Project& project, double rate)
{
    const std::vector<int64_t> counts =
        ColdStart::syntheticThroughput(rate, historyPeriods, ForecastService::fillerSeed(project, rate));
    project.setFillerCounts(QList<qint64>(counts.begin(), counts.end()));
}

std::optional<CivilDate> utcDayOf(const std::optional<Instant>& instant)
{
    if (!instant)
        return std::nullopt;
    return civilDateUTC(*instant);
}

QList<qint64> sampleCounts(const std::vector<PeriodCount>& history)
{
    QList<qint64> counts;
    for (const PeriodCount& period : history)
        counts.append(period.count);
    return counts;
}

std::vector<ProvenanceTier> provenanceOf(const std::vector<PeriodCount>& history)
{
    std::vector<ProvenanceTier> tiers;
    for (const PeriodCount& period : history)
        tiers.push_back(period.provenance);
    return tiers;
}

// Takes ownership of the record and passes it to the context; the returned pointer is the
// context's object. The caller opens the operation before it builds the record, so a refused note
// ends the operation before anything is inserted.
ForecastRecord* logRecord(ModelContext& context, ModelOperation& operation, std::unique_ptr<ForecastRecord> record,
                          Project& project)
{
    ForecastRecord* inserted = context.insert(std::move(record));
    inserted->setProject(&project);
    // A failed save rolls the context back, taking the new record with it,
    // so that trying again cannot leave two.
    operation.commit();
    return inserted;
}

} // namespace

std::optional<double> usableFillerLambda(const std::optional<double>& lambda)
{
    if (lambda && isAcceptedEstimate(*lambda))
        return lambda;
    return std::nullopt;
}

int64_t remainingBacklog(const Project& project)
{
    const ToMany<Ticket>& tickets = project.tickets();
    return std::count_if(tickets.begin(), tickets.end(), [](const Ticket* ticket) { return ticket->isOpen(); });
}

std::vector<CivilDate> completionDatesUTC(const Project& project)
{
    std::vector<CivilDate> days;
    // An infinite or NaN finish time names no calendar day, so such a ticket is left out before
    // the conversion.
    for (const Ticket* ticket : project.tickets())
        if (!ticket->isArchived() && ticket->completedAt() && std::isfinite(ticket->completedAt()->secondsSince1970))
            days.push_back(civilDateUTC(*ticket->completedAt()));
    return days;
}

CivilDate ForecastService::todayUTC(Instant now) { return civilDateUTC(now); }

uint64_t ForecastService::fillerSeed(const Project& project, double lambda)
{
    const QByteArray bytes = project.id().toRfc4122();
    uint64_t idPart = 0;
    // Each step shifts the earlier bytes up, so 0x01 followed by 0x02 gives 0x0102. The cast to
    // uint8_t matters where char is signed: a byte of 0x80 or more would otherwise extend its sign
    // over the bytes already gathered.
    for (int i = 0; i < 8; ++i)
        idPart = (idPart << 8) | static_cast<uint8_t>(bytes[i]);
    // The rate's bits are used rather than its value, so 5.0 and 5.1 stay distinct instead of
    // rounding to the same integer. The unsigned product wraps on overflow, which is well defined.
    // At a rate of 0.0 the product is 0 and the seed is the id part alone.
    return idPart ^ (std::bit_cast<uint64_t>(lambda) * rateMultiplier);
}

// Only the number of counts is tested, not their values: a list of any length other than 12 is
// redrawn whole. The operation opens after the early return, so a project that already has its
// filler is not saved again.
void ForecastService::ensureFiller(Project& project)
{
    m_context.requireOwningThread();
    // Views ask for the history as they refresh: one that has it changes nothing.
    if (project.fillerCounts().size() == historyPeriods)
        return;
    ModelOperation operation(m_context);
    // A restored project can carry any rate; one the estimate would refuse
    // counts as none rather than failing every forecast of the project.
    const double rate = usableFillerLambda(project.fillerLambda()).value_or(ColdStart::defaultLambda);
    // The rate used is not written back, so a project without an estimate still has none after the
    // draw.
    drawFiller(project, rate);
    operation.commit();
}

// Redraws even when 12 counts are present, since those belong to the previous rate. Rate, tier and
// counts change in one operation, so they cannot be saved out of step.
void ForecastService::setColdStartEstimate(Project& project, std::optional<double> weeklyThroughput)
{
    ModelOperation operation(m_context);
    if (weeklyThroughput && !isAcceptedEstimate(*weeklyThroughput))
        throw ForecastServiceError::invalidEstimate();
    double rate = ColdStart::defaultLambda;
    // Tests presence, not value: an estimate of 0 is stored as the user's own, while none clears
    // the rate and marks the filler as the system default.
    if (weeklyThroughput) {
        rate = *weeklyThroughput;
        project.setFillerLambda(rate);
        project.setFillerTierRaw(QString::fromUtf8(rawValue(ProvenanceTier::userEstimated)));
    } else {
        project.setFillerLambda(std::nullopt);
        project.setFillerTierRaw(QString::fromUtf8(rawValue(ProvenanceTier::systemDefault)));
    }
    drawFiller(project, rate);
    operation.commit();
}

std::vector<PeriodCount> ForecastService::history(Project& project, CivilDate asOf)
{
    // Must come before the stored counts are read below, because it may replace them.
    ensureFiller(project);
    const std::vector<CivilDate> finished = completionDatesUTC(project);
    const QList<qint64>& stored = project.fillerCounts();
    const std::vector<int64_t> filler(stored.begin(), stored.end());
    return ThroughputHistory::build(finished, asOf, civilDateUTC(project.createdAt()), filler, project.fillerTier(),
                                    historyPeriods, periodDays);
}

ForecastInput ForecastService::input(Project& project, CivilDate asOf, double whatIfPercent,
                                     std::optional<CivilDate> target, int64_t backlogChange)
{
    m_context.requireOwningThread();
    // May go negative, and is clamped further down: 8 open tickets with a change of −10 give −2,
    // which becomes a backlog of 0.
    const int64_t rawBacklog = remainingBacklog(project) + backlogChange;
    ForecastInput input;
    input.history = history(project, asOf);
    input.commitment = utcDayOf(project.committedDate());
    input.asOf = asOf;
    input.backlog = std::max<int64_t>(rawBacklog, 0);
    input.whatIfPercent = whatIfPercent;
    input.target = target;
    return input;
}

ForecastInput ForecastService::input(Project& project, Epic& epic, double share, CivilDate asOf,
                                     const UserCalendar& calendar)
{
    m_context.requireOwningThread();
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(share > 0 && share <= 1))
        throw ForecastServiceError::invalidShare();
    ForecastInput input;
    input.backlog = epicProgress(epic).open();
    input.history = history(project, asOf);
    if (epic.dueDate())
        input.commitment = civilDateLocal(*epic.dueDate(), calendar);
    // The share travels as a what-if percentage: 0.25 becomes −75, and 1 becomes 0, at which
    // forecastSamples leaves the samples unscaled.
    input.whatIfPercent = (share - 1) * 100;
    input.asOf = asOf;
    return input;
}

IterationForecastInput ForecastService::input(Project& project, Iteration& iteration, double whatIfPercent,
                                              CivilDate asOf, const UserCalendar& calendar)
{
    m_context.requireOwningThread();
    const IterationState state = iteration.state();
    // Refused before history is called, so a closed iteration never causes filler to be drawn and
    // saved.
    if (state == IterationState::closed)
        throw PMError::iterationClosed();
    IterationForecastInput input;
    input.lastDay = civilDateLocal(iteration.endDate(), calendar);
    // Only a planned iteration gets a first day; for an active one the field keeps its default.
    if (state == IterationState::planned)
        input.firstDay = civilDateLocal(iteration.startDate(), calendar);
    input.open = static_cast<int64_t>(openTickets(iteration).size());
    input.history = history(project, asOf);
    input.asOf = asOf;
    input.whatIfPercent = whatIfPercent;
    return input;
}

// Copies epics and milestones into nodes that refer to each other by id, not by pointer, so the
// result can be used without the model. The throughput history is read once and shared by all the
// epics.
RoadmapForecastInput ForecastService::roadmapInput(Project& project, CivilDate asOf, const UserCalendar& calendar)
{
    m_context.requireOwningThread();
    RoadmapForecastInput input;
    input.asOf = asOf;
    for (const Epic* epic : project.epics()) {
        RoadmapEpicNode node;
        node.id = epic->id();
        node.name = epic->name();
        const EpicProgress progress = epicProgress(*epic);
        node.open = progress.open();
        // Once work on the epic has begun its planned start no longer holds.
        // Planned starts are days of the user's calendar, counted against the
        // UTC as-of day as they stand.
        const bool hasStarted = progress.inProgress + progress.done > 0;
        // A planned start already behind the as-of day counts as 0: three days ago gives −3,
        // raised to 0, while five days ahead stays 5.
        if (!hasStarted && epic->startDate())
            node.startOffsetDays = std::max<int64_t>(daysSince(civilDateLocal(*epic->startDate(), calendar), asOf), 0);
        if (epic->dueDate())
            node.dueDay = civilDateLocal(*epic->dueDate(), calendar);
        for (const Epic* predecessor : predecessors(*epic))
            node.predecessors.push_back(predecessor->id());
        input.epics.push_back(std::move(node));
    }
    for (const Milestone* milestone : project.milestones()) {
        RoadmapMilestoneNode node;
        node.id = milestone->id();
        node.day = civilDateLocal(milestone->date(), calendar);
        if (milestone->epic())
            node.epicID = milestone->epic()->id();
        node.isDone = milestone->isDone();
        input.milestones.push_back(node);
    }
    input.history = history(project, asOf);
    return input;
}

void ForecastService::setCommitment(Project& project, std::optional<CivilDate> day)
{
    ModelOperation operation(m_context);
    // Stored at UTC midnight because utcDayOf reads it back as a UTC day; a local midnight could
    // come back as the day before or after.
    project.setCommittedDate(day ? std::optional(utcMidnight(*day)) : std::nullopt);
    operation.commit();
}

ForecastRecord* ForecastService::log(const WhenForecast& forecast, Project& project, const QString& note, Instant now)
{
    ModelOperation operation(m_context);
    QString storedNote = storableNote(note);
    std::vector<CivilDate> days;
    // A level without a date is skipped, so the list can be shorter than confidenceLevels, and a
    // position then no longer tells the level. The by-date log below writes 0 instead and keeps
    // one entry per level.
    for (int64_t level : confidenceLevels)
        if (const auto found = forecast.dates.find(level); found != forecast.dates.end())
            days.push_back(found->second);
    auto record = std::make_unique<ForecastRecord>(ForecastRecordValues{
        .kind = ForecastKind::when,
        .runAt = now,
        .asOf = forecast.asOf,
        .backlog = forecast.backlog,
        .target = std::nullopt,
        .whatIfPercent = forecast.whatIfPercent,
        .samples = sampleCounts(forecast.history),
        .provenance = provenanceOf(forecast.history),
        .resultDays = days,
        .resultCounts = {},
        .inconclusive = forecast.inconclusive,
        .commitment = forecast.commitment,
        .confidencePct = forecast.commitmentConfidencePct,
        .note = std::move(storedNote),
    });
    return logRecord(m_context, operation, std::move(record), project);
}

ForecastRecord* ForecastService::log(const ByDateForecast& forecast, Project& project, const QString& note, Instant now)
{
    ModelOperation operation(m_context);
    QString storedNote = storableNote(note);
    QList<qint64> counts;
    for (int64_t level : confidenceLevels) {
        const auto found = forecast.counts.find(level);
        counts.append(found != forecast.counts.end() ? found->second : 0);
    }
    // The percentage stored here is the chance of finishing the backlog by the target, not the
    // confidence in the commitment saved beside it. The inconclusive field is not set, so it keeps
    // its default.
    auto record = std::make_unique<ForecastRecord>(ForecastRecordValues{
        .kind = ForecastKind::byDate,
        .runAt = now,
        .asOf = forecast.asOf,
        .backlog = forecast.backlog,
        .target = forecast.target,
        .whatIfPercent = forecast.whatIfPercent,
        .samples = sampleCounts(forecast.history),
        .provenance = provenanceOf(forecast.history),
        .resultDays = {},
        .resultCounts = counts,
        .commitment = utcDayOf(project.committedDate()),
        .confidencePct = forecast.backlogDonePct,
        .note = std::move(storedNote),
    });
    return logRecord(m_context, operation, std::move(record), project);
}

void ForecastService::updateNote(ForecastRecord& record, const QString& note)
{
    ModelOperation operation(m_context);
    // The note is trimmed and checked before setNote runs, so a refused text never reaches the
    // record.
    record.setNote(storableNote(note));
    operation.commit();
}

void ForecastService::deleteRecord(ForecastRecord& record)
{
    ModelOperation operation(m_context);
    m_context.remove(&record);
    operation.commit();
}
