/*
 * Adds, renames, limits, moves and deletes a project's columns. A method opens a ModelOperation,
 * makes its checks, changes the model and commits last, so a throw on the way leaves nothing
 * changed. Those that alter the order build the wanted list from sortedColumns() and hand it to
 * BoardPositions::renumber, which writes positions from 0 without gaps.
 */
#include "Board/BoardError.h"
#include "Board/BoardPositions.h"
#include "Board/BoardService.h"
#include "Board/BoardServiceSupport.h"
#include "Model/Text.h"

#include <algorithm>

using BoardServiceSupport::nameTaken;

namespace {

// No value means no limit and passes; 0 and negative numbers are refused.
void requireValidLimit(const std::optional<qint64>& limit)
{
    if (limit && *limit < 1)
        throw BoardError::invalidWIPLimit();
}

} // namespace

BoardColumn* BoardService::addColumn(Project& project, const QString& name, ColumnType type,
                                     std::optional<qint64> wipLimit, std::optional<qint64> index)
{
    ModelOperation operation(m_context);
    const QString trimmedName = Text::trimmed(name);
    if (trimmedName.isEmpty())
        throw BoardError::emptyText();
    requireStorableText(trimmedName);
    requireValidLimit(wipLimit);
    if (nameTaken(project.columns(), trimmedName))
        throw BoardError::duplicateName(trimmedName);

    // Taken before the insert, so the count leaves out the new column and is also the index of the
    // end.
    std::vector<BoardColumn*> ordered = project.sortedColumns();
    const qsizetype count = static_cast<qsizetype>(ordered.size());
    const qint64 at = BoardPositions::clampedIndex(index.value_or(count), count);
    BoardColumn* column =
        m_context.insert(std::make_unique<BoardColumn>(trimmedName, static_cast<qint64>(count), type, wipLimit));
    column->setProject(&project);
    // The position given at construction is provisional; the place in this list decides. With
    // three columns and index 1, the new column gets 1 and the former 1 and 2 become 2 and 3.
    ordered.insert(ordered.begin() + at, column);
    BoardPositions::renumber(ordered);
    operation.commit();
    return column;
}

void BoardService::renameColumn(BoardColumn& column, const QString& name)
{
    ModelOperation operation(m_context);
    const QString trimmedName = Text::trimmed(name);
    if (trimmedName.isEmpty())
        throw BoardError::emptyText();
    requireStorableChange(trimmedName, column.name());
    // Passing the column itself leaves it out of the clash test, so its own name in other letter
    // case is accepted. A column without a project has no names to clash with.
    if (column.project() && nameTaken(column.project()->columns(), trimmedName, &column))
        throw BoardError::duplicateName(trimmedName);
    column.setName(trimmedName);
    operation.commit();
}

void BoardService::setWIPLimit(BoardColumn& column, std::optional<qint64> limit)
{
    ModelOperation operation(m_context);
    requireValidLimit(limit);
    column.setWIPLimit(limit);
    operation.commit();
}

void BoardService::updateColumn(BoardColumn& column, const QString& name, std::optional<qint64> limit)
{
    ModelOperation operation(m_context);
    // Compares the name as given, before trimming: added spaces alone still send it through
    // renameColumn and its checks.
    if (name != column.name())
        renameColumn(column, name);
    // Both inner calls join the operation opened above, so a limit refused here also takes back
    // the rename.
    setWIPLimit(column, limit);
    operation.commit();
}

void BoardService::moveColumn(BoardColumn& column, qint64 index)
{
    ModelOperation operation(m_context);
    Project* project = column.project();
    if (!project)
        throw BoardError::columnNotInProject();
    // The column comes out first, so the index counts the others. Moving A in A, B, C, D to index
    // 2 inserts it into B, C, D and gives B, C, A, D.
    std::vector<BoardColumn*> ordered = BoardPositions::without(project->sortedColumns(), &column);
    const qint64 at = BoardPositions::clampedIndex(index, static_cast<qsizetype>(ordered.size()));
    ordered.insert(ordered.begin() + at, &column);
    BoardPositions::renumber(ordered);
    operation.commit();
}

void BoardService::deleteColumn(BoardColumn& column)
{
    ModelOperation operation(m_context);
    Project* project = column.project();
    if (!project)
        throw BoardError::columnNotInProject();
    if (!column.tickets().isEmpty())
        throw BoardError::columnNotEmpty(column.name());
    const ColumnType type = column.type();
    // Other column types may disappear entirely; these two must keep at least one column each.
    if (type == ColumnType::backlog || type == ColumnType::done) {
        const bool anotherOfType =
            std::any_of(project->columns().begin(), project->columns().end(),
                        [&](const BoardColumn* other) { return other != &column && other->type() == type; });
        if (!anotherOfType)
            throw BoardError::lastColumnOfType(type);
    }

    // Deleted and renumbered in one save: a failed save leaves the board as it
    // was, never with a gap in the positions.
    std::vector<BoardColumn*> remaining = BoardPositions::without(project->sortedColumns(), &column);
    // The remaining list was built without this column, so renumbering does not touch the removed
    // object.
    m_context.remove(&column);
    BoardPositions::renumber(remaining);
    operation.commit();
}
