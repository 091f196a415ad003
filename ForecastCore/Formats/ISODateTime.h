#pragma once

#include "Model/Instant.h"

#include <QString>

#include <optional>

// ISO 8601 date-time texts of ticket files.
namespace ISODateTime {

// Reads the forms that ISO 8601 texts take in practice, after trimming white
// space and line ends: a day alone ("2026-10-05", midnight UTC), or a day,
// "T", "t" or a space, and a time "HH:MM", "HH:MM:SS" or "HH:MM:SS" with a
// fraction after "." or ","; then optionally "Z"/"z" or an offset "+HH",
// "+HHMM" or "+HH:MM" (likewise "-"). A time without a zone is UTC. The day
// must exist (no 2026-02-30). No value for any other text.
std::optional<Instant> parse(const QString& text);

// "2026-10-05T09:30:00Z": the instant in UTC, rounded down to the second.
// Reading the text back gives that second. An instant that is not finite or
// beyond a 64-bit count of seconds has no such text and gives the empty text.
QString format(Instant instant);

} // namespace ISODateTime
