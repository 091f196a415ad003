#include "Formats/TicketXLSX.h"

#include "Formats/ISODateTime.h"
#include "Formats/TicketCSV.h"
#include "Formats/TicketCSVError.h"
#include "Formats/TicketFileText.h"
#include "Formats/XLSXWriter.h"
#include "Formats/ZipArchive.h"

#include <gtest/gtest.h>

#include "TestData.h"
#include "XLSXPrinters.h"

namespace {

// A workbook whose first sheet holds the given rows (no relationships part,
// so the default sheet is read).
QByteArray workbookWithRows(const QByteArray& rows)
{
    return ZipArchive::stored({
        {"xl/workbook.xml", "<workbook><sheets><sheet name=\"S\" sheetId=\"1\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"},
    });
}

QByteArray m_inline(const QByteArray& reference, const QByteArray& text)
{
    return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

QByteArray number(const char* reference, const char* value)
{
    return QByteArray("<c r=\"") + reference + "\"><v>" + value + "</v></c>";
}

} // namespace

TEST(TicketXLSX, HeaderKeys)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Due Date", "due_date"}, {"Completed-At", "completed_at"}, {" \tCreated\t", "created"}, {"DONE AT", "done_at"},
        {"due\n", "due\n"},       {"ÉCHÉANCE", "échéance"},
    };
    for (const auto& [header, key] : cases)
        EXPECT_EQ(TicketXLSX::headerKey(header), QString::fromUtf8(key)) << header;
    EXPECT_EQ(TicketXLSX::dateHeaders().size(), 11);
}

TEST(TicketXLSX, DateTexts)
{
    const std::pair<double, const char*> cases[] = {
        {46023, "2026-01-01"},
        {46023.5, "2026-01-01T12:00:00Z"},
        {25569, "1970-01-01"},
        {46023.99999999, "2026-01-02T00:00:00Z"}, // rounds to the whole second
        {46023.541666666664, "2026-01-01T13:00:00Z"},
        {1e300, "1e+300"}, // no instant: the number itself
        {-1e300, "-1e+300"},
    };
    for (const auto& [serial, text] : cases)
        EXPECT_EQ(TicketXLSX::dateText(serial), QString(text)) << serial;

    // Read as a clock in the zone shows it, as the ticket sheet writes it.
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    const struct {
        double serial;
        QTimeZone zone;
        const char* text;
        bool shown = true; // whether the zone's clock ever shows the serial
    } zoned[] = {
        {46023, berlin, "2025-12-31T23:00:00Z"}, // a day's start there is no UTC midnight
        {46023.5, QTimeZone(-12600), "2026-01-01T15:30:00Z"},
        {46023, QTimeZone(0), "2026-01-01"},
        {46320.104166666664, berlin, "2026-10-25T00:30:00Z"},        // 02:30 twice: the first
        {46110.104166666664, berlin, "2026-03-29T01:30:00Z", false}, // 02:30 skipped: past the change
        {1e300, berlin, "1e+300", false},
    };
    for (const auto& c : zoned) {
        EXPECT_EQ(TicketXLSX::dateText(c.serial, c.zone), QString(c.text)) << c.serial << " " << c.zone.id().data();
        // What the writer makes of that instant is the serial read.
        if (const auto instant = ISODateTime::parse(QString(c.text)); instant && c.shown) {
            EXPECT_NEAR(XLSXWriter::serial(*instant, c.zone), c.serial, 1e-9) << c.serial;
        }
    }
}

TEST(TicketXLSX, TurnsTheFirstSheetIntoCsv)
{
    // Columns D and E are none the ticket reader takes: their headers are
    // written, their cells below left empty.
    const QByteArray rows = "<row r=\"3\">" + m_inline("A3", "title") + m_inline("B3", "Due Date")
                            + m_inline("C3", "description") + number("D3", "2024") + m_inline("E3", "say \"hi\", twice")
                            + m_inline("F3", "blocked") + "</row>" + "<row r=\"4\">" + m_inline("A4", "first")
                            + number("B4", "46023") + number("C4", "46023") + number("D4", "46023")
                            + m_inline("E4", "gone") + "<c r=\"F4\" t=\"b\"><v>1</v></c></row>"
                            + "<row r=\"5\"><c r=\"A5\" t=\"e\"><v>#N/A</v></c></row>" + "<row r=\"6\">"
                            + m_inline("A6", "second") + number("B6", "46023.5") + number("C6", "46023.5")
                            + number("D6", "3.0") + "<c r=\"F6\" t=\"b\"><v>0</v></c></row>" + "<row r=\"7\">"
                            + m_inline("A7", "third") + number("C7", "1e15") + number("F7", "-42") + "</row>";
    EXPECT_EQ(TicketXLSX::csv(workbookWithRows(rows)).toStdString(),
              "title,Due Date,description,,\"say \"\"hi\"\", twice\",blocked\n"
              "first,2026-01-01,46023,,,TRUE\n"
              "second,2026-01-01T12:00:00Z,46023.5,,,FALSE\n"
              "third,,1e+15,,,-42\n");
}

TEST(TicketXLSX, StrayValueWidensEveryRow)
{
    // The stray value stands in a column the reader takes nothing from: its
    // row stays, empty, for the reader to skip as a row without a title.
    const QByteArray rows = "<row r=\"1\">" + m_inline("A1", "title") + "</row><row r=\"2\">" + m_inline("A2", "a")
                            + "</row>" + "<row r=\"40\">" + number("Z40", "7") + "</row>";
    const QString expected = "title" + QString(25, u',') + "\na" + QString(25, u',') + "\n" + QString(25, u',') + "\n";
    EXPECT_EQ(TicketXLSX::csv(workbookWithRows(rows)), expected);

    // A header without data rows gives the header line alone.
    EXPECT_EQ(TicketXLSX::csv(workbookWithRows("<row r=\"2\">" + m_inline("B2", "title") + "</row>")), ",title\n");
}

// A sheet whose rows come back above the header is read whole, and then
// gives the same text as the sheet in order.
TEST(TicketXLSX, RowsOutOfOrderGiveTheSameText)
{
    const QByteArray header = "<row r=\"2\">" + m_inline("A2", "title") + m_inline("B2", "notes") + "</row>";
    const QByteArray first = "<row r=\"3\">" + m_inline("A3", "one") + m_inline("B3", "x") + "</row>";
    const QByteArray second = "<row r=\"5\">" + m_inline("B5", "y") + "</row>";
    const QString inOrder = TicketXLSX::csv(workbookWithRows(header + first + second));
    EXPECT_EQ(inOrder, "title,notes\none,\n,\n");
    EXPECT_EQ(TicketXLSX::csv(workbookWithRows(header + second + first)), inOrder);
    EXPECT_EQ(TicketXLSX::csv(workbookWithRows(first + second + header)), inOrder);
    // A cell of the header's row after the rows below it.
    const QByteArray late = "<row r=\"2\">" + m_inline("C2", "tags") + "</row>";
    const QByteArray tagged = "<row r=\"3\">" + m_inline("C3", "a|b") + "</row>";
    EXPECT_EQ(TicketXLSX::csv(workbookWithRows(header + first + tagged + late)), "title,notes,tags\none,,a|b\n");
}

// A workbook has no quotes: its cells come through whole to the ticket
// format, whatever joins the quotes and commas that the CSV text of the
// sheet puts around and inside them.
TEST(TicketXLSX, CellsComeThroughWholeWhateverJoinsTheQuotesAroundThem)
{
    const struct {
        QString title;
        QString description;
    } cells[] = {
        {QStringLiteral("Budget, Q1 \u0600"), QStringLiteral("\u0301accent first, then text")},
        {QStringLiteral("\u0301accent first, then text"), QStringLiteral("Budget, Q1 \u0600")},
        {QStringLiteral("Er sagte \"\u0301hallo\""), QStringLiteral("\u0903\nline \"\u200Dbreak\"\u06DD")},
    };
    QByteArray rows = "<row r=\"1\">" + m_inline("A1", "title") + m_inline("B1", "description") + "</row>";
    int row = 1;
    for (const auto& cell : cells) {
        const QByteArray n = QByteArray::number(++row);
        rows += "<row r=\"" + n + "\">" + m_inline("A" + n, cell.title.toUtf8())
                + m_inline("B" + n, cell.description.toUtf8()) + "</row>";
    }
    const ParsedImport parsed = TicketFileText::rows(workbookWithRows(rows), QStringLiteral("t.xlsx"));
    EXPECT_TRUE(parsed.issues.isEmpty());
    ASSERT_EQ(parsed.rows.size(), qsizetype(std::size(cells)));
    for (qsizetype i = 0; i < parsed.rows.size(); ++i) {
        EXPECT_EQ(parsed.rows[i].title, cells[i].title) << i;
        EXPECT_EQ(parsed.rows[i].details, cells[i].description) << i;
    }
}

TEST(TicketXLSX, EmptySheetsAndReaderErrors)
{
    for (const QByteArray& rows :
         {QByteArray(), QByteArray("<row r=\"1\"><c r=\"A1\" t=\"e\"><v>#REF!</v></c></row>")}) {
        try {
            TicketXLSX::csv(workbookWithRows(rows));
            ADD_FAILURE() << "no error";
        } catch (const TicketCSVError& error) {
            EXPECT_EQ(error, TicketCSVError::empty());
            EXPECT_EQ(error.sentence(), "The file is empty.");
        }
    }
    EXPECT_THROW(TicketXLSX::csv("PK not a zip"), XLSXReadError);
}

TEST(TicketXLSX, WorkbookWrittenByLibreOffice)
{
    // "estimate", "notes" and the untitled columns are none the reader takes.
    EXPECT_EQ(TicketXLSX::csv(testData(QStringLiteral("xlsx/libreoffice_tickets.xlsx"))).toStdString(),
              "title,description,column,priority,created_at,Due Date,estimate,blocked,tags,notes,,\n"
              "Fix login,\"Users can't log in,\nsays \"\"support\"\"\",To "
              "Do,High,2026-01-05T09:30:00Z,2026-02-01,,TRUE,\"auth,web\",,,\n"
              "Ünïcode ✓ 東京,,Done,Low,2025-12-31,,,FALSE,,,,\n"
              "Third,\"  padded  \",Doing,Medium,2026-03-29T01:15:30Z,2026-03-01,,FALSE,,,,\n"
              ",,,,,,,,,,,\n");
}

// XlsxWriter keeps carriage returns and control characters in a workbook as
// "_x000D_" and "_x0001_", and a text that reads as such as "_x005F_x0041_"
// (tools/xlsxwriter_escapes_fixture.py wrote the file): each imports as the
// text that was written.
TEST(TicketXLSX, WorkbookWrittenByXlsxWriterKeepsItsEscapedCharacters)
{
    const ParsedImport parsed =
        TicketFileText::rows(testData(QStringLiteral("xlsx/xlsxwriter_escapes.xlsx")), QStringLiteral("t.xlsx"));
    EXPECT_TRUE(parsed.issues.isEmpty());
    ASSERT_EQ(parsed.rows.size(), 3);
    EXPECT_EQ(parsed.rows[0].title, "Two lines\r\nin CR LF");
    EXPECT_EQ(parsed.rows[0].details, "first line\r\nsecond line\rafter a lone CR");
    EXPECT_EQ(parsed.rows[0].tags, (QStringList{"a", "b"}));
    EXPECT_EQ(parsed.rows[1].title, "_x0041_ stays as written");
    EXPECT_EQ(parsed.rows[1].details, "snake_x0041_case, _x005F_ and _x00e9_");
    EXPECT_EQ(parsed.rows[1].tags, QStringList{"_x0042_"});
    EXPECT_EQ(parsed.rows[2].title, QStringLiteral("\x01\x02"));
    EXPECT_EQ(parsed.rows[2].details, QStringLiteral("tab\there, unit separator \x1F"));
}
