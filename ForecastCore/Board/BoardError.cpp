#include "Board/BoardError.h"

#include "Model/Text.h"

BoardError::BoardError(Kind kind, QString sentence, QString name, ColumnType type)
    : UserFacingError(std::move(sentence)), m_kind(kind), m_name(std::move(name)), m_columnType(type)
{
}

BoardError BoardError::duplicateName(const QString& name)
{
    return {Kind::duplicateName, u'"' + name + QStringLiteral("\" is already in use."), name};
}

BoardError BoardError::columnNotEmpty(const QString& columnName)
{
    return {Kind::columnNotEmpty,
            QStringLiteral("Column \"") + columnName
                + QStringLiteral("\" still has tickets. Move or delete them first."),
            columnName};
}

BoardError BoardError::lastColumnOfType(ColumnType type)
{
    const QString word = type == ColumnType::done ? QStringLiteral("Done") : QStringLiteral("Backlog");
    return {Kind::lastColumnOfType, QStringLiteral("The board needs at least one ") + word + QStringLiteral(" column."),
            QString(), type};
}

BoardError BoardError::emptyText()
{
    return {Kind::emptyText, QStringLiteral("A name, title or comment cannot be empty.")};
}

BoardError BoardError::invalidWIPLimit()
{
    return {Kind::invalidWIPLimit, QStringLiteral("A WIP limit must be 1 or more, or empty for no limit.")};
}

BoardError BoardError::archivedTicket()
{
    return {Kind::archivedTicket, QStringLiteral("Archived tickets cannot be moved. Restore the ticket first.")};
}

BoardError BoardError::columnNotInProject()
{
    return {Kind::columnNotInProject, QStringLiteral("That column belongs to a different project.")};
}

BoardError BoardError::epicNotInProject()
{
    return {Kind::epicNotInProject, QStringLiteral("That epic belongs to a different project.")};
}

BoardError BoardError::noColumns()
{
    return {Kind::noColumns, QStringLiteral("The board needs at least one Backlog column and one Done column.")};
}

bool operator==(const BoardError& a, const BoardError& b)
{
    return a.m_kind == b.m_kind && Text::canonicallyEqual(a.m_name, b.m_name) && a.m_columnType == b.m_columnType;
}
