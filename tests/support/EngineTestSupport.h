/*
 * GoogleTest calls these overloads, chosen by argument type, to print the values of a failed
 * comparison; for a type it cannot print it falls back to raw bytes.
 */
#pragma once

#include <ostream>

#include "CivilDate.h"
#include "Histogram.h"
#include "ThroughputHistory.h"

// Readable failure messages for the engine's values.
inline void PrintTo(const CivilDate& date, std::ostream* out) { *out << date.description(); }

inline void PrintTo(const PeriodWindow& window, std::ostream* out)
{
    *out << window.start.description() << " to " << window.end.description();
}

inline void PrintTo(const PeriodCount& period, std::ostream* out)
{
    // Needs the window overload declared above it; the result reads "start to end: count
    // provenance".
    PrintTo(period.window, out);
    *out << ": " << period.count << " " << rawValue(period.provenance);
}

inline void PrintTo(const HistogramBin& bin, std::ostream* out)
{
    *out << "(" << bin.period << ", " << bin.count << ", " << bin.probabilityPct << ", " << bin.cumulativePct << ", "
         << rawValue(bin.band) << ", " << bin.date.description() << ")";
}
