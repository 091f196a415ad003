/*
 * Maps column types to their stored texts and back; rawValue holds the texts, and the reverse
 * lookup compares against it, so the two directions cannot disagree.
 */
#include "Model/ColumnType.h"

QString rawValue(ColumnType type)
{
    switch (type) {
    case ColumnType::backlog:
        return QStringLiteral("backlog");
    case ColumnType::inProgress:
        return QStringLiteral("in_progress");
    case ColumnType::done:
        return QStringLiteral("done");
    }
    // Reached only by a value that is no enumerator.
    return QStringLiteral("backlog");
}

std::optional<ColumnType> columnTypeFromRawValue(const QString& text)
{
    for (ColumnType type : allColumnTypes) {
        if (text == rawValue(type))
            return type;
    }
    return std::nullopt;
}

ColumnType columnTypeFromStored(const QString& stored)
{
    return columnTypeFromRawValue(stored).value_or(ColumnType::backlog);
}
