#pragma once

// The board service: every structural change a user makes to a project goes
// through one of these operations. It is a plain value holding the model context,
// made afresh for each action. Each operation checks everything before it changes
// anything, saves the context before it returns, and throws a UserFacingError
// (BoardError, PMError) on refusal or StoreError when the save fails (the context
// has then returned to its last saved state).

#include "Backup.h"
#include "ModelContext.h"
#include "Models.h"

struct ImportReport;
struct ParsedImport;

class BoardService {
public:
    explicit BoardService(ModelContext& context) : m_context(context) {}

    ModelContext& context() const { return m_context; }

    // ---- Projects, columns and tickets -------------------------------------



    // ---- People, ticket flags, checklists, links, file links, recipients ---



    // ---- Epics, dependencies, milestones and iterations --------------------



    // ---- Backup and restore of the whole store (Backup.h) --------------------

    QByteArray makeBackup(Instant now) const { return Backup::makeBackup(m_context, now); }
    Backup::Report restoreBackup(const QByteArray& bytes) const { return Backup::restoreBackup(m_context, bytes); }

    // ---- Ticket import (TicketImport.h) -------------------------------------

    // Adds the parsed rows to the project as new tickets with their history;
    // `now` dates rows that give no creation instant. With
    // `extendProjectHistory` the project's creation may move back to the
    // earliest imported ticket. Throws BoardError::noColumns for a project
    // without columns, before anything changes, and StoreError when the save
    // fails (nothing of the import then remains).
    ImportReport importTickets(const ParsedImport& parsed, Project& project, Instant now, bool extendProjectHistory);

private:
    ModelContext& m_context;
};
