#pragma once

#include "CivilDate.h"

#include <ostream>

// Readable failure messages for the engine's values.
inline void PrintTo(const CivilDate& date, std::ostream* out)
{
    *out << date.description();
}
