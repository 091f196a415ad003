#pragma once

// The board service: every structural change a user makes to a project goes
// through one of these operations. It is a plain value holding the model context,
// made afresh for each action. Each operation checks everything before it changes
// anything, saves the context before it returns, and throws a UserFacingError
// (BoardError, PMError) on refusal or StoreError when the save fails (the context
// has then returned to its last saved state).

#include "ModelContext.h"
#include "Models.h"

class BoardService {
public:
    explicit BoardService(ModelContext& context) : m_context(context) {}

    ModelContext& context() const { return m_context; }

    // ---- Projects, columns and tickets -------------------------------------



    // ---- People, ticket flags, checklists, links, file links, recipients ---



    // ---- Epics, dependencies, milestones and iterations --------------------



private:
    ModelContext& m_context;
};
