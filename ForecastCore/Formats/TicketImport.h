#pragma once

// Bringing the rows of a ticket file into a project: importTickets and its report.
//
// For each row the import finds the column by name, creates the epic and the
// person the row names when they do not exist yet, numbers the ticket from the
// project's counter and puts it last in its column. It then rebuilds the
// ticket's history from the row's dates: the dates are first reconciled with
// the column's type (a Backlog ticket has neither start nor finish, an In
// Progress ticket a start, a Done ticket both), then the columns the ticket is
// taken to have entered are replayed as column events through the flow rules,
// exactly as moves on the board would have recorded them. Imported work thus
// feeds the forecasts and the flow metrics.
//
// One bad row skips only that row. The import saves once; when that save
// fails, the context returns to its last saved state, so nothing of the import
// remains (not even the ticket numbers it used) and a retry cannot duplicate
// tickets.

#include "Board/BoardError.h"
#include "Formats/TicketCSV.h"
#include "Model/Instant.h"

#include <QList>

class ModelContext;
class Project;

#include <optional>

// What importTickets holds for each row it takes, besides the row itself: the
// ticket with its place in the context and its relationships, up to three
// column events, the plan's entry for the row and its share of the save (the
// store's page cache included). Measured on the import's largest files of
// finished rows, which bring three column events each (bench_formats), a
// little above what they took. The reader charges it for every row it keeps,
// so that a file it reads within its budget imports within the same budget.
constexpr qint64 importCostPerRow = 2'300;

struct ImportReport {
    qsizetype imported = 0;      // tickets created
    qsizetype createdEpics = 0;  // epics a row named that the project did not have
    qsizetype createdPeople = 0; // assignees that did not exist
    // The parser's issues first, then the import's, row by row.
    QList<ImportIssue> issues;
    // The project's new creation instant when the import moved it back.
    std::optional<Instant> projectHistoryExtendedTo;

    // Issues that made the parser or the import leave a row out (a row can carry several).
    qsizetype errorCount() const;
    qsizetype warningCount() const { return issues.size() - errorCount(); }

    friend bool operator==(const ImportReport&, const ImportReport&) = default;
};

// What importing the rows into the project would give, worked out by the
// import's own checks and changing nothing: the tickets it would create and
// every issue it would report, or the refusal of a project that has no
// numbers left for those tickets. A project without columns refuses the
// import as a whole, so there the rows stand as the parser read them.
struct ImportPreview {
    qsizetype ready = 0;
    QList<ImportIssue> issues;
    std::optional<BoardError> refusal;
};
ImportPreview previewImport(const ParsedImport& parsed, const Project& project, Instant now);

// Adds the parsed rows to the project as new tickets with their history;
// `now` dates rows that give no creation instant. With
// `extendProjectHistory` the project's creation may move back to the
// earliest imported ticket. Throws BoardError::noColumns for a project
// without columns and BoardError::noTicketNumberLeft when the rows to import
// would number past what the project has left (requireTicketNumbers), both
// before anything changes, and StoreError when the save
// fails or the store cannot be read; nothing of the import then remains.
ImportReport importTickets(ModelContext& context, const ParsedImport& parsed, Project& project, Instant now,
                           bool extendProjectHistory);
