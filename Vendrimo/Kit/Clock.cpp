/*
 * Reads the time through a stored function.
 */
#include "Kit/Clock.h"

#include "Model/CivilDateConversions.h"

Clock::Clock() : m_source(&Instant::now) {}

// An empty source falls back to the system's clock, because calling an empty std::function throws.
Clock::Clock(std::function<Instant()> source)
    : m_source(source ? std::move(source) : std::function<Instant()>(&Instant::now))
{
}

Clock Clock::fixed(Instant instant)
{
    return Clock([instant] { return instant; });
}

CivilDate Clock::todayUTC() const { return civilDateUTC(now()); }
