#pragma once

#include "Model/Instant.h"
#include "Model/UserCalendar.h"

#include <QString>

#include <cstdint>

#include "CivilDate.h"

// Where the engine's calendar days meet instants, the user's calendar and the
// short English texts of reports and packs.

// The UTC day of an instant: floor(seconds since 1970 / 86,400), so instants
// before 1970 fall on the earlier day. The as-of day of forecasts and the
// finished day of a ticket are such days.
CivilDate civilDateUTC(Instant instant);

// The day the user's calendar shows for the instant, in its time zone; for
// dates the user picks. An instant the calendar cannot place gives 1970-01-01.
CivilDate civilDateLocal(Instant instant, const UserCalendar& calendar);

// 00:00:00 UTC of the day.
Instant utcMidnight(CivilDate date);

// Days from `other` to `date`; negative when `other` is later.
int64_t daysSince(CivilDate date, CivilDate other);

// "5 Oct": the day unpadded and the English month abbreviation, whatever the
// user's language. A month outside 1 to 12 is written as its number ("5 13").
QString displayShort(CivilDate date);
// "5 Oct 2026": displayShort and the year unpadded ("17 May 999").
QString displayText(CivilDate date);
