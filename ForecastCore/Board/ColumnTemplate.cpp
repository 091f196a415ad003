#include "Board/ColumnTemplate.h"

QList<ColumnTemplate> ColumnTemplate::standard()
{
    return {
        {QStringLiteral("Backlog"), ColumnType::backlog, std::nullopt},
        {QStringLiteral("To Do"), ColumnType::backlog, std::nullopt},
        {QStringLiteral("In Progress"), ColumnType::inProgress, 5},
        {QStringLiteral("Review"), ColumnType::inProgress, 3},
        {QStringLiteral("Done"), ColumnType::done, std::nullopt},
    };
}
