// Figures for the workbook formats under ticket export and import. Writing:
// a 50,000-row sheet of 13 text and date columns, shaped like the ticket
// sheet. Reading: a 50,000-row workbook as spreadsheet programs write it
// (deflated parts, shared strings, dates as serial numbers) turned into the
// CSV text the importer reads, with the peak memory it took; and workbooks
// crafted to cost their reader, read to their refusal. The ticket sheet: a
// project of 50,000 tickets written as its workbook. At the import's limit:
// a team's workbook, our own export and one of long descriptions read into
// rows, with the peak memory each took.
#include "Formats/TicketCSV.h"
#include "Formats/TicketFileText.h"
#include "Formats/TicketSheet.h"
#include "Formats/TicketXLSX.h"
#include "Formats/XLSXWriter.h"
#include "Formats/ZipArchive.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Model/UserFacingError.h"

#include <QStringEncoder>
#include <QStringList>
#include <QTimeZone>

#include <cstdio>
#include <optional>

#include "BenchSupport.h"
#include "DeflatedZip.h"
#include "LargeTicketFiles.h"

namespace {

constexpr int ticketRows = 50'000;
constexpr double firstCreated = 1'760'000'000.0;

const QStringList columns{"Backlog", "Ready", "In Progress", "Review", "Done"};
const QStringList people{"Ana Souza", "Bj\u00F6rn", "Chen Wei", "Dmitri", ""};
const QStringList header{"title",      "description",  "column",      "priority", "epic",     "tags",   "created_at",
                         "started_at", "completed_at", "archived_at", "due_date", "assignee", "blocked"};

Spreadsheet ticketLikeSheet()
{
    using C = SpreadsheetCell;
    QList<QList<SpreadsheetCell>> rows;
    rows.reserve(ticketRows);
    for (int i = 0; i < ticketRows; ++i) {
        const double created = firstCreated + i * 600.0;
        const bool started = i % 5 >= 2;
        const bool done = i % 5 == 4;
        rows.append({
            C::text(QStringLiteral("Ticket %1: caf\u00E9 menu & more").arg(i)),
            C::wrapped(i % 3 == 0 ? QStringLiteral("Steps:\n1. open \"settings\"\n2. press save, then wait")
                                  : QStringLiteral("Short note")),
            C::text(columns.at(i % columns.size())),
            C::text(i % 2 ? QStringLiteral("High") : QStringLiteral("Low")),
            C::text(QStringLiteral("Epic %1").arg(i % 40)),
            C::text(i % 4 == 0 ? QStringLiteral("ui, web") : QStringLiteral("backend")),
            C::dateTime(Instant(created)),
            started ? C::dateTime(Instant(created + 86'400)) : C::empty(),
            done ? C::dateTime(Instant(created + 5 * 86'400)) : C::empty(),
            C::empty(),
            i % 6 == 0 ? C::day(Instant(created + 30 * 86'400)) : C::empty(),
            C::text(people.at(i % people.size())),
            C::text(i % 11 == 0 ? QStringLiteral("yes") : QString()),
        });
    }
    return Spreadsheet{"Tickets", header, rows, {40, 60, 16, 10, 20, 20, 18, 18, 18, 18, 12, 20, 8},
                       {},        0,      true, false};
}

QTimeZone benchZone()
{
    const QTimeZone berlin("Europe/Berlin");
    return berlin.isValid() ? berlin : QTimeZone::systemTimeZone();
}

void BM_XLSXWrite50kRowSheet(benchmark::State& state)
{
    const Spreadsheet sheet = ticketLikeSheet();
    const QTimeZone zone = benchZone();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray workbook = XLSXWriter::data(sheet, zone);
        size = workbook.size();
        benchmark::DoNotOptimize(workbook.constData());
    }
    state.counters["MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_XLSXWrite50kRowSheet)->Unit(benchmark::kMillisecond);

// Building the sheet's cells as the export would, and writing it.
void BM_XLSXBuildAndWrite50kRowSheet(benchmark::State& state)
{
    const QTimeZone zone = benchZone();
    for (auto _ : state) {
        const QByteArray workbook = XLSXWriter::data(ticketLikeSheet(), zone);
        benchmark::DoNotOptimize(workbook.constData());
    }
}
BENCHMARK(BM_XLSXBuildAndWrite50kRowSheet)->Unit(benchmark::kMillisecond);

// --- A workbook as other programs write it ----------------------------------

QByteArray sharedStringsWorkbook()
{
    QHash<QString, int> index;
    QByteArray strings;
    const auto shared = [&](const QString& text) {
        auto found = index.constFind(text);
        if (found == index.constEnd()) {
            found = index.insert(text, int(index.size()));
            strings.append("<si><t xml:space=\"preserve\">")
                .append(XLSXWriter::escape(text).toUtf8())
                .append("</t></si>");
        }
        return QByteArray::number(*found);
    };
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\""
                       "http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    const Spreadsheet source = ticketLikeSheet();
    QList<QList<SpreadsheetCell>> rows = source.rows;
    QList<SpreadsheetCell> headerCells;
    for (const QString& text : header)
        headerCells.append(SpreadsheetCell::text(text));
    rows.prepend(headerCells);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QByteArray rowNumber = QByteArray::number(r + 1);
        sheet.append("<row r=\"").append(rowNumber).append("\" spans=\"1:13\">");
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const SpreadsheetCell& cell = rows[r][c];
            const QByteArray reference = XLSXWriter::columnLetters(int(c)).toLatin1() + rowNumber;
            switch (cell.kind()) {
            case SpreadsheetCell::Kind::text:
            case SpreadsheetCell::Kind::wrapped:
                if (!cell.textValue().isEmpty())
                    sheet.append("<c r=\"")
                        .append(reference)
                        .append("\" s=\"1\" t=\"s\"><v>")
                        .append(shared(cell.textValue()))
                        .append("</v></c>");
                break;
            case SpreadsheetCell::Kind::dateTime:
            case SpreadsheetCell::Kind::day:
                sheet.append("<c r=\"")
                    .append(reference)
                    .append("\" s=\"2\"><v>")
                    .append(XLSXWriter::numberText(XLSXWriter::serial(cell.instantValue(), QTimeZone(0))).toLatin1())
                    .append("</v></c>");
                break;
            default:
                break;
            }
        }
        sheet.append("</row>");
    }
    sheet.append("</sheetData></worksheet>");
    const QByteArray sst = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\""
                           "http://schemas.openxmlformats.org/spreadsheetml/2006/main\" uniqueCount=\""
                           + QByteArray::number(index.size()) + "\">" + strings + "</sst>";
    return DeflatedZip::deflatedZip({
        {"xl/workbook.xml", XLSXWriter::workbook({source}).toUtf8()},
        {"xl/_rels/workbook.xml.rels", XLSXWriter::workbookRelationships(1).toUtf8()},
        {"xl/sharedStrings.xml", sst},
        {"xl/worksheets/sheet1.xml", sheet},
    });
}

void BM_XLSXRead50kRowWorkbookToCSV(benchmark::State& state)
{
    const QByteArray workbook = sharedStringsWorkbook();
    double peakAboveStart = 0;
    QString csv;
    for (auto _ : state) {
        csv.clear();
        peakAboveStart = std::max(peakAboveStart, peakDuring(state, [&] {
                                      csv = TicketXLSX::csv(workbook);
                                      benchmark::DoNotOptimize(csv.constData());
                                  }));
    }
    if (csv.count(u'\n') < ticketRows + 1)
        state.SkipWithError("rows lost");
    state.counters["workbook_MB"] = static_cast<double>(workbook.size()) / 1e6;
    state.counters["peak_MiB"] = peakAboveStart;
}
BENCHMARK(BM_XLSXRead50kRowWorkbookToCSV)->Unit(benchmark::kMillisecond);

// --- Workbooks at the import's limit ----------------------------------------

constexpr qsizetype mostTickets = 99'999;

// A team's sheet as a spreadsheet program writes it, its parts deflated.
QByteArray teamsWorkbook() { return DeflatedZip::deflatedZip(LargeTicketFiles::teamsWorkbookParts(mostTickets)); }

using LargeTicketFiles::ownExport;

// A workbook at the import's limit read into rows as the import window reads
// a chosen file, with the peak memory it took: 0, a team's 99,999 rows; 1,
// our own export of 99,999 tickets; 2, 20,000 tickets with descriptions of
// 2,000 characters.
void BM_XLSXReadWorkbookAtTheLimit(benchmark::State& state)
{
    const QByteArray workbook = state.range(0) == 0   ? teamsWorkbook()
                                : state.range(0) == 1 ? ownExport(mostTickets, 130)
                                                      : ownExport(20'000, 2'000);
    double peakAboveStart = 0;
    qsizetype rows = 0;
    std::optional<QString> refusal;
    for (auto _ : state) {
        peakAboveStart =
            std::max(peakAboveStart, peakDuring(state, [&] {
                         try {
                             rows = TicketFileText::rows(workbook, QStringLiteral("tickets.xlsx")).rows.size();
                         } catch (const UserFacingError& error) {
                             refusal = error.sentence();
                         }
                     }));
        if (refusal) {
            std::fprintf(stderr, "%s\n", qPrintable(*refusal));
            state.SkipWithError("refused");
            break;
        }
    }
    state.counters["workbook_MB"] = static_cast<double>(workbook.size()) / 1e6;
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["peak_MiB"] = peakAboveStart;
}
BENCHMARK(BM_XLSXReadWorkbookAtTheLimit)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

// A tracker's export of 10,000 tickets in 250 columns, nearly all of them
// custom fields the import does not read, read into rows as the import window
// reads a chosen file: 0, as CSV; 1, as our own writer's workbook.
void BM_TrackersWideExport(benchmark::State& state)
{
    const bool workbook = state.range(0) == 1;
    const QByteArray file =
        workbook ? LargeTicketFiles::trackerWorkbook(10'000, 250) : LargeTicketFiles::trackerCSV(10'000, 250).toUtf8();
    const QString name = workbook ? QStringLiteral("export.xlsx") : QStringLiteral("export.csv");
    double peakAboveStart = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        peakAboveStart = std::max(peakAboveStart, peakDuring(state, [&] {
                                      try {
                                          rows = TicketFileText::rows(file, name).rows.size();
                                      } catch (const UserFacingError& error) {
                                          std::fprintf(stderr, "%s\n", qPrintable(error.sentence()));
                                          state.SkipWithError("refused");
                                      }
                                  }));
    }
    state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["peak_MiB"] = peakAboveStart;
}
BENCHMARK(BM_TrackersWideExport)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- Crafted workbooks ------------------------------------------------------

// Workbooks made to cost their reader what no ticket file needs, each read to
// its refusal (or, for those within every bound, to their end): the time it
// took and the memory the read held at its peak.
// Counting digits: a text that packs like text, not like padding.
QByteArray filler(qsizetype size)
{
    QByteArray text;
    for (int i = 0; text.size() < size; ++i)
        text += QByteArray::number(i);
    return text.left(size);
}

// Letters that pack a few hundred to one: a run of one letter, and another
// after every thousand or so.
QByteArray lettersRun(qsizetype size)
{
    QByteArray text;
    text.reserve(size + 1001);
    quint32 seed = 12345;
    while (text.size() < size) {
        text.append(1000, 'a');
        seed = seed * 1103515245 + 12345;
        text.append(char('a' + (seed >> 16) % 26));
    }
    text.truncate(size);
    return text;
}

// With a byte-order mark, as a program writing UTF-16 would.
QByteArray utf16LE(const QString& text)
{
    return QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom).encode(text);
}

QByteArray craftedWorkbook(int which)
{
    const QByteArray start = "<worksheet><sheetData>";
    const QByteArray end = "</sheetData></worksheet>";
    QByteArray sheet;
    QByteArray strings;
    switch (which) {
    case 0: { // four million nested elements, named apart so that they pack no better than a sheet
        sheet = start;
        for (int i = 0; i < 4'000'000; ++i)
            sheet += "<e" + QByteArray::number(i) + '>';
        for (int i = 4'000'000; i-- > 0;)
            sheet += "</e" + QByteArray::number(i) + '>';
        sheet += end;
        break;
    }
    case 1: { // 300,000 attributes on one element
        sheet = start + "<row><c r=\"A1\"";
        for (int i = 0; i < 300'000; ++i)
            sheet += " a" + QByteArray::number(i) + "=\"\"";
        sheet += "><v>1</v></c></row>" + end;
        break;
    }
    case 2: { // 90 MiB of elements of 64 attributes each, ignored but parsed
        QByteArray attributes;
        for (int i = 1; i < 64; ++i)
            attributes += " a" + QByteArray::number(i) + "=\"\"";
        sheet = start + "<row>";
        for (int i = 0; sheet.size() < 90 * 1024 * 1024; ++i)
            sheet += "<x n=\"" + QByteArray::number(i) + '"' + attributes + "/>";
        sheet += "</row>" + end;
        break;
    }
    case 3: { // a text of a mebibyte named by 200 cells
        strings = "<sst><si><t>" + filler(1 << 20) + "</t></si></sst>";
        sheet = start;
        for (int r = 1; r <= 200; ++r)
            sheet += "<row><c r=\"A" + QByteArray::number(r) + "\" t=\"s\"><v>0</v></c></row>";
        sheet += end;
        break;
    }
    case 4: { // the longest text named by more cells than the budget holds copies of
        strings = "<sst><si><t>" + filler(1'000'000) + "</t></si></sst>";
        sheet = start;
        for (int r = 1; r <= 600; ++r)
            sheet += "<row><c r=\"A" + QByteArray::number(r) + "\" t=\"s\"><v>0</v></c></row>";
        sheet += end;
        break;
    }
    case 6: { // 300,000 attributes named with U+4E3E (a ">" to a reader of bytes) in UTF-16LE
        QString text = QStringLiteral("<worksheet><sheetData><row><c r=\"A1\"");
        for (int i = 0; i < 300'000; ++i)
            text += QStringLiteral(" \u4E3E") + QString::number(i) + QStringLiteral("=\"\"");
        text += QStringLiteral("><v>1</v></c></row></sheetData></worksheet>");
        sheet = utf16LE(text);
        break;
    }
    case 7: { // 300 elements of 3,400 attributes whose first and last values hold U+2200 (a quote) in UTF-16LE
        QString text = QStringLiteral("<worksheet><sheetData><row>");
        for (int element = 0; element < 300; ++element) {
            text += QStringLiteral("<x a0=\"\u2200\"");
            for (int i = 1; i < 3399; ++i)
                text += QStringLiteral(" a") + QString::number(i) + QStringLiteral("=\"\"");
            text += QStringLiteral(" a3399=\"\u2200\"/>");
        }
        text += QStringLiteral("</row></sheetData></worksheet>");
        sheet = utf16LE(text);
        break;
    }
    case 8: // a text of 256 MiB in an element the reader ignores
        sheet = start + "<x>" + lettersRun(256 << 20) + "</x>" + end;
        break;
    case 9: // a comment of 256 MiB
        sheet = start + "<!--" + lettersRun(256 << 20) + "-->" + end;
        break;
    case 10: { // 64 comments of the longest a cell may hold, read to the end
        const QByteArray comment = "<!--" + lettersRun(1'000'000) + "-->";
        sheet = start + "<row><c r=\"A1\"><v>1</v></c></row>" + comment.repeated(64) + end;
        break;
    }
    default: // two million rows of one number
        sheet = start;
        for (int r = 1; r <= 2'000'000; ++r)
            sheet += "<row><c r=\"A" + QByteArray::number(r) + "\"><v>1</v></c></row>";
        sheet += end;
        break;
    }
    QList<ZipArchive::Entry> entries{
        {"xl/workbook.xml", XLSXWriter::workbook({Spreadsheet{"S", {}, {}, {}, {}, 0, false, false}}).toUtf8()},
        {"xl/worksheets/sheet1.xml", sheet}};
    if (!strings.isEmpty())
        entries.append({"xl/sharedStrings.xml", strings});
    return DeflatedZip::deflatedZip(entries);
}

void BM_XLSXReadCraftedWorkbook(benchmark::State& state)
{
    const QByteArray workbook = craftedWorkbook(int(state.range(0)));
    double peakAboveStart = 0;
    bool refused = false;
    for (auto _ : state) {
        peakAboveStart = std::max(peakAboveStart, peakDuring(state, [&] {
                                      try {
                                          benchmark::DoNotOptimize(TicketXLSX::csv(workbook).constData());
                                      } catch (const UserFacingError&) {
                                          refused = true;
                                      }
                                  }));
    }
    state.counters["packed_KB"] = static_cast<double>(workbook.size()) / 1e3;
    state.counters["peak_MiB"] = peakAboveStart;
    state.counters["refused"] = refused ? 1 : 0;
}
BENCHMARK(BM_XLSXReadCraftedWorkbook)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

// --- The ticket sheet of a large project ------------------------------------

struct LargeProject {
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    Project* project = nullptr;
};

// Built once through the model classes: five columns, forty epics, five people,
// tags, checklists, a blocked-by link on every hundredth ticket.
LargeProject& largeProject()
{
    static LargeProject* made = [] {
        auto* large = new LargeProject;
        ModelContext& c = large->container->mainContext();
        large->project = c.insert(std::make_unique<Project>("Large", "LRG", Instant(firstCreated)));
        const ColumnType types[] = {ColumnType::backlog, ColumnType::backlog, ColumnType::inProgress,
                                    ColumnType::inProgress, ColumnType::done};
        std::vector<BoardColumn*> boardColumns;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            boardColumns.push_back(c.insert(std::make_unique<BoardColumn>(columns[i], i, types[i], std::nullopt)));
            boardColumns.back()->setProject(large->project);
        }
        std::vector<Epic*> epics;
        for (int i = 0; i < 40; ++i) {
            epics.push_back(
                c.insert(std::make_unique<Epic>(QStringLiteral("Epic %1").arg(i), std::nullopt, std::nullopt)));
            epics.back()->setProject(large->project);
        }
        std::vector<Person*> persons;
        for (const QString& name : people)
            if (!name.isEmpty())
                persons.push_back(c.insert(std::make_unique<Person>(name, std::nullopt)));
        Ticket* previous = nullptr;
        for (int i = 0; i < ticketRows; ++i) {
            const Instant created(firstCreated + i * 600.0);
            Ticket* t = c.insert(std::make_unique<Ticket>(
                i + 1, QStringLiteral("Ticket %1: caf\u00E9 menu & more").arg(i),
                i % 3 == 0 ? QStringLiteral("Steps:\n1. open \"settings\"\n2. press save, then wait") : QString(),
                TicketPriority(i % 4), i / 5, created));
            t->setProject(large->project);
            BoardColumn* column = boardColumns[static_cast<std::size_t>(i % 5)];
            t->setColumn(column);
            t->setEpic(epics[static_cast<std::size_t>(i % 40)]);
            t->setAssignee(i % 6 == 5 ? nullptr : persons[static_cast<std::size_t>(i % persons.size())]);
            t->setTags(i % 4 == 0 ? QStringList{"ui", "web"} : QStringList{"backend"});
            if (column->type() != ColumnType::backlog)
                t->setStartedAt(created.addingSeconds(86'400));
            if (column->type() == ColumnType::done)
                t->setCompletedAt(created.addingSeconds(5.5 * 86'400));
            if (i % 6 == 0)
                t->setDueDate(created.addingSeconds(30 * 86'400));
            if (i % 50 == 49)
                t->setArchivedAt(created.addingSeconds(40 * 86'400));
            if (i % 10 == 0) {
                for (int k = 0; k < 3; ++k) {
                    ChecklistItem* item = c.insert(std::make_unique<ChecklistItem>(QStringLiteral("Step"), k));
                    item->setIsDone(k == 0);
                    item->setTicket(t);
                }
            }
            if (i % 100 == 1 && previous) {
                TicketLink* link = c.insert(std::make_unique<TicketLink>(LinkKind::blockedBy, created));
                link->setSource(t);
                link->setTarget(previous);
            }
            previous = t;
        }
        return large;
    }();
    return *made;
}

void BM_TicketSheetWrite50kTickets(benchmark::State& state)
{
    const Project& project = *largeProject().project;
    const QTimeZone zone = benchZone();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray workbook = TicketSheet::xlsx(project, zone);
        size = workbook.size();
        benchmark::DoNotOptimize(workbook.constData());
    }
    state.counters["MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_TicketSheetWrite50kTickets)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
