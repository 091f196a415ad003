#pragma once

#include "Forecast/ForecastInput.h"
#include "Forecast/IterationForecast.h"
#include "Forecast/RoadmapForecast.h"
#include "Model/Instant.h"
#include "Model/UserCalendar.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "CivilDate.h"
#include "ThroughputHistory.h"

class Epic;
class ForecastRecord;
class Iteration;
class ModelContext;
class Project;

// The bridge between a project and the forecast runs. On the main thread it
// turns a project, an epic, an iteration or the roadmap into a plain-value
// input, keeps the project's cold-start filler and commitment, and logs
// forecasts. A value around the model context, made afresh for each action.
// Every operation checks its arguments before its first change and saves
// before it returns; the context's StoreError passes through unchanged. Each
// is all or nothing (ModelOperation): whatever it throws, the context has
// returned to its last saved state.
class ForecastService {
public:
    explicit ForecastService(ModelContext& context) : m_context(context) {}

    ModelContext& context() const { return m_context; }

    // --- Days and filler ----------------------------------------------------

    // The UTC day of the instant: the as-of day of every forecast.
    static CivilDate todayUTC(Instant now);
    // The seed of a project's filler at a weekly rate: the first 8 bytes of
    // the id, big-endian, XOR the rate's bit pattern times 0x9E3779B97F4A7C15.
    static uint64_t fillerSeed(const Project& project, double lambda);

    // Makes sure the project holds 12 filler counts, drawing them at its
    // stored rate (5 a week without one) and saving when they are missing.
    void ensureFiller(Project& project);
    // Sets the weekly estimate (0 to 1000) or, with none, goes back to the
    // default, and redraws the filler. Throws ForecastServiceError(invalidEstimate).
    void setColdStartEstimate(Project& project, std::optional<double> weeklyThroughput);

    // --- Inputs --------------------------------------------------------------

    // 12 windows of 7 days ending on asOf, oldest first; windows that start
    // before the project existed take the filler. May draw and save the filler.
    std::vector<PeriodCount> history(Project& project, CivilDate asOf);

    // The project's forecast input. The backlog change (a scenario's change
    // of scope) is added to the remaining backlog, which never goes below 0;
    // what-if and target pass unchecked, the runs check them.
    ForecastInput input(Project& project, CivilDate asOf, double whatIfPercent = 0,
                        std::optional<CivilDate> target = std::nullopt, int64_t backlogChange = 0);

    // An epic's open tickets at a share (above 0, at most 1) of the team's
    // throughput, committed to the epic's due day in the user's calendar.
    // Throws ForecastServiceError(invalidShare) before reading anything.
    ForecastInput input(Project& project, Epic& epic, double share, CivilDate asOf, const UserCalendar& calendar);

    // A planned or active iteration's open tickets against its days left.
    // Throws PMError(iterationClosed).
    IterationForecastInput input(Project& project, Iteration& iteration, double whatIfPercent, CivilDate asOf,
                                 const UserCalendar& calendar);

    // Every epic and milestone of the project as plain nodes.
    RoadmapForecastInput roadmapInput(Project& project, CivilDate asOf, const UserCalendar& calendar);

    // The committed day, stored as the UTC midnight that begins it; none clears it.
    void setCommitment(Project& project, std::optional<CivilDate> day);

    // --- The forecast log ----------------------------------------------------

    // A record of the forecast on the project, with the note trimmed. A
    // failed save leaves no record behind. A note, here and in updateNote,
    // longer than Text::maxReadLength is refused with BoardError::textTooLong.
    ForecastRecord* log(const WhenForecast& forecast, Project& project, const QString& note, Instant now);
    // A by-date record carries the project's commitment as it stands now.
    ForecastRecord* log(const ByDateForecast& forecast, Project& project, const QString& note, Instant now);
    void updateNote(ForecastRecord& record, const QString& note);
    void deleteRecord(ForecastRecord& record);

private:
    ModelContext& m_context;
};

// The stored weekly estimate when it is one setColdStartEstimate would accept;
// none otherwise, so that a damaged value counts as no estimate rather than
// spoiling a backup or a forecast.
std::optional<double> usableFillerLambda(const std::optional<double>& lambda);

// Tickets not archived and not in a Done column; a ticket without a column counts.
int64_t remainingBacklog(const Project& project);
// The UTC finish day of every non-archived finished ticket, in the project's
// ticket order, duplicates kept.
std::vector<CivilDate> completionDatesUTC(const Project& project);
