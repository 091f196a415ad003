#pragma once

#include "Model/Instant.h"

#include <functional>

#include "CivilDate.h"

// What time it is, for a view. Views that show or use today ask the clock
// they were given instead of the system, so that a test can pin today (and a
// forecast made at 23:59 UTC stays the same day however long the test runs).
// A small value: copy it freely.
class Clock {
public:
    // The system's clock.
    Clock();
    explicit Clock(std::function<Instant()> source);
    // Always the same instant.
    static Clock fixed(Instant instant);

    Instant now() const { return m_source(); }
    // The UTC day of now: the as-of day of forecasts and flow metrics.
    CivilDate todayUTC() const;

private:
    std::function<Instant()> m_source;
};
