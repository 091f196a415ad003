#pragma once

// What the roadmap says about its forecast: the signature of the inputs that
// decides when the forecast runs again, the sentences of the summary panel,
// and the colour and caption of a milestone. Pure functions of the project,
// the stored forecast and the calendar; the widgets only show them.

#include "Forecast/RoadmapForecast.h"
#include "Kit/Chance.h"
#include "Kit/NamedText.h"
#include "Model/Instant.h"
#include "Model/UserCalendar.h"

#include <QString>

#include <optional>
#include <vector>

class Milestone;
class Project;

// A text that changes whenever an input of the roadmap forecast changes: an
// epic or milestone added or removed; an epic's open-ticket count, started or
// done count, start, due date or predecessors; a milestone's date, epic or
// reached state. Names, colours and the store's order leave it alone.
QString roadmapForecastSignature(const Project& project);

struct RoadmapSummary {
    enum class Verdict {
        none,        // no forecast and no error
        error,       // `error` holds the sentence
        nothingOpen, // "Nothing is open, so there is nothing to forecast."
        dates,       // the four lines below
    };
    Verdict verdict = Verdict::none;
    QString error;
    QString doneBy;      // the 85 % day, "5 Mar 2026"
    QString otherLevels; // "· 50%: 2 Mar  70%: 4 Mar  95%: 9 Mar 2026"
    // The lines that name epics, the names apart from the words.
    NamedText chainLine;  // empty when the chain names no epic of the project
    NamedText atRiskLine; // empty when no epic is at risk
    QString basisNote;
    std::vector<NamedText> conflictLines;

    // No panel at all: nothing stored and nothing in conflict.
    bool isEmpty() const { return verdict == Verdict::none && conflictLines.empty(); }
};

RoadmapSummary roadmapSummary(const Project& project, const std::optional<RoadmapForecast>& forecast,
                              const std::optional<QString>& forecastError, const UserCalendar& calendar);

// How a milestone is coloured: reached, or by the stored chance that its epic
// is done by then (unrounded: 84.5 stays orange); without a chance, red once
// its day has begun to pass, else none (the secondary colour).
std::optional<NamedColour> milestoneColour(const Milestone& milestone, const std::optional<RoadmapForecast>& forecast,
                                           Instant now, const UserCalendar& calendar);
// "Reached", "85% chance Launch is done by then", "No epic tied to it", or ""
// for a milestone with an epic and no chance.
QString milestoneDetail(const Milestone& milestone, const std::optional<RoadmapForecast>& forecast);
