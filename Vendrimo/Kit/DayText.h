#pragma once

#include "Model/Instant.h"
#include "Model/UserCalendar.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include "CivilDate.h"

class QDateEdit;

// A day as the user's locale writes it briefly, with the month abbreviated and
// no weekday or time: "Oct 5, 2026" in American English, "5 Oct 2026" in
// British English. Taken from the locale's long date format, so that the order
// and punctuation stay the locale's own. An invalid day gives the empty text.
QString abbreviatedDayText(QDate day, const QLocale& locale = QLocale());
// The display format behind it, for fields that show a day.
QString abbreviatedDayFormat(const QLocale& locale = QLocale());

// A day on a chart's axis as the user's locale writes it: the day and the
// abbreviated month ("5 Oct"), and the year after them where the axis asks
// for it ("5 Oct 2026").
QString axisDayText(QDate day, bool withYear, const QLocale& locale = QLocale());

// The day `weeks` after `asOf`, rounded to whole days with halves away from
// zero, on a forecast chart's axis of weeks; invalid for what is not a number.
QDate dayAfterWeeks(CivilDate asOf, double weeks);

// A field where the user picks a day, with a calendar to pop up, showing the
// day in the abbreviated style above: every date field reads alike, and as
// the dates around it do.
QDateEdit* dayPicker(const QString& objectName);

// An instant as the user's locale writes it briefly: the abbreviated day as
// above, then the time in hours and minutes in the locale's short form, never
// the seconds ("Oct 5, 2026, 9:00 AM"; "5 Oct 2026, 09:00"), in the calendar's
// time zone.
QString abbreviatedDateTimeText(Instant instant, const UserCalendar& calendar = UserCalendar::current(),
                                const QLocale& locale = QLocale());
