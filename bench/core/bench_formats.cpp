// Figures for the text formats under the ticket import and export: a ticket
// file of 50,000 rows with history dates, written and read as CSV, the ISO
// date-time texts of its five date columns, the whole export and import
// of 50,000 tickets with their column history through a store on disk, the
// memory the largest file takes to become text, the import template filled
// to the import's limit and rows at a ticket's bound of tags, as CSV and as a
// workbook (the template also deflated), read and imported whole, the memory a file of tiny records
// takes to become rows, and a small workbook whose every row names one shared text of many tags.
#include "Board/BoardService.h"
#include "Formats/CSV.h"
#include "Formats/ISODateTime.h"
#include "Formats/ImportTemplate.h"
#include "Formats/TicketCSV.h"
#include "Formats/TicketFileText.h"
#include "Formats/TicketImport.h"
#include "Formats/XLSXWriter.h"
#include "Formats/ZipArchive.h"
#include "Formats/ZipReader.h"
#include "Model/Persistence.h"
#include "Model/ReadBudget.h"
#include "Model/TicketBounds.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "BenchSupport.h"
#include "DeflatedZip.h"

namespace {

constexpr int ticketRows = 50'000;

// Ticket-like rows of the 13-column format: plain cells, cells that need
// quotes (commas, quotes, line breaks) and dates. `decomposedAccents` writes
// accents as combining marks next to delimiters, which makes the reader
// segment the whole text into user-perceived characters.
CSV::Rows ticketTable(bool decomposedAccents)
{
    const QString accent = decomposedAccents ? QStringLiteral("e\u0301") : QStringLiteral("\u00E9");
    const QStringList columns{"Backlog", "Ready", "In Progress", "Review", "Done"};
    const QStringList people{"Ana Souza", "Bj\u00F6rn", "Chen Wei", "Dmitri", ""};
    CSV::Rows rows;
    rows.reserve(ticketRows + 1);
    rows.append({"title", "description", "column", "priority", "epic", "tags", "assignee", "blocked", "created_at",
                 "started_at", "completed_at", "archived_at", "due_date"});
    for (int i = 0; i < ticketRows; ++i) {
        const double created = 1'760'000'000.0 + i * 600.0;
        const bool started = i % 5 >= 2;
        const bool done = i % 5 == 4;
        rows.append({
            QStringLiteral("Ticket %1: caf%2 menu").arg(i).arg(accent),
            i % 3 == 0 ? QStringLiteral("Steps:\n1. open \"settings\"\n2. press save, then wait")
                       : QStringLiteral("Short note"),
            columns.at(i % columns.size()),
            i % 2 ? QStringLiteral("High") : QStringLiteral("Low"),
            QStringLiteral("Epic %1").arg(i % 40),
            i % 4 == 0 ? QStringLiteral("ui,web") : QStringLiteral("backend"),
            people.at(i % people.size()) + (i % 7 == 0 ? accent : QString()),
            i % 11 == 0 ? QStringLiteral("yes") : QString(),
            ISODateTime::format(Instant(created)),
            started ? ISODateTime::format(Instant(created + 86'400)) : QString(),
            done ? ISODateTime::format(Instant(created + 5 * 86'400)) : QString(),
            QString(),
            i % 6 == 0 ? QStringLiteral("2027-01-15") : QString(),
        });
    }
    return rows;
}

void reportRows(benchmark::State& state, qsizetype characters)
{
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(ticketRows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["MB"] = static_cast<double>(characters) * 2 / 1e6;
}

void BM_CSVWrite50kTickets(benchmark::State& state)
{
    const CSV::Rows rows = ticketTable(false);
    qsizetype size = 0;
    for (auto _ : state) {
        const QString text = CSV::encode(rows, QStringLiteral(","));
        size = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    reportRows(state, size);
}
BENCHMARK(BM_CSVWrite50kTickets)->Unit(benchmark::kMillisecond);

void BM_CSVRead50kTickets(benchmark::State& state)
{
    const bool decomposed = state.range(0) != 0;
    const QString text = QChar(0xFEFF) + CSV::encode(ticketTable(decomposed), QStringLiteral(";"));
    for (auto _ : state) {
        const QString delimiter = CSV::detectDelimiter(text);
        const CSV::Rows rows = CSV::parse(text, delimiter);
        if (rows.size() != ticketRows + 1)
            state.SkipWithError("wrong number of records");
        benchmark::DoNotOptimize(rows.constData());
    }
    reportRows(state, text.size());
    state.SetLabel(decomposed ? "combining accents beside delimiters" : "precomposed text");
}
BENCHMARK(BM_CSVRead50kTickets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Five date cells per ticket, as the import reads them.
void BM_ISODateTimeParse250k(benchmark::State& state)
{
    QStringList texts;
    for (int i = 0; i < ticketRows; ++i) {
        const double t = 1'760'000'000.0 + i * 600.0;
        texts << ISODateTime::format(Instant(t)) << QStringLiteral("2026-10-05") << QStringLiteral(" 2026-10-05 09:30 ")
              << QStringLiteral("2026-10-05T09:30:00.250+02:00") << ISODateTime::format(Instant(t + 86'400));
    }
    for (auto _ : state) {
        double sum = 0;
        for (const QString& text : texts)
            sum += ISODateTime::parse(text)->secondsSince1970;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["dates/s"] =
        benchmark::Counter(static_cast<double>(texts.size()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ISODateTimeParse250k)->Unit(benchmark::kMillisecond);

void BM_ISODateTimeFormat250k(benchmark::State& state)
{
    for (auto _ : state) {
        qsizetype size = 0;
        for (int i = 0; i < 5 * ticketRows; ++i)
            size += ISODateTime::format(Instant(1'760'000'000.0 + i * 123.25)).size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["dates/s"] = benchmark::Counter(5.0 * ticketRows * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ISODateTimeFormat250k)->Unit(benchmark::kMillisecond);

// ---- Export and import of a project ----------------------------------------

// A board of five columns, the import's own column names.
Project* boardProject(ModelContext& context, const QString& name)
{
    Project* project = context.insert(std::make_unique<Project>(name, QStringLiteral("BEN"), Instant(1'760'000'000.0)));
    const std::pair<const char*, ColumnType> columns[] = {{"Backlog", ColumnType::backlog},
                                                          {"Ready", ColumnType::backlog},
                                                          {"In Progress", ColumnType::inProgress},
                                                          {"Review", ColumnType::inProgress},
                                                          {"Done", ColumnType::done}};
    qint64 position = 0;
    for (const auto& [columnName, type] : columns) {
        BoardColumn* column = context.insert(
            std::make_unique<BoardColumn>(QString::fromLatin1(columnName), position++, type, std::nullopt));
        column->setProject(project);
    }
    context.save();
    return project;
}

// The ticket file of ticketTable in the import's own header order.
QString ticketFile()
{
    CSV::Rows rows = ticketTable(false);
    const QStringList written = rows.front();
    CSV::Rows reordered;
    reordered.reserve(rows.size());
    for (const CSV::Record& record : rows) {
        CSV::Record cells;
        for (const QString& header : TicketCSV::headers())
            cells.append(record.at(written.indexOf(header)));
        reordered.append(cells);
    }
    return CSV::encode(reordered, QStringLiteral(","));
}

struct ExportSource {
    QTemporaryDir folder;
    std::unique_ptr<ModelContainer> container;
    Project* project = nullptr;
    qsizetype events = 0;
};

// 50,000 imported tickets with their history, saved in a store on disk.
ExportSource& exportSource()
{
    static ExportSource source = [] {
        ExportSource made;
        made.container = Persistence::openContainer(made.folder.filePath(QStringLiteral("export.store")));
        ModelContext& context = made.container->mainContext();
        made.project = boardProject(context, QStringLiteral("Export"));
        importTickets(context, TicketCSV::parse(ticketFile()), *made.project, Instant(1'800'000'000.0), true);
        made.events = context.count<TicketEvent>();
        std::printf("export source: %lld tickets, %lld column events; peak memory %.0f MB\n",
                    static_cast<long long>(made.project->tickets().size()), static_cast<long long>(made.events),
                    peakMegabytes());
        return made;
    }();
    return source;
}

// Reading the file and importing it into an empty project of a new store on
// disk, saved once: what the import window does.
void BM_TicketImport50k(benchmark::State& state)
{
    const QString text = ticketFile();
    QTemporaryDir folder;
    int round = 0;
    qsizetype imported = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto container = Persistence::openContainer(folder.filePath(QStringLiteral("import%1.store").arg(round++)));
        ModelContext& context = container->mainContext();
        Project* project = boardProject(context, QStringLiteral("Import"));
        state.ResumeTiming();
        const ImportReport report =
            importTickets(context, TicketCSV::parse(text), *project, Instant(1'800'000'000.0), true);
        imported = report.imported;
        state.PauseTiming();
        container.reset();
        state.ResumeTiming();
    }
    if (imported != ticketRows)
        state.SkipWithError("not every ticket was imported");
    state.counters["tickets/s"] =
        benchmark::Counter(static_cast<double>(ticketRows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_TicketImport50k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TicketExport50k(benchmark::State& state)
{
    ExportSource& source = exportSource();
    qsizetype size = 0;
    for (auto _ : state) {
        const QString text = TicketCSV::exportTickets(*source.project);
        size = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    reportRows(state, size);
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_TicketExport50k)->Unit(benchmark::kMillisecond);

// The largest ticket file read at all, ASCII but for one byte that is not
// UTF-8 at its end, turned into text: the UTF-8 reading fails and
// Windows-1252 reads it. The figure is the memory the step held at its peak,
// the file included, beside the file's size.
void BM_TicketFileTextLargestNonUTF8File(benchmark::State& state)
{
    QByteArray file(TicketFileText::maxFileSize - 1, 'x');
    for (qsizetype at = 80; at < file.size(); at += 81)
        file[at] = '\n';
    file.append('\xE9');
    const QString name = QStringLiteral("tickets.csv");
    double peakAboveStart = 0;
    QString text;
    for (auto _ : state) {
        text.clear();
        peakAboveStart = std::max(peakAboveStart, peakDuring(state, [&] {
                                      text = TicketFileText::text(file, name);
                                      benchmark::DoNotOptimize(text.constData());
                                  }));
    }
    if (text.size() != file.size() || text.back() != QChar(0xE9))
        state.SkipWithError("the text is not the file's");
    const double fileMiB = double(file.size()) / (1024 * 1024);
    const double peakMiB = fileMiB + peakAboveStart;
    state.counters["file_MiB"] = fileMiB;
    state.counters["peak_MiB"] = peakMiB;
    state.counters["peak_per_file"] = peakMiB / fileMiB;
}
BENCHMARK(BM_TicketFileTextLargestNonUTF8File)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reads a file of tiny records from its bytes to rows, as the import window
// reads it. The figures are the read's peak beside its budget, and whether the
// file was refused.
void readTinyRecords(benchmark::State& state, const QByteArray& file, const QString& name)
{
    double peakAboveStart = 0;
    bool refused = false;
    qsizetype rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakMemory();
        const double before = residentMegabytes().now;
        QByteArray bytes = file; // the copy the read lets go of, as the window's is
        bytes.detach();
        state.ResumeTiming();
        try {
            rows = TicketFileText::rows(std::move(bytes), name).rows.size();
        } catch (const UserFacingError&) {
            refused = true;
        }
        state.PauseTiming();
        peakAboveStart = std::max(peakAboveStart, residentMegabytes().peak - before);
        state.ResumeTiming();
    }
    state.counters["file_MiB"] = double(file.size()) / (1024 * 1024);
    // The file's own bytes count in the peak: the read holds them until they
    // are text.
    state.counters["peak_MiB"] = peakAboveStart;
    state.counters["budget_MiB"] = double(ReadBudget::forFile(file.size())) / ReadBudget::mebibyte;
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["rows"] = double(rows);
}

// A file of tiny records: rows of one-letter tags, as many as a ticket keeps.
// As rows such a file costs some thirty times its size, so the read either
// ends within its budget (ReadBudget::forFile) or refuses the file. The
// argument is the file's size in MB.
void BM_TicketFileOfTinyTags(benchmark::State& state)
{
    const qint64 wanted = state.range(0) * 1'000'000;
    const QByteArray row = "T," + QByteArray(2 * TicketBounds::maxTags - 1, 'a').replace("aa", "a|") + "a\n";
    QByteArray file = "title,tags\n";
    file.reserve(wanted + row.size());
    while (file.size() < wanted)
        file += row;
    readTinyRecords(state, file, QStringLiteral("tags.csv"));
}
BENCHMARK(BM_TicketFileOfTinyTags)->Arg(1)->Arg(24)->Arg(240)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same rows as a workbook (our own, whose parts are stored unpacked), read
// the same way.
void BM_TicketWorkbookOfTinyTags(benchmark::State& state)
{
    const qint64 wanted = state.range(0) * 1'000'000;
    const QString tags = QString(QByteArray(2 * TicketBounds::maxTags - 1, 'a').replace("aa", "a|") + "a");
    Spreadsheet sheet{
        QStringLiteral("Tickets"), {QStringLiteral("title"), QStringLiteral("tags")}, {}, {}, {}, 0, false, true};
    const QList<SpreadsheetCell> row{SpreadsheetCell::text(QStringLiteral("T")), SpreadsheetCell::text(tags)};
    for (qint64 size = 0; size < wanted; size += tags.size() + 100)
        sheet.rows.append(row);
    readTinyRecords(state, XLSXWriter::data(sheet, QTimeZone(0)), QStringLiteral("tags.xlsx"));
}
BENCHMARK(BM_TicketWorkbookOfTinyTags)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Files at the import's bounds

// A ticket of the import template's 13 columns with its example values: the
// largest file the import takes is 99,999 of them.
QStringList templateRow(qsizetype n)
{
    QStringList row;
    for (const TemplateField& field : TicketTemplate::fields())
        row.append(field.example);
    row[0] = QStringLiteral("Ticket %1 about the login form").arg(n);
    return row;
}

// The same, finished: in a Done column with a start, so that its import
// records the most column events a row can bring (Backlog, In Progress, Done).
QStringList doneRow(qsizetype n)
{
    QStringList row = templateRow(n);
    row[2] = QStringLiteral("Done");
    row[7] = QStringLiteral("2026-10-02T09:00:00Z");
    row[8] = QStringLiteral("2026-10-05T09:00:00Z");
    return row;
}

// A row of 1,000 distinct short tags, as many as a ticket keeps.
QStringList taggedRow(qsizetype n)
{
    QStringList tags;
    for (qsizetype i = 0; i < TicketBounds::maxTags; ++i)
        tags.append(QStringLiteral("r%1t%2").arg(n).arg(i));
    return {QStringLiteral("Ticket %1").arg(n), {}, {}, {}, {}, tags.join(u'|'), {}, {}, {}, {}, {}, {}, {}};
}

enum class TicketFile { csv, workbook, deflatedWorkbook };

QByteArray ticketFileOf(qsizetype rows, QStringList (*row)(qsizetype), TicketFile kind)
{
    if (kind == TicketFile::csv) {
        CSV::Rows records{TicketTemplate::headers()};
        for (qsizetype n = 1; n <= rows; ++n)
            records.append(row(n));
        return CSV::encode(records, QStringLiteral(",")).toUtf8();
    }
    QList<Spreadsheet> sheets = TicketTemplate::spreadsheets({"Backlog"}, {"Docs"}, {"Ada"});
    for (qsizetype n = 1; n <= rows; ++n) {
        QList<SpreadsheetCell> cells;
        for (const QString& value : row(n))
            cells.append(value.isEmpty() ? SpreadsheetCell::empty() : SpreadsheetCell::text(value));
        sheets[0].rows.append(cells);
    }
    const QByteArray stored = XLSXWriter::data(sheets, QTimeZone(0));
    if (kind == TicketFile::workbook)
        return stored;
    QList<ZipArchive::Entry> parts;
    const auto entries = ZipReader::entries(stored);
    for (auto entry = entries.begin(); entry != entries.end(); ++entry)
        parts.append({entry.key(), entry->load()});
    return DeflatedZip::deflatedZip(parts);
}

// Reads the file from its bytes and imports its rows into a new store on
// disk, saved once, as the import window does; the figures are the time and
// peak of each step beside the file's budget. Unbudgeted, the read takes the
// file whatever it costs, to show what its import would hold.
void readAndImport(benchmark::State& state, const QByteArray& file, const QString& name, bool budgeted = true)
{
    QTemporaryDir folder;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto container = Persistence::openContainer(folder.filePath(QStringLiteral("bounds%1.store").arg(round++)));
        ModelContext& context = container->mainContext();
        Project* project = boardProject(context, QStringLiteral("Bounds"));
        resetPeakMemory();
        const double before = residentMegabytes().now;
        QByteArray bytes = file;
        bytes.detach();
        QElapsedTimer timer;
        timer.start();
        state.ResumeTiming();
        ParsedImport parsed;
        try {
            parsed = budgeted ? TicketFileText::rows(std::move(bytes), name)
                              : TicketCSV::parseWithin(TicketFileText::text(std::move(bytes), name),
                                                       std::numeric_limits<qint64>::max());
        } catch (const UserFacingError&) {
            state.counters["refused"] = 1;
        }
        state.PauseTiming();
        const double readSeconds = double(timer.nsecsElapsed()) / 1e9;
        const double readPeak = residentMegabytes().peak - before;
        // The import's own peak, above the rows it is given.
        resetPeakMemory();
        const double afterRead = residentMegabytes().now;
        state.ResumeTiming();
        const ImportReport report = importTickets(context, parsed, *project, Instant(1'800'000'000.0), false);
        state.PauseTiming();
        const double importPeak = residentMegabytes().peak;
        state.counters["file_MB"] = double(file.size()) / 1e6;
        state.counters["rows"] = double(report.imported);
        state.counters["read_s"] = readSeconds;
        state.counters["read_peak_MiB"] = readPeak;
        state.counters["rows_held_MiB"] = afterRead - before;
        state.counters["import_above_rows_MiB"] = importPeak - afterRead;
        state.counters["whole_s"] = double(timer.nsecsElapsed()) / 1e9;
        state.counters["whole_peak_MiB"] = std::max(readPeak, importPeak - before);
        state.counters["budget_MiB"] = double(ReadBudget::forFile(file.size())) / ReadBudget::mebibyte;
        container.reset();
        state.ResumeTiming();
    }
}

// Argument 0 is the CSV, 1 our own workbook (parts stored), 2 the same parts
// deflated, as a spreadsheet program packs them.
void BM_TemplateFileAtTheImportsLimit(benchmark::State& state)
{
    const auto kind = TicketFile(state.range(0));
    readAndImport(state, ticketFileOf(CSV::maxRecords - 1, templateRow, kind),
                  kind == TicketFile::csv ? QStringLiteral("template.csv") : QStringLiteral("template.xlsx"));
}
BENCHMARK(BM_TemplateFileAtTheImportsLimit)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

// The import's largest count of finished rows as CSV: the most the import
// holds for each row beside it (importCostPerRow).
void BM_FinishedRowsAtTheImportsLimit(benchmark::State& state)
{
    readAndImport(state, ticketFileOf(CSV::maxRecords - 1, doneRow, TicketFile::csv), QStringLiteral("done.csv"));
}
BENCHMARK(BM_FinishedRowsAtTheImportsLimit)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ThousandRowsOfAThousandTags(benchmark::State& state)
{
    const bool workbook = state.range(0) == 1;
    readAndImport(state, ticketFileOf(1'000, taggedRow, workbook ? TicketFile::workbook : TicketFile::csv),
                  workbook ? QStringLiteral("tags.xlsx") : QStringLiteral("tags.csv"));
}
BENCHMARK(BM_ThousandRowsOfAThousandTags)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// 12,000 rows of a thousand one-letter tags (24 MB), read near the top of
// the budget and imported.
void BM_ImportOfTinyTags(benchmark::State& state)
{
    const QByteArray row = "T,,,,," + QByteArray(2 * TicketBounds::maxTags - 1, 'a').replace("aa", "a|") + "a\n";
    QByteArray file = TicketTemplate::headers().join(u',').toUtf8() + '\n';
    for (int n = 0; n < 12'000; ++n)
        file += row;
    readAndImport(state, file, QStringLiteral("tags.csv"));
}
BENCHMARK(BM_ImportOfTinyTags)->Unit(benchmark::kMillisecond)->Iterations(1);

// A workbook of 99,999 rows that each name the same two shared texts: a
// title and `tags` one-letter tags. A few kilobytes of file, so its budget is
// the floor, while every row is read and imported as a ticket of its own.
QByteArray sharedTagsWorkbook(qsizetype tags)
{
    const QByteArray tagText = QByteArray("a|").repeated(tags - 1) + 'a';
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\""
                       "http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                       "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>";
    for (qsizetype r = 2; r <= CSV::maxRecords; ++r) {
        const QByteArray n = QByteArray::number(r);
        sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>2</v></c><c r=\"B" + n
                 + "\" t=\"s\"><v>3</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    const QByteArray sst = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\""
                           "http://schemas.openxmlformats.org/spreadsheetml/2006/main\" uniqueCount=\"4\">"
                           "<si><t>title</t></si><si><t>tags</t></si><si><t>T</t></si><si><t>"
                           + tagText + "</t></si></sst>";
    Spreadsheet names{QStringLiteral("Tickets"), {}, {}, {}, {}, 0, false, false};
    return DeflatedZip::deflatedZip({
        {"xl/workbook.xml", XLSXWriter::workbook({names}).toUtf8()},
        {"xl/_rels/workbook.xml.rels", XLSXWriter::workbookRelationships(1).toUtf8()},
        {"xl/sharedStrings.xml", sst},
        {"xl/worksheets/sheet1.xml", sheet},
    });
}

// The import's largest count of rows, each naming one shared text of many
// tags: the read and the import together either stay within the file's budget
// or the read refuses the file. The arguments are the count of tags a row
// names and whether the read keeps to its budget (0 shows what the import of
// a file the read once took would hold).
void BM_SharedTagsWorkbook(benchmark::State& state)
{
    readAndImport(state, sharedTagsWorkbook(state.range(0)), QStringLiteral("tags.xlsx"), state.range(1) == 1);
}
BENCHMARK(BM_SharedTagsWorkbook)
    ->Args({100, 1})
    ->Args({150, 1})
    ->Args({150, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
