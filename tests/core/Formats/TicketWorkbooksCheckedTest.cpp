// The ticket sheet of the demo project and the import templates, as other
// programs read them. tools/check_xlsx_with_other_programs.sh writes the
// workbooks and keeps beside them what openpyxl and LibreOffice made of them
// (tests/data/xlsx); these tests hold the writer to the bytes that were
// checked and compare what those programs saw with the sheets we built.

#include "Board/BoardService.h"
#include "Formats/CSV.h"
#include "Formats/ISODateTime.h"
#include "Formats/ImportTemplate.h"
#include "Formats/TicketSheet.h"
#include "Formats/XLSXWriter.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

#include "TestData.h"
#include "XLSXPrinters.h"

namespace {

// The macro has to expand to a string literal, as it is joined with the folder name at compile
// time. This path is used for writing samples; reading goes through testData.
const QString dataFolder = QStringLiteral(VENDRIMO_TEST_DATA "/xlsx/");

QByteArray readFile(const QString& name) { return testData(QStringLiteral("xlsx/") + name); }

// A zone with daylight saving time, which the demo's fourteen weeks cross.
QTimeZone sampleZone() { return QTimeZone("Europe/Berlin"); }

// The name is the stem of every file kept for the sample: ticket_sheet_demo leads to
// ticket_sheet_demo.xlsx, ticket_sheet_demo.openpyxl.json and, with the sheet's name added,
// ticket_sheet_demo-Tickets.libreoffice.csv.
struct Sample {
    QString name;
    QList<Spreadsheet> sheets;
};

// Built afresh for each test from a fixed instant, so the demo is the same each time.
QList<Sample> samples()
{
    // The model goes away when this function returns, so the sheets handed back must not refer to
    // it.
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    BoardService service(context);
    Project* demo = service.loadDemoProject(*ISODateTime::parse("2026-12-14T15:37:12Z"));

    // These lists are in the order the template is expected to use for a project: columns as
    // sorted, epics as stored, and people by the first ticket assigned to them, each name once.
    QStringList columns, epics, people;
    for (const BoardColumn* column : demo->sortedColumns())
        columns.append(column->name());
    for (const Epic* epic : demo->epics())
        epics.append(epic->name());
    for (const Ticket* ticket : demo->tickets())
        if (ticket->assignee() && !people.contains(ticket->assignee()->name()))
            people.append(ticket->assignee()->name());
    // Ties the overload taking a project to the one taking plain lists. The samples below use the
    // lists, so this equality is what extends their checks to the project overload.
    EXPECT_EQ(TicketTemplate::xlsx(*demo, sampleZone()), TicketTemplate::xlsx(columns, epics, people, sampleZone()));

    return {
        {"ticket_sheet_demo", {TicketSheet::make(*demo)}},
        {"template_demo", TicketTemplate::spreadsheets(columns, epics, people)},
        {"template_empty", TicketTemplate::spreadsheets({}, {}, {})},
    };
}

} // namespace

TEST(TicketWorkbooksChecked, WrittenSamplesAreTheCheckedOnes)
{
    // The zone is looked up by name, which fails on a system without time zone data; stopping here
    // keeps that apart from a real difference in the bytes.
    ASSERT_TRUE(sampleZone().isValid());
    // Setting the variable, even to an empty value, turns this test from comparing into writing.
    // It then replaces the workbooks and template.csv but leaves the dumps of the other programs,
    // which the tests below read, as they are.
    const bool write = qEnvironmentVariableIsSet("VENDRIMO_WRITE_XLSX_SAMPLES");
    for (const Sample& sample : samples()) {
        const QByteArray written = XLSXWriter::data(sample.sheets, sampleZone());
        if (write) {
            QFile file(dataFolder + sample.name + ".xlsx");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(written);
        } else {
            // Comparing inside EXPECT_TRUE keeps a failure to the message below; EXPECT_EQ would
            // print both workbooks. The match is byte for byte, so the writer's output may depend
            // on nothing but the sheets and the zone.
            EXPECT_TRUE(written == readFile(sample.name + ".xlsx"))
                << sample.name.toStdString() << " differs from the copy the other programs checked";
        }
    }
    if (write) {
        QFile file(dataFolder + "template.csv");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TicketTemplate::csv().toUtf8());
    } else {
        EXPECT_EQ(QString::fromUtf8(readFile("template.csv")), TicketTemplate::csv());
    }
}

namespace {

// Text that is not a JSON object gives an empty object here, so a broken dump shows up as failed
// expectations in the caller and not as a parse error.
QJsonObject readJson(const QString& name) { return QJsonDocument::fromJson(readFile(name)).object(); }

// Only for day and dateTime cells. Fractions of a second are cut off, and the zone has to be the
// one the workbooks were written with, or the clock times differ from the dumps.
QDateTime clockOf(const SpreadsheetCell& cell)
{
    return QDateTime::fromSecsSinceEpoch(qint64(cell.instantValue().secondsSince1970), sampleZone());
}

// Every written cell by its reference, the header row included.
template <class Value>
std::map<QString, Value> writtenCells(const Spreadsheet& sheet, Value (*valueOf)(const SpreadsheetCell&))
{
    std::map<QString, Value> cells;
    // The header takes row 1, so rows[0] lands in row 2 below: r = 0 and c = 8 give I2.
    for (qsizetype c = 0; c < sheet.header.size(); ++c)
        cells[XLSXWriter::columnLetters(int(c)) + "1"] = valueOf(SpreadsheetCell::heading(sheet.header[c]));
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        for (qsizetype c = 0; c < sheet.rows[r].size(); ++c) {
            const SpreadsheetCell& cell = sheet.rows[r][c];
            // Numbers and dates always count, a zero included. Other cells count only with some
            // text, so an empty text and an empty cell are both left out of the map.
            const bool written = cell.kind() == SpreadsheetCell::Kind::number
                                 || cell.kind() == SpreadsheetCell::Kind::dateTime
                                 || cell.kind() == SpreadsheetCell::Kind::day || !cell.textValue().isEmpty();
            if (written)
                cells[XLSXWriter::columnLetters(int(c)) + QString::number(r + 2)] = valueOf(cell);
        }
    }
    return cells;
}

// What openpyxl hands back: texts, numbers, and dates as the zone's clock.
QJsonValue openpyxlValue(const SpreadsheetCell& cell)
{
    switch (cell.kind()) {
    case SpreadsheetCell::Kind::number:
        return cell.numberValue();
    // JSON has no date type, so the dump marks dates with a prefix. It also tells a real date from
    // a text that merely looks like one.
    case SpreadsheetCell::Kind::dateTime:
        return "datetime " + clockOf(cell).toString("yyyy-MM-ddTHH:mm:ss");
    // A day comes back as midnight of the zone's calendar day: 23:30 UTC on 14 December is already
    // the 15th in Berlin and gives "datetime 2026-12-15T00:00:00".
    case SpreadsheetCell::Kind::day:
        return "datetime " + clockOf(cell).toString("yyyy-MM-dd") + "T00:00:00";
    default:
        return cell.textValue();
    }
}

// What LibreOffice shows: texts, numbers, and dates in the sheet's formats.
QString libreOfficeText(const SpreadsheetCell& cell)
{
    switch (cell.kind()) {
    case SpreadsheetCell::Kind::number:
        return XLSXWriter::numberText(cell.numberValue());
    case SpreadsheetCell::Kind::dateTime:
        // The sheet's format shows no seconds, so 16:37:12 is expected as 16:37.
        return clockOf(cell).toString("yyyy-MM-dd HH:mm");
    case SpreadsheetCell::Kind::day:
        return clockOf(cell).toString("yyyy-MM-dd");
    default:
        return cell.textValue();
    }
}

// A null is not the same as a missing key, which QJsonObject reports as undefined. The dump
// therefore has to name the field with a null where we set no text.
QJsonValue orNull(const QString& text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

} // namespace

TEST(TicketWorkbooksChecked, OpenpyxlSawEveryCellWidthAndValidation)
{
    for (const Sample& sample : samples()) {
        SCOPED_TRACE(sample.name.toStdString());
        const QJsonObject dump = readJson(sample.name + ".openpyxl.json");
        EXPECT_TRUE(dump.value("unzip_ok").toBool());
        const QJsonArray sheets = dump.value("sheets").toArray();
        // Sheets are compared by position from here on, so the counts must agree before any index
        // is used.
        ASSERT_EQ(sheets.size(), sample.sheets.size());
        for (qsizetype s = 0; s < sheets.size(); ++s) {
            const Spreadsheet& ours = sample.sheets[s];
            const QJsonObject seen = sheets[s].toObject();
            SCOPED_TRACE(ours.sheetName.toStdString());
            EXPECT_EQ(seen.value("title").toString(), ours.sheetName);
            // Freezing at A2 keeps row 1, the header, in view.
            EXPECT_EQ(seen.value("freeze_panes").toString(), "A2");
            // The filter covers the header and all rows: 16 columns and 20 rows give A1:P21.
            // Without a filter the dump must hold a null.
            EXPECT_EQ(seen.value("auto_filter"),
                      ours.autoFilter ? QJsonValue("A1:" + XLSXWriter::columnLetters(int(ours.header.size()) - 1)
                                                   + QString::number(ours.rows.size() + 1))
                                      : QJsonValue());

            const std::map<QString, QJsonValue> expected = writtenCells<QJsonValue>(ours, &openpyxlValue);
            const QJsonObject cells = seen.value("cells").toObject();
            // Equal counts together with a match for each expected reference also rule out cells
            // that only the other program saw.
            EXPECT_EQ(qsizetype(expected.size()), cells.size());
            for (const auto& [reference, value] : expected)
                EXPECT_EQ(cells.value(reference), value) << reference.toStdString();

            const QJsonObject widths = seen.value("column_widths").toObject();
            for (qsizetype c = 0; c < ours.columnWidths.size(); ++c)
                EXPECT_EQ(widths.value(XLSXWriter::columnLetters(int(c))).toDouble(), ours.columnWidths[c]);
            // "@" is the spreadsheet format for text, which keeps typed entries from being turned
            // into numbers or dates.
            if (ours.textColumns) {
                for (qsizetype c = 0; c < ours.header.size(); ++c)
                    EXPECT_EQ(seen.value("column_styles").toObject().value(XLSXWriter::columnLetters(int(c))), "@");
            }

            const QJsonArray validations = seen.value("validations").toArray();
            ASSERT_EQ(validations.size(), ours.validations.size());
            for (qsizetype v = 0; v < validations.size(); ++v) {
                const CellValidation& mine = ours.validations[v];
                const QJsonObject theirs = validations[v].toObject();
                const QString letters = XLSXWriter::columnLetters(mine.column);
                SCOPED_TRACE(mine.promptTitle.toStdString());
                // The range is written out and not taken from validationRows: 1000 rows below the
                // header end at row 1001.
                EXPECT_EQ(theirs.value("sqref").toString(), letters + "2:" + letters + "1001");
                EXPECT_EQ(theirs.value("promptTitle"), orNull(mine.promptTitle));
                EXPECT_EQ(theirs.value("prompt"), orNull(mine.prompt));
                EXPECT_EQ(theirs.value("showInputMessage").toBool(), true);
                switch (mine.kind.type()) {
                case CellValidation::Kind::Type::hintOnly:
                    EXPECT_EQ(theirs.value("type").toString(), "none");
                    break;
                case CellValidation::Kind::Type::list:
                    // A list held in the validation itself is one quoted string with commas
                    // between the items, so an item with a comma inside would read as two.
                    EXPECT_EQ(theirs.value("formula1").toString(), '"' + mine.kind.items().join(u',') + '"');
                    break;
                case CellValidation::Kind::Type::listFromRange:
                    EXPECT_EQ(theirs.value("formula1").toString(), mine.kind.range());
                    break;
                }
                // Error style and texts are compared only for the two list types, since a mere
                // hint rejects nothing. A strict list stops a foreign value; the other kind warns
                // and lets the user keep it.
                if (mine.kind.type() != CellValidation::Kind::Type::hintOnly) {
                    EXPECT_EQ(theirs.value("type").toString(), "list");
                    EXPECT_EQ(theirs.value("errorStyle").toString(), mine.strict ? "stop" : "warning");
                    EXPECT_EQ(theirs.value("errorTitle"), orNull(mine.errorTitle));
                    EXPECT_EQ(theirs.value("error"), orNull(mine.error));
                }
            }
        }
    }
}

TEST(TicketWorkbooksChecked, LibreOfficeShowedEveryCell)
{
    for (const Sample& sample : samples()) {
        for (const Spreadsheet& ours : sample.sheets) {
            const QString name = sample.name + "-" + ours.sheetName + ".libreoffice.csv";
            SCOPED_TRACE(name.toStdString());
            const CSV::Rows shown = CSV::parse(QString::fromUtf8(readFile(name)), ",");
            // One more than our rows, for the header line.
            ASSERT_EQ(shown.size(), ours.rows.size() + 1);
            std::map<QString, QString> seen;
            // The CSV cannot tell an empty text from a cell that is not there, so blanks are
            // dropped, just as writtenCells drops them. Here the header is part of the data, so
            // row r is r + 1 in the sheet.
            for (qsizetype r = 0; r < shown.size(); ++r)
                for (qsizetype c = 0; c < shown[r].size(); ++c)
                    if (!shown[r][c].isEmpty())
                        seen[XLSXWriter::columnLetters(int(c)) + QString::number(r + 1)] = shown[r][c];
            std::map<QString, QString> expected = writtenCells<QString>(ours, &libreOfficeText);
            // The first loop finds cells that only LibreOffice shows, the second those it lost. A
            // reference absent from the other map reads as an empty text through operator[], which
            // inserts it; this is why neither map is const.
            for (const auto& [reference, text] : seen)
                EXPECT_EQ(text, expected[reference]) << reference.toStdString();
            for (const auto& [reference, text] : expected)
                EXPECT_EQ(seen[reference], text) << reference.toStdString();
        }
    }
}

// The validations as LibreOffice understood them: every list, every range of
// the Lists sheet, every input and error message on rows 2 to 1001.
TEST(TicketWorkbooksChecked, LibreOfficeSawTheValidations)
{
    // The ticket sheet carries no validations, so its listing has to be empty.
    EXPECT_EQ(readFile("ticket_sheet_demo.libreoffice-validations.txt"), "");
    for (const Sample& sample : samples()) {
        // Passes over the ticket sheet, checked above, which is a single sheet. A template whose
        // number of sheets changes would be passed over as well, so this count has to follow it.
        if (sample.sheets.size() != 3)
            continue;
        SCOPED_TRACE(sample.name.toStdString());
        // Skipping empty parts keeps the newline at the end of the file from counting as another
        // validation.
        QStringList lines =
            QString::fromUtf8(readFile(sample.name + ".libreoffice-validations.txt")).split('\n', Qt::SkipEmptyParts);
        // LibreOffice keeps them by column.
        QList<CellValidation> ours = sample.sheets[0].validations;
        // The sort is stable so that validations of the same column keep the order in which we
        // built them.
        std::stable_sort(ours.begin(), ours.end(), [](const auto& a, const auto& b) { return a.column < b.column; });
        ASSERT_EQ(lines.size(), ours.size());
        for (qsizetype v = 0; v < ours.size(); ++v) {
            const CellValidation& mine = ours[v];
            const QString letters = XLSXWriter::columnLetters(mine.column);
            // Stays empty for a mere hint. Items Low and High become a list of "Low";"High", and a
            // range such as Lists!$A$2:$A$9 becomes [$Lists.$A$2:.$A$9]. The range is copied first
            // because replace changes the string in place.
            QString condition;
            if (mine.kind.type() == CellValidation::Kind::Type::list)
                condition = "of:cell-content-is-in-list(\"" + mine.kind.items().join("\";\"") + "\")";
            else if (mine.kind.type() == CellValidation::Kind::Type::listFromRange)
                condition = "of:cell-content-is-in-list([$"
                            + QString(mine.kind.range()).replace("!", ".").replace(":", ":.") + "])";
            // Empty only if both title and message are missing; with either one the style word and
            // the colon are there too.
            const QString error =
                mine.errorTitle.isEmpty() && mine.error.isEmpty()
                    ? QString()
                    : QString(mine.strict ? "stop " : "warning ") + mine.errorTitle + ": " + mine.error;
            // One line for each validation, its parts joined by " | ". Column 2 starts with
            // Tickets.C2:C1001, and allow-empty has a value only where there is a condition.
            EXPECT_EQ(lines[v], QStringList({"Tickets." + letters + "2:" + letters + "1001", "condition=" + condition,
                                             QString("allow-empty=") + (condition.isEmpty() ? "" : "true"),
                                             "help=" + mine.promptTitle + ": " + mine.prompt, "error=" + error})
                                    .join(" | "));
        }
    }
}

TEST(TicketWorkbooksChecked, PythonReadsTheCSVTemplate)
{
    const QJsonArray rows = QJsonDocument::fromJson(readFile("template.csv.python.json")).array();
    // The template is a header and one line of examples, nothing more.
    ASSERT_EQ(rows.size(), 2);
    QStringList header, examples;
    for (const QJsonValue& value : rows[0].toArray())
        header.append(value.toString());
    for (const QJsonValue& value : rows[1].toArray())
        examples.append(value.toString());
    EXPECT_EQ(header, TicketTemplate::headers());
    // Checked before the loop, which uses the same index for the examples read back and for our
    // fields.
    ASSERT_EQ(examples.size(), TicketTemplate::fields().size());
    for (qsizetype i = 0; i < examples.size(); ++i)
        EXPECT_EQ(examples[i], TicketTemplate::fields()[i].example);
}
