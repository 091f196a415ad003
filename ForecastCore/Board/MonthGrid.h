#pragma once

#include "Model/Instant.h"
#include "Model/UserCalendar.h"

#include <QList>

// One cell of a calendar page.
struct CalendarDay {
    Instant date;     // the start of the cell's day
    bool isInMonth{}; // the day belongs to the displayed month

    friend bool operator==(const CalendarDay&, const CalendarDay&) = default;
};

namespace MonthGrid {

// The month that holds `instant` laid out in whole weeks from the calendar's
// first weekday: the last days of the previous month, the month, the first
// days of the next; 28 to 42 cells, row by row. Empty when the instant has no
// day in the calendar.
QList<CalendarDay> days(Instant containing, const UserCalendar& calendar);

} // namespace MonthGrid
