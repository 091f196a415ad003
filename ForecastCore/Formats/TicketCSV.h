#pragma once

// The ticket file: comma-, semicolon- or tab-separated text whose header row
// names up to 13 columns, one ticket per following record, dates as ISO 8601
// texts. The reader is forgiving in the header (any order, aliases, case,
// spaces and hyphens ignored) and strict in the data: each problem becomes an
// ImportIssue on its row, and only an unreadable row is left out. It touches
// no project; resolving names against a board is the import's work
// (TicketImport.h).

#include "Model/Instant.h"
#include "Model/ModelEnums.h"
#include "Model/ReadBudget.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Project;

// One ticket of a file, as read. Texts are trimmed at both ends and empty when
// the file has no such column; none is lower-cased.
struct ImportedRow {
    qsizetype rowNumber = 0; // the record's place in the file; the header is row 1
    QString title;           // never empty
    QString details;
    QString columnName;
    std::optional<TicketPriority> priority; // absent when empty or not recognised
    QString epicName;
    QStringList tags;
    std::optional<Instant> createdAt;
    std::optional<Instant> startedAt;
    std::optional<Instant> completedAt;
    std::optional<Instant> archivedAt;
    std::optional<Instant> dueDate;
    QString assigneeName;
    bool blocked = false;

    friend bool operator==(const ImportedRow&, const ImportedRow&) = default;
};

// One problem found in a file or met while importing it. An error means the
// row was left out; a warning means it was used with the fallback the message
// states.
struct ImportIssue {
    qsizetype rowNumber = 0; // counts records, not lines: blank lines are not counted
    QString message;
    bool isError = false;

    friend bool operator==(const ImportIssue&, const ImportIssue&) = default;
};

struct ParsedImport {
    QList<ImportedRow> rows;   // in file order
    QList<ImportIssue> issues; // the header's first, then each row's in order

    friend bool operator==(const ParsedImport&, const ParsedImport&) = default;
};

namespace TicketCSV {

// The header the export writes: "title", "description", "column", "priority",
// "epic", "tags", "created_at", "started_at", "completed_at", "archived_at",
// "due_date", "assignee", "blocked".
const QStringList& headers();

// The places of a header's columns the reader takes values from, in order:
// the first column of each field it knows. None when the header names no
// title column, since such a file is refused whatever its rows hold.
QList<qsizetype> columnsRead(const QStringList& header);

// Reads a whole file. Throws CSVError when a quote is never closed or the
// text is beyond CSV's limits (rows, a row's fields, a field's length),
// TicketCSVError::empty for a text without records,
// TicketCSVError::missingTitleColumn when the header names no title column
// and TicketCSVError::tooLarge as soon as the text, what has been read of it
// and what importing that will hold (importCostPerRow) would pass
// ReadBudget::forFile of the file (1 GiB for any file up to 240 MiB);
// everything else is an issue of the result. A tags field is split at its
// vertical bars and its commas (Text::splitFileTags), so that the tags of
// both exports come back one by one. A row's tags past
// TicketBounds::maxTags are dropped with a warning. Rows whose tags field is
// the same text as one of the last few distinct ones (a workbook's shared
// string, a column filled down) share its list of tags, charged once.
// `fileBytes` is the size of the file the text came from; without it, or when
// the text is longer, the text's length counts.
ParsedImport parse(const QString& text);
ParsedImport parse(const QString& text, qint64 fileBytes);
// The same within a budget of `budget` bytes, counted as ReadBudget counts.
ParsedImport parseWithin(const QString& text, qint64 budget);
// The same within the guard's limit, looking at it between pieces of the
// text and reporting there how far it has come; throws ReadStopped when its
// window asks the read to stop.
ParsedImport parseWithin(const QString& text, ReadBudget::Guard& guard);

// Every ticket of the project, archived ones and those without a column too,
// by ticket number, as comma-separated text with the header above. Cells are
// written as they are: this is the user's own data going to the user's own
// file. Reading it back gives the same tickets, dates rounded down to the
// second, texts trimmed.
QString exportTickets(const Project& project);

} // namespace TicketCSV
