#include "Formats/CSV.h"
#include "Formats/ImportTemplate.h"
#include "Formats/TicketCSV.h"
#include "Formats/TicketCSVError.h"
#include "Formats/TicketFileText.h"
#include "Formats/TicketImport.h"
#include "Formats/TicketSheet.h"
#include "Formats/XLSXReadError.h"
#include "Formats/XLSXReader.h"
#include "Formats/XLSXWriter.h"
#include "Formats/ZipArchive.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Model/ReadBudget.h"
#include "Model/Text.h"
#include "Model/TicketBounds.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>

#include "ImportTestSupport.h"
#include "LargeTicketFiles.h"

namespace {

// A ticket of the import template's 13 columns with its example values, as a
// user fills the template in.
QStringList templateRow(qsizetype n)
{
    QStringList row;
    for (const TemplateField& field : TicketTemplate::fields())
        row.append(field.example);
    row[0] = QStringLiteral("Ticket %1 about the login form").arg(n);
    return row;
}

// A row at a ticket's bound of tags, each tag a short text of its own.
QStringList taggedRow(qsizetype n)
{
    QStringList tags;
    for (qsizetype i = 0; i < TicketBounds::maxTags; ++i)
        tags.append(QStringLiteral("r%1t%2").arg(n).arg(i));
    return {QStringLiteral("Ticket %1").arg(n), {}, {}, {}, {}, tags.join(u'|'), {}, {}, {}, {}, {}, {}, {}};
}

// `rows` tickets made by `row`, as a ticket file of each kind.
struct FileKind {
    const char* label;
    std::function<QByteArray(qsizetype rows, const std::function<QStringList(qsizetype)>& row)> make;
    QString name;
};

const FileKind fileKinds[] = {
    {"CSV",
     [](qsizetype rows, const std::function<QStringList(qsizetype)>& row) {
         CSV::Rows records{TicketTemplate::headers()};
         for (qsizetype n = 1; n <= rows; ++n)
             records.append(row(n));
         return CSV::encode(records, QStringLiteral(",")).toUtf8();
     },
     QStringLiteral("tickets.csv")},
    {"workbook",
     [](qsizetype rows, const std::function<QStringList(qsizetype)>& row) {
         QList<Spreadsheet> sheets = TicketTemplate::spreadsheets({"Backlog"}, {"Docs"}, {"Ada"});
         for (qsizetype n = 1; n <= rows; ++n) {
             QList<SpreadsheetCell> cells;
             for (const QString& value : row(n))
                 cells.append(value.isEmpty() ? SpreadsheetCell::empty() : SpreadsheetCell::text(value));
             sheets[0].rows.append(cells);
         }
         return XLSXWriter::data(sheets, QTimeZone(0));
     },
     QStringLiteral("tickets.xlsx")},
};

using LargeTicketFiles::ownExport;
using LargeTicketFiles::ownText;
using LargeTicketFiles::trackerHeader;
using LargeTicketFiles::trackerWorkbook;

QByteArray teamsWorkbook(qsizetype rows) { return ZipArchive::stored(LargeTicketFiles::teamsWorkbookParts(rows)); }

} // namespace

// What a team or the application itself makes of the import's largest count
// of rows reads whole within the budget of any file: the cells' texts are
// charged as the read keeps them, a shared text once as a text and once for
// each copy of it the rows hold.
TEST(TicketFileBudget, WorkbooksOfOrdinaryRowsReadWholeAtTheImportsLimit)
{
    const qsizetype mostTickets = XLSXReader::maxRows - 1;
    const struct {
        const char* what;
        QByteArray workbook;
        qsizetype rows;
        qsizetype descriptionLength;
    } cases[] = {
        {"a team's sheet", teamsWorkbook(mostTickets), mostTickets, 130},
        {"our own export", ownExport(mostTickets, 130), mostTickets, 130},
        {"long descriptions", ownExport(20'000, 2'000), 20'000, 2'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ReadBudget::forFile(c.workbook.size()), ReadBudget::floor);
        const ParsedImport read = TicketFileText::rows(c.workbook, QStringLiteral("tickets.xlsx"));
        ASSERT_EQ(read.rows.size(), c.rows);
        EXPECT_EQ(read.rows.last().title, ownText(c.rows, "Title", 45));
        EXPECT_EQ(read.rows.last().details, ownText(c.rows, "Description", c.descriptionLength));
        EXPECT_FALSE(read.rows.last().tags.isEmpty());
        EXPECT_TRUE(std::none_of(read.issues.begin(), read.issues.end(), [](const auto& i) { return i.isError; }));
    }
}

// The import's own limit is 100,000 rows of a file, its header among them.
TEST(TicketFileBudget, TheTemplatesOrdinaryRowsReadWholeUpToTheImportsLimit)
{
    const qsizetype mostTickets = CSV::maxRecords - 1;
    for (const FileKind& kind : fileKinds) {
        SCOPED_TRACE(kind.label);
        const ParsedImport read = TicketFileText::rows(kind.make(mostTickets, templateRow), kind.name);
        ASSERT_EQ(read.rows.size(), mostTickets);
        EXPECT_TRUE(read.issues.isEmpty());
        EXPECT_EQ(read.rows.last().title, QStringLiteral("Ticket 99999 about the login form"));
        EXPECT_EQ(read.rows.last().tags, QStringList({"writing", "draft"}));
        if (kind.name.endsWith(QStringLiteral(".csv"))) {
            // What the read keeps and what importing it holds fit one budget.
            const auto container = Persistence::makeContainer(true);
            ModelContext& context = container->mainContext();
            Project* project = context.insert(std::make_unique<Project>("Plan", "PLN", utc("2026-01-01")));
            context.insert(std::make_unique<BoardColumn>("Backlog", 0, ColumnType::backlog, std::nullopt))
                ->setProject(project);
            EXPECT_EQ(importTickets(context, read, *project, utc("2026-06-01"), false).imported, mostTickets);
        }

        try {
            TicketFileText::rows(kind.make(mostTickets + 1, templateRow), kind.name);
            ADD_FAILURE() << "read past the import's limit";
        } catch (const CSVError& error) {
            EXPECT_EQ(error, CSVError::tooManyRecords());
        } catch (const XLSXReadError& error) {
            EXPECT_EQ(error.detail(), "the first sheet is longer than 100,000 rows");
        }
    }
}

// A thousand rows of a thousand distinct short tags: every row at a ticket's
// bound, each tag a text and a list entry of its own.
TEST(TicketFileBudget, RowsAtATicketsBoundOfTagsReadWholeAndImport)
{
    for (const FileKind& kind : fileKinds) {
        SCOPED_TRACE(kind.label);
        const ParsedImport read = TicketFileText::rows(kind.make(1'000, taggedRow), kind.name);
        ASSERT_EQ(read.rows.size(), 1'000);
        EXPECT_TRUE(read.issues.isEmpty());
        EXPECT_EQ(read.rows.last().tags.size(), TicketBounds::maxTags);
        EXPECT_EQ(read.rows.last().tags.last(), QStringLiteral("r1000t999"));

        const auto container = Persistence::makeContainer(true);
        ModelContext& context = container->mainContext();
        Project* project = context.insert(std::make_unique<Project>("Tags", "TAG", utc("2026-01-01")));
        context.insert(std::make_unique<BoardColumn>("To Do", 0, ColumnType::backlog, std::nullopt))
            ->setProject(project);
        const ImportReport report = importTickets(context, read, *project, utc("2026-06-01"), false);
        EXPECT_EQ(report.imported, 1'000);
        EXPECT_EQ(report.errorCount(), 0);
    }
}

TEST(TicketFileBudget, TextsAtTheTextBoundReadWholeAndALongerOneIsRefused)
{
    const QString atBound(Text::maxReadLength, u'd');
    const QStringList header{QStringLiteral("title"), QStringLiteral("description")};
    CSV::Rows records{header};
    for (int n = 0; n < 20; ++n)
        records.append({QStringLiteral("Long %1").arg(n), atBound});
    const ParsedImport read = TicketCSV::parse(CSV::encode(records, QStringLiteral(",")));
    ASSERT_EQ(read.rows.size(), 20);
    EXPECT_EQ(read.rows.last().details, atBound);

    records.append({QStringLiteral("Longer"), atBound + u'd'});
    EXPECT_THROW(TicketCSV::parse(CSV::encode(records, QStringLiteral(","))), CSVError);
}

// A file of short values costs far more as rows than as bytes: counted as
// it is read, it is refused before it outgrows its budget, and a file of as
// many characters in longer values reads within the same budget.
TEST(TicketFileBudget, AFileOfTinyValuesIsRefusedBeforeItOutgrowsItsBudget)
{
    // 3,000 rows of 1,000 one-letter tags, each row's first tag its own
    // number: 6 MB of file, about 170 MB as rows.
    const QString letters = QStringList(TicketBounds::maxTags - 1, QStringLiteral("a")).join(u'|');
    const QString longWord(letters.size() + 1, u'a');
    QString tinyTags = QStringLiteral("title,tags\n");
    QString longTags = tinyTags;
    for (int n = 0; n < 3'000; ++n) {
        const QString number = QString::number(n).rightJustified(4, u'0');
        tinyTags += QStringLiteral("T,") + number + u'|' + letters + u'\n';
        longTags += QStringLiteral("T,") + number + longWord + u'\n';
    }
    ASSERT_EQ(longTags.size(), tinyTags.size());

    const qint64 budget = 4 * tinyTags.size() + 64 * ReadBudget::mebibyte;
    try {
        TicketCSV::parseWithin(tinyTags, budget);
        ADD_FAILURE() << "read a file of tiny values past its budget";
    } catch (const TicketCSVError& error) {
        EXPECT_EQ(error, TicketCSVError::tooLarge());
        EXPECT_EQ(error.sentence(), "The file holds too many values (fields and tags) to read at once. Split it into "
                                    "smaller files and import them one by one.");
    }
    EXPECT_EQ(TicketCSV::parseWithin(longTags, budget).rows.size(), 3'000);

    // Within the budget of any file the tiny values read too.
    EXPECT_EQ(TicketFileText::rows(tinyTags.toUtf8(), QStringLiteral("tags.csv")).rows.size(), 3'000);
}

// Rows that name the same text of tags, as a workbook's rows naming one shared
// string do, hold one list of tags between them and are charged for it once:
// the import's largest count of rows reads within the budget of any file.
TEST(TicketFileBudget, RowsNamingOneTextOfTagsShareItsTags)
{
    // One-letter tags, so that the sheet's cells stay within what a sheet may
    // hold.
    const auto tagText = [](char letter, qsizetype count) { return QByteArrayList(count, {1, letter}).join('|'); };
    // Shared strings 0 and 1 are the header; the rows name 2 and 3 in turn,
    // 150 tags each, and every thousandth row 4, a text past a ticket's bound.
    const QByteArray strings = "<si><t>title</t></si><si><t>tags</t></si><si><t>" + tagText('a', 150)
                               + "</t></si><si><t>" + tagText('b', 150) + "</t></si><si><t>"
                               + tagText('c', TicketBounds::maxTags + 1) + "</t></si>";
    const qsizetype mostTickets = CSV::maxRecords - 1;
    const auto stringOfRow = [](qsizetype n) { return n % 1'000 == 0 ? 4 : 2 + n % 2; };
    QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                       "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>";
    for (qsizetype n = 1; n <= mostTickets; ++n) {
        const QByteArray r = QByteArray::number(n + 1);
        sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + QByteArray::number(n) + "</v></c><c r=\"B" + r
                 + "\" t=\"s\"><v>" + QByteArray::number(stringOfRow(n)) + "</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    const QByteArray workbook = ZipArchive::stored({
        {"xl/workbook.xml", XLSXWriter::workbook({Spreadsheet{"T", {}, {}, {}, {}, 0, false, false}}).toUtf8()},
        {"xl/_rels/workbook.xml.rels", XLSXWriter::workbookRelationships(1).toUtf8()},
        {"xl/sharedStrings.xml",
         "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + strings + "</sst>"},
        {"xl/worksheets/sheet1.xml", sheet},
    });
    ASSERT_EQ(ReadBudget::forFile(workbook.size()), ReadBudget::floor);

    const ParsedImport read = TicketFileText::rows(workbook, QStringLiteral("tags.xlsx"));
    ASSERT_EQ(read.rows.size(), mostTickets);
    EXPECT_EQ(read.rows.last().title, QStringLiteral("99999"));
    EXPECT_EQ(read.issues.size(), mostTickets / 1'000);
    EXPECT_EQ(read.issues.last(),
              (ImportIssue{99'001, "The row has more than 1000 tags; the first 1000 were kept.", false}));
    const QStringList& b = read.rows.first().tags;
    const QStringList& a = read.rows.at(1).tags;
    const QStringList& c = read.rows.at(999).tags;
    EXPECT_EQ(a, QStringList(150, QStringLiteral("a")));
    EXPECT_EQ(b, QStringList(150, QStringLiteral("b")));
    EXPECT_EQ(c, QStringList(TicketBounds::maxTags, QStringLiteral("c")));
    EXPECT_FALSE(a.isSharedWith(b));
    for (const ImportedRow& row : read.rows) {
        const QStringList& named = stringOfRow(row.title.toLongLong()) == 4 ? c : row.title.toLongLong() % 2 ? b : a;
        if (!row.tags.isSharedWith(named)) {
            ADD_FAILURE() << "row " << row.rowNumber << " holds tags of its own";
            break;
        }
    }
}

// Every row is charged with what importing it will hold beside it, so that a
// file the read takes is one the import can hold within the same budget.
TEST(TicketFileBudget, TheReadChargesWhatImportingItsRowsWillHold)
{
    const qsizetype rows = 20'000;
    const QString text = QStringLiteral("title\n") + QStringLiteral("T\n").repeated(rows);
    const qint64 textCost = ReadBudget::textCost(text);
    // Far more than the rows of one letter cost as rows, far less than that
    // and the import's share together.
    const qint64 rowsAlone = 1'000 * rows;
    ASSERT_LT(rowsAlone, rows * importCostPerRow);
    EXPECT_THROW(TicketCSV::parseWithin(text, textCost + rowsAlone), TicketCSVError);
    EXPECT_THROW(TicketCSV::parseWithin(text, textCost + rows * importCostPerRow), TicketCSVError);
    EXPECT_EQ(TicketCSV::parseWithin(text, textCost + rowsAlone + rows * importCostPerRow).rows.size(), rows);
}

// The record being read is held besides what the read keeps of it: a field
// the file has and the tickets do not (a column the import does not know)
// costs all the same.
TEST(TicketFileBudget, TheRecordBeingReadCountsAgainstTheBudget)
{
    const QString text = QStringLiteral("title,notes\nT,") + QString(Text::maxReadLength, u'n') + u'\n';
    const qint64 textCost = ReadBudget::textCost(text);
    const qint64 fieldCost = ReadBudget::textCost(Text::maxReadLength);
    EXPECT_THROW(TicketCSV::parseWithin(text, textCost + fieldCost / 2), TicketCSVError);
    EXPECT_EQ(TicketCSV::parseWithin(text, textCost + 2 * fieldCost).rows.size(), 1);
}

namespace {

// What the heap has handed out and not taken back, mapped blocks among them.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

} // namespace

// What a read charges covers what its rows and their import then hold: the
// rows, the tickets with their events in the context, and what the store
// keeps of them. A read of the largest count of the import's heaviest rows,
// finished tickets of three column events each, and their import into a store
// on disk, measured by the heap: the read refuses the file within any less.
TEST(TicketFileBudget, TheReadChargesAtLeastWhatItsRowsAndTheirImportHold)
{
    const qsizetype mostTickets = CSV::maxRecords - 1;
    QString text = QStringLiteral("title,column,created_at,started_at,completed_at\n");
    for (qsizetype n = 1; n <= mostTickets; ++n)
        text += QStringLiteral("Ticket %1 of the release,Done,2026-01-05T09:00:00Z,2026-01-06T09:00:00Z,"
                               "2026-01-08T17:00:00Z\n")
                    .arg(n);
    text.squeeze();

    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    qint64 held = 0;
    {
        const qint64 before = heapInUse();
        const auto container = Persistence::openContainer(folder.filePath(QStringLiteral("store.sqlite")));
        ModelContext& context = container->mainContext();
        Project* project = context.insert(std::make_unique<Project>("Release", "REL", utc("2026-01-01")));
        const std::pair<const char*, ColumnType> columns[] = {
            {"Backlog", ColumnType::backlog}, {"Doing", ColumnType::inProgress}, {"Done", ColumnType::done}};
        for (int i = 0; i < 3; ++i)
            context.insert(std::make_unique<BoardColumn>(columns[i].first, i, columns[i].second, std::nullopt))
                ->setProject(project);
        context.save();
        const ParsedImport read = TicketCSV::parse(text);
        ASSERT_EQ(importTickets(context, read, *project, utc("2026-06-01"), false).imported, mostTickets);
        held = heapInUse() - before;
    }
    EXPECT_THROW(TicketCSV::parseWithin(text, ReadBudget::textCost(text) + held - 1), TicketCSVError);
    EXPECT_EQ(TicketCSV::parseWithin(text, ReadBudget::forFile(text.size())).rows.size(), mostTickets);
}

// The tags fields the read keeps to compare with the next rows' are charged
// while they are kept, and no longer: a file of long distinct tags fields is
// charged for the last few of them beside its rows, not for every one.
TEST(TicketFileBudget, TheFieldsKeptToShareTagsAreChargedWhileKept)
{
    const qsizetype rows = 400;
    const qsizetype tagLength = 10'000;
    QString text = QStringLiteral("title,tags\n");
    for (qsizetype n = 0; n < rows; ++n)
        text +=
            QStringLiteral("T,") + QString::number(n).rightJustified(5, u'0') + QString(tagLength - 5, u't') + u'\n';
    text.squeeze();
    const qint64 fieldCost = ReadBudget::textCost(tagLength);
    const QStringList oneTag{QString(tagLength, u't')};
    // What the rows keep, each with its one long tag, and the last record: a
    // little more than the read charges for them (the list of rows has room
    // for at most twice as many), far less than a field a row.
    const qint64 rowsCost = ReadBudget::textCost(text)
                            + rows
                                  * (ReadBudget::textCost(1) + ReadBudget::listCost(oneTag) + importCostPerRow
                                     + 2 * qint64(sizeof(ImportedRow)))
                            + ReadBudget::listCost({QStringLiteral("T"), oneTag.first()});
    // A window of the last fields, however many rows there are, but not a
    // field a row. A field read a character at a time may have room for
    // twice its length, and so may the record's.
    const qint64 windowOfFields = 16 * fieldCost;
    const qint64 atMost = rowsCost + 2 * windowOfFields + 2 * fieldCost + 64 * 1024;
    ASSERT_GT(rowsCost + rows * fieldCost / 2, atMost);
    EXPECT_THROW(TicketCSV::parseWithin(text, rowsCost), TicketCSVError);
    EXPECT_EQ(TicketCSV::parseWithin(text, atMost).rows.size(), rows);
}

namespace {

// The least budget within which `read` takes the workbook.
qint64 leastBudget(const std::function<void(qint64 budget)>& read)
{
    qint64 refused = 0;
    qint64 enough = ReadBudget::floor;
    while (enough - refused > 1) {
        const qint64 middle = refused + (enough - refused) / 2;
        try {
            read(middle);
            enough = middle;
        } catch (const XLSXReadError& error) {
            EXPECT_EQ(error, XLSXReadError::tooLarge());
            refused = middle;
        }
    }
    return enough;
}

// The least budget within which the first sheet reads, taking `columns`.
qint64 leastBudget(const QByteArray& workbook, const QList<qsizetype>& columns)
{
    const XLSXReader::ColumnChoice choose = [&](const XLSXReader::Row&) { return columns; };
    return leastBudget([&](qint64 budget) { XLSXReader::firstSheet(workbook, choose, budget); });
}

QByteArray inlineCell(const QByteArray& reference, const QByteArray& text)
{
    return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// A workbook of a header of two columns, "title" and "notes", and a row of
// `cells` for each of `rows`.
QByteArray sheetOfRows(qsizetype rows, const std::function<QByteArray(const QByteArray& row)>& cells)
{
    QByteArray sheet =
        "<worksheet><sheetData><row r=\"1\">" + inlineCell("A1", "title") + inlineCell("B1", "notes") + "</row>";
    for (qsizetype n = 2; n <= rows + 1; ++n) {
        const QByteArray r = QByteArray::number(n);
        sheet += "<row r=\"" + r + "\">" + cells(r) + "</row>";
    }
    sheet += "</sheetData></worksheet>";
    return ZipArchive::stored({
        {"xl/workbook.xml", "<workbook><sheets><sheet name=\"S\" sheetId=\"1\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml", sheet},
    });
}

} // namespace

// A tracker's export of 10,000 tickets in 250 columns, most of them custom
// fields the import does not read and nearly all empty, imports whole as CSV
// and as a workbook: what the read keeps of it is the columns it reads.
TEST(TicketFileBudget, ATrackersWideExportImportsWhole)
{
    const qsizetype tickets = 10'000;
    const qsizetype columns = 250;
    const QString text = LargeTicketFiles::trackerCSV(tickets, columns);
    const QByteArray workbook = trackerWorkbook(tickets, columns);

    const auto container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    const std::pair<QByteArray, QString> files[] = {{text.toUtf8(), QStringLiteral("export.csv")},
                                                    {workbook, QStringLiteral("export.xlsx")}};
    for (const auto& [bytes, name] : files) {
        SCOPED_TRACE(name.toStdString());
        const ParsedImport read = TicketFileText::rows(bytes, name);
        ASSERT_EQ(read.rows.size(), tickets);
        const ImportedRow& last = read.rows.last();
        EXPECT_EQ(last.title, QStringLiteral("Ticket 10000 of the tracker"));
        EXPECT_EQ(last.columnName, QStringLiteral("Backlog"));
        EXPECT_EQ(last.priority, TicketPriority::high);
        EXPECT_EQ(last.assigneeName, QStringLiteral("Ada"));
        EXPECT_EQ(last.tags, QStringList({"web", "t4"}));
        EXPECT_EQ(last.createdAt, utc("2026-01-05T09:00:00Z"));
        // The header names each column it ignores, and nothing else is amiss.
        ASSERT_EQ(read.issues.size(), columns - 7);
        EXPECT_EQ(read.issues.first(),
                  (ImportIssue{1, "Column \"Issue key\" is not recognised and was ignored.", false}));
        EXPECT_EQ(read.issues.last().rowNumber, 1);

        Project* project = context.insert(
            std::make_unique<Project>(name, name.endsWith(QStringLiteral(".csv")) ? "CSV" : "XLS", utc("2026-01-01")));
        context.insert(std::make_unique<BoardColumn>("Backlog", 0, ColumnType::backlog, std::nullopt))
            ->setProject(project);
        context.insert(std::make_unique<BoardColumn>("Done", 1, ColumnType::done, std::nullopt))->setProject(project);
        EXPECT_EQ(importTickets(context, read, *project, utc("2026-06-01"), false).imported, tickets);
    }

    // What the CSV read keeps is its text and rows, not a field of each
    // column: a budget of those holds it, one of less refuses it.
    const qint64 rowsCost = ReadBudget::textCost(text) + tickets * (importCostPerRow + 1'024);
    ASSERT_LT(rowsCost, ReadBudget::textCost(text) + tickets * columns * qint64(sizeof(QString)));
    EXPECT_EQ(TicketCSV::parseWithin(text, rowsCost).rows.size(), tickets);
    EXPECT_THROW(TicketCSV::parseWithin(text, ReadBudget::textCost(text) + tickets * importCostPerRow / 2),
                 TicketCSVError);

    // The workbook's sheet laid out whole takes more than the budget within
    // which it reads for the import.
    const QList<qsizetype> readColumns = TicketCSV::columnsRead(trackerHeader(columns));
    ASSERT_EQ(readColumns, QList<qsizetype>({1, 2, 3, 4, 5, 7, 8}));
    const qint64 least = leastBudget(workbook, readColumns);
    EXPECT_LT(least, ReadBudget::bytesCost(workbook.size()) + XLSXReader::parserCost + 32 * ReadBudget::mebibyte);
    try {
        XLSXReader::firstSheetRows(workbook, least);
        ADD_FAILURE() << "laid the sheet out whole within the budget of what the import keeps";
    } catch (const XLSXReadError& error) {
        EXPECT_EQ(error, XLSXReadError::tooLarge());
    }
}

// Below the header a read keeps, and is charged for, the cells of the
// columns it takes; of each other column it is charged a separator a row, for
// the line the row becomes, and of each row it keeps, its place and cells.
TEST(TicketFileBudget, ASheetIsChargedForTheColumnsItKeeps)
{
    const qsizetype rows = 500;
    const QByteArray longText(10'000, 'n');
    const QList<qsizetype> titles{0};
    const QList<qsizetype> both{0, 1};
    const auto titled = [](const QByteArray& r) { return inlineCell("A" + r, "T" + r); };
    const QByteArray base = sheetOfRows(rows, titled);
    const QByteArray withNotes =
        sheetOfRows(rows, [&](const QByteArray& r) { return titled(r) + inlineCell("B" + r, longText); });
    const qint64 bytesMore = ReadBudget::bytesCost(withNotes.size()) - ReadBudget::bytesCost(base.size());
    const qint64 baseCost = leastBudget(base, titles);

    // Left out, a long text costs its bytes in the file alone (the header
    // has made the lines as wide already).
    const qint64 leftOut = leastBudget(withNotes, titles) - baseCost;
    EXPECT_GE(leftOut, bytesMore);
    EXPECT_LE(leftOut, bytesMore + 64 * 1024);
    // Kept, it costs as a text and again as its copy in the row's line.
    const qint64 kept = leastBudget(withNotes, both) - leastBudget(base, both);
    EXPECT_GE(kept, bytesMore + rows * (ReadBudget::textCost(longText.size()) + longText.size() * 2));

    // A value far to the right makes every line as wide: a separator for
    // each column between, none of them kept.
    const QByteArray near =
        sheetOfRows(rows, [&](const QByteArray& r) { return titled(r) + inlineCell("C" + r, "x"); });
    const QByteArray far =
        sheetOfRows(rows, [&](const QByteArray& r) { return titled(r) + inlineCell("CV" + r, "x"); });
    const qint64 wider = leastBudget(far, titles) - leastBudget(near, titles);
    const qint64 separators = (rows + 1) * (100 - 3) * qint64(sizeof(char16_t));
    EXPECT_GE(wider, separators);
    EXPECT_LE(wider, separators + ReadBudget::bytesCost(far.size()) - ReadBudget::bytesCost(near.size()) + 1'024);

    // A row whose values all stand in columns left out is kept all the same,
    // with a place for each column taken.
    const auto notes = [](const QByteArray& r) { return inlineCell("B" + r, "x"); };
    const QByteArray oneRow = sheetOfRows(1, notes);
    const QByteArray notesOnly = sheetOfRows(rows, notes);
    const qint64 placed = leastBudget(notesOnly, titles) - leastBudget(oneRow, titles)
                          - (ReadBudget::bytesCost(notesOnly.size()) - ReadBudget::bytesCost(oneRow.size()));
    EXPECT_GE(placed, (rows - 1)
                          * (ReadBudget::arrayCost(1, sizeof(std::optional<XLSXReader::Cell>))
                             + ReadBudget::entryCost<XLSXReader::Row> + qint64(sizeof(XLSXReader::Row))));
    // Rows that come back above the header are read again whole: what the
    // first read charged goes with what it held.
    const QByteArray late = sheetOfRows(rows, [&](const QByteArray& r) {
        return inlineCell("A" + r, longText) + (r.toInt() == rows + 1 ? inlineCell("C1", "tags") : QByteArray());
    });
    const qint64 whole = leastBudget([&](qint64 budget) { XLSXReader::firstSheetRows(late, budget); });
    EXPECT_LE(leastBudget(late, titles), whole + 64 * 1024);
    const XLSXReader::Sheet sheet = XLSXReader::firstSheet(notesOnly, [&](const XLSXReader::Row&) { return titles; });
    ASSERT_EQ(sheet.rows.size(), rows);
    EXPECT_EQ(sheet.rows.last(), XLSXReader::Row(1));
    EXPECT_EQ(sheet.width, 2);
}
