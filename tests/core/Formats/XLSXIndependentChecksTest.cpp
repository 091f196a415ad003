// Workbooks checked by programs of other makers. The samples our writer makes
// were opened by `unzip -t`, openpyxl and LibreOffice, and the workbooks those
// programs wrote were read by openpyxl; what they saw is kept beside them in
// tests/data/xlsx (tools/check_xlsx_with_other_programs.sh regenerates all of
// it). These tests hold our writer to the bytes that were checked and our
// reader to what the other programs read.

#include "Formats/XLSXReader.h"
#include "Formats/XLSXWriter.h"
#include "Formats/ZipArchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "XLSXPrinters.h"

namespace {

// The macro has to expand to a string literal, since it is joined to "/xlsx/" at compile time. The
// trailing slash matters because file names are appended without a separator.
const QString dataFolder = QStringLiteral(VENDRIMO_TEST_DATA "/xlsx/");

// A file that cannot be opened records a failure but does not stop the test: the caller gets an
// empty array and goes on, so its own comparisons usually fail as well. The first message names
// the cause.
QByteArray readFile(const QString& name)
{
    QFile file(dataFolder + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// Text that is not valid JSON, or whose top level is not an object, gives an empty object. Lookups
// in it then yield undefined values, which the checks below report as wrong values rather than as
// a parse error.
QJsonObject readJson(const QString& name) { return QJsonDocument::fromJson(readFile(name)).object(); }

Instant utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return Instant::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC));
}

// One sheet with every kind of cell and both kinds of list validation.
Spreadsheet ticketsSample()
{
    using C = SpreadsheetCell;
    // Changing anything here changes the bytes of written_tickets.xlsx, so the sample and the
    // reports kept for it must then be regenerated together. Several entries are edge cases that
    // the tests below look up by cell: a title with ":" and "/", a row without cells (sheet row
    // 4), a row one cell longer than the header (H5), and only three widths for eight columns.
    return Spreadsheet{
        "Tickets: Q1/Q2",
        {"title", "description", "priority", "created_at", "due_date", "points", "note"},
        {
            {C::text("Fix login & \"remember me\""), C::wrapped("Line one\nLine two, with comma"), C::text("High"),
             C::dateTime(utc(2026, 3, 1, 9, 30)), C::day(utc(2026, 2, 28, 23, 30)), C::number(3),
             C::text("ünïcødé ✓ 😀")},
            {C::text("Second"), C::text(""), C::text("Low"), C::dateTime(utc(2025, 12, 31, 23, 59)), C::empty(),
             C::number(2.5), C::heading("section")},
            {},
            {C::text("  spaced  "), C::empty(), C::empty(), C::empty(), C::empty(), C::number(-1e15), C::empty(),
             C::text("beyond the header")},
        },
        {48, 60, 12},
        {
            {2, CellValidation::Kind::list({"Low", "Medium", "High", "Urgent"}), true, "Priority", "Pick one",
             "Unknown priority", "Use one of the four priorities."},
            {6, CellValidation::Kind::list({"a", "b & c"}), false, "", "", "", ""},
        },
        10,
        true,
        false,
    };
}

// Three sheets as an import template has them: text columns, lists taken
// from another sheet, and hints.
QList<Spreadsheet> templateSample()
{
    using C = SpreadsheetCell;
    // The "0012" is there to show that leading zeros survive in a text column. The two list ranges
    // point into the "Lists" sheet below: $A$2:$A$4 covers its three column names and $B$2:$B$3
    // its two people, both starting under the header.
    Spreadsheet tickets{"Tickets",
                        {"title", "column", "assignee", "tags"},
                        {{C::text("Example"), C::text("To Do"), C::text("Ana"), C::text("0012")}},
                        {40, 16, 16, 24},
                        {
                            {1, CellValidation::Kind::listFromRange("Lists!$A$2:$A$4"), true, "Column",
                             "A board column", "Unknown column", "Pick a column of the board."},
                            {2, CellValidation::Kind::listFromRange("Lists!$B$2:$B$3"), false, "", "", "", ""},
                            {3, CellValidation::Kind::hintOnly(), true, "Tags", "Separate tags with commas.", "", ""},
                        },
                        200,
                        true,
                        true};
    // Adding or removing an entry here means adjusting the ranges written out in the first sheet's
    // validations, as nothing derives them from these rows. The last row has one cell only, so the
    // second list is shorter than the first.
    Spreadsheet lists{"Lists",
                      {"columns", "people"},
                      {{C::text("To Do"), C::text("Ana")}, {C::text("Doing"), C::text("Bo")}, {C::text("Done")}},
                      {20, 20},
                      {},
                      0,
                      false,
                      true};
    Spreadsheet help{"How to import",
                     {"Column", "Meaning"},
                     {{C::heading("Required"), C::empty()},
                      {C::text("title"), C::wrapped("The ticket's title.\nEvery row needs one.")}},
                     {20, 80},
                     {},
                     0,
                     false,
                     false};
    // The order counts: the openpyxl checks pick the sheets by index 0, 1 and 2, and the CSV
    // checked for LibreOffice holds the first one.
    return {tickets, lists, help};
}

// A fixed offset of one hour east of UTC, without daylight saving, so the samples do not depend on
// the machine's zone. It shifts 09:30 UTC to 10:30 and moves 23:30 UTC on 28 February to 1 March,
// which the expected dates below rely on.
const QTimeZone sampleZone(3600);

// This must return void, because a failing ASSERT_TRUE leaves the function with a plain return.
void writeOrCompare(const QString& name, const QByteArray& written)
{
    // It is enough that the variable is set, even to an empty value. In this mode the samples are
    // overwritten and nothing is compared, so a passing run says nothing about the writer until
    // the other programs have checked the new files.
    if (qEnvironmentVariableIsSet("VENDRIMO_WRITE_XLSX_SAMPLES")) {
        QFile file(dataFolder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(written);
        return;
    }
    // Comparing inside EXPECT_TRUE keeps a mismatch to the file's name instead of printing the
    // contents of two archives.
    EXPECT_TRUE(written == readFile(name)) << name.toStdString() << " differs from the copy the other programs checked";
}

// A cell missing from the report comes back as an undefined value, which reads as "" or 0 when
// converted. Checks for an absent cell must therefore ask isUndefined(), as the one for B3 does.
QJsonValue cellOf(const QJsonObject& sheet, const char* reference)
{
    return sheet.value("cells").toObject().value(reference);
}

// A files archive as a development pack has one: folders, non-ASCII names,
// an empty file and binary data.
QList<ZipArchive::Entry> filesSample()
{
    // The loop fills every byte, so nothing uninitialized reaches the archive. The size is above
    // 65,535, so it does not fit in 16 bits.
    QByteArray binary(70'000, Qt::Uninitialized);
    // The pattern is computed, not random, so the entry and its checksum are the same on every
    // run. Values stay within 0 to 250: byte 1 is 7919 % 251 = 138, byte 2 is 15838 % 251 = 25.
    for (qsizetype i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7919) % 251);
    return {{QStringLiteral("TKT-12 Login/Entwürfe/Übersicht é.txt"), "Grüße\n"},
            {QStringLiteral("TKT-12 Login/empty.txt"), {}},
            {QStringLiteral("TKT-7 日本/画像.bin"), binary},
            {QStringLiteral("readme.txt"), "plain"}};
}

} // namespace

// The comparison is byte for byte, so it holds only while the output depends on nothing but the
// sample and the zone. This test ties the current writer to the stored reports: the tests that
// follow read only those reports and would still pass if the writer changed.
TEST(XLSXIndependentChecks, WrittenSamplesAreTheCheckedOnes)
{
    writeOrCompare("written_files.zip", ZipArchive::stored(filesSample()));
    writeOrCompare("written_tickets.xlsx", XLSXWriter::data(ticketsSample(), sampleZone));
    writeOrCompare("written_template.xlsx", XLSXWriter::data(templateSample(), sampleZone));
}

TEST(XLSXIndependentChecks, UnzipAndZipfileReadTheFilesArchive)
{
    const QString report = QString::fromUtf8(readFile("written_files.unzip.txt"));
    EXPECT_TRUE(report.contains("No errors detected in compressed data of written_files.zip.")) << report.toStdString();
    // One "OK" line for each of the four entries, the empty one included.
    EXPECT_EQ(report.count("   OK\n"), 4);
    // Sizes count UTF-8 bytes, not characters: "Grüße" and its line end are six characters but 8
    // bytes, as ü and ß take two each.
    EXPECT_EQ(QString::fromUtf8(readFile("written_files.zipfile.txt")),
              "bad entry: None\n"
              "TKT-12 Login/Entwürfe/Übersicht é.txt 8 152e9449 utf-8\n"
              "TKT-12 Login/empty.txt 0 00000000 utf-8\n"
              "TKT-7 日本/画像.bin 70000 4f5c9427 utf-8\n"
              "readme.txt 5 192062cf utf-8\n");
}

TEST(XLSXIndependentChecks, OpenpyxlSawTheValuesAndValidations)
{
    const QJsonObject tickets = readJson("written_tickets.openpyxl.json");
    EXPECT_TRUE(tickets.value("unzip_ok").toBool());
    const QJsonObject sheet = tickets.value("sheets").toArray().at(0).toObject();
    // The sample's title is "Tickets: Q1/Q2"; the colon and the slash are dropped from the sheet's
    // name.
    EXPECT_EQ(sheet.value("title").toString(), "Tickets Q1Q2");
    EXPECT_EQ(sheet.value("freeze_panes").toString(), "A2");
    // The range reaches column H and row 5: it takes in the cell beyond the seven headers and
    // counts the blank row 4.
    EXPECT_EQ(sheet.value("auto_filter").toString(), "A1:H5");
    EXPECT_EQ(cellOf(sheet, "A2").toString(), "Fix login & \"remember me\"");
    EXPECT_EQ(cellOf(sheet, "B2").toString(), "Line one\nLine two, with comma");
    EXPECT_EQ(cellOf(sheet, "D2").toString(), "datetime 2026-03-01T10:30:00");
    // The instant is 23:30 UTC on 28 February, already 00:30 on 1 March in the sample zone. A day
    // cell takes the zone's date and drops the time, so converting in UTC would give the wrong day
    // here.
    EXPECT_EQ(cellOf(sheet, "E2").toString(), "datetime 2026-03-01T00:00:00");
    EXPECT_EQ(cellOf(sheet, "F2").toDouble(), 3);
    EXPECT_EQ(cellOf(sheet, "G2").toString(), "ünïcødé ✓ 😀");
    EXPECT_EQ(cellOf(sheet, "D3").toString(), "datetime 2026-01-01T00:59:00");
    EXPECT_EQ(cellOf(sheet, "F3").toDouble(), 2.5);
    EXPECT_EQ(cellOf(sheet, "G3").toString(), "section");
    // An empty text leaves no value in the sheet, so B3 is absent from the report rather than an
    // empty string.
    EXPECT_TRUE(cellOf(sheet, "B3").isUndefined());
    EXPECT_EQ(cellOf(sheet, "A5").toString(), "  spaced  ");
    EXPECT_EQ(cellOf(sheet, "F5").toDouble(), -1e15);
    EXPECT_EQ(sheet.value("column_widths").toObject().value("A").toDouble(), 48);
    // The sample gives widths for the first three columns only; H shows the width used for the
    // rest.
    EXPECT_EQ(sheet.value("column_widths").toObject().value("H").toDouble(), 14);
    EXPECT_EQ(cellOf(sheet, "H5").toString(), "beyond the header");
    EXPECT_EQ(sheet.value("styles").toObject().value("A1").toString(), "bold fill FFD9E2F3");
    EXPECT_EQ(sheet.value("styles").toObject().value("E2").toString(), "yyyy\\-mm\\-dd");
    EXPECT_EQ(sheet.value("styles").toObject().value("D2").toString(), "yyyy\\-mm\\-dd\\ hh:mm");
    EXPECT_EQ(sheet.value("styles").toObject().value("B2").toString(), "wrap top");

    const QJsonArray validations = sheet.value("validations").toArray();
    // Stops the test here if the count is wrong, since the lines below index into the array.
    ASSERT_EQ(validations.size(), 2);
    // Column index 2 is C, and the sample's 10 validated rows start under the header, so they run
    // from row 2 to row 11.
    EXPECT_EQ(validations[0].toObject().value("sqref").toString(), "C2:C11");
    EXPECT_EQ(validations[0].toObject().value("formula1").toString(), "\"Low,Medium,High,Urgent\"");
    EXPECT_EQ(validations[0].toObject().value("errorStyle").toString(), "stop");
    EXPECT_EQ(validations[0].toObject().value("error").toString(), "Use one of the four priorities.");
    EXPECT_EQ(validations[0].toObject().value("prompt").toString(), "Pick one");
    EXPECT_EQ(validations[1].toObject().value("formula1").toString(), "\"a,b & c\"");
    // The flag after the list decides this: true in the first validation gives "stop", false here
    // gives "warning".
    EXPECT_EQ(validations[1].toObject().value("errorStyle").toString(), "warning");

    const QJsonArray m_template = readJson("written_template.openpyxl.json").value("sheets").toArray();
    ASSERT_EQ(m_template.size(), 3);
    const QJsonObject first = m_template[0].toObject();
    // Read as a string with its zeros; a numeric cell would have come back as 12.
    EXPECT_EQ(cellOf(first, "D2").toString(), "0012");
    EXPECT_EQ(first.value("styles").toObject().value("D2").toString(), "@");
    // The text format is set on the column as well as on the filled cells, so it also covers rows
    // that have no cells yet.
    EXPECT_EQ(first.value("column_styles").toObject().value("A").toString(), "@");
    const QJsonArray listValidations = first.value("validations").toArray();
    ASSERT_EQ(listValidations.size(), 3);
    EXPECT_EQ(listValidations[0].toObject().value("formula1").toString(), "Lists!$A$2:$A$4");
    // 200 validated rows from row 2 end at row 201.
    EXPECT_EQ(listValidations[0].toObject().value("sqref").toString(), "B2:B201");
    // A hint restricts nothing, so its type is "none" while its prompt is still written.
    EXPECT_EQ(listValidations[2].toObject().value("type").toString(), "none");
    EXPECT_EQ(listValidations[2].toObject().value("promptTitle").toString(), "Tags");
    EXPECT_EQ(m_template[1].toObject().value("title").toString(), "Lists");
    EXPECT_EQ(cellOf(m_template[1].toObject(), "A4").toString(), "Done");
    EXPECT_EQ(m_template[2].toObject().value("title").toString(), "How to import");
}

TEST(XLSXIndependentChecks, LibreOfficeSawTheValuesAndValidations)
{
    // Each line has seven commas because H5 makes the sheet eight columns wide, so the header and
    // the blank row are filled up too. Texts are quoted while numbers and dates are not, which
    // shows that LibreOffice took the latter as values.
    EXPECT_EQ(
        readFile("written_tickets.libreoffice.csv"),
        "\"title\",\"description\",\"priority\",\"created_at\",\"due_date\",\"points\",\"note\",\n"
        "\"Fix login & \"\"remember me\"\"\",\"Line one\nLine two, with comma\",\"High\",2026-03-01 10:30,2026-03-01,3,"
        "\"ünïcødé ✓ 😀\",\n"
        "\"Second\",,\"Low\",2026-01-01 00:59,,2.5,\"section\",\n"
        ",,,,,,,\n"
        "\"  spaced  \",,,,,-1000000000000000,,\"beyond the header\"\n");
    EXPECT_EQ(readFile("written_tickets.libreoffice-validations.txt"),
              "of:cell-content-is-in-list(&quot;Low&quot;;&quot;Medium&quot;;&quot;High&quot;;&quot;Urgent&quot;)\n"
              "of:cell-content-is-in-list(&quot;a&quot;;&quot;b &amp; c&quot;)\n");

    EXPECT_EQ(readFile("written_template.libreoffice.csv"),
              "\"title\",\"column\",\"assignee\",\"tags\"\n\"Example\",\"To Do\",\"Ana\",\"0012\"\n");
    // Only two conditions for three validations: the hint on the tags column has no list to show.
    EXPECT_EQ(readFile("written_template.libreoffice-validations.txt"),
              "of:cell-content-is-in-list([$Lists.$A$2:.$A$4])\n"
              "of:cell-content-is-in-list([$Lists.$B$2:.$B$3])\n");
}

// Workbooks written by the other programs, read by ours, against what
// openpyxl read from them (dates as serial numbers, booleans as TRUE/FALSE).
TEST(XLSXIndependentChecks, ReadsWorkbooksOfOtherPrograms)
{
    // Each workbook has its expected rows beside it under the same base name. A failing ASSERT
    // ends the whole test, so the second workbook is not compared when the first has the wrong
    // shape.
    for (const QString& name : {QStringLiteral("openpyxl_tickets"), QStringLiteral("libreoffice_tickets")}) {
        SCOPED_TRACE(name.toStdString());
        const QJsonArray expected = readJson(name + ".expected.json").value("rows").toArray();
        const QList<XLSXReader::Row> rows = XLSXReader::firstSheetRows(readFile(name + ".xlsx"));
        ASSERT_EQ(rows.size(), expected.size());
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QJsonArray cells = expected[r].toArray();
            // Widths must match as well, so cells without a value at the end of a row have to be
            // present in both.
            ASSERT_EQ(rows[r].size(), cells.size()) << "row " << r;
            for (qsizetype c = 0; c < cells.size(); ++c) {
                const QJsonValue want = cells[c];
                const auto& got = rows[r][c];
                // The order of the branches matters: the last one dereferences the cell, which is
                // sound only after the branch before it has ruled out a missing or non-number
                // cell. The tolerance there is relative, with 1 as the least scale: for a serial
                // of 46023.5 it is about 0.000046 days, or 4 seconds.
                if (want.isNull())
                    EXPECT_FALSE(got.has_value()) << r << "," << c;
                else if (want.isString())
                    EXPECT_EQ(got, XLSXReader::Cell::text(want.toString())) << r << "," << c;
                else if (!got || !got->isNumber())
                    ADD_FAILURE() << "no number at " << r << "," << c;
                else // openpyxl hands dates back through its own conversion, a few units in the last place off
                    EXPECT_NEAR(got->numberValue(), want.toDouble(), 1e-9 * std::max(1.0, std::abs(want.toDouble())))
                        << r << "," << c;
            }
        }
    }
}
