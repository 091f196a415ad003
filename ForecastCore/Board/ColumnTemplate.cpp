#include "Board/ColumnTemplate.h"

QList<ColumnTemplate> ColumnTemplate::standard()
{
    // Appended one at a time: a QList made from an initializer list writes into
    // whatever it was given, also no memory at all, while an append throws.
    QList<ColumnTemplate> columns;
    columns.append({QStringLiteral("Backlog"), ColumnType::backlog, std::nullopt});
    columns.append({QStringLiteral("To Do"), ColumnType::backlog, std::nullopt});
    columns.append({QStringLiteral("In Progress"), ColumnType::inProgress, 5});
    columns.append({QStringLiteral("Review"), ColumnType::inProgress, 3});
    columns.append({QStringLiteral("Done"), ColumnType::done, std::nullopt});
    return columns;
}
