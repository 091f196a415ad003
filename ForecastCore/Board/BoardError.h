#pragma once

#include "Model/ColumnType.h"
#include "Model/UserFacingError.h"

// Refusals of the board's structural operations: projects, columns, tickets,
// moves and epics. Equal when the case and the carried values are equal.
class BoardError : public UserFacingError {
public:
    enum class Kind {
        duplicateName,
        columnNotEmpty,
        lastColumnOfType,
        emptyText,
        invalidWIPLimit,
        archivedTicket,
        columnNotInProject,
        epicNotInProject,
        noColumns,
    };

    // The trimmed name that clashes with an existing one.
    static BoardError duplicateName(const QString& name);
    // The name of the column that still holds tickets.
    static BoardError columnNotEmpty(const QString& columnName);
    // Raised for backlog or done: the board would lose its last column of that type.
    static BoardError lastColumnOfType(ColumnType type);
    static BoardError emptyText();
    static BoardError invalidWIPLimit();
    static BoardError archivedTicket();
    static BoardError columnNotInProject();
    static BoardError epicNotInProject();
    static BoardError noColumns();

    Kind kind() const { return m_kind; }
    // The carried name of duplicateName and columnNotEmpty; empty otherwise.
    const QString& name() const { return m_name; }

    // Names spelled with the same letters in composed or decomposed form are equal.
    friend bool operator==(const BoardError& a, const BoardError& b);

private:
    BoardError(Kind kind, QString sentence, QString name = {}, ColumnType type = ColumnType::backlog);

    Kind m_kind;
    QString m_name;
    ColumnType m_columnType;
};
