#pragma once

#include "Formats/CSV.h"
#include "Formats/TicketSheet.h"
#include "Formats/XLSXWriter.h"
#include "Formats/ZipArchive.h"
#include "Model/Instant.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTimeZone>

// Ticket files of the import's largest size as people and the application
// make them, shared by the suite, which reads them whole, and the benchmark,
// which measures what reading them takes.
namespace LargeTicketFiles {

// A text of `length` characters that is the row's own: its number, then
// words, and no space at its end to be trimmed.
inline QString ownText(qsizetype row, const char* what, qsizetype length)
{
    QString text = QStringLiteral("%1 %2 ").arg(what).arg(row);
    while (text.size() < length)
        text += QStringLiteral("words of the ticket ");
    text.truncate(length);
    text.back() = u'.';
    return text;
}

// The parts of a team's sheet of `rows` ordinary tickets as a spreadsheet
// program writes it: every text a shared string, a title of 45 characters and
// a description of 130 of each row's own, 5 to 20 tags from a team's few
// dozen, a status and two dates. The caller packs them, stored or deflated.
inline QList<ZipArchive::Entry> teamsWorkbookParts(qsizetype rows)
{
    QByteArray strings;
    qsizetype count = 0;
    QHash<QString, QByteArray> known;
    const auto shared = [&](const QString& text) {
        const auto found = known.constFind(text);
        if (found != known.constEnd())
            return *found;
        strings += "<si><t>" + XLSXWriter::escape(text).toUtf8() + "</t></si>";
        return *known.insert(text, QByteArray::number(count++));
    };
    const auto cell = [](const QByteArray& reference, const QByteArray& value, bool text) {
        return "<c r=\"" + reference + (text ? "\" t=\"s\"><v>" : "\"><v>") + value + "</v></c>";
    };
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    QByteArray sheet = "<worksheet " + ns + "><sheetData><row r=\"1\">";
    const char* const titles[] = {"title", "description", "status", "tags", "created_at", "completed_at"};
    for (int c = 0; c < 6; ++c)
        sheet += cell(QByteArray(1, char('A' + c)) + '1', shared(QString::fromLatin1(titles[c])), true);
    sheet += "</row>";
    const QStringList statuses{"Backlog", "Doing", "Done"};
    for (qsizetype n = 1; n <= rows; ++n) {
        const QByteArray r = QByteArray::number(n + 1);
        QStringList tags;
        for (qsizetype t = 0; t < 5 + (n * 7) % 16; ++t)
            tags.append(QStringLiteral("area-%1").arg((n + t) % 40));
        sheet += "<row r=\"" + r + "\">" + cell("A" + r, shared(ownText(n, "Title", 45)), true)
                 + cell("B" + r, shared(ownText(n, "Description", 130)), true)
                 + cell("C" + r, shared(statuses.at(n % 3)), true) + cell("D" + r, shared(tags.join(u'|')), true)
                 + cell("E" + r, QByteArray::number(46000 + n % 300), false)
                 + (n % 3 == 2 ? cell("F" + r, QByteArray::number(46005 + n % 300), false) : QByteArray()) + "</row>";
    }
    sheet += "</sheetData></worksheet>";
    return {
        {"xl/workbook.xml", XLSXWriter::workbook({Spreadsheet{"T", {}, {}, {}, {}, 0, false, false}}).toUtf8()},
        {"xl/_rels/workbook.xml.rels", XLSXWriter::workbookRelationships(1).toUtf8()},
        {"xl/sharedStrings.xml", "<sst " + ns + ">" + strings + "</sst>"},
        {"xl/worksheets/sheet1.xml", sheet},
    };
}

// The ticket sheet the application exports of a project of `tickets`
// finished tickets, each with a description of `descriptionLength`
// characters, a few tags, dates, an epic and a column.
inline QByteArray ownExport(qsizetype tickets, qsizetype descriptionLength)
{
    const Instant firstCreated(1'767'603'600); // 5 January 2026, 09:00 UTC
    const auto container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    Project* project = context.insert(std::make_unique<Project>("Team", "TEAM", firstCreated));
    BoardColumn* done = context.insert(std::make_unique<BoardColumn>("Done", 0, ColumnType::done, std::nullopt));
    done->setProject(project);
    Epic* epic = context.insert(std::make_unique<Epic>("Checkout", std::nullopt, std::nullopt));
    epic->setProject(project);
    for (qsizetype n = 1; n <= tickets; ++n) {
        const Instant created = firstCreated.addingSeconds(double(n) * 600);
        Ticket* ticket = context.insert(std::make_unique<Ticket>(n, ownText(n, "Title", 45),
                                                                 ownText(n, "Description", descriptionLength),
                                                                 TicketPriority::medium, n, created));
        ticket->setProject(project);
        ticket->setColumn(done);
        ticket->setEpic(epic);
        ticket->setTags({"payments", "web", "release-2", "area-" + QString::number(n % 40), "team-a"});
        ticket->setStartedAt(created.addingSeconds(86'400));
        ticket->setCompletedAt(created.addingSeconds(3 * 86'400));
    }
    return TicketSheet::xlsx(*project, QTimeZone(0));
}

// A tracker's export: a key, the fields the import knows under the names such
// a tracker gives them, and custom fields up to `columns`, nearly all of them
// empty, a few holding a short value.
inline QStringList trackerHeader(qsizetype columns)
{
    QStringList header{"Issue key", "Summary",  "Status", "Priority",   "Assignee",
                       "Created",   "Resolved", "Labels", "Description"};
    for (qsizetype n = 1; header.size() < columns; ++n)
        header.append(QStringLiteral("Custom field (%1)").arg(n));
    return header;
}

inline QStringList trackerRow(qsizetype n, qsizetype columns)
{
    QStringList row(columns);
    row[0] = QStringLiteral("WEB-%1").arg(n);
    row[1] = QStringLiteral("Ticket %1 of the tracker").arg(n);
    row[2] = n % 2 ? QStringLiteral("Done") : QStringLiteral("Backlog");
    row[3] = QStringLiteral("High");
    row[4] = QStringLiteral("Ada");
    row[5] = QStringLiteral("2026-01-05T09:00:00Z");
    row[7] = QStringLiteral("web|t%1").arg(n % 7);
    row[12] = QStringLiteral("Team %1").arg(n % 3);
    row[columns - 1] = QString::number(n % 5);
    return row;
}

inline QByteArray trackerWorkbook(qsizetype rows, qsizetype columns)
{
    Spreadsheet sheet{QStringLiteral("Export"), trackerHeader(columns), {}, {}, {}, 0, false, false};
    for (qsizetype n = 1; n <= rows; ++n) {
        QList<SpreadsheetCell> cells;
        for (const QString& value : trackerRow(n, columns))
            cells.append(value.isEmpty() ? SpreadsheetCell::empty() : SpreadsheetCell::text(value));
        sheet.rows.append(cells);
    }
    return XLSXWriter::data(sheet, QTimeZone(0));
}

// The same export as CSV text.
inline QString trackerCSV(qsizetype rows, qsizetype columns)
{
    CSV::Rows records{trackerHeader(columns)};
    for (qsizetype n = 1; n <= rows; ++n)
        records.append(trackerRow(n, columns));
    return CSV::encode(records, QStringLiteral(","));
}

// An honest ticket CSV of about `bytes` bytes, descriptions of
// `descriptionLength` characters, accents among its first rows written as
// letters with combining marks beside the delimiters and quotes, as a tool
// that writes decomposed text leaves them, so that its read needs the text's
// character boundaries from the start.
inline QByteArray accentedCSV(qint64 bytes, qsizetype descriptionLength)
{
    QByteArray text = "title,description,tags,created_at\n";
    text += QStringLiteral("Caf\u00E9 au lait,\"Cre\u0300me \"\"bru\u0302le\u0301e\"\"\",re\u0301sume\u0301|"
                           "cafe\u0301,2026-01-05T09:00:00Z\n")
                .toUtf8();
    for (qint64 n = 1; text.size() < bytes; ++n)
        text += ownText(n, "Title", 45).toUtf8() + ',' + ownText(n, "Description", descriptionLength).toUtf8()
                + ",web|area-" + QByteArray::number(n % 40) + ",2026-01-05T09:00:00Z\n";
    return text;
}

// A ticket CSV of about `bytes` bytes whose second line is one record of as
// many fields as a record holds, each a run of `unit` (a letter, or a
// character beside which a delimiter is known only from the text's character
// boundaries): a read that spends nearly all its time inside one record.
inline QByteArray oneRecordCSV(qint64 bytes, const QString& unit)
{
    QByteArray text = "title,description\n";
    const QByteArray piece = unit.toUtf8();
    const qint64 fieldBytes = bytes / (CSV::maxFieldsPerRecord - 1);
    const QByteArray field = piece.repeated(std::max<qint64>(1, fieldBytes / piece.size()));
    for (qsizetype n = 1; n < CSV::maxFieldsPerRecord; ++n)
        text += field + ',';
    text += field + '\n';
    return text;
}

// A team's workbook of `rows` rows and `others` more entries, each named by a
// long path of `nameLength` bytes and holding nothing, so that its central
// directory is a large part of it.
inline QByteArray longNamesWorkbook(qsizetype others, qsizetype nameLength, qsizetype rows)
{
    QList<ZipArchive::Entry> entries = teamsWorkbookParts(rows);
    for (qsizetype n = 0; n < others; ++n) {
        QString name = QStringLiteral("xl/media/%1/").arg(n);
        name += QString(nameLength - name.size(), u'n');
        entries.append({name, QByteArray()});
    }
    return ZipArchive::stored(entries);
}

// A team's workbook of `rows` rows whose workbook part and relationships
// each hold `items` entries before the one that names its sheet, as a
// workbook of very many defined names and images does.
inline QByteArray bulkyWorkbook(qsizetype items, qsizetype rows)
{
    QList<ZipArchive::Entry> entries = teamsWorkbookParts(rows);
    QByteArray names;
    QByteArray links;
    for (qsizetype n = 2; n < items + 2; ++n) {
        const QByteArray number = QByteArray::number(n);
        names += "<definedName name=\"name" + number + "\">T!$A$" + number + "</definedName>";
        links += "<Relationship Id=\"rId" + number
                 + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                   "Target=\"media/image"
                 + number + ".png\"/>";
    }
    entries[0].data = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><definedNames>"
                      + names
                      + "</definedNames><sheets><sheet name=\"T\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    entries[1].data = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + links
                      + "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                        "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    return ZipArchive::stored(entries);
}

} // namespace LargeTicketFiles
