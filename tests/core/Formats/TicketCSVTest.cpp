/*
 * Tests the ticket CSV in both directions: TicketCSV::parse turning text into rows and issues, and
 * TicketCSV::exportTickets writing a project's tickets. The reading tests feed literal text and
 * compare rows together with the exact warning and error sentences. The export tests fill a store
 * through a shared fixture and compare the written text, then pass it back through the reader. The
 * last test compares with kept files, one holding the expected export and one holding the records
 * Python found in it. A change to the format or to a message therefore shows up here as a literal
 * mismatch.
 */
#include "Formats/TicketCSV.h"

#include "Formats/CSV.h"
#include "Formats/ISODateTime.h"
#include "Formats/TicketCSVError.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Model/Text.h"
#include "Model/TicketBounds.h"

#include <QFile>

#include <gtest/gtest.h>

#include "CSVRecordsFixture.h"
#include "ImportTestSupport.h"

// ---- Reading

TEST(TicketCSVParse, FilesThatCannotBeReadAtAll)
{
    // No text, blank lines alone and a lone byte-order mark all count as an empty file, not as a
    // missing title column.
    for (const QString& text : {QString(), QStringLiteral("\n\r\n\n"), QStringLiteral("\uFEFF")}) {
        try {
            TicketCSV::parse(text);
            // Reached only when parse returned instead of throwing.
            ADD_FAILURE() << "read " << text.toStdString();
        } catch (const TicketCSVError& error) {
            EXPECT_EQ(error, TicketCSVError::empty());
            EXPECT_EQ(error.sentence(), "The file is empty.");
        }
    }
    // Unknown columns only cause warnings, but without a title no row could be kept, so the whole
    // read fails.
    try {
        TicketCSV::parse(QStringLiteral("description,estimate\nx,3\n"));
        ADD_FAILURE() << "read without a title column";
    } catch (const TicketCSVError& error) {
        EXPECT_EQ(error, TicketCSVError::missingTitleColumn());
        EXPECT_EQ(error.sentence(), "The first row must contain a \"title\" column.");
    }
    // A quote left open stops the read even after good rows.
    EXPECT_THROW(TicketCSV::parse(QStringLiteral("title\nfine\n\"open")), CSVError);
}

TEST(TicketCSVParse, HeaderOnlyGivesNothing)
{
    // A default ParsedImport has neither rows nor issues: a header alone is not an error, with or
    // without blank lines after it.
    EXPECT_EQ(TicketCSV::parse(QStringLiteral("title")), ParsedImport());
    EXPECT_EQ(TicketCSV::parse(QStringLiteral("title\n\n\n")), ParsedImport());
}

TEST(TicketCSVParse, AliasesAndDelimiterDetection)
{
    // Nothing tells the reader which delimiter to expect; it has to find the semicolon itself.
    // Summary, Status and Due stand for title, column and due date.
    const ParsedImport parsed = TicketCSV::parse(QStringLiteral("Summary;Status;Due\nWrite spec;Doing;2026-10-05\n"));
    ASSERT_EQ(parsed.rows.size(), 1);
    const ImportedRow& row = parsed.rows.front();
    EXPECT_EQ(row.rowNumber, 2);
    EXPECT_EQ(row.title, "Write spec");
    EXPECT_EQ(row.columnName, "Doing");
    EXPECT_EQ(row.dueDate, utc("2026-10-05T00:00:00Z"));
    EXPECT_TRUE(parsed.issues.isEmpty());

    // Case, surrounding spaces, inner spaces and hyphens do not matter; every
    // alias lands in its field.
    const ParsedImport aliases = TicketCSV::parse(
        QStringLiteral("\tTITLE ,Details,List,PRIORITY,Epic,Labels,Created At,started,DONE-AT,Archived,due date,"
                       "Assigned to,Blocked\n"
                       "T,D,Col,high,E,a|b,2026-01-01,2026-01-02,2026-01-03,2026-01-04,2026-01-05,Ann,yes\n"));
    ASSERT_EQ(aliases.rows.size(), 1);
    EXPECT_TRUE(aliases.issues.isEmpty());
    // Each field gets its own value, so a column that lands in the wrong field shows up in the
    // comparison of the whole row.
    ImportedRow expected;
    expected.rowNumber = 2;
    expected.title = "T";
    expected.details = "D";
    expected.columnName = "Col";
    expected.priority = TicketPriority::high;
    expected.epicName = "E";
    expected.tags = QStringList{"a", "b"};
    expected.createdAt = utc("2026-01-01");
    expected.startedAt = utc("2026-01-02");
    expected.completedAt = utc("2026-01-03");
    expected.archivedAt = utc("2026-01-04");
    expected.dueDate = utc("2026-01-05");
    expected.assigneeName = "Ann";
    expected.blocked = true;
    EXPECT_EQ(aliases.rows.front(), expected);

    // Two more spellings of the assignee column. The text has no line break at its end, and the
    // last record must still be read.
    for (const char* header : {"owner", "assignee"})
        EXPECT_EQ(
            TicketCSV::parse(QStringLiteral("title,%1\nx,Bo").arg(QLatin1String(header))).rows.front().assigneeName,
            "Bo");
}

TEST(TicketCSVParse, HeaderWarnings)
{
    const ParsedImport parsed =
        TicketCSV::parse(QStringLiteral("title,Title, Estimate ,summary,,\nfirst,second,5,third,,\n"));
    // Repeats are found by field, not by spelling, so summary clashes with title. Messages quote
    // the header as typed, spaces included, and the two nameless columns at the end pass without a
    // warning.
    EXPECT_EQ(parsed.issues, (QList<ImportIssue>{
                                 warningOn(1, "Column \"Title\" appears more than once; the first one is used."),
                                 warningOn(1, "Column \" Estimate \" is not recognised and was ignored."),
                                 warningOn(1, "Column \"summary\" appears more than once; the first one is used."),
                             }));
    ASSERT_EQ(parsed.rows.size(), 1);
    // The first of the three title columns wins; the later values are dropped.
    EXPECT_EQ(parsed.rows.front().title, "first");

    // The header's warnings are not returned when the read fails.
    EXPECT_THROW(TicketCSV::parse(QStringLiteral("Estimate,description\n3,x\n")), TicketCSVError);
}

TEST(TicketCSVParse, RowNumbersCountRecordsNotLines)
{
    // The header is record 1. The quoted line break stays inside record 2, the blank line is not
    // counted, "two" is therefore row 3, the title of spaces row 4 and the bare delimiters row 5.
    const QString text = QStringLiteral("title,description\n"
                                        "one,\"two\nlines\"\n"
                                        "\n"
                                        "two,\n"
                                        "   ,x\n"
                                        ",,\n");
    const ParsedImport parsed = TicketCSV::parse(text);
    // Rows without a title leave an issue behind but no row, so five numbered records give two
    // rows.
    ASSERT_EQ(parsed.rows.size(), 2);
    EXPECT_EQ(parsed.rows[0].rowNumber, 2);
    EXPECT_EQ(parsed.rows[0].details, "two\nlines");
    EXPECT_EQ(parsed.rows[1].rowNumber, 3);
    // A title of spaces is empty; a line of delimiters is a record, not a blank line.
    EXPECT_EQ(parsed.issues, (QList<ImportIssue>{
                                 errorOn(4, "The title is empty. Row skipped."),
                                 warningOn(5, "The record has more fields than the header; the extra fields were "
                                              "ignored."),
                                 errorOn(5, "The title is empty. Row skipped."),
                             }));
}

TEST(TicketCSVParse, DatesPriorityTagsAndBlocked)
{
    // The bad dates row checks that reading goes on after the first bad date, so that both are
    // reported at once. Any bad date drops the row, while an unknown priority or blocked word only
    // warns and keeps it.
    const QString text = QStringLiteral("title,created_at,due,priority,tags,blocked\n"
                                        "bad dates,2026-13-01,tomorrow,HIGH,,\n"     // row 2: two errors, no row
                                        "ok,2026-10-05 09:30,,HIGH, a | b || a ,X\n" // row 3
                                        "p1,,,P1,,TRUE\n"                            // row 4
                                        "three,,,3,,No\n"                            // row 5
                                        "maybe,,,,,Maybe\n");                        // row 6
    const ParsedImport parsed = TicketCSV::parse(text);
    // Dates are reported under the field's own name, due_date, though the header said due. The
    // priority word is quoted as typed, but the blocked word appears in lower case: Maybe becomes
    // "maybe".
    EXPECT_EQ(parsed.issues,
              (QList<ImportIssue>{
                  errorOn(2, "created_at \"2026-13-01\" is not a valid date. Use 2026-10-05 or 2026-10-05T09:30:00Z. "
                             "Row skipped."),
                  errorOn(2, "due_date \"tomorrow\" is not a valid date. Use 2026-10-05 or 2026-10-05T09:30:00Z. Row "
                             "skipped."),
                  warningOn(4, "Priority \"P1\" is not recognised; Medium was used."),
                  warningOn(5, "Priority \"3\" is not recognised; Medium was used."),
                  warningOn(6, "Blocked \"maybe\" is not recognised; use Yes or leave it empty. The ticket was not "
                               "flagged."),
              }));
    ASSERT_EQ(parsed.rows.size(), 4);
    EXPECT_EQ(parsed.rows[0].createdAt, utc("2026-10-05T09:30:00Z"));
    EXPECT_EQ(parsed.rows[0].priority, TicketPriority::high);
    // Parts are trimmed and empty ones dropped; the second "a" stays, as repeats are not removed
    // at this stage.
    EXPECT_EQ(parsed.rows[0].tags, (QStringList{"a", "b", "a"}));
    EXPECT_TRUE(parsed.rows[0].blocked);
    // The row carries no priority even though the warning speaks of Medium. Code using the row has
    // to supply that default itself.
    EXPECT_EQ(parsed.rows[1].priority, std::nullopt);
    EXPECT_TRUE(parsed.rows[1].blocked);
    EXPECT_FALSE(parsed.rows[2].blocked);
    // An unclear word must not flag a ticket, so it counts as not blocked.
    EXPECT_FALSE(parsed.rows[3].blocked);
    EXPECT_TRUE(parsed.rows[3].tags.isEmpty());
}

// Bars separate tags, as the CSV export writes them, and so do commas, as the
// editor's field and the workbook export write them: no tag is read holding
// either.
TEST(TicketCSVParse, TagsSplitAtBarsAndCommas)
{
    // The fields are raw CSV, so those holding a comma or a line break need their own quotes to
    // stay one field.
    const struct {
        const char* field;
        QStringList tags;
    } cases[] = {
        {"backend|design", {"backend", "design"}},
        {"\"backend, design\"", {"backend", "design"}},
        {"\" a ,, b ,\"", {"a", "b"}},
        {"\"x|a,b\"", {"x", "a", "b"}},
        {"\"a|b, c\"", {"a", "b", "c"}},
        // Trimmed as the editor trims a tag: line breaks stay.
        {"\" a\n| b ,\tc\r\n\"", {"a\n", "b", "c\r\n"}},
        {"single", {"single"}},
        {"\"Big data, ui, ui\"", {"Big data", "ui", "ui"}},
    };
    for (const auto& c : cases) {
        const ParsedImport parsed = TicketCSV::parse(QStringLiteral("title,tags\nt,%1\n").arg(QLatin1String(c.field)));
        ASSERT_EQ(parsed.rows.size(), 1) << c.field;
        EXPECT_EQ(parsed.rows[0].tags, c.tags) << c.field;
        // Neither empty parts nor repeated tags are worth a warning.
        EXPECT_TRUE(parsed.issues.isEmpty()) << c.field;
    }

    // The ticket's bound holds for tags between commas as between bars.
    QStringList many;
    // The loop runs one past the bound on purpose: with a bound of 1000 it makes t0 to t1000, and
    // t1000 is the one that must be cut.
    for (qsizetype i = 0; i <= TicketBounds::maxTags; ++i)
        many << QStringLiteral("t%1").arg(i);
    const ParsedImport parsed = TicketCSV::parse(QStringLiteral("title,tags\nt,\"%1\"\n").arg(Text::joinedTags(many)));
    // Too many tags do not cost the user the row.
    ASSERT_EQ(parsed.rows.size(), 1);
    EXPECT_EQ(parsed.rows[0].tags, many.first(TicketBounds::maxTags));
    // The sentence spells out 1000, so a change of TicketBounds::maxTags needs this text changed
    // too.
    EXPECT_EQ(parsed.issues,
              (QList<ImportIssue>{warningOn(2, "The row has more than 1000 tags; the first 1000 were kept.")}));
}

TEST(TicketCSVParse, PriorityWords)
{
    // Words match in any case, and several share a level: lowest means low, highest and critical
    // mean urgent. Numbers are not taken as levels, so 0 is unknown like any other word.
    const std::pair<const char*, std::optional<TicketPriority>> cases[] = {
        {"low", TicketPriority::low},         {"Lowest", TicketPriority::low},
        {"MED", TicketPriority::medium},      {"normal", TicketPriority::medium},
        {"Medium", TicketPriority::medium},   {"high", TicketPriority::high},
        {"Urgent", TicketPriority::urgent},   {"highest", TicketPriority::urgent},
        {"CRITICAL", TicketPriority::urgent}, {"0", std::nullopt},
        {"very high", std::nullopt},          {"", std::nullopt},
    };
    for (const auto& [word, priority] : cases) {
        const ParsedImport parsed = TicketCSV::parse(QStringLiteral("title,priority\nx,%1\n").arg(QLatin1String(word)));
        EXPECT_EQ(parsed.rows.front().priority, priority) << word;
        // A warning is due only for a word that was written and not understood. An empty cell also
        // gives no priority, but silently.
        EXPECT_EQ(parsed.issues.size(), priority || !*word ? 0 : 1) << word;
    }
}

TEST(TicketCSVParse, WideAndShortRecords)
{
    const QString header = TicketCSV::headers().join(u',');
    // The header has 13 columns and this record 15 fields. Ann is the twelfth, the assignee, and
    // the two extras lie beyond blocked.
    const QString wide = QStringLiteral("Wide,d,Done,Low,E,t,,,,,,Ann,,extra1,extra2");
    const QString narrow = QStringLiteral("Narrow,d,Done");
    const ParsedImport parsed = TicketCSV::parse(header + u'\n' + wide + u'\n' + narrow + u'\n');
    // One warning covers both extra fields, and the short record gets none.
    EXPECT_EQ(parsed.issues, (QList<ImportIssue>{warningOn(
                                 2, "The record has more fields than the header; the extra fields were ignored.")}));
    ASSERT_EQ(parsed.rows.size(), 2);
    EXPECT_EQ(parsed.rows[0].assigneeName, "Ann");
    // Fields missing at the end of a record read like empty cells.
    EXPECT_EQ(parsed.rows[1].columnName, "Done");
    EXPECT_TRUE(parsed.rows[1].epicName.isEmpty());
    EXPECT_FALSE(parsed.rows[1].blocked);
}

// A sheet saved by LibreOffice Calc as CSV: semicolons, a quoted cell with
// line breaks, quotes and an emoji; read with the byte-order mark that
// spreadsheet programs put in front.
TEST(TicketCSVParse, ReadsASpreadsheetsCSV)
{
    // If the mark were left on the first header name, that column would not be recognised and the
    // read would warn or fail.
    const QString text = QChar(0xFEFF) + QString::fromUtf8(testData(QStringLiteral("csv/spreadsheet-semicolon.csv")));
    const ParsedImport parsed = TicketCSV::parse(text);
    EXPECT_TRUE(parsed.issues.isEmpty());
    ASSERT_EQ(parsed.rows.size(), 4);
    EXPECT_EQ(parsed.rows[0].title, "Login page");
    EXPECT_EQ(parsed.rows[0].details, "First line\nSecond line");
    // A semicolon separates cells in this text but never tags, so the quoted cell stays one tag.
    EXPECT_EQ(parsed.rows[0].tags, QStringList{"ui;web"});
    EXPECT_EQ(parsed.rows[1].title, "Say \"hello\"");
    EXPECT_EQ(parsed.rows[1].createdAt, utc("2026-10-05T09:30:00Z"));
    // Blank lines are skipped only between records; inside quotes they are part of the value.
    EXPECT_EQ(parsed.rows[2].details, "A\n\nB; with semicolon");
    EXPECT_EQ(parsed.rows[3].title, "Leading space");
    EXPECT_EQ(parsed.rows[3].createdAt, utc("2026-10-06T08:00:00Z"));
}

// ---- Export

namespace {

// Holds a store with one project and three board columns, rebuilt for each test. The raw pointers
// refer to objects handed over to the context, so they are good only while the container lives.
class TicketCSVExport : public ::testing::Test {
protected:
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    Project* project = context.insert(std::make_unique<Project>("Shop", "SHOP", utc("2026-01-01")));
    // These initialisers call column(), which uses the context and the project, so both must be
    // declared above them.
    BoardColumn* todo = column("To Do", 0, ColumnType::backlog);
    BoardColumn* doing = column("Doing", 1, ColumnType::inProgress);
    BoardColumn* done = column("Done", 2, ColumnType::done);

    BoardColumn* column(const QString& name, qint64 position, ColumnType type)
    {
        BoardColumn* c = context.insert(std::make_unique<BoardColumn>(name, position, type, std::nullopt));
        c->setProject(project);
        return c;
    }

    // Puts a ticket straight into the project. A null column is allowed and gives a ticket that
    // stands in no column; the tests use it for the empty column cell.
    Ticket* ticket(qint64 number, const QString& title, BoardColumn* in, Instant created = utc("2026-02-01"))
    {
        Ticket* t = context.insert(std::make_unique<Ticket>(number, title, "", TicketPriority::medium, 0, created));
        t->setProject(project);
        t->setColumn(in);
        return t;
    }
};

} // namespace

TEST_F(TicketCSVExport, EmptyProjectGivesTheHeader)
{
    // A project without tickets still gives a complete header line, which the reader accepts as a
    // file with no rows.
    EXPECT_EQ(TicketCSV::exportTickets(*project),
              "title,description,column,priority,epic,tags,created_at,started_at,completed_at,archived_at,due_date,"
              "assignee,blocked\n");
}

TEST_F(TicketCSVExport, EveryColumnOfATicket)
{
    // The tickets are inserted as 3, 1, 2, while the text below expects them by number. The three
    // quarters of a second must vanish on writing.
    Ticket* plain = ticket(3, "Plain", nullptr, utc("2026-03-01T10:00:00.75Z"));
    Ticket* full = ticket(1, "Full, \"quoted\"\nline", done, utc("2026-02-01T08:00:00Z"));
    Ticket* archived = ticket(2, "Old", todo);

    // A field with a comma, a quote or a line break has to be quoted on writing, and inner quotes
    // doubled.
    full->setDetails("Line one\nLine two");
    full->setPriority(TicketPriority::urgent);
    Epic* epic = context.insert(std::make_unique<Epic>("Checkout", std::nullopt, std::nullopt));
    epic->setProject(project);
    full->setEpic(epic);
    full->setTags({"ui", "backend"});
    full->setStartedAt(utc("2026-02-02T09:30:00.999Z"));
    full->setCompletedAt(utc("2026-02-03T17:00:00Z"));
    // Midnight on 5 October 2026 at UTC+2.
    full->setDueDate(utc("2026-10-05T00:00:00+02:00"));
    Person* ann = context.insert(std::make_unique<Person>("Ann", std::nullopt));
    full->setAssignee(ann);
    full->setBlocked(true);

    archived->setArchivedAt(utc("2026-04-01T00:00:00Z"));
    archived->setPriorityRaw(9); // reads as Medium
    // A bar inside a tag is written as it is, so this single tag looks like two in the file and
    // would be read back as two.
    archived->setTags({"a|b"});
    // Blocked only by an open ticket, not flagged by hand.
    TicketLink* link = context.insert(std::make_unique<TicketLink>(LinkKind::blockedBy, utc("2026-02-01")));
    link->setSource(archived);
    link->setTarget(plain);
    // Makes sure the ticket really does wait on the other one. Otherwise the empty blocked cell
    // expected below would prove nothing.
    ASSERT_TRUE(archived->isFlaggedOrWaiting());

    // Times are written in UTC whatever zone they were given in: midnight at +02:00 on 5 October
    // becomes 2026-10-04T22:00:00Z. The ticket without a column leaves that cell empty.
    EXPECT_EQ(TicketCSV::exportTickets(*project),
              "title,description,column,priority,epic,tags,created_at,started_at,completed_at,archived_at,due_date,"
              "assignee,blocked\n"
              "\"Full, \"\"quoted\"\"\nline\",\"Line one\nLine two\",Done,Urgent,Checkout,ui|backend,"
              "2026-02-01T08:00:00Z,2026-02-02T09:30:00Z,2026-02-03T17:00:00Z,,2026-10-04T22:00:00Z,Ann,Yes\n"
              "Old,,To Do,Medium,,a|b,2026-02-01T00:00:00Z,,,2026-04-01T00:00:00Z,,,\n"
              "Plain,,,Medium,,,2026-03-01T10:00:00Z,,,,,,\n");
}

TEST_F(TicketCSVExport, CellsAreWrittenAsTheyAre)
{
    // The user's own data into the user's own file: nothing is rewritten,
    // not even what a spreadsheet would take for a formula.
    ticket(1, "=SUM(A1:A2)", todo)->setDetails("+1 and -1 @x");
    const QString text = TicketCSV::exportTickets(*project);
    EXPECT_TRUE(text.contains("\n=SUM(A1:A2),+1 and -1 @x,")) << text.toStdString();
}

TEST_F(TicketCSVExport, EqualNumbersKeepTheirOrder)
{
    // B and C share a number and must stay in the order they were inserted, which calls for a sort
    // that does not reorder equals; "first one" moves ahead of both.
    ticket(2, "B", todo);
    ticket(1, "first one", todo);
    ticket(2, "C", todo);
    const CSV::Rows records = CSV::parse(TicketCSV::exportTickets(*project), ",");
    // Three tickets and the header, which is record 0.
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[1][0], "first one");
    EXPECT_EQ(records[2][0], "B");
    EXPECT_EQ(records[3][0], "C");
}

// The reader gives back what the writer wrote, for every column.
TEST_F(TicketCSVExport, ReadsBackThroughTheReader)
{
    Epic* epic = context.insert(std::make_unique<Epic>("Search", std::nullopt, std::nullopt));
    epic->setProject(project);
    Person* bo = context.insert(std::make_unique<Person>("Bo Ström", std::nullopt));

    // Chosen to hit what changes on the way through: outer spaces in the title and in a tag, a bar
    // inside a tag, and fractions of a second. The details hold a delimiter, quotes and a Windows
    // line break, and these must survive untouched.
    Ticket* a = ticket(7, "  Padded title  ", doing, utc("2026-05-01T10:00:00.5Z"));
    a->setDetails("Has; semicolons, commas\r\nand \"quotes\"");
    a->setPriority(TicketPriority::low);
    a->setEpic(epic);
    a->setTags({" spaced ", "x|y", "ü"});
    a->setStartedAt(utc("2026-05-02T11:00:00.25Z"));
    a->setDueDate(utc("2026-06-01"));
    a->setAssignee(bo);
    a->setBlocked(true);

    // Inserted second but with the lower number, so it is written first and comes back as row 2.
    Ticket* b = ticket(4, "Done one", done, utc("2026-04-01"));
    b->setPriority(TicketPriority::high);
    b->setStartedAt(utc("2026-04-02"));
    b->setCompletedAt(utc("2026-04-03"));
    b->setArchivedAt(utc("2026-04-04T12:34:56Z"));

    const ParsedImport parsed = TicketCSV::parse(TicketCSV::exportTickets(*project));
    EXPECT_TRUE(parsed.issues.isEmpty());
    ASSERT_EQ(parsed.rows.size(), 2);

    // Fields not set here, such as details, epic and tags, must come back at their defaults,
    // because the comparison covers the whole row.
    ImportedRow first;
    first.rowNumber = 2;
    first.title = "Done one";
    first.columnName = "Done";
    first.priority = TicketPriority::high;
    first.createdAt = utc("2026-04-01");
    first.startedAt = utc("2026-04-02");
    first.completedAt = utc("2026-04-03");
    first.archivedAt = utc("2026-04-04T12:34:56Z");
    EXPECT_EQ(parsed.rows[0], first);

    // The differences from the ticket are the reader's rules at work: the title and tags are
    // trimmed, x|y has become two tags, and 10:00:00.5 has lost its half second. The details keep
    // their \r\n.
    ImportedRow second;
    second.rowNumber = 3;
    second.title = "Padded title";
    second.details = "Has; semicolons, commas\r\nand \"quotes\"";
    second.columnName = "Doing";
    second.priority = TicketPriority::low;
    second.epicName = "Search";
    second.tags = QStringList{"spaced", "x", "y", "ü"};
    second.createdAt = utc("2026-05-01T10:00:00Z");
    second.startedAt = utc("2026-05-02T11:00:00Z");
    second.dueDate = utc("2026-06-01");
    second.assigneeName = "Bo Ström";
    second.blocked = true;
    EXPECT_EQ(parsed.rows[1], second);
}

// Python's csv module reads what the export writes as the same records: the
// kept file is this project's export, and tools/ticket_export_fixture.py
// wrote down what csv.reader found in it.
TEST_F(TicketCSVExport, PythonsReaderAgrees)
{
    Epic* epic = context.insert(std::make_unique<Epic>("Épic; \"one\"", std::nullopt, std::nullopt));
    epic->setProject(project);
    Person* person = context.insert(std::make_unique<Person>(" Zoë ", std::nullopt));

    // Any change to the tickets of this test changes the export, so both kept files would have to
    // be made again.
    Ticket* a = ticket(1, "Fix \"login\", then ship", done, utc("2026-03-01T09:00:00Z"));
    a->setDetails("line one\r\nline two\nthird\ttabbed");
    a->setPriority(TicketPriority::high);
    a->setEpic(epic);
    a->setTags({"ui", "a,b", "caf\u00E9 \U0001F44D"});
    a->setStartedAt(utc("2026-03-02T10:15:00.9Z"));
    a->setCompletedAt(utc("2026-03-04T16:45:00Z"));
    a->setDueDate(utc("2026-04-01T00:00:00+02:00"));
    a->setAssignee(person);
    a->setBlocked(true);

    // Half a second before 1970 is a negative instant, -0.5, and must be written as 23:59:59 of
    // the day before. The lone quote as a tag checks that a field holding nothing else is still
    // quoted.
    Ticket* b = ticket(2, " padded ", todo, utc("1969-12-31T23:59:59.5Z"));
    b->setDetails("=HYPERLINK(\"x\")");
    b->setTags({"\""});
    b->setArchivedAt(utc("2026-05-01T00:00:00Z"));

    // The third ticket has no title and no column. The export writes it all the same, although the
    // reader would skip such a row.
    ticket(3, "", nullptr, utc("2026-03-05T00:00:00Z"));

    const QString written = TicketCSV::exportTickets(*project);
    // Compared as UTF-8 bytes, so line endings and accented letters count too.
    EXPECT_EQ(written.toStdString(), testData(QStringLiteral("csv/ticket-export.csv")).toStdString());

    // The text is split by the program's own CSV reader and laid out like the kept records, which
    // shows that both readers find the same fields in the same bytes.
    EXPECT_EQ(recordsText(CSV::parse(written, QStringLiteral(","))).toStdString(),
              testData(QStringLiteral("csv/ticket-export.python-records.txt")).toStdString());
}
