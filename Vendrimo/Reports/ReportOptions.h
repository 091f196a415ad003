#pragma once

#include "Model/Instant.h"
#include "Model/UserCalendar.h"

#include <cstdint>

// The period a report covers. Only the completed-work report reads it; no
// order between the two ends is enforced, the builder takes the earlier as
// the start.
struct ReportOptions {
    Instant from; // first instant of the period
    Instant to;   // an instant inside the period's last day, usually its start

    // `days` calendar days ending with the day of `now`, today included:
    // `to` is the start of today, `from` the start of the day `days` − 1
    // days earlier. Zero or negative counts put `from` after `to`; a day the
    // calendar cannot form gives `from` = `to`.
    static ReportOptions lastDays(int64_t days, Instant now, const UserCalendar& calendar = UserCalendar::current());

    friend bool operator==(const ReportOptions&, const ReportOptions&) = default;
};
