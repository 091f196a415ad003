#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// A day as the user's locale writes it briefly, with the month abbreviated and
// no weekday or time: "Oct 5, 2026" in American English, "5 Oct 2026" in
// British English. Taken from the locale's long date format, so that the order
// and punctuation stay the locale's own. An invalid day gives the empty text.
QString abbreviatedDayText(QDate day, const QLocale& locale = QLocale());
