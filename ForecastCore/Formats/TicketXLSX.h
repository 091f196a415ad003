#pragma once

#include "Model/ReadBudget.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QTimeZone>

// Lets the ticket import read a workbook as if it were a CSV file: the first
// sheet's first row with a value is the header, and spreadsheet dates in
// date-named columns become ISO 8601 texts.
namespace TicketXLSX {

// The header keys of the columns whose numbers are dates.
const QSet<QString>& dateHeaders();

// A header text as a key: trimmed of spaces and tabs, lower case, spaces and
// hyphens as underscores ("Due Date" is due_date).
QString headerKey(const QString& header);

// The comma-separated text of the first sheet, read within the budget of the
// workbook's size (XLSXReader::firstSheet), its dates read as a clock in
// `timeZone` shows them: the import passes the user's zone, the one the
// ticket sheet export writes them in, so that an exported date comes back as
// the instant it was. Every line is as wide as the sheet; below the header,
// the fields of the columns the ticket reader takes nothing from
// (TicketCSV::columnsRead) are empty, since the sheet is read without them.
// Throws the reader's XLSXReadError, or TicketCSVError::empty for a sheet
// without any value. A caller that moves the bytes in holds them only while
// the sheet is read.
QString csv(QByteArray workbook, const QTimeZone& timeZone = QTimeZone::utc());
// The same within the guard's limit (XLSXReader::firstSheet), looking at it
// between pieces and rows; throws ReadStopped when its window asks.
QString csv(QByteArray workbook, const QTimeZone& timeZone, ReadBudget::Guard& guard);

// The field of a number in a date column, the serial read as a clock in
// `timeZone` shows it: the UTC date-time of that instant, or only its day
// (2026-01-01) for a whole serial that is midnight in UTC; a number that
// names no instant stays a number.
QString dateText(double serial, const QTimeZone& timeZone = QTimeZone::utc());

} // namespace TicketXLSX
