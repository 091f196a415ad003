#pragma once

#include <cstdint>
#include <vector>

#include "CivilDate.h"
#include "ThroughputHistory.h"

// The cold start: weekly counts for the weeks before a project existed, drawn
// once from a Poisson distribution around an expected throughput and stored
// on the project, so that a young project can be forecast at all.
namespace ColdStart {

constexpr double defaultLambda = 5.0; // tickets per period
constexpr int64_t defaultPeriods = 12;
constexpr int64_t defaultPeriodDays = 7;

// `periods` Poisson counts around `lambda`, drawn from a generator seeded with
// `seed`. Throws ForecastException: invalidLambda for a negative, infinite or
// not-a-number lambda (checked first), invalidPeriods for fewer than 1 period.
std::vector<int64_t> syntheticThroughput(double lambda, int64_t periods, uint64_t seed);

// `periods` consecutive windows of `periodDays` days, oldest first, the last
// ending on `endingOn`.
std::vector<PeriodWindow> windows(CivilDate endingOn, int64_t periods, int64_t periodDays);

} // namespace ColdStart
