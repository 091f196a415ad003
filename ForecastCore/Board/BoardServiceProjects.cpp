/*
 * Creates a project together with its columns, and deletes projects. The whole column list is
 * checked before anything is inserted, and the trimmed names are kept aside for the second pass
 * that builds the columns.
 */
#include "Board/BoardError.h"
#include "Board/BoardService.h"
#include "Board/ProjectKey.h"
#include "Model/Text.h"

#include <QSet>

#include <algorithm>

Project* BoardService::createProject(const QString& name, const std::optional<QString>& key, Instant now,
                                     const QList<ColumnTemplate>& columns)
{
    ModelOperation operation(m_context);
    const QString trimmedName = Text::trimmed(name);
    if (trimmedName.isEmpty())
        throw BoardError::emptyText();
    requireStorableText(trimmedName);

    const auto hasType = [&](ColumnType type) {
        return std::any_of(columns.begin(), columns.end(), [&](const ColumnTemplate& t) { return t.type == type; });
    };
    // Both types must occur at least once, which also turns away an empty list; an inProgress
    // column is optional.
    if (!hasType(ColumnType::backlog) || !hasType(ColumnType::done))
        throw BoardError::noColumns();

    QList<QString> columnNames;
    QSet<QString> seen;
    for (const ColumnTemplate& column : columns) {
        const QString columnName = Text::trimmed(column.name);
        if (columnName.isEmpty())
            throw BoardError::emptyText();
        requireStorableText(columnName);
        // Names are compared trimmed and without case, so "Review" and " review " clash within one
        // project.
        const QString caseless = Text::caselessKey(columnName);
        if (seen.contains(caseless))
            throw BoardError::duplicateName(columnName);
        seen.insert(caseless);
        // An absent limit means no limit, so 0 is refused and the smallest limit is 1.
        if (column.wipLimit && *column.wipLimit < 1)
            throw BoardError::invalidWIPLimit();
        columnNames.append(columnName);
    }

    // When no key is given, the trimmed project name is the text the key is made from.
    Project* project =
        m_context.insert(std::make_unique<Project>(trimmedName, makeKey(key.value_or(trimmedName)), now));
    // columnNames got one entry per column in the same order, so i picks the matching name and
    // also becomes the position, counted from 0.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        BoardColumn* column = m_context.insert(std::make_unique<BoardColumn>(columnNames[i], static_cast<qint64>(i),
                                                                             columns[i].type, columns[i].wipLimit));
        column->setProject(project);
    }
    operation.commit();
    return project;
}

void BoardService::deleteProject(Project& project)
{
    ModelOperation operation(m_context);
    m_context.remove(&project);
    operation.commit();
}
