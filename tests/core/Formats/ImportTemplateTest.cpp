/*
 * Checks the ticket import template in its two shapes, a CSV text and a three-sheet workbook,
 * against the readers that will later take it in. The workbook is mostly tested one step early, as
 * the Spreadsheet values that TicketTemplate::spreadsheets returns: the ticket form first, the
 * guide second and the lists third. Cell ranges in the form's validations point into the lists
 * sheet, so those two are checked together. The last tests go through finished workbook bytes,
 * once starting from a stored project and once reading the result back as CSV.
 */
#include "Formats/ImportTemplate.h"

#include "Formats/ISODateTime.h"
#include "Formats/TicketCSV.h"
#include "Formats/TicketXLSX.h"
#include "Formats/XLSXReader.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <gtest/gtest.h>
#include <ostream>

#include "ImportTestSupport.h"

namespace {

using C = SpreadsheetCell;
using Kind = CellValidation::Kind;

// Collects the text cells of one column from top to bottom and passes over cells of another kind,
// so a short list padded with empty cells comes back at its own length. Each row must reach the
// index.
QStringList column(const Spreadsheet& sheet, qsizetype index)
{
    QStringList names;
    for (const QList<SpreadsheetCell>& row : sheet.rows)
        if (row.at(index).kind() == SpreadsheetCell::Kind::text)
            names.append(row.at(index).textValue());
    return names;
}

// Finds a validation by the column it applies to, because the list is not in column order. The
// result points into the sheet, which must outlive it.
const CellValidation& validationOf(const Spreadsheet& sheet, int column)
{
    for (const CellValidation& validation : sheet.validations)
        if (validation.column == column)
            return validation;
    // The fallback is static so that a reference can still be returned after the failure is
    // recorded; its column of -1 matches no real column.
    static const CellValidation none{-1, Kind::hintOnly(), true, {}, {}, {}, {}};
    ADD_FAILURE() << "no validation for column " << column;
    return none;
}

TEST(TicketTemplate, FieldsAreTheColumnsTheImportReads)
{
    EXPECT_EQ(TicketTemplate::headers(), TicketCSV::headers());
    ASSERT_EQ(TicketTemplate::fields().size(), 13);
    // Title is the one required field; the comparison fails both when another field becomes
    // required and when title stops being so.
    for (const TemplateField& field : TicketTemplate::fields())
        EXPECT_EQ(field.required, field.name == "title") << field.name.toStdString();
    EXPECT_EQ(TicketTemplate::priorities(), QStringList({"Low", "Medium", "High", "Urgent"}));
}

TEST(TicketTemplate, CSVTemplateIsTheHeaderAndOneExampleThatImportsCleanly)
{
    const QString text = TicketTemplate::csv();
    EXPECT_EQ(text, "title,description,column,priority,epic,tags,created_at,started_at,completed_at,archived_at,"
                    "due_date,assignee,blocked\n"
                    "Write the first page,Draft and review,Backlog,High,Docs,writing|draft,2026-10-01T09:00:00Z,,,,"
                    "2026-10-31,Ada,\n");

    // The example has to pass the real reader without a single warning, or a user's first import
    // would start with a complaint about the template itself.
    const ParsedImport parsed = TicketCSV::parse(text);
    EXPECT_TRUE(parsed.issues.isEmpty());
    ASSERT_EQ(parsed.rows.size(), 1);
    ImportedRow expected;
    // The header is record 1, so the example is row 2.
    expected.rowNumber = 2;
    expected.title = "Write the first page";
    expected.details = "Draft and review";
    expected.columnName = "Backlog";
    expected.priority = TicketPriority::high;
    expected.epicName = "Docs";
    expected.tags = QStringList({"writing", "draft"});
    expected.createdAt = utc("2026-10-01T09:00:00Z");
    // A due date typed as a bare day is read as midnight UTC.
    expected.dueDate = utc("2026-10-31T00:00:00Z");
    expected.assigneeName = "Ada";
    EXPECT_EQ(parsed.rows.at(0), expected);
}

TEST(TicketTemplate, TicketsSheetIsAFormattedEmptyFormWithItsValidations)
{
    // List lengths of three, one and two are what give the ranges below their ends: row 1 of the
    // lists sheet is its header, so n names fill rows 2 to n + 1, as in $A$2:$A$4 for the columns
    // and $C$2:$C$2 for the single epic.
    const QList<Spreadsheet> sheets = TicketTemplate::spreadsheets({"To Do", "Doing", "Done"}, {"Docs"}, {"Ada", "Bo"});
    ASSERT_EQ(sheets.size(), 3);
    const Spreadsheet& tickets = sheets[0];
    EXPECT_EQ(tickets.sheetName, "Tickets");
    EXPECT_EQ(tickets.header, TicketCSV::headers());
    EXPECT_TRUE(tickets.rows.isEmpty());
    // One width for each of the 13 headers, in the same order.
    EXPECT_EQ(tickets.columnWidths, QList<double>({36, 36, 16, 11, 20, 18, 22, 22, 22, 22, 14, 18, 10}));
    EXPECT_EQ(tickets.validationRows, 1000);
    EXPECT_FALSE(tickets.autoFilter);
    EXPECT_TRUE(tickets.textColumns);

    const QString dates = "Type 2026-10-05 or 2026-10-05T09:30:00Z. No zone means UTC.";
    // The order is part of the expectation, since entries are compared by position: tags stands
    // before epic, and the date columns come last. The third value is false just for epic and
    // assignee, whose messages let the user continue with a new name; the column, priority and
    // blocked lists ask for one of their own entries.
    const QList<CellValidation> expected{
        {0, Kind::hintOnly(), true, "title", "Required. A row without a title is skipped.", "", ""},
        {1, Kind::hintOnly(), true, "description", "Optional notes. Line breaks are allowed.", "", ""},
        {2, Kind::listFromRange("Lists!$A$2:$A$4"), true, "column",
         "Pick a board column. Empty means the first Backlog column.", "Unknown column",
         "Choose one of the columns of this project, or the row is skipped on import."},
        {3, Kind::list({"Low", "Medium", "High", "Urgent"}), true, "priority",
         "Low, Medium, High or Urgent. Empty means Medium.", "Unknown priority", "Choose Low, Medium, High or Urgent."},
        {5, Kind::hintOnly(), true, "tags", "Separate several tags with a vertical bar: writing|draft", "", ""},
        {4, Kind::listFromRange("Lists!$C$2:$C$2"), false, "epic", "Pick an epic, or type a new name to create one.",
         "New epic", "This epic does not exist yet. Continue to have the import create it."},
        {11, Kind::listFromRange("Lists!$D$2:$D$3"), false, "assignee", "Pick a person, or type a new name.",
         "New person", "This person is not known yet. Continue to have the import add them."},
        {12, Kind::list({"Yes"}), true, "blocked", "Yes flags the ticket as blocked. Leave empty otherwise.", "Blocked",
         "Choose Yes or leave the cell empty."},
        {6, Kind::hintOnly(), true, "created_at", dates, "", ""},
        {7, Kind::hintOnly(), true, "started_at", dates, "", ""},
        {8, Kind::hintOnly(), true, "completed_at", dates, "", ""},
        {9, Kind::hintOnly(), true, "archived_at", dates, "", ""},
        {10, Kind::hintOnly(), true, "due_date", "Type a day like 2026-10-31.", "", ""},
    };
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(tickets.validations.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(tickets.validations[i] == expected[i])
            << "validation " << i << " (" << expected[i].promptTitle.toStdString() << ")";
}

TEST(TicketTemplate, ListsSheetAndRangesFollowTheNames)
{
    // The sheet is as long as its longest list. Four priorities set the least height, so three
    // columns still give 4 rows, while ten epics give 10. Columns keep the order given and epics
    // are sorted. Without any columns the list holds Backlog alone, which keeps the range A2:A2
    // from pointing at an empty cell.
    const struct {
        const char* name;
        QStringList columns, epics, people;
        qsizetype rows;
        QString columnRange;
        QStringList listedColumns, listedEpics;
    } cases[] = {
        {"no columns", {}, {}, {}, 4, "Lists!$A$2:$A$2", {"Backlog"}, {}},
        {"three columns", {"To Do", "Doing", "Done"}, {}, {}, 4, "Lists!$A$2:$A$4", {"To Do", "Doing", "Done"}, {}},
        {"ten epics",
         {"Backlog"},
         {"e9", "e8", "e7", "e6", "e5", "e4", "e3", "e2", "e1", "e0"},
         {},
         10,
         "Lists!$A$2:$A$2",
         {"Backlog"},
         {"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9"}},
        {"epics sorted without regard to case",
         {"Done", "Backlog"},
         {"beta", "Alpha", "gamma"},
         {},
         4,
         "Lists!$A$2:$A$3",
         {"Done", "Backlog"},
         {"Alpha", "beta", "gamma"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Spreadsheet> sheets = TicketTemplate::spreadsheets(c.columns, c.epics, c.people);
        // The references stay good because the list of sheets lives to the end of the loop body.
        const Spreadsheet& lists = sheets[2];
        EXPECT_EQ(lists.sheetName, "Lists");
        EXPECT_EQ(lists.header,
                  QStringList({"Columns of this project", "Priorities", "Epics of this project", "People"}));
        EXPECT_EQ(lists.columnWidths, QList<double>({26, 14, 30, 24}));
        ASSERT_EQ(lists.rows.size(), c.rows);
        EXPECT_EQ(column(lists, 0), c.listedColumns);
        EXPECT_EQ(column(lists, 1), TicketTemplate::priorities());
        EXPECT_EQ(column(lists, 2), c.listedEpics);
        // Where a list runs out the cell is empty, not an empty text.
        EXPECT_EQ(lists.rows.last().at(3), C::empty());
        EXPECT_EQ(validationOf(sheets[0], 2).kind, Kind::listFromRange(c.columnRange));
        // With no epics there is nothing to pick from, so the cell carries a hint in place of a
        // list. With ten epics the range ends at row 11, one past the count because of the header.
        if (c.epics.isEmpty())
            EXPECT_EQ(validationOf(sheets[0], 4),
                      (CellValidation{4, Kind::hintOnly(), true, "epic",
                                      "Type an epic name. New epics are created by the import.", "", ""}));
        else
            EXPECT_EQ(validationOf(sheets[0], 4).kind,
                      Kind::listFromRange("Lists!$C$2:$C$" + QString::number(c.epics.size() + 1)));
        // No case passes people, so the assignee cell takes the same hint-only form.
        EXPECT_EQ(validationOf(sheets[0], 11),
                  (CellValidation{11, Kind::hintOnly(), true, "assignee",
                                  "Type a person's name. New names are added as people by the import.", "", ""}));
    }
}

TEST(TicketTemplate, GuideExplainsEveryFieldFromItsEighthLine)
{
    // Taken by value, since the list returned by the call is gone at the end of this statement.
    const Spreadsheet guide = TicketTemplate::spreadsheets({}, {}, {})[1];
    EXPECT_EQ(guide.sheetName, "Guide");
    EXPECT_EQ(guide.header, QStringList({"Column", "Required", "Meaning", "Allowed values", "Example"}));
    EXPECT_EQ(guide.columnWidths, QList<double>({16, 11, 48, 60, 24}));
    // Five lines of instructions, one blank line, then one line for each of the 13 fields.
    ASSERT_EQ(guide.rows.size(), 5 + 1 + 13);
    EXPECT_EQ(guide.rows[0], QList<SpreadsheetCell>({C::wrapped("How to use this template"), C::empty(), C::empty(),
                                                     C::empty(), C::empty()}));
    EXPECT_EQ(guide.rows[4].at(0), C::wrapped("4. In Vendrimo open Import tickets and choose that CSV file."));
    EXPECT_EQ(guide.rows[5], QList<SpreadsheetCell>(5, C::empty()));
    // Row index 6 is the sheet's eighth line, under the header.
    EXPECT_EQ(guide.rows[6], QList<SpreadsheetCell>({C::text("title"), C::text("Required"),
                                                     C::wrapped("The ticket title. A row without a title is skipped."),
                                                     C::wrapped("Any text."), C::text("Write the first page")}));
    // Index 18 is 6 + 12, the last field. It has no example, and that cell is an empty text, not
    // an empty cell as in the blank line.
    EXPECT_EQ(guide.rows[18], QList<SpreadsheetCell>(
                                  {C::text("blocked"), C::text("Optional"), C::wrapped("Flags the ticket as blocked."),
                                   C::wrapped("Yes to flag it. Leave empty otherwise."), C::text("")}));
}

// Builds a project in a fresh store for each test. The members are initialised in the order they
// are declared, and each needs the one before it, so the container has to stay first and the
// project last.
class TicketTemplateOfProject : public ::testing::Test {
protected:
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    Project* project = context.insert(std::make_unique<Project>("Shop", "SHOP", utc("2026-01-01T00:00:00Z")));

    Person* person(const QString& name) { return context.insert(std::make_unique<Person>(name, std::nullopt)); }

    // Adds a ticket to the project; a null assignee leaves it without a person.
    Ticket* ticket(qint64 number, Person* assignee)
    {
        Ticket* t = context.insert(
            std::make_unique<Ticket>(number, "T", QString(), TicketPriority::medium, 0, utc("2026-02-01T00:00:00Z")));
        t->setProject(project);
        t->setAssignee(assignee);
        return t;
    }
};

TEST_F(TicketTemplateOfProject, NamesTheColumnsEpicsAndTheProjectsOwnPeople)
{
    // Inserted out of order on purpose: the names must come out by position, not by insertion.
    for (const auto& [name, position] : {std::pair{"Done", 2}, std::pair{"To Do", 0}, std::pair{"Doing", 1}}) {
        BoardColumn* c =
            context.insert(std::make_unique<BoardColumn>(name, position, ColumnType::backlog, std::nullopt));
        c->setProject(project);
    }
    for (const char* name : {"beta", "Alpha"}) {
        Epic* epic = context.insert(std::make_unique<Epic>(name, std::nullopt, std::nullopt));
        epic->setProject(project);
    }
    Person* ada = person("Ada");
    Person* zoe = person("zoe");
    Person* bo = person("Bo");
    person("Idle"); // in the store, but on none of this project's tickets
    // Ada has two tickets, zoe only an archived one, and the last ticket has nobody, which must
    // not add an empty name.
    ticket(1, ada);
    ticket(2, ada);
    ticket(3, zoe)->setArchivedAt(utc("2026-03-01T00:00:00Z"));
    ticket(4, bo);
    ticket(5, nullptr);

    // Columns in board order; each person once, whether on several tickets or only on archived ones.
    EXPECT_EQ(TicketTemplate::xlsx(*project, QTimeZone(0)),
              TicketTemplate::xlsx({"To Do", "Doing", "Done"}, {"Alpha", "beta"}, {"Ada", "Bo", "zoe"}, QTimeZone(0)));
}

TEST(TicketTemplate, WorkbookTemplateReadsBackAsTheImportHeader)
{
    // The zone is a fixed offset in seconds, here two hours east of UTC; the later call uses ten
    // hours west. Comparing whole workbooks works only while equal input gives equal bytes, so a
    // time stamp written into the file would break this test and the one above.
    const QByteArray workbook = TicketTemplate::xlsx({"To Do", "Done"}, {"Docs"}, {"Ada"}, QTimeZone(7200));
    const QString csv = TicketXLSX::csv(workbook);
    // A single header line also shows that the text of the guide and lists sheets does not leak
    // into the import.
    EXPECT_EQ(csv, TicketCSV::headers().join(u',') + u'\n');
    const ParsedImport parsed = TicketCSV::parse(csv);
    EXPECT_TRUE(parsed.rows.isEmpty());
    EXPECT_TRUE(parsed.issues.isEmpty());
    // No date cells: the zone changes nothing.
    EXPECT_EQ(workbook, TicketTemplate::xlsx({"To Do", "Done"}, {"Docs"}, {"Ada"}, QTimeZone(-36000)));
}

} // namespace
