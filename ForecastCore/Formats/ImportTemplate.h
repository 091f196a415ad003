#pragma once

// The files a user fills in and then imports: the ticket CSV's header with one
// example line, and a workbook of three sheets. In the workbook, "Tickets" is
// the sheet to fill in (the header only, every column formatted as text so
// that typed dates stay text, with drop-down lists and input hints on the
// first 1,000 rows), "Guide" explains the template and every column, and
// "Lists" holds the names the drop-downs offer: the project's columns, the
// priorities, its epics and its people.

#include "Formats/XLSXWriter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

class Project;

// One column of the template, with the texts that explain it.
struct TemplateField {
    QString name; // the CSV column name
    bool required = false;
    QString meaning;
    QString allowed;   // which values the import accepts
    QString example;   // may be empty
    double width = 14; // in the Tickets sheet, in character widths

    friend bool operator==(const TemplateField&, const TemplateField&) = default;
};

namespace TicketTemplate {

// The 13 columns of the ticket CSV, in its order; only title is required.
const QList<TemplateField>& fields();
// Their names: the header the import expects.
const QStringList& headers();
// "Low", "Medium", "High", "Urgent".
const QStringList& priorities();

// The header line and one line of examples, each ended by a line feed.
QString csv();

// The sheets "Tickets", "Guide" and "Lists". Columns in board order (none
// becomes "Backlog"); epics and people in any order, listed sorted.
QList<Spreadsheet> spreadsheets(QStringList columns, QStringList epics, QStringList people);
QByteArray xlsx(const QStringList& columns, const QStringList& epics, const QStringList& people,
                const QTimeZone& timeZone);
// The workbook for a project: its columns, its epics and the people assigned
// to its tickets. Reads live models, so it runs on the thread that owns them.
QByteArray xlsx(const Project& project, const QTimeZone& timeZone);

} // namespace TicketTemplate
