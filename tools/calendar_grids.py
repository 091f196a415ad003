#!/usr/bin/env python3
"""Month grids from Python's calendar module, for the calendar view's tests.

Prints one line per month and first weekday: the first day the grid shows and
its number of cells (whole weeks from the first weekday), as kept in
tests/app/Board/CalendarViewTest.cpp.
"""
import calendar

MONTHS = ((2021, 2), (2026, 2), (2026, 3), (2026, 8), (2024, 2), (2026, 11))

for first, name in ((calendar.MONDAY, "Qt::Monday"), (calendar.SUNDAY, "Qt::Sunday")):
    days = calendar.Calendar(first)
    for year, month in MONTHS:
        cells = list(days.itermonthdates(year, month))
        start = cells[0]
        print("{ %s, %d, %d, { %d, %d, %d }, %d }," % (name, year, month, start.year, start.month, start.day, len(cells)))
