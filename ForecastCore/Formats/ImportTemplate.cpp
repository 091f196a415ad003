/*
 * Builds the files a user fills in for a ticket import, a CSV and a three-sheet workbook, from one
 * table of column descriptions. The header, the example line, the column widths, the guide rows
 * and the positions of the input checks all come from that table, so they change together. For a
 * project, names are gathered from its live models, passed on as plain lists, turned into sheets
 * and handed to the workbook writer. The checks on the Tickets sheet refer to cells of the Lists
 * sheet by address, so the two must be built from the same lists.
 */
#include "Formats/ImportTemplate.h"

#include "Formats/CSV.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <algorithm>

namespace TicketTemplate {

namespace {

using Cell = SpreadsheetCell;
using Kind = CellValidation::Kind;

// How many rows the drop-downs and hints cover. The Guide and Lists sheets pass it as well, but
// have no validations to apply it to.
constexpr int validatedRows = 1000;

const QString datePrompt = QStringLiteral("Type 2026-10-05 or 2026-10-05T09:30:00Z. No zone means UTC.");

// Looks the position up by name, so that reordering fields() moves the validations along. A name
// that is not in fields() gives -1, so the names used below must match the table exactly.
int columnOf(const char* name) { return static_cast<int>(headers().indexOf(QLatin1String(name))); }

// A validation that shows a prompt and restricts nothing; the two error texts therefore stay
// empty.
CellValidation hint(const char* field, const QString& prompt)
{
    return {columnOf(field), Kind::hintOnly(), true, QString::fromLatin1(field), prompt, {}, {}};
}

// A range of the Lists sheet from row 2 down to the last name of `count`.
QString listRange(QChar column, qsizetype count)
{
    // Row 1 holds the header, so the last row is count + 1: column A with 3 names gives
    // "Lists!$A$2:$A$4". A count of 0 would give a range that ends above its start, so callers
    // pass at least 1.
    return QStringLiteral("Lists!$%1$2:$%1$%2").arg(column).arg(count + 1);
}

// The letters A, C and D used here are the places of columns, epics and people in listsSheet();
// changing the order there means changing them here. Priorities are given inline rather than by
// range. `columnCount` needs no test for zero because spreadsheets() guarantees at least one
// column, while epics and people may be empty and then get a plain hint.
QList<CellValidation> validations(qsizetype columnCount, qsizetype epicCount, qsizetype personCount)
{
    QList<CellValidation> list{
        hint("title", QStringLiteral("Required. A row without a title is skipped.")),
        hint("description", QStringLiteral("Optional notes. Line breaks are allowed.")),
        {columnOf("column"), Kind::listFromRange(listRange(u'A', columnCount)), true, QStringLiteral("column"),
         QStringLiteral("Pick a board column. Empty means the first Backlog column."), QStringLiteral("Unknown column"),
         QStringLiteral("Choose one of the columns of this project, or the row is skipped on import.")},
        {columnOf("priority"), Kind::list(priorities()), true, QStringLiteral("priority"),
         QStringLiteral("Low, Medium, High or Urgent. Empty means Medium."), QStringLiteral("Unknown priority"),
         QStringLiteral("Choose Low, Medium, High or Urgent.")},
        hint("tags", QStringLiteral("Separate several tags with a vertical bar: writing|draft")),
    };
    // A name outside these two lists is only warned about: the import creates it.
    if (epicCount == 0)
        list.append(hint("epic", QStringLiteral("Type an epic name. New epics are created by the import.")));
    else
        list.append({columnOf("epic"), Kind::listFromRange(listRange(u'C', epicCount)), false, QStringLiteral("epic"),
                     QStringLiteral("Pick an epic, or type a new name to create one."), QStringLiteral("New epic"),
                     QStringLiteral("This epic does not exist yet. Continue to have the import create it.")});
    // With nobody to list there is no range to point at, so the cell gets a hint instead of a
    // drop-down.
    if (personCount == 0)
        list.append(
            hint("assignee", QStringLiteral("Type a person's name. New names are added as people by the import.")));
    else
        list.append({columnOf("assignee"), Kind::listFromRange(listRange(u'D', personCount)), false,
                     QStringLiteral("assignee"), QStringLiteral("Pick a person, or type a new name."),
                     QStringLiteral("New person"),
                     QStringLiteral("This person is not known yet. Continue to have the import add them.")});
    list.append({columnOf("blocked"), Kind::list({QStringLiteral("Yes")}), true, QStringLiteral("blocked"),
                 QStringLiteral("Yes flags the ticket as blocked. Leave empty otherwise."), QStringLiteral("Blocked"),
                 QStringLiteral("Choose Yes or leave the cell empty.")});
    // These four share one prompt because they take a day or a full date-time; due_date below asks
    // for a day alone.
    for (const char* field : {"created_at", "started_at", "completed_at", "archived_at"})
        list.append(hint(field, datePrompt));
    list.append(hint("due_date", QStringLiteral("Type a day like 2026-10-31.")));
    return list;
}

Spreadsheet ticketsSheet(qsizetype columnCount, qsizetype epicCount, qsizetype personCount)
{
    // The values are matched to the members of Spreadsheet by position, so a change in that
    // struct's order has to be followed in all three sheet functions. The column widths start
    // empty and are filled from the fields below.
    Spreadsheet sheet{QStringLiteral("Tickets"),
                      headers(),
                      {},
                      {},
                      validations(columnCount, epicCount, personCount),
                      validatedRows,
                      false,
                      true};
    // One width per field in the order of fields(), which is also the order of the header, so each
    // width meets its own column.
    for (const TemplateField& field : fields())
        sheet.columnWidths.append(field.width);
    return sheet;
}

// Lays out the instructions first, then a blank row, then one row per template field. Under the
// header in row 1, the five instructions take rows 2 to 6, row 7 is blank and the title field
// stands in row 8.
Spreadsheet guideSheet()
{
    Spreadsheet sheet{QStringLiteral("Guide"),
                      {QStringLiteral("Column"), QStringLiteral("Required"), QStringLiteral("Meaning"),
                       QStringLiteral("Allowed values"), QStringLiteral("Example")},
                      {},
                      {16, 11, 48, 60, 24},
                      {},
                      validatedRows,
                      false,
                      false};
    const QStringList instructions{
        QStringLiteral("How to use this template"),
        QStringLiteral("1. Fill in the Tickets sheet, one ticket per row. Only title is required."),
        QStringLiteral("2. Keep the dates as typed text in the formats below. The Tickets sheet is already set up so "
                       "the spreadsheet does not reformat them."),
        QStringLiteral("3. Export as CSV: in Excel choose File > Save As > CSV UTF-8; in Numbers choose File > Export "
                       "To > CSV. Export only the Tickets sheet."),
        QStringLiteral("4. In Vendrimo open Import tickets and choose that CSV file."),
    };
    // Each instruction sits in the first cell and is padded with four empty ones, so that the row
    // has as many cells as the header.
    for (const QString& line : instructions)
        sheet.rows.append({Cell::wrapped(line), Cell::empty(), Cell::empty(), Cell::empty(), Cell::empty()});
    sheet.rows.append({Cell::empty(), Cell::empty(), Cell::empty(), Cell::empty(), Cell::empty()});
    for (const TemplateField& field : fields())
        sheet.rows.append({Cell::text(field.name),
                           Cell::text(field.required ? QStringLiteral("Required") : QStringLiteral("Optional")),
                           Cell::wrapped(field.meaning), Cell::wrapped(field.allowed), Cell::text(field.example)});
    return sheet;
}

// Places four independent lists side by side. The order columns, priorities, epics, people fixes
// the letters A to D that the validations rely on.
Spreadsheet listsSheet(const QStringList& columns, const QStringList& epics, const QStringList& people)
{
    Spreadsheet sheet{QStringLiteral("Lists"),
                      {QStringLiteral("Columns of this project"), QStringLiteral("Priorities"),
                       QStringLiteral("Epics of this project"), QStringLiteral("People")},
                      {},
                      {26, 14, 30, 24},
                      {},
                      validatedRows,
                      false,
                      false};
    // The names stand directly under the header, where the validations' ranges point.
    const qsizetype count = std::max({columns.size(), priorities().size(), epics.size(), people.size()});
    // Pads the shorter lists. With 2 columns and 5 people there are 5 rows, and from the third on
    // the first cell is empty; the drop-down's range stops before those cells because it is built
    // from the list's own length.
    const auto cellAt = [](const QStringList& list, qsizetype i) {
        return i < list.size() ? Cell::text(list[i]) : Cell::empty();
    };
    for (qsizetype i = 0; i < count; ++i)
        sheet.rows.append({cellAt(columns, i), cellAt(priorities(), i), cellAt(epics, i), cellAt(people, i)});
    return sheet;
}

// Sorts in the order of the user's language. Being stable, it leaves names that compare as equal
// in the order they came.
void sortForPeople(QStringList& names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return Text::localizedCompare(a, b) < 0; });
}

} // namespace

// The single source for the template's columns. The importer finds a column by its name, so a name
// added or changed here must also be one that TicketCSV recognises. The list is built on the first
// call and lives until the program ends, so the reference stays valid.
const QList<TemplateField>& fields()
{
    static const QList<TemplateField> list{
        {"title", true, "The ticket title. A row without a title is skipped.", "Any text.", "Write the first page", 36},
        {"description", false, "Longer notes about the ticket.", "Any text. Line breaks are allowed.",
         "Draft and review", 36},
        {"column", false, "The board column the ticket sits in. Leave empty for the first Backlog column.",
         "One of the column names of this project (see the Lists sheet). A name that does not exist skips the row.",
         "Backlog", 16},
        {"priority", false, "How urgent the ticket is.",
         "Low, Medium, High or Urgent. Empty means Medium. Also understood: lowest, normal, med, highest, critical.",
         "High", 11},
        {"epic", false, "The epic (group of tickets) the ticket belongs to.",
         "An existing epic name, or a new name: new epics are created by the import.", "Docs", 20},
        {"tags", false, "Labels for filtering.",
         "Several tags separated by a vertical bar, no spaces needed: writing|draft", "writing|draft", 18},
        {"created_at", false, "When the ticket was created. Empty means the moment of import.",
         "A date like 2026-10-01, or a date and time like 2026-10-01T09:00:00Z. Without a zone the time is UTC.",
         "2026-10-01T09:00:00Z", 22},
        {"started_at", false,
         "When work on the ticket first started. Only used for tickets in an In Progress or Done column.",
         "Same date format as created_at. Not earlier than created_at.", "", 22},
        {"completed_at", false,
         "When the ticket was finished. Gives the forecast its throughput history. Only used for tickets in a Done "
         "column.",
         "Same date format as created_at. Not earlier than started_at.", "", 22},
        {"archived_at", false,
         "When the ticket was archived. Archived tickets stay in the project but leave the board and the backlog "
         "count.",
         "Same date format as created_at.", "", 22},
        {"due_date", false, "The date the ticket should be done by.", "A date like 2026-10-31.", "2026-10-31", 14},
        {"assignee", false, "Who the ticket is assigned to.",
         "A person's name. A name Vendrimo does not know yet is added as a new person.", "Ada", 18},
        {"blocked", false, "Flags the ticket as blocked.", "Yes to flag it. Leave empty otherwise.", "", 10},
    };
    return list;
}

// Taken from fields() once, on the first call, so the header cannot differ from the table in names
// or order.
const QStringList& headers()
{
    static const QStringList names = [] {
        QStringList result;
        for (const TemplateField& field : fields())
            result.append(field.name);
        return result;
    }();
    return names;
}

// Serves both the drop-down and the Lists sheet. TicketCSV lowercases a priority before looking it
// up, so these spellings must remain among its words once lowercased.
const QStringList& priorities()
{
    static const QStringList names{QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High"),
                                   QStringLiteral("Urgent")};
    return names;
}

// Fields without an example still take their place, which keeps the line aligned with the header:
// between created_at and due_date it reads "2026-10-01T09:00:00Z,,,,2026-10-31".
QString csv()
{
    QStringList examples;
    for (const TemplateField& field : fields())
        examples.append(field.example);
    return CSV::encode({headers(), examples}, QStringLiteral(","));
}

// Takes the lists by value because it adds to and sorts its own copies. Columns are left in the
// order given, since that is the board's order.
QList<Spreadsheet> spreadsheets(QStringList columns, QStringList epics, QStringList people)
{
    // The Tickets sheet points its column drop-down at the Lists sheet, so there must be at least
    // one name; with this one the range is "Lists!$A$2:$A$2".
    if (columns.isEmpty())
        columns.append(QStringLiteral("Backlog"));
    sortForPeople(epics);
    sortForPeople(people);
    // The counts are taken from the very lists that fill the Lists sheet, after the default column
    // was added, so ranges and names agree.
    return {ticketsSheet(columns.size(), epics.size(), people.size()), guideSheet(),
            listsSheet(columns, epics, people)};
}

QByteArray xlsx(const QStringList& columns, const QStringList& epics, const QStringList& people,
                const QTimeZone& timeZone)
{
    return XLSXWriter::data(spreadsheets(columns, epics, people), timeZone);
}

// Copies the names out of the models and leaves the rest to the overload above, which works on
// plain strings.
QByteArray xlsx(const Project& project, const QTimeZone& timeZone)
{
    // Must come before the first read of the models. A project without a context has no owning
    // thread to check.
    if (project.modelContext())
        project.modelContext()->requireOwningThread();

    QStringList columns;
    for (const BoardColumn* column : project.sortedColumns())
        columns.append(column->name());
    // Epic names are not made unique: two epics with the same name appear twice in the list.
    QStringList epics;
    for (const Epic* epic : project.epics())
        epics.append(epic->name());
    // Only the people who work on this project, not everyone in the store.
    QStringList people;
    for (const Ticket* ticket : project.tickets())
        if (ticket->assignee())
            people.append(ticket->assignee()->name());
    // std::unique removes only neighbouring duplicates, so equal names must first be brought
    // together: Ada, Ben, Ada becomes Ada, Ada, Ben and then Ada, Ben. This order serves that
    // purpose alone; spreadsheets() sorts the names again for display.
    std::sort(people.begin(), people.end(), Text::scalarLess);
    people.erase(std::unique(people.begin(), people.end()), people.end());
    return xlsx(columns, epics, people, timeZone);
}

} // namespace TicketTemplate
