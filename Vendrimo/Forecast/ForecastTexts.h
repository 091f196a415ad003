#pragma once

#include <QString>

#include <vector>

#include "CivilDate.h"
#include "ThroughputHistory.h"

struct ByDateForecast;

// The sentences the forecast results are told in.
namespace ForecastTexts {

// "today" (for no day or fewer), "in 1 day" … "in 6 days", then "in about N
// weeks" with N the nearest whole number of weeks, halves away from zero.
QString weeksText(CivilDate from, CivilDate to);
// "All 12 weeks are finished work." or "9 of 12 weeks are finished work; 3 are
// cold-start estimate."
QString provenanceText(const std::vector<PeriodCount>& history);
// A what-if percentage as shown back: "+20%", "-12.5%" ("%g", a "+" above 0).
QString whatIfPercent(double percent);
// "What-if: throughput +20%. Not saved."
QString whatIfNote(double percent);
// "By 31 Oct 2026 (4 whole weeks from today)"
QString byDateHeading(const ByDateForecast& forecast);

} // namespace ForecastTexts
