#include "Board/MonthGrid.h"

namespace MonthGrid {

QList<CalendarDay> days(Instant containing, const UserCalendar& calendar)
{
    const QDate day = calendar.dayOf(containing);
    if (!day.isValid())
        return {};
    const QDate monthStart(day.year(), day.month(), 1);
    const int leading = (monthStart.dayOfWeek() - calendar.firstDayOfWeek + 7) % 7;
    const int cells = (leading + monthStart.daysInMonth() + 6) / 7 * 7;
    const QDate gridStart = monthStart.addDays(-leading);

    QList<CalendarDay> grid;
    grid.reserve(cells);
    for (int i = 0; i < cells; ++i) {
        // Step in calendar days, never in 24-hour spans: across a daylight-saving
        // change every cell must still begin at its own local midnight.
        const QDate cellDay = gridStart.addDays(i);
        const bool inMonth = cellDay.year() == monthStart.year() && cellDay.month() == monthStart.month();
        grid.append({calendar.startOfDay(cellDay), inMonth});
    }
    return grid;
}

} // namespace MonthGrid
